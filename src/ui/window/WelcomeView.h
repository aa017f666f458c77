#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tandril {

class AppModel;
class UserDefaults;

// What the detail column shows while no repository is selected: a greeting and the three ways of
// getting a repository in. The buttons take the chosen button look, the clone button as the primary one.
class WelcomeView : public QWidget {
    Q_OBJECT

public:
    WelcomeView(AppModel& model, UserDefaults& defaults, QWidget* parent = nullptr);

    QPushButton* addButton() const { return addLocal; }
    QPushButton* createButton() const { return create; }
    QPushButton* cloneButton() const { return clone; }
    QLabel* descriptionLabel() const { return description; }

private:
    QPushButton* addLocal;
    QPushButton* create;
    QPushButton* clone;
    QLabel* description;
};

} // namespace tandril
