/*
 * Hands files and folders to programs outside the application: the pasteboard, the file manager, a
 * default application or a terminal. File actions need a selected repository, because a working
 * file's path is relative to it; without one they do nothing. openInTerminal settles the folder
 * and the terminal, then takes one of three routes: an open command, an AppleScript for iTerm, or
 * a system service for Ghostty. Each route reports its own failure as a presented error, since
 * none of them returns a result to the caller.
 */
#include "state/AppModel.h"

#include "backends/ChildProcess.h"
#include "backends/RepositoryTools.h"
#include "integrations/TerminalApplication.h"
#include "model/Text.h"

#include <QProcess>

namespace tandril {

namespace {

// Shared by the three terminal routes, so their errors carry the same title.
const QString openInTerminalTitle = QStringLiteral("Open in Terminal");

// A desktop without a file manager would otherwise leave the action without any answer.
void reveal(AppModel& model, Workspace& workspace, const QString& path, const QString& title) {
    if (!workspace.revealFiles({QUrl::fromLocalFile(path)}))
        model.setPresentedError(PresentedError::make(
            title, QStringLiteral("No file manager was found. Install one, or choose a default "
                                  "application for folders.")));
}

} // namespace

void AppModel::copyFilePath(const WorkingFile& file, bool relative) {
    if (!selectedRepository())
        return;
    // The relative form is the path as the repository lists it; the other is joined with the
    // repository's folder.
    const QString text =
        relative ? file.path : RepositoryTools::filePath(selectedRepository()->path, file.path);
    Pasteboard& pasteboard = platform.pasteboards->general();
    // Cleared first, so no content in another format from an earlier copy stays beside the new
    // text.
    pasteboard.clearContents();
    pasteboard.writeString(text);
}

void AppModel::revealInFinder(const WorkingFile& file) {
    if (!selectedRepository())
        return;
    reveal(*this, *platform.workspace, RepositoryTools::filePath(selectedRepository()->path, file.path),
           QStringLiteral("Reveal in Finder"));
}

// Takes a full path and so, unlike revealInFinder, works without a selected repository.
void AppModel::showInFinder(const QString& path) {
    reveal(*this, *platform.workspace, path, QStringLiteral("Show in Finder"));
}

void AppModel::openWithDefaultApplication(const WorkingFile& file) {
    if (!selectedRepository())
        return;
    // As with a missing file manager: a desktop with no application for the file's type would otherwise
    // leave the action without any answer.
    if (!platform.workspace->openURL(
            QUrl::fromLocalFile(RepositoryTools::filePath(selectedRepository()->path, file.path))))
        setPresentedError(PresentedError::make(
            QStringLiteral("Open with Default Program"),
            QStringLiteral("No application was found for this file. Choose a default application for its "
                           "type.")));
}

// A given path wins over the selected repository, so a repository can be opened without selecting
// it. With neither, nothing happens.
void AppModel::openInTerminal(const std::optional<QString>& path) {
    std::optional<QString> folder = path;
    if (!folder && selectedRepository())
        folder = selectedRepository()->path;
    if (!folder)
        return;
    // The stored preference is weighed against the terminals installed now, so it is looked up on
    // each call and not kept.
    const TerminalApplication application =
        TerminalApplication::resolved(platform.defaults->string(TerminalApplication::defaultsKey),
                                      TerminalApplication::installed(*platform.workspace));
    switch (application) {
    case TerminalApplication::terminal:
        // The arguments name the application by its bundle identifier and then the folder to open
        // in it.
        runOpenCommand({QStringLiteral("-b"), application.bundleIdentifier(), *folder},
                       application.displayName());
        return;
    case TerminalApplication::iTerm:
        openInITerm(*folder);
        return;
    case TerminalApplication::ghostty:
        openInGhostty(*folder);
        return;
    }
}

// Runs the command to its end on the calling thread; -1 means waiting without a time limit. A
// command that cannot start and one that fails are reported separately, because only the latter
// can have written a message.
void AppModel::runOpenCommand(const QStringList& arguments, const QString& applicationName) {
    QProcess process;
    ChildProcess::configure(process, platform.openCommand, arguments, std::nullopt, std::nullopt);
    // Standard output stays the application's; standard error is read for the message.
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        setPresentedError(PresentedError::make(openInTerminalTitle, process.errorString()));
        return;
    }
    process.waitForFinished(-1);
    // Both tests are needed: a crashed process has no meaningful exit code, and a normal exit can
    // still carry an error code.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return;
    // Read after the process has finished, so the message is complete. When it is empty or only
    // blanks, a general sentence with the application's name is shown instead.
    const QString output = utf8OrEmpty(process.readAllStandardError()).trimmed();
    setPresentedError(PresentedError::make(
        openInTerminalTitle,
        output.isEmpty() ? applicationName + QStringLiteral(" could not open the repository.") : output));
}

QString AppModel::iTermScriptSource(const QString& path) {
    // The path travels as Base64 and is shell-quoted by the script itself, so no character of it can end
    // the script's string or reach the shell unquoted.
    const QString encoded = QString::fromLatin1(path.toUtf8().toBase64());
    // The "--" before the path keeps a folder whose name begins with a hyphen from being read as
    // an option of cd. The command is typed into a new window's session, so it runs in the user's
    // own shell there.
    return QStringList{
        QStringLiteral("set repositoryPath to do shell script \"printf %s '") + encoded +
            QStringLiteral("' | /usr/bin/base64 -D\""),
        QStringLiteral("tell application id \"com.googlecode.iterm2\""),
        QStringLiteral("    set newWindow to (create window with default profile)"),
        QStringLiteral("    tell current session of newWindow to write text (\"cd -- \" & quoted form of "
                       "repositoryPath)"),
        QStringLiteral("    activate"),
        QStringLiteral("end tell"),
    }
        .join(QLatin1Char('\n'));
}

void AppModel::openInITerm(const QString& path) {
    const AppleScript::Result result = platform.appleScript->run(iTermScriptSource(path));
    switch (result.status) {
    case AppleScript::Result::Status::succeeded:
        return;
    // The script did not get as far as running, so there is no message from iTerm to show.
    case AppleScript::Result::Status::notPrepared:
        setPresentedError(PresentedError::make(
            openInTerminalTitle, QStringLiteral("Tandril could not prepare the iTerm command.")));
        return;
    case AppleScript::Result::Status::failed:
        // The script's own message is preferred, and the general sentence stands in when there is
        // none.
        setPresentedError(PresentedError::make(
            openInTerminalTitle,
            result.errorMessage.value_or(QStringLiteral("iTerm could not open the repository."))));
        return;
    }
}

// The folder is passed on a named pasteboard, apart from the general one that copyFilePath fills.
// Writing the URL and calling the service count as one step: if the write fails, the service is
// not called, and either failure gives the same error.
void AppModel::openInGhostty(const QString& path) {
    Pasteboard& pasteboard = platform.pasteboards->named(ghosttyPasteboardName);
    pasteboard.clearContents();
    // A directory URL, as the service expects a folder.
    const QString folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    const bool performed =
        pasteboard.writeURLs({QUrl::fromLocalFile(folder)}) &&
        platform.systemServices->perform(QStringLiteral("New Ghostty Window Here"), pasteboard);
    if (!performed) {
        setPresentedError(PresentedError::make(
            openInTerminalTitle,
            QStringLiteral("Ghostty could not open the repository. Check that Ghostty is still installed.")));
        return;
    }
    // Brings Ghostty to the front once the service has accepted the folder. If no running instance
    // is found this is skipped without an error, because the request itself succeeded.
    const QList<RunningApplication> running =
        platform.workspace->runningApplications(rawValue(TerminalApplication(TerminalApplication::ghostty)));
    if (!running.isEmpty())
        platform.workspace->activate(running.first());
}

} // namespace tandril
