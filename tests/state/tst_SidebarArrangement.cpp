/*
 * Checks the free functions that arrange sidebar repositories and folders, with no model, storage
 * or dialogs involved. For reconciling, moving and sorting, a layout is written as short text,
 * layoutFrom builds it, the function under test returns a new layout or changes the given one in
 * place, and describe writes the result back as text for comparison. Folder ids are computed from
 * folder names, so a test can address a folder inside a parsed layout without searching for it.
 */
#include "state/SidebarArrangement.h"

#include <QRegularExpression>
#include <QTest>

using namespace tandril;
namespace Arrangement = tandril::SidebarArrangement;

namespace {

// Layouts are written as "a F(b c) d": repositories by folder name (path "/r/<name>"), folders by a
// capitalised name with their paths in parentheses. Folder ids derive from the name.
QUuid folderId(const QString& name) {
    // Version 5 ids are hashes of namespace and name, so folderId("F") gives the same id on every
    // call. Two folders with one name in a layout text would share an id, so names there have to
    // differ.
    return QUuid::createUuidV5(QUuid(), name);
}

QString path(const QString& name) {
    return QStringLiteral("/r/") + name;
}

RepositorySidebarLayout layoutFrom(const QString& text) {
    RepositorySidebarLayout layout;
    // The folder alternative has to come first: \S+ alone would cut "F(b c)" into "F(b" and "c)".
    // For "a F(b c) d" the matches are a (group 3), F with "b c" (groups 1 and 2), and d (group
    // 3).
    static const QRegularExpression token(QStringLiteral(R"((\w+)\(([^)]*)\)|(\S+))"));
    for (const auto& match : token.globalMatch(text)) {
        if (match.hasCaptured(3)) {
            layout.topLevelItems.append(RepositorySidebarItem::repository(path(match.captured(3))));
            continue;
        }
        RepositoryFolder folder{folderId(match.captured(1)), match.captured(1), {}};
        // Empty parts are skipped so that "F()" gives a folder without repositories instead of one
        // holding the bare path "/r/".
        for (const QString& name : match.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            folder.repositoryPaths.append(path(name));
        // A folder is recorded in two places: its name and contents in folders, its position as a
        // top-level entry made from the id.
        layout.folders.append(folder);
        layout.topLevelItems.append(RepositorySidebarItem::folder(folder.id));
    }
    return layout;
}

QString nameOf(const QString& repositoryPath) {
    return repositoryPath.startsWith(QStringLiteral("/r/")) ? repositoryPath.mid(3) : repositoryPath;
}

QString describe(const RepositorySidebarLayout& layout) {
    QStringList parts;
    for (const RepositorySidebarItem& item : layout.topLevelItems) {
        if (item.isRepository()) {
            parts.append(nameOf(item.path));
            continue;
        }
        // Stays as it is when no folder has the entry's id, so a dangling entry prints as "?()"
        // and cannot pass for a real folder.
        QString part = QStringLiteral("?(");
        for (const RepositoryFolder& folder : layout.folders) {
            if (folder.id == item.folderId) {
                QStringList names;
                for (const QString& repositoryPath : folder.repositoryPaths)
                    names.append(nameOf(repositoryPath));
                part = folder.name + QLatin1Char('(') + names.join(QLatin1Char(' '));
                break;
            }
        }
        parts.append(part + QLatin1Char(')'));
    }
    return parts.join(QLatin1Char(' '));
}

// The word order becomes the list order, which reconcile falls back on for repositories the layout
// does not place.
QList<Repository> repositories(const QString& names) {
    QList<Repository> result;
    for (const QString& name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        result.append({path(name), RepositoryKind::git});
    return result;
}

QStringList namesOf(const QList<Repository>& list) {
    QStringList names;
    for (const Repository& repository : list)
        names.append(nameOf(repository.path));
    return names;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// its namesake, which then runs once per row. Column names and types there must match the QFETCH
// variables.
class SidebarArrangementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reconcile_data();
    void reconcile();
    void reconcileKeepsFoldersInCreationOrder();
    void order();
    void moves_data();
    void moves();
    void newFolderInsertionIndex_data();
    void newFolderInsertionIndex();
    void sortFollowsFinderOrder();
    void listMove_data();
    void listMove();
};

void SidebarArrangementTest::reconcile_data() {
    QTest::addColumn<QString>("known");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing stored: flat, in list order") << "b a c"
                                                         << "-"
                                                         << "b a c";
    QTest::newRow("stored order kept") << "a b c"
                                       << "c F(a) b"
                                       << "c F(a) b";
    QTest::newRow("path in two folders stays in the first") << "a b"
                                                            << "F(a) G(a b)"
                                                            << "F(a) G(b)";
    QTest::newRow("path twice in one folder stays at its first place") << "a b"
                                                                       << "F(a b a)"
                                                                       << "F(a b)";
    // The folder wins even though the top-level entry of a comes earlier in the stored layout.
    QTest::newRow("top-level entry of a path a folder holds is dropped") << "a b"
                                                                         << "a F(a) b"
                                                                         << "F(a) b";
    QTest::newRow("duplicate top-level entries") << "a b"
                                                 << "a b a"
                                                 << "a b";
    QTest::newRow("vanished repository leaves its folder, which stays") << "b"
                                                                        << "F(a) b"
                                                                        << "F() b";
    // b keeps its stored place; a and c follow in the order of the known list, so a ends up after
    // b although that list has it first.
    QTest::newRow("unmentioned repositories come last") << "a b c"
                                                        << "b"
                                                        << "b a c";
}

void SidebarArrangementTest::reconcile() {
    QFETCH(QString, known);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    // A dash stands for having no layout at all. It is tested here because layoutFrom would read
    // it as a repository called "-".
    const auto storedLayout = stored == QLatin1String("-") ? std::nullopt : std::optional(layoutFrom(stored));
    QCOMPARE(describe(Arrangement::reconcile(storedLayout, repositories(known))), expected);
}

void SidebarArrangementTest::reconcileKeepsFoldersInCreationOrder() {
    // The top level forgot folder G and names a folder that does not exist: G comes after the stored
    // entries and before the repositories the layout never mentioned.
    RepositorySidebarLayout stored = layoutFrom(QStringLiteral("F(a) G(b)"));
    // The first entry carries a random id that matches no folder, and F is listed twice. The
    // expected result drops the first and keeps one F.
    stored.topLevelItems = {RepositorySidebarItem::folder(QUuid::createUuid()),
                            RepositorySidebarItem::folder(folderId(QStringLiteral("F"))),
                            RepositorySidebarItem::folder(folderId(QStringLiteral("F")))};
    const auto result = Arrangement::reconcile(stored, repositories(QStringLiteral("c a b")));
    QCOMPARE(describe(result), QStringLiteral("F(a) G(b) c"));
    // describe shows only what the top level mentions, so the folders list is checked on its own:
    // two entries, with G still second.
    QCOMPARE(result.folders.size(), 2);
    QCOMPARE(result.folders.at(1).name, QStringLiteral("G"));
}

void SidebarArrangementTest::order() {
    const auto layout = layoutFrom(QStringLiteral("d F(c x a) b E()"));
    const auto known = repositories(QStringLiteral("a b c d"));
    // The folder is opened up at its position, giving c and a between d and b. x is absent from
    // the known list and is skipped, and the empty E adds nothing.
    QCOMPARE(namesOf(Arrangement::repositoriesInOrder(layout, known)), QStringList({"d", "c", "a", "b"}));
    QCOMPARE(Arrangement::folderIdContaining(layout, path(QStringLiteral("a"))),
             folderId(QStringLiteral("F")));
    QCOMPARE(Arrangement::folderIdContaining(layout, path(QStringLiteral("d"))), std::nullopt);

    // Two entries with one path: the first listed stands for it, and nothing fails.
    QList<Repository> twice = known;
    twice.append({path(QStringLiteral("a")), RepositoryKind::mercurial});
    const auto found = Arrangement::repositoriesForPaths({path(QStringLiteral("a"))}, twice);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().kind, RepositoryKind::git);
}

// Operations use a small notation that moves() decodes: "a>F" moves a into folder F, "a>-" moves
// it to the top level, "a^c" puts it directly before c, and "-F" removes folder F.
void SidebarArrangementTest::moves_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("expected");

    QTest::newRow("to folder: last in it") << "a F(b) c"
                                           << "a>F"
                                           << "F(b a) c";
    QTest::newRow("to the folder that holds it: last in it") << "F(a b)"
                                                             << "a>F"
                                                             << "F(b a)";
    QTest::newRow("to the top level: last there") << "F(a) b"
                                                  << "a>-"
                                                  << "F() b a";
    QTest::newRow("to a folder that does not exist: top level") << "a b"
                                                                << "a>Nope"
                                                                << "b a";
    // Taking a out shifts c from index 2 to 1, so inserting at the old index would give "b c a".
    // The next row moves upwards, where the target keeps its index.
    QTest::newRow("before, both at the top level, from above") << "a b c"
                                                               << "a^c"
                                                               << "b a c";
    QTest::newRow("before, both at the top level, from below") << "a b c"
                                                               << "c^a"
                                                               << "c a b";
    QTest::newRow("before the lower neighbour: unchanged") << "a b c"
                                                           << "a^b"
                                                           << "a b c";
    // The target decides the container: c sits in F, so a leaves the top level and enters F just
    // before it. A folder emptied by a move stays, as the folder-to-folder row shows with "F()".
    QTest::newRow("before, into a folder") << "a F(b c)"
                                           << "a^c"
                                           << "F(b a c)";
    QTest::newRow("before, out of a folder") << "F(a b) c"
                                             << "b^c"
                                             << "F(a) b c";
    QTest::newRow("before, folder to folder") << "F(a) G(b)"
                                              << "a^b"
                                              << "F() G(a b)";
    QTest::newRow("remove folder: its repositories take its place") << "a F(b c) d"
                                                                    << "-F"
                                                                    << "a b c d";
    QTest::newRow("remove the only folder") << "F(a b)"
                                            << "-F"
                                            << "a b";
    QTest::newRow("remove a folder that does not exist") << "a F(b)"
                                                         << "-G"
                                                         << "a F(b)";
}

void SidebarArrangementTest::moves() {
    QFETCH(QString, before);
    QFETCH(QString, operation);
    QFETCH(QString, expected);
    RepositorySidebarLayout layout = layoutFrom(before);
    // Only a leading dash means removal; "a>-" also holds a dash, so contains() would not do here.
    if (operation.startsWith(QLatin1Char('-'))) {
        Arrangement::removeFolder(layout, folderId(operation.mid(1)));
    } else if (operation.contains(QLatin1Char('>'))) {
        const QStringList parts = operation.split(QLatin1Char('>'));
        const auto target =
            parts.at(1) == QLatin1String("-") ? std::nullopt : std::optional(folderId(parts.at(1)));
        Arrangement::moveToFolder(layout, path(parts.at(0)), target);
    } else {
        const QStringList parts = operation.split(QLatin1Char('^'));
        Arrangement::moveBefore(layout, path(parts.at(0)), path(parts.at(1)));
    }
    QCOMPARE(describe(layout), expected);
}

// Indexes count top-level entries of the layout "a F(b) c": a is 0, F is 1 and c is 2. For b the
// result is therefore 1 + 1 = 2, and 3 is the position past the last entry.
void SidebarArrangementTest::newFolderInsertionIndex_data() {
    QTest::addColumn<QString>("repository");
    QTest::addColumn<qsizetype>("index");
    QTest::newRow("none: the end") << QString() << qsizetype(3);
    QTest::newRow("top level: right after it") << "a" << qsizetype(1);
    QTest::newRow("in a folder: right after the folder") << "b" << qsizetype(2);
    QTest::newRow("unknown: the end") << "zz" << qsizetype(3);
}

void SidebarArrangementTest::newFolderInsertionIndex() {
    QFETCH(QString, repository);
    QFETCH(qsizetype, index);
    const auto layout = layoutFrom(QStringLiteral("a F(b) c"));
    const auto given = repository.isEmpty() ? std::nullopt : std::optional(path(repository));
    QCOMPARE(Arrangement::newFolderInsertionIndex(layout, given), index);
}

// Folders and repositories are sorted together, and folder contents are sorted too. Case is
// ignored, as plain code-unit order would put Beta before alpha, and digits compare as numbers, so
// file9 precedes file10.
void SidebarArrangementTest::sortFollowsFinderOrder() {
    RepositorySidebarLayout layout = layoutFrom(QStringLiteral("gamma Beta(file10 file9) alpha"));
    Arrangement::sortByName(layout, repositories(QStringLiteral("gamma alpha file10 file9")));
    QCOMPARE(describe(layout), QStringLiteral("alpha Beta(file9 file10) gamma"));
    QCOMPARE(layout.folders.first().name, QStringLiteral("Beta"));
}

// The destination is a gap counted in the list before anything is removed, from 0 to 4 for four
// entries. Moving 0 to 2 puts a in front of c, giving "b a c d"; moving 3 and 0 to 2 places a and
// d together there, giving "b a d c".
void SidebarArrangementTest::listMove_data() {
    QTest::addColumn<QList<qsizetype>>("sources");
    QTest::addColumn<qsizetype>("destination");
    QTest::addColumn<QString>("expected");
    QTest::newRow("down") << QList<qsizetype>{0} << qsizetype(2) << "b a c d";
    QTest::newRow("to the end") << QList<qsizetype>{0} << qsizetype(4) << "b c d a";
    QTest::newRow("up") << QList<qsizetype>{3} << qsizetype(1) << "a d b c";
    QTest::newRow("several keep their order") << QList<qsizetype>{3, 0} << qsizetype(2) << "b a d c";
    QTest::newRow("onto itself") << QList<qsizetype>{1} << qsizetype(1) << "a b c d";
}

void SidebarArrangementTest::listMove() {
    QFETCH(QList<qsizetype>, sources);
    QFETCH(qsizetype, destination);
    QFETCH(QString, expected);
    QStringList list{"a", "b", "c", "d"};
    // The indexes go in as a set, so the order {3, 0} in the row is lost and the moved entries
    // keep the order they had in the list.
    Arrangement::moveEntries(list, QSet<qsizetype>(sources.cbegin(), sources.cend()), destination);
    QCOMPARE(list.join(QLatin1Char(' ')), expected);
}

QTEST_GUILESS_MAIN(SidebarArrangementTest)
#include "tst_SidebarArrangement.moc"
