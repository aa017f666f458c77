/*
 * Lays out and paints settings panes as a scrolling column of headed, rounded boxes. A form places
 * each section above a trailing stretch, and the section's addRow overloads all end in appendRow,
 * which sets the margins and returns the row widget so that a caller can hide it later. Painting
 * reads the same row layout back to decide where hairlines go. The caption and warning types work
 * out their colours again whenever the palette changes.
 */
#include "ui/settings/GroupedForm.h"

#include "ui/style/Symbols.h"
#include "ui/style/SystemColors.h"
#include "ui/style/TextStyles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tandril {
namespace {

// Used for the rows' margins and for the hairlines' inset, so the lines start and end level with
// the row contents.
constexpr int rowHorizontalPadding = 10;
constexpr int rowVerticalPadding = 7;
constexpr int headerSpacing = 6;
constexpr int warningSymbolSize = 12;

// The box lies a little lighter than the window in either appearance, as grouped forms do.
QColor sectionFill(const QPalette& palette) {
    return SystemColors::isDark(palette) ? QColor(255, 255, 255, 14) : QColor(255, 255, 255, 170);
}

} // namespace

FormSection::FormSection(QWidget* parent)
    : QWidget(parent)
    , rows(new QVBoxLayout(this)) {
    rows->setContentsMargins(0, 0, 0, 0);
    // paintEvent draws the hairline into this gap; without it the line would fall on the first
    // pixels of the next row.
    rows->setSpacing(1);
}

QWidget* FormSection::addRow(const QString& title, QWidget* field) {
    auto* layout = new QHBoxLayout;
    layout->addWidget(field, 1);
    return addRow(title, layout);
}

// One expanding control is enough to make the whole group take the spare width: a line edit beside
// a push button grows, while a lone combo box, which has no expand flag, does not.
QWidget* FormSection::addRow(const QString& title, QBoxLayout* fields) {
    auto* label = new QLabel(title);
    label->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout;
    layout->setSpacing(12);
    layout->addWidget(label);
    // A field that does not grow keeps its width at the row's trailing edge.
    bool grows = false;
    for (int index = 0; index < fields->count(); ++index) {
        // Spacers and nested layouts have no widget here, so they neither receive the title nor
        // count towards growing.
        if (QWidget* widget = fields->itemAt(index)->widget()) {
            // Only the first control is tied to the title and takes it as its accessible name;
            // later ones need a name of their own.
            if (!label->buddy()) {
                label->setBuddy(widget);
                widget->setAccessibleName(title);
            }
            grows = grows || (widget->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag);
        }
    }
    if (!grows)
        layout->addStretch(1);
    layout->addLayout(fields, grows ? 1 : 0);
    titles.append(label);
    // Run again for each titled row, because a wider title also moves the fields of the rows
    // before it. With hints of 40 and 75 both get 75, and a third of 60 is raised to 75 too.
    alignTitles();
    return appendRow(layout);
}

void FormSection::alignTitles() {
    int widest = 0;
    for (const QLabel* title : std::as_const(titles))
        widest = qMax(widest, title->sizeHint().width());
    for (QLabel* title : std::as_const(titles))
        title->setMinimumWidth(widest);
}

QWidget* FormSection::addRow(QWidget* content) {
    auto* layout = new QHBoxLayout;
    layout->addWidget(content);
    return appendRow(layout);
}

QWidget* FormSection::addRow(QBoxLayout* content) {
    return appendRow(content);
}

QWidget* FormSection::appendRow(QBoxLayout* content) {
    auto* row = new QWidget(this);
    // Replaces any margins the caller had set on the layout.
    content->setContentsMargins(rowHorizontalPadding, rowVerticalPadding, rowHorizontalPadding,
                                rowVerticalPadding);
    // Makes the row the parent of the widgets in the layout, so callers can pass controls created
    // without a parent.
    row->setLayout(content);
    rows->addWidget(row);
    return row;
}

void FormSection::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen one unit wide is centred on its path. Inset by half a unit, the outline of a box 100
    // wide runs from 0.5 to 99.5 and its stroke covers exactly 0 to 100 instead of being clipped.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(SystemColors::separator(palette()), 1));
    painter.setBrush(sectionFill(palette()));
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);

    // A hairline in the one-point gap between every two rows that are shown.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QWidget* previous = nullptr;
    for (int index = 0; index < rows->count(); ++index) {
        const QWidget* row = rows->itemAt(index)->widget();
        // A hidden row does not become the previous one: with A shown, B hidden and C shown, a
        // single line is drawn, right below A.
        if (!row || row->isHidden())
            continue;
        if (previous) {
            // QRect::bottom() is the last row of pixels inside the rectangle. A row at 0 with
            // height 30 has its bottom at 29, so the line goes to 30 and the next row starts at
            // 31.
            const int y = previous->geometry().bottom() + 1;
            painter.fillRect(QRect(rowHorizontalPadding, y, width() - 2 * rowHorizontalPadding, 1),
                             SystemColors::separator(palette()));
        }
        previous = row;
    }
}

GroupedForm::GroupedForm(QWidget* parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The form is no control of its own: the keyboard goes from field to field, and the form scrolls to show
    // the one it reaches.
    setFocusPolicy(Qt::NoFocus);
    // The content follows the width of the viewport, which lets captions wrap and leaves only
    // vertical scrolling.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    sections = new QVBoxLayout(content);
    sections->setContentsMargins(padding, padding, padding, padding);
    sections->setSpacing(padding);
    // Has to stay the last item, as addSection inserts at count() - 1: the first section goes to
    // index 0, the second to index 1.
    sections->addStretch(1);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
}

FormSection* GroupedForm::addSection(const QString& header) {
    auto* headerLabel = new QLabel(header);
    headerLabel->setTextFormat(Qt::PlainText);
    headerLabel->setFont(TextStyles::headline());
    auto* section = new FormSection;
    auto* group = new QVBoxLayout;
    group->setSpacing(headerSpacing);
    group->addWidget(headerLabel);
    group->addWidget(section);
    // Before the stretch that keeps the sections at the top.
    sections->insertLayout(sections->count() - 1, group);
    return section;
}

FormText::FormText(const QString& text, const QFont& font, Color color, QWidget* parent)
    : QLabel(text, parent)
    , color(color) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(font);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    updateColor();
}

// A caption is usually built without a parent, so ParentChange is what gives it the right colour
// once it lands in a form. The setPalette call in updateColor raises PaletteChange again, but the
// second pass arrives at an equal palette, which raises nothing more, so the recursion ends.
void FormText::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        updateColor();
}

void FormText::updateColor() {
    // Derived from the surrounding palette, never from this label's own, which already holds the result.
    const QPalette around = parentWidget() ? parentWidget()->palette() : QPalette();
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color == Color::red ? SystemColors::named(NamedColor::red, around)
                                                              : SystemColors::secondaryLabel(around));
    setPalette(colors);
}

// The label has no parent yet; adding it to a row gives it an owner.
FormText* formCaption(const QString& text) {
    return new FormText(text, TextStyles::caption(), FormText::Color::secondary);
}

FormWarning::FormWarning(QWidget* parent)
    : QWidget(parent)
    , symbol(new QLabel(this))
    , message(new FormText(QString(), TextStyles::caption(), FormText::Color::red, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(symbol, 0, Qt::AlignTop);
    layout->addWidget(message, 1);
    updateSymbol();
}

void FormWarning::setText(const QString& text) {
    message->setText(text);
}

QString FormWarning::text() const {
    return message->text();
}

// Only the symbol is handled here, because the message is a FormText and follows the palette by
// itself.
void FormWarning::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateSymbol();
}

// The colour and pixel ratio are baked into the pixmap, so it has to be drawn anew when the
// palette changes.
void FormWarning::updateSymbol() {
    symbol->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle"), warningSymbolSize,
                                      SystemColors::named(NamedColor::red, palette()), devicePixelRatioF()));
}

} // namespace tandril
