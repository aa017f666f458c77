/*
 * Lays out a fixed-width dialog around one vertical stack and leads its ways of closing to one
 * place. A click on the cancel button and reject() both reach dismiss(), which runs the
 * presenter's action if there is one and otherwise closeQuietly(). The height is worked out at
 * each show event, so content belongs in the stack before the sheet is shown.
 */
#include "ui/sheets/Sheet.h"

#include "platform/NestedEventLoop.h"
#include "ui/platform/WindowPlacement.h"
#include "ui/style/AppButtonAppearance.h"
#include "ui/style/SystemColors.h"
#include "ui/style/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tandril {

Sheet::Sheet(int width, int padding, int spacing, QWidget* parent)
    : QDialog(parent)
    , content(new QVBoxLayout(this)) {
    // A sheet is neither minimised nor maximised on its own; it has a title and a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(width);
    content->setContentsMargins(padding, padding, padding, padding);
    content->setSpacing(spacing);
}

void Sheet::setDismissAction(std::function<void()> action) {
    dismissAction = std::move(action);
}

void Sheet::dismiss() {
    if (dismissAction)
        dismissAction();
    else
        closeQuietly();
}

void Sheet::closeQuietly() {
    // Dropped first, so that a dismiss() arriving from here on closes the sheet instead of asking
    // the presenter a second time.
    dismissAction = nullptr;
    hide();
    NestedEventLoop::retire(this);
}

void Sheet::reject() {
    // The base reject() is not called, so hiding the dialog is left to whatever dismiss() runs.
    dismiss();
}

QLabel* Sheet::titleLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setFont(TextStyles::title2(QFont::DemiBold));
    return label;
}

QLabel* Sheet::secondaryLabel(const QString& text, const QFont& font) {
    auto* label = new QLabel(text);
    // Characters such as < and & in the text appear as they are instead of being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette secondary = label->palette();
    secondary.setColor(QPalette::WindowText, SystemColors::secondaryLabel(secondary));
    label->setPalette(secondary);
    return label;
}

QHBoxLayout* Sheet::confirmationRow(QPushButton* cancel, QPushButton* confirm, UserDefaults& defaults) {
    AppButtonAppearanceModifier::apply(cancel, AppButtonProminence::secondary, defaults);
    AppButtonAppearanceModifier::apply(confirm, AppButtonProminence::primary, defaults);
    confirm->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &Sheet::dismiss);
    auto* row = new QHBoxLayout;
    row->addWidget(cancel);
    row->addStretch(1);
    row->addWidget(confirm);
    return row;
}

void Sheet::showEvent(QShowEvent* event) {
    // Return is the confirming button's alone, wherever the focus is; Space still presses a focused one.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // Wrapped labels grow taller as the sheet gets narrower, so the height is asked for at the
    // fixed width; the plain size hint serves a layout without such content.
    QLayout* layout = this->layout();
    setFixedHeight(layout->hasHeightForWidth() ? layout->totalHeightForWidth(width())
                                               : layout->totalSizeHint().height());
    // A spontaneous show comes from the window system, for instance when a minimised window
    // returns; the sheet then stays where it was.
    if (!event->spontaneous())
        WindowPlacement::centreOverItsWindow(this);
    QDialog::showEvent(event);
}

} // namespace tandril
