/*
 * Gives the diff of one working file as a background task. runWorkingFileDiff chooses the source
 * by the file's state: an untracked file goes through newFileDiff, which reads its bytes, decodes
 * them and writes them out as added lines, while any other state is left to the caller's toolDiff.
 * Cancellation ends the task with CancellationError before the work starts, and again once an
 * untracked file's text is built.
 */
#include "backends/WorkingFileDiff.h"

#include "backends/ChildProcess.h"
#include "model/Failures.h"
#include "model/RegularFile.h"
#include "model/Text.h"

#include <QFile>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

namespace tandril {
namespace {

// The file's bytes when it is a regular file; a link's target when it is a link. Opening without
// following links and without blocking means a link to /dev/zero or a FIFO cannot hang the read.
std::optional<QByteArray> readContent(const QString& path) {
    if (const std::unique_ptr<QFile> file = openRegularFile(path, SymbolicLinks::refuse))
        return file->readAll();
    // ELOOP is how the system reports a link that was not to be followed, so nothing that could
    // change errno may come between the open and this test.
    if (errno != ELOOP)
        return std::nullopt;
    std::error_code error;
    const std::filesystem::path target =
        std::filesystem::read_symlink(QFile::encodeName(path).toStdString(), error);
    if (error)
        return std::nullopt;
    return QByteArray::fromStdString(target.native());
}

} // namespace

QString newFileDiff(const QString& path, const QString& repositoryPath) {
    const std::optional<QByteArray> bytes = readContent(repositoryPath + QLatin1Char('/') + path);
    const std::optional<QString> decoded = bytes ? decodeUtf8(*bytes) : std::nullopt;
    const QString content = decoded.value_or(QStringLiteral("Binary or unreadable file"));

    QString diff = QStringLiteral("diff --git a/") + path + QStringLiteral(" b/") + path +
                   QStringLiteral("\nnew file\n--- /dev/null\n+++ b/") + path + QLatin1Char('\n');
    diff.reserve(diff.size() + content.size() + content.count(QLatin1Char('\n')) + 1);
    // The first line gets its sign here, each later one right after the line feed before it:
    // "a\nb" becomes "+a\n+b".
    diff += QLatin1Char('+');
    for (const QChar character : content) {
        diff += character;
        if (character == QLatin1Char('\n'))
            diff += QLatin1Char('+');
    }
    return diff;
}

QFuture<QString> runWorkingFileDiff(const WorkingFile& file, const QString& repositoryPath,
                                    ToolDiff toolDiff) {
    return CommandRunner::runTask<QString>([file, repositoryPath, toolDiff = std::move(toolDiff)](
                                               const CommandRunner::CancellationCheck& isCancelled) {
        if (isCancelled())
            throw CancellationError();
        if (file.state != FileState::untracked) {
            // This must stay a named local, so that it lives until toolDiff has returned.
            const ChildProcess::ReadingTimeLimit limit;
            return toolDiff(isCancelled);
        }
        QString diff = newFileDiff(file.path, repositoryPath);
        if (isCancelled())
            throw CancellationError();
        return diff;
    });
}

} // namespace tandril
