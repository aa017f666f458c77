/*
 * Runs hg's read-only commands for showing changes: which files a changeset touched, what a file
 * held, and the differences of a file or of a whole revision. Each function builds an argument
 * list, runs it in the repository folder and converts standard output to text, bytes or a file
 * list. File names pass through one helper that marks them as literal paths. Only the working-copy
 * diff returns a future and can be cancelled; the others return their result directly.
 */
#include "backends/mercurial/MercurialDiffs.h"

#include "backends/CommandRunner.h"
#include "backends/WorkingFileDiff.h"
#include "backends/mercurial/MercurialRunner.h"
#include "backends/mercurial/MercurialStatus.h"
#include "model/Failures.h"
#include "model/Text.h"

namespace tandril::MercurialBackend {

QString pathOperand(const QString& path) {
    return QStringLiteral("path:") + path;
}

// An empty list gives no operands, and commands such as "hg diff" then cover the whole repository.
QStringList pathOperands(const QStringList& paths) {
    QStringList operands;
    operands.reserve(paths.size());
    for (const QString& path : paths)
        operands.append(pathOperand(path));
    return operands;
}

QFuture<QString> workingFileDiff(const WorkingFile& file, const QString& repositoryPath) {
    // The lambda holds copies, so it does not depend on the caller's arguments staying alive.
    return runWorkingFileDiff(file, repositoryPath, [file, repositoryPath](const auto& isCancelled) {
        const QStringList arguments{QStringLiteral("diff"), QStringLiteral("--git"), QStringLiteral("--"),
                                    pathOperand(file.path)};
        const CommandOutput output = readCancellable(arguments, repositoryPath, isCancelled);
        // The exit status is checked here: hg diff exits with 0 whether or not it finds
        // differences, so any other status is a failure.
        if (output.status != 0)
            throw MercurialFailure::command(arguments, output.status, composeCommandOutput(output));
        return utf8OrEmpty(output.stdout);
    });
}

QList<WorkingFile> changesetFiles(const Changeset& changeset, const QString& repositoryPath) {
    // With "-0" each entry ends in a NUL, so a line break in a file name cannot split it.
    return parseStatus(
        read({QStringLiteral("status"), QStringLiteral("--change"), changeset.node, QStringLiteral("-0")},
             repositoryPath)
            .stdout);
}

QByteArray fileContents(const WorkingFile& file, const Changeset& changeset, const QString& repositoryPath) {
    // A removed file no longer exists in the changeset itself, so for node "a09e" the revision
    // becomes "p1(a09e)".
    const QString revision = file.state == FileState::removed
                                 ? QStringLiteral("p1(") + changeset.node + QLatin1Char(')')
                                 : changeset.node;
    return read({QStringLiteral("cat"), QStringLiteral("-r"), revision, QStringLiteral("--"),
                 pathOperand(file.path)},
                repositoryPath)
        .stdout;
}

QString changesetFileDiff(const Changeset& changeset, const WorkingFile& file,
                          const QString& repositoryPath) {
    // "-c" compares the changeset with its first parent, also for a merge.
    return utf8OrEmpty(read({QStringLiteral("diff"), QStringLiteral("--git"), QStringLiteral("-c"),
                             changeset.node, QStringLiteral("--"), pathOperand(file.path)},
                            repositoryPath)
                           .stdout);
}

// Naming both ends keeps uncommitted changes out, and their order sets the direction: lines found
// only in "." show as added.
QString compareDiff(const QString& revision, const QString& repositoryPath) {
    // Joined to its option, a name such as "-Rname" is never read as hg's own "-R".
    return utf8OrEmpty(
        read({QStringLiteral("diff"), QStringLiteral("--git"), QStringLiteral("--rev=") + revision,
              QStringLiteral("--rev"), QStringLiteral(".")},
             repositoryPath)
            .stdout);
}

} // namespace tandril::MercurialBackend
