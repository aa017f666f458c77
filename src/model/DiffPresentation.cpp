#include "model/DiffPresentation.h"

#include "model/Text.h"

#include <algorithm>
#include <array>
#include <limits>

namespace tandril {
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 largest = std::numeric_limits<qint64>::max();

struct HunkRange {
    qint64 oldStart = 0;
    qint64 oldCount = 1;
    qint64 newStart = 0;
    qint64 newCount = 1;
};

std::optional<HunkRange> hunkRange(QStringView line) {
    // Only a line that begins with "@@" can match; the rest of the diff never reaches the expression.
    if (!line.startsWith(QLatin1String("@@")))
        return std::nullopt;
    const QRegularExpressionMatch match = PresentedDiffDocument::hunkHeaderExpression().match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<qint64> oldStart = parseInteger(match.capturedView(1));
    const std::optional<qint64> newStart = parseInteger(match.capturedView(3));
    if (!oldStart || !newStart)
        return std::nullopt;
    // A count left out is 1; one too large for 64 bits lets the hunk run until the next header.
    const auto count = [&match](int group) {
        return match.hasCaptured(group) ? parseInteger(match.capturedView(group)).value_or(largest) : 1;
    };
    return HunkRange{*oldStart, count(2), *newStart, count(4)};
}

// Counters stop at the largest value rather than overflow; no shown number depends on it.
void advance(std::optional<qint64>& counter) {
    if (counter && *counter < largest)
        ++*counter;
}

void consume(qint64& remaining) {
    if (remaining > 0)
        --remaining;
}

// The header lines of one file of a diff, as far as they name it.
struct FileSection {
    // The file's row among the rows, named once the section's headers have all been read.
    qsizetype row = 0;
    QStringView diffLine;
    QStringView oldFile;
    QStringView newFile;
    QStringView movedFrom;
    QStringView movedTo;
    // "copy from", not "rename from": the old path stays.
    bool copied = false;
    bool created = false;
    bool deleted = false;
    // The header lines that say what changed (a mode, a move or copy, a binary file, a new or deleted
    // file), by their index and their place in the text.
    struct Note {
        qint64 index;
        qsizetype start;
        qsizetype length;
    };
    QList<Note> notes = {};
};

// Whether a header line of a file's section says what changed, as git and hg --git write them: not the
// lines that name the file or its blobs, nor the data of a binary patch.
bool saysWhatChanged(QStringView line) {
    static constexpr std::array prefixes{
        "old mode "_L1,          "new mode "_L1,         "new file mode "_L1,
        "deleted file mode "_L1, "similarity index "_L1, "dissimilarity index "_L1,
        "rename from "_L1,       "rename to "_L1,        "copy from "_L1,
        "copy to "_L1,           "Binary file"_L1,       "GIT binary patch"_L1};
    return std::ranges::any_of(prefixes,
                               [line](QLatin1StringView prefix) { return line.startsWith(prefix); });
}

// The byte a backslash and this character stand for in C's quoted form: \" and \\ stand for
// themselves.
char escapedByte(QChar escaped) {
    switch (escaped.unicode()) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 't':
        return '\t';
    case 'n':
        return '\n';
    case 'v':
        return '\v';
    case 'f':
        return '\f';
    case 'r':
        return '\r';
    default:
        return escaped.toLatin1();
    }
}

bool isOctalDigit(QChar character) {
    return character >= QLatin1Char('0') && character <= QLatin1Char('7');
}

// Git writes a path that holds a quote, a backslash, a control character or (by default) any byte
// outside ASCII in C's quoted form: "caf\303\251.txt". A path that does not decode stays as written.
QString unquoted(QStringView path) {
    if (path.size() < 2 || !path.startsWith(QLatin1Char('"')) || !path.endsWith(QLatin1Char('"')))
        return path.toString();
    const QStringView inner = path.sliced(1, path.size() - 2);
    QByteArray bytes;
    bytes.reserve(inner.size());
    qsizetype i = 0;
    while (i < inner.size()) {
        const qsizetype backslash = inner.indexOf(QLatin1Char('\\'), i);
        if (backslash < 0 || backslash + 1 == inner.size())
            break;
        bytes += inner.sliced(i, backslash - i).toUtf8();
        i = backslash + 1;
        if (!isOctalDigit(inner[i])) {
            bytes += escapedByte(inner[i++]);
            continue;
        }
        int value = 0;
        for (const qsizetype end = qMin(i + 3, inner.size()); i < end && isOctalDigit(inner[i]); ++i)
            value = value * 8 + (inner[i].unicode() - '0');
        bytes += char(value);
    }
    bytes += inner.sliced(i).toUtf8();
    return decodeUtf8(bytes).value_or(path.toString());
}

// "a/x b/x" or, without prefixes, "x x": the one path both sides name; nothing for a rename.
std::optional<QString> samePathOnBothSides(QStringView sides) {
    const qsizetype middle = sides.size() / 2;
    if (sides.size() % 2 == 0 || sides[middle] != QLatin1Char(' '))
        return std::nullopt;
    const QString left = unquoted(sides.first(middle));
    const QString right = unquoted(sides.sliced(middle + 1));
    if (left == right)
        return left;
    const qsizetype leftSlash = left.indexOf(QLatin1Char('/'));
    const qsizetype rightSlash = right.indexOf(QLatin1Char('/'));
    if (leftSlash < 0 || rightSlash < 0 ||
        QStringView(left).sliced(leftSlash) != QStringView(right).sliced(rightSlash))
        return std::nullopt;
    return left.mid(leftSlash + 1);
}

// "--- a/x" or "+++ b/x", with a tab and a date after it (or, from git, a lone tab after a path with a
// space); none for /dev/null.
std::optional<QString> fileHeaderPath(QStringView header) {
    QStringView path = header.sliced(4);
    if (const qsizetype tab = path.indexOf(QLatin1Char('\t')); tab >= 0)
        path = path.first(tab);
    const QString name = unquoted(path);
    if (name.isEmpty() || name == QLatin1String("/dev/null"))
        return std::nullopt;
    // The tools' prefixes are one letter: a/ and b/, or git's mnemonic i/, w/, c/ and o/.
    if (name.size() > 2 && name[1] == QLatin1Char('/'))
        return name.mid(2);
    return name;
}

QString sectionPath(const FileSection& section) {
    if (!section.movedTo.isEmpty())
        return unquoted(section.movedFrom) + QStringLiteral(" \u2192 ") + unquoted(section.movedTo);
    static const QLatin1String gitDiff("diff --git ");
    if (section.diffLine.startsWith(gitDiff)) {
        if (std::optional<QString> path = samePathOnBothSides(section.diffLine.sliced(gitDiff.size())))
            return *path;
    }
    for (QStringView header : {section.newFile, section.oldFile}) {
        if (header.isEmpty())
            continue;
        if (std::optional<QString> path = fileHeaderPath(header))
            return *path;
    }
    return section.diffLine.sliced(5).toString();
}

// What became of a section's file, as its header lines say.
FileState sectionState(const FileSection& section) {
    // A binary file's section has mode lines but no "---" and "+++" lines.
    if (section.created || section.copied || section.oldFile.startsWith(QLatin1String("--- /dev/null")))
        return FileState::added;
    if (section.deleted || section.newFile.startsWith(QLatin1String("+++ /dev/null")))
        return FileState::removed;
    return FileState::modified;
}

// A rename's or a copy's header line.
void noteMove(FileSection& section, QStringView line) {
    static const QLatin1String moves[][2] = {{QLatin1String("rename from "), QLatin1String("rename to ")},
                                             {QLatin1String("copy from "), QLatin1String("copy to ")}};
    for (const auto& [from, to] : moves) {
        if (line.startsWith(from)) {
            section.movedFrom = line.sliced(from.size());
            section.copied = from.startsWith(QLatin1String("copy"));
        } else if (line.startsWith(to)) {
            section.movedTo = line.sliced(to.size());
        }
    }
}

// The header line that names a file, kept for its section; anything else is left alone.
void noteFileHeader(FileSection& section, QStringView line) {
    if (line.startsWith(QLatin1String("--- ")))
        section.oldFile = line;
    else if (line.startsWith(QLatin1String("+++ ")))
        section.newFile = line;
    else if (line.startsWith(QLatin1String("new file mode ")))
        section.created = true;
    else if (line.startsWith(QLatin1String("deleted file mode ")))
        section.deleted = true;
    else
        noteMove(section, line);
}

// The unified rows, and the files when asked for them, in one reading of the text.
QList<PresentedDiffLine> readDiff(const QString& text, DiffFileRows fileRows, QList<WorkingFile>* files);

} // namespace

PresentedDiffDocument::PresentedDiffDocument(const QString& text, DiffFileRows fileRows)
    : text(text) {
    // The files are declared after the rows, so they are filled here rather than in the initialisers.
    unifiedLines = readDiff(text, fileRows, &files);
    splitLines = makeSplitLines(unifiedLines);
}

const PresentedDiffDocument& PresentedDiffDocument::empty() {
    static const PresentedDiffDocument document{QString()};
    return document;
}

const QRegularExpression& PresentedDiffDocument::hunkHeaderExpression() {
    // Unicode white space, as the tools' own readers accept; a digit outside ASCII matches but does not
    // convert, so such a line is no header.
    static const QRegularExpression expression = [] {
        QRegularExpression compiled(
            QStringLiteral("^@@\\s+-(\\d+)(?:,(\\d+))?\\s+\\+(\\d+)(?:,(\\d+))?\\s+@@"),
            QRegularExpression::UseUnicodePropertiesOption);
        if (!compiled.isValid())
            qFatal("the hunk header expression does not compile");
        compiled.optimize();
        return compiled;
    }();
    return expression;
}

std::optional<std::pair<qint64, qint64>> PresentedDiffDocument::hunkStart(QStringView line) {
    const std::optional<HunkRange> range = hunkRange(line);
    if (!range)
        return std::nullopt;
    return std::pair{range->oldStart, range->newStart};
}

QList<PresentedDiffLine> PresentedDiffDocument::makeUnifiedLines(const QString& text, DiffFileRows fileRows) {
    return readDiff(text, fileRows, nullptr);
}

namespace {

// The unified rows, and the files when asked for them, in one reading of the text.
QList<PresentedDiffLine> readDiff(const QString& text, DiffFileRows fileRows, QList<WorkingFile>* files) {
    QList<PresentedDiffLine> rows;
    rows.reserve(text.count(QLatin1Char('\n')) + 1);

    std::optional<qint64> oldLine;
    std::optional<qint64> newLine;
    // The lines the current hunk header still promises. While either is left, a line that begins with
    // "---" or "+++" is a removed "--…" or an added "++…", not a file header.
    qint64 oldRemaining = 0;
    qint64 newRemaining = 0;
    // Outside a hunk a "+++" line is the new-file header only right after the "---" header; the new-file
    // diff of an untracked file has no hunk header, and its "++…" content lines must stay additions.
    bool afterOldFileHeader = false;
    // The current file of the diff, from its "diff" line on. Each file gets its row as its "diff" line
    // is read; for a diff of one file the row stays only when every file is to have one.
    std::optional<FileSection> section;
    bool severalFiles = false;
    const auto nameFile = [&rows, files](const FileSection& file) {
        QString shown = sectionPath(file);
        if (files)
            files->append({file.movedTo.isEmpty() ? shown : unquoted(file.movedTo), sectionState(file)});
        rows[file.row].text = DiffRowText(std::move(shown));
    };
    // A section without a hunk (a binary file, a mode change, a whole rename, an empty file added or
    // deleted) shows under its file row the tool's lines that say what changed, as header rows of neither
    // side, or the row would name the file over nothing.
    const auto sayWhatChanged = [&rows, &text](const FileSection& file) {
        if (rows.size() != file.row + 1)
            return;
        for (const FileSection::Note& note : file.notes)
            rows.append({note.index, DiffRowText(text, note.start, note.length), std::nullopt, std::nullopt,
                         DiffLineKind::hunk});
    };

    qint64 index = 0;
    for (qsizetype start = 0; start <= text.size(); ++index) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        const QStringView line = QStringView(text).sliced(start, end - start);
        // What a row of this line shows: the line, shared with the text rather than copied.
        const qsizetype lineStart = start;
        const auto lineText = [&text, lineStart, &line] { return DiffRowText(text, lineStart, line.size()); };
        start = end + 1;
        const bool inHunk = oldRemaining > 0 || newRemaining > 0;
        const bool isNewFileHeader = !inHunk && afterOldFileHeader && line.startsWith(QLatin1String("+++"));
        afterOldFileHeader = !inHunk && line.startsWith(QLatin1String("---"));

        if (const std::optional<HunkRange> range = hunkRange(line)) {
            oldLine = range->oldStart;
            newLine = range->newStart;
            oldRemaining = range->oldCount;
            newRemaining = range->newCount;
            rows.append({index, lineText(), std::nullopt, std::nullopt, DiffLineKind::hunk});
        } else if (line.startsWith(QLatin1Char('+')) && !isNewFileHeader) {
            rows.append({index, lineText(), std::nullopt, newLine, DiffLineKind::addition});
            advance(newLine);
            consume(newRemaining);
        } else if (line.startsWith(QLatin1Char('-')) && (inHunk || !line.startsWith(QLatin1String("---")))) {
            rows.append({index, lineText(), oldLine, std::nullopt, DiffLineKind::deletion});
            advance(oldLine);
            consume(oldRemaining);
        } else if (line.startsWith(QLatin1Char(' '))) {
            if (oldLine && newLine) {
                rows.append({index, lineText(), oldLine, newLine, DiffLineKind::context});
                advance(oldLine);
                advance(newLine);
            }
            consume(oldRemaining);
            consume(newRemaining);
        } else if (line.startsWith(QLatin1String("diff "))) {
            // No line inside a hunk starts with a letter: this starts the next file.
            if (section) {
                nameFile(*section);
                sayWhatChanged(*section);
                severalFiles = true;
            }
            section = FileSection{rows.size(), line, {}, {}, {}, {}};
            rows.append({index, DiffRowText(), std::nullopt, std::nullopt, DiffLineKind::file});
        } else if (!inHunk && section) {
            noteFileHeader(*section, line);
            if (saysWhatChanged(line))
                section->notes.append({index, lineStart, line.size()});
        }
    }
    if (!section)
        return rows;
    nameFile(*section);
    if (!severalFiles && fileRows == DiffFileRows::whenSeveral) {
        // A view of one file without a hunk shows the tool's own text whole, which says all its lines do.
        // Usually the first row, whose removal moves nothing.
        rows.removeAt(section->row);
    } else {
        sayWhatChanged(*section);
    }
    return rows;
}

} // namespace

QList<SplitDiffLine> PresentedDiffDocument::makeSplitLines(const QList<PresentedDiffLine>& lines) {
    QList<SplitDiffLine> rows;
    rows.reserve(lines.size());
    const auto add = [&rows](std::optional<qsizetype> left, std::optional<qsizetype> right, bool isHeader) {
        rows.append({rows.size(), left, right, isHeader});
    };

    for (qsizetype i = 0; i < lines.size();) {
        const PresentedDiffLine& line = lines[i];
        if (line.kind == DiffLineKind::addition) {
            add(std::nullopt, i, false);
            ++i;
        } else if (line.kind != DiffLineKind::deletion) {
            add(i, i, line.kind == DiffLineKind::hunk);
            ++i;
        } else {
            // A run of deletions pairs, in order, with the run of additions right after it.
            const qsizetype deletions = i;
            qsizetype additions = i;
            while (additions < lines.size() && lines[additions].kind == DiffLineKind::deletion)
                ++additions;
            qsizetype end = additions;
            while (end < lines.size() && lines[end].kind == DiffLineKind::addition)
                ++end;
            const qsizetype deletionCount = additions - deletions;
            const qsizetype additionCount = end - additions;
            for (qsizetype k = 0; k < std::max(deletionCount, additionCount); ++k)
                add(k < deletionCount ? std::optional(deletions + k) : std::nullopt,
                    k < additionCount ? std::optional(additions + k) : std::nullopt, false);
            i = end;
        }
    }
    return rows;
}

} // namespace tandril
