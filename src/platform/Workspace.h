#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tandril {

// A running application as the workspace reports it.
struct RunningApplication {
    QString bundleIdentifier;
    // Where the workspace reaches it; what it holds is the implementation's own.
    QString address;

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// The desktop's applications and file manager.
class Workspace {
public:
    // Called once with the error's description when opening failed, else with no value.
    using OpenCompletion = std::function<void(const std::optional<QString>& error)>;

    virtual ~Workspace() = default;

    // The location of the installed application with that bundle identifier.
    virtual std::optional<QUrl> applicationURL(const QString& bundleIdentifier) = 0;
    // Opens the URLs with the application at applicationURL and brings it to the front.
    virtual void openURLs(const QList<QUrl>& urls, const QUrl& applicationURL, OpenCompletion completion) = 0;
    // Opens the URL with its default application; false when that failed.
    virtual bool openURL(const QUrl& url) = 0;
    // Shows the file manager with the files selected; false when no file manager took them.
    virtual bool revealFiles(const QList<QUrl>& urls) = 0;
    virtual QList<RunningApplication> runningApplications(const QString& bundleIdentifier) = 0;
    // Brings the application to the front; false when it could not be reached.
    virtual bool activate(const RunningApplication& application) = 0;
};

// Desktop entries found and started through GIO; the file manager reached over D-Bus.
//
// A running application is one whose identifier owns its name on the session bus, as a GApplication
// does; activation calls its org.freedesktop.Application interface.
class LinuxWorkspace : public Workspace {
public:
    std::optional<QUrl> applicationURL(const QString& bundleIdentifier) override;
    void openURLs(const QList<QUrl>& urls, const QUrl& applicationURL, OpenCompletion completion) override;
    bool openURL(const QUrl& url) override;
    // org.freedesktop.FileManager1.ShowItems; without a file manager there, the containing folders are
    // opened with the desktop's default application for folders. False when neither happened.
    bool revealFiles(const QList<QUrl>& urls) override;
    QList<RunningApplication> runningApplications(const QString& bundleIdentifier) override;
    bool activate(const RunningApplication& application) override;
};

} // namespace tandril
