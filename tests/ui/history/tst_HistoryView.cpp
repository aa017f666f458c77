/*
 * Exercises the History tab's widgets, from single rows up to the whole view. The row and header
 * tests need no repository and feed one fixed entry to CommitRow and ChangesetHeader. The view
 * tests build sealed services, then an AppModel, then a HistoryView on top of it. Some seed the
 * model through AppModelTaskSeam and check at once; others commit to a scratch repository and wait
 * with the QTRY macros, because the results of a refresh or a load arrive through the event loop.
 */
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/ModelFixture.h"
#include "support/ScratchRepository.h"
#include "ui/diff/DiffMetrics.h"
#include "ui/diff/DiffView.h"
#include "ui/diff/SplitDiff.h"
#include "ui/diff/UnifiedDiff.h"
#include "ui/history/ChangesetFilesList.h"
#include "ui/history/ChangesetHeader.h"
#include "ui/history/CommitRow.h"
#include "ui/history/HistoryList.h"
#include "ui/history/HistoryView.h"
#include "ui/widgets/EmptyState.h"
#include "ui/widgets/LoadingView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace tandril;

namespace {

// A fixed UTC time stands in for the clock, so the expected ages and dates do not depend on when
// the tests run.
const QDateTime now(QDate(2024, 3, 20), QTime(12, 0, 0), Qt::UTC);
// Forty distinct-looking digits make a shortened hash easy to tell from the whole one: the first
// twelve are 0123456789ab.
const QString node = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

// The description starts with the summary and goes on after a blank line, which gives the header
// more to show than its heading. Revision 7 appears only in the Mercurial identifier,
// 7:0123456789ab. Tests that need another case change their own copy.
Changeset entry(const QStringList& bookmarks = {}) {
    Changeset changeset;
    changeset.revision = 7;
    changeset.node = node;
    changeset.summary = QStringLiteral("Fix the parser");
    changeset.description = QStringLiteral("Fix the parser\n\nIt read past the end.");
    changeset.author = QStringLiteral("Ann Example <ann@example.com>");
    changeset.date = now;
    changeset.branch = QStringLiteral("default");
    changeset.bookmarks = bookmarks;
    return changeset;
}

} // namespace

// Qt Test runs the private slots in the order they are written. A slot ending in _data is no test
// of its own: it fills the table for the slot of the same name without the suffix, which then runs
// once per row.
class HistoryViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }

    // Offsets are seconds from now, negative for the past. The expected texts drop the remainder:
    // 3 days and 5 seconds reads as 3 days, 15 days as 2 weeks and 400 days as 1 year. In the
    // other direction, 20 seconds counts as a whole minute, and zero takes the past form.
    void ageText_data() {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("text");
        QTest::newRow("20 seconds ago reads as a minute") << qint64(-20) << "1 min. ago";
        QTest::newRow("exactly now reads as a minute ago") << qint64(0) << "1 min. ago";
        QTest::newRow("20 seconds ahead") << qint64(20) << "in 1 min.";
        QTest::newRow("59 minutes") << qint64(-59 * 60) << "59 min. ago";
        QTest::newRow("an hour") << qint64(-3600) << "1 hr. ago";
        QTest::newRow("three days") << qint64(-3 * 86400 - 5) << "3 days ago";
        QTest::newRow("two weeks") << qint64(-15 * 86400) << "2 wk. ago";
        QTest::newRow("two months") << qint64(-62 * 86400) << "2 mo. ago";
        QTest::newRow("a year") << qint64(-400 * 86400) << "1 yr. ago";
    }
    void ageText() {
        QFETCH(qint64, offset);
        QTEST(CommitRow::relativeDateText(now.addSecs(offset), now), "text");
    }

    void rowTitlesAndBadges() {
        Changeset untitled = entry({QStringLiteral("main"), QStringLiteral("topic")});
        untitled.summary.clear();
        QCOMPARE(CommitRow::title(untitled, true), QStringLiteral("Untitled commit"));
        QCOMPARE(CommitRow::title(untitled, false), QStringLiteral("Untitled changeset"));
        QCOMPARE(CommitRow::title(entry(), true), QStringLiteral("Fix the parser"));
        QCOMPARE(CommitRow::badgeSymbol(true), QStringLiteral("arrow.triangle.branch"));
        QCOMPARE(CommitRow::badgeSymbol(false), QStringLiteral("bookmark.fill"));

        // The marker only on Git branches that need a push, never on a Mercurial bookmark of that name.
        const QSet<QString> ahead{QStringLiteral("topic")};
        const QRect rect(0, 0, 360, 80);
        const QList<QRect> markers = CommitRow::markerRects(rect, {untitled, true, ahead});
        QCOMPARE(markers.size(), 1);
        QVERIFY(CommitRow::markerRects(rect, {untitled, false, ahead}).isEmpty());
        // Two badges in the order given: the marker belongs to the second.
        QVERIFY(markers.first().left() > rect.width() / 8);

        // Without bookmarks the row has two lines; a long summary wraps to two and no further.
        const int plain = CommitRow::height({entry(), true, {}}, 360);
        QVERIFY(CommitRow::height({untitled, true, {}}, 360) > plain);
        Changeset wordy = entry();
        // 80 times "word " makes 400 characters, far more than two lines of 200 pixels hold, so
        // the title has to be cut. U+2026, the ellipsis, marks the cut at the end of the second
        // line.
        wordy.summary = QString(QStringLiteral("word ")).repeated(80);
        const QStringList lines = CommitRow::titleLines(wordy.summary, 200);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
    }

    void agesTickEverySixtySeconds() {
        test::SealedServices services;
        AppModel model(services.services());
        Changeset changeset = entry();
        changeset.date = now.addSecs(-59 * 60);
        AppModelTaskSeam::setHistory(model, {changeset});
        HistoryList list(model);
        QDateTime clock = now;
        // The lambda reads the local variable by reference, so assigning to clock later moves the
        // list's time without another setClock.
        list.setClock([&clock] { return clock; });
        QCOMPARE(list.ageTimer()->interval(), 60 * 1000);
        QVERIFY(list.ageTimer()->isActive());
        QCOMPARE(CommitRow::relativeDateText(changeset.date, list.tickDate()), QStringLiteral("59 min. ago"));
        clock = now.addSecs(60);
        // QTimer::timeout is a private signal that a test cannot emit itself, so it is invoked by
        // name instead of waiting a real minute. The call is direct within one thread, and the
        // connected slots have run when it returns. The entry's age goes from 59 to 60 minutes,
        // which reads as an hour only if tickDate() has moved with the clock.
        QVERIFY(QMetaObject::invokeMethod(list.ageTimer(), "timeout"));
        QCOMPARE(CommitRow::relativeDateText(changeset.date, list.tickDate()), QStringLiteral("1 hr. ago"));
    }

    void headerFacts_data() {
        QTest::addColumn<bool>("isGit");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("git") << true << "Commit"
                             << "0123456789ab";
        QTest::newRow("mercurial") << false << "Changeset"
                                   << "7:0123456789ab";
    }
    void headerFacts() {
        QFETCH(bool, isGit);
        QFETCH(QString, label);
        QFETCH(QString, identifier);
        ChangesetHeader header(entry(), isGit);
        // The facts are checked by position, so their order counts: author, date, identifier,
        // branch. For the date only the label is compared here, because its text depends on the
        // locale.
        const auto facts = header.facts();
        QCOMPARE(facts[0],
                 std::make_pair(QStringLiteral("Author"), QStringLiteral("Ann Example <ann@example.com>")));
        QCOMPARE(facts[1].first, QStringLiteral("Date"));
        QCOMPARE(facts[2], std::make_pair(label, identifier));
        QCOMPARE(facts[3], std::make_pair(QStringLiteral("Branch"), QStringLiteral("default")));
        QCOMPARE(header.headingLabel()->text(), QStringLiteral("Fix the parser"));
        // The header is never shown in this test, so isVisible() would be false for every child.
        // isHidden() reports only whether the label itself was hidden, which is what the header
        // decides.
        QVERIFY(!header.descriptionLabel()->isHidden());
        QVERIFY(header.descriptionLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);

        // A description that only repeats the summary would print the heading twice, so the label
        // has to disappear. Reusing the header also checks that setChangeset hides a label that
        // was in use before.
        Changeset oneLine = entry();
        oneLine.description = oneLine.summary;
        header.setChangeset(oneLine, isGit);
        QVERIFY(header.descriptionLabel()->isHidden());
        // A node shorter than twelve characters is used whole.
        oneLine.node = QStringLiteral("abc");
        QCOMPARE(ChangesetHeader::shortIdentifier(oneLine, true), QStringLiteral("abc"));
    }

    void headerDateFollowsTheLocale() {
        // 15:04:05 has to come out as 3:04:05 PM in American English. For German only the month's
        // name is checked, which leaves the rest of that format open.
        const QDateTime date(QDate(2024, 1, 5), QTime(15, 4, 5), Qt::UTC);
        QCOMPARE(ChangesetHeader::dateText(date, QLocale(QLocale::English, QLocale::UnitedStates)),
                 QStringLiteral("January 5, 2024 at 3:04:05 PM"));
        QVERIFY(
            ChangesetHeader::dateText(date, QLocale(QLocale::German, QLocale::Germany)).contains("Januar"));
    }

    void copyPutsTheWholeNodeOnTheClipboard() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // A known text goes in first, so a hash left on the clipboard from elsewhere cannot make
        // the test pass. The header is a Mercurial one, whose visible identifier is
        // 7:0123456789ab, yet the copy has to be the forty digits without the revision.
        clipboard->setText(QStringLiteral("before"));
        ChangesetHeader header(entry(), false);
        QCOMPARE(header.copyButton()->toolTip(), QStringLiteral("Copy full hash"));
        QCOMPARE(header.copyButton()->accessibleName(), QStringLiteral("Copy hash"));
        QTest::mouseClick(header.copyButton(), Qt::LeftButton);
        QCOMPARE(clipboard->text(), node);
    }

    void emptyStatesFollowTheKind() {
        test::SealedServices services;
        AppModel model(services.services());
        // The view is built once and kept throughout. Its texts, header and count therefore have
        // to follow each later change of the model; being right at construction is not enough.
        HistoryView view(model, services.defaults());
        // No repository: the Mercurial words.
        QCOMPARE(view.historyEmptyState()->detail(),
                 QStringLiteral("This repository has no changesets yet."));
        QCOMPARE(view.diffView()->emptyState()->detail(),
                 QStringLiteral("Select a file changed by this changeset."));
        QCOMPARE(view.filesPlaceholder(), QStringLiteral("Select a commit"));
        QVERIFY(!view.changesetHeader());

        AppModelTaskSeam::setSelectedRepository(model,
                                                Repository{QStringLiteral("/tmp/x"), RepositoryKind::git});
        QCOMPARE(view.historyEmptyState()->detail(), QStringLiteral("This repository has no commits yet."));
        QCOMPARE(view.diffView()->emptyState()->detail(),
                 QStringLiteral("Select a file changed by this commit."));

        // An entry without files: header, "No changed files", count 0.
        AppModelTaskSeam::setHistory(model, {entry()});
        model.setSelectedChangeset(entry());
        QVERIFY(view.changesetHeader());
        QCOMPARE(view.filesPlaceholder(), QStringLiteral("No changed files"));
        QCOMPARE(view.filesCountLabel()->text(), QStringLiteral("0"));

        // Files kept after the selection was cleared, not those of the diff shown: the count stays, nothing
        // below it.
        AppModelTaskSeam::setChangesetFiles(model, {{QStringLiteral("a.txt"), FileState::modified}});
        // Clearing the selection leaves the model's file list alone, so the one file is still
        // counted. With no entry selected and the file not part of the diff shown, the column has
        // nothing to list.
        model.setSelectedChangeset(std::nullopt);
        QCOMPARE(view.filesColumn(), HistoryView::FilesColumn::nothing);
        QCOMPARE(view.filesCountLabel()->text(), QStringLiteral("1"));
        QVERIFY(!view.changesetHeader());
    }

    // While a newly chosen repository's first refresh runs its history is unknown, not empty: the column
    // shows the loading view, and "No History" only once a result had no entries.
    void historyLoadsBeforeItSaysNoHistory_data() {
        QTest::addColumn<RepositoryKind>("kind");
        QTest::addColumn<bool>("hasCommits");
        QTest::newRow("git") << RepositoryKind::git << true;
        QTest::newRow("mercurial") << RepositoryKind::mercurial << true;
        QTest::newRow("git without commits") << RepositoryKind::git << false;
    }
    // The two checks right after selectRepository see the state before any result. The QTRY line
    // then runs the event loop until the switch is over, and from there exactly one of list and
    // empty state may be visible, depending on whether there are commits. The window has to be
    // shown first, since isVisible() is false inside a hidden one.
    void historyLoadsBeforeItSaysNoHistory() {
        QFETCH(RepositoryKind, kind);
        QFETCH(bool, hasCommits);
        test::ScratchRepository repository(kind);
        if (hasCommits) {
            repository.write(QStringLiteral("a.txt"), "one\n");
            repository.commitAll(QStringLiteral("First"));
        }
        test::SealedServices services;
        AppModel model(services.services());
        model.setTab(WorkspaceTab::history);
        HistoryView view(model, services.defaults());
        view.resize(1100, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        LoadingView* loading = view.historyLoadingView();
        // The refresh's result cannot arrive before the event loop turns again.
        model.selectRepository(repository.repository());
        QVERIFY(loading->isVisible());
        QVERIFY(!view.historyEmptyState()->isVisible());

        QTRY_VERIFY(!model.isSwitchingRepository());
        QVERIFY(!loading->isVisible());
        QCOMPARE(view.historyList()->isVisible(), hasCommits);
        QCOMPARE(view.historyEmptyState()->isVisible(), !hasCommits);
    }

    // However narrow the workspace and wherever the dividers are dragged, every column keeps its bounds
    // and the diff pane stays whole inside the view, its settings menu included.
    void columnsKeepTheirWidths() {
        test::SealedServices services;
        AppModel model(services.services());
        HistoryView view(model, services.defaults());
        view.resize(700, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSplitter* outer = view.outerSplitter();
        QSplitter* detail = view.detailSplitter();
        // Handle 1 lies between the first and the second widget; QSplitter keeps handle 0 hidden.
        // A distance of 1000 asks for more than the columns allow either way, so the resulting
        // width is the splitter's limit and not the place of the mouse.
        const auto drag = [](QSplitter* split, int dx) {
            QSplitterHandle* handle = split->handle(1);
            QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(0, 10));
            QTest::mouseMove(handle, QPoint(dx, 10));
            QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(dx, 10));
        };
        drag(outer, 1000);
        drag(detail, 1000);
        // With no room to spare, dragging right leaves the first two columns at 290 and 150.
        // Together with the 270 of the diff pane that is 710, more than the 700 asked for, so the
        // pane's right edge is compared with the view's actual width.
        QCOMPARE(outer->widget(0)->width(), 290);
        QCOMPARE(detail->widget(0)->width(), 150);
        QCOMPARE(view.diffView()->width(), 270);
        QCOMPARE(view.diffView()->mapTo(&view, QPoint(view.diffView()->width(), 0)).x(), view.width());

        view.resize(1600, 500);
        QTRY_COMPARE(view.width(), 1600);
        drag(outer, 1000);
        drag(detail, 1000);
        // Here the columns stop at their own maximum, not for lack of room: 480 + 360 + 270 is
        // 1110, well within 1600.
        QCOMPARE(outer->widget(0)->width(), 480);
        QCOMPARE(detail->widget(0)->width(), 360);
        drag(outer, -1000);
        drag(detail, -1000);
        // QSplitter lets a child collapse to zero by default. Stopping at 290 and 150 shows that a
        // far drag to the left cannot make these columns vanish.
        QCOMPARE(outer->widget(0)->width(), 290);
        QCOMPARE(detail->widget(0)->width(), 150);
    }

    // Moving the selection with the keyboard loads that entry's files, as a click does, so the file
    // list and the diff never belong to another entry than the header.
    void keyboardSelectionLoadsTheEntry() {
        test::ScratchRepository repository(RepositoryKind::git);
        repository.write(QStringLiteral("first.txt"), "one\n");
        repository.commitAll(QStringLiteral("First"));
        // The second commit gets two files, so its file list has a row for the Down key to move
        // to, and its count differs from the first commit's single file.
        repository.write(QStringLiteral("second.txt"), "two\n");
        repository.write(QStringLiteral("third.txt"), "three\n");
        repository.commitAll(QStringLiteral("Second"));

        test::SealedServices services;
        AppModel model(services.services());
        AppModelTaskSeam::setSelectedRepository(model, repository.repository());
        model.setTab(WorkspaceTab::history);
        model.refresh();
        QTRY_COMPARE(model.history().size(), 2);
        QTRY_VERIFY(!model.isBusy());

        HistoryView view(model, services.defaults());
        view.resize(1100, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        HistoryList* list = view.historyList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        QTRY_COMPARE(model.changesetFiles().size(), 2);
        QCOMPARE(model.selectedChangeset()->summary, QStringLiteral("Second"));

        list->setFocus();
        // The newest entry is in row 0, so Down goes to the older commit. The model's selection
        // changes within the key press and is compared at once, while files and diff are loaded
        // afterwards and have to be waited for.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(model.selectedChangeset()->summary, QStringLiteral("First"));
        QTRY_COMPARE(model.changesetFiles(),
                     (QList<WorkingFile>{{QStringLiteral("first.txt"), FileState::added}}));
        QTRY_VERIFY(model.diff().text.contains("+one"));
        QCOMPARE(view.changesetHeader()->headingLabel()->text(), QStringLiteral("First"));

        // The files list likewise: a key press shows the diff of the file it moves to.
        QTest::keyClick(list, Qt::Key_Up);
        QTRY_COMPARE(model.changesetFiles().size(), 2);
        // Once the files are loaded the first one is selected without another key press. Waiting
        // for that gives the Down key below a known row to start from.
        QTRY_COMPARE(model.selectedChangesetFile(),
                     std::optional<WorkingFile>(model.changesetFiles().first()));
        ChangesetFilesList* files = view.filesList();
        // The list must already hold the files of "Second". Built for "First" it would have a
        // single row, and the Down key would have nowhere to go.
        QCOMPARE(files->builtFor()->summary, QStringLiteral("Second"));
        files->setFocus();
        QTest::keyClick(files, Qt::Key_Down);
        QCOMPARE(model.selectedChangesetFile(), std::optional<WorkingFile>(model.changesetFiles()[1]));
        QTRY_VERIFY(model.diff().text.contains(model.changesetFiles()[1].path));
    }

    // A comparison shows its files under their count, and choosing one, again too after scrolling away,
    // brings its rows to the top of the diff pane, in either layout; the pane's title stays "Comparison".
    void comparisonListsItsFilesAndShowsTheChosenOne() {
        QString text;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            text += QStringLiteral("diff --git a/%1 b/%1\n--- a/%1\n+++ b/%1\n@@ -1,40 +1,40 @@\n").arg(name);
            for (int line = 1; line <= 40; ++line)
                text += (line == 20 ? QStringLiteral("-line 20\n+changed\n")
                                    : QStringLiteral(" line %1\n").arg(line));
        }
        const PresentedDiffDocument comparison(text, DiffFileRows::always);
        QCOMPARE(comparison.files.size(), 3);
        test::SealedServices services;
        AppModel model(services.services());
        AppModelTaskSeam::setSelectedRepository(model,
                                                Repository{QStringLiteral("/tmp/x"), RepositoryKind::git});
        model.setTab(WorkspaceTab::history);
        HistoryView view(model, services.defaults());
        view.resize(1100, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // As the comparison's success step leaves the model.
        AppModelTaskSeam::setChangesetFiles(model, comparison.files);
        AppModelTaskSeam::setDiff(model, comparison);

        QCOMPARE(view.filesColumn(), HistoryView::FilesColumn::list);
        QCOMPARE(view.filesCountLabel()->text(), QStringLiteral("3"));
        ChangesetFilesList* list = view.filesList();
        QVERIFY(list->isVisible());
        QCOMPARE(list->model()->rowCount(), 3);
        QCOMPARE(list->model()->index(1, 0).data().toString(), QStringLiteral("b.txt"));

        // Finds the row at which the given file starts, counting from 0. Split rows hold indexes
        // into unifiedLines, so both layouts look up the line's kind there. seen grows only on
        // file rows: for file 1 the first match compares 0 with 1 and goes on, the second compares
        // 1 with 1 and returns. The result is -1 if there is no such file, and the expected scroll
        // value then turns negative and cannot match.
        const auto fileRow = [&comparison](int file, bool split) {
            int seen = 0;
            const qsizetype rows = split ? comparison.splitLines.size() : comparison.unifiedLines.size();
            for (qsizetype row = 0; row < rows; ++row) {
                // A file row stands on both sides of its split row; a row with no left side is an addition.
                const std::optional<qsizetype> left = split ? comparison.splitLines[row].left : row;
                if (left && comparison.unifiedLines[*left].kind == DiffLineKind::file && seen++ == file)
                    return qint64(row);
            }
            return qint64(-1);
        };
        QScrollBar* unified = view.diffView()->unifiedView()->verticalScrollBar();
        QScrollBar* split = view.diffView()->splitView()->verticalScrollBar();
        const auto click = [list](int row) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(row, 0)).center());
        };
        click(1);
        QCOMPARE(model.selectedChangesetFile()->path, QStringLiteral("b.txt"));
        QCOMPARE(unified->value(), qRound(DiffMetrics::rowHeight * qreal(fileRow(1, false))));
        // Guards against an empty success: a pane that never scrolled would stand at 0.
        QVERIFY(unified->value() > 0);
        // A file is selected now, but without an entry its path does not become the title.
        QCOMPARE(view.diffView()->title(), QStringLiteral("Comparison"));

        unified->setValue(0);
        // Row 1 is already current, so this click changes no selection. The pane has to react to
        // the click itself to scroll back.
        click(1);
        QCOMPARE(unified->value(), qRound(DiffMetrics::rowHeight * qreal(fileRow(1, false))));

        view.diffView()->selectLayout(DiffLayout::split);
        click(2);
        QCOMPARE(split->value(), qRound(DiffMetrics::rowHeight * qreal(fileRow(2, true))));
        QVERIFY(split->value() > 0);
    }

    void showingTheTabReloadsTheSelectedEntry() {
        test::ScratchRepository repository(RepositoryKind::git);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.commitAll(QStringLiteral("Only"));
        test::SealedServices services;
        AppModel model(services.services());
        AppModelTaskSeam::setSelectedRepository(model, repository.repository());
        model.refresh();
        QTRY_COMPARE(model.history().size(), 1);
        QTRY_VERIFY(!model.isBusy());
        // The entry is selected before the History tab is open. The files are still empty once the
        // view exists, so it is opening the tab and showing the view that has to start the load.
        model.setSelectedChangeset(model.history().first());
        HistoryView view(model, services.defaults());
        QVERIFY(model.changesetFiles().isEmpty());
        // The window shows this view for the History tab only.
        model.setTab(WorkspaceTab::history);
        view.show();
        // An error ends the wait as well, so a failed load reports its own message instead of a
        // bare timeout. value_or gives the message something to read when there is no error.
        QTRY_VERIFY(!model.changesetFiles().isEmpty() || model.presentedError());
        QVERIFY2(!model.presentedError(),
                 qPrintable(model.presentedError().value_or(PresentedError{}).message));
        QCOMPARE(model.changesetFiles(), (QList<WorkingFile>{{QStringLiteral("a.txt"), FileState::added}}));
        QCOMPARE(view.filesColumn(), HistoryView::FilesColumn::list);
    }
};

// The include below has to follow the class: Q_OBJECT is used in a source file here, and the
// generated code needs the complete definition.
QTEST_MAIN(HistoryViewTest)
#include "tst_HistoryView.moc"
