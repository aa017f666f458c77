/*
 * Checks how diff text becomes a PresentedDiffDocument: a flat list of unified rows, a list of
 * split rows that refer to them by index, and a list of the files named. Tables give the text and
 * the expected outcome in small value structs, and helpers reduce a document to those structs so
 * that whole lists can be compared at once. The table-driven document tests also pass each
 * document to one shared invariant check, which ties both lists back to the lines of the text.
 * Hunk header parsing, counter limits, line endings and text sharing have tests of their own. The
 * string conversions must be declared before the tests, since the comparison macros use them to
 * print a mismatch.
 */
#include "model/DiffPresentation.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace tandril;

namespace {

using Numbers = std::optional<qint64>;

// What a test says of one unified row: its id, kind and numbers.
struct Row {
    // Zero-based number of the line in the whole text, skipped lines included, so ids can have
    // gaps while positions in the list do not.
    qint64 id;
    DiffLineKind kind;
    // Empty where the row has no number on that side, as for hunk and file rows.
    Numbers oldLine;
    Numbers newLine;
    friend bool operator==(const Row&, const Row&) = default;
};

// What a test says of one split row: the ids on each side (-1 for nothing) and whether it is a header.
struct Pair {
    // These are line ids, not the indexes that a split row itself stores; pairs() does the
    // conversion.
    qint64 left;
    qint64 right;
    bool isHeader = false;
    friend bool operator==(const Pair&, const Pair&) = default;
};

// What a test says of a file row: its place among the unified rows, its id and the path it shows.
struct FileRow {
    // Differs from the id as soon as a line above gets no row: the second file of the first git
    // diff below stands at position 5 with id 8.
    qsizetype position;
    qint64 id;
    QString path;
    friend bool operator==(const FileRow&, const FileRow&) = default;
};

// The number's temporary byte array lives until the end of the full expression, so it has to be
// copied by qstrdup within that same expression. An absent number prints as a dash.
char* describe(const std::optional<qint64>& number) {
    return qstrdup(number ? QByteArray::number(*number).constData() : "-");
}

QList<Row> rows(const PresentedDiffDocument& document) {
    QList<Row> result;
    for (const PresentedDiffLine& line : document.unifiedLines)
        result.append({line.id, line.kind, line.oldLine, line.newLine});
    return result;
}

// Follows each side's index into unifiedLines and takes the id found there. Ids start at 0, which
// leaves -1 free to mean an empty side.
QList<Pair> pairs(const PresentedDiffDocument& document) {
    QList<Pair> result;
    for (const SplitDiffLine& line : document.splitLines)
        result.append({line.left ? document.unifiedLines[*line.left].id : -1,
                       line.right ? document.unifiedLines[*line.right].id : -1, line.isHeader});
    return result;
}

// The invariants every document holds, whatever its text.
void verifyInvariants(const PresentedDiffDocument& document) {
    // Splitting keeps empty parts, so an index in this list is a line number of the text and a
    // row's id can be used to look up its source line. A failed check below returns from this
    // helper alone, and the calling test goes on with its next statement.
    const QStringList lines = document.text.split(u'\n');
    for (qsizetype i = 0; i < document.splitLines.size(); ++i) {
        const SplitDiffLine& row = document.splitLines[i];
        const std::optional<PresentedDiffLine> left =
            PresentedDiffDocument::side(document.unifiedLines, row.left);
        const std::optional<PresentedDiffLine> right =
            PresentedDiffDocument::side(document.unifiedLines, row.right);
        // Split rows are numbered by their own position, unlike unified rows, whose ids are line
        // numbers.
        QCOMPARE(row.id, i);
        QVERIFY(left || right);
        // The same unified row on both sides means a row that spans the view: a hunk header, a
        // context line or a file name. Of these, the hunk alone counts as a header.
        if (left && right && left->id == right->id) {
            QCOMPARE(*left, *right);
            QVERIFY(left->kind == DiffLineKind::hunk || left->kind == DiffLineKind::context ||
                    left->kind == DiffLineKind::file);
            QCOMPARE(row.isHeader, left->kind == DiffLineKind::hunk);
            continue;
        }
        // What remains is a change, with one side possibly empty: deletions stand on the left and
        // additions on the right.
        QVERIFY(!row.isHeader);
        if (left)
            QCOMPARE(left->kind, DiffLineKind::deletion);
        if (right)
            QCOMPARE(right->kind, DiffLineKind::addition);
    }
    // Starting below zero lets the first row have id 0. Ids must rise strictly but need not be
    // consecutive, because lines such as "index" or the no-newline marker can be left out.
    qint64 previous = -1;
    for (const PresentedDiffLine& line : document.unifiedLines) {
        QVERIFY(line.id > previous);
        previous = line.id;
        // A file row stands for its "diff" line and shows the file's path instead.
        if (line.kind == DiffLineKind::file)
            QVERIFY(lines[line.id].startsWith(u"diff "));
        else
            QCOMPARE(line.text.toString(), lines[line.id]);
        // Changes are checked on the opposite side only. An addition may lack its new number too,
        // since changes outside a hunk are not numbered.
        switch (line.kind) {
        case DiffLineKind::file:
        case DiffLineKind::hunk:
            QVERIFY(!line.oldLine && !line.newLine);
            break;
        case DiffLineKind::context:
            QVERIFY(line.oldLine && line.newLine);
            break;
        case DiffLineKind::addition:
            QVERIFY(!line.oldLine);
            break;
        case DiffLineKind::deletion:
            QVERIFY(!line.newLine);
            break;
        }
    }
    // Every unified row stands in exactly one split row.
    QList<qint64> splitOrder;
    // A spanning row names the same index twice and is counted once, hence the comparison of right
    // with left.
    for (const SplitDiffLine& row : document.splitLines) {
        if (row.left)
            splitOrder.append(document.unifiedLines[*row.left].id);
        if (row.right && row.right != row.left)
            splitOrder.append(document.unifiedLines[*row.right].id);
    }
    // Pairing changes the order, so the ids are sorted before comparing: deletions 6 and 7
    // followed by addition 8 are read here as 6, 8, 7. A row that is lost or repeated still shows
    // up as a difference.
    std::sort(splitOrder.begin(), splitOrder.end());
    QList<qint64> unifiedOrder;
    for (const PresentedDiffLine& line : document.unifiedLines)
        unifiedOrder.append(line.id);
    QCOMPARE(splitOrder, unifiedOrder);
}

} // namespace

namespace QTest {
// QCOMPARE finds these specializations by type and releases the returned string with delete[],
// which is why it is allocated by qstrdup. For lists, they print the elements at the first
// differing index.
template <>
char* toString(const Row& row) {
    return qstrdup(QByteArray::number(row.id) + " kind " + QByteArray::number(int(row.kind)) + " old " +
                   describe(row.oldLine) + " new " + describe(row.newLine));
}
template <>
char* toString(const FileRow& row) {
    return qstrdup(QByteArray::number(row.position) + " id " + QByteArray::number(row.id) + " " +
                   row.path.toUtf8());
}
template <>
char* toString(const Pair& pair) {
    return qstrdup(QByteArray::number(pair.left) + " | " + QByteArray::number(pair.right) +
                   (pair.isHeader ? " header" : ""));
}
} // namespace QTest

// Declaring the element type is enough for the test tables: Qt then accepts QList of it as a
// column type as well.
Q_DECLARE_METATYPE(Row)
Q_DECLARE_METATYPE(Pair)
Q_DECLARE_METATYPE(FileRow)

class DiffPresentationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void documents_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Row>>("unified");
        QTest::addColumn<QList<Pair>>("split");
        constexpr auto hunk = DiffLineKind::hunk;
        constexpr auto context = DiffLineKind::context;
        constexpr auto addition = DiffLineKind::addition;
        constexpr auto deletion = DiffLineKind::deletion;
        constexpr auto file = DiffLineKind::file;
        const Numbers none;

        QTest::newRow("worked example")
            << u"diff --git a/f b/f\nindex 1111111..2222222 100644\n--- a/f\n+++ b/f\n@@ -10,4 +10,4 @@ "
               u"main\n"
               " a\n-b\n-c\n+B\n d\n+e\n\\ No newline at end of file\n"_s
            << QList<Row>{{4, hunk, none, none},   {5, context, 10, 10},    {6, deletion, 11, none},
                          {7, deletion, 12, none}, {8, addition, none, 11}, {9, context, 13, 12},
                          {10, addition, none, 13}}
            << QList<Pair>{{4, 4, true}, {5, 5}, {6, 8}, {7, -1}, {9, 9}, {-1, 10}};

        // No rows at all is a valid result, both for an empty text and for a message with no diff
        // in it.
        QTest::newRow("empty text") << QString() << QList<Row>{} << QList<Pair>{};
        QTest::newRow("a message") << u"No textual diff is available for this file."_s << QList<Row>{}
                                   << QList<Pair>{};

        // Without a hunk header there is nothing to start the counters from, so the rows have no
        // numbers. A bare "+" is an added empty line and keeps its row, even as the last line
        // without a newline.
        QTest::newRow("new-file diff: additions without numbers")
            << u"diff --git a/n b/n\nnew file\n--- /dev/null\n+++ b/n\n+a\n+\n+"_s
            << QList<Row>{{4, addition, none, none}, {5, addition, none, none}, {6, addition, none, none}}
            << QList<Pair>{{-1, 4}, {-1, 5}, {-1, 6}};

        // An untracked file's "++x" line reads "+++x"; without a hunk header it is still content.
        QTest::newRow("new-file diff: a line that looks like a file header")
            << u"diff --git a/n b/n\nnew file\n--- /dev/null\n+++ b/n\n++i;\n+++ b/n"_s
            << QList<Row>{{4, addition, none, none}, {5, addition, none, none}}
            << QList<Pair>{{-1, 4}, {-1, 5}};

        // The context line is dropped but still uses up id 0, so the changes have ids 1 and 2.
        // They are paired although neither has a number.
        QTest::newRow("before the first hunk: no context, unnumbered changes")
            << u" context\n-gone\n+come\n"_s
            << QList<Row>{{1, deletion, none, none}, {2, addition, none, none}} << QList<Pair>{{1, 2}};

        // The second header replaces the counters: "k" is 7 and 20, where counting on from the
        // first file would give 2 and 2. With two files, each "diff" line (0 and 6) also becomes a
        // file row.
        QTest::newRow("several files: each hunk header sets both counters")
            << u"diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1 +1 @@\n-x\n+y\n"
               "diff --git a/g b/g\n--- a/g\n+++ b/g\n@@ -7,2 +20,2 @@\n k\n-z\n+w\n"_s
            << QList<Row>{{0, file, none, none},  {3, hunk, none, none},   {4, deletion, 1, none},
                          {5, addition, none, 1}, {6, file, none, none},   {9, hunk, none, none},
                          {10, context, 7, 20},   {11, deletion, 8, none}, {12, addition, none, 21}}
            << QList<Pair>{{0, 0}, {3, 3, true}, {4, 5}, {6, 6}, {9, 9, true}, {10, 10}, {11, 12}};

        // Pairing goes by position from the top of the run: the first deletion meets the only
        // addition, and the other two face an empty right side.
        QTest::newRow("three deletions and one addition")
            << u"@@ -1,3 +1 @@\n-a\n-b\n-c\n+d"_s
            << QList<Row>{{0, hunk, none, none},
                          {1, deletion, 1, none},
                          {2, deletion, 2, none},
                          {3, deletion, 3, none},
                          {4, addition, none, 1}}
            << QList<Pair>{{0, 0, true}, {1, 4}, {2, -1}, {3, -1}};

        // An addition pairs only with deletions that come before it, so both changes get a row of
        // their own, in the order of the text.
        QTest::newRow("an addition before a deletion is not paired")
            << u"@@ -1 +1 @@\n+a\n-b"_s
            << QList<Row>{{0, hunk, none, none}, {1, addition, none, 1}, {2, deletion, 1, none}}
            << QList<Pair>{{0, 0, true}, {-1, 1}, {2, -1}};

        // Inside a hunk, a removed "-- comment" reads "--- comment" and an added "++i;" reads "+++i;".
        QTest::newRow("hunk lines that look like file headers")
            << u"--- a/q.sql\n+++ b/q.sql\n@@ -1,3 +1,3 @@\n--- comment\n+++i;\n keep\n select\n"
               "--- a/r\n+++ b/r\n@@ -5,0 +6 @@\n+new"_s
            << QList<Row>{{2, hunk, none, none},  {3, deletion, 1, none}, {4, addition, none, 1},
                          {5, context, 2, 2},     {6, context, 3, 3},     {9, hunk, none, none},
                          {10, addition, none, 6}}
            << QList<Pair>{{2, 2, true}, {3, 4}, {5, 5}, {6, 6}, {9, 9, true}, {-1, 10}};

        QTest::newRow("a no-newline marker inside a hunk changes no counter")
            << u"@@ -1,2 +1,2 @@\n-a\n\\ No newline at end of file\n+b\n x"_s
            << QList<Row>{{0, hunk, none, none},
                          {1, deletion, 1, none},
                          {3, addition, none, 1},
                          {4, context, 2, 2}}
            << QList<Pair>{{0, 0, true}, {1, 3}, {4, 4}};
    }

    void documents() {
        QFETCH(QString, text);
        QFETCH(QList<Row>, unified);
        QFETCH(QList<Pair>, split);
        // With no second argument, file rows appear only for a diff of several files.
        const PresentedDiffDocument document(text);
        QCOMPARE(document.text, text);
        QCOMPARE(rows(document), unified);
        QCOMPARE(pairs(document), split);
        verifyInvariants(document);
    }

    // A diff of several files names each file in a row of its own above the file's rows, numbered by
    // neither side; a diff of one file has none, unless every file is to be named (a comparison): then it
    // has everyFileRow (left empty where that is fileRows). Either way the document lists the files.
    // Captured from git and hg.
    void fileRows_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<FileRow>>("fileRows");
        QTest::addColumn<QList<FileRow>>("everyFileRow");
        QTest::addColumn<QList<WorkingFile>>("files");
        constexpr auto modified = FileState::modified;
        constexpr auto added = FileState::added;
        constexpr auto removed = FileState::removed;
        // The octal escapes are the UTF-8 bytes of "é" in a path that git has quoted, and the
        // shown name is decoded. The tab that ends the headers of "my file.txt" is not part of its
        // name. A rename shows both names in its row, while the file list has the new name alone.
        QTest::newRow("git: quoted non-ASCII, binary, a space, a rename")
            << u"diff --git a/a.txt b/a.txt\nindex 814f4a4..879de50 100644\n--- a/a.txt\n+++ b/a.txt\n"
               "@@ -1,2 +1,2 @@\n one\n-two\n+TWO\n"
               "diff --git \"a/caf\\303\\251.txt\" \"b/caf\\303\\251.txt\"\nindex f2ad6c7..3cc58df 100644\n"
               "--- \"a/caf\\303\\251.txt\"\n+++ \"b/caf\\303\\251.txt\"\n@@ -1 +1 @@\n-c\n+C\n"
               "diff --git a/img.png b/img.png\nindex f584f40..6bf43ff 100644\n"
               "Binary files a/img.png and b/img.png differ\n"
               "diff --git a/my file.txt b/my file.txt\nindex 587be6b..975fbec 100644\n"
               "--- a/my file.txt\t\n+++ b/my file.txt\t\n@@ -1 +1 @@\n-x\n+y\n"
               "diff --git a/old.txt b/new.txt\nsimilarity index 100%\nrename from old.txt\n"
               "rename to new.txt\n"_s
            << QList<FileRow>{{0, 0, u"a.txt"_s},
                              {5, 8, u"café.txt"_s},
                              {9, 15, u"img.png"_s},
                              {11, 18, u"my file.txt"_s},
                              {15, 25, u"old.txt → new.txt"_s}}
            << QList<FileRow>{}
            << QList<WorkingFile>{{u"a.txt"_s, modified},
                                  {u"café.txt"_s, modified},
                                  {u"img.png"_s, modified},
                                  {u"my file.txt"_s, modified},
                                  {u"new.txt"_s, modified}};
        // Here the non-ASCII path is neither quoted nor escaped. The binary patch contributes a
        // single row under its file: img.png stands at position 15 and the next file at 17,
        // although six lines of text lie between their ids 25 and 31. Added and removed files keep
        // their real path, not /dev/null.
        QTest::newRow("hg: added, deleted, binary patch, a space, a rename")
            << u"diff --git a/a.txt b/a.txt\n--- a/a.txt\n+++ b/a.txt\n@@ -1,2 +1,2 @@\n one\n-two\n+TWO\n"
               "diff --git a/added.txt b/added.txt\nnew file mode 100644\n--- /dev/null\n+++ b/added.txt\n"
               "@@ -0,0 +1,1 @@\n+n\n"
               "diff --git a/café.txt b/café.txt\n--- a/café.txt\n+++ b/café.txt\n@@ -1,1 +1,1 @@\n-c\n+C\n"
               "diff --git a/gone.txt b/gone.txt\ndeleted file mode 100644\n--- a/gone.txt\n+++ /dev/null\n"
               "@@ -1,1 +0,0 @@\n-gone\n"
               "diff --git a/img.png b/img.png\nindex f584f4041fdb85307f985f76fce8c128a0d12921.."
               "6bf43ff3d587ad74038d677c18d19d07d7c9f76e\nGIT binary patch\nliteral 6\n"
               "Nc%17D@N;Ki0sscv0dW8T\n\n"
               "diff --git a/my file.txt b/my file.txt\n--- a/my file.txt\t\n+++ b/my file.txt\t\n"
               "@@ -1,1 +1,1 @@\n-x\n+y\n"
               "diff --git a/old.txt b/new.txt\nrename from old.txt\nrename to new.txt\n"_s
            << QList<FileRow>{{0, 0, u"a.txt"_s},
                              {5, 7, u"added.txt"_s},
                              {8, 13, u"café.txt"_s},
                              {12, 19, u"gone.txt"_s},
                              {15, 25, u"img.png"_s},
                              {17, 31, u"my file.txt"_s},
                              {21, 37, u"old.txt → new.txt"_s}}
            << QList<FileRow>{} << QList<WorkingFile>{{u"a.txt"_s, modified},    {u"added.txt"_s, added},
                                                      {u"café.txt"_s, modified}, {u"gone.txt"_s, removed},
                                                      {u"img.png"_s, modified},  {u"my file.txt"_s, modified},
                                                      {u"new.txt"_s, modified}};
        // Only one of the two paths is quoted in the first "diff" line, and the second file has no
        // a/ and b/ prefixes. The rename has no hunk, so its three header lines become rows 1 to 3
        // and put the next file at position 4.
        QTest::newRow("git: a renamed, quoted path and an unprefixed one")
            << u"diff --git \"a/d\\303\\251j\\303\\240.txt\" b/plain.txt\nsimilarity index 100%\n"
               "rename from \"d\\303\\251j\\303\\240.txt\"\nrename to plain.txt\n"
               "diff --git x.txt x.txt\n--- x.txt\n+++ x.txt\n@@ -1 +1 @@\n-a\n+b\n"_s
            << QList<FileRow>{{0, 0, u"déjà.txt → plain.txt"_s}, {4, 4, u"x.txt"_s}} << QList<FileRow>{}
            << QList<WorkingFile>{{u"plain.txt"_s, modified}, {u"x.txt"_s, modified}};
        // A single file gets no row by default, yet it is listed among the files; asked to name
        // every file, the document shows both names of the rename.
        QTest::newRow("one file with a rename and a change")
            << u"diff --git a/old.txt b/new.txt\nsimilarity index 80%\nrename from old.txt\n"
               "rename to new.txt\nindex 1111111..2222222 100644\n--- a/old.txt\n+++ b/new.txt\n"
               "@@ -1 +1 @@\n-a\n+b\n"_s
            << QList<FileRow>{} << QList<FileRow>{{0, 0, u"old.txt → new.txt"_s}}
            << QList<WorkingFile>{{u"new.txt"_s, modified}};
        QTest::newRow("one binary file") << u"diff --git a/i.png b/i.png\nindex 1..2 100644\n"
                                            "Binary files a/i.png and b/i.png differ\n"_s
                                         << QList<FileRow>{} << QList<FileRow>{{0, 0, u"i.png"_s}}
                                         << QList<WorkingFile>{{u"i.png"_s, modified}};
        // No "---" or "+++" line names a side here, so the path and the added state have to come
        // from the other lines of the section.
        QTest::newRow("one new binary file, no file header lines")
            << u"diff --git a/i.png b/i.png\nnew file mode 100644\nindex 0000000..2222222\n"
               "Binary files /dev/null and b/i.png differ\n"_s
            << QList<FileRow>{} << QList<FileRow>{{0, 0, u"i.png"_s}}
            << QList<WorkingFile>{{u"i.png"_s, added}};
        QTest::newRow("one deleted file")
            << u"diff --git a/gone.txt b/gone.txt\ndeleted file mode 100644\n--- a/gone.txt\n+++ /dev/null\n"
               "@@ -1 +0,0 @@\n-gone\n"_s
            << QList<FileRow>{} << QList<FileRow>{{0, 0, u"gone.txt"_s}}
            << QList<WorkingFile>{{u"gone.txt"_s, removed}};
        // A copy leaves its source in place, so the new path counts as added, whereas the new path
        // of a rename counts as modified.
        QTest::newRow("hg: one copied file")
            << u"diff --git a/a.txt b/copy.txt\ncopy from a.txt\ncopy to copy.txt\n"_s << QList<FileRow>{}
            << QList<FileRow>{{0, 0, u"a.txt → copy.txt"_s}} << QList<WorkingFile>{{u"copy.txt"_s, added}};
        QTest::newRow("a message names no file")
            << u"There are no differences from main."_s << QList<FileRow>{} << QList<FileRow>{}
            << QList<WorkingFile>{};
        // The addition before the first "diff" line is row 0, so the file row comes second,
        // directly above its own section and not at the top of the document.
        QTest::newRow("one file after rows of its own")
            << u"+loose\ndiff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1 +1 @@\n-a\n+b\n"_s << QList<FileRow>{}
            << QList<FileRow>{{1, 1, u"f"_s}} << QList<WorkingFile>{{u"f"_s, modified}};
    }

    void fileRows() {
        QFETCH(QString, text);
        QFETCH(QList<FileRow>, fileRows);
        QFETCH(QList<FileRow>, everyFileRow);
        QFETCH(QList<WorkingFile>, files);
        // Each text is presented both ways. The file list is expected to be the same in both, as
        // naming affects the rows alone.
        for (const DiffFileRows named : {DiffFileRows::whenSeveral, DiffFileRows::always}) {
            const PresentedDiffDocument document(text, named);
            verifyInvariants(document);
            QList<FileRow> found;
            for (qsizetype i = 0; i < document.unifiedLines.size(); ++i) {
                const PresentedDiffLine& line = document.unifiedLines[i];
                if (line.kind == DiffLineKind::file)
                    found.append({i, line.id, line.text.toString()});
            }
            // An empty everyFileRow falls back to fileRows, so a table row with several files
            // needs to list its file rows only once.
            const QList<FileRow>& expected =
                named == DiffFileRows::always && !everyFileRow.isEmpty() ? everyFileRow : fileRows;
            QCOMPARE(found, expected);
            QCOMPARE(document.files, files);
            // The static function must give the same rows as building the whole document.
            QCOMPARE(PresentedDiffDocument::makeUnifiedLines(text, named), document.unifiedLines);
            // Side by side, each stands across both sides of a row of its own.
            QList<qint64> splitIds;
            for (const SplitDiffLine& row : document.splitLines) {
                if (row.left && document.unifiedLines[*row.left].kind == DiffLineKind::file) {
                    QCOMPARE(row.right, row.left);
                    QVERIFY(!row.isHeader);
                    splitIds.append(document.unifiedLines[*row.left].id);
                }
            }
            // Comparing the counts is enough: the invariants have already shown that each unified
            // row stands in exactly one split row, so equal numbers mean that no file row was
            // missed.
            QCOMPARE(splitIds.size(), expected.size());
        }
    }

    // Under a binary file's row, which no hunk follows, the tool's line says that the file changed; a
    // diff of that one file alone keeps no rows, so that its whole text shows. The row stood over nothing,
    // and a comparison that changed a picture showed its name and then the next file's.
    void fileWithoutHunkSaysWhatChanged_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DiffFileRows>("named");
        QTest::addColumn<QStringList>("rows");
        const QString gitBinary = u"diff --git a/i.png b/i.png\nindex 1..2 100644\n"
                                  "Binary files a/i.png and b/i.png differ\n"_s;
        const QString hgBinary = u"diff --git a/i.png b/i.png\nBinary file i.png has changed\n"_s;
        // An ordinary section with a hunk. Joined to another section it makes a diff of several
        // files, which is what turns file rows on under whenSeveral.
        const QString text = u"diff --git a/t.txt b/t.txt\n--- a/t.txt\n+++ b/t.txt\n@@ -1 +1 @@\n-a\n+b\n"_s;
        // The "index" line is left out even where a section has no hunk; only the line that tells
        // of the change is shown.
        QTest::newRow("git, among others")
            << gitBinary + text << DiffFileRows::whenSeveral
            << QStringList{u"i.png"_s, u"Binary files a/i.png and b/i.png differ"_s,
                           u"t.txt"_s, u"@@ -1 +1 @@"_s,
                           u"-a"_s,    u"+b"_s};
        QTest::newRow("hg, among others") << hgBinary + text << DiffFileRows::whenSeveral
                                          << QStringList{u"i.png"_s, u"Binary file i.png has changed"_s,
                                                         u"t.txt"_s, u"@@ -1 +1 @@"_s,
                                                         u"-a"_s,    u"+b"_s};
        QTest::newRow("alone") << gitBinary << DiffFileRows::whenSeveral << QStringList{};
        QTest::newRow("alone, every file named")
            << gitBinary << DiffFileRows::always
            << QStringList{u"i.png"_s, u"Binary files a/i.png and b/i.png differ"_s};
        // As git and hg --git write a file whose mode alone changed, a whole rename and an empty new file.
        const QString mode = u"diff --git a/m.sh b/m.sh\nold mode 100644\nnew mode 100755\n"_s;
        const QStringList modeRows{u"m.sh"_s, u"old mode 100644"_s, u"new mode 100755"_s};
        QTest::newRow("mode, among others")
            << mode + text << DiffFileRows::whenSeveral
            << modeRows + QStringList{u"t.txt"_s, u"@@ -1 +1 @@"_s, u"-a"_s, u"+b"_s};
        // Here the section is ended by the end of the text and not by another "diff" line, and its
        // rows must still be produced.
        QTest::newRow("mode, last") << text + mode << DiffFileRows::whenSeveral
                                    << QStringList{u"t.txt"_s, u"@@ -1 +1 @@"_s, u"-a"_s, u"+b"_s} + modeRows;
        QTest::newRow("mode, alone") << mode << DiffFileRows::whenSeveral << QStringList{};
        const QString rename = u"diff --git a/r.txt b/s.txt\nrename from r.txt\nrename to s.txt\n"_s;
        QTest::newRow("hg rename, among others") << rename + text << DiffFileRows::whenSeveral
                                                 << QStringList{u"r.txt → s.txt"_s,
                                                                u"rename from r.txt"_s,
                                                                u"rename to s.txt"_s,
                                                                u"t.txt"_s,
                                                                u"@@ -1 +1 @@"_s,
                                                                u"-a"_s,
                                                                u"+b"_s};
        // The similarity line counts as telling what changed, unlike "index", so all three lines
        // under the name are kept.
        QTest::newRow("git rename, every file named")
            << u"diff --git a/r.txt b/s.txt\nsimilarity index 100%\nrename from r.txt\nrename to s.txt\n"_s
            << DiffFileRows::always
            << QStringList{u"r.txt → s.txt"_s, u"similarity index 100%"_s, u"rename from r.txt"_s,
                           u"rename to s.txt"_s};
        // An empty new file has neither hunk nor "Binary" line, which leaves the mode line to say
        // that it was created.
        QTest::newRow("git empty file, among others")
            << u"diff --git a/e.txt b/e.txt\nnew file mode 100644\nindex 0000000..e69de29\n"_s + text
            << DiffFileRows::whenSeveral
            << QStringList{u"e.txt"_s, u"new file mode 100644"_s, u"t.txt"_s, u"@@ -1 +1 @@"_s, u"-a"_s,
                           u"+b"_s};
        // A section with a hunk says what changed by the hunk, not by its headers.
        QTest::newRow("mode and content")
            << u"diff --git a/t.txt b/t.txt\nold mode 100644\nnew mode 100755\n--- a/t.txt\n+++ b/t.txt\n"
               "@@ -1 +1 @@\n-a\n+b\n"_s +
                   mode
            << DiffFileRows::whenSeveral
            << QStringList{u"t.txt"_s, u"@@ -1 +1 @@"_s, u"-a"_s, u"+b"_s} + modeRows;
    }

    void fileWithoutHunkSaysWhatChanged() {
        QFETCH(QString, text);
        QFETCH(DiffFileRows, named);
        QFETCH(QStringList, rows);
        const PresentedDiffDocument document(text, named);
        verifyInvariants(document);
        // For a file row the text is the displayed path, so one list of strings covers names,
        // header lines and changes alike.
        QStringList shown;
        for (const PresentedDiffLine& line : document.unifiedLines)
            shown.append(line.text.toString());
        QCOMPARE(shown, rows);
    }

    // Rows that are no header carry zeros as starts; these are placeholders, compared only when a
    // header was recognised.
    void hunkStart_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("isHeader");
        QTest::addColumn<qint64>("oldStart");
        QTest::addColumn<qint64>("newStart");
        // The result holds the two start numbers, 10 and 12; the counts and the text after the
        // closing marks do not enter it.
        QTest::newRow("counts") << u"@@ -10,4 +12,5 @@ int main()"_s << true << qint64(10) << qint64(12);
        QTest::newRow("no counts") << u"@@ -3 +4 @@"_s << true << qint64(3) << qint64(4);
        QTest::newRow("tabs for spaces") << u"@@\t-3\t+4\t@@"_s << true << qint64(3) << qint64(4);
        QTest::newRow("largest start")
            << u"@@ -9223372036854775807 +1 @@"_s << true << std::numeric_limits<qint64>::max() << qint64(1);
        // One more than the largest qint64. The line is rejected as a header instead of being
        // clamped or wrapped to some other start.
        QTest::newRow("start beyond 64 bits")
            << u"@@ -9223372036854775808 +1 @@"_s << false << qint64(0) << qint64(0);
        // U+0663 is a digit in Unicode terms, so a match on any Unicode digit would wrongly accept
        // it; only 0 to 9 count.
        QTest::newRow("digits outside ASCII") << u"@@ -\u0663 +1 @@"_s << false << qint64(0) << qint64(0);
        QTest::newRow("not at the start") << u" @@ -1 +1 @@"_s << false << qint64(0) << qint64(0);
        QTest::newRow("unclosed") << u"@@ -1 +1"_s << false << qint64(0) << qint64(0);
        QTest::newRow("combined diff") << u"@@@ -1 -1 +1 @@@"_s << false << qint64(0) << qint64(0);
    }

    void hunkStart() {
        QFETCH(QString, line);
        QFETCH(bool, isHeader);
        QFETCH(qint64, oldStart);
        QFETCH(qint64, newStart);
        const auto start = PresentedDiffDocument::hunkStart(line);
        QCOMPARE(start.has_value(), isHeader);
        if (start)
            QCOMPARE(*start, std::pair(oldStart, newStart));
        // A line that is no hunk header gives no row: it starts with "@", not with a diff mark.
        const PresentedDiffDocument document(line);
        // The line with a leading space looks like context, but it gives no row either, because
        // context before the first hunk is dropped.
        QCOMPARE(document.unifiedLines.size(), isHeader ? 1 : 0);
    }

    void carriageReturnsStayInTheText() {
        // Lines are split at LF alone. The CR after the closing marks must not stop the header
        // from being recognised, and the empty piece after the last LF adds no row.
        const PresentedDiffDocument document(u"@@ -1 +1 @@\r\n-a\r\n+b\r\n"_s);
        QCOMPARE(document.unifiedLines.size(), 3);
        QCOMPARE(document.unifiedLines[0].kind, DiffLineKind::hunk);
        QCOMPARE(document.unifiedLines[1].text.toString(), u"-a\r"_s);
        QCOMPARE(document.unifiedLines[2].text.toString(), u"+b\r"_s);
    }

    void countersStopAtTheLargestValue() {
        // Line "a" uses up the largest old number, so stepping further would overflow a signed
        // integer. Line "b" therefore repeats that number, while the new side goes on from 1 to 2.
        const PresentedDiffDocument document(u"@@ -9223372036854775807 +1 @@\n a\n b\n"_s);
        QCOMPARE(document.unifiedLines[2].oldLine, std::numeric_limits<qint64>::max());
        QCOMPARE(document.unifiedLines[2].newLine, 2);
    }

    void emptyIsTheDocumentOfTheEmptyText() {
        QCOMPARE(PresentedDiffDocument::empty(), PresentedDiffDocument(QString()));
        // Equal addresses show that each call returns a reference to one shared object and not a
        // new document.
        QCOMPARE(&PresentedDiffDocument::empty(), &PresentedDiffDocument::empty());
    }

    // A diff costs its text once: every row shows a stretch of the document's text, and a split row names
    // the unified rows of its sides.
    void rowsShareTheirText() {
        const PresentedDiffDocument document(u"@@ -1 +1 @@\n-a\n+b"_s);
        // The header has 11 characters and a newline, so "-a" starts at offset 12; with its own
        // newline it takes 3, which puts "+b" at 15. Comparing pointers and not contents proves
        // that nothing was copied, so the rows depend on the document's text buffer.
        QCOMPARE(document.unifiedLines[1].text.view().constData(), document.text.constData() + 12);
        QCOMPARE(document.unifiedLines[2].text.view().constData(), document.text.constData() + 15);
        // The sides hold positions in unifiedLines. They equal the line ids here only because no
        // line of this text was skipped.
        QCOMPARE(document.splitLines[1].left, std::optional<qsizetype>(1));
        QCOMPARE(document.splitLines[1].right, std::optional<qsizetype>(2));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// afterwards because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(DiffPresentationTest)
#include "tst_DiffPresentation.moc"
