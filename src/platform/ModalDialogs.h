#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QObject;

namespace tandril {

// An application-modal alert: a message, informative text, an optional control under the texts and its
// buttons in order (the first is the default one).
struct AlertRequest {
    enum class Style { unset, informational, warning };
    enum class Accessory { none, textField, popUp };

    QString messageText;
    QString informativeText;
    Style style = Style::unset;
    Accessory accessory = Accessory::none;
    // The text field's initial text.
    QString text;
    // The pop-up's items; the first is selected when it opens.
    QStringList items;
    QStringList buttons;
};

// How the alert ended: the index of the pressed button (a closed window counts as none) and the
// accessory's value at that moment.
struct AlertResponse {
    std::optional<qsizetype> button;
    QString text;
    qsizetype selectedItem = 0;

    bool endedWithFirstButton() const { return button == 0; }
};

struct OpenPanelRequest {
    QString title;
    QString prompt;
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = false;
    // Where the panel starts; empty, or a folder that is not there, starts it in the home folder, never
    // where an earlier panel was left.
    QString directory;
    // The MIME types of the files the panel offers, all under one filter of that name; empty offers
    // every file.
    QStringList allowedMimeTypes;
    QString allowedTypesName;
};

struct SavePanelRequest {
    QString title;
    QString prompt;
    QString proposedName;
    bool canCreateDirectories = true;
    // As for the open panel.
    QString directory;
};

class NestedEventLoop;

// Modal alerts and file panels. Each call blocks the caller's (the main) thread until answered; the
// model asks here and keeps what the answer means to itself. The answer comes out of a nested event loop,
// which every call here runs inside a NestedEventLoop: no view is freed while one is open.
//
// asker: the view that asks, where a view does (a sheet's "Choose…"); the dialog stands over that view's
// window and goes with the view: once the view is retired the dialog closes, answered as cancelled, so
// nothing is chosen for a view that has gone. A view already retired gets no dialog. Without an asker (the
// model's own questions) the dialog stands over the window the user asked from.
class ModalDialogs {
public:
    virtual ~ModalDialogs();

    AlertResponse ask(const AlertRequest& request, QObject* asker = nullptr);
    // No value when cancelled; otherwise the chosen file URLs (possibly none).
    std::optional<QList<QUrl>> ask(const OpenPanelRequest& request, QObject* asker = nullptr);
    // No value when cancelled or when the panel gives no URL.
    std::optional<QUrl> ask(const SavePanelRequest& request, QObject* asker = nullptr);

protected:
    // What each kind of dialog does, for the implementations. loop: the one the dialog runs in; its owner
    // is the asker, and the implementation tells it how to close the dialog early.
    virtual AlertResponse runAlert(const AlertRequest& request, NestedEventLoop& loop) = 0;
    virtual std::optional<QList<QUrl>> runOpenPanel(const OpenPanelRequest& request,
                                                    NestedEventLoop& loop) = 0;
    virtual std::optional<QUrl> runSavePanel(const SavePanelRequest& request, NestedEventLoop& loop) = 0;
};

} // namespace tandril
