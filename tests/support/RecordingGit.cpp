/*
 * Writes a shell script that logs its arguments and its GIT_INDEX_FILE to two files, then replaces
 * itself with the real git, and points GIT at that script. Each call adds one line to each file,
 * and the readers parse those files afresh whenever asked.
 */
#include "support/RecordingGit.h"

#include "support/ScratchRepository.h"

#include <QFile>
#include <QStandardPaths>

#include <stdexcept>

namespace tandril::test {
RecordingGit::RecordingGit() {
    // Must precede setting GIT below: the first seal unsets GIT, while later calls return at once
    // and leave it alone.
    sealEnvironment();
    const QString script = folder.filePath(QStringLiteral("git"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the recording script");
    // Arguments end with 0x1F each and a list with a line feed; neither occurs in the commands recorded.
    file.write("#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\037' \"$argument\"; done >> " +
               shellQuoted(log()) + "\nprintf '\\n' >> " + shellQuoted(log()) +
               "\nprintf '%s\\n' \"${GIT_INDEX_FILE-}\" >> " + shellQuoted(indexLog()) + "\nexec " +
               shellQuoted(QStandardPaths::findExecutable(QStringLiteral("git"))) + " \"$@\"\n");
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    file.close();
    qputenv("GIT", script.toUtf8());
}

RecordingGit::~RecordingGit() {
    qunsetenv("GIT");
}

QString RecordingGit::log() const {
    return folder.filePath(QStringLiteral("commands"));
}

QString RecordingGit::indexLog() const {
    return folder.filePath(QStringLiteral("index files"));
}

QList<QStringList> RecordingGit::argumentLists() const {
    QFile file(log());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> lists;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Each argument ends with a separator, so the split leaves an empty last piece to skip. An
        // argument that is itself empty is dropped the same way.
        if (!line.isEmpty())
            lists.append(QString::fromUtf8(line).split(QChar(0x1f), Qt::SkipEmptyParts));
    }
    return lists;
}

QStringList RecordingGit::commands() const {
    QStringList lines;
    // Copied by value because the prefix is cut off: "--no-pager", "status", "-z" becomes "status
    // -z".
    for (QStringList arguments : argumentLists()) {
        if (arguments.value(0) == QStringLiteral("--no-pager"))
            arguments.removeFirst();
        else
            lines.append(QStringLiteral("(no --no-pager)"));
        lines.append(arguments.join(QLatin1Char(' ')));
    }
    return lines;
}

QStringList RecordingGit::indexFiles() const {
    QFile file(indexLog());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList files = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Only the piece after the final line feed goes. "a\n\n" splits into "a", "" and "", and
    // leaves "a" and "", the second call having had no index file set.
    files.removeLast();
    return files;
}

} // namespace tandril::test
