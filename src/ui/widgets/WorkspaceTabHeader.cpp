/*
 * Draws the tab control and the select-all box and keeps both in step with the model, which alone
 * holds the chosen tab, the files and the ticked paths. A click only calls a setter on the model;
 * the model's change signals then lead to the refresh() methods, which read the state back.
 * Segments work out their badge and selected look from the model whenever they are measured or
 * painted, so they keep no copy that could go stale.
 */
#include "ui/widgets/WorkspaceTabHeader.h"

#include "state/AppModel.h"
#include "ui/style/AppButtonAppearance.h"
#include "ui/style/Marks.h"
#include "ui/style/SystemColors.h"
#include "ui/style/TextStyles.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>

namespace tandril {
namespace {

constexpr int segmentHeight = 20;
constexpr int labelSpacing = 5;

// Shared by sizeHint() and paintEvent(), so the badge is measured in the font it is drawn in.
QFont badgeFont() {
    return TextStyles::caption2(QFont::Medium);
}

} // namespace

WorkspaceTabSegment::WorkspaceTabSegment(AppModel& appModel, WorkspaceTab tab, QWidget* parent)
    : QAbstractButton(parent)
    , model(appModel)
    , segmentTab(tab) {
    // Not checkable, so a click leaves no state in the button; the selected look comes from
    // model.tab().
    setCheckable(false);
    setFixedHeight(segmentHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    // Also when the tab is already shown: the model decides what a repeated choice does.
    connect(this, &QAbstractButton::clicked, this, [this] { model.setTab(segmentTab); });
    refresh();
}

QString WorkspaceTabSegment::badgeText() const {
    if (segmentTab != WorkspaceTab::changes || model.files().isEmpty())
        return {};
    return QString::number(model.files().size());
}

void WorkspaceTabSegment::refresh() {
    const QString badge = badgeText();
    setText(rawValue(segmentTab));
    // The badge is painted, not part of text(), so the count is added to the accessible name, as
    // in "name, 3".
    setAccessibleName(badge.isEmpty() ? rawValue(segmentTab)
                                      : rawValue(segmentTab) + QStringLiteral(", ") + badge);
    setAccessibleDescription(model.tab() == segmentTab ? QStringLiteral("selected") : QString());
    // The badge may have appeared, gone or gained a digit, which changes the size hint; update()
    // alone would keep the old layout.
    updateGeometry();
    update();
}

QSize WorkspaceTabSegment::sizeHint() const {
    int width = fontMetrics().horizontalAdvance(text());
    const QString badge = badgeText();
    // The badge's 5 of spacing and 10 of padding must match paintEvent(). A label 50 wide with a
    // count 7 wide gives 50 + 5 + 7 + 10 = 72, and 88 with the outer 16.
    if (!badge.isEmpty())
        width += labelSpacing + QFontMetrics(badgeFont()).horizontalAdvance(badge) + 10;
    return {width + 16, segmentHeight};
}

void WorkspaceTabSegment::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    // One pixel is kept free at the bottom for the shadow, which is the same shape drawn one
    // lower, before the raised segment covers it.
    const QRectF bounds = QRectF(rect()).adjusted(0, 0, 0, -1);
    if (model.tab() == segmentTab) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 31));
        painter.drawRoundedRect(bounds.translated(0, 1), 5, 5);
        painter.setBrush(SystemColors::controlBackground(colors));
        painter.drawRoundedRect(bounds, 5, 5);
    }
    // The ring is told which surface lies behind it: the raised segment when selected, otherwise
    // the window colour.
    if (Marks::showsFocus(*this))
        Marks::paintFocusRing(painter, rect(), colors,
                              model.tab() == segmentTab ? SystemColors::controlBackground(colors)
                                                        : colors.color(QPalette::Window),
                              5);
    const QString badge = badgeText();
    const QFontMetricsF textMetrics(font());
    const QFontMetricsF badgeMetrics(badgeFont());
    const qreal badgeWidth = badge.isEmpty() ? 0 : badgeMetrics.horizontalAdvance(badge) + 10;
    const qreal labelWidth =
        textMetrics.horizontalAdvance(text()) + (badge.isEmpty() ? 0 : labelSpacing + badgeWidth);
    // Name and badge are centred as one group. In a segment 200 wide, a name of 50 and a badge of
    // 17 make 72, so the name starts at 64 and the badge at 119.
    qreal x = (width() - labelWidth) / 2;
    painter.setPen(SystemColors::primaryLabel(colors));
    painter.drawText(QRectF(x, 0, labelWidth, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (badge.isEmpty())
        return;
    x += textMetrics.horizontalAdvance(text()) + labelSpacing;
    const qreal badgeHeight = badgeMetrics.height() + 2;
    const QRectF capsule(x, (bounds.height() - badgeHeight) / 2, badgeWidth, badgeHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SystemColors::secondaryFill(colors, 0.18));
    // A radius of half the height turns the ends into half circles.
    painter.drawRoundedRect(capsule, badgeHeight / 2, badgeHeight / 2);
    painter.setFont(badgeFont());
    painter.setPen(SystemColors::secondaryLabel(colors));
    painter.drawText(capsule, Qt::AlignCenter, badge);
}

WorkspaceTabPicker::WorkspaceTabPicker(AppModel& appModel, QWidget* parent)
    : QWidget(parent)
    , model(appModel) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    for (WorkspaceTab tab : allCases<WorkspaceTab>()) {
        // Owned by the picker as its parent; the list only keeps pointers for refreshing and
        // lookup.
        auto* segment = new WorkspaceTabSegment(model, tab, this);
        segments.append(segment);
        layout->addWidget(segment);
    }
    const auto refreshSegments = [this] {
        // All segments are refreshed, since a tab change affects the one left as well as the one
        // entered.
        for (WorkspaceTabSegment* segment : segments)
            segment->refresh();
    };
    connect(&model, &AppModel::tabChanged, this, refreshSegments);
    connect(&model, &AppModel::filesChanged, this, refreshSegments);
}

WorkspaceTabSegment* WorkspaceTabPicker::segment(WorkspaceTab tab) const {
    for (WorkspaceTabSegment* candidate : segments) {
        if (candidate->tab() == tab)
            return candidate;
    }
    return nullptr;
}

void WorkspaceTabPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 0.5 pen width, so the outline is not cut off at the widget's edge.
    const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setBrush(SystemColors::secondaryFill(palette(), 0.1));
    painter.setPen(QPen(SystemColors::secondaryFill(palette(), 0.18), 0.5));
    painter.drawRoundedRect(bounds, 6, 6);
}

WorkspaceTabHeader::WorkspaceTabHeader(AppModel& appModel, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , model(appModel)
    , selectAll(new QCheckBox(this))
    , tabPicker(new WorkspaceTabPicker(model, this)) {
    selectAll->setAccessibleName(tr("Select all changed files"));
    selectAll->setToolTip(tr("Select all changed files"));
    // clicked, not toggled: refresh() calls setChecked(), which would emit toggled and write a
    // selection back to the model.
    connect(selectAll, &QCheckBox::clicked, this, [this](bool on) {
        // Stays empty when the box is switched off, which clears the whole selection.
        QSet<QString> paths;
        if (on) {
            for (const WorkingFile& file : model.files())
                paths.insert(file.path);
        }
        model.setSelectedFilePaths(paths);
    });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(8);
    layout->addWidget(selectAll);
    layout->addWidget(tabPicker, 1);
    setFixedHeight(38);
    AppToolbarBackgroundModifier::apply(this, defaults);

    for (auto signal : {&AppModel::tabChanged, &AppModel::filesChanged, &AppModel::selectedFilePathsChanged})
        connect(&model, signal, this, &WorkspaceTabHeader::refresh);
    refresh();
}

bool WorkspaceTabHeader::allTicked(const AppModel& model) {
    // An empty list counts as not ticked, although 0 equals 0. With three files, two ticked paths
    // give false and three give true.
    return !model.files().isEmpty() && model.selectedFilePaths().size() == model.files().size();
}

void WorkspaceTabHeader::refresh() {
    selectAll->setVisible(model.tab() == WorkspaceTab::changes);
    // Also corrects the box after a change made elsewhere, such as a single file being unticked in
    // the list.
    selectAll->setChecked(allTicked(model));
    selectAll->setEnabled(!model.files().isEmpty());
}

} // namespace tandril
