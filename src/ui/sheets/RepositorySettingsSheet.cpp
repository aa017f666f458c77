#include "ui/sheets/RepositorySettingsSheet.h"

#include "model/RegularFile.h"
#include "platform/NestedEventLoop.h"
#include "state/AppModel.h"
#include "state/Pictures.h"
#include "ui/sheets/IconWell.h"
#include "ui/style/AppButtonAppearance.h"
#include "ui/style/TextStyles.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace tandril {
namespace {

// The key under which the model's remote paths are looked up here, for Git repositories too,
// although their help text speaks of origin.
const QString defaultRemote = QStringLiteral("default");

// The picture in a regular file, a link to one followed. The import runs on the main thread, so a FIFO
// or a device must never be read: the file is opened without blocking and looked at before any byte is
// read, and no other file is opened for it.
// A picture larger than the stored icon is read at the icon's size: a photograph of 7000 × 7000 would not
// fit within Qt's allocation limit whole.
FittedPicture readImageFile(const QString& path, int side) {
    const std::unique_ptr<QFile> file = openRegularFile(path, SymbolicLinks::follow);
    return file ? readPictureFitting(*file, side) : FittedPicture{};
}

QStringList imageMimeTypes() {
    QStringList types;
    for (const QByteArray& type : QImageReader::supportedMimeTypes())
        types.append(QString::fromLatin1(type));
    return types;
}

} // namespace

RepositorySettingsSheet::RepositorySettingsSheet(AppModel& appModel, UserDefaults& defaults, QWidget* parent)
    : Sheet(sheetWidth, 24, 16, parent)
    , model(appModel)
    , well(new IconWell)
    , address(new QLineEdit)
    , choose(new QPushButton(tr("Choose Image…")))
    , remove(new QPushButton(tr("Remove")))
    , cancel(new QPushButton(tr("Cancel")))
    , confirm(new QPushButton(tr("Save"))) {
    setWindowTitle(tr("Repository Settings"));
    // The callback's answer goes back to the well, which accepts or ignores the drop by it.
    well->onDrop = [this](const QList<QUrl>& urls) { return dropIcon(urls); };
    AppButtonAppearanceModifier::apply(choose, AppButtonProminence::secondary, defaults);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(choose);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    auto* iconSide = new QVBoxLayout;
    iconSide->setSpacing(8);
    iconSide->addStretch(1);
    iconSide->addWidget(
        secondaryLabel(tr("Drop an image here or choose one from your Mac."), TextStyles::callout()));
    iconSide->addLayout(buttons);
    iconSide->addStretch(1);
    auto* iconGroup = new QGroupBox(tr("Icon"));
    auto* iconRow = new QHBoxLayout(iconGroup);
    iconRow->setSpacing(16);
    // Only the top and bottom margins are replaced; the left and right ones keep the style's
    // values.
    iconRow->setContentsMargins(iconRow->contentsMargins().left(), 6, iconRow->contentsMargins().right(), 6);
    iconRow->addWidget(well, 0, Qt::AlignVCenter);
    iconRow->addLayout(iconSide, 1);

    help = secondaryLabel(remoteHelpText(), TextStyles::callout());
    address->setPlaceholderText(QStringLiteral("ssh://user@example.com/team/project"));
    address->setAccessibleName(tr("Remote address"));
    auto* remoteGroup = new QGroupBox(tr("Default Remote"));
    auto* remoteStack = new QVBoxLayout(remoteGroup);
    remoteStack->setSpacing(8);
    remoteStack->setContentsMargins(remoteStack->contentsMargins().left(), 6,
                                    remoteStack->contentsMargins().right(), 6);
    remoteStack->addWidget(help);
    remoteStack->addWidget(address);

    QVBoxLayout* layout = stack();
    layout->addWidget(titleLabel(tr("Repository Settings")));
    layout->addWidget(iconGroup);
    layout->addWidget(remoteGroup);
    layout->addLayout(confirmationRow(cancel, confirm, defaults));

    address->setFocus();

    connect(choose, &QPushButton::clicked, this, &RepositorySettingsSheet::chooseIcon);
    connect(remove, &QPushButton::clicked, this, &RepositorySettingsSheet::removeIcon);
    connect(confirm, &QPushButton::clicked, this, &RepositorySettingsSheet::save);
    // Saving depends on the busy state alone: an empty address is allowed, since the icon may be
    // all that changed.
    const auto updateSaveButton = [this] { confirm->setEnabled(!model.isBusy()); };
    connect(&model, &AppModel::isBusyChanged, this, updateSaveButton);
    updateSaveButton();
    // Starts without an icon, which also disables "Remove" until an image is loaded.
    setIconImage(std::nullopt);
}

// The flag keeps a second show from overwriting edits with the model's values. Loading comes
// before the base class's handler, which fixes the sheet's height.
void RepositorySettingsSheet::showEvent(QShowEvent* event) {
    if (!loaded) {
        loaded = true;
        loadCurrentSettings();
    }
    Sheet::showEvent(event);
}

// A missing remote gives an empty field. The icon goes only to the well and not into pendingData,
// so an icon that was merely displayed is not handed over as a new one on save.
void RepositorySettingsSheet::loadCurrentSettings() {
    address->setText(model.remotePaths().value(defaultRemote));
    if (const std::optional<Repository>& selected = model.selectedRepository()) {
        const auto icon = model.repositoryIcons().constFind(selected->path);
        setIconImage(icon == model.repositoryIcons().cend() ? std::nullopt : std::optional(*icon));
    }
}

QString RepositorySettingsSheet::remoteHelpText() const {
    if (model.selectedRepositoryIsGit())
        return tr("Set the Git `origin` remote used by Pull and Push. HTTPS, SSH, and local paths are "
                  "supported.");
    return tr("Set the Mercurial `default` path used by Pull and Push. HTTPS, SSH, and local paths are "
              "supported.");
}

// The presence of the image is read before the move hands it on; "Remove" is enabled exactly when
// the well has been given an image.
void RepositorySettingsSheet::setIconImage(std::optional<QImage> image) {
    remove->setEnabled(image.has_value());
    well->setImage(std::move(image));
}

std::optional<QByteArray> RepositorySettingsSheet::normalizedIconData(const QImage& image) {
    const qreal width = image.width();
    const qreal height = image.height();
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // The smaller ratio makes the whole picture fit. A 512 × 128 image gives min(0.5, 2) = 0.5, is
    // drawn at 256 × 64 and starts at (0, 96), leaving transparent bands above and below. A 64 ×
    // 64 image is enlarged four times.
    const qreal scale = qMin(canvasSize / width, canvasSize / height);
    const QSizeF drawn(width * scale, height * scale);
    const QRectF target(QPointF((canvasSize - drawn.width()) * 0.5, (canvasSize - drawn.height()) * 0.5),
                        drawn);

    QImage canvas(canvasSize, canvasSize, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, and the bands beside the picture are never painted,
    // so the canvas must be cleared first.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Copied, not blended: the picture's own transparency stays as it is.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target, image);
    // Painting has to be finished before the canvas is encoded below.
    painter.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !canvas.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

void RepositorySettingsSheet::publishUnreadableImage() {
    model.setPresentedError(PresentedError::make(QStringLiteral("Repository Icon"),
                                                 QStringLiteral("Choose a readable image file.")));
}

bool RepositorySettingsSheet::loadIcon(const QUrl& url) {
    const FittedPicture read =
        url.isLocalFile() ? readImageFile(url.toLocalFile(), canvasSize) : FittedPicture{};
    const std::optional<QByteArray> data = read.picture ? normalizedIconData(*read.picture) : std::nullopt;
    const QImage preview = data ? QImage::fromData(*data, "PNG") : QImage();
    if (preview.isNull()) {
        if (read.tooLarge)
            model.setPresentedError(PresentedError::make(QStringLiteral("Repository Icon"),
                                                         pictureTooLargeMessage(*read.tooLarge)));
        else
            publishUnreadableImage();
        return false;
    }
    // The well shows the icon as it will be stored, not the file as it was read.
    pendingData = data;
    removing = false;
    setIconImage(preview);
    return true;
}

// An empty list is refused without an error message, while a first URL that fails to load
// publishes one. Further URLs are not looked at.
bool RepositorySettingsSheet::dropIcon(const QList<QUrl>& urls) {
    return !urls.isEmpty() && loadIcon(urls.constFirst());
}

void RepositorySettingsSheet::chooseIcon() {
    const std::shared_ptr<ModalDialogs> dialogs = model.services().dialogs;
    if (!dialogs)
        return;
    OpenPanelRequest request;
    request.title = tr("Choose Repository Icon");
    request.prompt = tr("Choose Icon");
    request.canChooseFiles = true;
    request.canChooseDirectories = false;
    request.allowsMultipleSelection = false;
    request.allowedMimeTypes = imageMimeTypes();
    request.allowedTypesName = tr("Images");
    // Where the user's pictures are kept; without that folder the panel starts at home.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (QFileInfo(pictures).isDir())
        request.directory = pictures;
    // A save that ends meanwhile closes the sheet, and the panel with it.
    const std::optional<QList<QUrl>> chosen = dialogs->ask(request, this);
    if (chosen && !chosen->isEmpty() && !NestedEventLoop::isRetired(this))
        loadIcon(chosen->constFirst());
}

// Drops a waiting image as well, so that save() passes on a removal without data. The stored icon
// is not touched until then.
void RepositorySettingsSheet::removeIcon() {
    pendingData.reset();
    removing = true;
    setIconImage(std::nullopt);
}

// An untouched icon is passed as no data and no removal. If the model answers false, the sheet
// stays open and the address is not stored either.
void RepositorySettingsSheet::save() {
    if (!model.setRepositoryIcon(pendingData, removing))
        return;
    const QString trimmed = address->text().trimmed();
    // An empty field never removes or changes the remote, and an unchanged one needs no operation.
    if (trimmed.isEmpty() || trimmed == model.remotePaths().value(defaultRemote)) {
        dismiss();
        return;
    }
    // The model closes the sheet once the address is stored; a failure leaves it open for another try.
    model.saveRemotePath(trimmed);
}

} // namespace tandril
