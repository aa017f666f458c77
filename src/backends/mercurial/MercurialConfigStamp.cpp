#include "backends/mercurial/MercurialConfigStamp.h"

#include "model/RegularFile.h"
#include "model/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <memory>
#include <optional>

#include <sys/stat.h>

namespace tandril::MercurialBackend {
namespace {

// %include and include: nest; a file that includes itself must not loop.
constexpr int includeDepth = 8;
constexpr qint64 largestReadFile = 1 << 20;
// File times come from a clock that may lag the real one by a tick (at most 10 ms).
constexpr qint64 coarseClockSlack = 20'000'000;

qint64 nanoseconds(const timespec& time) {
    return qint64(time.tv_sec) * 1'000'000'000 + qint64(time.tv_nsec);
}

// "~" and environment variables are expanded in a path as hg expands them.
QString expanded(QString path, const QProcessEnvironment& environment) {
    static const QRegularExpression variable(QStringLiteral("\\$(\\w+)|\\$\\{(\\w+)\\}"));
    QString result;
    qsizetype last = 0;
    for (const QRegularExpressionMatch& match : variable.globalMatch(path)) {
        const QString name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        result += path.mid(last, match.capturedStart() - last);
        result += environment.contains(name) ? environment.value(name) : match.captured();
        last = match.capturedEnd();
    }
    result += path.mid(last);
    if (result == QLatin1String("~") || result.startsWith(QLatin1String("~/")))
        result.replace(0, 1, environment.value(QStringLiteral("HOME")));
    return result;
}

QString joined(const QString& folder, const QString& path) {
    return QDir::isAbsolutePath(path) ? path : QDir(folder).filePath(path);
}

// The text of a small regular file; none for anything else, so that a FIFO or a device is never read.
std::optional<QByteArray> smallFileContent(const QString& path) {
    const std::unique_ptr<QFile> file = openRegularFile(path, SymbolicLinks::follow);
    if (!file || file->size() > largestReadFile)
        return std::nullopt;
    return file->readAll();
}

// The paths in order, each once.
class PathList {
public:
    bool add(const QString& path) {
        if (path.isEmpty() || seen.contains(path))
            return false;
        seen.insert(path);
        paths.append(path);
        return true;
    }

    QStringList paths;

private:
    QSet<QString> seen;
};

// The files a configuration file names with "%include path", relative to its own folder.
QStringList includedConfigurationFiles(const QString& path, const QProcessEnvironment& environment) {
    const std::optional<QByteArray> content = smallFileContent(path);
    if (!content)
        return {};
    QStringList included;
    static const QRegularExpression include(QStringLiteral("^%include\\s+(\\S.*?)\\s*$"),
                                            QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& match : include.globalMatch(utf8OrEmpty(*content)))
        included.append(joined(QFileInfo(path).path(), expanded(match.captured(1), environment)));
    return included;
}

void addConfiguration(PathList& list, const QString& path, const QProcessEnvironment& environment,
                      int depth = 0) {
    if (!list.add(path) || depth >= includeDepth)
        return;
    for (const QString& included : includedConfigurationFiles(path, environment))
        addConfiguration(list, included, environment, depth + 1);
}

// A folder stands for the *.rc files in it; its own time changes when one is added or removed.
void addEntry(PathList& list, const QString& path, const QProcessEnvironment& environment) {
    if (!QFileInfo(path).isDir()) {
        addConfiguration(list, path, environment);
        return;
    }
    list.add(path);
    const QStringList names = QDir(path).entryList({QStringLiteral("*.rc")}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        addConfiguration(list, QDir(path).filePath(name), environment);
}

// A share reads its source's .hg/hgrc; .hg/sharedpath names the source's .hg folder, relative to the
// share's own where the share was made relative.
std::optional<QString> sharedSource(const QString& repository) {
    const std::optional<QByteArray> content = smallFileContent(repository + QStringLiteral("sharedpath"));
    if (!content)
        return std::nullopt;
    QByteArray named = *content;
    while (named.endsWith('\n'))
        named.chop(1);
    if (named.isEmpty())
        return std::nullopt;
    return joined(repository, QFile::decodeName(named));
}

void addStaticConfiguration(PathList& list, const QString& directory,
                            const QProcessEnvironment& environment) {
    const QString home = environment.value(QStringLiteral("HOME"));
    if (environment.contains(QStringLiteral("HGRCPATH"))) {
        const QStringList entries =
            environment.value(QStringLiteral("HGRCPATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        for (const QString& entry : entries)
            addEntry(list, expanded(entry, environment), environment);
    } else {
        addEntry(list, QStringLiteral("/etc/mercurial/hgrc"), environment);
        addEntry(list, QStringLiteral("/etc/mercurial/hgrc.d"), environment);
        addEntry(list, home + QStringLiteral("/.hgrc"), environment);
        const QString xdg =
            environment.value(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        addEntry(list, xdg + QStringLiteral("/hg/hgrc"), environment);
    }
    const QString repository = directory + QStringLiteral("/.hg/");
    addEntry(list, repository + QStringLiteral("hgrc"), environment);
    addEntry(list, repository + QStringLiteral("hgrc-not-shared"), environment);
    // A repository made anew in the same folder is another repository to the server.
    list.add(repository + QStringLiteral("requires"));
    list.add(repository + QStringLiteral("sharedpath"));
    if (const std::optional<QString> source = sharedSource(repository)) {
        addEntry(list, *source + QStringLiteral("/hgrc"), environment);
        list.add(*source + QStringLiteral("/requires"));
    }
}

// A pattern file's lines, comments and trailing white space dropped as hg drops them: "#" starts a
// comment unless an odd number of backslashes escapes it.
QList<QByteArray> patternLines(const QByteArray& content) {
    static const QRegularExpression comment(QStringLiteral("((?:^|[^\\\\])(?:\\\\\\\\)*)#.*"));
    QList<QByteArray> lines;
    for (QByteArray line : content.split('\n')) {
        if (line.contains('#')) {
            const QString text = QString::fromLatin1(line);
            const QRegularExpressionMatch match = comment.match(text);
            if (match.hasMatch())
                line = line.left(match.capturedEnd(1));
            line.replace("\\#", "#");
        }
        while (!line.isEmpty() && QChar::isSpace(uchar(line.back())))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

// An ignore file with the rest of what it pulls in: "include:path" is relative to the root it is read
// for, "subinclude:path" to the including file's own folder, which becomes the root of what it includes.
void addIgnoreFile(PathList& list, const QString& path, const QString& root, int depth = 0) {
    if (!list.add(path) || depth >= includeDepth)
        return;
    const std::optional<QByteArray> content = smallFileContent(path);
    if (!content)
        return;
    for (const QByteArray& line : patternLines(*content)) {
        if (line.startsWith("include:")) {
            addIgnoreFile(list, joined(root, QFile::decodeName(line.mid(8))), root, depth + 1);
        } else if (line.startsWith("subinclude:")) {
            const QString included =
                QDir::cleanPath(joined(QFileInfo(path).path(), QFile::decodeName(line.mid(11))));
            addIgnoreFile(list, included, QFileInfo(included).path(), depth + 1);
        }
    }
}

bool isStatusHook(QStringView name) {
    for (const QLatin1String hook :
         {QLatin1String("pre-status"), QLatin1String("post-status"), QLatin1String("fail-status")}) {
        if (name == hook || (name.startsWith(hook) && name.size() > hook.size() && name[hook.size()] == u'.'))
            return true;
    }
    return false;
}

// An item's source is "path:line" for a file, else a name ("--config", "repo", "resource:…").
std::optional<QString> sourceFile(const QByteArray& source) {
    const qsizetype colon = source.lastIndexOf(':');
    if (!source.startsWith('/') || colon < 0)
        return std::nullopt;
    return QFile::decodeName(source.left(colon));
}

// Extensions that come with hg and change what a status lists or how it matches files: largefiles lists
// a large file's standin where a pattern names it, and the others filter, expand or limit the files; a
// status read in parts is shown equal to the whole for none of them.
bool changesStatus(const QByteArray& name) {
    static const QSet<QByteArray> names{"largefiles", "lfs",    "eol",      "keyword",
                                        "narrow",     "sparse", "fsmonitor"};
    return names.contains(name);
}

// A package folder's Python files; bounded, as a package of thousands of files is no extension's. A file
// added later runs only once a watched one imports it.
constexpr int packageDepth = 4;
constexpr qsizetype packageFiles = 2000;

void addPythonFiles(PathList& list, const QString& folder, int depth) {
    const QDir directory(folder);
    for (const QString& name : directory.entryList({QStringLiteral("*.py")}, QDir::Files, QDir::Name)) {
        if (list.paths.size() >= packageFiles)
            return;
        list.add(directory.filePath(name));
    }
    if (depth >= packageDepth)
        return;
    for (const QString& name : directory.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (name != QLatin1String("__pycache__"))
            addPythonFiles(list, directory.filePath(name), depth + 1);
    }
}

} // namespace

Stamp stampOf(const QStringList& paths) {
    Stamp stamp;
    stamp.reserve(size_t(paths.size()));
    for (const QString& path : paths) {
        FileLook look;
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0)
            look = {true,
                    quint64(info.st_dev),
                    quint64(info.st_ino),
                    qint64(info.st_size),
                    quint32(info.st_mode),
                    nanoseconds(info.st_mtim),
                    nanoseconds(info.st_ctim)};
        stamp.push_back(look);
    }
    return stamp;
}

bool touchedSince(const Stamp& stamp, qint64 moment) {
    return std::ranges::any_of(stamp, [&](const FileLook& look) {
        return look.exists && std::max(look.modified, look.changed) >= moment - coarseClockSlack;
    });
}

bool changedUnseenByHg(const Stamp& then, const Stamp& now) {
    if (then.size() != now.size())
        return false;
    const auto second = [](qint64 nanoseconds) { return nanoseconds / 1'000'000'000; };
    for (size_t index = 0; index < then.size(); ++index) {
        const FileLook& before = then[index];
        const FileLook& after = now[index];
        if (before != after && before.exists && after.exists && before.device == after.device &&
            before.inode == after.inode && before.size == after.size && before.mode == after.mode &&
            second(before.modified) == second(after.modified) &&
            second(before.changed) == second(after.changed))
            return true;
    }
    return false;
}

QStringList configurationSourceArguments() {
    return {QStringLiteral("config"), QStringLiteral("--debug"), QStringLiteral("-T"),
            QStringLiteral("{source}\\0{name}\\0{value}\\0")};
}

ConfigurationSources parseConfigurationSources(const QByteArray& output) {
    ConfigurationSources sources;
    PathList files;
    // What --debug prints comes ahead of an item's fields: lines that end before its source.
    const auto takeLines = [&](const QByteArray& text) {
        const QList<QByteArray> lines = text.split('\n');
        for (qsizetype index = 0; index + 1 < lines.size(); ++index) {
            static constexpr QByteArrayView prefix = "read config from: ";
            if (lines[index].startsWith(prefix) && lines[index].mid(prefix.size()).startsWith('/'))
                files.add(QFile::decodeName(lines[index].mid(prefix.size())));
        }
        return lines.back();
    };
    const QList<QByteArray> fields = output.split('\0');
    qsizetype index = 0;
    for (; index + 2 < fields.size(); index += 3) {
        const QByteArray source = takeLines(fields[index]);
        const QString name = QString::fromUtf8(fields[index + 1]);
        const QByteArray& value = fields[index + 2];
        if (const std::optional<QString> file = sourceFile(source))
            files.add(*file);
        if (name == QLatin1String("bundle.mainreporoot")) {
            sources.root = QFile::decodeName(value);
        } else if (name == QLatin1String("ui.ignore") || name.startsWith(QLatin1String("ui.ignore."))) {
            sources.ignoreSettings.append(QFile::decodeName(value));
        } else if (name.startsWith(QLatin1String("extensions."))) {
            if (!value.isEmpty() && !value.startsWith('!'))
                sources.extensionPaths.append(QFile::decodeName(value));
        } else if (name.startsWith(QLatin1String("hooks.")) && isStatusHook(QStringView(name).mid(6))) {
            sources.statusHooked = true;
        }
    }
    for (; index < fields.size(); ++index)
        takeLines(fields[index] + '\n');
    sources.files = files.paths;
    return sources;
}

QStringList extensionListingArguments() {
    return {QStringLiteral("debugextensions"), QStringLiteral("-T"),
            QStringLiteral("{name}\\0{if(bundled,\"bundled\")}\\0{source}\\0")};
}

void addLoadedExtensions(ConfigurationSources& sources, const QByteArray& output) {
    const QList<QByteArray> fields = output.split('\0');
    PathList files;
    for (qsizetype index = 0; index + 2 < fields.size(); index += 3) {
        const QByteArray& name = fields[index];
        sources.statusExtended = sources.statusExtended || changesStatus(name);
        // What comes with hg changes with the hg program, which is watched.
        if (fields[index + 1] == "bundled" || !fields[index + 2].startsWith('/'))
            continue;
        const QFileInfo source(QFile::decodeName(fields[index + 2]));
        if (source.fileName() == QLatin1String("__init__.py")) {
            addPythonFiles(files, source.path(), 0);
        } else {
            files.add(source.filePath());
            addPythonFiles(files, source.path(), packageDepth);
        }
    }
    sources.extensionFiles += files.paths;
}

QStringList watchedFiles(const QString& directory, const QProcessEnvironment& environment,
                         const QString& program, const std::optional<ConfigurationSources>& sources) {
    PathList list;
    addStaticConfiguration(list, directory, environment);
    QString root = directory;
    if (sources) {
        for (const QString& file : sources->files) {
            addConfiguration(list, file, environment);
            // The folder beside an hgrc, whose *.rc files hg reads too (none may be there yet).
            if (QFileInfo(file).fileName() == QLatin1String("hgrc"))
                list.add(QFileInfo(file).path() + QStringLiteral("/hgrc.d"));
        }
        for (const QString& extension : sources->extensionPaths)
            list.add(QDir::cleanPath(joined(directory, expanded(extension, environment))));
        for (const QString& file : sources->extensionFiles)
            list.add(file);
        if (!sources->root.isEmpty())
            root = sources->root;
    }
    addIgnoreFile(list, root + QStringLiteral("/.hgignore"), root);
    if (sources) {
        for (const QString& setting : sources->ignoreSettings)
            addIgnoreFile(list, joined(root, expanded(setting, environment)), root);
    }
    list.add(program);
    return list.paths;
}

} // namespace tandril::MercurialBackend
