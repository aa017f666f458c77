/*
 * Breaks a real Git repository before its first read, checks what the workspace and the sidebar
 * say about it, then repairs it and checks that they recover. Each data row picks one kind of
 * damage and the title expected for it. The views are built once and kept through both halves, so
 * the second half shows that they update themselves after a good read.
 */
#include "support/AppModelTaskSeam.h"
#include "support/ScratchRepository.h"
#include "ui/ViewFixture.h"
#include "ui/changes/ChangesView.h"
#include "ui/history/HistoryView.h"
#include "ui/sidebar/RepositorySidebar.h"
#include "ui/sidebar/RepositorySidebarRow.h"
#include "ui/toolbar/ToolbarTitleControls.h"
#include "ui/window/RepositoryWorkspace.h"

#include <QAbstractItemDelegate>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTreeView>

using namespace tandril;
using test::ScratchRepository;

namespace {

// Every text the view shows now: the labels of the pages in front.
QString shownTexts(const QWidget* view) {
    QStringList texts;
    for (const QLabel* label : view->findChildren<QLabel*>()) {
        // isVisibleTo asks whether the label would show if the view did, so it works although the
        // test never shows the workspace; isVisible would be false for every label. Labels on
        // hidden pages are skipped.
        if (label->isVisibleTo(view) && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts.join(QLatin1Char('\n'));
}

} // namespace

class UnreadableRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }

    // After a failed first read the tabs say that the working copy could not be read, with the tool's
    // message and what to do, never that it is clean or has no history; the title shows no branch, and a
    // vanished folder is named in the sidebar row. Once a read succeeds, all shows as usual.
    void failedFirstReadIsShownAsSuch_data() {
        QTest::addColumn<bool>("moveFolder");
        QTest::addColumn<QString>("title");
        QTest::newRow("folder moved") << true << QStringLiteral("Repository Folder Not Found");
        QTest::newRow("corrupt index") << false << QStringLiteral("Working Copy Could Not Be Read");
    }

    void failedFirstReadIsShownAsSuch() {
        QFETCH(bool, moveFolder);
        QFETCH(QString, title);
        ScratchRepository repository(RepositoryKind::git);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.commitAll(QStringLiteral("First"));
        // This uncommitted change gives the repaired repository a changed file to list, which the
        // last wait depends on. Its length differs from the committed text, so Git sees the change
        // even when the timestamps match.
        repository.write(QStringLiteral("a.txt"), "two, longer\n");
        const Repository shown = repository.repository();
        // Read before the damage is done, while the folder is still at its path; the same bytes
        // are written back for the repair.
        const QByteArray index = repository.read(QStringLiteral(".git/index"));
        if (moveFolder)
            QVERIFY(QDir().rename(shown.path, shown.path + QStringLiteral(".moved")));
        else
            repository.write(QStringLiteral(".git/index"), "DIRC garbage");

        ViewFixture fixture;
        AppModel& model = fixture.model;
        AppModelTaskSeam::setRepositories(model, {shown});
        AppModelTaskSeam::setSidebarItems(model, {RepositorySidebarItem::repository(shown.path)});
        AppModelTaskSeam::setSelectedRepository(model, shown);
        AppModelTaskSeam::setIsSwitchingRepository(model, true);
        RepositoryWorkspace workspace(model, *fixture.defaults, shown);
        RepositorySidebar sidebar(model);
        model.refresh();
        // An empty activity alone could also be seen before the refresh has begun, so the error is
        // awaited too. It also guards the dereference below, as a timeout leaves the test here.
        QTRY_VERIFY_WITH_TIMEOUT(model.activity().isEmpty() && model.presentedError(), 30000);
        const QString message = model.presentedError()->message;

        const QString changes = shownTexts(workspace.changesView());
        QVERIFY2(changes.contains(title), qPrintable(changes));
        QVERIFY2(changes.contains(message.trimmed()), qPrintable(changes));
        QVERIFY2(changes.contains(QStringLiteral("Ctrl+R")), qPrintable(changes));
        QVERIFY2(!changes.contains(QStringLiteral("The working copy is clean.")), qPrintable(changes));
        const QString history = shownTexts(workspace.historyView());
        QVERIFY2(history.contains(title), qPrintable(history));
        QVERIFY2(!history.contains(QStringLiteral("no commits yet")), qPrintable(history));
        QCOMPARE(workspace.toolbar()->titleControls()->branchButton()->text(), QString());
        const auto* row = qobject_cast<RepositorySidebarRow*>(sidebar.treeView()->itemDelegate());
        QVERIFY(row);
        // With the folder moved both sides are false, as there is a note; with the corrupt index
        // both are true, as the folder is still there.
        QCOMPARE(row->missingFolderNote(shown).isEmpty(), !moveFolder);

        if (moveFolder)
            QVERIFY(QDir().rename(shown.path + QStringLiteral(".moved"), shown.path));
        else
            repository.write(QStringLiteral(".git/index"), index);
        model.setPresentedError(std::nullopt);
        model.refresh();
        // A listed file, here the modified a.txt, is the sign that the read succeeded and not
        // merely that the model is idle.
        QTRY_VERIFY_WITH_TIMEOUT(model.activity().isEmpty() && !model.files().isEmpty(), 30000);
        QVERIFY(!shownTexts(workspace.changesView()).contains(title));
        QVERIFY(!shownTexts(workspace.historyView()).contains(title));
        QCOMPARE(workspace.toolbar()->titleControls()->branchButton()->text(), QStringLiteral("main"));
        QVERIFY(row->missingFolderNote(shown).isEmpty());
    }
};

QTEST_MAIN(UnreadableRepositoryTest)
#include "tst_UnreadableRepository.moc"
