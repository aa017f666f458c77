#include "model/SidebarLayout.h"
#include "state/AppModel.h"
#include "support/ModelFixture.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"
#include "ui/Palettes.h"
#include "ui/TitleControlsFixture.h"
#include "ui/changes/ChangesView.h"
#include "ui/changes/CommitBox.h"
#include "ui/settings/SettingsView.h"
#include "ui/sidebar/RepositorySidebar.h"
#include "ui/style/ButtonAppearance.h"
#include "ui/style/Marks.h"
#include "ui/style/SystemColors.h"
#include "ui/toolbar/BranchPickerPopover.h"
#include "ui/toolbar/ToolbarTitleControls.h"
#include "ui/widgets/WorkspaceTabHeader.h"
#include "ui/window/MainWindow.h"
#include "ui/window/RepositoryWorkspace.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace tandril;

namespace {

QString describe(const QWidget* widget) {
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->accessibleName().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(widget->accessibleName());
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
             button && !button->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(button->text());
    return name;
}

// Whether the focus shows: enough pixels change by 3:1 or more for the eye to find it, a line round the
// control or round its current row.
bool showsTheChange(const QImage& withFocus, const QImage& without) {
    if (withFocus.size() != without.size())
        return true;
    int changed = 0;
    for (int y = 0; y < withFocus.height(); ++y) {
        for (int x = 0; x < withFocus.width(); ++x) {
            if (SystemColors::contrastRatio(withFocus.pixelColor(x, y), without.pixelColor(x, y)) >= 3.0)
                ++changed;
        }
    }
    const int perimeter = 2 * (withFocus.width() + withFocus.height());
    return changed >= std::min(perimeter, 200);
}

// A window on a Git repository with a branch besides the current one and a changed file, shown and active,
// its changes read.
struct WindowOnAChange {
    test::ScratchRepository repository{RepositoryKind::git};
    test::ScriptedServices scripted;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MainWindow> window;

    bool open(const QString& appearance) {
        repository.write(QStringLiteral("notes.txt"), "first\n");
        repository.commitAll(QStringLiteral("First"));
        repository.git({"branch", "topic"});
        repository.write(QStringLiteral("notes.txt"), "second\n");
        scripted.defaults().setData(AppModel::defaultsKey, encodeRepositories({repository.repository()}));
        scripted.defaults().setString(buttonAppearanceKey, appearance);
        model = std::make_unique<AppModel>(scripted.services());
        if (!test::waitUntilIdle(*model))
            return false;
        window = std::make_unique<MainWindow>(*model, scripted.defaults());
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get()) && test::waitUntilIdle(*model) &&
               QTest::qWaitFor([this] { return !model->files().isEmpty(); });
    }
};

struct FocusRound {
    QStringList chain;
    QStringList unmarked;

    QString failure() const {
        return QStringLiteral("no focus shown on: ") + unmarked.join(QStringLiteral(", ")) +
               QStringLiteral("; chain: ") + chain.join(QStringLiteral(", "));
    }
};

// Tab round the window from the control, once arrived at it by the keyboard as every control after it:
// each control the focus passes, and those that look the same with the focus as without it.
FocusRound goRound(QWidget& window, QWidget* start) {
    start->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(&window, Qt::Key_Backtab);
    QTest::keyClick(&window, Qt::Key_Tab);
    FocusRound round;
    for (int step = 0; step < 40; ++step) {
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            break;
        round.chain.append(describe(focused));
        const QImage withFocus = focused->grab().toImage();
        QTest::keyClick(&window, Qt::Key_Tab);
        if (QApplication::focusWidget() == focused)
            break;
        if (!showsTheChange(withFocus, focused->grab().toImage()))
            round.unmarked.append(describe(focused));
        if (QApplication::focusWidget() == start)
            break;
    }
    return round;
}

} // namespace

class KeyboardFocusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }

    // Tab goes from the sidebar round every control of the window, the commit button too, and each shows
    // where the focus is: the control looks different while it has it, in a light and a dark palette and
    // in both button appearances.
    void everyControlShowsTheFocus_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("appearance");
        for (const bool dark : {false, true}) {
            for (const ButtonAppearance appearance : allCases<ButtonAppearance>())
                QTest::addRow("%s, %s", dark ? "dark" : "light", qPrintable(rawValue(appearance)))
                    << dark << rawValue(appearance);
        }
    }
    void everyControlShowsTheFocus() {
        QFETCH(bool, dark);
        QFETCH(QString, appearance);
        const QPalette original = QApplication::palette();
        const auto restore = qScopeGuard([&original] { QApplication::setPalette(original); });
        if (dark)
            QApplication::setPalette(test::fusionDarkPalette());

        WindowOnAChange opened;
        QVERIFY(opened.open(appearance));
        MainWindow& window = *opened.window;
        auto* changes = window.findChild<ChangesView*>();
        QVERIFY(changes);
        // A summary, so that the commit button can be pressed and takes the focus.
        QTest::keyClicks(changes->commitBox()->summaryField(), QStringLiteral("Second"));
        QPushButton* commit = changes->commitBox()->commitButton();
        QTRY_VERIFY(commit->isEnabled());

        auto* sidebar = window.content()->sidebar()->findChild<QTreeView*>();
        QVERIFY(sidebar);
        const FocusRound round = goRound(window, sidebar);
        const QStringList& chain = round.chain;
        auto* title = window.findChild<ToolbarTitleControls*>();
        QVERIFY(title);
        auto* toolbar = window.findChild<WorkspaceToolbar*>();
        QVERIFY(toolbar);
        const QList<const QWidget*> expected{
            commit, title->repositoryButton(), title->branchButton(),
            toolbar->widgetForAction(toolbar->openInTerminalAction()),
            window.findChild<WorkspaceTabPicker*>()->segment(WorkspaceTab::history)};
        for (const QWidget* control : expected)
            QVERIFY2(chain.contains(describe(control)),
                     qPrintable(describe(control) + QStringLiteral(" not in ") +
                                chain.join(QStringLiteral(", "))));
        QVERIFY2(round.unmarked.isEmpty(), qPrintable(round.failure()));
    }

    // The window opens with the focus in the sidebar, where the user chooses what the rest shows, and keeps
    // it there once the selected repository's workspace is built: it went to the diff pane's settings
    // button, which then showed its ring for no reason.
    void theWindowOpensWithTheFocusInTheSidebar() {
        WindowOnAChange opened;
        QVERIFY(opened.open(rawValue(ButtonAppearance::system)));
        auto* sidebar = opened.window->content()->sidebar()->findChild<QTreeView*>();
        QVERIFY(sidebar);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(describe(QApplication::focusWidget()), describe(sidebar));
    }

    // The branch picker's filter and its create button show the focus too.
    void branchPickerShowsTheFocus() {
        MarkStyle::install();
        TitleControlsFixture fixture;
        QWidget& window = fixture.window;
        ToolbarTitleControls* controls = fixture.controls;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        controls->setShowingBranchPicker(true);
        BranchPickerPopover* picker = controls->branchPicker();
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        const FocusRound round = goRound(*picker, picker->filterField());
        QVERIFY2(round.chain.contains(describe(picker->createButton())), qPrintable(round.failure()));
        QVERIFY2(round.unmarked.isEmpty(), qPrintable(round.failure()));
        controls->setShowingBranchPicker(false);
    }

    // The settings window's controls show the focus as the main window's do.
    void settingsWindowShowsTheFocus_data() {
        QTest::addColumn<bool>("dark");
        QTest::addRow("light") << false;
        QTest::addRow("dark") << true;
    }
    void settingsWindowShowsTheFocus() {
        QFETCH(bool, dark);
        const QPalette original = QApplication::palette();
        const auto restore = qScopeGuard([&original] { QApplication::setPalette(original); });
        if (dark)
            QApplication::setPalette(test::fusionDarkPalette());
        MarkStyle::install();
        test::ScriptedServices scripted;
        AppModel model(scripted.services());
        SettingsView window(model);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget* start = QApplication::focusWidget();
        QVERIFY(start);
        const FocusRound round = goRound(window, start);
        QVERIFY2(round.chain.size() > 1, qPrintable(round.failure()));
        QVERIFY2(round.unmarked.isEmpty(), qPrintable(round.failure()));
    }
};

QTEST_MAIN(KeyboardFocusTest)
#include "tst_KeyboardFocus.moc"
