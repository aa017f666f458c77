/*
 * Tests the branch picker in two layers: the static functions that split, sort and filter
 * bookmarks, and the popover that shows the result as list rows. The data-driven tests compare
 * complete lists of names in order, so a missing, repeated or misplaced entry fails. The popover
 * tests read rows through its model, and the last one drives a shown window with real key and
 * mouse events. Everything that depends on age is measured from one fixed time, passed as an
 * argument or set as the panel's clock.
 */
#include "ui/toolbar/BranchPickerPopover.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace tandril;

namespace {

// Fixed and in UTC, so neither the day of the run nor a daylight saving change can move an entry
// across the seven-day limit.
const QDateTime now(QDate(2024, 3, 20), QTime(12, 0, 0), Qt::UTC);

Bookmark entry(const QString& name, std::optional<QDateTime> date = std::nullopt, const QString& node = {},
               bool active = false) {
    Bookmark bookmark;
    bookmark.name = name;
    // Without an explicit node, one is derived from the name: "main" gets "main-node". That never
    // equals the "recent-node" used as history below, so undated entries stay undated unless a row
    // asks for a match.
    bookmark.node = node.isEmpty() ? name + QStringLiteral("-node") : node;
    bookmark.date = date;
    bookmark.active = active;
    return bookmark;
}

QStringList names(const QList<BranchPickerEntry>& entries) {
    QStringList result;
    for (const BranchPickerEntry& e : entries)
        result.append(e.bookmark.name);
    return result;
}

// The rows as a person reads them: titles as "# title", entries by name, the no-match text as is.
QStringList shownRows(const BranchPickerListModel& rows) {
    QStringList result;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QString text = rows.index(row).data().toString();
        // Only titles get the prefix. The no-match text goes through the same branch as the
        // entries, so a title and an entry with equal text still differ in the result.
        result.append(rows.kind(row) == BranchPickerListModel::RowKind::title ? QStringLiteral("# ") + text
                                                                              : text);
    }
    return result;
}

} // namespace

class BranchPickerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sectionsAndOrders_data() {
        QTest::addColumn<QList<Bookmark>>("bookmarks");
        QTest::addColumn<QStringList>("defaults");
        QTest::addColumn<QStringList>("recent");
        QTest::addColumn<QStringList>("other");

        // This is 13 March 12:00:00. An entry at that second is still recent, and one at 11:59:59
        // belongs to the others.
        const QDateTime cutoff = now.addDays(-7);
        QTest::newRow("seven days to the second is recent, one second more is not")
            << QList<Bookmark>{entry("edge", cutoff), entry("older", cutoff.addSecs(-1))} << QStringList{}
            << QStringList{"edge"} << QStringList{"older"};
        // "main" is dated an hour before the fixed time and would lead the recent section if the
        // default branch weren't taken out first.
        QTest::newRow("default branch only in its own section, however recent")
            << QList<Bookmark>{entry("topic", now.addDays(-1)), entry("main", now.addSecs(-3600))}
            << QStringList{"main"} << QStringList{"topic"} << QStringList{};
        // "b" and "a" share a date and are listed in that order, so sorting ties by name would
        // swap them and fail.
        QTest::newRow("recent: later first, equal dates keep their order; future counts as recent")
            << QList<Bookmark>{entry("b", now.addDays(-2)), entry("a", now.addDays(-2)),
                               entry("c", now.addDays(-1)), entry("future", now.addDays(3))}
            << QStringList{} << QStringList{"future", "c", "b", "a"} << QStringList{};
        // "old10" comes before "old2" in the input, and plain text comparison would keep it there.
        // The expected order needs digits compared as numbers, 2 before 10, both among equal dates
        // and among undated names.
        QTest::newRow("other: dated later first, equal dates by name, undated last by Finder order")
            << QList<Bookmark>{entry("z-undated"),
                               entry("old10", now.addDays(-30)),
                               entry("old2", now.addDays(-30)),
                               entry("older", now.addDays(-60)),
                               entry("a-undated10"),
                               entry("a-undated2")}
            << QStringList{} << QStringList{}
            << QStringList{"old2", "old10", "older", "a-undated2", "a-undated10", "z-undated"};
        QTest::newRow("undated entry takes its history entry's date")
            << QList<Bookmark>{entry("dated-by-history", std::nullopt, "recent-node"),
                               entry("not-in-history", std::nullopt, "missing-node")}
            << QStringList{} << QStringList{"dated-by-history"} << QStringList{"not-in-history"};
    }
    void sectionsAndOrders() {
        QFETCH(QList<Bookmark>, bookmarks);
        QFETCH(QStringList, defaults);
        QFETCH(QStringList, recent);
        QFETCH(QStringList, other);
        // A single history entry, dated one day back, serves all rows. Only the last row has a
        // bookmark on its node, so the others are unaffected by it.
        Changeset changeset;
        changeset.node = QStringLiteral("recent-node");
        changeset.date = now.addDays(-1);
        const BranchPickerSections sections =
            BranchPicker::sections(bookmarks, {changeset}, QStringLiteral("main"), QString(), now);
        QCOMPARE(names(sections.defaultEntries), defaults);
        QCOMPARE(names(sections.recentEntries), recent);
        QCOMPARE(names(sections.otherEntries), other);
    }

    // Sorting with an order that breaks these rules is undefined behaviour in the standard
    // library, so the comparison is checked directly and not only through sorted results.
    void sortsBeforeIsAStrictWeakOrder() {
        // Irreflexive and asymmetric across undated, dated and same-named entries, so the sort is sound.
        const QList<BranchPickerEntry> entries{{entry("a"), std::nullopt},
                                               {entry("a"), now},
                                               {entry("b"), now},
                                               {entry("b"), std::nullopt},
                                               {entry("A"), std::nullopt}};
        // All 25 ordered pairs are tried. Both directions may be false, which means a tie, but
        // both may not be true.
        for (const BranchPickerEntry& x : entries) {
            QVERIFY(!BranchPicker::sortsBefore(x, x));
            for (const BranchPickerEntry& y : entries)
                QVERIFY(!(BranchPicker::sortsBefore(x, y) && BranchPicker::sortsBefore(y, x)));
        }
    }

    void filtering_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("matching");
        // The expected names stand in input order, because filtering only drops entries and
        // doesn't sort them.
        QTest::newRow("white space only shows all")
            << QStringLiteral(" \t\n ") << QStringList{"Feature X", "main", "fix"};
        QTest::newRow("any case, anywhere") << QStringLiteral("EAT") << QStringList{"Feature X"};
        // Trimmed, the filter is "e X", which occurs inside "Feature X". The next row has two
        // inner spaces where the name has one, so it finds nothing.
        QTest::newRow("outer space ignored, inner kept")
            << QStringLiteral("  e X ") << QStringList{"Feature X"};
        QTest::newRow("inner space must match") << QStringLiteral("ure  X") << QStringList{};
    }
    void filtering() {
        QFETCH(QString, filter);
        QFETCH(QStringList, matching);
        const QList<Bookmark> bookmarks{entry("Feature X"), entry("main"), entry("fix")};
        QStringList result;
        for (const Bookmark& bookmark : BranchPicker::filteredBookmarks(bookmarks, filter))
            result.append(bookmark.name);
        QCOMPARE(result, matching);
    }

    void panelShowsSectionsAndTheNoMatchText_data() {
        QTest::addColumn<bool>("isGit");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("git") << true << QString()
                             << QStringList{"# Default Branch", "main", "# Recent Branches", "topic",
                                            "# Other Branches", "stale"};
        // Only "topic" contains an "o". The sections left empty must lose their titles too, not
        // just their entries.
        QTest::newRow("mercurial, filtered past the default")
            << false << QStringLiteral("o") << QStringList{"# Recent Bookmarks", "topic"};
        QTest::newRow("nothing matches")
            << false << QStringLiteral("zzz") << QStringList{"No matching bookmarks"};
        QTest::newRow("nothing matches, git")
            << true << QStringLiteral("zzz") << QStringList{"No matching branches"};
    }
    void panelShowsSectionsAndTheNoMatchText() {
        QFETCH(bool, isGit);
        QFETCH(QString, filter);
        QFETCH(QStringList, rows);
        BranchPickerPopover panel(
            {isGit,
             {entry("stale", now.addDays(-9)), entry("topic", now.addDays(-1)), entry("main")},
             {},
             QStringLiteral("main")},
            {}, {});
        // The clock has to be fixed before the rows are read: "topic" at one day and "stale" at
        // nine are sorted into sections by it. "main" has no date and is placed by its name alone.
        panel.setClock([] { return now; });
        panel.setFilter(filter);
        QCOMPARE(shownRows(*panel.rowsModel()), rows);
        // The button text depends on the kind of repository only, so it must hold even when the
        // filter matches nothing.
        QCOMPARE(panel.createButton()->text(),
                 isGit ? QStringLiteral("New Branch") : QStringLiteral("New Bookmark"));
    }

    void filterTakesTheKeyboardHoverAndChoice() {
        std::optional<Bookmark> chosen;
        int created = 0;
        const Bookmark active = entry("main", now.addDays(-1), {}, true);
        // The callbacks capture the two locals above by reference. Those are declared before the
        // panel and so outlive it. No bookmark is called "dev", which puts the active "main" in
        // the recent section, ahead of the older "topic".
        BranchPickerPopover panel(
            {true, {active, entry("topic", now.addDays(-2))}, {}, QStringLiteral("dev")},
            [&](const Bookmark& bookmark) { chosen = bookmark; }, [&] { ++created; });
        panel.setClock([] { return now; });
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Focus arrives through the event loop after the window is shown, so this retries instead
        // of checking once.
        QTRY_VERIFY(panel.filterField()->hasFocus());
        // Keys go to whichever widget has the focus, not to the field by name, so typing proves
        // that the filter really receives the keyboard.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("top"));
        QCOMPARE(panel.filter(), QStringLiteral("top"));
        QCOMPARE(shownRows(*panel.rowsModel()), (QStringList{"# Recent Branches", "topic"}));
        // Clearing the filter brings "main" back. With "top" still set there would be no row 2 for
        // the steps below.
        panel.setFilter(QString());

        // Rows: title, main, topic. Hover follows the pointer; the active row needs none to be highlighted.
        QListView* list = panel.listView();
        const QRect topicRect = list->visualRect(panel.rowsModel()->index(2));
        // visualRect gives viewport coordinates, so the pointer events must be sent to the
        // viewport and not to the list itself.
        QTest::mouseMove(list->viewport(), topicRect.center());
        QTRY_COMPARE(panel.rowsModel()->hoveredRow(), 2);
        QVERIFY(panel.rowsModel()->index(1).data(BranchPickerListModel::ActiveRole).toBool());

        // The active row can be chosen like any other.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(panel.rowsModel()->index(1)).center());
        QCOMPARE(chosen, std::optional<Bookmark>(active));
        QTest::mouseClick(panel.createButton(), Qt::LeftButton);
        // Counted after both clicks, so choosing a row must not have called the create callback as
        // well.
        QCOMPARE(created, 1);
    }
};

QTEST_MAIN(BranchPickerTest)
#include "tst_BranchPicker.moc"
