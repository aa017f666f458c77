/*
 * Reads thread names from the comm files under /proc, for the whole process or the calling thread.
 */
#include "support/ThreadNames.h"

#include <QDir>
#include <QFile>

namespace tandril::test {
namespace {

QByteArray nameIn(const QString& taskFolder) {
    QFile file(taskFolder + QStringLiteral("/comm"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

} // namespace

QByteArrayList threadNames() {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    QByteArrayList names;
    // A thread that ends between the listing and the read gives an empty name.
    for (const QString& thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        names.append(nameIn(tasks.filePath(thread)));
    return names;
}

QByteArray currentThreadName() {
    return nameIn(QStringLiteral("/proc/thread-self"));
}

} // namespace tandril::test
