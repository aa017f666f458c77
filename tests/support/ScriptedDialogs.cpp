#include "support/ScriptedDialogs.h"

#include "model/Failures.h"

namespace tandril::test {

void ScriptedDialogs::pressButton(qsizetype button, const QString& text, qsizetype selectedItem) {
    alertAnswers.enqueue([=](const AlertRequest&) { return AlertResponse{button, text, selectedItem}; });
}

void ScriptedDialogs::confirm() {
    alertAnswers.enqueue([](const AlertRequest& request) { return AlertResponse{0, request.text, 0}; });
}

AlertResponse ScriptedDialogs::runAlert(const AlertRequest& request) {
    alerts.append(request);
    if (alertAnswers.isEmpty())
        return {};
    return alertAnswers.dequeue()(request);
}

std::optional<QList<QUrl>> ScriptedDialogs::runOpenPanel(const OpenPanelRequest& request) {
    openPanels.append(request);
    return openAnswers.isEmpty() ? std::nullopt : openAnswers.dequeue();
}

std::optional<QUrl> ScriptedDialogs::runSavePanel(const SavePanelRequest& request) {
    savePanels.append(request);
    return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.dequeue();
}

void RecordingTrash::moveToTrash(const QString& path) {
    if (refused.contains(path))
        throw PlatformError(QStringLiteral("Refused to trash %1").arg(path));
    system.moveToTrash(path);
    moved.append(path);
}

} // namespace tandril::test
