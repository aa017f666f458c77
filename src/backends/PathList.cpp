#include "backends/PathList.h"

#include "backends/ChildProcess.h"
#include "model/Text.h"

#include <QFile>
#include <QUuid>

namespace tandril::PathList {
namespace {

// Far below both of the kernel's limits, whatever the environment holds.
constexpr qsizetype commandLineBudget = 64 * 1024;

} // namespace

bool fitsCommandLine(const QStringList& operands) {
    qsizetype size = 0;
    for (const QString& operand : operands) {
        // UTF-8 takes at most three bytes for one UTF-16 unit; one more ends the argument.
        size += 3 * operand.size() + 1;
        if (size > commandLineBudget)
            return false;
    }
    return true;
}

File::File(QString path)
    : filePath(std::move(path)) {}

File::File(File&& other) noexcept
    : filePath(std::exchange(other.filePath, QString())) {}

File::~File() {
    if (!filePath.isEmpty())
        QFile::remove(filePath);
}

std::optional<File> File::tryWrite(const QStringList& operands) {
    File file(ChildProcess::temporaryPath(QStringLiteral("tandril-paths-") + uuidText(QUuid::createUuid())));
    if (!ChildProcess::createPrivateFile(file.filePath)) {
        // Nothing of ours is at the path when it could not be made: another file may be.
        file.filePath.clear();
        return std::nullopt;
    }
    QFile written(file.filePath);
    if (!written.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return std::nullopt;
    for (const QString& operand : operands) {
        QByteArray record = operand.toUtf8();
        record.append('\0');
        if (written.write(record) != record.size())
            return std::nullopt;
    }
    if (!written.flush())
        return std::nullopt;
    written.close();
    if (written.error() != QFileDevice::NoError)
        return std::nullopt;
    return file;
}

} // namespace tandril::PathList
