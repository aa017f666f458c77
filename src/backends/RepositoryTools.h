#pragma once

#include "model/Repository.h"

#include <QString>
#include <QStringList>

#include <optional>

// Helpers that serve both kinds of repository: finding and creating repositories, adding files, ignore
// patterns, the files edited inside a repository and the rules for remote addresses whose password is
// shown masked.
namespace tandril::RepositoryTools {

// The innermost Git or Mercurial repository that holds the folder; throws RepositoryFailure when neither
// tool finds one.
Repository detectRepository(const QString& path);

// Creates the folder (with its parents) and a repository of the kind in it; returns the root the tool
// reports.
Repository createRepository(RepositoryKind kind, const QString& path);

// A file of the repository: the relative path appended to the root as it stands, never resolved, so that
// an absolute path or one that begins with ":" still names a file inside the repository.
QString filePath(const QString& repositoryPath, const QString& relativePath);

// The message both tools commit with: the trimmed summary, then an empty line and the trimmed description
// when there is one.
QString commitMessage(const QString& summary, const QString& description);

// Puts the files under version control with the kind's tool; an empty list runs nothing.
void addFiles(const QStringList& paths, const QString& repositoryPath, RepositoryKind kind);

// Appends the pattern to ".gitignore" or ".hgignore" in the kind's form, through appendIgnoreLine.
void addIgnorePattern(const QString& pattern, const QString& repositoryPath, RepositoryKind kind);

// Appends the line to the ignore file unless a line already equals it, with the preamble's lines before
// it; the file is read and written as readEditedFile and writeEditedFile do. Throws Failure's
// malformedOutput for a line that holds a line break: a file name with a line feed would otherwise add
// rules of its own.
template <typename Failure>
void appendIgnoreLine(const QString& file, const QString& line, const QString& preamble = {});
// appendIgnoreLine after its check.
void appendIgnoreLineUnchecked(const QString& file, const QString& line, const QString& preamble);

bool isMaskedRemoteURL(const QString& address);

// The address with the previous address's real password in place of "***", or nothing when it cannot be
// restored. A password only ever travels to the server it was stored for: scheme, host and port of both
// addresses must agree.
std::optional<QString> restoreMaskedPassword(const QString& address, const std::optional<QString>& previous);

// True when the text holds a line break of any kind a line-based reader of an edited file could split
// at: line feed, carriage return, vertical tab, form feed, U+0085, U+2028 or U+2029.
bool holdsLineBreak(QStringView text);

// The text of a file that is edited inside a repository (".gitignore", ".hgignore", ".hg/hgrc"); a
// missing file is empty. Throws PlatformError when the file exists but cannot be read as UTF-8, so that
// it is never replaced by a file that lost its contents, and when it is a link, a FIFO or anything else
// but a regular file.
QString readEditedFile(const QString& path);
// Replaces the file whole and atomically: a failed write leaves the previous file as it was. Throws
// PlatformError, also for a path that holds anything but a regular file (a link is never written through).
void writeEditedFile(const QString& path, const QString& text);

// The remote address the editors save: trimmed, refused when empty or holding a line break, and with a
// masked password restored from the previous address (read only when needed). Throws Failure's
// malformedOutput with the texts users see.
template <typename Failure, typename ReadPrevious>
QString remoteAddressToSave(const QString& address, ReadPrevious readPrevious);

// The output of a command that prints one address: trimmed, nothing when empty or not UTF-8.
std::optional<QString> addressFromOutput(const QByteArray& output);

} // namespace tandril::RepositoryTools

namespace tandril::RepositoryTools {

template <typename Failure>
void appendIgnoreLine(const QString& file, const QString& line, const QString& preamble) {
    if (holdsLineBreak(line))
        throw Failure::malformedOutput(QStringLiteral("an ignore pattern cannot hold a line break"));
    appendIgnoreLineUnchecked(file, line, preamble);
}

template <typename Failure, typename ReadPrevious>
QString remoteAddressToSave(const QString& address, ReadPrevious readPrevious) {
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || holdsLineBreak(trimmed))
        throw Failure::malformedOutput(QStringLiteral("enter a valid remote address"));
    if (!isMaskedRemoteURL(trimmed))
        return trimmed;
    const std::optional<QString> restored = restoreMaskedPassword(trimmed, readPrevious());
    if (!restored) {
        throw Failure::malformedOutput(
            QStringLiteral("the masked remote password could not be restored; enter the password again"));
    }
    return *restored;
}

} // namespace tandril::RepositoryTools
