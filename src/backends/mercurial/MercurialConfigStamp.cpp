/*
 * Builds a byte string that changes when the configuration hg would read changes on disk, so that
 * two moments can be compared without parsing any settings. The entry function picks the starting
 * paths from the given environment, and each goes through a step that tells folders from files.
 * Every file found adds one record of metadata, followed by the records of the files it includes,
 * down to a fixed depth. All steps append to the same buffer, so the order of visits is part of
 * the result and must stay the same from call to call.
 */
#include "backends/mercurial/MercurialConfigStamp.h"

#include "model/RegularFile.h"
#include "model/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace tandril::MercurialBackend {
namespace {

// %include nests; a file that includes itself must not loop.
constexpr int includeDepth = 4;
// In bytes, 1 << 20 = 1048576. A larger file still gets its own record; only its includes are not
// looked for.
constexpr qint64 largestReadFile = 1 << 20;

// The NUL ends the path unambiguously, since no path can contain one. A missing file leaves a
// record too, so creating it later changes the stamp.
void stampFile(QByteArray& stamp, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    stamp += name;
    stamp += '\0';
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        stamp += "absent\n";
        return;
    }
    // Size and time can both survive a replacement or a chmod; the inode and the mode reveal
    // those.
    stamp += QByteArray::number(quint64(info.st_dev)) + ' ' + QByteArray::number(quint64(info.st_ino)) + ' ' +
             QByteArray::number(qint64(info.st_size)) + ' ' +
             QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' +
             QByteArray::number(qint64(info.st_mtim.tv_nsec)) + ' ' +
             QByteArray::number(quint64(info.st_mode)) + '\n';
}

// "~" and environment variables are expanded in an included path as hg expands them.
QString expanded(QString path, const QProcessEnvironment& environment) {
    // Only the bare form counts: with HOME=/home/ann, "~/x.rc" becomes "/home/ann/x.rc", while
    // "~bob/x.rc" stays as it is.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path.replace(0, 1, environment.value(QStringLiteral("HOME")));
    static const QRegularExpression variable(QStringLiteral("\\$(\\w+)|\\$\\{(\\w+)\\}"));
    QString result;
    qsizetype last = 0;
    for (const QRegularExpressionMatch& match : variable.globalMatch(path)) {
        const QString name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        result += path.mid(last, match.capturedStart() - last);
        // An unknown variable stays as written, dollar sign included. Inserted values are not
        // searched for further variables.
        result += environment.contains(name) ? environment.value(name) : match.captured();
        last = match.capturedEnd();
    }
    return result + path.mid(last);
}

// The files a configuration file names with "%include path", relative to its own folder.
QStringList includedFiles(const QString& path, const QProcessEnvironment& environment) {
    const std::unique_ptr<QFile> file = openRegularFile(path, SymbolicLinks::follow);
    if (!file || file->size() > largestReadFile)
        return {};
    const QString text = utf8OrEmpty(file->readAll());
    QStringList included;
    // The lazy group leaves trailing blanks, and the carriage return of a "\r\n" ending, out of
    // the path.
    static const QRegularExpression include(QStringLiteral("^%include\\s+(\\S.*?)\\s*$"),
                                            QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& match : include.globalMatch(text)) {
        const QString named = expanded(match.captured(1), environment);
        included.append(QDir::isAbsolutePath(named) ? named : QFileInfo(path).dir().filePath(named));
    }
    return included;
}

// With includeDepth 4, the starting file has depth 0 and files down to depth 4 are stamped, but
// those at depth 4 are not opened for further includes.
void stampConfiguration(QByteArray& stamp, const QString& path, const QProcessEnvironment& environment,
                        int depth) {
    stampFile(stamp, path);
    if (depth >= includeDepth)
        return;
    for (const QString& included : includedFiles(path, environment))
        stampConfiguration(stamp, included, environment, depth + 1);
}

// A folder stands for the *.rc files in it; its own time changes when one is added or removed.
void stampEntry(QByteArray& stamp, const QString& path, const QProcessEnvironment& environment) {
    const QFileInfo info(path);
    if (!info.isDir()) {
        stampConfiguration(stamp, path, environment, 0);
        return;
    }
    // Editing a file in place leaves its folder's time alone, so the files need records of their
    // own; sorting by name keeps their order stable.
    stampFile(stamp, path);
    const QStringList names = QDir(path).entryList({QStringLiteral("*.rc")}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        stampConfiguration(stamp, QDir(path).filePath(name), environment, 0);
}

} // namespace

QByteArray configurationStamp(const QString& directory, const QProcessEnvironment& environment) {
    QByteArray stamp;
    const QString home = environment.value(QStringLiteral("HOME"));
    // Set but empty differs from unset: the list then has no entries, and neither system nor user
    // files are stamped.
    if (environment.contains(QStringLiteral("HGRCPATH"))) {
        const QStringList entries =
            environment.value(QStringLiteral("HGRCPATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        for (const QString& entry : entries)
            stampEntry(stamp, expanded(entry, environment), environment);
    } else {
        stampEntry(stamp, QStringLiteral("/etc/mercurial/hgrc"), environment);
        stampEntry(stamp, QStringLiteral("/etc/mercurial/hgrc.d"), environment);
        stampEntry(stamp, home + QStringLiteral("/.hgrc"), environment);
        const QString xdg =
            environment.value(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        stampEntry(stamp, xdg + QStringLiteral("/hg/hgrc"), environment);
    }
    // The repository's own files count in both cases, whatever HGRCPATH says.
    const QString repository = directory + QStringLiteral("/.hg/");
    stampEntry(stamp, repository + QStringLiteral("hgrc"), environment);
    stampEntry(stamp, repository + QStringLiteral("hgrc-not-shared"), environment);
    // A repository made anew in the same folder is another repository to the server.
    stampFile(stamp, repository + QStringLiteral("requires"));
    return stamp;
}

} // namespace tandril::MercurialBackend
