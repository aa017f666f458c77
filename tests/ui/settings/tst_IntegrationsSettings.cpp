/*
 * Tests the settings pane for the external editor and the terminal against a real AppModel with
 * substituted services. Each test builds a Fixture, puts values into its defaults and applications
 * into its workspace, and then creates and shows the view. Showing matters: that is when the pane
 * replaces settings that no longer fit. Afterwards the tests type, press keys or click, and
 * compare the widgets with the stored values, which the pane and the model share. Paths that must
 * exist on disk come from one temporary folder filled before the first test.
 */
#include "integrations/ExternalEditor.h"
#include "integrations/TerminalApplication.h"
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/ModelFixture.h"
#include "support/ScriptedDialogs.h"
#include "ui/settings/FieldInput.h"
#include "ui/settings/IntegrationsSettingsView.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandril;

// Makes std::optional<QString> a type that QVariant can hold, as test data columns need. The data
// functions use it to tell a key that was never stored from one stored empty.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Identifiers under which install() registers applications. Terminals are also stored in the
// settings by these identifiers, while editors are stored by short names such as "vsCode".
const QString sublime3 = QStringLiteral("com.sublimetext.3");
const QString vsCodeID = QStringLiteral("com.microsoft.VSCode");
const QString xcodeID = QStringLiteral("com.apple.dt.Xcode");
const QString terminalID = QStringLiteral("com.apple.Terminal");
const QString iTermID = QStringLiteral("com.googlecode.iterm2");
const QString ghosttyID = QStringLiteral("com.mitchellh.ghostty");

// A model over sealed services whose applications the test installs, with real bundles on disk and
// scripted panels.
struct Fixture {
    // The members are initialised in this order and each builds on those above it: services needs
    // sealed and dialogs, defaults points into services, and the model is made last. Reordering
    // them would use members before they exist.
    test::SealedServices sealed;
    std::shared_ptr<test::ScriptedDialogs> dialogs = std::make_shared<test::ScriptedDialogs>();
    // Takes the sealed services and replaces just the dialogs and the bundle. The fixture keeps
    // its own pointer to the dialogs so that tests can script answers and look at the requests.
    AppServices services = [this] {
        AppServices value = sealed.services();
        value.dialogs = dialogs;
        value.bundle = std::make_shared<LinuxBundle>();
        return value;
    }();
    // The same store that the model and the pane use, so what a test writes is seen by them and
    // the other way round.
    UserDefaults& defaults = *services.defaults;
    AppModel model{services};

    // Registers each identifier with a made-up location: "com.apple.dt.Xcode" becomes
    // "/apps/com.apple.dt.Xcode". Nothing is created there on disk.
    void install(const QStringList& identifiers) {
        for (const QString& identifier : identifiers)
            sealed.workspace().installed.insert(identifier, QUrl::fromLocalFile("/apps/" + identifier));
    }
    // No value means that the key was never stored; an empty string means that it was stored
    // empty. Several tests depend on the difference.
    std::optional<QString> stored(const QString& key) const { return defaults.string(key); }
};

// Shows the pane again, as switching back to its tab does.
void showAgain(QWidget& view) {
    // Calling show() on a visible widget does nothing, so it has to be hidden first to be shown
    // anew.
    view.hide();
    view.show();
}

QStringList optionTexts(const QComboBox* picker) {
    QStringList texts;
    for (int index = 0; index < picker->count(); ++index)
        texts.append(picker->itemText(index));
    return texts;
}

} // namespace

class IntegrationsSettingsTest : public QObject {
    Q_OBJECT

private:
    // Shared by all tests of the class. Only initTestCase() writes to it, so the tests do not
    // depend on their order.
    QTemporaryDir files;
    QString file(const QString& relative) const { return files.filePath(relative); }
    // Creates the parent folders as needed, so "bin/editor" also makes "bin". A failing QVERIFY in
    // here leaves this helper only; the test is marked as failed but its caller goes on.
    void write(const QString& relative, const QByteArray& content, QFile::Permissions permissions) {
        QDir().mkpath(QFileInfo(file(relative)).absolutePath());
        QFile out(file(relative));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        // Set explicitly once the content is written, since the execute bit is what separates the
        // valid executable from the plain file.
        out.setPermissions(permissions);
    }

private Q_SLOTS:
    void initTestCase();
    void pathWarning_data();
    void pathWarning();
    void argumentsWarning_data();
    void argumentsWarning();
    void bothWarningsPathFirst();
    void editorSelectionIsNormalised_data();
    void editorSelectionIsNormalised();
    void olderSettingIsMovedWhenShown();
    void emptyArgumentsAreRestoredOnlyWhenShownAgain();
    void terminalIsNormalised_data();
    void terminalIsNormalised();
    void customRowsFollowTheSelection();
    void helpTextNamesTheEditor_data();
    void helpTextNamesTheEditor();
    void typedPathIsStoredAndAnnounced();
    void choosePanel();
    void chosenEditorIsTheOneOpeningUses();
};

void IntegrationsSettingsTest::initTestCase() {
    QVERIFY(files.isValid());
    const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner;
    const QByteArray plist =
        "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
        "<string>com.example.editor</string></dict></plist>\n";
    // The two bundles differ in the case of their extension only. Hollow.app has a Contents folder
    // but no Info.plist, and bin/editor is the one file written with the execute bit.
    write("Editor.app/Contents/Info.plist", plist, readable);
    write("Shouting.APP/Contents/Info.plist", plist, readable);
    write("Hollow.app/Contents/MacOS/placeholder", "", readable);
    write("Folder/placeholder", "", readable);
    write("notes.txt", "plain text\n", readable);
    write("bin/editor", "#!/bin/sh\n", readable | QFile::ExeOwner);
}

// An empty path does not warn, so a custom editor without a path shows no complaint. A bundle
// counts as valid although it is a folder, even when written with a trailing slash.
void IntegrationsSettingsTest::pathWarning_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("warns");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("bundle") << file("Editor.app") << false;
    QTest::newRow("bundle, upper-case extension") << file("Shouting.APP") << false;
    QTest::newRow("bundle, trailing slash") << file("Editor.app/") << false;
    QTest::newRow("executable") << file("bin/editor") << false;
    QTest::newRow("file without the execute bit") << file("notes.txt") << true;
    QTest::newRow("missing") << file("nothing here") << true;
    // Neither can be started: a folder named .app without the information file, and a plain folder.
    QTest::newRow("folder named .app, no bundle") << file("Hollow.app") << true;
    QTest::newRow("folder") << file("Folder") << true;
}

void IntegrationsSettingsTest::pathWarning() {
    QFETCH(QString, path);
    QFETCH(bool, warns);
    Fixture fixture;
    // The custom editor has to be selected, or all the rows looked at below would be hidden.
    fixture.defaults.setString(ExternalEditor::selectionKey, QStringLiteral("other"));
    fixture.defaults.setString(ExternalEditor::pathKey, path);
    IntegrationsSettingsView view(fixture.model);
    view.show();
    // In this list, index 0 is shown whenever the custom editor is selected, index 2 carries the
    // warning about the path and index 3 the warning about the arguments.
    const QList<QWidget*> rows = view.customEditorRows();
    // isHidden() tells whether the row itself was hidden, whatever the state of its parents.
    QVERIFY(!rows[0]->isHidden());
    QCOMPARE(!rows[2]->isHidden(), warns);
    // The label has its text in every row of the data, also while its row is hidden.
    QCOMPARE(view.pathWarning()->text(),
             QStringLiteral("This path does not appear to be a valid executable."));
    // Flagged, never refused.
    QCOMPARE(view.pathField()->text(), path);
    QCOMPARE(fixture.stored(ExternalEditor::pathKey), path);
}

void IntegrationsSettingsTest::argumentsWarning_data() {
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<std::optional<QString>>("message");
    const std::optional<QString> none;
    const QString mustInclude = QStringLiteral("Arguments must include %TARGET_PATH%.");
    QTest::newRow("placeholder") << "%TARGET_PATH%" << none;
    // The placeholder may be part of a longer argument; it does not have to stand alone.
    QTest::newRow("inside a longer token") << "--goto=%TARGET_PATH%:1" << none;
    // Within single quotes a backslash is an ordinary character, so the quote after it closes the
    // string. If it escaped that quote, the string would never end and a warning would appear.
    QTest::newRow("backslash inside single quotes") << "'\\' %TARGET_PATH%" << none;
    QTest::newRow("empty") << "" << std::optional(mustInclude);
    QTest::newRow("no placeholder") << "--wait -n" << std::optional(mustInclude);
    // The space splits this into "%TARGET_" and "PATH%", and neither holds the whole placeholder.
    QTest::newRow("split placeholder") << "%TARGET_ PATH%" << std::optional(mustInclude);
    // The placeholder is there, but the quote before it is never closed, so the message is about
    // the quote.
    QTest::newRow("unterminated quote")
        << "--wait \"%TARGET_PATH%" << std::optional<QString>("The arguments contain an unterminated quote.");
    // In the C++ literal this is a single backslash at the very end, with no character left for it
    // to escape.
    QTest::newRow("incomplete escape")
        << "%TARGET_PATH% \\" << std::optional<QString>("The arguments end with an incomplete escape.");
}

void IntegrationsSettingsTest::argumentsWarning() {
    QFETCH(QString, arguments);
    QFETCH(std::optional<QString>, message);
    Fixture fixture;
    fixture.defaults.setString(ExternalEditor::selectionKey, QStringLiteral("other"));
    IntegrationsSettingsView view(fixture.model);
    view.show();
    // Typed into the field instead of written to the defaults, so that the field's own path to the
    // store is tested. For the empty row the field starts with the default placeholder, so
    // deleting it is a real change.
    test::retype(view.argumentsField(), arguments);
    // The text is stored as typed even when it causes a warning.
    QCOMPARE(fixture.stored(ExternalEditor::argumentsKey), arguments);
    QWidget* warningRow = view.customEditorRows()[3];
    QCOMPARE(!warningRow->isHidden(), message.has_value());
    if (message)
        QCOMPARE(view.argumentsWarning()->text(), *message);
}

// Both settings are faulty, so both warnings show at once: the one about the path above the one
// about the arguments, and both below the row at index 1.
void IntegrationsSettingsTest::bothWarningsPathFirst() {
    Fixture fixture;
    fixture.defaults.setString(ExternalEditor::selectionKey, QStringLiteral("other"));
    fixture.defaults.setString(ExternalEditor::pathKey, file("notes.txt"));
    fixture.defaults.setString(ExternalEditor::argumentsKey, QStringLiteral("--wait"));
    IntegrationsSettingsView view(fixture.model);
    view.resize(600, 500);
    view.show();
    const QList<QWidget*> rows = view.customEditorRows();
    QVERIFY(!rows[2]->isHidden() && !rows[3]->isHidden());
    // Layouts may settle only after further events, so the geometry is polled. Once this holds,
    // the next check can read it directly.
    QTRY_VERIFY(rows[2]->geometry().bottom() < rows[3]->geometry().top());
    QVERIFY(rows[1]->geometry().bottom() < rows[2]->geometry().top());
}

void IntegrationsSettingsTest::editorSelectionIsNormalised_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("options");
    const std::optional<QString> none;
    // With no editor installed, the custom editor is the only option and becomes the stored
    // selection.
    QTest::newRow("nothing installed, nothing stored")
        << QStringList() << none << "other" << QStringList{"Other…"};
    // VS Code is installed first here, yet Sublime Text is listed first and chosen: the order is
    // fixed by the known editors, not by installation.
    QTest::newRow("first installed in case order") << QStringList{vsCodeID, sublime3} << none << "sublimeText"
                                                   << QStringList{"Sublime Text", "VS Code", "Other…"};
    // TextMate is a stored choice that is not installed, so it gives way to the first installed
    // editor.
    QTest::newRow("uninstalled editor")
        << QStringList{vsCodeID, xcodeID} << std::optional<QString>("textMate") << "vsCode"
        << QStringList{"VS Code", "Xcode", "Other…"};
    // Stored names are case-sensitive: "Xcode" is not known, while "xcode" is.
    QTest::newRow("unknown value") << QStringList{xcodeID} << std::optional<QString>("Xcode") << "xcode"
                                   << QStringList{"Xcode", "Other…"};
    QTest::newRow("empty value") << QStringList{xcodeID} << std::optional<QString>("") << "xcode"
                                 << QStringList{"Xcode", "Other…"};
    // The custom choice is kept even though an installed editor is available.
    QTest::newRow("custom editor stays") << QStringList{vsCodeID} << std::optional<QString>("other")
                                         << "other" << QStringList{"VS Code", "Other…"};
}

void IntegrationsSettingsTest::editorSelectionIsNormalised() {
    QFETCH(QStringList, installed);
    QFETCH(std::optional<QString>, stored);
    QFETCH(QString, selection);
    QFETCH(QStringList, options);
    Fixture fixture;
    fixture.install(installed);
    if (stored)
        fixture.defaults.setString(ExternalEditor::selectionKey, *stored);
    IntegrationsSettingsView view(fixture.model);
    // Created after the view but before it is shown, so it records only what showing announces.
    // That happens in every row, also where the stored selection was right already.
    QSignalSpy announced(&fixture.model, &AppModel::changed);
    view.show();
    QCOMPARE(fixture.stored(ExternalEditor::selectionKey), selection);
    QCOMPARE(optionTexts(view.editorPicker()), options);
    QCOMPARE(view.editorPicker()->currentData().toString(), selection);
    QVERIFY(!announced.isEmpty());
    // Arguments that were never stored keep their default and are not written.
    QCOMPARE(fixture.stored(ExternalEditor::argumentsKey), std::nullopt);
}

// An older setting holds just a path. Showing the pane turns it into the custom editor with that
// path and the default arguments, and leaves the older key in place.
void IntegrationsSettingsTest::olderSettingIsMovedWhenShown() {
    Fixture fixture;
    fixture.install({vsCodeID});
    IntegrationsSettingsView view(fixture.model);
    // Written after start-up, so that only the pane can move it.
    fixture.defaults.setString(ExternalEditor::legacyKey, file("bin/editor"));
    view.show();
    QCOMPARE(fixture.stored(ExternalEditor::selectionKey), QStringLiteral("other"));
    QCOMPARE(fixture.stored(ExternalEditor::pathKey), file("bin/editor"));
    QCOMPARE(fixture.stored(ExternalEditor::argumentsKey), QStringLiteral("%TARGET_PATH%"));
    QCOMPARE(fixture.stored(ExternalEditor::legacyKey), file("bin/editor"));
    QCOMPARE(view.pathField()->text(), file("bin/editor"));
    QVERIFY(!view.customEditorRows()[0]->isHidden());
}

void IntegrationsSettingsTest::emptyArgumentsAreRestoredOnlyWhenShownAgain() {
    Fixture fixture;
    fixture.defaults.setString(ExternalEditor::selectionKey, QStringLiteral("other"));
    IntegrationsSettingsView view(fixture.model);
    view.show();
    // Nothing is stored for the arguments yet, so the field shows the default.
    QCOMPARE(view.argumentsField()->text(), QStringLiteral("%TARGET_PATH%"));
    test::retype(view.argumentsField(), QString());
    // Clearing the field stores an empty string; it does not remove the key.
    QCOMPARE(fixture.stored(ExternalEditor::argumentsKey), QString());
    // Gives queued updates a chance to run. If one put the default back now, nobody could clear
    // the field to type something new.
    QCoreApplication::processEvents();
    QCOMPARE(view.argumentsField()->text(), QString());
    QVERIFY(!view.customEditorRows()[3]->isHidden());

    // Showing the pane again restores the default in both the store and the field, which also
    // removes the warning.
    showAgain(view);
    QCOMPARE(fixture.stored(ExternalEditor::argumentsKey), QStringLiteral("%TARGET_PATH%"));
    QCOMPARE(view.argumentsField()->text(), QStringLiteral("%TARGET_PATH%"));
    QVERIFY(view.customEditorRows()[3]->isHidden());
}

void IntegrationsSettingsTest::terminalIsNormalised_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<QString>("resolved");
    QTest::addColumn<QStringList>("options");
    const std::optional<QString> none;
    QTest::newRow("iTerm stored, only Terminal installed")
        << QStringList{terminalID} << std::optional(iTermID) << terminalID << QStringList{"Terminal"};
    // Without any terminal the setting still gets Terminal's identifier, while the picker has
    // nothing to offer.
    QTest::newRow("no terminal at all") << QStringList() << none << terminalID << QStringList();
    // Ghostty is installed first, yet iTerm is taken, because the options follow a fixed order
    // here as well.
    QTest::newRow("Terminal missing, nothing stored")
        << QStringList{ghosttyID, iTermID} << none << iTermID << QStringList{"iTerm", "Ghostty"};
    QTest::newRow("installed choice kept")
        << QStringList{terminalID, iTermID, ghosttyID} << std::optional(ghosttyID) << ghosttyID
        << QStringList{"Terminal", "iTerm", "Ghostty"};
}

void IntegrationsSettingsTest::terminalIsNormalised() {
    QFETCH(QStringList, installed);
    QFETCH(std::optional<QString>, stored);
    QFETCH(QString, resolved);
    QFETCH(QStringList, options);
    Fixture fixture;
    fixture.install(installed);
    if (stored)
        fixture.defaults.setString(TerminalApplication::defaultsKey, *stored);
    IntegrationsSettingsView view(fixture.model);
    // Watches the store, not the model, to catch the write itself, which comes even when the value
    // stays the same.
    QSignalSpy writes(&fixture.defaults, &UserDefaults::changed);
    view.show();
    QCOMPARE(fixture.stored(TerminalApplication::defaultsKey), resolved);
    // Written every time, also when it was right already.
    QVERIFY(writes.contains(QVariantList{QString(TerminalApplication::defaultsKey)}));
    QCOMPARE(optionTexts(view.terminalPicker()), options);
    // An empty picker has no current data, which reads as an empty string.
    QCOMPARE(view.terminalPicker()->currentData().toString(), options.isEmpty() ? QString() : resolved);

    // Home moves to the first option, which takes at least two to mean anything. In the last row
    // the selection goes from Ghostty at index 2 to Terminal at index 0, and the store has to
    // follow.
    if (options.size() > 1) {
        view.terminalPicker()->setFocus();
        QTest::keyClick(view.terminalPicker(), Qt::Key_Home);
        QCOMPARE(fixture.stored(TerminalApplication::defaultsKey),
                 view.terminalPicker()->itemData(0).toString());
    }
}

void IntegrationsSettingsTest::customRowsFollowTheSelection() {
    Fixture fixture;
    fixture.install({vsCodeID});
    // The path cannot be executed and the arguments lack the placeholder, so both warnings apply
    // and all the custom rows are visible at the start.
    fixture.defaults.setString(ExternalEditor::selectionKey, QStringLiteral("other"));
    fixture.defaults.setString(ExternalEditor::pathKey, file("notes.txt"));
    fixture.defaults.setString(ExternalEditor::argumentsKey, QStringLiteral("--wait"));
    IntegrationsSettingsView view(fixture.model);
    view.show();
    const QList<QWidget*> rows = view.customEditorRows();
    for (QWidget* row : rows)
        QVERIFY(!row->isHidden());

    QSignalSpy announced(&fixture.model, &AppModel::changed);
    QComboBox* picker = view.editorPicker();
    picker->setFocus();
    // The options are VS Code and Other…, with Other… selected, so one step up lands on VS Code
    // and one step down returns.
    QTest::keyClick(picker, Qt::Key_Up);
    QCOMPARE(fixture.stored(ExternalEditor::selectionKey), QStringLiteral("vsCode"));
    QVERIFY(!announced.isEmpty());
    for (QWidget* row : rows)
        QVERIFY(row->isHidden());
    QVERIFY(view.helpText()->text().startsWith(QStringLiteral("Open in VS Code passes")));
    // The custom editor's settings are kept for when it is chosen again.
    QCOMPARE(fixture.stored(ExternalEditor::pathKey), file("notes.txt"));

    QTest::keyClick(picker, Qt::Key_Down);
    QCOMPARE(fixture.stored(ExternalEditor::selectionKey), QStringLiteral("other"));
    for (QWidget* row : rows)
        QVERIFY(!row->isHidden());
    // The name comes from the kept path: notes.txt is shown as "notes".
    QVERIFY(view.helpText()->text().startsWith(QStringLiteral("Open in notes passes")));
}

void IntegrationsSettingsTest::helpTextNamesTheEditor_data() {
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("known editor") << "xcode" << QString() << "Xcode";
    // The folder and the extension are dropped and the space in the name is kept.
    QTest::newRow("custom executable") << "other"
                                       << "/tools/My Editor.sh"
                                       << "My Editor";
    // Without a path there is nothing to take a name from, so the general word "Editor" is used.
    QTest::newRow("custom editor without a path") << "other" << QString() << "Editor";
    // The name looks like the markers that QString::arg() fills in. It has to appear unchanged, so
    // it must not be scanned for markers after it has been inserted.
    QTest::newRow("name holding a placeholder") << "other"
                                                << "/tools/%2 %1"
                                                << "%2 %1";
}

void IntegrationsSettingsTest::helpTextNamesTheEditor() {
    QFETCH(QString, selection);
    QFETCH(QString, path);
    QFETCH(QString, name);
    Fixture fixture;
    fixture.install({xcodeID});
    fixture.defaults.setString(ExternalEditor::selectionKey, selection);
    fixture.defaults.setString(ExternalEditor::pathKey, path);
    IntegrationsSettingsView view(fixture.model);
    view.show();
    // The expected text is joined with + because arg() could replace the markers within the name.
    QCOMPARE(view.helpText()->text(),
             "Open in " + name +
                 " passes the selected file, or the repository when no file is selected. Use %TARGET_PATH% "
                 "wherever the target path should appear in custom arguments.");
}

void IntegrationsSettingsTest::typedPathIsStoredAndAnnounced() {
    Fixture fixture;
    fixture.defaults.setString(ExternalEditor::selectionKey, QStringLiteral("other"));
    IntegrationsSettingsView view(fixture.model);
    view.show();
    QSignalSpy announced(&fixture.model, &AppModel::changed);
    view.pathField()->setFocus();
    QTest::keyClicks(view.pathField(), QStringLiteral("/x/ed"));
    QCOMPARE(fixture.stored(ExternalEditor::pathKey), QStringLiteral("/x/ed"));
    // One announcement for each key: "/x/ed" has five characters. Each keystroke is stored at
    // once, without waiting for Return or a change of focus.
    QCOMPARE(announced.size(), 5);
    QVERIFY(view.helpText()->text().startsWith(QStringLiteral("Open in ed passes")));
    // Nothing exists at the typed path, so the warning is showing.
    QVERIFY(!view.customEditorRows()[2]->isHidden());
    // What "Open in …" reads is what was typed.
    QCOMPARE(ExternalEditor::selectedDisplayName(fixture.defaults, fixture.sealed.workspace(),
                                                 *fixture.services.bundle),
             QStringLiteral("ed"));
}

void IntegrationsSettingsTest::choosePanel() {
    Fixture fixture;
    fixture.defaults.setString(ExternalEditor::selectionKey, QStringLiteral("other"));
    fixture.defaults.setString(ExternalEditor::argumentsKey, QStringLiteral("-n %TARGET_PATH%"));
    IntegrationsSettingsView view(fixture.model);
    view.show();

    // The answer is scripted before the click, because the click asks for it straight away.
    fixture.dialogs->cancelOpenPanel();
    QTest::mouseClick(view.chooseButton(), Qt::LeftButton);
    QCOMPARE(fixture.dialogs->openPanels.size(), 1);
    const OpenPanelRequest first = fixture.dialogs->openPanels.first();
    QCOMPARE(first.title, QStringLiteral("Choose an Editor or Executable"));
    QCOMPARE(first.prompt, QStringLiteral("Choose"));
    QVERIFY(first.canChooseFiles && first.canChooseDirectories && !first.allowsMultipleSelection);
    // No path is stored yet, so the panel starts in this folder.
    QCOMPARE(first.directory, QStringLiteral("/usr/bin"));
    // Cancelling leaves the key unset, not stored as an empty string.
    QCOMPARE(fixture.stored(ExternalEditor::pathKey), std::nullopt);

    // The slash at the end must not make the bundle the starting folder: the panel opens in the
    // folder that holds Editor.app.
    test::retype(view.pathField(), file("Editor.app/"));
    fixture.dialogs->chooseFolders({QUrl::fromLocalFile(file("bin/editor"))});
    QTest::mouseClick(view.chooseButton(), Qt::LeftButton);
    QCOMPARE(fixture.dialogs->openPanels.last().directory, files.path());
    QCOMPARE(fixture.stored(ExternalEditor::pathKey), file("bin/editor"));
    QCOMPARE(view.pathField()->text(), file("bin/editor"));
    // The chosen file has the execute bit, so no warning is due. The selection and the arguments
    // are left as they were.
    QVERIFY(view.customEditorRows()[2]->isHidden());
    QCOMPARE(fixture.stored(ExternalEditor::selectionKey), QStringLiteral("other"));
    QCOMPARE(fixture.stored(ExternalEditor::argumentsKey), QStringLiteral("-n %TARGET_PATH%"));

    // A panel that gives back no file changes nothing.
    fixture.dialogs->chooseFolders({});
    QTest::mouseClick(view.chooseButton(), Qt::LeftButton);
    // The panel starts in the folder of the current path, so for bin/editor that is bin.
    QCOMPARE(fixture.dialogs->openPanels.last().directory, file("bin"));
    QCOMPARE(fixture.stored(ExternalEditor::pathKey), file("bin/editor"));
}

// Follows a choice from the picker through the store to the application that really gets opened.
void IntegrationsSettingsTest::chosenEditorIsTheOneOpeningUses() {
    Fixture fixture;
    fixture.install({vsCodeID, xcodeID});
    IntegrationsSettingsView view(fixture.model);
    view.show();
    // Nothing was stored, so showing the pane chose VS Code, the first installed editor. One step
    // down then selects Xcode.
    QCOMPARE(view.editorPicker()->currentText(), QStringLiteral("VS Code"));
    view.editorPicker()->setFocus();
    QTest::keyClick(view.editorPicker(), Qt::Key_Down);

    const Repository repository{files.path(), RepositoryKind::git};
    // Makes the repository the selected one directly, without first adding it to the model.
    AppModelTaskSeam::setSelectedRepository(fixture.model, repository);
    fixture.model.openRepositoryInEditor();
    QCOMPARE(fixture.sealed.workspace().opened.size(), 1);
    // The location recorded by install() shows which application was asked for. It is given the
    // repository's folder as the one thing to open.
    QCOMPARE(fixture.sealed.workspace().opened.first().application, QUrl::fromLocalFile("/apps/" + xcodeID));
    QCOMPARE(fixture.sealed.workspace().opened.first().urls, QList<QUrl>{QUrl::fromLocalFile(files.path())});
}

// The class is declared here and not in a header, so its moc output is included at the end.
QTEST_MAIN(IntegrationsSettingsTest)
#include "tst_IntegrationsSettings.moc"
