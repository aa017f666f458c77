#include "platform/Bundle.h"
#include "platform/Pasteboard.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "support/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace tandril;

namespace {

// Stand-ins for a file manager and a running GApplication on a private session bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Called from the test's thread while ShowItems() runs on the service thread, hence the lock
    // and the returned copy.
    QStringList shown() const {
        QMutexLocker lock(&mutex);
        return uris;
    }

public Q_SLOTS:
    // The export flag used in registerServices() publishes only slots marked Q_SCRIPTABLE, so
    // without the mark a caller would find no such method.
    Q_SCRIPTABLE void ShowItems(const QStringList& items, const QString&) {
        QMutexLocker lock(&mutex);
        uris += items;
    }

private:
    // Mutable so that the const reader can lock it.
    mutable QMutex mutex;
    QStringList uris;
};

class FakeApplication : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    int activations() const {
        QMutexLocker lock(&mutex);
        return count;
    }

public Q_SLOTS:
    // The platform data is ignored; a test only needs to know how often the call arrived.
    Q_SCRIPTABLE void Activate(const QVariantMap&) {
        QMutexLocker lock(&mutex);
        ++count;
    }

private:
    mutable QMutex mutex;
    int count = 0;
};

// Creates missing parent folders first, so callers can name any path below the temporary folder.
void writeFile(const QString& path, const QByteArray& content, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    // Scripts named in an Exec line need the execute permission, or they cannot be started.
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

class tst_LinuxWorkspace : public QObject {
    Q_OBJECT

private:
    QTemporaryDir root;
    std::unique_ptr<test::PrivateBus> bus;
    QThread serviceThread;
    // This and the next pointer stay null unless registerServices() runs; deleting them in
    // cleanupTestCase() works either way.
    FakeFileManager* fileManager = nullptr;
    FakeApplication* ghostty = nullptr;
    QString busAddress;

    QString path(const QString& relative) const { return root.filePath(relative); }
    // A missing log reads as empty text, so a polling comparison simply sees "not yet" until the
    // script has run.
    QString recorded(const QString& name) const {
        QFile file(path(QStringLiteral("log/") + name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Builds the text the recorder script would write. Folder /w with the arguments a and b gives
    // the lines "cwd=/w", "arg=a" and "arg=b", each ended by a line feed.
    static QString record(const QString& folder, const QStringList& arguments) {
        QString text = QStringLiteral("cwd=") + folder + QLatin1Char('\n');
        for (const QString& argument : arguments)
            text += QStringLiteral("arg=") + argument + QLatin1Char('\n');
        return text;
    }
    // The id includes the ".desktop" ending, and extra has to consist of whole lines, as it is
    // appended unchanged.
    void writeEntry(const QString& id, const QString& exec, const QByteArray& extra = {}) {
        writeFile(path(QStringLiteral("data/applications/") + id),
                  "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=" + exec.toUtf8() +
                      "\n" + extra);
    }
    QString recorder() const { return path(QStringLiteral("bin/record")); }

    void startBus() {
        bus = std::make_unique<test::PrivateBus>();
        busAddress = bus->address();
        QVERIFY(!busAddress.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress.toUtf8());
    }

    // Registers the stand-ins on a connection of their own, served by a thread of their own, so that the
    // workspace's blocking calls from this thread are answered.
    void registerServices() {
        // unregisterServices() finds this same connection again through the name "services".
        QDBusConnection services = QDBusConnection::connectToBus(busAddress, QStringLiteral("services"));
        QVERIFY(services.isConnected());
        fileManager = new FakeFileManager;
        ghostty = new FakeApplication;
        // Both objects have no parent, which moveToThread() requires, and are moved before they
        // are registered, so that calls run on the service thread from the first one on.
        fileManager->moveToThread(&serviceThread);
        ghostty->moveToThread(&serviceThread);
        serviceThread.start();
        // Each object is registered before its service name is claimed: a caller that sees the
        // name can then rely on the object being there.
        QVERIFY(services.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), fileManager,
                                        QDBusConnection::ExportScriptableSlots));
        QVERIFY(services.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        QVERIFY(services.registerObject(QStringLiteral("/com/mitchellh/ghostty"), ghostty,
                                        QDBusConnection::ExportScriptableSlots));
        QVERIFY(services.registerService(QStringLiteral("com.mitchellh.ghostty")));
    }

    // Takes the names away first, then the objects behind them. The objects themselves stay alive
    // until cleanupTestCase(), after their thread has stopped.
    void unregisterServices() {
        QDBusConnection services(QStringLiteral("services"));
        services.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        services.unregisterService(QStringLiteral("com.mitchellh.ghostty"));
        services.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        services.unregisterObject(QStringLiteral("/com/mitchellh/ghostty"));
        QDBusConnection::disconnectFromBus(QStringLiteral("services"));
    }

    // Runs the helper and waits up to 30 seconds for it to end. It inherits the environment set in
    // initTestCase(), so it sees the same entries and bus. The process belongs to the test object
    // and stays available for its exit code and output.
    QProcess* runOpen(const QStringList& arguments, const QString& directory = {}) {
        auto* process = new QProcess(this);
        if (!directory.isEmpty())
            process->setWorkingDirectory(directory);
        process->start(QStringLiteral(TANDRIL_OPEN_HELPER), arguments);
        process->waitForFinished(30000);
        return process;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(root.isValid());
        // Every desktop entry, default application and bus the code under test sees is the test's own. GIO
        // reads these once, at its first look-up, so every entry is in place before that.
        qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8());
        // This folder is never created, which hides the applications installed on the machine;
        // noconfig below does the same for their defaults.
        qputenv("XDG_DATA_DIRS", path(QStringLiteral("nodata")).toUtf8());
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", path(QStringLiteral("noconfig")).toUtf8());
        // The first argument names the log and is shifted away; the rest are recorded one per
        // line. The text goes to a ".part" file that is renamed when complete, so a polling test
        // never reads half a log.
        writeFile(
            recorder(),
            "#!/bin/sh\nlog=" + path(QStringLiteral("log")).toUtf8() +
                "/$1\nshift\n{ printf 'cwd=%s\\n' \"$PWD\"; for a; do printf 'arg=%s\\n' \"$a\"; done; } "
                "> \"$log.part\" && mv \"$log.part\" \"$log\"\n",
            true);
        // Writes to its standard streams only after whoever launched it has had time to exit.
        writeFile(path(QStringLiteral("bin/noisy")),
                  "#!/bin/sh\nsleep 1\necho warning >&2\necho output\nexec " + recorder().toUtf8() +
                      " noisy\n",
                  true);
        writeEntry(QStringLiteral("com.example.Noisy.desktop"),
                   path(QStringLiteral("bin/noisy")) + QStringLiteral(" %F"));
        writeEntry(QStringLiteral("code.desktop"), recorder() + QStringLiteral(" code %F"));
        writeEntry(QStringLiteral("sublime_text.desktop"), recorder() + QStringLiteral(" sublime %F"));
        // This entry and the terminal's have no field code for files, so a folder can reach them
        // only as the working directory.
        writeEntry(QStringLiteral("com.mitchellh.ghostty.desktop"), recorder() + QStringLiteral(" ghostty"));
        writeEntry(QStringLiteral("com.apple.Terminal.desktop"), recorder() + QStringLiteral(" terminal"));
        // The entry exists and its program can run, yet applicationURL() has to report nothing for
        // this identifier.
        writeEntry(QStringLiteral("com.macromates.TextMate.desktop"),
                   recorder() + QStringLiteral(" textmate %F"));
        // The entry is valid but bin/gone is never written, which tells a missing program apart
        // from a missing entry.
        writeEntry(QStringLiteral("com.example.Gone.desktop"),
                   path(QStringLiteral("bin/gone")) + QStringLiteral(" %F"));
        writeEntry(QStringLiteral("files.desktop"), recorder() + QStringLiteral(" files %U"),
                   "MimeType=inode/directory;\n");
        // Makes the "files" entry the default for folders, so opening a folder ends up in the log
        // named "files".
        writeFile(path(QStringLiteral("config/mimeapps.list")),
                  "[Default Applications]\ninode/directory=files.desktop\n");
        // A minimal macOS-style bundle: the property list names "editor" as the executable, and
        // the link made below leads from Contents/MacOS/editor to the recorder. The upper-case
        // ending has to be recognised as well.
        writeFile(path(QStringLiteral("Editor.APP/Contents/Info.plist")),
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key>"
                  "<string>editor</string></dict></plist>");
        QDir().mkpath(path(QStringLiteral("Editor.APP/Contents/MacOS")));
        QVERIFY(QFile::link(recorder(), path(QStringLiteral("Editor.APP/Contents/MacOS/editor"))));
        QDir().mkpath(path(QStringLiteral("work/with space/Ünïcode")));
        writeFile(path(QStringLiteral("work/with space/Ünïcode/a 'b'.txt")), "text\n");
        startBus();
    }

    void cleanupTestCase() {
        serviceThread.quit();
        serviceThread.wait();
        delete fileManager;
        delete ghostty;
        bus.reset();
    }

    // Runs before every test function and every data row. An old log left in place could satisfy
    // the next comparison before its application has even started.
    void init() {
        QDir(path(QStringLiteral("log"))).removeRecursively();
        QDir().mkpath(path(QStringLiteral("log")));
    }

    void applicationURL_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("entry");
        // The macOS identifier and the Linux entry have different names, so this row needs a
        // translation and not just an added ending.
        QTest::newRow("known entry") << "com.microsoft.VSCode"
                                     << "code.desktop";
        QTest::newRow("any Sublime Text") << "com.sublimetext.2"
                                          << "sublime_text.desktop";
        QTest::newRow("identifier entry") << "com.mitchellh.ghostty"
                                          << "com.mitchellh.ghostty.desktop";
        QTest::newRow("terminal entry") << "com.apple.Terminal"
                                        << "com.apple.Terminal.desktop";
        QTest::newRow("plain desktop id") << "files"
                                          << "files.desktop";
        QTest::newRow("macOS only") << "com.macromates.TextMate"
                                    << "";
        QTest::newRow("iTerm") << "com.googlecode.iterm2"
                               << "";
        QTest::newRow("program missing") << "com.example.Gone"
                                         << "";
        QTest::newRow("unknown") << "com.example.Missing"
                                 << "";
        // Joined to the applications folder this path would lead back to the existing
        // code.desktop, so the identifier has to be refused for its form and not for want of a
        // file.
        QTest::newRow("not a desktop id") << "../applications/code"
                                          << "";
    }

    void applicationURL() {
        QFETCH(QString, identifier);
        QFETCH(QString, entry);
        LinuxWorkspace workspace;
        const auto url = workspace.applicationURL(identifier);
        if (entry.isEmpty()) {
            QVERIFY(!url);
        } else {
            QVERIFY(url);
            QCOMPARE(url->toLocalFile(), path(QStringLiteral("data/applications/") + entry));
        }
    }

    void openURLsLaunchesTheEntryWithThePaths() {
        LinuxWorkspace workspace;
        const QString file = path(QStringLiteral("work/with space/Ünïcode/a 'b'.txt"));
        const QString folder = path(QStringLiteral("work"));
        // The outer optional tells whether the callback has run, the inner one carries the error
        // text, with no value for success. The check follows directly after the call, so
        // openURLs() must call back before it returns.
        std::optional<std::optional<QString>> outcome;
        workspace.openURLs({QUrl::fromLocalFile(file), QUrl::fromLocalFile(folder)},
                           *workspace.applicationURL(QStringLiteral("com.microsoft.VSCode")),
                           [&](const std::optional<QString>& error) { outcome = error; });
        QVERIFY(outcome);
        QCOMPARE(*outcome, std::nullopt);
        // The path holds a space, quotes and non-ASCII letters and has to arrive as one argument.
        // The application keeps the working directory of this process.
        QTRY_COMPARE(recorded(QStringLiteral("code")), record(QDir::currentPath(), {file, folder}));
    }

    void openURLsReportsAnApplicationThatCannotStart() {
        LinuxWorkspace workspace;
        std::optional<std::optional<QString>> outcome;
        // No such entry is ever written. The failure has to come through the callback, with a text
        // that is not empty.
        workspace.openURLs({QUrl::fromLocalFile(root.path())},
                           QUrl::fromLocalFile(path(QStringLiteral("none.desktop"))),
                           [&](const std::optional<QString>& error) { outcome = error; });
        QVERIFY(outcome && *outcome);
        QVERIFY(!(*outcome)->isEmpty());
    }

    void openURLUsesTheDefaultApplication() {
        LinuxWorkspace workspace;
        const QUrl folder = QUrl::fromLocalFile(path(QStringLiteral("work/with space")));
        QVERIFY(workspace.openURL(folder));
        QTRY_COMPARE(recorded(QStringLiteral("files")), record(QDir::currentPath(), {folder.toLocalFile()}));
    }

    void revealWithoutFileManagerOpensTheContainingFolder() {
        LinuxWorkspace workspace;
        // Nobody on the bus owns the file manager's name yet, so the call falls back to opening
        // the folder that holds the file with its default application.
        QVERIFY(workspace.revealFiles(
            {QUrl::fromLocalFile(path(QStringLiteral("work/with space/Ünïcode/a 'b'.txt")))}));
        const QUrl folder = QUrl::fromLocalFile(path(QStringLiteral("work/with space/Ünïcode")));
        QTRY_COMPARE(recorded(QStringLiteral("files")), record(QDir::currentPath(), {folder.toLocalFile()}));
        // Nothing has claimed the application's bus name at this point, so it counts as not
        // running.
        QVERIFY(workspace.runningApplications(QStringLiteral("com.mitchellh.ghostty")).isEmpty());
        // A folder nothing can open: no application took it, and the caller hears so.
        QVERIFY(!workspace.revealFiles({QUrl::fromLocalFile(path(QStringLiteral("gone/a.txt")))}));
    }

    void revealAndActivationGoOverTheBus() {
        registerServices();
        LinuxWorkspace workspace;
        const QUrl file = QUrl::fromLocalFile(path(QStringLiteral("work/with space/Ünïcode/a 'b'.txt")));
        QVERIFY(workspace.revealFiles({file}));
        // The file manager receives URIs, with the space and the non-ASCII letters
        // percent-encoded. The list is read without polling, so revealFiles() must have had its
        // answer by now.
        QCOMPARE(fileManager->shown(), QStringList{QString::fromUtf8(file.toEncoded())});
        // With a file manager present the fallback must not open the folder as well.
        QVERIFY(recorded(QStringLiteral("files")).isEmpty());

        const auto running = workspace.runningApplications(QStringLiteral("com.mitchellh.ghostty"));
        QCOMPARE(running.size(), 1);
        QVERIFY(workspace.activate(running.first()));
        QCOMPARE(ghostty->activations(), 1);
        // Leaves the bus without a file manager again, as it was before this test.
        unregisterServices();
    }

    void ghosttyServiceStartsInTheFolder() {
        LinuxServices services;
        MemoryPasteboard pasteboard;
        const QString folder = path(QStringLiteral("work/with space"));
        // The folder is written with a trailing slash, while the working directory compared below
        // has none.
        pasteboard.writeURLs({QUrl::fromLocalFile(folder + QLatin1Char('/'))});
        // An unknown service name is refused even though the pasteboard holds a usable folder.
        QVERIFY(!services.perform(QStringLiteral("Another Service"), pasteboard));
        QVERIFY(services.perform(QStringLiteral("New Ghostty Window Here"), pasteboard));
        // The empty list shows that the folder arrives as the working directory and not as an
        // argument.
        QTRY_COMPARE(recorded(QStringLiteral("ghostty")), record(folder, {}));

        MemoryPasteboard empty;
        // Without a folder on the pasteboard there is nowhere to start, so the known service
        // reports failure.
        QVERIFY(!services.perform(QStringLiteral("New Ghostty Window Here"), empty));
    }

    void openHelperOpensWithIdentifier() {
        const QString file = path(QStringLiteral("work/with space/Ünïcode/a 'b'.txt"));
        QProcess* process = runOpen({QStringLiteral("-b"), QStringLiteral("com.microsoft.VSCode"), file});
        QCOMPARE(process->exitCode(), 0);
        // Only the end of the log is compared, which leaves the working directory open and fixes
        // the path as the last argument.
        QTRY_VERIFY(
            recorded(QStringLiteral("code")).endsWith(QStringLiteral("arg=") + file + QLatin1Char('\n')));

        const QString folder = path(QStringLiteral("work/with space/Ünïcode"));
        process = runOpen({QStringLiteral("-b"), QStringLiteral("com.apple.Terminal"), folder});
        QCOMPARE(process->exitCode(), 0);
        // A terminal gets the folder as its working directory and no arguments, unlike the editor
        // above, which gets the path.
        QTRY_COMPARE(recorded(QStringLiteral("terminal")), record(folder, {}));
    }

    void openHelperStartsApplications() {
        const QString work = path(QStringLiteral("work"));
        // An option, a relative path and a URL: with -a all of them have to pass through
        // unchanged, not be read by the helper or turned into absolute paths.
        const QStringList arguments{QStringLiteral("--line=3"), QStringLiteral("with space/Ünïcode"),
                                    QStringLiteral("file:///not/a/path")};
        // "bundle" goes first because the recorder takes it as the name of its log and leaves it
        // out of the record.
        QProcess* process = runOpen(
            QStringList{QStringLiteral("-a"), path(QStringLiteral("Editor.APP")), QStringLiteral("bundle")} +
                arguments,
            work);
        QCOMPARE(process->exitCode(), 0);
        QTRY_COMPARE(recorded(QStringLiteral("bundle")), record(work, arguments));

        // The -a option takes a plain executable as well as a bundle, with the same handling of
        // arguments and working directory.
        process = runOpen(
            QStringList{QStringLiteral("-a"), recorder(), QStringLiteral("program")} + arguments, work);
        QCOMPARE(process->exitCode(), 0);
        QTRY_COMPARE(recorded(QStringLiteral("program")), record(work, arguments));
    }

    // What the helper launches outlives it: writing to its standard streams once the helper has gone (and
    // the application has let go of the helper's standard error) must not kill it.
    void openHelperLaunchesOutliveIt_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("desktop entry") << QStringList{
            QStringLiteral("-b"), QStringLiteral("com.example.Noisy"), path(QStringLiteral("work"))};
        QTest::newRow("program") << QStringList{QStringLiteral("-a"), path(QStringLiteral("bin/noisy"))};
    }

    void openHelperLaunchesOutliveIt() {
        QFETCH(QStringList, arguments);
        QProcess* process = runOpen(arguments);
        QCOMPARE(process->exitCode(), 0);
        // Closes this side's pipes to the helper while the script is still in its one-second
        // sleep. The log appears only if the script survives its two writes after that.
        process->close();
        QTRY_VERIFY(!recorded(QStringLiteral("noisy")).isEmpty());
    }

    void openHelperFailures_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // The path "." exists, so only the unknown identifier can cause the failure.
        QTest::newRow("no application")
            << QStringList{"-b", "com.example.Missing", "."}
            << "Unable to find an application with the bundle identifier “com.example.Missing”.";
        QTest::newRow("macOS only") << QStringList{"-b", "com.googlecode.iterm2"}
                                    << "Unable to find an application with the bundle identifier "
                                       "“com.googlecode.iterm2”.";
        // Here the application is found, so it is the path that has to be checked before anything
        // is launched.
        QTest::newRow("missing path") << QStringList{"-b", "com.microsoft.VSCode", "/no/such/file"}
                                      << "The file “/no/such/file” does not exist.";
        QTest::newRow("no such application") << QStringList{"-a", "/no/such/Editor.app", "x"}
                                             << "Unable to find application named “/no/such/Editor.app”.";
        QTest::newRow("usage") << QStringList{"-b"}
                               << "Usage: tandril-open -b IDENTIFIER [PATH…] | -a APPLICATION [ARG…]";
        QTest::newRow("unknown option")
            << QStringList{"-x", "y"} << "Usage: tandril-open -b IDENTIFIER [PATH…] | -a APPLICATION [ARG…]";
    }

    void openHelperFailures() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QProcess* process = runOpen(arguments);
        // Separates a regular exit with code 1 from a crash, for which the exit code means
        // nothing.
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 1);
        // Standard error must hold the message and one line feed, nothing more; it is read as
        // UTF-8 because of the typographic quotes.
        QCOMPARE(QString::fromUtf8(process->readAllStandardError()), message + QLatin1Char('\n'));
    }

    void generalPasteboardIsTheClipboard() {
        LinuxPasteboards pasteboards;
        Pasteboard& general = pasteboards.general();
        QVERIFY(general.writeString(QStringLiteral("earlier")));
        general.clearContents();
        // Clearing gives no value, not an empty string and not the earlier text.
        QCOMPARE(general.string(), std::nullopt);
        QVERIFY(general.writeString(QStringLiteral("/repo/file.txt")));
        QCOMPARE(general.string(), QStringLiteral("/repo/file.txt"));
        // The same name gives the same object, so callers can share a pasteboard by name;
        // different names stay apart.
        QCOMPARE(&pasteboards.named(QStringLiteral("a")), &pasteboards.named(QStringLiteral("a")));
        QVERIFY(&pasteboards.named(QStringLiteral("a")) != &pasteboards.named(QStringLiteral("b")));
    }
};

// The clipboard belongs to the GUI application object, so this test needs the full main and cannot
// use the one without a GUI.
QTEST_MAIN(tst_LinuxWorkspace)
#include "tst_LinuxWorkspace.moc"
