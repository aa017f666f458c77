/*
 * Reads process state from /proc and process numbers from files that scripts write, so that a test
 * can check whether its child processes have ended.
 */
#include "support/Processes.h"

#include <QFile>
#include <QString>

namespace tandril::test {

bool processRuns(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The name in parentheses may hold anything; the state follows the last ")".
    const qsizetype close = text.lastIndexOf(')');
    // For "12 (a) b) S", the last ")" is at 8 and the state at 10.
    return close >= 0 && close + 2 < text.size() && text[close + 2] != 'Z';
}

QList<pid_t> notedProcesses(const QString& path) {
    QFile file(path);
    QList<pid_t> pids;
    if (!file.open(QIODevice::ReadOnly))
        return pids;
    // The final line feed leaves an empty last piece, which is skipped.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            pids.append(pid_t(line.trimmed().toInt()));
    }
    return pids;
}

} // namespace tandril::test
