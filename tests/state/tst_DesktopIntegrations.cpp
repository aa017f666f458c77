/*
 * Drives an AppModel against fake desktop services and checks what it hands to editors, terminals,
 * the file manager and the pasteboard, and which error it presents when that fails. init() builds
 * new services, a new model and a new tool folder, then a test sets up the fakes, calls the model
 * and reads back the fakes' lists or presentedError(). Where a process has to start, a shell
 * script from writeRecorder() stands in for the program, and its record.txt is compared with the
 * text that record() builds. Custom editors are not waited for, so their records are polled, while
 * openInTerminal() returns only once its command has ended.
 */
#include "integrations/ExternalEditor.h"
#include "integrations/TerminalApplication.h"
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/ModelFixture.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandril;

// Lets QTest columns and QFETCH carry this type. The tables need it to tell "no value stored" from
// an empty string.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A program that records its folder and arguments in record.txt beside itself, then prints the given
// standard error and exits with the given status.
QString writeRecorder(const QString& path, const QByteArray& standardError = {}, int status = 0) {
    QFile script(path);
    // Callers get an empty path if the script cannot be created, and no record will ever appear
    // for it.
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    const QByteArray log = QFileInfo(path).absolutePath().toUtf8() + "/record.txt";
    // The record is written under a .part name and then renamed, so a polling reader finds either
    // no record or a complete one. The standard error travels as base64 because it may hold
    // quotes, line breaks or bytes such as 0xff that would not survive inside the quoted shell
    // text. The folder's path stands between single quotes, so it must not contain one.
    script.write(
        "#!/bin/sh\n{ printf 'cwd=%s\\n' \"$PWD\"; for a; do printf 'arg=%s\\n' \"$a\"; done; } > '" + log +
        ".part'\nmv '" + log + ".part' '" + log + "'\nprintf '" + standardError.toBase64() +
        "' | base64 -d >&2\nexit " + QByteArray::number(status) + "\n");
    // Closing flushes the script, and it must come before the program is run: Linux refuses to
    // execute a file that is still open for writing.
    script.close();
    // The script is started directly through its #! line, so the owner needs the execute bit as
    // well as read permission.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Sets environment variables for one scope, then puts back what was there (an unset one stays unset).
class ScopedEnvironment {
public:
    // The names are kept as bare pointers until the destructor runs, so they must outlive this
    // object. String literals do.
    ScopedEnvironment(std::initializer_list<std::pair<const char*, QByteArray>> values) {
        for (const auto& [name, value] : values) {
            // The old value has to be read before qputenv() replaces it. Asking whether the
            // variable is set keeps an empty variable apart from an unset one: the first is put
            // back as empty, the second is removed again.
            saved.append(
                {name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            qputenv(name, value);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    // A copy would restore the environment a second time, at a moment of its own, so copying is
    // ruled out.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    QList<std::pair<const char*, std::optional<QByteArray>>> saved;
};

// Builds the text the recorder script would write, and must stay in step with its printf formats.
// For the folder /r and the arguments "a b" and "c" it gives "cwd=/r", "arg=a b" and "arg=c", each
// ended by a line break.
QString record(const QString& folder, const QStringList& arguments) {
    QString text = QStringLiteral("cwd=") + folder + QLatin1Char('\n');
    for (const QString& argument : arguments)
        text += QStringLiteral("arg=") + argument + QLatin1Char('\n');
    return text;
}

// The record is found by folder, not by program name, so recorders in the same folder share one
// record and the last run wins. An absent record reads as empty text, which lets a test poll for
// it or show that nothing has run.
QString readRecord(const QString& program) {
    QFile file(QFileInfo(program).absolutePath() + QStringLiteral("/record.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QHash<QString, QUrl> installed(const QStringList& identifiers) {
    QHash<QString, QUrl> applications;
    for (const QString& identifier : identifiers)
        applications.insert(identifier, QUrl::fromLocalFile(QStringLiteral("/apps/") + identifier));
    return applications;
}

} // namespace

// QTest runs the private slots below as tests. The exceptions are init(), which it calls before
// each test and each data row, and the slots ending in _data, which fill the table for the slot of
// the same name.
class DesktopIntegrationsTest : public QObject {
    Q_OBJECT

private:
    // Holds the fakes the model was built with. Tests go on changing and reading them through the
    // accessors below while the model is in use.
    std::unique_ptr<test::SealedServices> services;
    std::unique_ptr<AppModel> model;
    // One folder serves the whole run. Tests use its path and let programs run in it, but do not
    // create the files they name under it.
    QTemporaryDir repository;
    // A new folder for every test, so that a program one test started never writes into the next one's.
    std::unique_ptr<QTemporaryDir> tools;

    UserDefaults& defaults() { return services->defaults(); }
    test::FakeWorkspace& workspace() { return services->workspace(); }
    QString repositoryPath() const { return repository.path(); }
    // Only forms a path in this test's tool folder; nothing is created there.
    QString tool(const QString& name) const { return tools->filePath(name); }
    // The first check guards the dereferences after it. A failed check returns from this helper
    // alone: the test is marked as failed, but its remaining lines still run.
    void expectError(const QString& title, const QString& message) {
        QVERIFY(model->presentedError());
        QCOMPARE(model->presentedError()->title, title);
        QCOMPARE(model->presentedError()->message, message);
    }

private Q_SLOTS:
    void init() {
        services = std::make_unique<test::SealedServices>();
        model = std::make_unique<AppModel>(services->services());
        // Tests start with this git repository selected. Those that need no selection clear it
        // through the same seam.
        AppModelTaskSeam::setSelectedRepository(*model, Repository{repositoryPath(), RepositoryKind::git});
        // Replacing the old object also deletes the previous test's folder with its scripts and
        // records.
        tools = std::make_unique<QTemporaryDir>();
    }

    // Editors.

    void knownEditorOpensTheSelectedFileOrAnotherRepositorysFolder() {
        workspace().installed = installed({"com.microsoft.VSCode"});
        AppModelTaskSeam::setSelectedFile(*model, WorkingFile{"src/main file.cpp", FileState::modified});
        model->openRepositoryInEditor();
        // The selected file belongs to the selected repository, so for another one the folder
        // itself is the target.
        model->openRepositoryInEditor(Repository{"/elsewhere/other", RepositoryKind::git});
        // This has the selection's path but another kind. The expected target is the folder, not
        // the file that is still selected.
        model->openRepositoryInEditor(Repository{repositoryPath(), RepositoryKind::mercurial});
        // A file that is passed in takes precedence over the selected src/main file.cpp.
        model->openFileInEditor(WorkingFile{"README", FileState::added});
        QCOMPARE(workspace().opened.size(), 4);
        QCOMPARE(workspace().opened[0].urls,
                 QList{QUrl::fromLocalFile(repositoryPath() + "/src/main file.cpp")});
        QCOMPARE(workspace().opened[0].application, QUrl::fromLocalFile("/apps/com.microsoft.VSCode"));
        QCOMPARE(workspace().opened[1].urls, QList{QUrl::fromLocalFile("/elsewhere/other")});
        QCOMPARE(workspace().opened[2].urls, QList{QUrl::fromLocalFile(repositoryPath())});
        QCOMPARE(workspace().opened[3].urls, QList{QUrl::fromLocalFile(repositoryPath() + "/README")});
        QVERIFY(!model->presentedError());
    }

    void workspaceFailureIsPresentedOnTheMainThreadLater() {
        workspace().installed = installed({"com.sublimetext.4"});
        workspace().openError = QStringLiteral("The application cannot be opened.");
        model->openRepositoryInEditor();
        // The failure must not show up during the call itself. QTRY_VERIFY then runs the event
        // loop until it has been delivered.
        QVERIFY(!model->presentedError());
        QTRY_VERIFY(model->presentedError());
        expectError("Open in Sublime Text", "The application cannot be opened.");
    }

    void editorUninstalledBetweenLookUps() {
        workspace().installed = installed({"com.apple.dt.Xcode"});
        defaults().setString(ExternalEditor::selectionKey, "xcode");
        // The first look-up still finds Xcode, so it is accepted as the stored choice, and the
        // next one finds it gone. The error must name Xcode instead of another editor being opened
        // quietly.
        workspace().lookupsBeforeUninstall = 1;
        model->openRepositoryInEditor();
        expectError("Open in Xcode", "Xcode is no longer installed. Choose another editor in Settings.");
        QVERIFY(workspace().opened.isEmpty());
    }

    void nothingToOpenWithoutASelection() {
        // With no repository there is no folder to open or to resolve a file against, so both
        // calls do nothing and present no error.
        AppModelTaskSeam::setSelectedRepository(*model, std::nullopt);
        model->openRepositoryInEditor();
        model->openFileInEditor(WorkingFile{"a", FileState::modified});
        QVERIFY(!model->presentedError());
        QVERIFY(workspace().opened.isEmpty());
    }

    void customExecutableRunsInTheRepositoryWithTheTarget() {
        const QString editor = writeRecorder(tool("my.editor"));
        // This test stores no selection and installs no known editor, so the path alone has to
        // lead to the custom editor.
        defaults().setString(ExternalEditor::pathKey, editor);
        // Splits into four arguments: the double space adds no empty one, and the quotes group
        // words but are not passed on. The placeholder is filled in after splitting, since the
        // target's own space and apostrophe would otherwise break up the unquoted -x= argument.
        // Both placeholders in that argument are replaced.
        defaults().setString(ExternalEditor::argumentsKey,
                             "--wait  \"%TARGET_PATH%\" -x=%TARGET_PATH%%TARGET_PATH% 'a b'");
        model->openFileInEditor(WorkingFile{"dir/it's here.txt", FileState::modified});
        const QString target = repositoryPath() + "/dir/it's here.txt";
        QTRY_COMPARE(readRecord(editor),
                     record(repositoryPath(), {"--wait", target, "-x=" + target + target, "a b"}));
        QVERIFY(!model->presentedError());
    }

    void customBundleGoesThroughTheOpenCommand() {
        writeRecorder(services->openCommand());
        const QString bundle = tool("Editor.app");
        // Makes the path count as an application bundle, although nothing exists there on disk.
        services->bundle().bundles.insert(bundle, BundleInfo{});
        defaults().setString(ExternalEditor::selectionKey, "other");
        defaults().setString(ExternalEditor::pathKey, bundle);
        // A known editor is installed as well, so the stored "other" has to win over it. The empty
        // list of opened items at the end confirms this.
        workspace().installed = installed({"com.microsoft.VSCode"});
        model->openRepositoryInEditor();
        // No arguments are stored, so the target follows the bundle by itself.
        QTRY_COMPARE(readRecord(services->openCommand()),
                     record(repositoryPath(), {"-a", bundle, repositoryPath()}));
        QVERIFY(workspace().opened.isEmpty());
    }

    void customEditorErrors_data() {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<std::optional<QString>>("arguments");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        const QString invalidPath = "Choose a valid editor path in Settings > Integrations.";
        // No value in the arguments column leaves the setting unstored, while an empty string is
        // stored and then refused for lacking the placeholder. Titles use the file name without
        // its extension, so run.sh gives "Open in run", and without a path the title falls back to
        // "Editor".
        QTest::newRow("no path") << "" << std::optional<QString>() << "Open in Editor" << invalidPath;
        QTest::newRow("not executable")
            << "plain.txt" << std::optional<QString>() << "Open in plain" << invalidPath;
        QTest::newRow("folder") << "folder.d" << std::optional<QString>() << "Open in folder" << invalidPath;
        QTest::newRow("empty arguments") << "run.sh" << std::optional<QString>("") << "Open in run"
                                         << "Arguments must include %TARGET_PATH%.";
        QTest::newRow("unterminated quote")
            << "run.sh" << std::optional<QString>("'%TARGET_PATH%") << "Open in run"
            << "The arguments contain an unterminated quote.";
        // The C++ literal ends in a single backslash, which has no character after it to escape.
        QTest::newRow("incomplete escape")
            << "run.sh" << std::optional<QString>("%TARGET_PATH%\\") << "Open in run"
            << "The arguments end with an incomplete escape.";
    }

    void customEditorErrors() {
        QFETCH(QString, editor);
        QFETCH(std::optional<QString>, arguments);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // The temporary object closes the file at once, leaving an empty file without the execute
        // bit.
        QFile(tool("plain.txt")).open(QIODevice::WriteOnly);
        // Folders normally carry execute permission too, so this row shows that the permission
        // alone does not make a valid editor.
        QDir().mkpath(tool("folder.d"));
        writeRecorder(tool("run.sh"));
        if (!editor.isEmpty())
            defaults().setString(ExternalEditor::pathKey, tool(editor));
        if (arguments)
            defaults().setString(ExternalEditor::argumentsKey, *arguments);
        model->openRepositoryInEditor();
        expectError(title, message);
        QVERIFY(readRecord(tool("run.sh")).isEmpty());
    }

    void customEditorThatCannotStart() {
        QFile script(tool("broken"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The file exists and is executable, so it passes the path check. Starting it fails
        // because its interpreter does not exist.
        script.write("#!/no/such/interpreter\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        defaults().setString(ExternalEditor::pathKey, tool("broken"));
        model->openRepositoryInEditor();
        QVERIFY(model->presentedError());
        QCOMPARE(model->presentedError()->title, QStringLiteral("Open in broken"));
        // The wording comes from the failed start and may differ between systems, so only its
        // presence is checked.
        QVERIFY(!model->presentedError()->message.isEmpty());
    }

    void chosenEditor() {
        // A refused path must leave the settings untouched, which the check on the selection key
        // confirms.
        model->useChosenEditor(tool("missing"));
        expectError("Choose Editor", "The selected path is not an executable or macOS application.");
        QCOMPARE(defaults().string(ExternalEditor::selectionKey), std::nullopt);

        const QString editor = writeRecorder(tool("chosen"));
        // The earlier choice must be replaced by "other", while the arguments stored next are kept
        // and used for the new editor.
        defaults().setString(ExternalEditor::selectionKey, "vsCode");
        defaults().setString(ExternalEditor::argumentsKey, "--new %TARGET_PATH%");
        QSignalSpy changed(model.get(), &AppModel::changed);
        model->useChosenEditor(editor);
        QVERIFY(changed.count() >= 1);
        QCOMPARE(defaults().string(ExternalEditor::selectionKey), QStringLiteral("other"));
        QCOMPARE(defaults().string(ExternalEditor::pathKey), editor);
        QCOMPARE(defaults().string(ExternalEditor::argumentsKey), QStringLiteral("--new %TARGET_PATH%"));
        QTRY_COMPARE(readRecord(editor), record(repositoryPath(), {"--new", repositoryPath()}));

        // With no arguments stored, choosing an editor must store the bare placeholder, so that
        // the target is still passed.
        defaults().remove(ExternalEditor::argumentsKey);
        // Clears the first run's record, so the text read below can only come from the second run.
        QFile::remove(tool("record.txt"));
        model->useChosenEditor(editor);
        QCOMPARE(defaults().string(ExternalEditor::argumentsKey), QStringLiteral("%TARGET_PATH%"));
        QTRY_COMPARE(readRecord(editor), record(repositoryPath(), {repositoryPath()}));
    }

    void openWithAsksForTheEditorFirst() {
        auto dialogs = std::make_shared<test::ScriptedDialogs>();
        // A second model gets its own dialogs but still shares the fixture's settings, so
        // defaults() shows what it stores.
        AppServices withDialogs = services->services();
        withDialogs.dialogs = dialogs;
        AppModel chooser(withDialogs);
        AppModelTaskSeam::setSelectedRepository(chooser, Repository{repositoryPath(), RepositoryKind::git});

        // The answer has to be scripted before the call that opens the panel. Cancelling must
        // leave the path unstored.
        dialogs->cancelOpenPanel();
        chooser.chooseEditorAndOpen();
        QCOMPARE(dialogs->openPanels.size(), 1);
        const OpenPanelRequest panel = dialogs->openPanels.first();
        QCOMPARE(panel.title, QStringLiteral("Choose an Editor or Executable"));
        QCOMPARE(panel.prompt, QStringLiteral("Choose"));
        // Folders must be selectable because a macOS application bundle is a folder.
        QVERIFY(panel.canChooseFiles && panel.canChooseDirectories && !panel.allowsMultipleSelection);
        QCOMPARE(panel.directory, QStringLiteral("/usr/bin"));
        QCOMPARE(defaults().string(ExternalEditor::pathKey), std::nullopt);

        const QString editor = writeRecorder(tool("picked"));
        dialogs->chooseFolders({QUrl::fromLocalFile(editor)});
        chooser.chooseEditorAndOpen();
        QCOMPARE(defaults().string(ExternalEditor::pathKey), editor);
        QTRY_COMPARE(readRecord(editor), record(repositoryPath(), {repositoryPath()}));
    }

    // Pasteboard and file manager.

    void copyFilePath() {
        test::FakePasteboard& pasteboard = services->pasteboards().generalPasteboard;
        // Both kinds of earlier content are put there to show that copying text also removes the
        // old URLs. The count of 2 further down means one clearing for each copy.
        pasteboard.writeString("earlier");
        pasteboard.writeURLs({QUrl::fromLocalFile("/earlier")});
        model->copyFilePath(WorkingFile{"dir/file name.txt", FileState::modified}, false);
        QCOMPARE(pasteboard.string(), repositoryPath() + "/dir/file name.txt");
        QVERIFY(pasteboard.urls().isEmpty());
        model->copyFilePath(WorkingFile{"dir/file name.txt", FileState::modified}, true);
        QCOMPARE(pasteboard.string(), QStringLiteral("dir/file name.txt"));
        QCOMPARE(pasteboard.clearCount, 2);

        // Without a repository nothing is copied, not even a relative path, and the earlier text
        // stays.
        AppModelTaskSeam::setSelectedRepository(*model, std::nullopt);
        model->copyFilePath(WorkingFile{"other", FileState::modified}, true);
        QCOMPARE(pasteboard.string(), QStringLiteral("dir/file name.txt"));
    }

    void revealAndDefaultApplication() {
        model->revealInFinder(WorkingFile{"a b/c.txt", FileState::untracked});
        model->openWithDefaultApplication(WorkingFile{"ü.png", FileState::added});
        // Each reveal call is recorded as its own list of URLs, hence the nested list. The extra
        // parentheses keep the commas of the template and braces from splitting the macro's
        // arguments.
        QCOMPARE(workspace().revealed,
                 (QList<QList<QUrl>>{{QUrl::fromLocalFile(repositoryPath() + "/a b/c.txt")}}));
        QCOMPARE(workspace().openedWithDefault, QList{QUrl::fromLocalFile(repositoryPath() + "/ü.png")});
        AppModelTaskSeam::setSelectedRepository(*model, std::nullopt);
        model->revealInFinder(WorkingFile{"x", FileState::modified});
        QCOMPARE(workspace().revealed.size(), 1);
    }

    void desktopWithoutAnApplication_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("message");
        const QString noFileManager = QStringLiteral("No file manager was found. Install one, or choose a "
                                                     "default application for folders.");
        const QString noApplication = QStringLiteral("No application was found for this file. Choose a "
                                                     "default application for its type.");
        // Gives six rows, each of the three actions with and without success. The message column
        // matters only in the rows that are not handled.
        for (const bool handled : {true, false}) {
            const char* desktop = handled ? ", handled" : ", none";
            QTest::addRow("Reveal in Finder%s", desktop) << "Reveal in Finder" << handled << noFileManager;
            QTest::addRow("Show in Finder%s", desktop) << "Show in Finder" << handled << noFileManager;
            QTest::addRow("Open with Default Program%s", desktop)
                << "Open with Default Program" << handled << noApplication;
        }
    }

    void desktopWithoutAnApplication() {
        QFETCH(QString, title);
        QFETCH(bool, handled);
        QFETCH(QString, message);
        // Both results are set alike, since the title decides which of the two the action depends
        // on.
        workspace().revealSucceeds = handled;
        workspace().openSucceeds = handled;
        if (title == QLatin1String("Show in Finder"))
            model->showInFinder(repositoryPath());
        else if (title == QLatin1String("Reveal in Finder"))
            model->revealInFinder(WorkingFile{"a.txt", FileState::modified});
        else
            model->openWithDefaultApplication(WorkingFile{"a.txt", FileState::modified});
        // The request must reach the desktop exactly once, whether or not it is handled.
        QCOMPARE(workspace().revealed.size() + workspace().openedWithDefault.size(), 1);
        if (handled)
            QVERIFY(!model->presentedError());
        else
            expectError(title, message);
    }

    // Terminals.

    void terminalRunsTheOpenCommand_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QStringList>("installed");
        QTest::newRow("nothing installed") << std::optional<QString>() << QStringList{};
        // "iTerm" is a name, not an identifier, so Terminal is used even though iTerm is
        // installed.
        QTest::newRow("stored not an identifier")
            << std::optional<QString>("iTerm") << QStringList{"com.googlecode.iterm2", "com.apple.Terminal"};
        // A stored terminal that is no longer installed also gives way to Terminal, without an
        // error.
        QTest::newRow("stored uninstalled")
            << std::optional<QString>("com.mitchellh.ghostty") << QStringList{"com.apple.Terminal"};
    }

    void terminalRunsTheOpenCommand() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QStringList, installed);
        if (stored)
            defaults().setString(TerminalApplication::defaultsKey, *stored);
        // The fetched column hides the function of the same name, so the call needs the leading
        // "::".
        workspace().installed = ::installed(installed);
        writeRecorder(services->openCommand());
        // The command runs in the test's own working folder, unlike a custom editor, which runs in
        // the repository. The repository is passed as the last argument instead.
        model->openInTerminal();
        // Waited for: the record is complete when the call returns.
        QCOMPARE(readRecord(services->openCommand()),
                 record(QDir::currentPath(), {"-b", "com.apple.Terminal", repositoryPath()}));
        QVERIFY(!model->presentedError());
        // A folder passed in replaces the selected repository, and the second run overwrites the
        // first record.
        model->openInTerminal("/another/folder");
        QCOMPARE(readRecord(services->openCommand()),
                 record(QDir::currentPath(), {"-b", "com.apple.Terminal", "/another/folder"}));
    }

    void openCommandFailures_data() {
        QTest::addColumn<QByteArray>("standardError");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("its message, trimmed")
            << QByteArray("\n  No terminal here.\n") << 1 << "No terminal here.";
        // Trimming leaves nothing here, so the general message takes its place.
        QTest::newRow("white space only")
            << QByteArray(" \n\t") << 2 << "Terminal could not open the repository.";
        // These two bytes are not valid UTF-8. The general message must appear rather than
        // replacement characters.
        QTest::newRow("not UTF-8") << QByteArray("\xff\xfe") << 1
                                   << "Terminal could not open the repository.";
    }

    void openCommandFailures() {
        QFETCH(QByteArray, standardError);
        QFETCH(int, status);
        QFETCH(QString, message);
        writeRecorder(services->openCommand(), standardError, status);
        model->openInTerminal();
        expectError("Open in Terminal", message);
    }

    void openCommandThatCannotStart() {
        // No recorder is written in this test, so there is no program at the command's path and
        // starting it fails.
        model->openInTerminal();
        QVERIFY(model->presentedError());
        QCOMPARE(model->presentedError()->title, QStringLiteral("Open in Terminal"));
        QVERIFY(!model->presentedError()->message.isEmpty());
    }

    // The real helper, with no terminal emulator to be found, fails with its own message.
    void realOpenHelperWithoutTerminal() {
        AppServices real = services->services();
        // QStringLiteral accepts only a literal, so the build has to define this macro as a quoted
        // path.
        real.openCommand = QStringLiteral(TANDRIL_OPEN_HELPER);
        AppModel realModel(real);
        AppModelTaskSeam::setSelectedRepository(realModel, Repository{repositoryPath(), RepositoryKind::git});
        {
            // No terminal anywhere the helper looks.
            const ScopedEnvironment environment{{"PATH", tools->path().toUtf8()},
                                                {"XDG_DATA_HOME", tools->filePath("data").toUtf8()},
                                                {"XDG_DATA_DIRS", tools->filePath("data").toUtf8()}};
            // The helper inherits the changed environment. The call waits for it to end, so the
            // old values can be put back as soon as this scope closes.
            realModel.openInTerminal();
        }
        QVERIFY(realModel.presentedError());
        QCOMPARE(realModel.presentedError()->title, QStringLiteral("Open in Terminal"));
        // It says what is missing and where Tandril looks, as the README lists it.
        QCOMPARE(realModel.presentedError()->message,
                 QStringLiteral(
                     "No terminal emulator was found. Install one: Tandril looks for a desktop entry "
                     "named com.apple.Terminal.desktop, then for x-terminal-emulator, gnome-terminal, "
                     "kgx, konsole, xfce4-terminal, mate-terminal, lxterminal, tilix, alacritty, kitty, "
                     "foot and xterm on PATH."));
    }

    void iTerm_data() {
        // The status is stored as a plain int, which needs no metatype declaration, and is cast
        // back in iTerm().
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("scriptMessage");
        QTest::addColumn<std::optional<QString>>("message");
        using Status = AppleScript::Result::Status;
        QTest::newRow("succeeded") << int(Status::succeeded) << std::optional<QString>()
                                   << std::optional<QString>();
        QTest::newRow("not prepared")
            << int(Status::notPrepared) << std::optional<QString>()
            << std::optional<QString>("Tandril could not prepare the iTerm command.");
        QTest::newRow("script error") << int(Status::failed) << std::optional<QString>("iTerm got an error.")
                                      << std::optional<QString>("iTerm got an error.");
        // A failure without text must still tell the user something, so a general message is
        // expected.
        QTest::newRow("error without text") << int(Status::failed) << std::optional<QString>()
                                            << std::optional<QString>("iTerm could not open the repository.");
    }

    void iTerm() {
        QFETCH(int, status);
        QFETCH(std::optional<QString>, scriptMessage);
        QFETCH(std::optional<QString>, message);
        // Two terminals are installed, so the stored identifier has to decide between them.
        workspace().installed = installed({"com.googlecode.iterm2", "com.mitchellh.ghostty"});
        defaults().setString(TerminalApplication::defaultsKey, "com.googlecode.iterm2");
        services->appleScript().result = {AppleScript::Result::Status(status), scriptMessage};
        model->openInTerminal("/tmp/it's");
        // Exactly one script may run, and its source must be the one built for the folder passed
        // in, apostrophe included.
        QCOMPARE(services->appleScript().sources, QStringList{AppModel::iTermScriptSource("/tmp/it's")});
        if (message)
            expectError("Open in Terminal", *message);
        else
            QVERIFY(!model->presentedError());
    }

    void iTermWithoutScriptHost() {
        AppServices linux = services->services();
        // Puts the Linux implementation in place of the fake. Its refusal must reach the user as
        // the error message.
        linux.appleScript = std::make_shared<LinuxAppleScript>();
        AppModel linuxModel(linux);
        linuxModel.openInITerm(repositoryPath());
        QVERIFY(linuxModel.presentedError());
        QCOMPARE(linuxModel.presentedError()->message,
                 QStringLiteral("AppleScript is not available on this system."));
    }

    void iTermScriptSource() {
        // The path mixes characters that mean something to the shell or to AppleScript with some
        // outside ASCII. Base64 turns them into letters, digits, "+", "/" and "=", which need no
        // escaping between the single quotes.
        const QString path = QString::fromUtf8("/Users/a b/it's \"here\"/Ünïcødé $(x)");
        const QStringList lines = AppModel::iTermScriptSource(path).split('\n');
        QCOMPARE(lines.size(), 6);
        const QString prefix = "set repositoryPath to do shell script \"printf %s '";
        const QString suffix = "' | /usr/bin/base64 -D\"";
        QVERIFY(lines[0].startsWith(prefix) && lines[0].endsWith(suffix));
        // Cuts out what lies between the prefix and the suffix, which is the encoded path.
        const QString encoded = lines[0].mid(prefix.size(), lines[0].size() - prefix.size() - suffix.size());
        QCOMPARE(encoded, QString::fromLatin1(path.toUtf8().toBase64()));
        // Strict decoding returns nothing on a stray character, so this also shows that the text
        // is pure base64.
        QCOMPARE(QString::fromUtf8(
                     QByteArray::fromBase64(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors)),
                 path);
        // The decoded path is quoted again for the shell by "quoted form of", and "--" keeps a
        // path that starts with a dash from being read as an option.
        QCOMPARE(lines.mid(1),
                 (QStringList{
                     "tell application id \"com.googlecode.iterm2\"",
                     "    set newWindow to (create window with default profile)",
                     "    tell current session of newWindow to write text (\"cd -- \" & quoted form of "
                     "repositoryPath)",
                     "    activate",
                     "end tell",
                 }));
        // section() returns the text between the first two apostrophes. The three bytes of "/ab"
        // fill one group of four characters, while the two bytes of "/a" need one "=" as padding.
        QCOMPARE(AppModel::iTermScriptSource("/ab").section('\'', 1, 1), QStringLiteral("L2Fi"));
        QCOMPARE(AppModel::iTermScriptSource("/a").section('\'', 1, 1), QStringLiteral("L2E="));
    }

    void ghostty_data() {
        QTest::addColumn<bool>("refusesWrite");
        QTest::addColumn<bool>("serviceSucceeds");
        QTest::addColumn<bool>("running");
        QTest::newRow("activates the running Ghostty") << false << true << true;
        QTest::newRow("no Ghostty process afterwards") << false << true << false;
        QTest::newRow("service fails") << false << false << true;
        // The service would succeed here, so the refused write is the only possible cause of the
        // error.
        QTest::newRow("pasteboard refuses") << true << true << true;
    }

    void ghostty() {
        QFETCH(bool, refusesWrite);
        QFETCH(bool, serviceSucceeds);
        QFETCH(bool, running);
        workspace().installed = installed({"com.mitchellh.ghostty"});
        const RunningApplication ghostty{"com.mitchellh.ghostty", ":1.7"};
        // Another application comes first in the list, so Ghostty has to be found by its
        // identifier and not by its position.
        if (running)
            workspace().running = {RunningApplication{"com.example.other", ":1.2"}, ghostty};
        services->pasteboards().namedRefuseWrites = refusesWrite;
        services->systemServices().succeeds = serviceSucceeds;

        model->openInTerminal();

        // The folder is written to the pasteboard first and the service is called afterwards, so a
        // refused write means no service call at all.
        const bool opened = !refusesWrite && serviceSucceeds;
        QCOMPARE(services->systemServices().performed.size(), refusesWrite ? 0 : 1);
        if (!refusesWrite) {
            QCOMPARE(services->systemServices().performed[0].service,
                     QStringLiteral("New Ghostty Window Here"));
            // The trailing slash marks the URL as a folder, and the comparison would fail without
            // it.
            QCOMPARE(services->systemServices().performed[0].urls,
                     QList{QUrl::fromLocalFile(repositoryPath() + "/")});
            QVERIFY(services->pasteboards().namedPasteboards.contains("Tandril.OpenInGhostty"));
        }
        // Ghostty is brought to the front only after the service has succeeded. If no process is
        // found then, nothing is activated, and that is not an error.
        QCOMPARE(workspace().activated, opened && running ? QList{ghostty} : QList<RunningApplication>{});
        if (opened)
            QVERIFY(!model->presentedError());
        else
            expectError("Open in Terminal",
                        "Ghostty could not open the repository. Check that Ghostty is still installed.");
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here, after the full
// definition.
QTEST_MAIN(DesktopIntegrationsTest)
#include "tst_DesktopIntegrations.moc"
