#include "ui/platform/WidgetDialogs.h"

#include "ui/platform/AlertDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>

namespace tandril {

namespace {

// QFileDialog has no mode that takes both: in its file modes the accept button goes into a selected
// folder. Here it chooses the folder (an application bundle is one); opening the folder stays a
// double-click away.
class FileOrFolderPanel : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    bool choosesFolders = false;

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (choosesFolders && chosen.size() == 1 && QFileInfo(chosen.constFirst()).isDir()) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

// One filter for all the types, as a chooser of "an image" offers them together rather than by format.
QString nameFilter(const QString& name, const QStringList& mimeTypes) {
    QStringList patterns;
    const QMimeDatabase database;
    for (const QString& type : mimeTypes) {
        for (const QString& pattern : database.mimeTypeForName(type).globPatterns()) {
            if (!patterns.contains(pattern))
                patterns.append(pattern);
        }
    }
    return QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
}

// QFileDialog falls back to the folder the last panel of the process showed, so without a folder of its
// own a panel would start wherever another one was left.
QString startFolder(const QString& directory) {
    return !directory.isEmpty() && QFileInfo(directory).isDir() ? directory : QDir::homePath();
}

} // namespace

WidgetDialogs::WidgetDialogs(QWidget* parentWindow)
    : parent(parentWindow) {}

AlertResponse WidgetDialogs::runAlert(const AlertRequest& request) {
    AlertDialog dialog(request, parent);
    dialog.exec();
    return dialog.response();
}

std::optional<QList<QUrl>> WidgetDialogs::runOpenPanel(const OpenPanelRequest& request) {
    FileOrFolderPanel panel(parent, request.title, startFolder(request.directory));
    panel.setWindowModality(Qt::ApplicationModal);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    if (request.canChooseDirectories && !request.canChooseFiles) {
        panel.setFileMode(QFileDialog::Directory);
        panel.setOption(QFileDialog::ShowDirsOnly);
    } else {
        // Files and folders: a native dialog would never reach the panel's own accept.
        panel.choosesFolders = request.canChooseDirectories;
        panel.setOption(QFileDialog::DontUseNativeDialog, panel.choosesFolders);
        panel.setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                          : QFileDialog::ExistingFile);
    }
    if (!request.allowedMimeTypes.isEmpty())
        panel.setNameFilter(nameFilter(request.allowedTypesName, request.allowedMimeTypes));
    if (!request.prompt.isEmpty())
        panel.setLabelText(QFileDialog::Accept, request.prompt);
    if (panel.exec() != QDialog::Accepted)
        return std::nullopt;
    QList<QUrl> urls = panel.selectedUrls();
    if (!request.allowsMultipleSelection && urls.size() > 1)
        urls.resize(1);
    return urls;
}

std::optional<QUrl> WidgetDialogs::runSavePanel(const SavePanelRequest& request) {
    QFileDialog panel(parent, request.title, startFolder(request.directory));
    panel.setWindowModality(Qt::ApplicationModal);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
    // The chosen name becomes a new folder, so an existing entry of that name is not "replaced".
    panel.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.prompt.isEmpty())
        panel.setLabelText(QFileDialog::Accept, request.prompt);
    panel.selectFile(request.proposedName);
    if (panel.exec() != QDialog::Accepted || panel.selectedUrls().isEmpty())
        return std::nullopt;
    return panel.selectedUrls().constFirst();
}

} // namespace tandril
