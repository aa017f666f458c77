#pragma once

#include "platform/ModalDialogs.h"
#include "platform/Trash.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>

namespace tandril::test {

// Answers the model's dialogs from a script and records every request. An alert with no answer left
// ends as if closed (no button), and a panel with none is cancelled, so an unexpected dialog cancels
// whatever asked; tests check the recorded requests to see that it was asked at all.
class ScriptedDialogs : public ModalDialogs {
public:
    // Next alert: presses the button at that index, with the text field's text or the pop-up's index.
    void pressButton(qsizetype button, const QString& text = {}, qsizetype selectedItem = 0);
    // Next alert: presses the first button and keeps the accessory's initial value.
    void confirm();
    void cancel() { pressButton(1); }
    void chooseFolders(QList<QUrl> urls) { openAnswers.enqueue(std::move(urls)); }
    void cancelOpenPanel() { openAnswers.enqueue(std::nullopt); }
    void chooseSaveLocation(std::optional<QUrl> url) { saveAnswers.enqueue(std::move(url)); }

    AlertResponse runAlert(const AlertRequest& request) override;
    std::optional<QList<QUrl>> runOpenPanel(const OpenPanelRequest& request) override;
    std::optional<QUrl> runSavePanel(const SavePanelRequest& request) override;

    QList<AlertRequest> alerts;
    QList<OpenPanelRequest> openPanels;
    QList<SavePanelRequest> savePanels;

    // Answers that no dialog has used yet.
    qsizetype unansweredCount() const {
        return alertAnswers.size() + openAnswers.size() + saveAnswers.size();
    }

private:
    QQueue<std::function<AlertResponse(const AlertRequest&)>> alertAnswers;
    QQueue<std::optional<QList<QUrl>>> openAnswers;
    QQueue<std::optional<QUrl>> saveAnswers;
};

// A Trash that refuses the listed paths and otherwise hands over to the system's one, recording what
// it was asked to move.
class RecordingTrash : public Trash {
public:
    void moveToTrash(const QString& path) override;

    QStringList refused;
    QStringList moved;

private:
    SystemTrash system;
};

} // namespace tandril::test
