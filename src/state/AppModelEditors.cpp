/*
 * Opens a file or a repository in the editor named by the stored settings. Requests come together
 * in openInExternalEditor, which either hands the target to an installed application through the
 * workspace or starts the user's own command with launchCustomEditor. Choosing a new editor writes
 * the same settings first and then takes the ordinary opening path, so the stored values are what
 * link the two halves. Failures end as a presented error titled after the action.
 */
#include "state/AppModel.h"

#include "backends/ChildProcess.h"
#include "backends/RepositoryTools.h"
#include "integrations/ExternalEditor.h"
#include "integrations/ExternalEditorArguments.h"
#include "model/OpenInTitle.h"
#include "platform/ModalDialogs.h"

#include <QPointer>
#include <QProcess>

namespace tandril {

// The selected file is used only when the given repository is the selected one. Its path belongs
// to that repository, and joined to another root it would name a different file. In other cases
// the target is the repository folder.
QUrl AppModel::editorTargetURL(const Repository& repository) const {
    if (selectedRepository() == repository && selectedFile())
        return QUrl::fromLocalFile(RepositoryTools::filePath(repository.path, selectedFile()->path));
    return QUrl::fromLocalFile(repository.path);
}

void AppModel::openFileInEditor(const WorkingFile& file) {
    if (!selectedRepository())
        return;
    const QString repositoryPath = selectedRepository()->path;
    openInExternalEditor(repositoryPath,
                         QUrl::fromLocalFile(RepositoryTools::filePath(repositoryPath, file.path)));
}

void AppModel::openRepositoryInEditor(const std::optional<Repository>& repository) {
    // An explicit repository wins; without one the selected repository is taken, and with neither
    // nothing opens.
    const std::optional<Repository> chosen = repository ? repository : selectedRepository();
    if (!chosen)
        return;
    openInExternalEditor(chosen->path, editorTargetURL(*chosen));
}

void AppModel::openInExternalEditor(const QString& repositoryPath, const std::optional<QUrl>& target) {
    // The editor is worked out anew on each call, so a changed setting takes effect at the next
    // opening. The defaults and workspace services are dereferenced here and must be present,
    // unlike the dialog service, which may be absent.
    const ExternalEditor editor = ExternalEditor::current(*platform.defaults, *platform.workspace);
    if (!target)
        return;
    // The custom editor has no application URL to look up, so it must branch off before the check
    // for an installed application.
    if (editor == ExternalEditor::other) {
        launchCustomEditor(*target, repositoryPath);
        return;
    }
    const QString title = openInTitle(editor.displayName());
    const auto applicationURL = editor.applicationURL(*platform.workspace);
    if (!applicationURL) {
        setPresentedError(PresentedError::make(
            title, editor.displayName() +
                       QStringLiteral(" is no longer installed. Choose another editor in Settings.")));
        return;
    }
    openWithEditorApplication(*target, *applicationURL, title);
}

void AppModel::openWithEditorApplication(const QUrl& target, const QUrl& applicationURL,
                                         const QString& title) {
    QPointer<AppModel> model(this);
    platform.workspace->openURLs({target}, applicationURL,
                                 [model, title](const std::optional<QString>& error) {
                                     if (model)
                                         model->reportEditorOpenFailure(error, title);
                                 });
}

void AppModel::reportEditorOpenFailure(const std::optional<QString>& error, const QString& title) {
    // An empty optional means the workspace opened the target, and there is nothing to show.
    if (!error)
        return;
    // The workspace may report from a thread of its own; the error is set on the main thread.
    QMetaObject::invokeMethod(
        this, [this, message = *error, title] { setPresentedError(PresentedError::make(title, message)); },
        Qt::QueuedConnection);
}

QString AppModel::editorName() const {
    return ExternalEditor::selectedDisplayName(*platform.defaults, *platform.workspace, *platform.bundle);
}

// Checks the stored path, then the stored arguments, and starts the process only when both pass.
// Either failure presents its own message and leaves the settings as they are.
void AppModel::launchCustomEditor(const QUrl& target, const QString& repositoryPath) {
    const UserDefaults& defaults = *platform.defaults;
    const Bundle& bundle = *platform.bundle;
    const QString title = openInTitle(editorName());
    const QString editorPath = defaults.string(ExternalEditor::pathKey).value_or(QString());
    if (!ExternalEditor::isUsableEditorPath(editorPath, bundle)) {
        setPresentedError(PresentedError::make(
            title, QStringLiteral("Choose a valid editor path in Settings > Integrations.")));
        return;
    }
    // With no stored arguments the template is the placeholder alone, so the editor is given just
    // the target's path.
    const QString arguments = defaults.string(ExternalEditor::argumentsKey)
                                  .value_or(QLatin1String(ExternalEditorArguments::targetPathPlaceholder));
    if (const auto message = ExternalEditorArguments::validationMessage(arguments)) {
        setPresentedError(PresentedError::make(title, *message));
        return;
    }

    // Each word is one argument: the target's path is put in whole, never split or quoted.
    QStringList tokens = ExternalEditorArguments::parse(arguments);
    // Replacing after the split keeps blanks in a path together: the words -n and the placeholder,
    // with the target /work/my notes.txt, give two arguments, -n and /work/my notes.txt.
    for (QString& token : tokens)
        token.replace(QLatin1String(ExternalEditorArguments::targetPathPlaceholder), target.toLocalFile());

    // An application bundle is a directory and can't be executed itself, so the open command is
    // given its path after -a, followed by the words. Any other path is run directly with the same
    // words.
    QProcess process;
    if (ExternalEditor::isApplicationBundle(editorPath, bundle))
        ChildProcess::configure(process, platform.openCommand,
                                QStringList{QStringLiteral("-a"), editorPath} + tokens, repositoryPath,
                                std::nullopt);
    else
        ChildProcess::configure(process, editorPath, tokens, repositoryPath, std::nullopt);
    // Started and left to run: neither waited for nor watched.
    if (!process.startDetached())
        setPresentedError(PresentedError::make(title, process.errorString()));
}

void AppModel::chooseEditorAndOpen(const std::optional<Repository>& repository) {
    OpenPanelRequest request;
    request.title = QStringLiteral("Choose an Editor or Executable");
    request.prompt = QStringLiteral("Choose");
    // Directories must be selectable too, because a macOS application bundle is one.
    request.canChooseFiles = true;
    request.canChooseDirectories = true;
    // Executables live here on Linux, as applications do in /Applications elsewhere.
    request.directory = QStringLiteral("/usr/bin");
    if (const std::optional<QString> path = chooseOnePath(request))
        useChosenEditor(*path, repository);
}

void AppModel::useChosenEditor(const QString& path, const std::optional<Repository>& repository) {
    UserDefaults& defaults = *platform.defaults;
    // The check comes before the first write, so a rejected path leaves the earlier editor
    // settings untouched.
    if (!ExternalEditor::isUsableEditorPath(path, *platform.bundle)) {
        setPresentedError(PresentedError::make(
            QStringLiteral("Choose Editor"),
            QStringLiteral("The selected path is not an executable or macOS application.")));
        return;
    }
    // This selection is what sends openInExternalEditor to launchCustomEditor, which then reads
    // the path stored next. Arguments already stored are kept for the new editor; only missing
    // ones are filled in.
    defaults.setString(ExternalEditor::selectionKey, rawValue(ExternalEditor(ExternalEditor::other)));
    defaults.setString(ExternalEditor::pathKey, path);
    if (!defaults.string(ExternalEditor::argumentsKey))
        defaults.setString(ExternalEditor::argumentsKey,
                           QLatin1String(ExternalEditorArguments::targetPathPlaceholder));
    // Menu items that name the editor read it from the store; this redraws them.
    Q_EMIT changed();
    // The settings have to be stored by now, since the opening reads them back. With no repository
    // at hand the choice is still kept and nothing is opened.
    const std::optional<Repository> chosen = repository ? repository : selectedRepository();
    if (chosen)
        openRepositoryInEditor(chosen);
}

} // namespace tandril
