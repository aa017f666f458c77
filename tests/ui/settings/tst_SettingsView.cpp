/*
 * Drives the settings window and its panes through real widgets and checks what reaches the model
 * and the defaults store. Each test builds its own fixture, so stored values do not leak from one
 * test to the next. Some tests type or click and then read the store or the model; others write
 * there first and expect the widgets to follow. Stored values are normalised when a pane is shown,
 * not when it is built, so the order of storing, constructing and showing matters throughout. One
 * test goes further and makes a real git commit with the typed name.
 */
#include "integrations/ExternalEditor.h"
#include "state/AppModel.h"
#include "support/ScriptedServices.h"
#include "ui/ViewFixture.h"
#include "ui/settings/AppearanceSettingsView.h"
#include "ui/settings/FieldInput.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/IntegrationsSettingsView.h"
#include "ui/settings/SettingsView.h"
#include "ui/style/AppButtonAppearance.h"
#include "ui/style/HistoricalButtonStyle.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace tandril;

// Lets table columns carry an optional, so a row can tell a key that was never stored from one
// that holds an empty string.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A radio button takes clicks on its indicator and title, not on the rest of its row.
void choose(QRadioButton* option) {
    // QTest clicks the widget's centre by default, which in a wide row can lie beyond the title.
    // Eight pixels in from the left edge, at half height, lands on the indicator instead.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
}

} // namespace

class SettingsViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test function, so the environment is sealed before
    // any fixture here is built.
    void initTestCase() { test::sealEnvironment(); }
    void tabsAndTitle();
    void panesAreNormalisedEachTimeTheyAreShown();
    void usernameIsWrittenThroughOnEveryEdit();
    void typedUsernameIsTheNextCommitsAuthor();
    void unknownAppearanceIsReset_data();
    void unknownAppearanceIsReset();
    void previewFollowsTheChoiceLive();
};

void SettingsViewTest::tabsAndTitle() {
    ViewFixture fixture;
    SettingsView window(fixture.model);
    QTabWidget* tabs = window.tabs();
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->widget(0), window.general());
    QCOMPARE(tabs->widget(1), window.integrations());
    QCOMPARE(tabs->widget(2), window.appearance());
    const QStringList titles{"General", "Integrations", "Appearance"};
    // Reads the labels from the tab widget in index order, so reordering the panes means changing
    // this list and the three widget checks above together.
    for (int index = 0; index < tabs->count(); ++index) {
        QCOMPARE(tabs->tabText(index), titles[index]);
        QVERIFY(!tabs->tabIcon(index).isNull());
    }
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(window.minimumSize(), QSize(600, 540));
    QCOMPARE(window.maximumSize(), QSize(600, 540));
    QVERIFY(window.isWindow());

    window.show();
    // The title is that of the current tab, not a fixed window name, and it is already right for
    // the first tab before any switch.
    QCOMPARE(window.windowTitle(), QStringLiteral("General"));
    tabs->setCurrentIndex(2);
    QCOMPARE(window.windowTitle(), QStringLiteral("Appearance"));
    tabs->setCurrentIndex(1);
    QCOMPARE(window.windowTitle(), QStringLiteral("Integrations"));

    // Closes with the desktop's close-window keys, from whichever control has the focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The key goes to a line edit inside the current pane, so the window must react although a
    // child receives it. Shortcuts are matched against the active window, hence the wait before
    // this.
    QTest::keyClick(window.integrations()->pathField(), Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!window.isVisible());
}

void SettingsViewTest::panesAreNormalisedEachTimeTheyAreShown() {
    ViewFixture fixture;
    UserDefaults& defaults = *fixture.defaults;
    // Both values need rewriting: an empty argument string and a look that is not one of the
    // offered names. They are stored before the window exists so that building it is covered too.
    defaults.setString(ExternalEditor::argumentsKey, QString());
    defaults.setString(buttonAppearanceKey, QStringLiteral("Aqua"));
    SettingsView window(fixture.model);
    // Neither pane is shown yet: nothing is rewritten.
    window.show();
    // General is the first tab, so showing the window shows neither of the other panes and both
    // values must survive as stored.
    QCOMPARE(defaults.string(ExternalEditor::argumentsKey), QString());
    QCOMPARE(defaults.string(buttonAppearanceKey), QStringLiteral("Aqua"));

    window.tabs()->setCurrentIndex(1);
    QCOMPARE(defaults.string(ExternalEditor::argumentsKey), QStringLiteral("%TARGET_PATH%"));
    // The window closed and opened again with the pane selected shows it again.
    defaults.setString(ExternalEditor::argumentsKey, QString());
    // The pane stays the current tab across closing and showing, so this covers a pane that
    // becomes visible without any tab change.
    window.close();
    window.show();
    QCOMPARE(defaults.string(ExternalEditor::argumentsKey), QStringLiteral("%TARGET_PATH%"));

    window.tabs()->setCurrentIndex(2);
    QCOMPARE(defaults.string(buttonAppearanceKey), QStringLiteral("macOS Default"));
    // The bad value is put back while the pane is visible, and the check comes only after leaving
    // the tab and returning to it.
    defaults.setString(buttonAppearanceKey, QStringLiteral("Aqua"));
    window.tabs()->setCurrentIndex(0);
    window.tabs()->setCurrentIndex(2);
    QCOMPARE(defaults.string(buttonAppearanceKey), QStringLiteral("macOS Default"));
}

void SettingsViewTest::usernameIsWrittenThroughOnEveryEdit() {
    ViewFixture fixture;
    // Set before the pane is built, so the field has to take its first text from the model rather
    // than from a change signal.
    fixture.model.setCommitUsername(QStringLiteral("Old Name"));
    GeneralSettingsView pane(fixture.model);
    pane.show();
    QLineEdit* field = pane.usernameField();
    QCOMPARE(field->text(), QStringLiteral("Old Name"));
    QCOMPARE(field->placeholderText(), QStringLiteral("Ada Lovelace <ada@example.com>"));

    QSignalSpy edits(&fixture.model, &AppModel::commitUsernameChanged);
    test::retype(field, QStringLiteral(" Ada "));
    // The text has five characters, spaces included, and each keystroke is one change. Replacing
    // the old name must not count separately: clearing it first would make six.
    QCOMPARE(edits.size(), 5);
    // Neither trimmed nor checked.
    QCOMPARE(fixture.model.commitUsername(), QStringLiteral(" Ada "));
    QCOMPARE(fixture.defaults->string(AppModel::commitUsernameKey), QStringLiteral(" Ada "));

    test::retype(field, QString());
    QCOMPARE(fixture.model.commitUsername(), QString());
    // Reads through a reopened store, so the value has to have left the first object's memory. An
    // emptied name is kept as an empty string, which differs from a missing key.
    QCOMPARE(fixture.sealed.reopenDefaults()->string(AppModel::commitUsernameKey), QString());

    // A name set elsewhere shows in the field.
    fixture.model.setCommitUsername(QStringLiteral("Grace"));
    QCOMPARE(field->text(), QStringLiteral("Grace"));
}

void SettingsViewTest::typedUsernameIsTheNextCommitsAuthor() {
    test::ScratchRepository repository(RepositoryKind::git);
    // Gives the commit something to record.
    repository.write(QStringLiteral("a.txt"), "1\n");
    test::ScriptedServices services;
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);
    SettingsView window(*model);
    window.show();
    test::retype(window.general()->usernameField(), QStringLiteral("Grace Hopper <grace@example.com>"));

    model->setCommitSummary(QStringLiteral("First"));
    // The commit finishes in the background, so the log can be read only after the model is idle.
    // The error is checked first because its text explains a failure better than a wrong author
    // would.
    model->commit();
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    // Git stores name and address separately; joining them again in this format shows that the
    // typed text was split correctly. Trimming drops the newline that ends git's output.
    QCOMPARE(
        repository.git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%an <%ae>")})
            .trimmed(),
        QByteArray("Grace Hopper <grace@example.com>"));
}

// Each row gives the value stored beforehand, the value expected once the pane is shown, the index
// of the selected option and its description. Where the first two differ, the pane is expected to
// rewrite the store.
void SettingsViewTest::unknownAppearanceIsReset_data() {
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<std::optional<QString>>("afterShowing");
    QTest::addColumn<int>("checked");
    QTest::addColumn<QString>("description");
    const QString platform = QStringLiteral("Use the controls provided by the current version of macOS.");
    const QString lion = QStringLiteral("Lion’s restrained gradients and softly inset borders.");
    // Differs from the known name in letter case alone, so names have to match exactly.
    QTest::newRow("unknown") << std::optional<QString>("mac os 10.7")
                             << std::optional<QString>("macOS Default") << 0 << platform;
    QTest::newRow("empty") << std::optional<QString>("") << std::optional<QString>("macOS Default") << 0
                           << platform;
    // Selects the platform look yet leaves the key missing: the default is shown, not stored.
    QTest::newRow("nothing stored") << std::optional<QString>() << std::optional<QString>() << 0 << platform;
    QTest::newRow("platform look") << std::optional<QString>("macOS Default")
                                   << std::optional<QString>("macOS Default") << 0 << platform;
    QTest::newRow("10.7") << std::optional<QString>("Mac OS 10.7") << std::optional<QString>("Mac OS 10.7")
                          << 1 << lion;
}

void SettingsViewTest::unknownAppearanceIsReset() {
    QFETCH(std::optional<QString>, stored);
    QFETCH(std::optional<QString>, afterShowing);
    QFETCH(int, checked);
    QFETCH(QString, description);
    ViewFixture fixture;
    // An unset optional must leave the key absent; storing an empty string instead would turn this
    // into the "empty" row.
    if (stored)
        fixture.defaults->setString(buttonAppearanceKey, *stored);
    AppearanceSettingsView pane(*fixture.defaults);
    // Until the pane is shown an unknown value selects neither look.
    QCOMPARE(pane.option(0)->isChecked(), stored == afterShowing && checked == 0);
    // Created after the setup write and the constructor, so it counts just the writes that showing
    // the pane causes.
    QSignalSpy writes(fixture.defaults.get(), &UserDefaults::changed);
    pane.show();
    QCOMPARE(fixture.defaults->string(buttonAppearanceKey), afterShowing);
    // A known value, or none at all, is not written again.
    QCOMPARE(writes.size(), stored == afterShowing ? 0 : 1);
    QVERIFY(pane.option(checked)->isChecked());
    // With two options, 1 - checked is the index of the other one.
    QVERIFY(!pane.option(1 - checked)->isChecked());
    QCOMPARE(pane.option(0)->text(), QStringLiteral("macOS Default"));
    QCOMPARE(pane.option(1)->text(), QStringLiteral("Mac OS 10.7"));
    QCOMPARE(pane.description()->text(), description);
}

void SettingsViewTest::previewFollowsTheChoiceLive() {
    ViewFixture fixture;
    AppearanceSettingsView pane(*fixture.defaults);
    pane.resize(600, 500);
    pane.show();
    // Nothing is stored in this fixture, so the preview starts with the platform style. Styles are
    // compared by pointer, which works because each look hands out one shared instance.
    QCOMPARE(pane.secondaryPreview()->style(), PlatformButtonStyle::shared());

    choose(pane.option(1));
    QCOMPARE(fixture.defaults->string(buttonAppearanceKey), QStringLiteral("Mac OS 10.7"));
    QCOMPARE(pane.description()->text(),
             QStringLiteral("Lion’s restrained gradients and softly inset borders."));
    QCOMPARE(pane.secondaryPreview()->style(), HistoricalButtonStyle::shared());
    QCOMPARE(pane.primaryPreview()->style(), HistoricalButtonStyle::shared());
    // Both previews now share one style object, so the difference between primary and secondary
    // has to be kept on the buttons and survive the switch.
    QCOMPARE(buttonProminence(pane.secondaryPreview()), AppButtonProminence::secondary);
    QCOMPARE(buttonProminence(pane.primaryPreview()), AppButtonProminence::primary);

    // The preview buttons only show the look.
    QSignalSpy writes(fixture.defaults.get(), &UserDefaults::changed);
    QTest::mouseClick(pane.primaryPreview(), Qt::LeftButton);
    QTest::mouseClick(pane.secondaryPreview(), Qt::LeftButton);
    QVERIFY(writes.isEmpty());

    choose(pane.option(0));
    QCOMPARE(fixture.defaults->string(buttonAppearanceKey), QStringLiteral("macOS Default"));
    QCOMPARE(pane.description()->text(),
             QStringLiteral("Use the controls provided by the current version of macOS."));
    QCOMPARE(pane.primaryPreview()->style(), PlatformButtonStyle::shared());

    // The arrow keys choose too.
    QVERIFY(QTest::qWaitForWindowActive(&pane));
    // Arrow keys move the selection from the option that has the focus, so the window must be
    // active and option 0 focused before Down can reach option 1.
    pane.option(0)->setFocus();
    QTest::keyClick(pane.option(0), Qt::Key_Down);
    QCOMPARE(fixture.defaults->string(buttonAppearanceKey), QStringLiteral("Mac OS 10.7"));
    // Goes back to the platform look so that the write below is a real change.
    choose(pane.option(0));

    // A change written elsewhere moves the selection too.
    fixture.defaults->setString(buttonAppearanceKey, QStringLiteral("Mac OS 10.7"));
    QVERIFY(pane.option(1)->isChecked());
}

// Supplies main with the QApplication that widgets need. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(SettingsViewTest)
#include "tst_SettingsView.moc"
