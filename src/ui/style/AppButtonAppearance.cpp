/*
 * Switches buttons and bars between the platform look and the 10.7 look as the stored setting
 * says. Each modifier is created by apply() as a child of its widget, applies the setting at once
 * and again whenever UserDefaults reports a change of buttonAppearanceKey. For a button it swaps
 * the widget's style between two shared objects; for a bar it sets a palette and paints the
 * background from an event filter, ahead of the bar's own painting.
 */
#include "ui/style/AppButtonAppearance.h"

#include "platform/UserDefaults.h"
#include "ui/style/HistoricalButtonStyle.h"
#include "ui/style/Marks.h"
#include "ui/style/SystemColors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

namespace tandril {
namespace {

// The QPointer turns null if the defaults are destroyed before the widget; the look is then chosen
// as for a setting with no stored value.
ButtonAppearance storedAppearance(const QPointer<UserDefaults>& defaults) {
    return buttonAppearanceFromStored(defaults ? defaults->string(buttonAppearanceKey) : std::nullopt);
}

} // namespace

// Built on first use and shared, because QWidget::setStyle() takes no ownership and the modifier's
// update() compares style pointers. The application object owns it, so the first call must come
// after QApplication exists.
PlatformButtonStyle* PlatformButtonStyle::shared() {
    static PlatformButtonStyle* style = [] {
        auto* created = new PlatformButtonStyle;
        created->setParent(qApp);
        return created;
    }();
    return style;
}

void PlatformButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // Other controls, and options of another type, for which the cast gives null, go to the base
    // style unchanged.
    if (element != CE_PushButton || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    if (buttonProminence(widget) != AppButtonProminence::primary) {
        QProxyStyle::drawControl(element, option, painter, widget);
        Marks::paintButtonFocus(*painter, *button, QRectF(button->rect).adjusted(1, 1, -1, -1),
                                button->palette.color(QPalette::Button));
        return;
    }
    // The option is const, so the accent goes into a copy. A disabled button gets the
    // default-button flag but keeps its own colours.
    QStyleOptionButton accented = *button;
    accented.features |= QStyleOptionButton::DefaultButton;
    if (button->state & State_Enabled) {
        const QColor accent = button->palette.color(QPalette::Highlight);
        accented.palette.setColor(QPalette::Button, accent);
        accented.palette.setColor(QPalette::ButtonText, button->palette.color(QPalette::HighlightedText));
    }
    QProxyStyle::drawControl(element, &accented, painter, widget);
    // Comes last, so that the button's fill does not cover it. The state is the original option's,
    // the fill colour the copy's. The inset of 1 turns 100 by 30 into 98 by 28.
    Marks::paintButtonFocus(*painter, *button, QRectF(button->rect).adjusted(1, 1, -1, -1),
                            accented.palette.color(QPalette::Button));
}

AppButtonAppearanceModifier* AppButtonAppearanceModifier::apply(QAbstractButton* button,
                                                                AppButtonProminence prominence,
                                                                UserDefaults& defaults) {
    return new AppButtonAppearanceModifier(button, prominence, defaults);
}

AppButtonAppearanceModifier::AppButtonAppearanceModifier(QAbstractButton* target,
                                                         AppButtonProminence prominence, UserDefaults& store)
    : QObject(target)
    , button(target)
    , buttonProminence(prominence)
    , defaults(&store) {
    button->setProperty("appButtonProminence", int(prominence));
    // The signal reports changes of any key, so the others are filtered out. With this as context
    // object, the connection ends when the modifier is destroyed with its button.
    connect(&store, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == buttonAppearanceKey)
            update();
    });
    update();
}

ButtonAppearance AppButtonAppearanceModifier::appearance() const {
    return storedAppearance(defaults);
}

void AppButtonAppearanceModifier::update() {
    QStyle* style = appearance() == ButtonAppearance::macOS10_7
                        ? static_cast<QStyle*>(HistoricalButtonStyle::shared())
                        : PlatformButtonStyle::shared();
    // Setting a style makes Qt polish the widget again, so it is skipped when the right one is in
    // place. The two styles may ask for different sizes, hence the word to the layout.
    if (button->style() != style) {
        button->setStyle(style);
        button->updateGeometry();
    }
    button->update();
}

AppToolbarBackgroundModifier* AppToolbarBackgroundModifier::apply(QWidget* bar, UserDefaults& defaults) {
    return new AppToolbarBackgroundModifier(bar, defaults);
}

AppToolbarBackgroundModifier::AppToolbarBackgroundModifier(QWidget* target, UserDefaults& store)
    : QObject(target)
    , bar(target)
    , defaults(&store) {
    // Qt's own fill is turned off because eventFilter() fills the whole bar.
    bar->setAutoFillBackground(false);
    bar->installEventFilter(this);
    connect(&store, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == buttonAppearanceKey)
            update();
    });
    update();
}

void AppToolbarBackgroundModifier::update() {
    if (appearance() != ButtonAppearance::macOS10_7) {
        // Back to the palette the bar inherits.
        bar->setPalette(QPalette());
    } else {
        // The 10.7 gradient is light in a dark palette too, where the bar's white labels would vanish
        // into it: what stands on the bar is drawn in light colours.
        QPalette light = bar->palette();
        // Window holds a single colour, so it gets about the middle of the gradient: between 228
        // and 205 that is 216.5. Roles not set here stay as the bar has them.
        light.setColor(QPalette::Window, QColor(216, 216, 216));
        light.setColor(QPalette::Base, Qt::white);
        light.setColor(QPalette::Button, QColor(239, 239, 239));
        // Set group by group, since setColor() without a group would make disabled text fully
        // black as well. An alpha of 77 out of 255 is about 30 percent. Child widgets inherit
        // these colours unless they set their own.
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            light.setColor(QPalette::Active, role, Qt::black);
            light.setColor(QPalette::Inactive, role, Qt::black);
            light.setColor(QPalette::Disabled, role, QColor(0, 0, 0, 77));
        }
        bar->setPalette(light);
    }
    bar->update();
}

ButtonAppearance AppToolbarBackgroundModifier::appearance() const {
    return storedAppearance(defaults);
}

void AppToolbarBackgroundModifier::paintBarBackground(QPainter& painter, const QRect& rect,
                                                      ButtonAppearance appearance, const QPalette& palette) {
    if (appearance == ButtonAppearance::macOS10_7) {
        // Runs straight down from the rectangle's top to its bottom, so it stretches with the
        // bar's height.
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setColorAt(0.0, QColor::fromRgbF(228 / 255.0f, 228 / 255.0f, 228 / 255.0f));
        gradient.setColorAt(1.0, QColor::fromRgbF(205 / 255.0f, 205 / 255.0f, 205 / 255.0f));
        painter.fillRect(rect, gradient);
    } else {
        painter.fillRect(rect, SystemColors::barMaterial(palette));
    }
}

bool AppToolbarBackgroundModifier::eventFilter(QObject* watched, QEvent* event) {
    // The background goes under whatever the bar then paints itself.
    if (watched == bar && event->type() == QEvent::Paint) {
        // A widget takes one active painter at a time, so this one must be gone before the bar
        // opens its own; the end of the block sees to that. The look is read anew at each paint.
        QPainter painter(bar);
        paintBarBackground(painter, bar->rect(), appearance(), bar->palette());
    }
    // Paint events are passed on too: returning true for them would keep the bar from drawing its
    // own content.
    return QObject::eventFilter(watched, event);
}

} // namespace tandril
