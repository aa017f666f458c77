#pragma once

#include <QObject>

class QWidget;

namespace tandril {

// A sheet, an alert or a panel blocks the windows under it, so none of them may stay minimised while it
// shows: the application would be out of sight with no window left to bring it back from. Window flags do
// not settle it, since a window manager may offer to minimise any window, and some (openbox) minimise a
// transient window together with the window it belongs to. So while a modal window shows, a window of its
// chain (the modal window and the windows it stands over) that becomes minimised is shown again at once.
class ModalWindowRestorer : public QObject {
    Q_OBJECT

public:
    // Watches every window of the application; installed once, however often it is asked.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ModalWindowRestorer(QObject* parent)
        : QObject(parent) {}

    void restore();

    bool restoring = false;
};

} // namespace tandril
