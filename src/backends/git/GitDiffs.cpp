#include "backends/git/GitDiffs.h"

#include "backends/ChildProcess.h"
#include "backends/CommandRunner.h"
#include "backends/WorkingFileDiff.h"
#include "backends/git/GitRunner.h"
#include "model/Failures.h"
#include "model/Text.h"

namespace tandril::GitBackend {
namespace {

const QString noPager = QStringLiteral("--no-pager");

// Every diff here passes "--no-ext-diff", "--no-color" and "--no-textconv": a diff driver's command, forced
// colour or a textconv filter (which shows a file as some program's text, or fails the whole diff when the
// program does) would each give text that is no diff of the file's lines. No setting turns textconv off.

CommandOutput runDiff(const CommandRunner::Command& base, const QStringList& arguments,
                      const CommandRunner::CancellationCheck& isCancelled) {
    CommandRunner::Command command = base;
    command.arguments = QStringList{noPager} + arguments;
    command.shownAs = ChildProcess::commandLine(base.executable, arguments);
    return CommandRunner::runBlocking(command, isCancelled);
}

} // namespace

QFuture<QString> workingFileDiff(const WorkingFile& file, const QString& repositoryPath) {
    return runWorkingFileDiff(file, repositoryPath, [file, repositoryPath](const auto& isCancelled) {
        const std::optional<QString> executable = executablePath();
        if (!executable)
            throw GitFailure::notInstalled();
        const CommandRunner::Command base{*executable, {}, repositoryPath, readOnlyEnvironment()};

        const QStringList headArguments{QStringLiteral("diff"),
                                        QStringLiteral("--no-ext-diff"),
                                        QStringLiteral("--no-color"),
                                        QStringLiteral("--no-textconv"),
                                        QStringLiteral("HEAD"),
                                        QStringLiteral("--"),
                                        file.path};
        const CommandOutput head = runDiff(base, headArguments, isCancelled);
        if (head.status == 0)
            return utf8OrEmpty(head.stdout);
        if (head.status != 128)
            throw commandFailure(headArguments, head);

        // Without a first commit HEAD names nothing; what is staged is then the whole change.
        const QStringList cachedArguments{QStringLiteral("diff"),
                                          QStringLiteral("--no-ext-diff"),
                                          QStringLiteral("--no-color"),
                                          QStringLiteral("--no-textconv"),
                                          QStringLiteral("--cached"),
                                          QStringLiteral("--"),
                                          file.path};
        const CommandOutput cached = runDiff(base, cachedArguments, isCancelled);
        if (cached.status != 0)
            throw commandFailure(cachedArguments, cached);
        return utf8OrEmpty(cached.stdout);
    });
}

QList<WorkingFile> changesetFiles(const Changeset& changeset, const QString& repositoryPath) {
    const CommandOutput output =
        runReadOnly({QStringLiteral("diff-tree"), QStringLiteral("--root"), QStringLiteral("--no-commit-id"),
                     QStringLiteral("--name-status"), QStringLiteral("--find-renames"), QStringLiteral("-r"),
                     QStringLiteral("-z"), changeset.node},
                    repositoryPath);
    return parseChangesetFiles(output.stdout);
}

// git diff-tree --name-status --find-renames -r -z: the status, a tab, the path; a rename or copy puts
// its old and new paths in records of their own, every record ended by NUL:
//   M\tREADME\0R100\0old.c\0new.c\0
QList<WorkingFile> parseChangesetFiles(const QByteArray& output) {
    QStringList records;
    for (qsizetype start = 0; start < output.size();) {
        qsizetype end = output.indexOf('\0', start);
        if (end < 0)
            end = output.size();
        const QByteArrayView piece = QByteArrayView(output).sliced(start, end - start);
        start = end + 1;
        if (piece.isEmpty())
            continue;
        if (const std::optional<QString> record = decodeUtf8(piece))
            records.append(*record);
    }

    QList<WorkingFile> files;
    for (qsizetype next = 0; next < records.size();) {
        const QString& record = records[next++];
        const qsizetype tab = record.indexOf(QLatin1Char('\t'));
        const QString status = tab < 0 ? record : record.left(tab);
        QStringList paths;
        if (tab >= 0)
            paths.append(record.mid(tab + 1));
        const bool twoPaths = status.startsWith(QLatin1Char('R')) || status.startsWith(QLatin1Char('C'));
        while (paths.size() < (twoPaths ? 2 : 1) && next < records.size())
            paths.append(records[next++]);
        if (paths.isEmpty() || paths.last().isEmpty())
            continue;

        FileState state = FileState::modified;
        if (status.startsWith(QLatin1Char('A')) || status.startsWith(QLatin1Char('C')))
            state = FileState::added;
        else if (status.startsWith(QLatin1Char('D')))
            state = FileState::removed;
        files.append({paths.last(), state});
    }
    sortWorkingFiles(files);
    return files;
}

QByteArray fileContents(const WorkingFile& file, const Changeset& changeset, const QString& repositoryPath) {
    const QString revision =
        file.state == FileState::removed ? changeset.node + QLatin1Char('^') : changeset.node;
    // The "--" ends the arguments: without it git first tries "<node>:<path>" as a file name, which fails
    // with "File name too long" once the node, colon and the path's first part pass 255 bytes.
    return runReadOnly(
               {QStringLiteral("show"), revision + QLatin1Char(':') + file.path, QStringLiteral("--")},
               repositoryPath)
        .stdout;
}

QString changesetFileDiff(const Changeset& changeset, const WorkingFile& file,
                          const QString& repositoryPath) {
    return utf8OrEmpty(
        runReadOnly({QStringLiteral("show"), QStringLiteral("--format="), QStringLiteral("--no-ext-diff"),
                     QStringLiteral("--no-color"), QStringLiteral("--no-textconv"),
                     QStringLiteral("--find-renames"), changeset.node, QStringLiteral("--"), file.path},
                    repositoryPath)
            .stdout);
}

QString compareDiff(const QString& branch, const QString& repositoryPath) {
    // The branch name comes from the repository (a clone can bring any name); "--end-of-options" keeps a
    // name such as "--output=..." from being read as an option.
    return utf8OrEmpty(runReadOnly({QStringLiteral("diff"), QStringLiteral("--no-ext-diff"),
                                    QStringLiteral("--no-color"), QStringLiteral("--no-textconv"),
                                    QStringLiteral("--end-of-options"), branch + QStringLiteral("...HEAD")},
                                   repositoryPath)
                           .stdout);
}

} // namespace tandril::GitBackend
