#pragma once

#include "platform/ModalDialogs.h"

class QWidget;

namespace tandril {

// The modal dialogs as Qt Widgets: an application-modal dialog with the accessory under the texts, and
// QFileDialog for the panels.
class WidgetDialogs : public ModalDialogs {
public:
    // parent: the window the dialogs are centred on; none centres them on the screen.
    explicit WidgetDialogs(QWidget* parent = nullptr);

    AlertResponse runAlert(const AlertRequest& request) override;
    std::optional<QList<QUrl>> runOpenPanel(const OpenPanelRequest& request) override;
    std::optional<QUrl> runSavePanel(const SavePanelRequest& request) override;

private:
    QWidget* parent;
};

} // namespace tandril
