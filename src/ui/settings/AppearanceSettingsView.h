#pragma once

#include "ui/settings/GroupedForm.h"

class QButtonGroup;
class QPushButton;
class QRadioButton;

namespace tandril {

class FormText;
class UserDefaults;

// The Appearance pane: the button look of "buttonAppearance.v1" as a radio group, with a description and
// two preview buttons that take the look at once.
class AppearanceSettingsView : public GroupedForm {
    Q_OBJECT

public:
    explicit AppearanceSettingsView(UserDefaults& defaults, QWidget* parent = nullptr);

    // Rewrites a stored value that is no known look to the platform look; a known value, or none at all,
    // is left as it is.
    void resetUnknownAppearance();

    QRadioButton* option(int index) const;
    FormText* description() const { return descriptionText; }
    QPushButton* secondaryPreview() const { return secondaryButton; }
    QPushButton* primaryPreview() const { return primaryButton; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The stored value, or the default when there is none.
    QString appearanceRawValue() const;
    void update();

    UserDefaults& defaults;
    QButtonGroup* options;
    FormText* descriptionText;
    QPushButton* secondaryButton;
    QPushButton* primaryButton;
};

} // namespace tandril
