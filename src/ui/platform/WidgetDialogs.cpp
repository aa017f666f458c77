#include "ui/platform/WidgetDialogs.h"

#include "ui/platform/AlertDialog.h"
#include "ui/platform/WindowPlacement.h"

#include "platform/NestedEventLoop.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMimeDatabase>
#include <QPointer>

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

// A dialog run modally in its loop. It is a child of the window it stands over, so it lives on the heap
// behind a guard: a window freed meanwhile takes it along, and it is not freed twice. The view that asked
// going away closes it, as cancelled.
template <typename Dialog>
class Shown {
public:
    Shown(Dialog* shown, NestedEventLoop& loop)
        : dialog(shown) {
        loop.closeWith([guard = dialog] {
            if (guard)
                guard->reject();
        });
    }
    ~Shown() { delete dialog.data(); }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

    // Runs it until answered; true when it was accepted and is still there to be read.
    bool run() { return dialog->exec() == QDialog::Accepted && dialog; }
    explicit operator bool() const { return !dialog.isNull(); }
    Dialog& operator*() const { return *dialog; }
    Dialog* operator->() const { return dialog.data(); }

private:
    QPointer<Dialog> dialog;
};

} // namespace

QWidget* WidgetDialogs::askingWindow(const QObject* asker) {
    for (const QObject* object = asker; object; object = object->parent()) {
        if (object->isWidgetType()) {
            QWidget* window = static_cast<const QWidget*>(object)->window();
            if (window->isVisible())
                return window;
            break;
        }
    }
    // Asked from a sheet, while it shows, rather than the window it blocks.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    QWidget* shown = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() != Qt::Window)
            continue;
        if (qobject_cast<QMainWindow*>(window))
            return window;
        if (!shown)
            shown = window;
    }
    return shown;
}

AlertResponse WidgetDialogs::runAlert(const AlertRequest& request, NestedEventLoop& loop) {
    Shown alert(new AlertDialog(request, askingWindow(loop.owner())), loop);
    // A button ends it as accepted, its window's close button as rejected: the response says which.
    alert.run();
    return alert ? alert->response() : AlertResponse{};
}

std::optional<QList<QUrl>> WidgetDialogs::runOpenPanel(const OpenPanelRequest& request,
                                                       NestedEventLoop& loop) {
    Shown shown(
        new FileOrFolderPanel(askingWindow(loop.owner()), request.title, startFolder(request.directory)),
        loop);
    FileOrFolderPanel& panel = *shown;
    panel.setWindowModality(Qt::ApplicationModal);
    WindowPlacement::centreOverItsWindowOnShow(&panel);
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
    if (!shown.run())
        return std::nullopt;
    QList<QUrl> urls = panel.selectedUrls();
    if (!request.allowsMultipleSelection && urls.size() > 1)
        urls.resize(1);
    return urls;
}

std::optional<QUrl> WidgetDialogs::runSavePanel(const SavePanelRequest& request, NestedEventLoop& loop) {
    Shown shown(new QFileDialog(askingWindow(loop.owner()), request.title, startFolder(request.directory)),
                loop);
    QFileDialog& panel = *shown;
    panel.setWindowModality(Qt::ApplicationModal);
    WindowPlacement::centreOverItsWindowOnShow(&panel);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
    // The chosen name becomes a new folder, so an existing entry of that name is not "replaced".
    panel.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.prompt.isEmpty())
        panel.setLabelText(QFileDialog::Accept, request.prompt);
    panel.selectFile(request.proposedName);
    if (!shown.run() || panel.selectedUrls().isEmpty())
        return std::nullopt;
    return panel.selectedUrls().constFirst();
}

} // namespace tandril
