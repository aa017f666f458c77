/*
 * Drives AppModel's repository list through selecting, adding, dropping, creating, cloning and
 * removing, with real scratch repositories on disk and scripted answers to the dialogs. An answer
 * must be set up before the call that asks for it. Longer operations return at once with their
 * name in activity() and finish later, so results are checked after waitUntilIdle, while an empty
 * activity straight after a call shows that nothing was started. Several tests also compare the
 * model with what it wrote to the defaults, since that is what the next start reads.
 */
#include "state/AppModel.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tandril;

class RepositoryListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Once is enough here, as each test has its own services and its own temporary folders.
    void initTestCase() { test::sealEnvironment(); }
    void selectingTheSelectedRepositoryOnlyClearsTheFolderSelection();
    void addingAFolderInsideAWorkingCopyListsItsRoot();
    void addingAListedRepositoryOnlySelectsIt();
    void drop();
    void create();
    void clone();
    void cloneFailureKeepsTheSheet();
    void removal();
    void removalThatCannotBeStoredSaysSo();
};

// The one stored repository is already selected after the start, so selecting it again must not
// reload anything.
void RepositoryListTest::selectingTheSelectedRepositoryOnlyClearsTheFolderSelection() {
    test::ScratchRepository repository(RepositoryKind::git);
    repository.write(QStringLiteral("x.txt"), "x\n");
    test::ScriptedServices services;
    services.defaults().setData(AppModel::defaultsKey, encodeRepositories({repository.repository()}));
    const auto model = services.makeModel();
    // The start's own refresh has to be over, or its activity could be mistaken for one begun by
    // selectRepository.
    QVERIFY(test::waitUntilIdle(*model));
    // The id belongs to no folder; the model accepts it all the same, which is enough to see it
    // cleared.
    model->setSelectedSidebarFolderID(QUuid::createUuid());
    model->selectRepository(repository.repository());
    QCOMPARE(model->selectedSidebarFolderID(), std::nullopt);
    QCOMPARE(model->activity(), QString());
    QVERIFY(!model->isSwitchingRepository());
    // The file written above is still listed: the shown state was not emptied for a switch.
    QCOMPARE(model->files().size(), 1);
}

void RepositoryListTest::addingAFolderInsideAWorkingCopyListsItsRoot() {
    test::ScratchRepository repository(RepositoryKind::git);
    QDir(repository.path()).mkpath(QStringLiteral("sub/deeper"));
    test::ScriptedServices services;
    const auto model = services.makeModel();
    services.dialogs->chooseFolders({QUrl::fromLocalFile(repository.filePath(QStringLiteral("sub/deeper")))});
    model->addLocalRepository();
    // This refers to an element inside the list of recorded panels, so it is read before a later
    // call can add another panel.
    const OpenPanelRequest& panel = services.dialogs->openPanels.constFirst();
    QCOMPARE(panel.title, QStringLiteral("Choose a Mercurial or Git Repository"));
    QCOMPARE(panel.prompt, QStringLiteral("Add Repository"));
    QVERIFY(panel.canChooseDirectories && !panel.canChooseFiles && !panel.allowsMultipleSelection);
    // Checked before waiting, because detecting the repository has only begun at this point.
    QCOMPARE(model->activity(), QStringLiteral("Adding repository"));
    QVERIFY(model->isBusy());
    QVERIFY(test::waitUntilIdle(*model));

    // The chosen folder was sub/deeper, but the entry carries the path of the working copy's root.
    QCOMPARE(model->repositories(), QList<Repository>{repository.repository()});
    QCOMPARE(model->selectedRepository(), std::optional(repository.repository()));
    QCOMPARE(model->sidebarItems(), QList{RepositorySidebarItem::repository(repository.path())});
    QCOMPARE(services.defaults().data(AppModel::defaultsKey),
             std::optional(encodeRepositories(model->repositories())));
    QCOMPARE(test::storedLayout(services.defaults()).topLevelItems, model->sidebarItems());

    // A folder that is no repository fails detection under the operation's title; nothing changes.
    QTemporaryDir plain;
    // The panel accepts any folder; whether it is a repository turns out during detection, so this
    // fails as an error after the wait and not in the panel.
    services.dialogs->chooseFolders({QUrl::fromLocalFile(plain.path())});
    model->addLocalRepository();
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY(model->presentedError());
    QCOMPARE(model->presentedError()->title, QStringLiteral("Adding repository"));
    QCOMPARE(model->repositories().size(), 1);

    // A cancelled panel starts nothing.
    services.dialogs->cancelOpenPanel();
    model->addLocalRepository();
    QCOMPARE(model->activity(), QString());
}

void RepositoryListTest::addingAListedRepositoryOnlySelectsIt() {
    test::ScratchRepository a(RepositoryKind::git);
    test::ScratchRepository b(RepositoryKind::mercurial);
    test::ScriptedServices services;
    services.defaults().setData(AppModel::defaultsKey, encodeRepositories({a.repository(), b.repository()}));
    const auto model = services.makeModel();
    QVERIFY(test::waitUntilIdle(*model));
    // With b inside a folder, adding it a second time would show up as a changed sidebar if it
    // were appended or moved to the top level.
    model->createFolder(b.repository());
    const QList<RepositorySidebarItem> items = model->sidebarItems();
    // No last repository was stored, so the start took the first in the list. Since b is not
    // selected yet, the change of selection below means something.
    QCOMPARE(model->selectedRepository(), std::optional(a.repository()));

    model->addRepository(b.path());
    QVERIFY(test::waitUntilIdle(*model));
    QCOMPARE(model->repositories(), (QList<Repository>{a.repository(), b.repository()}));
    QCOMPARE(model->sidebarItems(), items);
    QCOMPARE(model->folderIDContaining(b.path()), std::optional(model->repositoryFolders().constFirst().id));
    QCOMPARE(model->selectedRepository(), std::optional(b.repository()));
    QCOMPARE(services.defaults().string(AppModel::lastRepositoryKey), std::optional(b.path()));
}

void RepositoryListTest::drop() {
    test::ScratchRepository repository(RepositoryKind::mercurial);
    repository.write(QStringLiteral("file.txt"), "f\n");
    test::ScriptedServices services;
    const auto model = services.makeModel();
    const QUrl file = QUrl::fromLocalFile(repository.filePath(QStringLiteral("file.txt")));
    // The file lies inside a repository, so taking its parent folder would have found one. A file
    // and a folder that does not exist are both passed over, and false is returned with nothing
    // started.
    QVERIFY(!model->addDroppedRepository({file, QUrl::fromLocalFile(QStringLiteral("/no/such/folder"))}));
    QCOMPARE(model->activity(), QString());
    // The folder is found although a file comes before it in the drop, and the trailing “/.” does
    // not end up in the listed path.
    QVERIFY(
        model->addDroppedRepository({file, QUrl::fromLocalFile(repository.path() + QStringLiteral("/."))}));
    QVERIFY(test::waitUntilIdle(*model));
    QCOMPARE(model->repositories(), QList<Repository>{repository.repository()});
}

void RepositoryListTest::create() {
    QTemporaryDir parent;
    const QString target = parent.filePath(QStringLiteral("New Repository"));
    test::ScriptedServices services;
    const auto model = services.makeModel();
    services.dialogs->confirm(); // the pop-up left at its first item: Mercurial
    services.dialogs->chooseSaveLocation(QUrl::fromLocalFile(target));
    model->createRepository();
    // The question about the kind comes before the save panel, whose title below already names the
    // answer.
    const AlertRequest& kind = services.dialogs->alerts.constFirst();
    QCOMPARE(kind.messageText, QStringLiteral("Create a Repository"));
    QCOMPARE(kind.informativeText,
             QStringLiteral("Choose the version control system for the new repository."));
    const SavePanelRequest& panel = services.dialogs->savePanels.constFirst();
    QCOMPARE(panel.title, QStringLiteral("Create a Mercurial Repository"));
    QCOMPARE(panel.prompt, QStringLiteral("Create Repository"));
    QCOMPARE(panel.proposedName, QStringLiteral("New Repository"));
    QVERIFY(panel.canCreateDirectories);
    QCOMPARE(model->activity(), QStringLiteral("Creating repository"));
    QVERIFY(test::waitUntilIdle(*model));
    // The description must not reach into an empty error, hence the second test of
    // presentedError() inside it.
    QVERIFY2(!model->presentedError(),
             qPrintable(model->presentedError() ? model->presentedError()->message : ""));
    QCOMPARE(model->repositories(), (QList<Repository>{{target, RepositoryKind::mercurial}}));
    QVERIFY(QFileInfo(target + QStringLiteral("/.hg")).isDir());

    // A cancelled kind choice shows no panel.
    services.dialogs->cancel();
    model->createRepository();
    // Still the one panel from the first round.
    QCOMPARE(services.dialogs->savePanels.size(), 1);
}

void RepositoryListTest::clone() {
    test::ScratchRepository source(RepositoryKind::git);
    source.write(QStringLiteral("readme"), "hello\n");
    // A clone brings over committed content, so without this commit there would be no readme to
    // look for at the end.
    source.commitAll(QStringLiteral("first"));
    QTemporaryDir parent;
    const QString destination = parent.filePath(QStringLiteral("copy"));
    test::ScriptedServices services;
    const auto model = services.makeModel();
    model->setShowCloneSheet(true);

    // A source or destination of nothing but white space counts as empty, and either one is enough
    // to start nothing.
    model->cloneRepository(QStringLiteral(" \n "), destination, RepositoryKind::git);
    model->cloneRepository(source.path(), QStringLiteral("\t"), RepositoryKind::git);
    QCOMPARE(model->activity(), QString());

    // Spaces and line breaks around both values, as pasted text may have, are trimmed; otherwise
    // the listed path further down would not equal the destination.
    model->cloneRepository(QStringLiteral("  ") + source.path() + QStringLiteral("\n"),
                           QStringLiteral(" ") + destination + QStringLiteral(" "), RepositoryKind::git);
    QCOMPARE(model->activity(), QStringLiteral("Cloning repository"));
    // The sheet stays open while the clone runs and closes once it has succeeded, which is what
    // lets a failure leave it open.
    QVERIFY(model->showCloneSheet());
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(),
             qPrintable(model->presentedError() ? model->presentedError()->message : ""));
    QVERIFY(!model->showCloneSheet());
    QCOMPARE(model->repositories(), (QList<Repository>{{destination, RepositoryKind::git}}));
    QVERIFY(QFile::exists(destination + QStringLiteral("/readme")));
}

void RepositoryListTest::cloneFailureKeepsTheSheet() {
    QTemporaryDir parent;
    test::ScriptedServices services;
    const auto model = services.makeModel();
    model->setShowCloneSheet(true);
    // Nothing was ever created at the source path, so the clone itself fails, after the activity
    // has begun.
    model->cloneRepository(parent.filePath(QStringLiteral("missing")),
                           parent.filePath(QStringLiteral("copy")), RepositoryKind::git);
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY(model->showCloneSheet());
    QVERIFY(model->presentedError());
    QCOMPARE(model->presentedError()->title, QStringLiteral("Cloning repository"));
    QVERIFY(model->repositories().isEmpty());
}

void RepositoryListTest::removal() {
    test::ScratchRepository a(RepositoryKind::git), b(RepositoryKind::git), c(RepositoryKind::mercurial);
    test::ScriptedServices services;
    services.defaults().setData(AppModel::defaultsKey,
                                encodeRepositories({a.repository(), b.repository(), c.repository()}));
    const auto model = services.makeModel();
    QVERIFY(test::waitUntilIdle(*model));
    model->createFolder(c.repository()); // a b F(c)
    // The folder at index 2 goes to index 0, so the sidebar now begins with c while the stored
    // list still begins with a. That difference shows which order the model follows when it picks
    // the next selection.
    model->moveSidebarItems({2}, 0);     // F(c) a b
    QCOMPARE(model->repositoriesInSidebarOrder(),
             (QList<Repository>{c.repository(), a.repository(), b.repository()}));
    const QUuid folder = model->repositoryFolders().constFirst().id;
    model->setSelectedSidebarFolderID(folder);

    // Not the selected one: selection and shown state stay, no refresh.
    model->removeRepository(b.repository());
    QCOMPARE(model->selectedRepository(), std::optional(a.repository()));
    QCOMPARE(model->activity(), QString());

    // The selected one, after asking: the first in sidebar order, inside the folder, is selected directly.
    services.dialogs->confirm();
    // The alert is answered by the confirmation set up above; removeRepository, used before and
    // after this, does not ask.
    model->confirmRemoveRepository();
    const AlertRequest& asked = services.dialogs->alerts.constLast();
    QCOMPARE(asked.messageText,
             QStringLiteral("Remove “%1” from Tandril?").arg(AppModel::folderName(a.path())));
    QCOMPARE(asked.informativeText,
             QStringLiteral(
                 "The repository will only be removed from the app. Files on disk will not be changed."));
    QCOMPARE(asked.buttons.constFirst(), QStringLiteral("Remove"));
    QCOMPARE(model->selectedRepository(), std::optional(c.repository()));
    QVERIFY(model->isSwitchingRepository());
    // selectRepository would have cleared the folder selection, as the first test shows. The
    // selection that follows a removal has to leave it alone.
    QCOMPARE(model->selectedSidebarFolderID(), std::optional(folder));
    QCOMPARE(services.defaults().string(AppModel::lastRepositoryKey), std::optional(c.path()));
    QCOMPARE(model->activity(), QStringLiteral("Refreshing ") + AppModel::folderName(c.path()));
    QVERIFY(test::waitUntilIdle(*model));
    // Removing takes the entry off the list; the working copy itself must still be there.
    QVERIFY(QFileInfo(a.path()).isDir());

    // The last one: nothing selected, the remembered selection removed.
    model->removeRepository(c.repository());
    QVERIFY(!model->selectedRepository());
    QVERIFY(!model->isSwitchingRepository());
    QVERIFY(!services.defaults().contains(AppModel::lastRepositoryKey));
    // An empty list is written rather than the key being removed, unlike the remembered selection
    // above.
    QCOMPARE(services.defaults().data(AppModel::defaultsKey), std::optional(encodeRepositories({})));
    // The folder that held c outlives its last repository and is stored empty.
    QCOMPARE(test::storedLayout(services.defaults()).folders.constFirst().repositoryPaths, QStringList{});
}

// A removal that the store cannot write would come back at the next start: an alert names the file, says
// why and what is lost at quit; the next changes, made while the file still cannot be written, do not
// alert again.
void RepositoryListTest::removalThatCannotBeStoredSaysSo() {
    test::ScratchRepository a(RepositoryKind::git), b(RepositoryKind::git);
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(config));
    const QString file = config + QStringLiteral("/Tandril.conf");
    test::ScriptedServices scripted;
    // The scripted services are kept except for the defaults, which are replaced by a store on a
    // real file so that writing can fail.
    AppServices services = scripted.services();
    services.defaults = std::make_shared<UserDefaults>(file);
    // The list is stored while the file can still be written, so the model starts without an error
    // and the alert can come only from the removal.
    services.defaults->setData(AppModel::defaultsKey, encodeRepositories({a.repository(), b.repository()}));
    AppModel model(services);
    QVERIFY(test::waitUntilIdle(model));
    QVERIFY(!model.presentedError());

    // The configuration folder replaced by a file: nothing below it can be written, not even by root.
    QVERIFY(QDir().rename(config, config + QStringLiteral(".away")));
    QFile blocker(config);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    model.removeRepository(b.repository());
    QVERIFY(model.presentedError());
    QCOMPARE(model.presentedError()->title, QStringLiteral("Saving Settings"));
    const QString message = model.presentedError()->message;
    QVERIFY2(message.startsWith(QStringLiteral("“") + file +
                                QStringLiteral("” could not be written: Not a directory")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("kept only until Tandril quits")), qPrintable(message));
    // The removal still takes effect in memory; what failed is storing it.
    QCOMPARE(model.repositories(), QList<Repository>{a.repository()});

    // The first alert is cleared, so that one found after the next change would have to be new.
    // Creating a folder changes the stored layout and so meets the same unwritable file.
    model.setPresentedError(std::nullopt);
    model.createFolder(std::nullopt);
    QVERIFY(!model.presentedError());
}

// The dialogs are scripted, so these tests run without a GUI application.
QTEST_GUILESS_MAIN(RepositoryListTest)
#include "tst_RepositoryList.moc"
