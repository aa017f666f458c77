/*
 * Wraps each dialog in a NestedEventLoop and leaves the dialog itself to the implementation's run
 * method. The guard ends only after the answer has been produced.
 */
#include "platform/ModalDialogs.h"

#include "platform/NestedEventLoop.h"

namespace tandril {

ModalDialogs::~ModalDialogs() = default;

AlertResponse ModalDialogs::ask(const AlertRequest& request) {
    const NestedEventLoop loop;
    return runAlert(request);
}

std::optional<QList<QUrl>> ModalDialogs::ask(const OpenPanelRequest& request) {
    const NestedEventLoop loop;
    return runOpenPanel(request);
}

std::optional<QUrl> ModalDialogs::ask(const SavePanelRequest& request) {
    const NestedEventLoop loop;
    return runSavePanel(request);
}

} // namespace tandril
