/*
 * Builds a centred placeholder from a symbol, a title and a detail text, held in the middle by
 * equal stretches above and below. The symbol's pixmap and the detail's colour are computed from
 * the palette, so changeEvent has to renew both when it changes.
 */
#include "ui/widgets/EmptyState.h"

#include "ui/style/Symbols.h"
#include "ui/style/SystemColors.h"
#include "ui/style/TextStyles.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace tandril {
namespace {

constexpr int symbolSize = 36;

void setSecondary(QLabel* label) {
    QPalette colors = label->palette();
    // The colour comes from the parent's palette because the label's own WindowText is overwritten
    // here; reading it back would start the next call from an already altered colour.
    colors.setColor(QPalette::WindowText, SystemColors::secondaryLabel(label->parentWidget()->palette()));
    label->setPalette(colors);
}

} // namespace

EmptyState::EmptyState(const QString& title, const QString& systemImage, const QString& detail,
                       QWidget* parent)
    : QWidget(parent)
    , symbol(systemImage)
    , symbolLabel(new QLabel(this))
    , titleLabel(new QLabel(title, this))
    , detailLabel(new QLabel(detail, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(10);
    layout->addStretch(1);
    for (QLabel* label : {symbolLabel, titleLabel, detailLabel}) {
        label->setAlignment(Qt::AlignCenter);
        // Plain text keeps a name containing something like "<b>" from being read as markup.
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    layout->addStretch(1);
    titleLabel->setFont(TextStyles::headline());
    detailLabel->setFont(TextStyles::callout());
    detailLabel->setWordWrap(true);
    setSecondary(detailLabel);
    updateSymbol();
}

QString EmptyState::title() const {
    return titleLabel->text();
}

QString EmptyState::detail() const {
    return detailLabel->text();
}

void EmptyState::setTitle(const QString& title) {
    titleLabel->setText(title);
}

void EmptyState::setDetail(const QString& detail) {
    detailLabel->setText(detail);
}

void EmptyState::updateSymbol() {
    symbolLabel->setPixmap(
        Symbols::pixmap(symbol, symbolSize, SystemColors::secondaryLabel(palette()), devicePixelRatioF()));
}

void EmptyState::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateSymbol();
        // This changes only the label's palette, not this widget's, so it does not set off another
        // round.
        setSecondary(detailLabel);
    }
}

} // namespace tandril
