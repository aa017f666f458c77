/*
 * Matches one alert to what read() returns, using the error's id stored on the alert to tell
 * whether it already shows. An alert the user finishes writes none back, while one taken down by
 * close() writes nothing.
 */
#include "ui/widgets/ErrorAlertPresenter.h"

#include "platform/NestedEventLoop.h"
#include "ui/platform/AlertDialog.h"
#include "ui/widgets/PresentedErrorAlert.h"

#include <QWidget>

namespace tandril {

ErrorAlertPresenter::ErrorAlertPresenter(QWidget* hostWidget, Read readBinding, Write writeBinding)
    : QObject(hostWidget)
    , host(hostWidget)
    , read(std::move(readBinding))
    , write(std::move(writeBinding)) {}

AlertDialog* ErrorAlertPresenter::shownAlert() const {
    return alert;
}

void ErrorAlertPresenter::close() {
    if (!alert)
        return;
    AlertDialog* closing = alert;
    alert = nullptr;
    // Must precede closing->close(), whose finished signal would otherwise write none into the
    // binding.
    closing->disconnect(this);
    closing->close();
    NestedEventLoop::retire(closing);
}

void ErrorAlertPresenter::update() {
    const std::optional<PresentedError> error = read();
    if (!error) {
        close();
        return;
    }
    if (alert && alert->property("errorId").toUuid() == error->id)
        return;
    close();
    alert = PresentedErrorAlert::create(*error, host->window());
    alert->setProperty("errorId", error->id);
    connect(alert, &QDialog::finished, this, [this] {
        NestedEventLoop::retire(alert);
        // Cleared before the write, so an update() set off by it finds no alert to close.
        alert = nullptr;
        write(std::nullopt);
    });
    alert->open();
}

} // namespace tandril
