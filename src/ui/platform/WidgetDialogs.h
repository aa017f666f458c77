#pragma once

#include "platform/ModalDialogs.h"

class QWidget;

namespace tandril {

// The modal dialogs as Qt Widgets: an application-modal dialog with the accessory under the texts, and
// QFileDialog for the panels. Each belongs to the window it was asked from and opens over it: the window
// manager keeps it with that window, and the window's minimising never leaves it out of sight.
class WidgetDialogs : public ModalDialogs {
public:
    // The window a dialog asked by `asker` stands over: the asker's own window; without one (or while
    // that is not shown), the window the user is in, a sheet rather than the window under it; when no
    // window of the program is active, the main window that shows.
    static QWidget* askingWindow(const QObject* asker);

protected:
    AlertResponse runAlert(const AlertRequest& request, NestedEventLoop& loop) override;
    std::optional<QList<QUrl>> runOpenPanel(const OpenPanelRequest& request, NestedEventLoop& loop) override;
    std::optional<QUrl> runSavePanel(const SavePanelRequest& request, NestedEventLoop& loop) override;
};

} // namespace tandril
