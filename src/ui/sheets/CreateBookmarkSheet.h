#pragma once

#include "ui/sheets/Sheet.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tandril {

class AppModel;
class UserDefaults;

// Asks for the name of a new branch (Git) or bookmark (Mercurial, and without a repository), hands it to
// the model and closes at once; the operation's failure shows in the main window.
class CreateBookmarkSheet : public Sheet {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 420;

    CreateBookmarkSheet(AppModel& model, UserDefaults& defaults, QWidget* parent = nullptr);

    void create();

    QLabel* title() const { return heading; }
    QLabel* explanation() const { return text; }
    QLineEdit* nameField() const { return name; }
    QPushButton* cancelButton() const { return cancel; }
    QPushButton* createButton() const { return confirm; }

private:
    AppModel& model;
    QLabel* heading;
    QLabel* text;
    QLineEdit* name;
    QPushButton* cancel;
    QPushButton* confirm;
};

} // namespace tandril
