#pragma once

#include "ui/settings/GroupedForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tandril {

class AppModel;
class FormWarning;
class UserDefaults;

// The Integrations pane: the external editor (a known application, or a custom application or
// executable with its argument string) and the terminal application, edited in the user defaults store
// that opening things reads. Each time it is shown it first brings the stored choices into a state the
// installed applications allow.
class IntegrationsSettingsView : public GroupedForm {
    Q_OBJECT

public:
    explicit IntegrationsSettingsView(AppModel& model, QWidget* parent = nullptr);

    void normalizeStoredSettings();
    // The editor half: the older setting moved, the selection resolved, empty arguments restored.
    void syncEditorSelection();
    // "Choose…": an open panel for the custom editor's path.
    void chooseEditorPath();

    QComboBox* editorPicker() const { return editors; }
    QLineEdit* pathField() const { return path; }
    QPushButton* chooseButton() const { return choose; }
    QLineEdit* argumentsField() const { return arguments; }
    // The rows shown only for a custom editor, in order: path, arguments, path warning, arguments warning.
    QList<QWidget*> customEditorRows() const {
        return {pathRow, argumentsRow, pathWarningRow, argumentsWarningRow};
    }
    FormWarning* pathWarning() const { return pathProblem; }
    FormWarning* argumentsWarning() const { return argumentsProblem; }
    FormText* helpText() const { return help; }
    QComboBox* terminalPicker() const { return terminals; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The bound settings, with the defaults of their bindings.
    QString selection() const;
    QString customPath() const;
    QString customArguments() const;
    QString terminalBundleIdentifier() const;

    void storedSettingChanged(const QString& key);
    void fillPickers();
    void updateEditor();
    void updatePath();
    void updateArguments();
    void updateTerminal();
    void updateHelpText();

    AppModel& model;
    UserDefaults& defaults;
    QComboBox* editors;
    QLineEdit* path;
    QPushButton* choose;
    QLineEdit* arguments;
    FormWarning* pathProblem;
    FormWarning* argumentsProblem;
    FormText* help;
    QComboBox* terminals;
    QWidget* pathRow;
    QWidget* argumentsRow;
    QWidget* pathWarningRow;
    QWidget* argumentsWarningRow;
};

} // namespace tandril
