/*
 * Settings pane for choosing the button appearance, with a preview of a secondary and a primary
 * button. The stored default is the single source of truth: a click only writes it, and the
 * store's change signal leads to update(), which sets the radio buttons and the description from
 * it. Showing the pane also replaces a stored value that matches no known appearance.
 */
#include "ui/settings/AppearanceSettingsView.h"

#include "platform/UserDefaults.h"
#include "ui/style/AppButtonAppearance.h"
#include "ui/style/ButtonAppearance.h"
#include "ui/style/TextStyles.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tandril {

AppearanceSettingsView::AppearanceSettingsView(UserDefaults& store, QWidget* parent)
    : GroupedForm(parent)
    , defaults(store)
    , options(new QButtonGroup(this))
    , descriptionText(new FormText(QString(), TextStyles::callout(), FormText::Color::secondary))
    , secondaryButton(new QPushButton(tr("Secondary")))
    , primaryButton(new QPushButton(tr("Primary"))) {
    // The picker's title only names the group for assistive technology.
    auto* picker = new QWidget;
    picker->setAccessibleName(tr("Style"));
    auto* pickerLayout = new QVBoxLayout(picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    // One option per look, in case order, titled with its raw value as it is.
    for (const ButtonAppearance appearance : allCases<ButtonAppearance>()) {
        auto* radio = new QRadioButton(rawValue(appearance));
        // The id is the enum value itself, so the click handler can cast it back and update() can
        // compare against it.
        options->addButton(radio, int(appearance));
        pickerLayout->addWidget(radio);
    }
    addSection(tr("Button Appearance"))->addRow(picker);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 8);
    buttons->setSpacing(12);
    buttons->addStretch(1);
    for (QPushButton* button : {secondaryButton, primaryButton}) {
        // In a dialog, push buttons are auto-default, and Return could then press a preview
        // button.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    AppButtonAppearanceModifier::apply(secondaryButton, AppButtonProminence::secondary, defaults);
    AppButtonAppearanceModifier::apply(primaryButton, AppButtonProminence::primary, defaults);
    auto* preview = new QVBoxLayout;
    preview->setSpacing(12);
    preview->addWidget(descriptionText);
    preview->addLayout(buttons);
    addSection(tr("Preview"))->addRow(preview);

    // idClicked follows clicks, not setChecked(), so update() cannot trigger another write from
    // here.
    connect(options, &QButtonGroup::idClicked, this, [this](int index) {
        defaults.setString(buttonAppearanceKey, rawValue(ButtonAppearance(index)));
    });
    connect(&defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == buttonAppearanceKey)
            update();
    });
    update();
}

// Null when no option has this id.
QRadioButton* AppearanceSettingsView::option(int index) const {
    return qobject_cast<QRadioButton*>(options->button(index));
}

// Only a stored, unrecognised value is overwritten; an unset key stays unset.
void AppearanceSettingsView::resetUnknownAppearance() {
    const std::optional<QString> stored = defaults.string(buttonAppearanceKey);
    if (stored && !fromRawValue<ButtonAppearance>(*stored))
        defaults.setString(buttonAppearanceKey, rawValue(ButtonAppearance::system));
}

void AppearanceSettingsView::showEvent(QShowEvent* event) {
    GroupedForm::showEvent(event);
    // Shown as a pane: on opening the window with it selected or switching to it, not on un-minimising.
    if (!event->spontaneous())
        resetUnknownAppearance();
}

// An unset key reads as system, but an unknown stored value is returned unchanged.
QString AppearanceSettingsView::appearanceRawValue() const {
    return defaults.string(buttonAppearanceKey).value_or(rawValue(ButtonAppearance::system));
}

// Hides QWidget::update(): calls in this class refresh the controls rather than schedule a
// repaint.
void AppearanceSettingsView::update() {
    const std::optional<ButtonAppearance> chosen = fromRawValue<ButtonAppearance>(appearanceRawValue());
    // An unknown value selects neither option until the pane rewrites it.
    options->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, so exclusivity is off during this
    // loop.
    for (QAbstractButton* button : options->buttons())
        button->setChecked(chosen && options->id(button) == int(*chosen));
    options->setExclusive(true);
    // An empty optional equals no case, so an unknown value gets the system description.
    descriptionText->setText(
        chosen == ButtonAppearance::macOS10_7
            ? QStringLiteral("Lion’s restrained gradients and softly inset borders.")
            : QStringLiteral("Use the controls provided by the current version of macOS."));
}

} // namespace tandril
