#pragma once

#include <QDialog>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tandril {

class UserDefaults;

// A sheet of the main window: a window-modal dialog of fixed width whose height follows its content,
// holding one vertical stack padded on every side. Cancel, Escape and the window's close button all end
// in dismiss(), which hands the closing to whoever presented the sheet (the main window clears the
// sheet's flag, and closes it for that).
class Sheet : public QDialog {
    Q_OBJECT

public:
    Sheet(int width, int padding, int spacing, QWidget* parent);

    // What closing means to the presenter; without one the sheet just closes.
    void setDismissAction(std::function<void()> action);
    void dismiss();
    // Closes the sheet for its presenter, once the flag is clear: no dismiss action again.
    virtual void closeQuietly();

    void reject() override;

    // The sheets' shared pieces: the title in title-2 semibold, a text in the secondary foreground.
    static QLabel* titleLabel(const QString& text);
    static QLabel* secondaryLabel(const QString& text, const QFont& font);

protected:
    QVBoxLayout* stack() const { return content; }
    // "Cancel" (secondary, Escape), a flexible space, then the confirming button (primary, Return); both
    // in the app button look.
    QHBoxLayout* confirmationRow(QPushButton* cancel, QPushButton* confirm, UserDefaults& defaults);

    void showEvent(QShowEvent* event) override;

private:
    QVBoxLayout* content;
    std::function<void()> dismissAction;
};

} // namespace tandril
