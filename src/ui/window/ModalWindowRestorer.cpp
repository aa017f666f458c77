#include "ui/window/ModalWindowRestorer.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace tandril {
namespace {

// The modal window, then each window it stands over, outwards.
QList<QWidget*> modalChain() {
    QList<QWidget*> chain;
    for (QWidget* window = QApplication::activeModalWidget(); window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
        chain.append(window);
    return chain;
}

} // namespace

void ModalWindowRestorer::install() {
    if (!qApp || qApp->findChild<ModalWindowRestorer*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new ModalWindowRestorer(qApp));
}

bool ModalWindowRestorer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::WindowStateChange || restoring || !watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (window->isWindow() && window->isMinimized() && modalChain().contains(window)) {
        restoring = true;
        // Once the window manager's own step has been handled; every window it minimised is back then.
        QTimer::singleShot(0, this, &ModalWindowRestorer::restore);
    }
    return false;
}

void ModalWindowRestorer::restore() {
    restoring = false;
    const QList<QWidget*> chain = modalChain();
    if (chain.isEmpty())
        return;
    // The outermost first, so that the modal window comes back over the windows it blocks.
    for (auto window = chain.crbegin(); window != chain.crend(); ++window) {
        if ((*window)->isMinimized())
            (*window)->setWindowState((*window)->windowState() & ~Qt::WindowMinimized);
    }
    chain.first()->raise();
    chain.first()->activateWindow();
}

} // namespace tandril
