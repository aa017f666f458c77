#include "backends/mercurial/MercurialConfig.h"

#include "backends/RepositoryTools.h"
#include "backends/mercurial/MercurialRunner.h"
#include "model/Text.h"

#include <QDir>
#include <QStringList>

#include <optional>

namespace tandril::MercurialBackend {
namespace {

// Mercurial cuts a configuration file as Python's bytes.splitlines does: at a line feed, a carriage return
// or the pair of both, which is one break. Cutting the pair in two would put an empty line between an
// entry and its continuation line, which Mercurial then refuses to read.
QStringList configLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text[index];
        if (character != QLatin1Char('\n') && character != QLatin1Char('\r'))
            continue;
        lines.append(text.mid(start, index - start));
        if (character == QLatin1Char('\r') && index + 1 < text.size() && text[index + 1] == QLatin1Char('\n'))
            ++index;
        start = index + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

bool isSpaceOrTab(QChar character) {
    return character == QLatin1Char(' ') || character == QLatin1Char('\t');
}

std::optional<QStringView> sectionName(QStringView line) {
    const QStringView trimmed = trimmedSpacesAndTabs(line);
    if (trimmed.size() < 2 || trimmed.front() != QLatin1Char('[') || trimmed.back() != QLatin1Char(']'))
        return std::nullopt;
    return trimmed.sliced(1, trimmed.size() - 2);
}

bool isComment(QStringView text) {
    return text.startsWith(QLatin1Char('#')) || text.startsWith(QLatin1Char(';'));
}

std::optional<QStringView> entryKey(QStringView line) {
    const QStringView trimmed = trimmedSpacesAndTabs(line);
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (trimmed.isEmpty() || isComment(trimmed) || equals < 0)
        return std::nullopt;
    return trimmedSpacesAndTabs(trimmed.first(equals));
}

// After an entry, an indented line that is not blank continues its value, and a comment in the first
// column is passed over without ending it.
enum class FollowingLine { comment, continuation, other };

FollowingLine followingLine(QStringView line) {
    if (isComment(line))
        return FollowingLine::comment;
    if (!line.isEmpty() && isSpaceOrTab(line.front()) && !trimmedSpacesAndTabs(line).isEmpty())
        return FollowingLine::continuation;
    return FollowingLine::other;
}

} // namespace

QString settingConfigValue(const QString& text, const QString& section, const QString& key,
                           const QString& value) {
    QStringList lines = configLines(text);
    if (lines.last().isEmpty())
        lines.removeLast();
    const QString entry = key + QStringLiteral(" = ") + value;

    std::optional<qsizetype> firstSectionEnd;
    std::optional<qsizetype> lastEntry;
    bool seenSection = false;
    bool inSection = false;
    bool afterEntry = false;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QStringView line = lines[index];
        if (const auto name = sectionName(line)) {
            if (inSection && !firstSectionEnd)
                firstSectionEnd = index;
            inSection = *name == section;
            seenSection = seenSection || inSection;
            afterEntry = false;
            continue;
        }
        if (afterEntry && followingLine(line) != FollowingLine::other)
            continue;
        const auto found = entryKey(line);
        afterEntry = found.has_value();
        // Mercurial keeps the last value it reads, so that is the one to change.
        if (found && inSection && *found == key)
            lastEntry = index;
    }
    if (seenSection && !firstSectionEnd)
        firstSectionEnd = lines.size();

    if (lastEntry) {
        lines[*lastEntry] = entry;
        // The old value's continuation lines would otherwise become part of the new value.
        for (qsizetype index = *lastEntry + 1; index < lines.size();) {
            const FollowingLine kind = followingLine(lines[index]);
            if (kind == FollowingLine::other)
                break;
            if (kind == FollowingLine::continuation)
                lines.removeAt(index);
            else
                ++index;
        }
    } else if (firstSectionEnd) {
        lines.insert(*firstSectionEnd, entry);
    } else {
        if (!lines.isEmpty() && !lines.last().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.append(entry);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void setDefaultPath(const QString& address, const QString& repositoryPath) {
    const QString saved = RepositoryTools::remoteAddressToSave<MercurialFailure>(address, [&] {
        return RepositoryTools::addressFromOutput(
            read({QStringLiteral("showconfig"), QStringLiteral("paths.default")}, repositoryPath, {0, 1})
                .stdout);
    });
    const QString file = QDir(repositoryPath).filePath(QStringLiteral(".hg/hgrc"));
    const QString text = RepositoryTools::readEditedFile(file);
    RepositoryTools::writeEditedFile(
        file, settingConfigValue(text, QStringLiteral("paths"), QStringLiteral("default"), saved));
}

} // namespace tandril::MercurialBackend
