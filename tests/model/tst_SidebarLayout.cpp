/*
 * Pins the JSON in which the repository list and the sidebar layout are stored: the exact bytes
 * written, reading them back, the older forms still accepted, and the input that must be refused.
 * A layout holds folders, each with an id, a name and repository paths, and a list of top-level
 * items that each name a repository path or a folder id. The decoders return the finished value
 * and report failure by throwing DecodingError, so the accepting tests just compare results while
 * failingInput() catches.
 */
#include "model/Failures.h"
#include "model/SidebarLayout.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tandril;

class SidebarLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void repositoryRoundTripAndOrder();
    void repositoryKindInferred();
    void layoutRoundTrip();
    void layoutForms_data();
    void layoutForms();
    void failingInput_data();
    void failingInput();
};

void SidebarLayoutTest::repositoryRoundTripAndOrder() {
    const QList<Repository> repositories{{QStringLiteral("/a/b"), RepositoryKind::git},
                                         {QStringLiteral("/c \"d\""), RepositoryKind::mercurial}};
    const QByteArray bytes = encodeRepositories(repositories);
    // Comparing bytes fixes what a round trip cannot: the order of the members, the lack of white
    // space, slashes written plainly and the quotes in the second path escaped.
    const QByteArray expected =
        "[{\"path\":\"/a/b\",\"kind\":\"git\"},{\"path\":\"/c \\\"d\\\"\",\"kind\":\"mercurial\"}]";
    QCOMPARE(bytes, expected);
    QCOMPARE(decodeRepositories(bytes), repositories);
}

// An entry without a kind, or with a null one, gets its kind from the disk: git if the path holds
// something named .git, mercurial otherwise. The fallback also covers a path that does not exist,
// so decoding such an entry does not fail.
void SidebarLayoutTest::repositoryKindInferred() {
    QTemporaryDir withDotGitFolder, withDotGitFile, plain;
    QDir(withDotGitFolder.path()).mkdir(QStringLiteral(".git"));
    // In linked worktrees and submodules .git is a file that points elsewhere, so testing only for
    // a folder would miss them.
    QFile file(withDotGitFile.filePath(QStringLiteral(".git")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("gitdir: elsewhere\n");
    file.close();

    // One arg() call with three values replaces all markers in a single pass. Chained calls would
    // also replace a marker that happened to occur in a path already inserted.
    const QByteArray json =
        QStringLiteral(
            R"([{"path":"%1"},{"path":"%2","kind":null},{"path":"%3"},{"path":"/does/not/exist"}])")
            .arg(withDotGitFolder.path(), withDotGitFile.path(), plain.path())
            .toUtf8();
    const QList<Repository> decoded = decodeRepositories(json);
    QCOMPARE(decoded.size(), 4);
    QCOMPARE(decoded[0].kind, RepositoryKind::git);
    QCOMPARE(decoded[1].kind, RepositoryKind::git);
    QCOMPARE(decoded[2].kind, RepositoryKind::mercurial);
    QCOMPARE(decoded[3].kind, RepositoryKind::mercurial);
}

void SidebarLayoutTest::layoutRoundTrip() {
    const QUuid id = QUuid::createUuid();
    RepositorySidebarLayout layout;
    layout.folders = {{id, QStringLiteral("Work"), {QStringLiteral("/w1"), QStringLiteral("/w2")}}};
    layout.topLevelItems = {RepositorySidebarItem::repository(QStringLiteral("/x")),
                            RepositorySidebarItem::folder(id)};
    const QByteArray bytes = encodeSidebarLayout(layout);
    // Fixes topLevelItems as the first member and the shape of an item: an object whose only key
    // names the case, holding the value under "_0".
    QVERIFY(bytes.startsWith(R"({"topLevelItems":[{"repository":{"_0":"/x"}},{"folder":{"_0":")" +
                             uuidText(id).toUtf8()));
    QVERIFY(bytes.contains(R"("folders":[{"id":")"));
    QCOMPARE(decodeSidebarLayout(bytes), layout);
    // The id carries the case as a prefix, so a folder and a repository cannot share an id even if
    // the text after it is the same.
    QCOMPARE(layout.topLevelItems[1].id(), QStringLiteral("folder:") + uuidText(id));
    // 32 hexadecimal digits and 4 hyphens make 36. QUuid::toString() adds braces by default, which
    // would give 38, and writes lower-case letters, which the next check rules out.
    QCOMPARE(uuidText(id).size(), 36);
    QCOMPARE(uuidText(id), uuidText(id).toUpper());
}

void SidebarLayoutTest::layoutForms_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("folderCount");
    // Ids made of digits alone read the same in either letter case, so they can be compared with
    // the upper-case text that item ids use.
    const QByteArray f1 = "11111111-1111-1111-1111-111111111111";
    const QByteArray f2 = "22222222-2222-2222-2222-222222222222";
    const QByteArray folders = R"("folders":[{"id":")" + f1 +
                               R"(","name":"One","repositoryPaths":["/a"]},{"id":")" + f2 +
                               R"(","name":"Two","repositoryPaths":[]}])";

    QTest::newRow("empty object") << QByteArray("{}") << QStringList{} << 0;
    // Without topLevelItems the order is built from the other members: every folder in its stored
    // order, then the ungrouped paths, here f1, f2, /u1, /u2.
    QTest::newRow("legacy: folders then ungrouped")
        << "{" + folders + R"(,"ungroupedPaths":["/u1","/u2"]})"
        << QStringList{"folder:" + f1, "folder:" + f2, "repository:/u1", "repository:/u2"} << 2;
    // A present but empty list is a real answer, an empty sidebar, and the ungrouped path is
    // ignored. Only an absent or null list selects the older form.
    QTest::newRow("empty topLevelItems wins over legacy")
        << QByteArray(R"({"topLevelItems":[],"ungroupedPaths":["/u1"]})") << QStringList{} << 0;
    // Null counts as absent for both members: the items come from ungroupedPaths and there are no
    // folders.
    QTest::newRow("null topLevelItems is the legacy form")
        << QByteArray(R"({"topLevelItems":null,"ungroupedPaths":["/u1"],"folders":null})")
        << QStringList{"repository:/u1"} << 0;
    QTest::newRow("unrelated members ignored")
        << QByteArray(R"({"topLevelItems":[{"repository":{"_0":"/r"},"extra":1}],"other":true})")
        << QStringList{"repository:/r"} << 0;
    QTest::newRow("all-zero UUID is a UUID")
        << QByteArray(
               R"({"topLevelItems":[{"folder":{"_0":"00000000-0000-0000-0000-000000000000"}}],)"
               R"("folders":[{"id":"00000000-0000-0000-0000-000000000000","name":"n","repositoryPaths":[]}]})")
        << QStringList{"folder:00000000-0000-0000-0000-000000000000"} << 1;
}

void SidebarLayoutTest::layoutForms() {
    QFETCH(QByteArray, json);
    QFETCH(QStringList, items);
    QFETCH(int, folderCount);
    const RepositorySidebarLayout layout = decodeSidebarLayout(json);
    QStringList ids;
    // Comparing ids checks the case, the value and the order of the items in one go.
    for (const RepositorySidebarItem& item : layout.topLevelItems)
        ids.append(item.id());
    QCOMPARE(ids, items);
    QCOMPARE(layout.folders.size(), folderCount);
}

void SidebarLayoutTest::failingInput_data() {
    // Selects the decoder in failingInput(): true reads the text as a sidebar layout, false as a
    // repository list.
    QTest::addColumn<bool>("isLayout");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message"); // empty: any decoder message

    // A missing kind is inferred, but one that is present and unknown is an error and does not
    // fall back to the disk.
    QTest::newRow("kind upper case") << false << QByteArray(R"([{"path":"/a","kind":"Git"}])") << "";
    QTest::newRow("path missing") << false << QByteArray(R"([{"kind":"git"}])") << "";
    QTest::newRow("path a number") << false << QByteArray(R"([{"path":1}])") << "";
    QTest::newRow("list not an array") << false << QByteArray(R"({"path":"/a"})") << "";
    QTest::newRow("not JSON") << false << QByteArray("nope") << "";
    QTest::newRow("layout not an object") << true << QByteArray("[]") << "";
    // An item must have exactly one known case. None here and two in the next row give the same
    // message.
    QTest::newRow("item with no case")
        << true << QByteArray(R"({"topLevelItems":[{}]})") << "Invalid number of keys found, expected one.";
    QTest::newRow("item with both cases")
        << true
        << QByteArray(
               R"({"topLevelItems":[{"repository":{"_0":"/a"},"folder":{"_0":"11111111-1111-1111-1111-111111111111"}}]})")
        << "Invalid number of keys found, expected one.";
    // The single key passes the count of cases, so this row fails later, on the missing value.
    QTest::newRow("item without _0") << true << QByteArray(R"({"topLevelItems":[{"repository":{}}]})") << "";
    // The folders are decoded in full although no top-level item refers to them, so a bad folder
    // fails the whole layout.
    QTest::newRow("folder bad uuid") << true
                                     << QByteArray(
                                            R"({"folders":[{"id":"nope","name":"n","repositoryPaths":[]}]})")
                                     << "";
    QTest::newRow("folder without name")
        << true
        << QByteArray(R"({"folders":[{"id":"11111111-1111-1111-1111-111111111111","repositoryPaths":[]}]})")
        << "";
}

void SidebarLayoutTest::failingInput() {
    QFETCH(bool, isLayout);
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    try {
        if (isLayout)
            decodeSidebarLayout(json);
        else
            decodeRepositories(json);
        // Reached only when the chosen decoder returned normally. An exception of another type is
        // not caught below, so it fails the test too.
        QFAIL("decoding succeeded");
    } catch (const DecodingError& error) {
        // Most rows leave the message open; only the two about the number of cases fix its
        // wording.
        if (!message.isEmpty())
            QCOMPARE(error.description(), message);
    }
}

QTEST_GUILESS_MAIN(SidebarLayoutTest)
#include "tst_SidebarLayout.moc"
