#pragma once

#include "state/AppModel.h"
#include "state/AppServices.h"
#include "support/FakePlatform.h"

#include <QColor>
#include <QSize>
#include <QTemporaryDir>

#include <memory>

namespace tandril::test {

// Services for a model under test: a user defaults store over an INI file in a temporary folder.
class SealedServices {
public:
    SealedServices();

    QString defaultsFile() const;
    // A fresh store over the same file, as the next launch would see it.
    std::shared_ptr<UserDefaults> reopenDefaults() const;
    const AppServices& services() const { return value; }
    UserDefaults& defaults() const { return *value.defaults; }

    // The desktop stand-ins the model is handed; the open command is a path in the temporary folder where
    // a test may write a script.
    FakeWorkspace& workspace() const { return *fakeWorkspace; }
    FakeBundle& bundle() const { return *fakeBundle; }
    FakePasteboards& pasteboards() const { return *fakePasteboards; }
    FakeServices& systemServices() const { return *fakeServices; }
    FakeAppleScript& appleScript() const { return *fakeAppleScript; }
    QString openCommand() const { return value.openCommand; }

private:
    QTemporaryDir folder;
    AppServices value;
    std::shared_ptr<FakeWorkspace> fakeWorkspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeBundle> fakeBundle = std::make_shared<FakeBundle>();
    std::shared_ptr<FakePasteboards> fakePasteboards = std::make_shared<FakePasteboards>();
    std::shared_ptr<FakeServices> fakeServices = std::make_shared<FakeServices>();
    std::shared_ptr<FakeAppleScript> fakeAppleScript = std::make_shared<FakeAppleScript>();
};

// A shell script that stands in for a tool; tests point GIT or HG at it. "$DIR" in the body names the
// script's own folder.
class ScriptTool {
public:
    explicit ScriptTool(const QByteArray& body);

    QString executable() const;
    QString filePath(const QString& name) const { return folder.filePath(name); }

private:
    QTemporaryDir folder;
};

// Holds every command back until the gate is opened, then runs the real tool. Each run records its
// process id, so a test can see that a cancelled child was terminated.
class GatedTool : public ScriptTool {
public:
    explicit GatedTool(const QString& realToolName);

    void open() const;
    void close() const;
    QList<qint64> startedProcesses() const;
};

// Runs the real tool, except that once armed, the first listing of the command ("status", "diff-tree") is
// read at once and handed back only when released: a refresh that started before an operation then ends
// after the operation's own.
class HeldListing : public ScriptTool {
public:
    explicit HeldListing(const QString& realToolName, const QString& command = QStringLiteral("status"));
    ~HeldListing();

    void arm() const;
    // The held listing has been read.
    bool isHolding() const;
    void release() const;
};

// A PNG image of one colour, as a file in a repository holds it. Small on disk whatever its size, as a
// photograph's file never is, but decoded whole it takes width × height × 4 bytes.
QByteArray pngImage(const QSize& size, QColor colour = Qt::blue);

// Whether a process with this id still runs (a finished child that nobody reaped counts as gone).
bool processIsRunning(qint64 pid);

} // namespace tandril::test
