/*
 * Pins down the state that an AppModel publishes and what it keeps in the settings store. The
 * tests build a model on SealedServices, set state through its own setters or through
 * AppModelTaskSeam, and then look at properties, signals and stored values. What has to outlast a
 * model is read back through a reopened store or by a second model. No test here waits for
 * anything: each checked effect is there when the call returns.
 */
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/ModelFixture.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

using namespace tandril;

class AppModelStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Compares the property names in the order of their declaration, so adding, dropping or moving
    // one fails here until the list is changed with it.
    void publishedPropertiesInOrderWithInitialValues() {
        // Declared before the model, so that the services are destroyed after the model that uses
        // them.
        test::SealedServices services;
        AppModel model(services.services());
        const QStringList expected{
            "repositories",
            "repositoryIcons",
            "repositoryFolders",
            "sidebarItems",
            "selectedSidebarFolderID",
            "selectedRepository",
            "files",
            "history",
            "bookmarks",
            "branch",
            "activeBookmark",
            "remotePaths",
            "defaultBranch",
            "currentBranchIsPublished",
            "mergeCommitPaths",
            "selectedFile",
            "selectedChangeFiles",
            "selectedChangeset",
            "changesetFiles",
            "selectedChangesetFile",
            "selectedFilePaths",
            "diff",
            "previewImage",
            "isLoadingDiff",
            "showDiffLoadingIndicator",
            "tab",
            "commitSummary",
            "commitDescription",
            "isBusy",
            "isSwitchingRepository",
            "activity",
            "readFailures",
            "presentedError",
            "showCloneSheet",
            "showBookmarkSheet",
            "showRemoteSheet",
            "showAboutSheet",
            "commitUsername",
        };
        const QMetaObject* meta = model.metaObject();
        QStringList names;
        // Starting at propertyOffset leaves out what the base class declares, such as objectName
        // of QObject.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            names.append(QString::fromLatin1(property.name()));
            // A bound view learns of a change through the notify signal, and a bound control
            // writes through the meta-object, so each property needs both.
            QVERIFY2(property.hasNotifySignal(), property.name());
            QVERIFY2(property.isWritable(), property.name());
        }
        QCOMPARE(names, expected);

        // The state before any repository is opened: both branch names start as default rather
        // than empty, and the branch counts as published.
        QVERIFY(model.repositories().isEmpty());
        QVERIFY(!model.selectedRepository());
        QCOMPARE(model.branch(), QStringLiteral("default"));
        QCOMPARE(model.defaultBranch(), QStringLiteral("default"));
        QCOMPARE(model.currentBranchIsPublished(), true);
        QVERIFY(model.mergeCommitPaths().isEmpty());
        QCOMPARE(model.diff(), PresentedDiffDocument::empty());
        QCOMPARE(model.tab(), WorkspaceTab::changes);
        QCOMPARE(model.isBusy(), false);
        QCOMPARE(model.activity(), QString());
        QVERIFY(model.readFailures().isEmpty());
        QVERIFY(!model.presentedError());
        QCOMPARE(model.commitUsername(), QString());
        // No part of a diff may be under way or waiting in a model on which nothing has been
        // selected.
        QVERIFY(!AppModelTaskSeam::workingDiff(model) && !AppModelTaskSeam::pendingDiffSelection(model) &&
                !AppModelTaskSeam::diffLoadingIndicator(model));
    }

    // Views redraw on every assignment, so an assignment of the same value still notifies.
    void everyAssignmentNotifies() {
        test::SealedServices services;
        AppModel model(services.services());
        QSignalSpy any(&model, &AppModel::changed);
        QSignalSpy busy(&model, &AppModel::isBusyChanged);
        QSignalSpy branch(&model, &AppModel::branchChanged);
        AppModelTaskSeam::setIsBusy(model, false);
        AppModelTaskSeam::setIsBusy(model, true);
        AppModelTaskSeam::setBranch(model, QStringLiteral("default"));
        QCOMPARE(busy.count(), 2);
        QCOMPARE(branch.count(), 1);
        // The general signal fires once for each assignment: two of isBusy and one of branch make
        // 3, although only the change to true altered a value.
        QCOMPARE(any.count(), 3);

        // Through the meta-object, as a bound control writes it.
        QVERIFY(model.setProperty("commitSummary", QStringLiteral("Fix")));
        QCOMPARE(model.commitSummary(), QStringLiteral("Fix"));
        QCOMPARE(model.property("tab").value<WorkspaceTab>(), WorkspaceTab::changes);
    }

    // Assigning the same name twice writes it twice, which the two signals of the store show. The
    // name must then reach a model made later.
    void commitUsernameIsStoredOnEveryAssignment() {
        test::SealedServices services;
        {
            // This model ends with the block, so the name checked below comes from the store and
            // not from a living object.
            AppModel model(services.services());
            QSignalSpy stored(&services.defaults(), &UserDefaults::changed);
            model.setCommitUsername(QStringLiteral("Zoë"));
            model.setCommitUsername(QStringLiteral("Zoë"));
            QCOMPARE(stored.count(), 2);
            QCOMPARE(stored.at(1).at(0).toString(), QStringLiteral("commitUsername.v1"));
        }
        // A copy of the same services in which only the settings store is replaced, by one opened
        // anew.
        AppServices next = services.services();
        next.defaults = services.reopenDefaults();
        QCOMPARE(AppModel(next).commitUsername(), QStringLiteral("Zoë"));
    }

    // Remembers a file for one, then for two, then for one again: c.txt replaces a.txt for the
    // first repository and leaves b.txt of the second alone.
    void rememberedFilesArePerRepository() {
        test::SealedServices services;
        AppModel model(services.services());
        const Repository one{QStringLiteral("/work/one"), RepositoryKind::git};
        const Repository two{QStringLiteral("/work/two"), RepositoryKind::mercurial};
        QCOMPARE(model.rememberedSelectedFile(one), std::nullopt);
        model.rememberSelectedFile({QStringLiteral("a.txt"), FileState::modified}, one);
        model.rememberSelectedFile({QStringLiteral("b.txt"), FileState::added}, two);
        model.rememberSelectedFile({QStringLiteral("c.txt"), FileState::modified}, one);
        QCOMPARE(model.rememberedSelectedFile(one), std::optional<QString>(QStringLiteral("c.txt")));
        // Only the path counts.
        QCOMPARE(model.rememberedSelectedFile({two.path, RepositoryKind::git}),
                 std::optional<QString>(QStringLiteral("b.txt")));
    }

    // The key holds a text where a map belongs, which the store reads as absent. The model
    // therefore remembers nothing at first, and the next file it remembers replaces the text with
    // a proper map.
    void unreadableRememberedFilesStartOver() {
        test::SealedServices services;
        services.defaults().setString(AppModel::selectedFilesByRepositoryKey, QStringLiteral("garbage"));
        AppModel model(services.services());
        const Repository one{QStringLiteral("/work/one"), RepositoryKind::git};
        QCOMPARE(model.rememberedSelectedFile(one), std::nullopt);
        model.rememberSelectedFile({QStringLiteral("a.txt"), FileState::modified}, one);
        const QMap<QString, QString> expected{{one.path, QStringLiteral("a.txt")}};
        QCOMPARE(services.defaults().stringMap(AppModel::selectedFilesByRepositoryKey),
                 std::optional(expected));
    }

    // With a repository selected its path is stored. With none selected the key is removed, so no
    // old path stays behind to be picked up later.
    void lastSelectionAndRepositoryList() {
        test::SealedServices services;
        AppModel model(services.services());
        const Repository one{QStringLiteral("/work/one"), RepositoryKind::mercurial};
        AppModelTaskSeam::setSelectedRepository(model, one);
        model.saveLastSelectedRepository();
        QCOMPARE(services.defaults().string(AppModel::lastRepositoryKey), std::optional<QString>(one.path));
        AppModelTaskSeam::setSelectedRepository(model, std::nullopt);
        model.saveLastSelectedRepository();
        QVERIFY(!services.defaults().contains(AppModel::lastRepositoryKey));

        AppModelTaskSeam::setRepositories(model, {one, {QStringLiteral("/work/two"), RepositoryKind::git}});
        model.saveRepositories();
        // Read through a reopened store, so saveRepositories has to have written the list by
        // itself. The bytes must decode to the same repositories, kinds included.
        const auto stored = services.reopenDefaults()->data(AppModel::defaultsKey);
        QVERIFY(stored);
        QCOMPARE(decodeRepositories(*stored), model.repositories());
    }
};

// Picks the application class by the Qt modules linked in, so with Qt GUI linked this test starts
// a GUI application.
QTEST_MAIN(AppModelStateTest)
#include "tst_AppModelState.moc"
