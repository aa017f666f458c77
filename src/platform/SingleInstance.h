#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>

namespace tandril {

// One Tandril per user and desktop, through the session bus as the desktop's applications do it: the first
// to start owns the name busName and answers org.freedesktop.Application's Activate at objectPath; a later
// launch asks the owner to come forward and ends before it reads or writes anything stored, so that two
// processes never write one repository list. A launch whose owner does not answer within the patience
// starts normally and waits in the bus's queue for the name, which it owns once the silent one has gone.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    static const QString busName;
    static const QString objectPath;

    enum class Start {
        // This process owns the name: it runs, and answers later launches.
        first,
        // A running Tandril answered: it comes forward, and this process ends.
        handedOver,
        // No bus, or an owner that did not answer: this process runs as if it were the only one.
        alone,
    };

    explicit SingleInstance(QDBusConnection bus, std::chrono::milliseconds patience = std::chrono::seconds(3),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Claims the name, or hands this launch to its owner. Runs a local event loop while it waits, so that
    // it may be asked on the thread that answers.
    Start start();

Q_SIGNALS:
    // A later launch asked this one to come forward.
    void activationRequested();

public Q_SLOTS:
    // What the bus sees at objectPath: the one method of the desktop's application interface that a program
    // without arguments or actions has. platformData carries the launch's startup token; the window comes
    // forward as far as the window system lets a running program's window come forward.
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);

private:
    QDBusConnection bus;
    std::chrono::milliseconds patience;
    bool exported = false;
};

} // namespace tandril
