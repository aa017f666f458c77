#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tandril {

class AppModel;
class UserDefaults;

// The commit message (summary and description, both bound to AppModel) and the button that commits
// the ticked files; Ctrl+Return presses it while it is enabled.
class CommitBox : public QWidget {
    Q_OBJECT

public:
    CommitBox(AppModel& model, UserDefaults& defaults, QWidget* parent = nullptr);

    static QString commitButtonTitle(qsizetype tickedCount);

    QLineEdit* summaryField() const { return summary; }
    QPlainTextEdit* descriptionEditor() const { return description; }
    QPushButton* commitButton() const { return button; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void styleDescription();

    AppModel& model;
    QLineEdit* summary;
    QPlainTextEdit* description;
    QPushButton* button;
};

} // namespace tandril
