/*
 * Checks which external editor and terminal are chosen, how an old editor path setting is
 * migrated, and how application bundles are recognised and named. initTestCase fills one temporary
 * folder with small bundles and files, and later tests refer to them by relative path and read
 * them through LinuxBundle. Installed applications come from a FakeWorkspace each test fills
 * itself, so results do not depend on the machine. Tests that need settings open a defaults.ini in
 * a temporary folder of their own, so no stored value passes from one data row to the next.
 */
#include "integrations/ExternalEditor.h"
#include "integrations/TerminalApplication.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "support/FakePlatform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tandril;

// Lets an optional string be a test data column, so that a row can tell "nothing stored" from an
// empty string.
Q_DECLARE_METATYPE(std::optional<QString>)

using Entries = QMap<QString, QString>;

namespace {

// Values are inserted as ready XML and not escaped, so a caller can give a key the wrong type on
// purpose, such as <array/> where a string belongs.
QByteArray plist(const QList<std::pair<QByteArray, QByteArray>>& entries) {
    QByteArray body;
    for (const auto& [key, value] : entries)
        body += "<key>" + key + "</key>" + value;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
           "</dict></plist>\n";
}

QByteArray text(const QByteArray& value) {
    return "<string>" + value + "</string>";
}

} // namespace

class ExternalEditorTest : public QObject {
    Q_OBJECT

private:
    // Filled once by initTestCase and only read afterwards; a test that changed it would affect
    // the later ones.
    QTemporaryDir folder;
    LinuxBundle bundle;

    QString path(const QString& relative) const { return folder.filePath(relative); }

    void write(const QString& relative, const QByteArray& content) {
        // QFile does not create missing parent folders, so they are made first.
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        // A failed check returns only from this helper, so the caller goes on to its next line; Qt
        // Test still records the failure.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Maps each identifier to a made-up location, for example com.sublimetext.4 to
    // /apps/com.sublimetext.4. No file has to exist there, because the tests only compare the
    // URLs.
    static QHash<QString, QUrl> installed(const QStringList& identifiers) {
        QHash<QString, QUrl> applications;
        for (const QString& identifier : identifiers)
            applications.insert(identifier, QUrl::fromLocalFile(QStringLiteral("/apps/") + identifier));
        return applications;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(folder.isValid());
        write("Sublime Text.app/Contents/Info.plist",
              plist({{"CFBundleIdentifier", text("com.sublimetext.3")},
                     {"CFBundleName", text("Sublime Text")}}));
        // The extension is in capitals to check that case does not matter, and the display name
        // differs from the plain name to show which one wins.
        write("X.APP/Contents/Info.plist", plist({{"CFBundleIdentifier", text("com.example.x")},
                                                  {"CFBundleDisplayName", text("X Editor")},
                                                  {"CFBundleName", text("X")}}));
        // The display name is present but is an array, so it must be passed over in favour of
        // CFBundleName.
        write("Named.app/Contents/Info.plist",
              plist({{"CFBundleDisplayName", "<array/>"}, {"CFBundleName", text("Named Editor")}}));
        // The identifier is a number and there is no name at all, yet the information file itself
        // is well formed.
        write("Bare.app/Contents/Info.plist", plist({{"CFBundleIdentifier", "<integer>3</integer>"}}));
        write("Broken.app/Contents/Info.plist", "not a property list");
        // Makes Folder.app a folder with the right extension but no Info.plist.
        write("Folder.app/Contents/Resources/icon", "");
        // Carries Sublime Text's identifier under another extension, so a check that looked at the
        // identifier alone would wrongly accept it.
        write("Plugin.bundle/Contents/Info.plist",
              plist({{"CFBundleIdentifier", text("com.sublimetext.3")}}));
        write("file.app", "");
        write("bin/my.editor.sh", "#!/bin/sh\n");
        // The execute permission is what makes this plain file usable as an editor.
        QFile::setPermissions(path("bin/my.editor.sh"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void rawValues() {
        QCOMPARE(rawValue(ExternalEditor(ExternalEditor::vsCode)), QStringLiteral("vsCode"));
        QCOMPARE(fromRawValue<ExternalEditor>(u"sublimeText"), ExternalEditor(ExternalEditor::sublimeText));
        // Raw values match exactly, including case: vsCode is one and VSCode is not.
        QCOMPARE(fromRawValue<ExternalEditor>(u"VSCode"), std::nullopt);
        QCOMPARE(fromRawValue<TerminalApplication>(u"com.mitchellh.ghostty"),
                 TerminalApplication(TerminalApplication::ghostty));
        // A terminal's raw value is its bundle identifier, so its plain name is not accepted.
        QCOMPARE(fromRawValue<TerminalApplication>(u"Terminal"), std::nullopt);
    }

    void current_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<int>("expected");
        // Typed to match the column, since a row's values must have exactly the column's type and
        // a bare std::nullopt would not.
        const std::optional<QString> nothing;
        QTest::newRow("nothing installed") << nothing << QStringList{} << int(ExternalEditor::other);
        // The identifiers end up in a QHash, which keeps no order, so "first" means first in the
        // editors' own order: VS Code before Xcode here, and TextMate before VS Code further down.
        QTest::newRow("first installed")
            << nothing << QStringList{"com.microsoft.VSCode", "com.apple.dt.Xcode"}
            << int(ExternalEditor::vsCode);
        QTest::newRow("stored and installed")
            << std::optional<QString>("xcode") << QStringList{"com.microsoft.VSCode", "com.apple.dt.Xcode"}
            << int(ExternalEditor::xcode);
        QTest::newRow("stored but uninstalled")
            << std::optional<QString>("xcode")
            << QStringList{"com.macromates.TextMate", "com.microsoft.VSCode"}
            << int(ExternalEditor::textMate);
        // A stored "other" is a choice in its own right, so unlike an uninstalled editor it is not
        // replaced by one that is installed.
        QTest::newRow("explicit other stays")
            << std::optional<QString>("other") << QStringList{"com.microsoft.VSCode"}
            << int(ExternalEditor::other);
        // "VS Code" is a display name and not a raw value, so it counts as nothing stored and the
        // installed Sublime Text is taken.
        QTest::newRow("not a raw value")
            << std::optional<QString>("VS Code") << QStringList{"com.sublimetext.2"}
            << int(ExternalEditor::sublimeText);
    }

    void current() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QStringList, installed);
        QFETCH(int, expected);
        QTemporaryDir store;
        UserDefaults defaults(store.filePath("defaults.ini"));
        // Nothing is written for an empty optional, so the key is truly absent and not merely
        // empty.
        if (stored)
            defaults.setString(ExternalEditor::selectionKey, *stored);
        test::FakeWorkspace workspace;
        // this-> is needed because the fetched variable installed hides the member function of the
        // same name.
        workspace.installed = this->installed(installed);
        QCOMPARE(int(ExternalEditor::Case(ExternalEditor::current(defaults, workspace))), expected);
    }

    void sublimeTextNewestFirst() {
        test::FakeWorkspace workspace;
        workspace.installed = installed({"com.sublimetext.3", "com.sublimetext.4"});
        const ExternalEditor sublime = ExternalEditor::sublimeText;
        QCOMPARE(sublime.applicationURL(workspace), QUrl::fromLocalFile("/apps/com.sublimetext.4"));
        workspace.installed = installed({"com.sublimetext.2"});
        // Forgets the lookups of the first call, so that the list compared next comes from the
        // second call alone.
        workspace.lookedUp.clear();
        QCOMPARE(sublime.applicationURL(workspace), QUrl::fromLocalFile("/apps/com.sublimetext.2"));
        // With only version 2 installed, all three identifiers are tried, from newest to oldest,
        // before one is found.
        QCOMPARE(workspace.lookedUp,
                 (QStringList{"com.sublimetext.4", "com.sublimetext.3", "com.sublimetext.2"}));
        // The other entry needs no installed application and comes last.
        QCOMPARE(ExternalEditor::installedEditors(workspace),
                 (QList<ExternalEditor>{ExternalEditor::sublimeText, ExternalEditor::other}));
    }

    void migrateLegacySettings_data() {
        QTest::addColumn<QString>("legacy");
        QTest::addColumn<Entries>("before");
        QTest::addColumn<Entries>("after");
        // Paths in these rows are relative to the fixture folder; the test makes the legacy path
        // and the expected pathKey value absolute.
        const QString selection = ExternalEditor::selectionKey;
        const QString editorPath = ExternalEditor::pathKey;
        const QString arguments = ExternalEditor::argumentsKey;
        // The bundle's identifier belongs to a known editor, so that editor is selected and no
        // path is stored.
        QTest::newRow("known bundle") << "Sublime Text.app" << Entries{}
                                      << Entries{{selection, "sublimeText"}, {arguments, "%TARGET_PATH%"}};
        QTest::newRow("other bundle")
            << "X.APP" << Entries{}
            << Entries{{selection, "other"}, {editorPath, "X.APP"}, {arguments, "%TARGET_PATH%"}};
        // Arguments that are already set are kept; %TARGET_PATH% is filled in only where there are
        // none.
        QTest::newRow("bundle without identifier")
            << "Bare.app" << Entries{{arguments, "--wait %TARGET_PATH%"}}
            << Entries{{selection, "other"}, {editorPath, "Bare.app"}, {arguments, "--wait %TARGET_PATH%"}};
        QTest::newRow("not a bundle by name")
            << "Plugin.bundle" << Entries{}
            << Entries{{selection, "other"}, {editorPath, "Plugin.bundle"}, {arguments, "%TARGET_PATH%"}};
        QTest::newRow("executable") << "bin/my.editor.sh" << Entries{}
                                    << Entries{{selection, "other"},
                                               {editorPath, "bin/my.editor.sh"},
                                               {arguments, "%TARGET_PATH%"}};
        QTest::newRow("path gone") << "Gone.app" << Entries{} << Entries{};
        // An existing selection stops the migration entirely, so not even the default arguments
        // are added.
        QTest::newRow("already migrated")
            << "Sublime Text.app" << Entries{{selection, "vsCode"}} << Entries{{selection, "vsCode"}};
    }

    void migrateLegacySettings() {
        QFETCH(QString, legacy);
        // The alias is needed here: the comma in QMap<QString, QString> would split the macro's
        // arguments.
        QFETCH(Entries, before);
        QFETCH(Entries, after);
        QTemporaryDir store;
        UserDefaults defaults(store.filePath("defaults.ini"));
        defaults.setString(ExternalEditor::legacyKey, path(legacy));
        for (auto entry = before.cbegin(); entry != before.cend(); ++entry)
            defaults.setString(entry.key(), entry.value());

        ExternalEditor::migrateLegacySettings(defaults, bundle);

        for (const QLatin1String key :
             {ExternalEditor::selectionKey, ExternalEditor::pathKey, ExternalEditor::argumentsKey}) {
            // Stays empty for a key missing from after, so a value the migration should not have
            // written fails the comparison too.
            std::optional<QString> expected;
            if (after.contains(key))
                expected = key == ExternalEditor::pathKey ? path(after.value(key)) : after.value(key);
            QCOMPARE(defaults.string(key), expected);
        }
        // The old setting survives the migration, so a later run meets it again, and the stored
        // selection is what keeps it from being migrated twice.
        QCOMPARE(defaults.string(ExternalEditor::legacyKey), path(legacy));
    }

    void bundlesAndNames_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("isBundle");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("display name") << "X.APP" << true << true << "X Editor";
        // The slash must not change the outcome, although the text after the last slash is empty.
        QTest::newRow("trailing slash") << "X.APP/" << true << true << "X Editor";
        QTest::newRow("name when display name is no text") << "Named.app" << true << true << "Named Editor";
        QTest::newRow("neither key") << "Bare.app" << true << true << "Bare";
        // A bundle needs an Info.plist to exist but not to be readable. Without a usable name
        // inside, the folder's name minus its extension is shown.
        QTest::newRow("unreadable information") << "Broken.app" << true << true << "Broken";
        QTest::newRow("no information file") << "Folder.app" << false << false << "Folder";
        QTest::newRow("other extension") << "Plugin.bundle" << false << false << "Plugin";
        QTest::newRow("file named like a bundle") << "file.app" << false << false << "file";
        // Only the last extension is dropped, so my.editor.sh becomes my.editor.
        QTest::newRow("executable") << "bin/my.editor.sh" << false << true << "my.editor";
        // A folder usually has execute permission too, so permission alone must not make a path
        // usable.
        QTest::newRow("executable folder") << "bin" << false << false << "bin";
    }

    void bundlesAndNames() {
        QFETCH(QString, relative);
        QFETCH(bool, isBundle);
        QFETCH(bool, usable);
        QFETCH(QString, displayName);
        QCOMPARE(ExternalEditor::isApplicationBundle(path(relative), bundle), isBundle);
        QCOMPARE(ExternalEditor::isUsableEditorPath(path(relative), bundle), usable);
        QCOMPARE(ExternalEditor::applicationDisplayName(path(relative), bundle), displayName);
    }

    void selectedDisplayName() {
        QTemporaryDir store;
        UserDefaults defaults(store.filePath("defaults.ini"));
        test::FakeWorkspace workspace;
        // An empty path gives no name at all, not an empty one.
        QCOMPARE(ExternalEditor::applicationDisplayName(QString(), bundle), std::nullopt);
        // Nothing is installed and no path is stored, so only the general word is left.
        QCOMPARE(ExternalEditor::selectedDisplayName(defaults, workspace, bundle), QStringLiteral("Editor"));
        // No selection is stored; with nothing installed the choice falls to other, whose name
        // comes from this path.
        defaults.setString(ExternalEditor::pathKey, path("X.APP"));
        QCOMPARE(ExternalEditor::selectedDisplayName(defaults, workspace, bundle),
                 QStringLiteral("X Editor"));
        // The selection is still not stored, so an installed known editor now comes ahead of the
        // path set above.
        workspace.installed = installed({"com.microsoft.VSCode"});
        QCOMPARE(ExternalEditor::selectedDisplayName(defaults, workspace, bundle), QStringLiteral("VS Code"));
    }

    void resolvedTerminal_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QList<TerminalApplication>>("installed");
        QTest::addColumn<int>("expected");
        const TerminalApplication terminal = TerminalApplication::terminal;
        const TerminalApplication iTerm = TerminalApplication::iTerm;
        const TerminalApplication ghostty = TerminalApplication::ghostty;
        // Together the rows fix this order: the stored terminal if it is installed, then Terminal
        // if it is installed, then the first of the list, and Terminal again when the list is
        // empty.
        QTest::newRow("stored and installed")
            << std::optional<QString>("com.mitchellh.ghostty") << QList{terminal, ghostty}
            << int(TerminalApplication::ghostty);
        QTest::newRow("stored gone, Terminal there")
            << std::optional<QString>("com.googlecode.iterm2") << QList{terminal, ghostty}
            << int(TerminalApplication::terminal);
        // The stored terminal is Terminal itself, so both of the first two steps fail and the
        // first of the list, iTerm, is taken.
        QTest::newRow("stored gone, first installed")
            << std::optional<QString>("com.apple.Terminal") << QList{iTerm, ghostty}
            << int(TerminalApplication::iTerm);
        QTest::newRow("nothing installed")
            << std::optional<QString>("com.mitchellh.ghostty") << QList<TerminalApplication>{}
            << int(TerminalApplication::terminal);
        // Ghostty is installed, but its plain name does not identify it, so the value is ignored
        // and iTerm is taken as the first of the list.
        QTest::newRow("not an identifier")
            << std::optional<QString>("Ghostty") << QList{iTerm, ghostty} << int(TerminalApplication::iTerm);
        QTest::newRow("nothing stored")
            << std::optional<QString>() << QList{ghostty} << int(TerminalApplication::ghostty);
    }

    void resolvedTerminal() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QList<TerminalApplication>, installed);
        QFETCH(int, expected);
        QCOMPARE(int(TerminalApplication::Case(TerminalApplication::resolved(stored, installed))), expected);
    }

    void installedTerminals() {
        test::FakeWorkspace workspace;
        QCOMPARE(TerminalApplication::installed(workspace), QList<TerminalApplication>{});
        workspace.installed = installed({"com.mitchellh.ghostty", "com.apple.Terminal"});
        // The identifiers were given in the opposite order, so the result follows the terminals'
        // own order.
        QCOMPARE(TerminalApplication::installed(workspace),
                 (QList<TerminalApplication>{TerminalApplication::terminal, TerminalApplication::ghostty}));
    }
};

QTEST_GUILESS_MAIN(ExternalEditorTest)
#include "tst_ExternalEditor.moc"
