/*
 * Lays out the About sheet as one centred column and draws the application's icon from an SVG
 * resource. The sheet and the window icon share renderedIcon, which draws at an exact pixel size;
 * where it fails, the sheet falls back to the icon set on the application.
 */
#include "ui/sheets/AboutTandrilView.h"

#include "ui/style/SystemColors.h"
#include "ui/style/TextStyles.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace tandril {
namespace {

// Gives nothing when the resource is missing or no valid SVG, which leaves the choice of a
// substitute to the caller.
std::optional<QImage> renderedIcon(const QString& resource, int pixels) {
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return std::nullopt;
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    return image;
}

} // namespace

AboutTandrilView::AboutTandrilView(QWidget* parent)
    : Sheet(sheetWidth, 28, 14, parent)
    , icon(new QLabel)
    , version(new QLabel(QStringLiteral("Version ") + versionText()))
    , close(new QPushButton(tr("Close"))) {
    setWindowTitle(tr("About Tandril"));
    icon->setFixedSize(iconSize, iconSize);
    icon->setPixmap(applicationIcon(iconSize, devicePixelRatioF()));
    icon->setAccessibleName(tr("Tandril tendril and branch graph icon"));

    auto* name = new QLabel(tr("Tandril"));
    name->setFont(TextStyles::title(QFont::Bold));

    version->setFont(TextStyles::callout());
    QPalette secondary = version->palette();
    secondary.setColor(QPalette::WindowText, SystemColors::secondaryLabel(secondary));
    version->setPalette(secondary);

    auto* description = new QLabel(tr("A native macOS desktop client for Mercurial and Git repositories."));
    description->setFont(TextStyles::callout());
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    // As wide as its one line, up to 330, and as tall as its lines are at that width: a centred item
    // gets no height for its width from the layout.
    const int descriptionWidth =
        qMin(descriptionMaximumWidth, description->fontMetrics().horizontalAdvance(description->text()) + 1);
    // An advance of 250 gives a width of 251 and one line; 400 is held to 330 and wraps. Font and
    // word wrap have to be set before this, as both measurements depend on them.
    description->setFixedSize(descriptionWidth, description->heightForWidth(descriptionWidth));

    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &Sheet::dismiss);

    QVBoxLayout* layout = stack();
    for (QWidget* child : std::initializer_list<QWidget*>{icon, name, version, description, close})
        layout->addWidget(child, 0, Qt::AlignHCenter);
}

QPixmap AboutTandrilView::applicationIcon(int size, qreal devicePixelRatio, const QString& resource) {
    // A size of 64 at a ratio of 1.5 gives 96 pixels. At least one pixel is kept, so a size of
    // zero still gives an image to paint on.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    if (const std::optional<QImage> image = renderedIcon(resource, pixels)) {
        QPixmap pixmap = QPixmap::fromImage(*image);
        // Without the ratio those 96 pixels would be shown 96 points wide instead of 64.
        pixmap.setDevicePixelRatio(devicePixelRatio);
        return pixmap;
    }
    // Filling the square whatever sizes the window icon comes in.
    QPixmap fallback = QGuiApplication::windowIcon().pixmap(QSize(size, size), devicePixelRatio);
    // size() counts device pixels, hence the comparison with pixels. A null pixmap goes back as it
    // is, since there is nothing to scale.
    if (fallback.isNull() || fallback.size() == QSize(pixels, pixels))
        return fallback;
    fallback = fallback.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    fallback.setDevicePixelRatio(devicePixelRatio);
    return fallback;
}

QString AboutTandrilView::versionText(const QString& version) {
    return version.isEmpty() ? QStringLiteral("1.0.0") : version;
}

QIcon AboutTandrilView::windowIcon(const QString& resource) {
    QIcon result;
    // Each size is drawn from the SVG itself instead of being scaled from another. If the resource
    // cannot be drawn, nothing is added and the icon stays null.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        if (const std::optional<QImage> image = renderedIcon(resource, size))
            result.addPixmap(QPixmap::fromImage(*image));
    }
    return result;
}

} // namespace tandril
