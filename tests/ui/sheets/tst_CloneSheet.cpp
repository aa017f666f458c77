/*
 * Tests the clone sheet from its button and name rules up to real clones of local repositories.
 * The simpler tests use the sheet or its static helper alone; the others open it through the
 * model's flag inside a main window's content, which is how it is shown and closed. Clones run in
 * the background, so tests check the busy state right after starting and wait for the model to go
 * idle before reading results. File panels are answered by scripted dialogs, and the answer has to
 * be set before the button is clicked.
 */
#include "support/AppModelTaskSeam.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"
#include "ui/platform/AlertDialog.h"
#include "ui/sheets/CloneRepositorySheet.h"
#include "ui/widgets/ErrorAlertPresenter.h"
#include "ui/window/ContentView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tandril;

namespace {

// A main window's content over a model without repositories: the welcome view, and the sheets.
struct CloneFixture {
    CloneFixture() {
        test::sealEnvironment();
        model = services.makeModel();
        // Waits out any startup work, so that a busy model later in a test means the clone that
        // test started.
        test::waitUntilIdle(*model);
        content = std::make_unique<ContentView>(
            *model, services.defaults(), ContentView::ColumnVisibility::all, ContentView::ToolbarHost{},
            ContentView::defaultWorkspace(), &window);
        window.resize(960, 640);
        window.show();
    }

    // Sets the model's flag and lets the content react, which has to happen at once because the
    // sheet is looked up on the next line. Gives null when no clone sheet is shown, so callers
    // verify the result.
    CloneRepositorySheet* open() {
        model->setShowCloneSheet(true);
        return qobject_cast<CloneRepositorySheet*>(content->shownSheet(ContentView::SheetKind::clone));
    }

    // The order matters for destruction, which runs backwards. The content goes first, while the
    // model it refers to still exists and before its parent window, which would otherwise delete
    // it a second time.
    test::ScriptedServices services;
    std::unique_ptr<AppModel> model;
    QWidget window;
    std::unique_ptr<ContentView> content;
};

} // namespace

class CloneSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cloneEnabling_data();
    void cloneEnabling();
    void suggestedName_data();
    void suggestedName();
    void destinationPanel();
    void failedCloneShowsInTheSheet();
    void successfulCloneClosesAndSelects();
    void cancelLeavesARunningCloneAlone();
};

// The button and the model apply different rules, so the table records separately whether the
// button is enabled and whether pressing it starts a clone.
void CloneSheetTest::cloneEnabling_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("enabled");
    // Enabled fields that the model's own trimming rejects start nothing when pressed.
    QTest::addColumn<bool>("starts");

    const QString there = QStringLiteral("/tmp/copy");
    const QString source = QStringLiteral("https://example.com/tools.hg");
    QTest::newRow("both empty") << QString() << QString() << false << false << false;
    QTest::newRow("source of one space") << QStringLiteral(" ") << there << false << false << false;
    QTest::newRow("source of spaces and tabs")
        << QStringLiteral(" \t \t") << there << false << false << false;
    // The button's check ignores spaces and tabs but not line breaks, so it is enabled here; the
    // model then trims the line breaks away and refuses.
    QTest::newRow("source of line breaks only")
        << QStringLiteral("\n\r\n") << there << false << true << false;
    QTest::newRow("empty destination") << source << QString() << false << false << false;
    // For the destination the button asks only that it is not empty, so three spaces enable it.
    QTest::newRow("destination of spaces") << source << QStringLiteral("   ") << false << true << false;
    QTest::newRow("both filled") << source << there << false << true << true;
    QTest::newRow("busy") << source << there << true << false << false;
}

void CloneSheetTest::cloneEnabling() {
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(bool, busy);
    QFETCH(bool, enabled);
    QFETCH(bool, starts);
    test::sealEnvironment();
    test::ScriptedServices services;
    const auto model = services.makeModel();
    test::waitUntilIdle(*model);
    QTemporaryDir scratch;
    // The path in the table is swapped for one in a temporary directory, so a clone that starts
    // cannot touch a shared location. Empty and blank destinations are passed on unchanged.
    const QString target = destination == QLatin1String("/tmp/copy") ? scratch.filePath("copy") : destination;
    CloneRepositorySheet sheet(*model, services.defaults());
    QVERIFY(!sheet.cloneButton()->isEnabled());
    QVERIFY(sheet.kindSegment(RepositoryKind::mercurial)->isChecked());
    sheet.sourceField()->setText(source);
    sheet.destinationField()->setText(target);
    // Sets the flag without running a task, which holds the busy state still while the button is
    // checked.
    AppModelTaskSeam::setIsBusy(*model, busy);
    QCOMPARE(sheet.cloneButton()->isEnabled(), enabled);
    // Busy ends: the button follows at once.
    AppModelTaskSeam::setIsBusy(*model, false);
    // In the "busy" row the button goes from disabled to enabled here. The other rows were never
    // busy, so their state must not change.
    QCOMPARE(sheet.cloneButton()->isEnabled(), enabled || busy);
    if (!enabled)
        return;
    sheet.cloneButton()->click();
    // Read straight after the click: a started clone names its activity at once, and a refused one
    // leaves it empty.
    QCOMPARE(model->activity(), starts ? QStringLiteral("Cloning repository") : QString());
    QCOMPARE(model->isBusy(), starts);
    QVERIFY(test::waitUntilIdle(*model));
    // A refused press must not raise an error. A clone that did start may fail, since only its
    // start is tested.
    QVERIFY(starts || !model->presentedError());
}

void CloneSheetTest::suggestedName_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("suggestion");
    // The trailing slash has to go before the suffix is looked for, otherwise the last part of the
    // path would be empty.
    QTest::newRow("hg suffix and trailing slash") << "https://example.com/team/tools.hg/"
                                                  << "tools";
    QTest::newRow("git suffix on a local path") << "/srv/code/app.git"
                                                << "app";
    QTest::newRow("several trailing slashes") << "ssh://hg@example.com/team/project///"
                                              << "project";
    QTest::newRow("nothing special") << "https://example.com/team/project"
                                     << "project";
    QTest::newRow("empty") << ""
                           << "repository";
    QTest::newRow("slashes only") << "///"
                                  << "repository";
    QTest::newRow("host only") << "https://example.com/"
                               << "repository";
    // The query and fragment are dropped, leaving my%20tools.git; removing the suffix and decoding
    // the escape gives "my tools".
    QTest::newRow("query, fragment and escapes") << "https://example.com/team/my%20tools.git?ref=main#top"
                                                 << "my tools";
    // The path is split before escapes are decoded. The other way round, the last part would be
    // b.hg and the suggestion just "b".
    QTest::newRow("escaped slash inside the name") << "https://example.com/team/a%2Fb.hg"
                                                   << "a/b";
    // Removing the suffix leaves nothing, and that stays empty: "repository" stands in only when
    // the path has no last part at all.
    QTest::newRow("only the suffix") << "https://example.com/.git"
                                     << "";
    QTest::newRow("only the hg suffix locally") << "/srv/.hg"
                                                << "";
    // This form has no scheme, so it is not an ordinary URL, but the name still comes from what
    // follows the last slash.
    QTest::newRow("scp-like SSH") << "git@example.com:team/widget.git"
                                  << "widget";
    QTest::newRow("spaces are kept") << "/home/me/My Project "
                                     << "My Project ";
    QTest::newRow("suffix only at the end") << "/srv/tools.git.backup"
                                            << "tools.git.backup";
}

void CloneSheetTest::suggestedName() {
    QFETCH(QString, source);
    QFETCH(QString, suggestion);
    QCOMPARE(CloneRepositorySheet::suggestedDestinationName(source), suggestion);
}

void CloneSheetTest::destinationPanel() {
    CloneFixture fixture;
    CloneRepositorySheet* sheet = fixture.open();
    QVERIFY(sheet);
    sheet->sourceField()->setText(QStringLiteral("https://example.com/team/tools.hg/"));
    sheet->destinationField()->setText(QStringLiteral("typed"));

    // Cancelled: what was typed stays.
    fixture.services.dialogs->chooseSaveLocation(std::nullopt);
    sheet->chooseButton()->click();
    QCOMPARE(fixture.services.dialogs->savePanels.size(), 1);
    const SavePanelRequest request = fixture.services.dialogs->savePanels.first();
    QCOMPARE(request.title, QStringLiteral("Choose Clone Destination"));
    // The proposal comes from the source address, not from the text already typed as the
    // destination.
    QCOMPARE(request.proposedName, QStringLiteral("tools"));
    QVERIFY(request.canCreateDirectories);
    QCOMPARE(sheet->destinationField()->text(), QStringLiteral("typed"));

    // Chosen: the full path replaces it.
    fixture.services.dialogs->chooseSaveLocation(QUrl::fromLocalFile(QStringLiteral("/home/me/Code/tools")));
    sheet->chooseButton()->click();
    QCOMPARE(sheet->destinationField()->text(), QStringLiteral("/home/me/Code/tools"));
}

void CloneSheetTest::failedCloneShowsInTheSheet() {
    CloneFixture fixture;
    CloneRepositorySheet* sheet = fixture.open();
    QVERIFY(sheet);
    QTemporaryDir scratch;
    // A local path that does not exist makes the clone fail without needing the network.
    const QString missing = scratch.filePath(QStringLiteral("no-such-source"));
    const QString destination = scratch.filePath(QStringLiteral("copy"));
    sheet->sourceField()->setText(missing);
    sheet->destinationField()->setText(destination);
    sheet->cloneButton()->click();
    // The model is busy as soon as the clone starts, which blocks a second press.
    QVERIFY(!sheet->cloneButton()->isEnabled());
    QVERIFY(test::waitUntilIdle(*fixture.model));

    // The sheet shows the error over itself; the main window keeps quiet; the fields stay for a retry.
    QVERIFY(fixture.model->presentedError());
    QCOMPARE(fixture.model->presentedError()->title, QStringLiteral("Cloning repository"));
    // The alert may appear a little after the model goes idle, so this keeps processing events
    // until it is there.
    QTRY_VERIFY(sheet->alertPresenter()->shownAlert());
    AlertDialog* alert = sheet->alertPresenter()->shownAlert();
    QCOMPARE(alert->parentWidget(), sheet);
    QVERIFY(!fixture.content->shownAlert());
    QCOMPARE(fixture.content->shownSheet(ContentView::SheetKind::clone), sheet);
    QCOMPARE(sheet->sourceField()->text(), missing);
    QCOMPARE(sheet->destinationField()->text(), destination);
    QVERIFY(sheet->cloneButton()->isEnabled());

    // "OK" clears the error; nothing is left for the main window to show.
    alert->press(0);
    QVERIFY(!fixture.model->presentedError());
    // With the sheet gone, an error still held by the model would be the main window's to show, so
    // the check below proves that it was really cleared.
    fixture.model->setShowCloneSheet(false);
    QVERIFY(!fixture.content->shownAlert());
}

void CloneSheetTest::successfulCloneClosesAndSelects() {
    CloneFixture fixture;
    test::ScratchRepository origin(RepositoryKind::git);
    origin.write(QStringLiteral("README"), "hello\n");
    origin.commitAll(QStringLiteral("First"));
    QTemporaryDir scratch;
    const QString destination = scratch.filePath(QStringLiteral("copy"));

    // The sheet is deleted once it has closed. A QPointer turns null at that moment, which the
    // test waits for below, where a plain pointer would dangle.
    const QPointer<CloneRepositorySheet> sheet = fixture.open();
    QVERIFY(sheet);
    // The sheet starts on Mercurial, so a git origin needs the switch.
    sheet->kindSegment(RepositoryKind::git)->click();
    QCOMPARE(sheet->kind(), RepositoryKind::git);
    sheet->sourceField()->setText(origin.path());
    sheet->destinationField()->setText(destination);
    // Return in a field has to start the clone just as the button does.
    QTest::keyClick(sheet->destinationField(), Qt::Key_Return);
    QCOMPARE(fixture.model->activity(), QStringLiteral("Cloning repository"));

    // A real clone runs here, so the wait is longer than the default five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.model->showCloneSheet(), 30000);
    QVERIFY(!fixture.content->shownSheet(ContentView::SheetKind::clone));
    QTRY_VERIFY(sheet.isNull());
    QVERIFY(test::waitUntilIdle(*fixture.model));
    QVERIFY2(!fixture.model->presentedError(), qPrintable(test::errorText(*fixture.model)));
    // The canonical path resolves symbolic links, which temporary directories can contain, so that
    // it equals the path the model holds. It is empty for a path that does not exist, so it is
    // taken after the clone has finished.
    const Repository copy{QFileInfo(destination).canonicalFilePath(), RepositoryKind::git};
    QCOMPARE(fixture.model->selectedRepository(), copy);
    QVERIFY(fixture.model->repositories().contains(copy));
}

void CloneSheetTest::cancelLeavesARunningCloneAlone() {
    CloneFixture fixture;
    test::ScratchRepository origin(RepositoryKind::mercurial);
    origin.write(QStringLiteral("README"), "hello\n");
    origin.commitAll(QStringLiteral("First"));
    QTemporaryDir scratch;
    const QString destination = scratch.filePath(QStringLiteral("copy"));

    CloneRepositorySheet* sheet = fixture.open();
    QVERIFY(sheet);
    // No kind is chosen because the sheet's starting kind already matches this Mercurial origin.
    sheet->sourceField()->setText(origin.path());
    sheet->destinationField()->setText(destination);
    sheet->cloneButton()->click();
    QVERIFY(fixture.model->isBusy());
    // Escape is sent while the clone is still running: it closes the sheet without stopping the
    // work.
    QTest::keyClick(sheet, Qt::Key_Escape);
    QVERIFY(!fixture.model->showCloneSheet());
    QVERIFY(!fixture.content->shownSheet(ContentView::SheetKind::clone));

    // The clone goes on and its repository is added all the same.
    QVERIFY(test::waitUntilIdle(*fixture.model));
    QVERIFY2(!fixture.model->presentedError(), qPrintable(test::errorText(*fixture.model)));
    // The fixture starts without repositories, so the single entry must be the clone.
    QCOMPARE(fixture.model->repositories().size(), 1);
    QCOMPARE(fixture.model->repositories().first().kind, RepositoryKind::mercurial);
}

QTEST_MAIN(CloneSheetTest)
#include "tst_CloneSheet.moc"
