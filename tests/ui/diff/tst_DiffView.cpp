/*
 * Checks a DiffView built on a fixture's model and defaults: which content, layout and title it
 * settles on, and what it releases. State reaches the view by three routes: documents through
 * setDocument, loading, preview and selection through the model, and the layout through the shared
 * defaults. The checks follow each change directly, with no event loop in between, so the view's
 * answers have to be current when a setter returns. The sizing test needs no view and calls
 * ImageFilePreview's static functions alone.
 */
#include "support/AppModelTaskSeam.h"
#include "ui/ViewFixture.h"
#include "ui/diff/DiffView.h"
#include "ui/diff/ImageFilePreview.h"
#include "ui/widgets/EmptyState.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

using namespace tandril;

class DiffViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void precedence();
    void storedLayout_data();
    void storedLayout();
    void everyPaneFollowsTheLayoutAtOnce();
    void title();
    void previewBox_data();
    void previewBox();
    void lettingGoKeepsNoCopy();
};

// Pins the precedence: preview image over loading indicator over document, with the empty state
// when there is none of them. The indicator and the image cover the document without replacing it,
// so the unified content comes back once both are cleared.
void DiffViewTest::precedence() {
    ViewFixture fixture;
    DiffView view(fixture.model, *fixture.defaults, QStringLiteral("Select a file."));
    QCOMPARE(view.content(), DiffView::Content::empty);
    QCOMPARE(view.emptyState()->title(), QStringLiteral("Nothing Selected"));
    QCOMPARE(view.emptyState()->systemImage(), QStringLiteral("doc.text.magnifyingglass"));
    QCOMPARE(view.emptyState()->detail(), QStringLiteral("Select a file."));

    PresentedDiffDocument message;
    message.text = QStringLiteral("No textual diff is available for this file.");
    view.setDocument(message);
    QCOMPARE(view.content(), DiffView::Content::rawText);
    QCOMPARE(view.rawTextView()->toPlainText(), message.text);

    view.setDocument(longDocument(3));
    QCOMPARE(view.content(), DiffView::Content::unified);
    AppModelTaskSeam::setShowDiffLoadingIndicator(fixture.model, true);
    QCOMPARE(view.content(), DiffView::Content::loading);
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    AppModelTaskSeam::setPreviewImage(fixture.model, ShownPicture{image, image.size()});
    QCOMPARE(view.content(), DiffView::Content::preview);
    AppModelTaskSeam::setPreviewImage(fixture.model, std::nullopt);
    AppModelTaskSeam::setShowDiffLoadingIndicator(fixture.model, false);
    QCOMPARE(view.content(), DiffView::Content::unified);
}

// Matching is exact and case-sensitive: "Split" selects split, while "split" and "Sideways" fall
// back to unified just as an absent value does.
void DiffViewTest::storedLayout_data() {
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<DiffLayout>("layout");
    QTest::newRow("absent") << std::optional<QString>() << DiffLayout::unified;
    QTest::newRow("split") << std::optional<QString>("Split") << DiffLayout::split;
    QTest::newRow("other case") << std::optional<QString>("split") << DiffLayout::unified;
    QTest::newRow("nonsense") << std::optional<QString>("Sideways") << DiffLayout::unified;
}

void DiffViewTest::storedLayout() {
    QFETCH(std::optional<QString>, stored);
    QFETCH(DiffLayout, layout);
    ViewFixture fixture;
    if (stored)
        fixture.defaults->setString(diffLayoutKey, *stored);
    DiffView view(fixture.model, *fixture.defaults, QString());
    QCOMPARE(view.layout(), layout);
    // Exactly one item carries the check mark: the current layout's.
    QList<QAction*> checked;
    // The check mark is the action's icon, not QAction's checked state, so a non-null icon is what
    // counts here. Separators are skipped because they are actions too.
    for (QAction* action : view.settingsMenu()->actions()) {
        if (!action->isSeparator() && !action->icon().isNull())
            checked.append(action);
    }
    QCOMPARE(checked.size(), 1);
    QCOMPARE(checked.first()->text(), rawValue(layout));
    // An unknown value stays stored until a layout is picked.
    QCOMPARE(fixture.defaults->string(diffLayoutKey), stored);
}

// Both views share one defaults object, but only the first one's menu is used. The second has to
// follow the stored value by itself, and before trigger() returns, since no event loop runs ahead
// of the checks.
void DiffViewTest::everyPaneFollowsTheLayoutAtOnce() {
    ViewFixture fixture;
    DiffView changes(fixture.model, *fixture.defaults, QString());
    DiffView history(fixture.model, *fixture.defaults, QString());
    changes.setDocument(longDocument(5));
    history.setDocument(longDocument(5));
    QAction* split = changes.settingsMenu()->actions().last();
    QCOMPARE(split->text(), QStringLiteral("Split"));
    split->trigger();
    QCOMPARE(fixture.defaults->string(diffLayoutKey), std::optional<QString>("Split"));
    QCOMPARE(changes.content(), DiffView::Content::split);
    QCOMPARE(history.content(), DiffView::Content::split);
}

// On the starting tab the title is the selected file's path. On the History tab the entry's file
// wins over its summary, the summary over "Comparison", and "Comparison" needs a document that is
// not empty; otherwise the title is "Diff".
void DiffViewTest::title() {
    ViewFixture fixture;
    DiffView view(fixture.model, *fixture.defaults, QString());
    QCOMPARE(view.title(), QStringLiteral("Diff"));
    AppModelTaskSeam::setSelectedFile(fixture.model,
                                      WorkingFile{QStringLiteral("src/main.c"), FileState::modified});
    QCOMPARE(view.title(), QStringLiteral("src/main.c"));
    fixture.model.setTab(WorkspaceTab::history);
    // Nothing to show on the History tab (no entry, no comparison): the pane names no comparison.
    QCOMPARE(view.title(), QStringLiteral("Diff"));
    view.setDocument(longDocument(3));
    QCOMPARE(view.title(), QStringLiteral("Comparison"));
    view.setDocument(PresentedDiffDocument::empty());
    QCOMPARE(view.title(), QStringLiteral("Diff"));
    view.setDocument(longDocument(3));
    Changeset entry;
    entry.summary = QStringLiteral("Fix the parser");
    fixture.model.setSelectedChangeset(entry);
    QCOMPARE(view.title(), QStringLiteral("Fix the parser"));
    fixture.model.setSelectedChangesetFile(WorkingFile{QStringLiteral("lib/a.c"), FileState::added});
    QCOMPARE(view.title(), QStringLiteral("lib/a.c"));
}

// The expected boxes fit the pane less 64 on each axis, held between 128 and 512: 600 x 400 gives
// 536, capped to 512, and 336; 150 gives 86, raised to 128. The image is then scaled to fit with
// its proportions kept: 16 x 16 grows to 336 x 336, and 2000 x 500 shrinks by 0.256 to 512 x 128.
void DiffViewTest::previewBox_data() {
    QTest::addColumn<QSizeF>("pane");
    QTest::addColumn<QSizeF>("image");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<QSizeF>("drawn");
    QTest::newRow("small icon") << QSizeF(600, 400) << QSizeF(16, 16) << QSizeF(512, 336) << QSizeF(336, 336);
    QTest::newRow("wide photo") << QSizeF(800, 700) << QSizeF(2000, 500) << QSizeF(512, 512)
                                << QSizeF(512, 128);
    QTest::newRow("tiny pane") << QSizeF(150, 150) << QSizeF(10, 10) << QSizeF(128, 128) << QSizeF(128, 128);
    QTest::newRow("huge pane") << QSizeF(1200, 900) << QSizeF(4000, 3000) << QSizeF(512, 512)
                               << QSizeF(512, 384);
}

void DiffViewTest::previewBox() {
    QFETCH(QSizeF, pane);
    QFETCH(QSizeF, image);
    QFETCH(QSizeF, box);
    QFETCH(QSizeF, drawn);
    QCOMPARE(ImageFilePreview::previewBox(pane), box);
    const QRectF rect = ImageFilePreview::imageRect(image, QRectF(QPointF(0, 0), box));
    QCOMPARE(rect.size(), drawn);
    QCOMPARE(rect.center(), QRectF(QPointF(0, 0), box).center());
}

// A pane that shows another document holds no part of the one before: not its text, its rows, nor the
// raw text's editor's own copy of it.
void DiffViewTest::lettingGoKeepsNoCopy() {
    ViewFixture fixture;
    DiffView view(fixture.model, *fixture.defaults, QStringLiteral("Select a file."));
    PresentedDiffDocument message;
    message.text = QStringLiteral("No textual diff is available for this file.");
    view.setDocument(message);
    QCOMPARE(view.content(), DiffView::Content::rawText);
    QString text;
    {
        // Text of its own, not a literal's static data, which no count tracks.
        const PresentedDiffDocument rows(QString::fromUtf8("@@ -1 +1 @@\n-a\n+b\n"));
        // QString copies share their data, so this copy can tell whether somebody else still holds
        // the text. Once rows goes out of scope that can only be the view: isDetached() has to be
        // false while the view shows the document and true after it has moved on.
        text = rows.text;
        view.setDocument(rows);
    }
    QCOMPARE(view.content(), DiffView::Content::unified);
    QVERIFY(view.rawTextView()->document()->isEmpty());
    QVERIFY(!text.isDetached());

    view.setDocument(PresentedDiffDocument::empty());
    QVERIFY(text.isDetached());
}

QTEST_MAIN(DiffViewTest)
#include "tst_DiffView.moc"
