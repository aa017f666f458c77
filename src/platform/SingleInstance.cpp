/*
 * Settles over the session bus whether this launch runs or yields to a process already there.
 * start() exports this object, claims the name and, when another process holds it, calls that
 * process's Activate with the startup tokens from the environment. In the owner the call arrives
 * at the Activate slot, which drops the tokens and emits activationRequested().
 */
#include "platform/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace tandril {
namespace {

const QString applicationInterface = QStringLiteral("org.freedesktop.Application");

// The startup tokens the launcher handed this process, passed on as the interface asks.
QVariantMap platformData() {
    QVariantMap data;
    // An unset variable reads as empty, so unset and empty ones are both left out; with neither,
    // Activate is sent an empty map.
    if (const QString id = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !id.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), id);
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        data.insert(QStringLiteral("activation-token"), token);
    return data;
}

} // namespace

const QString SingleInstance::busName = QStringLiteral("org.tandril.Tandril");
const QString SingleInstance::objectPath = QStringLiteral("/org/tandril/Tandril");

SingleInstance::SingleInstance(QDBusConnection connection, std::chrono::milliseconds waitForAnswer,
                               QObject* parent)
    : QObject(parent)
    , bus(std::move(connection))
    , patience(waitForAnswer) {}

SingleInstance::~SingleInstance() {
    // Still false when start() was not called, found no bus or failed to register.
    if (exported)
        bus.unregisterObject(objectPath);
}

void SingleInstance::Activate(const QVariantMap& platformData) {
    Q_UNUSED(platformData);
    Q_EMIT activationRequested();
}

SingleInstance::Start SingleInstance::start() {
    if (!bus.isConnected() || !bus.interface())
        return Start::alone;
    // Exported before the name is claimed, so that a launch that finds the name owned finds the owner's
    // answer too.
    exported = bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claimed =
        bus.interface()->registerService(busName, QDBusConnectionInterface::QueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!claimed.isValid())
        return Start::alone;
    // Any other valid answer, such as ServiceQueued, means that another process holds the name.
    if (claimed.value() == QDBusConnectionInterface::ServiceRegistered)
        return Start::first;

    QDBusMessage call =
        QDBusMessage::createMethodCall(busName, objectPath, applicationInterface, QStringLiteral("Activate"));
    call << platformData();
    // The default patience of 3 s is passed as 3000 ms; a timeout comes back as an error message,
    // hence alone.
    const QDBusMessage answer = bus.call(call, QDBus::BlockWithGui, int(patience.count()));
    return answer.type() == QDBusMessage::ReplyMessage ? Start::handedOver : Start::alone;
}

} // namespace tandril
