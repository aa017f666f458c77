/*
 * Pins which SVG documents svgEmbeddedPictures() accepts and what it returns for them. A document
 * that is malformed or reaches for something outside itself gives no value; any other gives the
 * list of pictures held in its data URLs, which may be empty. The rows build their documents with
 * drawing(), except one that is not XML at all, and a single comparison covers them all.
 */
#include "model/SvgReferences.h"

#include <QTest>

using namespace tandril;

// Qt Test stores columns as QVariant, so this type must be declared to the meta-type system before
// addColumn() and QFETCH use it, and outside any namespace.
Q_DECLARE_METATYPE(std::optional<QList<QByteArray>>)

namespace {

// The prologue goes before the root element because a document type is only valid there. The root
// declares the xlink prefix, so fragments can use xlink:href and stay well-formed.
QByteArray drawing(const QByteArray& inside, const QByteArray& prologue = {}) {
    return prologue +
           "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "width=\"8\" height=\"8\">" +
           inside + "</svg>";
}

} // namespace

class SvgReferencesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void references_data() {
        QTest::addColumn<QByteArray>("document");
        // No value: the document is refused; otherwise the pictures it carries.
        QTest::addColumn<std::optional<QList<QByteArray>>>("pictures");
        using Pictures = std::optional<QList<QByteArray>>;
        // A default-constructed optional is empty and means refusal, while the next one holds an
        // empty list and means accepted without pictures. The two must not be confused.
        const Pictures refused;
        const Pictures none = QList<QByteArray>{};

        QTest::newRow("shapes only") << drawing("<rect width=\"8\" height=\"8\" fill=\"red\"/>") << none;
        // References that start with "#" stay inside the document, whether in an attribute or a
        // style, quoted, padded with spaces or written as URL. The id f is not defined anywhere in
        // this row, so a dangling reference is no reason to refuse.
        QTest::newRow("its own elements")
            << drawing("<defs><linearGradient id=\"g\"/><linearGradient id=\"h\" xlink:href=\"#g\"/>"
                       "<rect id=\"r\" width=\"8\" height=\"8\"/></defs><use xlink:href=\"#r\"/>"
                       "<rect style=\"fill: url( '#h' )\" filter=\"url(#f)\" width=\"8\" height=\"8\"/>"
                       "<style>rect { fill: URL(\"#g\") }</style>")
            << none;
        // Naming a public document type is accepted, and so is an entity whose text is given in
        // place.
        QTest::newRow("a document type and entities of its own")
            << drawing("<text>&name;</text>",
                       "<?xml version=\"1.0\"?><!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                       "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [<!ENTITY name \"Tandril\">]>"
                       "<?xpacket begin=\"\"?>")
            << none;
        QTest::newRow("a picture in a data URL")
            << drawing("<image xlink:href=\"data:image/png;base64,cGljdHVyZQ==\"/>")
            << Pictures(QList<QByteArray>{"picture"});
        // Qt reads the text after the last "base64,"; the URL itself says the text is not Base64.
        QTest::newRow("a data URL read two ways")
            << drawing("<image xlink:href=\"data:text/plain,base64,cGljdHVyZQ==\"/>")
            << Pictures(QList<QByteArray>{"picture", "base64,cGljdHVyZQ=="});
        // An empty reference names no file and carries no data, so it neither refuses the document
        // nor adds a picture.
        QTest::newRow("an empty image") << drawing("<image xlink:href=\"\"/>") << none;

        QTest::newRow("an image file") << drawing("<image xlink:href=\"/tmp/a.png\"/>") << refused;
        QTest::newRow("an image beside it") << drawing("<image xlink:href=\"a.png\"/>") << refused;
        // An image is held to a stricter rule than a use element: "#r" is fine there, but here
        // even a reference within the document is refused.
        QTest::newRow("an image named like an element") << drawing("<image xlink:href=\"#a\"/>") << refused;
        QTest::newRow("an image URL") << drawing("<image xlink:href=\"file:///dev/stdin\"/>") << refused;
        QTest::newRow("an image in plain href") << drawing("<image href=\"/dev/stdin\"/>") << refused;
        // Element and attribute must be recognised by their namespace and not by their prefix. The
        // link prefix is declared after the attribute that uses it, which XML allows within one
        // tag.
        QTest::newRow("an image under another prefix")
            << drawing("<svg:image xmlns:svg=\"http://www.w3.org/2000/svg\" link:href=\"/dev/stdin\" "
                       "xmlns:link=\"http://www.w3.org/1999/xlink\"/>")
            << refused;
        // "&#x2F;" is a slash, so the parsed value is "/dev/stdin". Searching the raw text for the
        // path would not find it.
        QTest::newRow("an image with an escaped name")
            << drawing("<image xlink:href=\"&#x2F;dev&#x2F;stdin\"/>") << refused;
        // The leading space means the value does not begin with "data:", so it is not taken as a
        // data URL.
        QTest::newRow("a data URL after space") << drawing("<image xlink:href=\" data:,x\"/>") << refused;
        QTest::newRow("a filter image") << drawing("<feImage xlink:href=\"#a\"/>") << refused;
        QTest::newRow("an element of another file")
            << drawing("<use xlink:href=\"other.svg#a\"/>") << refused;
        QTest::newRow("a style sheet instruction")
            << drawing("", "<?xml-stylesheet type=\"text/css\" href=\"style.css\"?>") << refused;
        // An import is refused whatever it names, even "#a", which a url() in a fill may use.
        QTest::newRow("an imported style sheet") << drawing("<style>@import url(\"#a\");</style>") << refused;
        // Text in a CDATA section belongs to the style just like plain text.
        QTest::newRow("a style that names a file")
            << drawing("<style><![CDATA[rect { fill: url(/dev/stdin) }]]></style>") << refused;
        QTest::newRow("an attribute that names a file")
            << drawing("<rect fill=\"url(paint.svg#g)\"/>") << refused;
        QTest::newRow("an external entity")
            << drawing("", "<!DOCTYPE svg [<!ENTITY name SYSTEM \"/dev/stdin\">]>") << refused;
        // The entity could only come from the external document type, so its text cannot be known
        // from this document alone.
        QTest::newRow("an entity that is not declared")
            << drawing("<text>&name;</text>", "<!DOCTYPE svg SYSTEM \"svg.dtd\">") << refused;
        // Dropping three characters leaves the closing tag as "</s", so the failure comes at the
        // very end, after valid content.
        QTest::newRow("cut short") << drawing("<rect/>").chopped(3) << refused;
        QTest::newRow("not XML") << QByteArray("\x89PNG\r\n") << refused;
    }

    void references() {
        QFETCH(QByteArray, document);
        QFETCH(std::optional<QList<QByteArray>>, pictures);
        QCOMPARE(svgEmbeddedPictures(document), pictures);
    }
};

QTEST_MAIN(SvgReferencesTest)
#include "tst_SvgReferences.moc"
