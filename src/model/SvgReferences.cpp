#include "model/SvgReferences.h"

#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>

namespace tandril {

namespace {

bool isNamed(QStringView qualifiedName, QLatin1String name) {
    return qualifiedName.mid(qualifiedName.lastIndexOf(QLatin1Char(':')) + 1)
               .compare(name, Qt::CaseInsensitive) == 0;
}

// Qt takes an <image>'s data: URL as the text after its last "base64,", decoded leniently; the URL's own
// syntax may give other bytes. Both are judged.
QList<QByteArray> dataPayloads(const QString& url) {
    QList<QByteArray> payloads;
    const qsizetype marker = url.lastIndexOf(QLatin1String("base64,"));
    if (marker >= 0)
        payloads.append(QByteArray::fromBase64(url.mid(marker + 7).toLatin1()));
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        const QByteArray data = QByteArray::fromPercentEncoding(url.mid(comma + 1).toUtf8());
        const bool base64 = url.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive);
        const QByteArray payload = base64 ? QByteArray::fromBase64(data) : data;
        if (!payloads.contains(payload))
            payloads.append(payload);
    }
    return payloads;
}

// Style text, in an attribute or a <style> element: every url(…) names one of the document's own
// elements, and no other style sheet is imported.
bool staysInside(QStringView style) {
    static const QRegularExpression url(QStringLiteral(R"(url\s*\(\s*['"]?\s*(.?))"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (style.contains(QLatin1String("@import"), Qt::CaseInsensitive))
        return false;
    // Most values (coordinates, path data, colours) hold no "url" at all: the expression never sees them.
    if (!style.contains(QLatin1String("url"), Qt::CaseInsensitive))
        return true;
    for (const QRegularExpressionMatch& match : url.globalMatch(style)) {
        if (match.capturedView(1) != QLatin1String("#"))
            return false;
    }
    return true;
}

} // namespace

std::optional<QList<QByteArray>> svgEmbeddedPictures(const QByteArray& document) {
    QXmlStreamReader reader(document);
    // The most lenient reading, and a document is taken only when it was read to its end: no decoder
    // then reads an element that was not looked at here.
    reader.setNamespaceProcessing(false);
    QList<QByteArray> pictures;
    QList<bool> inStyle;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            for (const QXmlStreamEntityDeclaration& entity : reader.entityDeclarations()) {
                if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
                    return std::nullopt;
            }
            break;
        // An entity the reader could not expand stands for text from elsewhere.
        case QXmlStreamReader::EntityReference:
            return std::nullopt;
        case QXmlStreamReader::ProcessingInstruction:
            if (reader.processingInstructionTarget().compare(QLatin1String("xml-stylesheet"),
                                                             Qt::CaseInsensitive) == 0)
                return std::nullopt;
            break;
        case QXmlStreamReader::StartElement: {
            // An image's "#name" is a file name to Qt, not an element.
            const bool image = isNamed(reader.qualifiedName(), QLatin1String("image")) ||
                               isNamed(reader.qualifiedName(), QLatin1String("feImage"));
            inStyle.append(isNamed(reader.qualifiedName(), QLatin1String("style")));
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                const QStringView value = attribute.value();
                if (!isNamed(attribute.qualifiedName(), QLatin1String("href"))) {
                    if (!staysInside(value))
                        return std::nullopt;
                } else if (value.startsWith(QLatin1String("data:"))) {
                    pictures.append(dataPayloads(value.toString()));
                } else if (!value.isEmpty() && (image || !value.startsWith(QLatin1Char('#')))) {
                    return std::nullopt;
                }
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!inStyle.isEmpty())
                inStyle.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (!inStyle.isEmpty() && inStyle.constLast() && !staysInside(reader.text()))
                return std::nullopt;
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return std::nullopt;
    return pictures;
}

} // namespace tandril
