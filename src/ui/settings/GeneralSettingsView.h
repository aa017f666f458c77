#pragma once

#include "ui/settings/GroupedForm.h"

class QLineEdit;

namespace tandril {

class AppModel;

// The General pane: the user name that commits are made with, written through to the model on every
// edit.
class GeneralSettingsView : public GroupedForm {
    Q_OBJECT

public:
    static inline const QString usernamePrompt = QStringLiteral("Ada Lovelace <ada@example.com>");

    explicit GeneralSettingsView(AppModel& model, QWidget* parent = nullptr);

    QLineEdit* usernameField() const { return username; }

private:
    AppModel& model;
    QLineEdit* username;
};

} // namespace tandril
