/*
 * Opens URLs, shows files and finds or activates applications on a Linux desktop, keeping no state
 * between calls. Lookup and launching go through DesktopApplications; the file manager and running
 * applications are reached with blocking calls on the session bus. Results feed later calls:
 * applicationURL gives the URL that openURLs expects, and runningApplications gives the address
 * that activate calls.
 */
#include "platform/Workspace.h"

#include "platform/DesktopApplications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

namespace tandril {

namespace {

// Milliseconds. The calls below block their thread, so an application that does not answer holds
// the caller for up to five seconds.
constexpr int busTimeout = 5000;

QStringList uriTexts(const QList<QUrl>& urls) {
    QStringList texts;
    for (const QUrl& url : urls)
        texts.append(QString::fromUtf8(url.toEncoded()));
    return texts;
}

// The object path a GApplication exports for its identifier: "com.example.App" → "/com/example/App".
QString applicationObjectPath(const QString& identifier) {
    QString path = QLatin1Char('/') + identifier;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    // D-Bus object paths allow no hyphen, so "org.my-app.Tool" becomes "/org/my_app/Tool".
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

// True only when a normal reply arrives. An error or a timeout comes back as another message type
// and gives false, which sends revealFiles to its fallback.
bool showInFileManager(const QList<QUrl>& urls) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes the URIs and a startup identifier; both arguments must be sent for the call
    // to match its signature.
    call << uriTexts(urls) << QString();
    return bus.call(call, QDBus::Block, busTimeout).type() == QDBusMessage::ReplyMessage;
}

} // namespace

std::optional<QUrl> LinuxWorkspace::applicationURL(const QString& bundleIdentifier) {
    const auto application = DesktopApplications::locate(bundleIdentifier);
    if (!application)
        return std::nullopt;
    return QUrl::fromLocalFile(*application);
}

void LinuxWorkspace::openURLs(const QList<QUrl>& urls, const QUrl& applicationURL,
                              OpenCompletion completion) {
    // The application must be a local file URL, as applicationURL returns; for another scheme
    // nothing is launched and the error text is made here. The completion runs before this method
    // returns, and may be empty.
    const auto error =
        applicationURL.isLocalFile()
            ? DesktopApplications::launch(applicationURL.toLocalFile(), uriTexts(urls))
            : std::optional<QString>(
                  QStringLiteral("The application “%1” cannot be opened.").arg(applicationURL.toString()));
    if (completion)
        completion(error);
}

bool LinuxWorkspace::openURL(const QUrl& url) {
    // launchDefault reports a failure by returning a value, hence the negation.
    return !DesktopApplications::launchDefault(QString::fromUtf8(url.toEncoded()));
}

bool LinuxWorkspace::revealFiles(const QList<QUrl>& urls) {
    // An empty list counts as shown, and no call is made for it.
    if (urls.isEmpty() || showInFileManager(urls))
        return true;
    QStringList tried;
    bool shown = false;
    for (const QUrl& url : urls) {
        // The containing folder, not the file, is opened: /a/x.txt and /a/y.txt both give /a,
        // which is tried once, even if it failed.
        const QString folder = QFileInfo(url.toLocalFile()).absolutePath();
        if (tried.contains(folder))
            continue;
        tried.append(folder);
        // openURL stands first so that it runs for each folder. With shown on the left, the first
        // success would skip the rest.
        shown = openURL(QUrl::fromLocalFile(folder)) || shown;
    }
    return shown;
}

QList<RunningApplication> LinuxWorkspace::runningApplications(const QString& bundleIdentifier) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bundleIdentifier.isEmpty() || !bus.interface())
        return {};
    // The owner is the connection's unique name, such as ":1.42", and the list holds at most one
    // entry. Calling that name later reaches this same process or fails; it never starts a new
    // one.
    const auto owner = bus.interface()->serviceOwner(bundleIdentifier);
    if (!owner.isValid())
        return {};
    return {RunningApplication{bundleIdentifier, owner.value()}};
}

bool LinuxWorkspace::activate(const RunningApplication& application) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        application.address, applicationObjectPath(application.bundleIdentifier),
        QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
    // Activate requires its platform data argument even when there is nothing to pass.
    call << QVariantMap();
    return bus.call(call, QDBus::Block, busTimeout).type() == QDBusMessage::ReplyMessage;
}

} // namespace tandril
