/*
 * Builds the diff pane and decides which of its stacked pages is on show. Model signals, a stored
 * layout change and setDocument all end in refresh, which derives title, menu and page afresh from
 * the model, the stored layout and shownDocument. The choice itself is made in content, so refresh
 * only carries it out. Both row layouts are filled when a document arrives, whichever is on show,
 * and choosing a layout merely writes the stored value, whose change signal then brings the pane
 * round.
 */
#include "ui/diff/DiffView.h"

#include "platform/UserDefaults.h"
#include "state/AppModel.h"
#include "ui/diff/DiffMetrics.h"
#include "ui/diff/ImageFilePreview.h"
#include "ui/diff/SplitDiff.h"
#include "ui/diff/UnifiedDiff.h"
#include "ui/platform/WindowPlacement.h"
#include "ui/style/AppButtonAppearance.h"
#include "ui/style/Symbols.h"
#include "ui/style/SystemColors.h"
#include "ui/style/TextStyles.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/EmptyState.h"
#include "ui/widgets/LoadingView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tandril {

// The model decodes a preview no larger than the box this pane draws it in.
static_assert(ImageFilePreview::maximumBox == AppModel::previewBoxPoints);

DiffView::DiffView(AppModel& appModel, UserDefaults& store, const QString& placeholder, QWidget* parent)
    : QWidget(parent)
    , model(appModel)
    , defaults(store)
    , shownDocument(PresentedDiffDocument::empty())
    , header(new QWidget(this))
    , fileIcon(new QLabel(header))
    , titleLabel(new ElidedLabel(header))
    , settingsButton(new QToolButton(header))
    , menu(new QMenu(this))
    , stack(new QStackedWidget(this))
    , preview(new ImageFilePreview(stack))
    , loading(new LoadingView(tr("Loading Diff…"), stack))
    , empty(new EmptyState(QStringLiteral("Nothing Selected"), QStringLiteral("doc.text.magnifyingglass"),
                           placeholder, stack))
    , rawText(new QPlainTextEdit(stack))
    , unified(new UnifiedDiff(stack))
    , split(new SplitDiff(stack)) {
    // The title takes the header's stretch, so a long path is what gives way while the icon and
    // the button keep their size.
    titleLabel->setFont(TextStyles::callout(QFont::Medium));

    settingsButton->setAutoRaise(true);
    settingsButton->setPopupMode(QToolButton::InstantPopup);
    settingsButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    settingsButton->setText(tr("Diff Settings"));
    settingsButton->setAccessibleName(tr("Diff Settings"));
    settingsButton->setToolTip(tr("Diff Settings"));
    // A button with a menu in instant popup mode draws a small arrow; the style sheet removes it
    // so that the gear stands alone.
    settingsButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    settingsButton->setMenu(menu);
    WindowPlacement::placeMenuUnderOnShow(menu, settingsButton);
    settingsButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 0, 12, 0);
    headerLayout->setSpacing(8);
    headerLayout->addWidget(fileIcon);
    headerLayout->addWidget(titleLabel, 1);
    headerLayout->addWidget(settingsButton);
    header->setFixedHeight(38);
    AppToolbarBackgroundModifier::apply(header, defaults);
    tintHeader();
    // The background is applied before the first tint, because the tint is read from the header's
    // own palette. From here on the filter repeats the tint when that palette changes.
    header->installEventFilter(this);

    rawText->setReadOnly(true);
    rawText->setFrameShape(QFrame::NoFrame);
    rawText->setLineWrapMode(QPlainTextEdit::NoWrap);
    rawText->setFont(TextStyles::monospaced(DiffMetrics::fontSize));
    rawText->document()->setDocumentMargin(12);
    rawText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    // Pages are switched by pointer in refresh, not by index, so their order here carries no
    // meaning.
    for (QWidget* page : std::initializer_list<QWidget*>{preview, loading, empty, rawText, unified, split})
        stack->addWidget(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(new Divider(Qt::Horizontal, this));
    layout->addWidget(stack, 1);

    // These signals feed title or content. The braced list deduces a single member pointer type,
    // so a signal with another signature needs a connect of its own.
    for (auto signal : {&AppModel::previewImageChanged, &AppModel::showDiffLoadingIndicatorChanged,
                        &AppModel::tabChanged, &AppModel::selectedFileChanged,
                        &AppModel::selectedChangesetFileChanged, &AppModel::selectedChangesetChanged})
        connect(&model, signal, this, &DiffView::refresh);
    // The store reports changes of other keys too; only the layout's key concerns this pane. A
    // layout chosen in another pane on the same store arrives here as well.
    connect(&defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == diffLayoutKey)
            refresh();
    });
    // The signals report later changes only, so the state that already holds is shown once by
    // hand.
    refresh();
}

// The document is kept before refresh runs, since title and content read it. The split rows name
// their sides by index into the unified lines, so both lists must come from the same document.
void DiffView::setDocument(const PresentedDiffDocument& document) {
    shownDocument = document;
    unified->setLines(document.unifiedLines);
    split->setRows(document.splitLines, document.unifiedLines);
    refresh();
}

// Looks the file's row up separately in each layout, because the same file stands at different row
// numbers in them. Both are scrolled, the hidden one too, so a later switch of layout still shows
// the file.
void DiffView::revealFile(qsizetype file) {
    // The n-th file row of either layout is the n-th file's, for a document made with a row for each.
    const auto nthFileRow = [file](const auto& rows, const auto& isFileRow) -> std::optional<qint64> {
        qsizetype seen = 0;
        for (qsizetype row = 0; row < rows.size(); ++row) {
            // The counter moves on file rows only, as the test before it cuts the expression
            // short. With file rows at 0 and 40 and file 1, row 0 compares 0 with 1 and counts on,
            // then row 40 compares 1 with 1 and is returned. A negative or too large index matches
            // no row.
            if (isFileRow(rows[row]) && seen++ == file)
                return row;
        }
        return std::nullopt;
    };
    if (const auto row = nthFileRow(shownDocument.unifiedLines, [](const PresentedDiffLine& line) {
            return line.kind == DiffLineKind::file;
        }))
        unified->scrollToRow(*row);
    // A split row holds indices, not lines: the kind is found through the left index, which is
    // tested first because a row with an empty left side has none.
    if (const auto row = nthFileRow(shownDocument.splitLines, [this](const SplitDiffLine& line) {
            return line.left && shownDocument.unifiedLines.at(*line.left).kind == DiffLineKind::file;
        }))
        split->scrollToRow(*row);
}

// Two fallbacks meet here: with nothing stored the raw value of unified is parsed, and a stored
// string that parses to no layout falls to the outer one.
DiffLayout DiffView::layout() const {
    return fromRawValue<DiffLayout>(defaults.string(diffLayoutKey).value_or(rawValue(DiffLayout::unified)))
        .value_or(DiffLayout::unified);
}

// Nothing is switched here. The handler connected to the store's change signal refreshes the
// menu's checkmark and the page.
void DiffView::selectLayout(DiffLayout chosen) {
    defaults.setString(diffLayoutKey, rawValue(chosen));
}

QString DiffView::title() const {
    if (model.tab() == WorkspaceTab::changes)
        return model.selectedFile() ? model.selectedFile()->path : QStringLiteral("Diff");
    // Without an entry the pane shows a comparison whole, whichever of its files is chosen in the list; with
    // no comparison either (no history yet, a read that failed) it shows nothing and names nothing.
    if (!model.selectedChangeset())
        return shownDocument.text.isEmpty() ? QStringLiteral("Diff") : QStringLiteral("Comparison");
    // Within an entry a chosen file's path goes before the entry's summary, which is left for when
    // no file is chosen.
    if (model.selectedChangesetFile())
        return model.selectedChangesetFile()->path;
    return model.selectedChangeset()->summary;
}

// The order of the tests is the precedence. An image wins even while a diff loads, and loading
// hides the document still held from before. Text without parsed rows falls to the raw editor, and
// the stored layout counts only once there are rows to lay out.
DiffView::Content DiffView::content() const {
    if (model.previewImage())
        return Content::preview;
    if (model.showDiffLoadingIndicator())
        return Content::loading;
    if (shownDocument.text.isEmpty())
        return Content::empty;
    if (shownDocument.unifiedLines.isEmpty())
        return Content::rawText;
    return layout() == DiffLayout::split ? Content::split : Content::unified;
}

// Rebuilt from nothing at each refresh, so the checkmark always follows the stored layout and no
// state is kept in the actions.
void DiffView::updateMenu() {
    menu->clear();
    menu->addSection(tr("Diff Display"));
    const DiffLayout current = layout();
    for (DiffLayout candidate : allCases<DiffLayout>()) {
        // The candidate is captured by value, since the loop variable is gone by the time an entry
        // is chosen.
        QAction* action =
            menu->addAction(rawValue(candidate), this, [this, candidate] { selectLayout(candidate); });
        if (candidate == current)
            action->setIcon(
                Symbols::icon(QStringLiteral("checkmark"), SystemColors::primaryLabel(palette())));
    }
}

void DiffView::tintHeader() {
    const QColor tint = SystemColors::secondaryLabel(header->palette());
    // The colour is drawn into the pixmap, so a palette change needs a new one rather than a
    // repaint.
    fileIcon->setPixmap(Symbols::pixmap(QStringLiteral("doc.text"), 16, tint, devicePixelRatioF()));
    settingsButton->setIcon(Symbols::icon(QStringLiteral("gearshape"), tint));
}

bool DiffView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header && event->type() == QEvent::PaletteChange)
        tintHeader();
    // The event is passed on after the tint, so the header still handles its own palette change.
    return QWidget::eventFilter(watched, event);
}

// May be called at any time and repeatedly: it reads the current state and keeps none of its own.
// The page is worked out once, so that the clearing of the raw text and the switch below agree.
void DiffView::refresh() {
    titleLabel->setText(title());
    updateMenu();
    const Content shown = content();
    // The raw text's editor keeps a layout of every line it holds: it holds none while it is not shown.
    if (shown != Content::rawText && !rawText->document()->isEmpty())
        rawText->clear();
    switch (shown) {
    // Content is preview only while the model holds an image, which is what lets the optional be
    // dereferenced here.
    case Content::preview:
        preview->setImage(model.previewImage()->image, model.previewImage()->size);
        stack->setCurrentWidget(preview);
        break;
    case Content::loading:
        stack->setCurrentWidget(loading);
        break;
    case Content::empty:
        stack->setCurrentWidget(empty);
        break;
    case Content::rawText:
        // Setting the text again would drop the reader's selection and scroll position, and
        // refresh also runs for signals that leave the text alone, so equal text is left in place.
        if (rawText->toPlainText() != shownDocument.text)
            rawText->setPlainText(shownDocument.text);
        stack->setCurrentWidget(rawText);
        break;
    case Content::unified:
        stack->setCurrentWidget(unified);
        break;
    case Content::split:
        stack->setCurrentWidget(split);
        break;
    }
}

} // namespace tandril
