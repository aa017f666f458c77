/*
 * Checks how a diff is laid out, painted, scrolled and copied, in one column (UnifiedDiff) and
 * side by side (SplitDiff). The first tests call the geometry and text functions directly; the
 * later ones give a view its lines, show it, wait until it is exposed and then read scroll ranges,
 * pixels of a grabbed image or the selected text. Rows are 21 pixels high, so row r starts at y =
 * 21 * r and its middle is sampled at 21 * r + 10. A change of row height or of the gutters has to
 * be carried into the numbers here.
 */
#include "ui/ViewFixture.h"
#include "ui/diff/DiffMetrics.h"
#include "ui/diff/SplitDiff.h"
#include "ui/diff/UnifiedDiff.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace tandril;

class DiffRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitPaneNumberAndText_data();
    void splitPaneNumberAndText();
    void paneWidth_data();
    void paneWidth();
    void visibleRows_data();
    void visibleRows();
    void tabsExpandAndMapBack();
    void scrolledViewportPaintsOnlyRowsInSight();
    void homeAndEndGoToFirstAndLastRow_data();
    void homeAndEndGoToFirstAndLastRow();
    void unifiedScrollsSidewaysForLongLines();
    void splitScrollsOnlyWhenNarrow();
    void rowsAreColouredByKind();
    void fileRowsSpanTheRow_data();
    void fileRowsSpanTheRow();
    void dragSelectsAndCopies();
    void splitSelectionStaysOnOneSide();
    void lineNumbersFitTheirGutter_data();
    void lineNumbersFitTheirGutter();
};

// The columns left and right hold the line number expected when the pane of that side asks for the
// same line, and text is what either pane draws.
void DiffRowsTest::splitPaneNumberAndText_data() {
    QTest::addColumn<std::optional<PresentedDiffLine>>("line");
    QTest::addColumn<std::optional<qint64>>("left");
    QTest::addColumn<std::optional<qint64>>("right");
    QTest::addColumn<QString>("text");
    using Line = std::optional<PresentedDiffLine>;
    using Number = std::optional<qint64>;
    // After an insertion old and new numbers differ: each pane names its own file's line.
    QTest::newRow("context") << Line(diffLine(3, DiffLineKind::context, " same", 11, 12)) << Number(11)
                             << Number(12) << "same";
    // A line with a single number gives it to whichever side asks: there is no old number here,
    // and left still expects 12.
    QTest::newRow("addition") << Line(diffLine(4, DiffLineKind::addition, "+new", {}, 12)) << Number(12)
                              << Number(12) << "new";
    QTest::newRow("deletion") << Line(diffLine(5, DiffLineKind::deletion, "-old", 9, {})) << Number(9)
                              << Number(9) << "old";
    // Hunk and file rows have no marker, so their first character must stay. The other kinds lose
    // theirs: "+new" is drawn as "new".
    QTest::newRow("hunk keeps its whole header")
        << Line(diffLine(0, DiffLineKind::hunk, "@@ -9,2 +9,3 @@ f()")) << Number() << Number()
        << "@@ -9,2 +9,3 @@ f()";
    QTest::newRow("file row keeps its whole path")
        << Line(diffLine(0, DiffLineKind::file, "src/main.cpp")) << Number() << Number() << "src/main.cpp";
    // Dropping the marker leaves nothing, and a single space stands in for it, as it does for an
    // empty text and an empty side.
    QTest::newRow("marker only") << Line(diffLine(6, DiffLineKind::addition, "+", {}, 4)) << Number(4)
                                 << Number(4) << " ";
    QTest::newRow("empty text") << Line(diffLine(7, DiffLineKind::context, "", 1, 1)) << Number(1)
                                << Number(1) << " ";
    QTest::newRow("empty side") << Line() << Number() << Number() << " ";
}

void DiffRowsTest::splitPaneNumberAndText() {
    QFETCH(std::optional<PresentedDiffLine>, line);
    QFETCH(std::optional<qint64>, left);
    QFETCH(std::optional<qint64>, right);
    QFETCH(QString, text);
    QCOMPARE(SplitDiffPane::number(line, SplitSide::left), left);
    QCOMPARE(SplitDiffPane::number(line, SplitSide::right), right);
    QCOMPARE(SplitDiffPane::text(line), text);
}

void DiffRowsTest::paneWidth_data() {
    QTest::addColumn<qreal>("viewWidth");
    QTest::addColumn<qreal>("pane");
    QTest::addColumn<qreal>("row");
    // Half of 500 less the separator is 249.5, under the minimum of 360, so the pane stays at 360
    // and the row becomes 360 + 1 + 360 = 721, wider than the view.
    QTest::newRow("narrow view") << 500.0 << 360.0 << 721.0;
    QTest::newRow("exactly two minimum panes") << 721.0 << 360.0 << 721.0;
    QTest::newRow("wide view") << 1001.0 << 500.0 << 1001.0;
    // One pixel goes to the separator, so (1000 - 1) / 2 = 499.5: pane widths are not rounded to
    // whole pixels.
    QTest::newRow("even width") << 1000.0 << 499.5 << 1000.0;
}

void DiffRowsTest::paneWidth() {
    QFETCH(qreal, viewWidth);
    QFETCH(qreal, pane);
    QFETCH(qreal, row);
    QCOMPARE(DiffMetrics::splitPaneWidth(viewWidth), pane);
    QCOMPARE(DiffMetrics::splitRowWidth(viewWidth), row);
    // Unified text starts behind two gutters of 51, at 112. A split pane has one gutter, so its
    // text starts at 61.
    QCOMPARE(DiffMetrics::unifiedTextStart, 51.0 + 51.0 + 1.0 + 9.0);
    QCOMPARE(DiffMetrics::splitTextStart, 51.0 + 1.0 + 9.0);
}

void DiffRowsTest::visibleRows_data() {
    QTest::addColumn<qreal>("offset");
    QTest::addColumn<qreal>("height");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    // The range is half open: 420 / 21 = 20 rows are in sight, 0 to 19, and last is 20. The counts
    // are written as qint64 because a streamed value must have exactly the type of its column.
    QTest::newRow("top") << 0.0 << 420.0 << qint64(1000) << qint64(0) << qint64(20);
    // From 10 to 430 the view cuts row 0 at the top and row 20 at the bottom. Both count as
    // visible, so last is 21.
    QTest::newRow("half rows at both edges") << 10.0 << 420.0 << qint64(1000) << qint64(0) << qint64(21);
    // Half a million rows down the result is still exact: the offset divides to row 500000, and
    // 210 / 21 adds ten.
    QTest::newRow("deep") << 21.0 * 500000 << 210.0 << qint64(1000000) << qint64(500000) << qint64(500010);
    // The view would reach row 1015, but last is held to the count of 1000.
    QTest::newRow("past the end") << 21.0 * 995 << 420.0 << qint64(1000) << qint64(995) << qint64(1000);
    QTest::newRow("empty document") << 0.0 << 420.0 << qint64(0) << qint64(0) << qint64(0);
}

void DiffRowsTest::visibleRows() {
    QFETCH(qreal, offset);
    QFETCH(qreal, height);
    QFETCH(qint64, count);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    const auto range = DiffMetrics::visibleRows(offset, height, count);
    QCOMPARE(range.first, first);
    QCOMPARE(range.second, last);
}

void DiffRowsTest::tabsExpandAndMapBack() {
    const QString text = QStringLiteral("+\tx\ty");
    // Tab stops are four columns apart and the marker takes column 0. The first tab fills columns
    // 1 to 3, x stands at 4, the second tab fills 5 to 7 and y stands at 8.
    QCOMPARE(expandedDiffText(text), QStringLiteral("+   x   y"));
    QCOMPARE(originalDiffTextIndex(text, 0), 0);
    QCOMPARE(originalDiffTextIndex(text, 2), 2); // inside the first tab: after it
    // Column 4 is x, which is index 2 in the original after "+" and the tab. An index in the
    // expanded text has to be mapped back like this before the original is cut.
    QCOMPARE(originalDiffTextIndex(text, 4), 2);
    // Column 9 is just past y and maps to the end of the original, so a selection can reach the
    // last character.
    QCOMPARE(originalDiffTextIndex(text, 9), text.size());
}

void DiffRowsTest::scrolledViewportPaintsOnlyRowsInSight() {
    const PresentedDiffDocument document = longDocument(20000);
    UnifiedDiff view;
    view.resize(600, 420);
    view.setLines(document.unifiedLines);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The whole height is known before any row far down was drawn.
    QCOMPARE(view.contentSize().height(), 20000 * 21 + 1);
    view.verticalScrollBar()->setValue(21 * 1000 + 5);
    // repaint() draws at once, so paintedRows() tells of this scroll position and not of an
    // earlier paint.
    view.viewport()->repaint();
    const int visible = view.viewport()->height();
    QCOMPARE(view.paintedRows().first, qint64(1000));
    // Adding 20 before the whole-number division rounds up. With a viewport of 420 the lower edge
    // is at 21425, and 21445 / 21 gives 1021, so the row cut by the edge is included.
    QCOMPARE(view.paintedRows().second, qint64((21 * 1000 + 5 + visible + 20) / 21));
}

void DiffRowsTest::homeAndEndGoToFirstAndLastRow_data() {
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("plain") << Qt::KeyboardModifiers(Qt::NoModifier);
    QTest::newRow("ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void DiffRowsTest::homeAndEndGoToFirstAndLastRow() {
    QFETCH(Qt::KeyboardModifiers, modifiers);
    const PresentedDiffDocument document = longDocument(500);
    UnifiedDiff view;
    view.resize(600, 420);
    view.setLines(document.unifiedLines);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QScrollBar* bar = view.verticalScrollBar();
    // Starting halfway makes End move the bar; Home then has the whole range to go back.
    bar->setValue(bar->maximum() / 2);
    QTest::keyClick(&view, Qt::Key_End, modifiers);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(&view, Qt::Key_Home, modifiers);
    QCOMPARE(bar->value(), 0);
}

void DiffRowsTest::unifiedScrollsSidewaysForLongLines() {
    QList<PresentedDiffLine> lines{
        diffLine(0, DiffLineKind::addition, QLatin1Char('+') + QString(300, u'x'), {}, 1)};
    UnifiedDiff view;
    view.resize(500, 200);
    view.setLines(lines);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Polled, since the range of the bar may settle only after the window is exposed.
    QTRY_VERIFY(view.horizontalScrollBar()->maximum() > 0);
    const QFontMetricsF metrics(DiffRowsView::textFont());
    // The content is as wide as the text start, the whole line with its marker and the padding
    // together, rounded up so that the last character is not cut.
    QCOMPARE(view.contentSize().width(),
             qCeil(DiffMetrics::unifiedTextStart + metrics.horizontalAdvance(lines[0].text.toString()) +
                   DiffMetrics::textPadding));
}

void DiffRowsTest::splitScrollsOnlyWhenNarrow() {
    const QString longText = QLatin1Char(' ') + QString(300, u'x');
    const QList<PresentedDiffLine> lines{diffLine(0, DiffLineKind::context, longText, 1, 1)};
    SplitDiff view;
    // Without a vertical bar the viewport keeps the full width, which the check for 1001 below
    // depends on.
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setRows({{0, 0, 0, false}}, lines);
    view.resize(500, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.paneWidth(), 360.0);
    // The row stays 721 wide, so the bar covers what the viewport cannot show: 221 when that is
    // 500 wide.
    QCOMPARE(view.horizontalScrollBar()->maximum(), 721 - view.viewport()->width());
    view.resize(1001, 200);
    QTRY_COMPARE(view.viewport()->width(), 1001);
    // A long line is cut at its pane's edge: it never widens the rows.
    QCOMPARE(view.paneWidth(), 500.0);
    QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
}

void DiffRowsTest::rowsAreColouredByKind() {
    QList<PresentedDiffLine> lines{
        diffLine(0, DiffLineKind::hunk, "@@ -1 +1 @@"), diffLine(1, DiffLineKind::deletion, "-a", 1, {}),
        diffLine(2, DiffLineKind::addition, "+b", {}, 1), diffLine(3, DiffLineKind::context, " c", 2, 2)};
    UnifiedDiff view;
    view.resize(400, 200);
    view.setLines(lines);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage image = view.viewport()->grab().toImage();
    // Sample the far right of each row, where only the background shows.
    const auto sample = [&](int row) { return image.pixelColor(image.width() - 3, row * 21 + 10); };
    // Channels are compared instead of exact colours, so a tint may change in strength as long as
    // its hue stays.
    QVERIFY(sample(0).blue() > sample(0).green()); // purple
    QVERIFY(sample(1).red() > sample(1).green());  // red
    QVERIFY(sample(2).green() > sample(2).red());  // green
    QCOMPARE(sample(3), QColor(255, 255, 255));    // text background in the light palette
    // Below the last row: the rule, then the window background.
    QCOMPARE(image.pixelColor(image.width() - 3, 4 * 21 + 20), view.palette().color(QPalette::Window));
}

void DiffRowsTest::fileRowsSpanTheRow_data() {
    QTest::addColumn<bool>("split");
    QTest::newRow("unified") << false;
    QTest::newRow("split") << true;
}

// A file row is one band over the gutters, the text and (side by side) the panes' separator: it is a
// line of neither side. The hunk row below it keeps its tinted gutter.
void DiffRowsTest::fileRowsSpanTheRow() {
    QFETCH(bool, split);
    // The document is built from the diff text itself, so the rows come from the parser: row 0 is
    // the first file and row 1 its hunk.
    const PresentedDiffDocument document(
        QStringLiteral("diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1 +1 @@\n-x\n+y\n"
                       "diff --git a/g b/g\n--- a/g\n+++ b/g\n@@ -1 +1 @@\n-z\n+w\n"));
    QCOMPARE(document.unifiedLines.first().kind, DiffLineKind::file);
    std::unique_ptr<DiffRowsView> view;
    if (split) {
        // The two views take their lines in different forms, so each is filled through its own
        // type before the base pointer takes ownership.
        auto* splitView = new SplitDiff;
        splitView->setRows(document.splitLines, document.unifiedLines);
        view.reset(splitView);
    } else {
        auto* unifiedView = new UnifiedDiff;
        unifiedView->setLines(document.unifiedLines);
        view.reset(unifiedView);
    }
    view->resize(900, 300);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    const QImage image = view->viewport()->grab().toImage();
    const auto at = [&](int x, int row) { return image.pixelColor(x, row * 21 + 10); };
    // The far right of the file row gives the reference colour; the gutter and the middle must
    // have the same one.
    const QColor band = at(image.width() - 3, 0);
    QCOMPARE(at(20, 0), band);                // no line-number gutter
    QCOMPARE(at(image.width() / 2, 0), band); // across the split panes' separator
    // On the hunk row the gutter must differ from the text area, which also shows that the equal
    // colours above are particular to the file row.
    QVERIFY(at(20, 1) != at(image.width() - 3, 1));
}

void DiffRowsTest::dragSelectsAndCopies() {
    QList<PresentedDiffLine> lines{diffLine(0, DiffLineKind::context, " first", 1, 1),
                                   diffLine(1, DiffLineKind::addition, "+second", {}, 2),
                                   diffLine(2, DiffLineKind::context, " third", 2, 3)};
    UnifiedDiff view;
    view.resize(500, 200);
    view.setLines(lines);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The font has a fixed pitch, so the width of "0" serves for every column.
    const qreal advance = QFontMetricsF(DiffRowsView::textFont()).horizontalAdvance(QLatin1Char('0'));
    const auto at = [&](int row, int column) {
        return QPoint(qRound(DiffMetrics::unifiedTextStart + advance * column), row * 21 + 10);
    };
    // Column 3 of " first" is just before the "r", and the release before column 3 of " third"
    // leaves " th". The row between is taken whole, with its "+", since the marker is part of
    // unified text.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at(0, 3));
    // The event is built by hand so that it carries the left button as held, which makes the move
    // a drag.
    QMouseEvent move(QEvent::MouseMove, at(2, 3), view.viewport()->mapToGlobal(at(2, 3)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at(2, 3));
    QCOMPARE(view.selectedText(), QStringLiteral("rst\n+second\n th"));
    // The copy goes through the platform's key sequence to the application clipboard and must
    // match selectedText().
    QTest::keySequence(&view, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("rst\n+second\n th"));
}

void DiffRowsTest::splitSelectionStaysOnOneSide() {
    const QList<PresentedDiffLine> lines{diffLine(1, DiffLineKind::deletion, "-old", 1, {}),
                                         diffLine(2, DiffLineKind::addition, "+new", {}, 1),
                                         diffLine(4, DiffLineKind::deletion, "-gone", 3, {}),
                                         diffLine(3, DiffLineKind::context, " both", 2, 2)};
    const QList<SplitDiffLine> rows{{0, 0, 1, false}, {1, 2, std::nullopt, false}, {2, 3, 3, false}};
    SplitDiff view;
    view.resize(900, 200);
    view.setRows(rows, lines);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Past the left pane, the separator and the right gutter: with a 900 pixel viewport, 449.5 + 1
    // + 61 = 511.5, rounded to 512.
    const int right = qRound(view.paneWidth() + 1 + DiffMetrics::splitTextStart);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(right, 10));
    QMouseEvent move(QEvent::MouseMove, QPoint(10, 2 * 21 + 10), QPoint(), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    // The drag ends over the left pane, but the selection stays in the right one; its empty side is skipped.
    QCOMPARE(view.selectedText(), QStringLiteral("new\n"));
    view.selectAll();
    // Selecting everything gives the left side here, though the drag was on the right: "new" is
    // missing and the context line appears once. Markers are not copied from a split pane.
    QCOMPARE(view.selectedText(), QStringLiteral("old\ngone\nboth"));
}

void DiffRowsTest::lineNumbersFitTheirGutter_data() {
    QTest::addColumn<bool>("split");
    QTest::addColumn<qint64>("number");
    // The one row below 100000, and so the one that checks that short files keep the default
    // width.
    QTest::newRow("unified, short file") << false << qint64(999);
    QTest::newRow("unified, a million lines") << false << qint64(1234567);
    QTest::newRow("unified, a billion lines") << false << qint64(123456789);
    QTest::newRow("split, a million lines") << true << qint64(1234567);
}

// The largest number of a document fits its gutter with room before it: a 7-digit number was cut at the
// gutter's leading edge, and the new gutter's number ran into the old one's.
void DiffRowsTest::lineNumbersFitTheirGutter() {
    QFETCH(bool, split);
    QFETCH(qint64, number);
    const QList<PresentedDiffLine> lines{diffLine(0, DiffLineKind::deletion, "-old", number, {}),
                                         diffLine(1, DiffLineKind::addition, "+new", {}, number)};
    std::unique_ptr<DiffRowsView> view;
    qreal textStart = 0;
    if (split) {
        auto* rows = new SplitDiff;
        // The split view puts both lines in a single row; the unified view below gives each its
        // own.
        rows->setRows({{0, 0, 1, false}}, lines);
        textStart = rows->textStart();
        view.reset(rows);
    } else {
        auto* rows = new UnifiedDiff;
        rows->setLines(lines);
        textStart = rows->textStart();
        view.reset(rows);
    }
    const qreal numberWidth =
        QFontMetricsF(DiffRowsView::lineNumberFont()).horizontalAdvance(QString::number(number));
    // Measured with the font the numbers are drawn in. On failure the message gives the width the
    // view chose.
    QVERIFY2(view->lineNumberWidth() >= numberWidth + DiffMetrics::lineNumberTrailingPadding,
             qPrintable(QString::number(view->lineNumberWidth())));
    QCOMPARE(view->gutterWidth(), view->lineNumberWidth() + DiffMetrics::lineNumberTrailingPadding);
    // The text moves right as gutters widen: by two gutters in the unified view, by one in a split
    // pane. Hit testing with the fixed text starts of DiffMetrics suits only the default width.
    QCOMPARE(textStart, (split ? 1 : 2) * view->gutterWidth() + 1.0 + 9.0);
    if (number < 100000)
        QCOMPARE(view->lineNumberWidth(), DiffMetrics::lineNumberWidth);

    // Drawn: the first columns of the gutter hold no ink of the number, on either row.
    view->resize(900, 100);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    const QImage image = view->viewport()->grab().toImage();
    for (int row = 0; row < 2; ++row) {
        const int top = row * 21;
        // The reference is taken for each row, since a deletion and an addition have different
        // gutter colours. In the split view the second pass reads the area below its one row.
        const QRgb background = image.pixel(0, top + 1);
        // Runs from top + 1 to top + 19, clear of the row's first and last pixel lines.
        for (int y = top + 1; y < top + 20; ++y) {
            for (int x = 0; x < 3; ++x)
                QCOMPARE(image.pixel(x, y), background);
        }
    }
}

QTEST_MAIN(DiffRowsTest)
#include "tst_DiffRows.moc"
