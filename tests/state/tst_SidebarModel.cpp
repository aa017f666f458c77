/*
 * Drives AppModel's sidebar operations against scripted services, mostly with real git
 * repositories, and checks the model's lists together with the layout written to the defaults.
 * Stored data has to be set before makeModel, since the model takes its repositories and layout
 * from the defaults as it is built. Dialog answers are likewise scripted before the call that
 * asks. Tests that rearrange repositories first wait until the startup refresh is over, so that
 * their own changes are the only ones at work.
 */
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace tandril;

namespace {

// Git repositories named as given, in one temporary folder, listed in that order.
struct NamedRepositories {
    // Deletes the directory tree when it is destroyed, so the tests declare NamedRepositories
    // before the services and the model, which then go away first.
    QTemporaryDir folder;
    QList<Repository> list;

    explicit NamedRepositories(const QStringList& names) {
        // Each directory must exist before git init runs inside it. No commit is made. The
        // position of a name is the index by which tests pick the repository, so repositories[1]
        // is the second name.
        for (const QString& name : names) {
            QDir(folder.path()).mkdir(name);
            test::runTool(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q")},
                          folder.filePath(name));
            list.append({folder.filePath(name), RepositoryKind::git});
        }
    }
    const Repository& operator[](qsizetype index) const { return list.at(index); }
};

} // namespace

class SidebarModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase once before the other slots, so the environment is sealed before
    // git runs or a model is built.
    void initTestCase() { test::sealEnvironment(); }
    void storedLayoutForms_data();
    void storedLayoutForms();
    void createFolder_data();
    void createFolder();
    void renameFolder();
    void removeFolder();
    void movesAreStored();
    void sortByName();
};

// The temporary paths are unknown while the rows are built. "@0" and "@1" in the stored bytes
// stand for the paths of the first and second repository, and "repository:0" in the expectation
// names one by its index.
void SidebarModelTest::storedLayoutForms_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("expectedTopLevel");
    QTest::addColumn<int>("folders");
    QTest::newRow("nothing stored: flat") << QByteArray() << QStringList{"repository:0", "repository:1"} << 0;
    QTest::newRow("undecodable: flat")
        << QByteArray("{not json") << QStringList{"repository:0", "repository:1"} << 0;
    // This form has no top-level order, just folders and ungroupedPaths. The folder holding the
    // second repository is therefore expected first, followed by the ungrouped first one, which
    // reverses the order of the repository list.
    QTest::newRow("legacy: folders first, ungrouped after")
        << QByteArray(R"({"folders":[{"id":"11111111-1111-1111-1111-111111111111","name":"F",)"
                      R"("repositoryPaths":["@1"]}],"ungroupedPaths":["@0"]})")
        << QStringList{"folder:11111111-1111-1111-1111-111111111111", "repository:0"} << 1;
}

void SidebarModelTest::storedLayoutForms() {
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, expectedTopLevel);
    QFETCH(int, folders);
    NamedRepositories repositories({QStringLiteral("one"), QStringLiteral("two")});
    test::ScriptedServices services;
    services.defaults().setData(AppModel::defaultsKey, encodeRepositories(repositories.list));
    // With no bytes the key is left unset, which is a different case from a value that cannot be
    // decoded.
    if (!stored.isEmpty()) {
        stored.replace("@0", repositories[0].path.toUtf8()).replace("@1", repositories[1].path.toUtf8());
        services.defaults().setData(AppModel::sidebarLayoutKey, stored);
    }
    const auto model = services.makeModel();
    QStringList topLevel;
    for (const RepositorySidebarItem& item : model->sidebarItems()) {
        // Turns a path back into its index in the repository list. indexOf gives -1 for a path
        // that is not in it, so a stray entry reads "repository:-1" and fails the comparison.
        topLevel.append(item.isFolder() ? item.id()
                                        : QStringLiteral("repository:") +
                                              QString::number(repositories.list.indexOf(
                                                  Repository{item.path, RepositoryKind::git})));
    }
    QCOMPARE(topLevel, expectedTopLevel);
    QCOMPARE(model->repositoryFolders().size(), folders);
    // Whatever was read, the reconciled layout is what is stored now.
    QCOMPARE(test::storedLayout(services.defaults()),
             (RepositorySidebarLayout{model->sidebarItems(), model->repositoryFolders()}));
}

void SidebarModelTest::createFolder_data() {
    // expectedIndex is the new folder's top-level position after the call. Given a, the folder
    // takes a in, so a place right after a (1) becomes 0 once a has left the top level. F sits at
    // 1, so both F and the b inside it lead to 2; with nothing selected the folder goes past c, at
    // 3.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<qsizetype>("expectedIndex");
    // Layout: 0: a, 1: F(b), 2: c
    QTest::newRow("from a top-level repository's menu: at its place, holding it")
        << "given a" << qsizetype(0);
    QTest::newRow("footer, a folder selected: right after it") << "folder" << qsizetype(2);
    QTest::newRow("footer, a repository in a folder selected: after the folder")
        << "selected b" << qsizetype(2);
    QTest::newRow("footer, nothing selected: the end") << "nothing" << qsizetype(3);
}

void SidebarModelTest::createFolder() {
    QFETCH(QString, situation);
    QFETCH(qsizetype, expectedIndex);
    NamedRepositories repositories({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    test::ScriptedServices services;
    services.defaults().setData(AppModel::defaultsKey, encodeRepositories(repositories.list));
    const auto model = services.makeModel();
    QVERIFY(test::waitUntilIdle(*model));
    model->createFolder(std::nullopt);
    const QUuid existing = model->repositoryFolders().constFirst().id;
    model->moveRepositoryToFolder(repositories[1], existing);
    QCOMPARE(model->sidebarItems().size(), 3); // a F(b) c
    // Startup selects a repository and createFolder selects the folder it made. Both are cleared,
    // since either selection would steer where the next folder goes.
    AppModelTaskSeam::setSelectedRepository(*model, std::nullopt);
    model->setSelectedSidebarFolderID(std::nullopt);

    std::optional<Repository> given;
    if (situation == QLatin1String("given a"))
        given = repositories[0];
    else if (situation == QLatin1String("folder"))
        model->setSelectedSidebarFolderID(existing);
    else if (situation == QLatin1String("selected b"))
        AppModelTaskSeam::setSelectedRepository(*model, repositories[1]);
    model->createFolder(given);

    // New folders are appended to the folder list whatever their top-level position, so the last
    // one is the folder just created.
    const RepositoryFolder created = model->repositoryFolders().constLast();
    QCOMPARE(created.name, QStringLiteral("New Folder"));
    QCOMPARE(model->sidebarItems().indexOf(RepositorySidebarItem::folder(created.id)), expectedIndex);
    QCOMPARE(model->selectedSidebarFolderID(), std::optional(created.id));
    QCOMPARE(created.repositoryPaths, given ? QStringList{given->path} : QStringList{});
    if (given)
        QVERIFY(!model->sidebarItems().contains(RepositorySidebarItem::repository(given->path)));
    QCOMPARE(test::storedLayout(services.defaults()).folders, model->repositoryFolders());
}

void SidebarModelTest::renameFolder() {
    test::ScriptedServices services;
    const auto model = services.makeModel();
    model->createFolder(std::nullopt);
    model->createFolder(std::nullopt);
    const RepositoryFolder first = model->repositoryFolders().constFirst();

    // Answers the next dialog with button 0, the Rename button, and this text. The surrounding
    // blanks and the newline have to be trimmed, leaving "Work".
    services.dialogs->pressButton(0, QStringLiteral("  Work \n"));
    model->renameFolder(first);
    // A reference into the recorded alerts, so it is read before another dialog can append to the
    // list and move its elements.
    const AlertRequest& asked = services.dialogs->alerts.constLast();
    QCOMPARE(asked.messageText, QStringLiteral("Rename Folder"));
    QCOMPARE(asked.informativeText, QStringLiteral("Rename “New Folder” to:"));
    QCOMPARE(asked.text, QStringLiteral("New Folder"));
    QCOMPARE(asked.buttons.constFirst(), QStringLiteral("Rename"));
    QCOMPARE(model->repositoryFolders().constFirst().name, QStringLiteral("Work"));
    QCOMPARE(test::storedLayout(services.defaults()).folders.constFirst().name, QStringLiteral("Work"));

    // Cancelled: unchanged. Another folder's name: allowed.
    services.dialogs->cancel();
    model->renameFolder(model->repositoryFolders().constLast());
    QCOMPARE(model->repositoryFolders().constLast().name, QStringLiteral("New Folder"));
    services.dialogs->pressButton(0, QStringLiteral("Work"));
    model->renameFolder(model->repositoryFolders().constLast());
    QCOMPARE(model->repositoryFolders().constLast().name, QStringLiteral("Work"));
}

void SidebarModelTest::removeFolder() {
    NamedRepositories repositories({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    test::ScriptedServices services;
    services.defaults().setData(AppModel::defaultsKey, encodeRepositories(repositories.list));
    const auto model = services.makeModel();
    QVERIFY(test::waitUntilIdle(*model));
    model->createFolder(repositories[1]); // a F(b) c, F selected
    model->moveRepositoryToFolder(repositories[2], model->repositoryFolders().constFirst().id); // a F(b c)
    const RepositoryFolder folder = model->repositoryFolders().constFirst();

    // Cancelling must leave the folder in place; the request is recorded all the same, which lets
    // its wording be checked afterwards.
    services.dialogs->cancel();
    model->removeFolder(folder);
    QCOMPARE(model->repositoryFolders().size(), 1);
    const AlertRequest& asked = services.dialogs->alerts.constLast();
    QCOMPARE(asked.messageText, QStringLiteral("Remove Folder “New Folder”?"));
    QCOMPARE(asked.informativeText, QStringLiteral("Repositories in this folder will be moved to the main "
                                                   "repository list. No files will be changed."));
    QCOMPARE(asked.buttons.constFirst(), QStringLiteral("Remove Folder"));

    services.dialogs->confirm();
    model->removeFolder(folder);
    QVERIFY(model->repositoryFolders().isEmpty());
    // createFolder had selected F, so removing it has to clear the selection as well.
    QCOMPARE(model->selectedSidebarFolderID(), std::nullopt);
    // b and c take the place F had at index 1 and keep their order, so the list is flat again.
    QCOMPARE(model->sidebarItems(),
             (QList<RepositorySidebarItem>{RepositorySidebarItem::repository(repositories[0].path),
                                           RepositorySidebarItem::repository(repositories[1].path),
                                           RepositorySidebarItem::repository(repositories[2].path)}));
    QCOMPARE(test::storedLayout(services.defaults()).topLevelItems, model->sidebarItems());
}

void SidebarModelTest::movesAreStored() {
    NamedRepositories repositories({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    test::ScriptedServices services;
    services.defaults().setData(AppModel::defaultsKey, encodeRepositories(repositories.list));
    const auto model = services.makeModel();
    QVERIFY(test::waitUntilIdle(*model));
    // Attached once the model is idle, so that writes made during startup are not counted.
    QSignalSpy writes(&services.defaults(), &UserDefaults::changed);

    // Onto itself: nothing changes, nothing is stored.
    model->moveRepositoryBefore(repositories[0], repositories[0]);
    QCOMPARE(writes.count(), 0);
    // Onto the row below: nothing changes, but the layout is stored.
    model->moveRepositoryBefore(repositories[0], repositories[1]);
    QCOMPARE(writes.count(), 1);
    model->moveRepositoryBefore(repositories[2], repositories[0]);
    const QList<Repository> expected{repositories[2], repositories[0], repositories[1]};
    QCOMPARE(model->repositoriesInSidebarOrder(), expected);
    QCOMPARE(test::storedLayout(services.defaults()).topLevelItems, model->sidebarItems());

    // Turns c a b into c F(a) b, and the next move makes it c F(a b). Moving index 1 to 0 inside
    // the folder then gives F(b a).
    model->createFolder(repositories[0]);
    const QUuid folder = model->repositoryFolders().constFirst().id;
    model->moveRepositoryToFolder(repositories[1], folder);
    QCOMPARE(model->folderIDContaining(repositories[1].path), std::optional(folder));
    model->moveRepositoriesInFolder(folder, {1}, 0);
    QCOMPARE(model->repositoriesForPaths(model->repositoryFolders().constFirst().repositoryPaths),
             (QList<Repository>{repositories[1], repositories[0]}));
    QCOMPARE(test::storedLayout(services.defaults()).folders, model->repositoryFolders());
    // A folder id of no folder: the repository goes to the end of the top level; the reorder does nothing.
    model->moveRepositoryToFolder(repositories[1], QUuid::createUuid());
    QCOMPARE(model->sidebarItems().constLast(), RepositorySidebarItem::repository(repositories[1].path));
    // Counts from here, since earlier steps have already written; an unknown folder must add no
    // write.
    const qsizetype before = writes.count();
    model->moveRepositoriesInFolder(QUuid::createUuid(), {0}, 1);
    QCOMPARE(writes.count(), before);
}

void SidebarModelTest::sortByName() {
    NamedRepositories repositories({QStringLiteral("gamma"), QStringLiteral("file10"),
                                    QStringLiteral("alpha"), QStringLiteral("file9")});
    test::ScriptedServices services;
    services.defaults().setData(AppModel::defaultsKey, encodeRepositories(repositories.list));
    const auto model = services.makeModel();
    QVERIFY(test::waitUntilIdle(*model));
    // Scripted ahead for the rename below, which gives the single folder the name Beta.
    services.dialogs->pressButton(0, QStringLiteral("Beta"));
    model->createFolder(std::nullopt);
    model->renameFolder(model->repositoryFolders().constFirst());
    model->sortSidebarByName();
    QStringList names;
    for (const RepositorySidebarItem& item : model->sidebarItems())
        names.append(item.isFolder() ? model->repositoryFolders().constFirst().name
                                     : AppModel::folderName(item.path));
    // The folder is sorted among the repositories by name, ignoring case, and file9 precedes
    // file10 because digits compare as numbers.
    QCOMPARE(names, QStringList({"alpha", "Beta", "file9", "file10", "gamma"}));
    QCOMPARE(test::storedLayout(services.defaults()).topLevelItems, model->sidebarItems());
}

QTEST_GUILESS_MAIN(SidebarModelTest)
#include "tst_SidebarModel.moc"
