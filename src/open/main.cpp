// tandril-open -b IDENTIFIER PATH…   opens the paths with the application of that bundle identifier; the
//                                    terminal's identifier opens one terminal window in each folder.
// tandril-open -a APPLICATION ARG…   starts the application (a bundle, a desktop entry or an executable)
//                                    with the arguments.
// Failures are reported on standard error with exit status 1.

#include "platform/Bundle.h"
#include "platform/DesktopApplications.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

using namespace tandril;

namespace {

// Where this helper's own failures go: its standard error as it was started, kept apart from the streams
// that launched applications inherit.
std::FILE* failures = stderr;

int fail(const QString& message) {
    std::fputs(message.toUtf8().append('\n').constData(), failures);
    std::fflush(failures);
    return 1;
}

// What this helper launches outlives it. Its standard streams are pipes the application reads, and once
// the helper has exited a launched terminal or editor that writes a warning to one dies of SIGPIPE: so
// every launched application gets /dev/null for them, and only the helper keeps its standard error,
// through a descriptor that is closed on exec.
void detachStandardStreams() {
    const int kept = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    std::FILE* stream = kept < 0 ? nullptr : ::fdopen(kept, "w");
    if (!stream || null < 0)
        return;
    failures = stream;
    for (const int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        ::dup2(null, standard);
    ::close(null);
}

std::optional<QString> missingPath(const QStringList& paths) {
    for (const QString& path : paths) {
        if (!QFileInfo::exists(path))
            return QStringLiteral("The file “%1” does not exist.").arg(path);
    }
    return std::nullopt;
}

QStringList fileURIs(const QStringList& paths) {
    QStringList uris;
    for (const QString& path : paths)
        uris.append(QString::fromUtf8(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded()));
    return uris;
}

int openWithIdentifier(const QString& identifier, const QStringList& paths) {
    if (const auto missing = missingPath(paths))
        return fail(*missing);
    const bool isTerminal = identifier == QLatin1String(DesktopApplications::terminalIdentifier);
    const auto application = DesktopApplications::locate(identifier);
    if (!application && isTerminal)
        return fail(DesktopApplications::missingTerminalMessage());
    if (!application)
        return fail(
            QStringLiteral("Unable to find an application with the bundle identifier “%1”.").arg(identifier));
    if (!isTerminal) {
        const auto error = DesktopApplications::launch(*application, fileURIs(paths));
        return error ? fail(*error) : 0;
    }
    // A terminal opens in a folder: the folder itself, or the one that holds a file.
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
        if (const auto error = DesktopApplications::launch(*application, {}, folder))
            return fail(*error);
    }
    if (paths.isEmpty()) {
        if (const auto error = DesktopApplications::launch(*application, {}))
            return fail(*error);
    }
    return 0;
}

int startDetached(const QString& program, const QStringList& arguments) {
    const auto error = DesktopApplications::startExecutable(program, arguments);
    return error ? fail(*error) : 0;
}

int startApplication(const QString& application, const QStringList& arguments) {
    const QFileInfo info(application);
    if (const auto bundle = LinuxBundle().open(application)) {
        const QString executable = bundle->executable.value_or(info.completeBaseName());
        return startDetached(QDir(application).filePath(QStringLiteral("Contents/MacOS/") + executable),
                             arguments);
    }
    if (info.isFile() && application.endsWith(QLatin1String(".desktop"))) {
        const auto error = DesktopApplications::launch(info.absoluteFilePath(), fileURIs(arguments));
        return error ? fail(*error) : 0;
    }
    if (info.isFile() && info.isExecutable())
        return startDetached(info.absoluteFilePath(), arguments);
    // A bare name: an installed desktop entry, else a program on the search path.
    if (!application.contains(QLatin1Char('/'))) {
        if (const auto entry = DesktopApplications::locate(application)) {
            const auto error = DesktopApplications::launch(*entry, fileURIs(arguments));
            return error ? fail(*error) : 0;
        }
        const QString program = QStandardPaths::findExecutable(application);
        if (!program.isEmpty())
            return startDetached(program, arguments);
    }
    return fail(QStringLiteral("Unable to find application named “%1”.").arg(application));
}

} // namespace

int main(int argc, char* argv[]) {
    detachStandardStreams();
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString usage = QStringLiteral("Usage: tandril-open -b IDENTIFIER [PATH…] | -a APPLICATION [ARG…]");
    if (arguments.size() < 2 || arguments.first().isEmpty() || arguments.at(1).isEmpty())
        return fail(usage);
    const QString option = arguments.takeFirst();
    const QString target = arguments.takeFirst();
    if (option == QLatin1String("-b"))
        return openWithIdentifier(target, arguments);
    if (option == QLatin1String("-a"))
        return startApplication(target, arguments);
    return fail(usage);
}
