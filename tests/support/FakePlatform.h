#pragma once

#include "platform/AppleScript.h"
#include "platform/Bundle.h"
#include "platform/Pasteboard.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>

#include <memory>

namespace tandril::test {

// A workspace whose applications, open results and running processes the test sets.
class FakeWorkspace : public Workspace {
public:
    struct OpenRequest {
        QList<QUrl> urls;
        QUrl application;
    };

    QHash<QString, QUrl> installed;      // bundle identifier → application location
    std::optional<QString> openError;    // reported by openURLs' completion
    QList<OpenRequest> opened;           // openURLs calls
    QList<QUrl> openedWithDefault;       // openURL calls
    QList<QList<QUrl>> revealed;         // revealFiles calls
    bool revealSucceeds = true;          // false: no file manager
    bool openSucceeds = true;            // false: no application for the file's type
    QList<RunningApplication> running;   // what runningApplications filters
    QList<RunningApplication> activated; // activate calls
    QStringList lookedUp;                // every identifier asked for, in order
    // Everything is uninstalled after this many look-ups, as when an application goes away between two.
    std::optional<int> lookupsBeforeUninstall;

    std::optional<QUrl> applicationURL(const QString& bundleIdentifier) override;
    void openURLs(const QList<QUrl>& urls, const QUrl& applicationURL, OpenCompletion completion) override;
    bool openURL(const QUrl& url) override;
    bool revealFiles(const QList<QUrl>& urls) override;
    QList<RunningApplication> runningApplications(const QString& bundleIdentifier) override;
    bool activate(const RunningApplication& application) override;
};

// Bundles by path.
class FakeBundle : public Bundle {
public:
    QHash<QString, BundleInfo> bundles;
    std::optional<BundleInfo> open(const QString& path) const override;
};

// A memory pasteboard that can refuse writes.
class FakePasteboard : public MemoryPasteboard {
public:
    bool refusesWrites = false;
    int clearCount = 0;
    void clearContents() override;
    bool writeString(const QString& text) override;
    bool writeURLs(const QList<QUrl>& urls) override;
};

class FakePasteboards : public Pasteboards {
public:
    FakePasteboard generalPasteboard;
    QMap<QString, std::shared_ptr<FakePasteboard>> namedPasteboards;
    bool namedRefuseWrites = false;

    Pasteboard& general() override { return generalPasteboard; }
    Pasteboard& named(const QString& name) override;
};

class FakeServices : public Services {
public:
    struct Request {
        QString service;
        QList<QUrl> urls; // what the pasteboard held when the service was performed
    };
    bool succeeds = true;
    QList<Request> performed;
    bool perform(const QString& serviceName, Pasteboard& pasteboard) override;
};

class FakeAppleScript : public AppleScript {
public:
    Result result;
    QStringList sources;
    Result run(const QString& source) override;
};

} // namespace tandril::test
