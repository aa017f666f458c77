/*
 * Checks what AppModel does with stored settings while it is being built: which repositories it
 * lists, what it selects, which keys it rewrites and when the first refresh runs. Each test writes
 * the defaults first and then calls makeModel. Some checks have to come before waitUntilIdle,
 * because they look at the state in which a refresh has started but not delivered.
 */
#include "integrations/ExternalEditor.h"
#include "state/AppModel.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace tandril;

class StartupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }
    void nothingStored();
    void vanishedRepositoryIsNotListedButStaysStored();
    void staleLastSelectionFallsToTheFirstInSidebarOrder();
    void rememberedSelectionIsRefreshed();
    void olderEditorSettingIsMigrated();
};

void StartupTest::nothingStored() {
    test::ScriptedServices services;
    services.defaults().setString(AppModel::lastRepositoryKey, QStringLiteral("/was/here"));
    services.defaults().setString(AppModel::commitUsernameKey, QStringLiteral("Ann <ann@example.com>"));
    // Attached after the settings above are written, so it records just the model's own changes.
    QSignalSpy writes(&services.defaults(), &UserDefaults::changed);
    const auto model = services.makeModel();

    QVERIFY(model->repositories().isEmpty());
    QVERIFY(!model->selectedRepository());
    // The remembered path is cleared as there is nothing to select, while an empty layout is still
    // written.
    QVERIFY(!services.defaults().contains(AppModel::lastRepositoryKey));
    QVERIFY(services.defaults().data(AppModel::sidebarLayoutKey));
    QCOMPARE(test::storedLayout(services.defaults()), RepositorySidebarLayout{});
    QCOMPARE(model->branch(), QStringLiteral("default"));
    QCOMPARE(model->defaultBranch(), QStringLiteral("default"));
    QVERIFY(model->currentBranchIsPublished());
    QCOMPARE(model->activity(), QString()); // no refresh started
    QVERIFY(!model->isSwitchingRepository());
    QCOMPARE(model->commitUsername(), QStringLiteral("Ann <ann@example.com>"));
    // Each changed signal carries the key as its first argument. The stored commit name was read,
    // and startup must not write it back.
    for (const QList<QVariant>& write : writes)
        QVERIFY(write.constFirst().toString() != AppModel::commitUsernameKey);
}

void StartupTest::vanishedRepositoryIsNotListedButStaysStored() {
    test::ScratchRepository kept(RepositoryKind::git);
    const Repository vanished{QStringLiteral("/nowhere/vanished"), RepositoryKind::mercurial};
    test::ScriptedServices services;
    // Kept as bytes so the check after startup can show that the stored list was not rewritten;
    // the vanished repository is still in it for a later start.
    const QByteArray storedList = encodeRepositories({vanished, kept.repository()});
    services.defaults().setData(AppModel::defaultsKey, storedList);
    const QUuid folder = QUuid::createUuid();
    services.defaults().setData(AppModel::sidebarLayoutKey,
                                encodeSidebarLayout({{RepositorySidebarItem::folder(folder),
                                                      RepositorySidebarItem::repository(kept.path())},
                                                     {{folder, QStringLiteral("Old"), {vanished.path}}}}));
    const auto model = services.makeModel();

    QCOMPARE(model->repositories(), QList<Repository>{kept.repository()});
    QCOMPARE(services.defaults().data(AppModel::defaultsKey), std::optional(storedList));
    // The folder stays, empty.
    QCOMPARE(model->repositoryFolders().size(), 1);
    QVERIFY(model->repositoryFolders().constFirst().repositoryPaths.isEmpty());
    // The layout, unlike the repository list, is rewritten: the vanished path has gone from the
    // folder in storage too.
    QCOMPARE(test::storedLayout(services.defaults()).folders, model->repositoryFolders());
    QCOMPARE(model->selectedRepository(), std::optional(kept.repository()));
    // A refresh of the kept repository is under way; it ends here, before the scratch directory
    // goes.
    QVERIFY(test::waitUntilIdle(*model));
}

void StartupTest::staleLastSelectionFallsToTheFirstInSidebarOrder() {
    test::ScratchRepository top(RepositoryKind::git);
    test::ScratchRepository inFolder(RepositoryKind::mercurial);
    inFolder.write(QStringLiteral("a.txt"), "a\n");
    test::ScriptedServices services;
    // top is first in the repository list but inFolder is first in the sidebar, because its folder
    // precedes top. Selecting inFolder thus proves that sidebar order decides.
    services.defaults().setData(AppModel::defaultsKey,
                                encodeRepositories({top.repository(), inFolder.repository()}));
    const QUuid folder = QUuid::createUuid();
    services.defaults().setData(AppModel::sidebarLayoutKey,
                                encodeSidebarLayout({{RepositorySidebarItem::folder(folder),
                                                      RepositorySidebarItem::repository(top.path())},
                                                     {{folder, QStringLiteral("F"), {inFolder.path()}}}}));
    services.defaults().setString(AppModel::lastRepositoryKey, QStringLiteral("/no/longer/listed"));
    const auto model = services.makeModel();

    QCOMPARE(model->selectedRepository(), std::optional(inFolder.repository()));
    // The fallback is stored in place of the stale path.
    QCOMPARE(services.defaults().string(AppModel::lastRepositoryKey), std::optional(inFolder.path()));
    // Loading until the first result: an empty list before it would read as a clean working copy.
    QVERIFY(model->isSwitchingRepository());
    // This check and the one above belong before waitUntilIdle, after which the switching flag is
    // off.
    QCOMPARE(model->activity(), QStringLiteral("Refreshing ") + AppModel::folderName(inFolder.path()));
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY(!model->isSwitchingRepository());
    QCOMPARE(model->files(), QList<WorkingFile>({{QStringLiteral("a.txt"), FileState::untracked}}));
}

void StartupTest::rememberedSelectionIsRefreshed() {
    test::ScratchRepository first(RepositoryKind::git);
    test::ScratchRepository second(RepositoryKind::git);
    second.write(QStringLiteral("b.txt"), "b\n");
    test::ScriptedServices services;
    services.defaults().setData(AppModel::defaultsKey,
                                encodeRepositories({first.repository(), second.repository()}));
    // The second repository is remembered, so falling back to the first would be noticed; the
    // untracked b.txt then shows that the refresh read the second one.
    services.defaults().setString(AppModel::lastRepositoryKey, second.path());
    const auto model = services.makeModel();
    QCOMPARE(model->selectedRepository(), std::optional(second.repository()));
    QVERIFY(test::waitUntilIdle(*model));
    QCOMPARE(model->files().size(), 1);
    QVERIFY(!model->presentedError());
}

void StartupTest::olderEditorSettingIsMigrated() {
    QTemporaryDir folder;
    const QString editor = folder.filePath(QStringLiteral("my-editor"));
    QFile file(editor);
    // An empty file is created at the path, so the setting names something that exists.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    test::ScriptedServices services;
    services.defaults().setString(ExternalEditor::legacyKey, editor);
    const auto model = services.makeModel();
    QVERIFY(services.defaults().string(ExternalEditor::selectionKey));
    QCOMPARE(services.defaults().string(ExternalEditor::pathKey), std::optional(editor));
    // The old key keeps its value after the new keys are written.
    QCOMPARE(services.defaults().string(ExternalEditor::legacyKey), std::optional(editor));
}

QTEST_GUILESS_MAIN(StartupTest)
#include "tst_Startup.moc"
