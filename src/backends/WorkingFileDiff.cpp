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
    const QByteArray header = (QStringLiteral("diff --git a/") + path + QStringLiteral(" b/") + path +
                               QStringLiteral("\nnew file\n--- /dev/null\n+++ b/") + path + QLatin1Char('\n'))
                                  .toUtf8();
    // Each line gets its "+" while the text is still UTF-8 (a line feed is one byte there), and only the
    // whole diff is decoded: a big file costs its bytes and its text once each, never several copies.
    QByteArray diff;
    if (std::optional<QByteArray> bytes = readContent(repositoryPath + QLatin1Char('/') + path)) {
        diff.reserve(header.size() + bytes->size() + bytes->count('\n') + 1);
        diff += header;
        diff += '+';
        // The decoder drops a byte order mark that starts the text; it starts the file's lines here.
        for (qsizetype start = bytes->startsWith("\xEF\xBB\xBF") ? 3 : 0; start < bytes->size();) {
            qsizetype end = bytes->indexOf('\n', start);
            end = end < 0 ? bytes->size() : end + 1;
            diff += QByteArrayView(*bytes).sliced(start, end - start);
            if (bytes->at(end - 1) == '\n')
                diff += '+';
            start = end;
        }
        bytes.reset();
        // The header decodes, so a failure is the file's: it is no text.
        if (std::optional<QString> decoded = decodeUtf8(std::exchange(diff, QByteArray())))
            return *decoded;
    }
    return QString::fromUtf8(header) + QStringLiteral("+Binary or unreadable file");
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
