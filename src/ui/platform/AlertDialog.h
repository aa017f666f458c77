#pragma once

#include "platform/ModalDialogs.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace tandril {

// One alert: the message in bold with the informative text below it, the accessory under both, and the
// buttons in the request's order from the right, the first being the default. However long the texts, the
// alert fits the screen it opens on: they scroll inside it, selectable, while the accessory and the buttons
// stay in view.
class AlertDialog : public QDialog {
    Q_OBJECT

public:
    explicit AlertDialog(const AlertRequest& request, QWidget* parent = nullptr);

    AlertResponse response() const;
    // For tests: the texts, the accessory controls (or none) and the default button.
    QTextEdit* textView() const { return texts; }
    QLineEdit* textField() const { return field; }
    QComboBox* popUp() const { return popUpButton; }
    QPushButton* defaultButton() const { return firstButton; }
    // Ends the dialog as a press of that button would.
    void press(qsizetype button);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Sizes the texts for the screen: as wide as their widest word allows, as tall as the screen allows.
    void fitToScreen(int widestWord, int widestLine);

    QTextEdit* texts = nullptr;
    QLineEdit* field = nullptr;
    QComboBox* popUpButton = nullptr;
    QPushButton* firstButton = nullptr;
    std::optional<qsizetype> pressed;
};

} // namespace tandril
