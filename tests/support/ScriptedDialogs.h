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
    // The next dialog stays open in a nested event loop, as a real one does, until `closes` holds; what
    // the model and the views do meanwhile runs inside that loop. It then answers as scripted, unless the
    // view that asked went away first: that closes it as a real one closes, cancelled, its answer unused.
    void keepNextOpenUntil(std::function<bool()> closes) { openUntil = std::move(closes); }

    QList<AlertRequest> alerts;
    QList<OpenPanelRequest> openPanels;
    QList<SavePanelRequest> savePanels;
    // Dialogs closed because the view that asked went away.
    qsizetype closedWithTheirView = 0;

    // Answers that no dialog has used yet.
    qsizetype unansweredCount() const {
        return alertAnswers.size() + openAnswers.size() + saveAnswers.size();
    }

protected:
    AlertResponse runAlert(const AlertRequest& request, NestedEventLoop& loop) override;
    std::optional<QList<QUrl>> runOpenPanel(const OpenPanelRequest& request, NestedEventLoop& loop) override;
    std::optional<QUrl> runSavePanel(const SavePanelRequest& request, NestedEventLoop& loop) override;

private:
    // False when the view that asked closed the dialog meanwhile.
    bool stayOpen(NestedEventLoop& loop);

    std::function<bool()> openUntil;
    QQueue<std::function<AlertResponse(const AlertRequest&)>> alertAnswers;
    QQueue<std::optional<QList<QUrl>>> openAnswers;
    QQueue<std::optional<QUrl>> saveAnswers;
};

// Runs a nested event loop, as an open menu, panel or alert does, until `done` holds; it ends one turn
// later, so that what was posted meanwhile (a deferred delete too) has been delivered inside it. False
// when `done` still fails after the timeout.
bool runNestedLoopUntil(const std::function<bool()>& done, int timeoutMilliseconds = 30000);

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
