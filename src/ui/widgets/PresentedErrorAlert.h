#pragma once

#include "platform/ModalDialogs.h"
#include "state/PresentedError.h"

class QWidget;

namespace tandril {

class AlertDialog;

// The alert every published error is shown in: its title and message and one "OK" that does nothing
// more than close it. The main window and the clone sheet both show errors through here.
namespace PresentedErrorAlert {

AlertRequest request(const PresentedError& error);
// A window-modal alert over parent, not yet shown.
AlertDialog* create(const PresentedError& error, QWidget* parent);

} // namespace PresentedErrorAlert
} // namespace tandril
