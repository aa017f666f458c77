#pragma once

#include "platform/ModalDialogs.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace tandril {

// One alert: the message in bold, the informative text below it, the accessory under both, and the
// buttons in the request's order from the right, the first being the default.
class AlertDialog : public QDialog {
    Q_OBJECT

public:
    explicit AlertDialog(const AlertRequest& request, QWidget* parent = nullptr);

    AlertResponse response() const;
    // For tests: the accessory controls, or none.
    QLineEdit* textField() const { return field; }
    QComboBox* popUp() const { return popUpButton; }
    // Ends the dialog as a press of that button would.
    void press(qsizetype button);

private:
    QLineEdit* field = nullptr;
    QComboBox* popUpButton = nullptr;
    std::optional<qsizetype> pressed;
};

} // namespace tandril
