/*
 * Pins the behaviour of the repository model's value types: conversion between enum cases and
 * text, the order of the cases, the cutting of an author's name, equality, and the sort orders for
 * files and branches. A function ending in _data fills a table, and Qt Test runs the function of
 * the same name once per row, which fetches the columns by name. The test functions share no
 * fields, so each can run alone or in another order.
 */
#include "model/FinderOrder.h"
#include "model/Repository.h"

#include <QTest>

using namespace tandril;

class RepositoryModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rawValues_data();
    void rawValues();
    void allCasesInOrder();
    void authorName_data();
    void authorName();
    void workingFileIdentityAndEquality();
    void activeBookmark();
    void finderOrder_data();
    void finderOrder();
    void workingFileOrderIsStable();
    void branchOrder();
};

// The type column is plain text because a template argument cannot come from a table; rawValues()
// turns it into the right enum. Each enum gets at least one accepted text and one refused text.
void RepositoryModelTest::rawValues_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // -1: no value

    QTest::newRow("kind git") << "kind"
                              << "git" << int(RepositoryKind::git);
    QTest::newRow("kind mercurial") << "kind"
                                    << "mercurial" << int(RepositoryKind::mercurial);
    // Matching is exact about case: "git" parses, "Git" does not, and neither is folded to the
    // other.
    QTest::newRow("kind capitalised") << "kind"
                                      << "Git" << -1;
    QTest::newRow("kind empty") << "kind"
                                << "" << -1;
    QTest::newRow("state U") << "state"
                             << "U" << int(FileState::unresolved);
    QTest::newRow("state !") << "state"
                             << "!" << int(FileState::missing);
    QTest::newRow("state ?") << "state"
                             << "?" << int(FileState::untracked);
    QTest::newRow("state lower m") << "state"
                                   << "m" << -1;
    QTest::newRow("state two letters") << "state"
                                       << "MM" << -1;
    QTest::newRow("state empty") << "state"
                                 << "" << -1;
    // The text is not trimmed first, so " M" is refused even though "M" is a valid state.
    QTest::newRow("state leading space") << "state"
                                         << " M" << -1;
    // Tabs and layouts use capitalised text, unlike the lower-case kinds, so here it is the
    // lower-case form that must fail.
    QTest::newRow("tab History") << "tab"
                                 << "History" << int(WorkspaceTab::history);
    QTest::newRow("tab lower") << "tab"
                               << "changes" << -1;
    QTest::newRow("layout Split") << "layout"
                                  << "Split" << int(DiffLayout::split);
    QTest::newRow("layout lower") << "layout"
                                  << "unified" << -1;
}

void RepositoryModelTest::rawValues() {
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(int, expected);

    // Each branch below leaves this empty when the text is refused, and value_or(-1) then meets
    // the -1 of the table. For "!" it holds the number of FileState::missing and back holds "!"
    // again. The scheme needs enums without a case numbered -1.
    std::optional<int> parsed;
    QString back;
    if (type == QLatin1String("kind")) {
        if (auto v = fromRawValue<RepositoryKind>(text))
            parsed = int(*v), back = rawValue(*v);
    } else if (type == QLatin1String("state")) {
        if (auto v = fromRawValue<FileState>(text))
            parsed = int(*v), back = rawValue(*v);
    } else if (type == QLatin1String("tab")) {
        if (auto v = fromRawValue<WorkspaceTab>(text))
            parsed = int(*v), back = rawValue(*v);
    } else {
        // Every type not named above lands here, so a row with a misspelt type would be read as a
        // diff layout.
        if (auto v = fromRawValue<DiffLayout>(text))
            parsed = int(*v), back = rawValue(*v);
    }
    QCOMPARE(parsed.value_or(-1), expected);
    // A refused text has nothing to convert back, so the round trip is compared only for accepted
    // ones.
    if (parsed)
        QCOMPARE(back, text);
}

void RepositoryModelTest::allCasesInOrder() {
    // The extra parentheses around the list matter: the preprocessor does not treat braces as
    // grouping, so it would take the comma inside them as another macro argument.
    QCOMPARE(allCases<RepositoryKind>(), (QList{RepositoryKind::mercurial, RepositoryKind::git}));
    QCOMPARE(allCases<WorkspaceTab>(), (QList{WorkspaceTab::changes, WorkspaceTab::history}));
    QCOMPARE(allCases<DiffLayout>(), (QList{DiffLayout::unified, DiffLayout::split}));
    // Comparing letters instead of cases fixes two things at once: the order of the eight states
    // and the text each one converts to.
    QStringList letters;
    for (FileState state : allCases<FileState>())
        letters.append(rawValue(state));
    QCOMPARE(letters, (QStringList{"M", "A", "R", "!", "?", "I", "C", "U"}));
}

// The name is what stands before the first "<", with spaces and tabs removed at the ends. Without
// a bracket the whole text comes back untouched, spaces included.
void RepositoryModelTest::authorName_data() {
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("expected");
    QTest::newRow("git author") << "Ada Lovelace <ada@example.com>"
                                << "Ada Lovelace";
    QTest::newRow("no address keeps spaces") << "  plain name "
                                             << "  plain name ";
    QTest::newRow("starts with bracket") << "<ada@example.com>"
                                         << "";
    // Cutting at the bracket leaves a tab, "Ada", a tab and a space; both ends are then trimmed
    // down to "Ada".
    QTest::newRow("tabs trimmed") << "\tAda\t <a@b>"
                                  << "Ada";
    // Only the space after the line break goes, and trimming stops at the break.
    // QString::trimmed() would remove the break as well, so it cannot stand in for the trimming
    // expected here.
    QTest::newRow("line break kept") << "Ada\n <a@b>"
                                     << "Ada\n";
    QTest::newRow("first bracket") << "A <b> <c>"
                                   << "A";
}

void RepositoryModelTest::authorName() {
    QFETCH(QString, author);
    QFETCH(QString, expected);
    Changeset changeset;
    changeset.author = author;
    QCOMPARE(changeset.authorName(), expected);
}

void RepositoryModelTest::workingFileIdentityAndEquality() {
    const WorkingFile modified{QStringLiteral("a.txt"), FileState::modified};
    const WorkingFile added{QStringLiteral("a.txt"), FileState::added};
    // The identity comes from the path alone, while equality also looks at the state. A file whose
    // state changes therefore keeps its id but compares as different.
    QCOMPARE(modified.id(), added.id());
    QVERIFY(modified != added);
    // The repeated value collapses and the one with another state stays, giving 2. This needs the
    // hash to agree with equality: equal files must hash alike.
    QSet<WorkingFile> set{modified, added, modified};
    QCOMPARE(set.size(), 2);

    QCOMPARE((Repository{QStringLiteral("/r"), RepositoryKind::git}),
             (Repository{QStringLiteral("/r"), RepositoryKind::git}));
    QVERIFY((Repository{QStringLiteral("/r"), RepositoryKind::git}) !=
            (Repository{QStringLiteral("/r"), RepositoryKind::mercurial}));
}

void RepositoryModelTest::activeBookmark() {
    // Two bookmarks are active, so the result shows that the first in list order wins, "b" and not
    // "c".
    QList<Bookmark> bookmarks{{QStringLiteral("a"), 0, {}, false, {}, false},
                              {QStringLiteral("b"), 0, {}, true, {}, false},
                              {QStringLiteral("c"), 0, {}, true, {}, false}};
    QCOMPARE(firstActiveBookmark(bookmarks), std::optional<QString>(QStringLiteral("b")));
    bookmarks[1].active = bookmarks[2].active = false;
    // With no active bookmark the answer is no value, which callers can tell apart from an empty
    // name.
    QCOMPARE(firstActiveBookmark(bookmarks), std::nullopt);
}

void RepositoryModelTest::finderOrder_data() {
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");
    // Runs of digits compare as numbers, so 1, 2, 10. Comparing character by character would put
    // "file10.txt" before a "file2.txt", and the capital F before both lower-case names.
    QTest::newRow("numbers by value, case ignored") << QStringList{"file10.txt", "File2.txt", "file1.txt"}
                                                    << QStringList{"file1.txt", "File2.txt", "file10.txt"};
    QTest::newRow("letters without case")
        << QStringList{"gamma", "Beta", "alpha"} << QStringList{"alpha", "Beta", "gamma"};
    QTest::newRow("file9 before file10") << QStringList{"file10", "file9"} << QStringList{"file9", "file10"};
    QTest::newRow("prefix first") << QStringList{"ab/c", "a", "ab"} << QStringList{"a", "ab", "ab/c"};
    QTest::newRow("digits before letters") << QStringList{"b", "2", "a"} << QStringList{"2", "a", "b"};
    // By code point the accented letter (U+00E9) would come after "f"; here it sorts as an "e",
    // between "d" and "f".
    QTest::newRow("accent with its base letter")
        << QStringList{"f", "\u00e9t\u00e9", "d"} << QStringList{"d", "\u00e9t\u00e9", "f"};
    // The longer number does not fit a 64-bit integer, so digit runs cannot be compared by
    // converting them to one.
    QTest::newRow("long numbers") << QStringList{"v100000000000000000000", "v99"}
                                  << QStringList{"v99", "v100000000000000000000"};
}

void RepositoryModelTest::finderOrder() {
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);
    QList<WorkingFile> files;
    // All files get the same state, which leaves the path as the only thing that can decide the
    // order.
    for (const QString& path : input)
        files.append({path, FileState::modified});
    sortWorkingFiles(files);
    QStringList sorted;
    for (const WorkingFile& file : files)
        sorted.append(file.path);
    QCOMPARE(sorted, expected);
}

void RepositoryModelTest::workingFileOrderIsStable() {
    // Equal under the order (case only): the input order stays.
    QList<WorkingFile> files{{QStringLiteral("README"), FileState::added},
                             {QStringLiteral("readme"), FileState::modified},
                             {QStringLiteral("Readme"), FileState::removed}};
    const QList<WorkingFile> original = files;
    sortWorkingFiles(files);
    QCOMPARE(files, original);
    // Zero means the order sees no difference between the names, so an unstable sort could swap
    // them. A negative result puts the first name before the second.
    QCOMPARE(finderCompare(u"README", u"readme"), 0);
    QVERIFY(finderCompare(u"file9", u"file10") < 0);
}

void RepositoryModelTest::branchOrder() {
    // The active branch "zeta" moves to the front although its name sorts last. The others follow
    // in the order used for files: "Beta" between "alpha" and "branch9" because case is ignored,
    // and 9 before 10 because digits count by value.
    QList<Bookmark> branches{{QStringLiteral("alpha"), 0, {}, false, {}, false},
                             {QStringLiteral("zeta"), 0, {}, true, {}, false},
                             {QStringLiteral("Beta"), 0, {}, false, {}, false},
                             {QStringLiteral("branch10"), 0, {}, false, {}, false},
                             {QStringLiteral("branch9"), 0, {}, false, {}, false}};
    sortBranches(branches);
    QStringList names;
    for (const Bookmark& branch : branches)
        names.append(branch.name);
    QCOMPARE(names, (QStringList{"zeta", "alpha", "Beta", "branch9", "branch10"}));
}

// This main creates a QCoreApplication, so the test runs without a display. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(RepositoryModelTest)
#include "tst_RepositoryModel.moc"
