/*
 * Stands in for the user in modal dialogs: each request is recorded, the dialog is optionally held
 * open in a nested event loop, and the next queued answer of its kind is taken. The Trash here
 * works alike, refusing chosen paths and passing the rest on.
 */
#include "support/ScriptedDialogs.h"

#include "model/Failures.h"
#include "platform/NestedEventLoop.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <utility>

namespace tandril::test {

void ScriptedDialogs::pressButton(qsizetype button, const QString& text, qsizetype selectedItem) {
    alertAnswers.enqueue([=](const AlertRequest&) { return AlertResponse{button, text, selectedItem}; });
}

void ScriptedDialogs::confirm() {
    // The initial text is known only once the alert is asked, which is why the queue holds
    // functions rather than finished responses.
    alertAnswers.enqueue([](const AlertRequest& request) { return AlertResponse{0, request.text, 0}; });
}

bool runNestedLoopUntil(const std::function<bool()>& done, int timeoutMilliseconds) {
    QEventLoop loop;
    const QDeadlineTimer deadline(timeoutMilliseconds);
    bool held = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        held = done();
        if (!held && !deadline.hasExpired())
            return;
        poll.stop();
        // Queued, so that events posted to this thread earlier are delivered before the loop
        // quits.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    poll.start(10);
    loop.exec();
    return held;
}

bool ScriptedDialogs::stayOpen(NestedEventLoop& loop) {
    // Taken out at once, so the condition holds open one dialog only. If it never comes true, the
    // default timeout ends the wait and the dialog answers as scripted.
    const std::function<bool()> closes = std::exchange(openUntil, nullptr);
    if (!closes)
        return true;
    bool closedByView = false;
    loop.closeWith([&closedByView] { closedByView = true; });
    runNestedLoopUntil([&] { return closedByView || closes(); });
    // The callback refers to a local variable and must not outlive this call.
    loop.closeWith(nullptr);
    closedWithTheirView += closedByView ? 1 : 0;
    return !closedByView;
}

AlertResponse ScriptedDialogs::runAlert(const AlertRequest& request, NestedEventLoop& loop) {
    alerts.append(request);
    // A dialog closed by its view leaves its answer in the queue for the next alert.
    if (!stayOpen(loop) || alertAnswers.isEmpty())
        return {};
    return alertAnswers.dequeue()(request);
}

std::optional<QList<QUrl>> ScriptedDialogs::runOpenPanel(const OpenPanelRequest& request,
                                                         NestedEventLoop& loop) {
    openPanels.append(request);
    return stayOpen(loop) && !openAnswers.isEmpty() ? openAnswers.dequeue() : std::nullopt;
}

std::optional<QUrl> ScriptedDialogs::runSavePanel(const SavePanelRequest& request, NestedEventLoop& loop) {
    savePanels.append(request);
    return stayOpen(loop) && !saveAnswers.isEmpty() ? saveAnswers.dequeue() : std::nullopt;
}

void RecordingTrash::moveToTrash(const QString& path) {
    // Thrown before anything is recorded, so refused paths do not appear among the moved ones.
    if (refused.contains(path))
        throw PlatformError(QStringLiteral("Refused to trash %1").arg(path));
    system.moveToTrash(path);
    moved.append(path);
}

} // namespace tandril::test
