#include "ui/widgets/PresentedErrorAlert.h"

#include "ui/platform/AlertDialog.h"

namespace tandril::PresentedErrorAlert {

AlertRequest request(const PresentedError& error) {
    AlertRequest alert;
    alert.messageText = error.title;
    alert.informativeText = error.message;
    alert.buttons = {QStringLiteral("OK")};
    // A failure: Linux desktops show errors with the warning icon, never the information one.
    alert.style = AlertRequest::Style::warning;
    return alert;
}

AlertDialog* create(const PresentedError& error, QWidget* parent) {
    auto* dialog = new AlertDialog(request(error), parent);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

} // namespace tandril::PresentedErrorAlert
