#include "backends/RepositoryTools.h"

#include "backends/RepositoryBackend.h"
#include "backends/mercurial/MercurialDiffs.h"
#include "model/Failures.h"
#include "model/IgnorePatterns.h"
#include "model/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace tandril::RepositoryTools {
namespace {

CommandOutput runTool(RepositoryKind kind, const QStringList& arguments,
                      const std::optional<QString>& directory) {
    return RepositoryBackend::of(kind).run(arguments, directory);
}

QString rootOf(RepositoryKind kind, const QString& path) {
    return RepositoryBackend::of(kind).repositoryRoot(path);
}

bool isLineBreak(QChar character) {
    switch (character.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// The ignore file's lines for the duplicate test: cut at every line break, a CRLF pair included, empty
// lines dropped (so a CRLF pair counts as one break).
QList<QStringView> ignoreFileLines(QStringView text) {
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype index = 0; index <= text.size(); ++index) {
        if (index < text.size() && !isLineBreak(text[index]))
            continue;
        if (index > start)
            lines.append(text.sliced(start, index - start));
        start = index + 1;
    }
    return lines;
}

QString mercurialIgnorePattern(QString pattern) {
    if (pattern.startsWith(QLatin1Char('/')))
        pattern.remove(0, 1);
    if (pattern.endsWith(QLatin1Char('/'))) {
        pattern.chop(1);
        pattern += QStringLiteral("/**");
    }
    return pattern;
}

std::optional<QUrl> parsedURL(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

bool hasMaskedPassword(const QUrl& url) {
    return url.password(QUrl::FullyDecoded) == QStringLiteral("***");
}

// Where the password stands in the address text, exactly as written (percent-encoding included): after
// the first ":" of the user information, which runs from "//" to the last "@" of the authority. Nothing
// when the text disagrees with the parsed password, so that a replacement never lands elsewhere.
std::optional<std::pair<qsizetype, qsizetype>> passwordSpan(const QString& address, const QUrl& parsed) {
    const qsizetype schemeEnd = address.indexOf(QLatin1Char(':'));
    if (schemeEnd < 0 || QStringView(address).sliced(schemeEnd + 1).left(2) != QLatin1String("//"))
        return std::nullopt;
    const qsizetype authorityStart = schemeEnd + 3;
    qsizetype authorityEnd = authorityStart;
    while (authorityEnd < address.size() && !QStringLiteral("/?#").contains(address[authorityEnd]))
        ++authorityEnd;
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
    if (at < authorityStart)
        return std::nullopt;
    const qsizetype colon = address.indexOf(QLatin1Char(':'), authorityStart);
    if (colon < 0 || colon > at)
        return std::nullopt;
    const std::pair<qsizetype, qsizetype> span{colon + 1, at - colon - 1};
    const QString written = address.mid(span.first, span.second);
    if (QUrl::fromPercentEncoding(written.toUtf8()) != parsed.password(QUrl::FullyDecoded))
        return std::nullopt;
    return span;
}

bool sameServer(const QUrl& first, const QUrl& second) {
    return first.scheme().compare(second.scheme(), Qt::CaseInsensitive) == 0 &&
           first.host(QUrl::FullyDecoded).compare(second.host(QUrl::FullyDecoded), Qt::CaseInsensitive) ==
               0 &&
           first.port() == second.port();
}

// Every edited file is written in place of a regular file or where none is. A link (even one that points
// nowhere) could lead the write to any file of the user's, since a cloned repository can bring its ignore
// file as one; a FIFO or device would block the read.
void requireRegularFileOrNone(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        throw PlatformError(QStringLiteral("%1 is not a regular file; it was left unchanged.").arg(path));
}

} // namespace

Repository detectRepository(const QString& path) {
    std::optional<Repository> found;
    for (const RepositoryKind kind : {RepositoryKind::git, RepositoryKind::mercurial}) {
        try {
            const QString root = rootOf(kind, path);
            // Strictly longer: on equal roots the Git candidate, asked first, stays.
            if (!found || root.size() > found->path.size())
                found = Repository{root, kind};
        } catch (const Failure&) {
            // A probe that finds nothing (or a missing tool) only drops its candidate.
        }
    }
    if (!found)
        throw RepositoryFailure::invalidRepository(path);
    return *found;
}

Repository createRepository(RepositoryKind kind, const QString& path) {
    if (!QDir().mkpath(path))
        throw PlatformError(QStringLiteral("The folder %1 could not be created.").arg(path));
    runTool(kind, {QStringLiteral("init"), QStringLiteral("--"), path}, std::nullopt);
    return {rootOf(kind, path), kind};
}

QString filePath(const QString& repositoryPath, const QString& relativePath) {
    if (repositoryPath.endsWith(QLatin1Char('/')))
        return repositoryPath + relativePath;
    return repositoryPath + QLatin1Char('/') + relativePath;
}

QString commitMessage(const QString& summary, const QString& description) {
    const QString trimmedDescription = description.trimmed();
    if (trimmedDescription.isEmpty())
        return summary.trimmed();
    return summary.trimmed() + QStringLiteral("\n\n") + trimmedDescription;
}

void addFiles(const QStringList& paths, const QString& repositoryPath, RepositoryKind kind) {
    if (paths.isEmpty())
        return;
    // hg reads an operand such as "glob:*.txt" as a pattern; git's pathspecs are literal already.
    const QStringList operands = kind == RepositoryKind::git ? paths : MercurialBackend::pathOperands(paths);
    runTool(kind, QStringList{QStringLiteral("add"), QStringLiteral("--")} + operands, repositoryPath);
}

void addIgnorePattern(const QString& pattern, const QString& repositoryPath, RepositoryKind kind) {
    const bool git = kind == RepositoryKind::git;
    if (holdsLineBreak(pattern)) {
        const QString detail = QStringLiteral("an ignore pattern cannot hold a line break");
        if (git)
            throw GitFailure::malformedOutput(detail);
        throw MercurialFailure::malformedOutput(detail);
    }
    const QString file = QDir(repositoryPath).filePath(IgnorePatterns::fileName(kind));
    const QString line = git ? pattern : mercurialIgnorePattern(pattern);
    QString text = readEditedFile(file);
    if (ignoreFileLines(text).contains(QStringView(line)))
        return;
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    // Every pattern added here is a glob, whatever syntax the lines before it chose.
    if (!git)
        text += QStringLiteral("syntax: glob\n");
    text += line + QLatin1Char('\n');
    writeEditedFile(file, text);
}

bool isMaskedRemoteURL(const QString& address) {
    if (const auto url = parsedURL(address); url && hasMaskedPassword(*url))
        return true;
    return address.contains(QStringLiteral(":***@"));
}

std::optional<QString> restoreMaskedPassword(const QString& address, const std::optional<QString>& previous) {
    if (!isMaskedRemoteURL(address))
        return address;
    const auto url = parsedURL(address);
    if (!url || !hasMaskedPassword(*url) || !previous)
        return std::nullopt;
    // An empty password is still a password ("https://token:@host" is shown masked too); only a missing
    // one, which passwordSpan finds, cannot be restored.
    const auto stored = parsedURL(*previous);
    if (!stored || hasMaskedPassword(*stored) || !sameServer(*url, *stored))
        return std::nullopt;
    const auto target = passwordSpan(address, *url);
    const auto source = passwordSpan(*previous, *stored);
    if (!target || !source)
        return std::nullopt;
    QString rebuilt = address;
    rebuilt.replace(target->first, target->second, previous->mid(source->first, source->second));
    if (rebuilt.isEmpty() || !parsedURL(rebuilt) || isMaskedRemoteURL(rebuilt))
        return std::nullopt;
    return rebuilt;
}

std::optional<QString> addressFromOutput(const QByteArray& output) {
    const QString address = utf8OrEmpty(output).trimmed();
    if (address.isEmpty())
        return std::nullopt;
    return address;
}

bool holdsLineBreak(QStringView text) {
    return std::any_of(text.begin(), text.end(), isLineBreak);
}

QString readEditedFile(const QString& path) {
    requireRegularFileOrNone(path);
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral("%1 could not be read: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(QStringLiteral("%1 could not be read: %2").arg(path, file.errorString()));
    const std::optional<QString> text = decodeUtf8(bytes);
    if (!text)
        throw PlatformError(QStringLiteral("%1 is not UTF-8 text; it was left unchanged.").arg(path));
    return *text;
}

void writeEditedFile(const QString& path, const QString& text) {
    requireRegularFileOrNone(path);
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PlatformError(QStringLiteral("%1 could not be written: %2").arg(path, file.errorString()));
}

} // namespace tandril::RepositoryTools
