#pragma once

#include <QString>
#include <QUuid>

namespace tandril {

// An error as the window shows it: an alert with the title, the message and one "OK" button. Every error
// gets a new id, so the same failure twice in a row still shows twice.
struct PresentedError {
    QUuid id;
    QString title;
    QString message;

    static PresentedError make(QString title, QString message) {
        return {QUuid::createUuid(), std::move(title), std::move(message)};
    }

    friend bool operator==(const PresentedError&, const PresentedError&) = default;
};

} // namespace tandril
