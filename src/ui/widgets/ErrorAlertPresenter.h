#pragma once

#include "state/PresentedError.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace tandril {

class AlertDialog;

// Keeps the alert of one error binding in step with it: the bound error is shown over the host's window,
// a newer error replaces the alert, a binding that reads none closes it without an answer, and "OK"
// writes none back. The main window and the clone sheet each hold one.
class ErrorAlertPresenter : public QObject {
    Q_OBJECT

public:
    using Read = std::function<std::optional<PresentedError>()>;
    using Write = std::function<void(std::optional<PresentedError>)>;

    ErrorAlertPresenter(QWidget* host, Read read, Write write);

    // Call whenever the binding may read differently.
    void update();
    // Closes the alert that shows; that is no answer, so nothing is written back.
    void close();
    AlertDialog* shownAlert() const;

private:
    QWidget* host;
    Read read;
    Write write;
    QPointer<AlertDialog> alert;
};

} // namespace tandril
