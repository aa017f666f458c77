#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"
#include "ui/platform/AlertDialog.h"
#include "ui/platform/WidgetDialogs.h"
#include "ui/sheets/RepositorySettingsSheet.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <functional>

using namespace tandril;

namespace {

// Where a dialog stood when it opened.
struct Seen {
    QString title;
    QPointer<QWidget> parent;
    QPointer<QWindow> transientParent;
    QPoint centre;
};

// Notes every alert and file panel as it opens, then answers it: `answer` decides, else it is cancelled.
class DialogWatcher : public QObject {
public:
    explicit DialogWatcher(std::function<void(QDialog*, const QString&)> answer = {})
        : answerWith(std::move(answer)) {
        connect(&poll, &QTimer::timeout, this, &DialogWatcher::look);
        poll.start(10);
    }

    QList<Seen> seen;

private:
    void look() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == current || !dialog->isVisible())
            return;
        const auto* alert = qobject_cast<AlertDialog*>(dialog);
        if (!alert && !qobject_cast<QFileDialog*>(dialog))
            return;
        current = dialog;
        const QString title = alert ? alert->textView()->document()->firstBlock().text().remove(QChar(0x2060))
                                    : dialog->windowTitle();
        seen.append({title, dialog->parentWidget(), dialog->windowHandle()->transientParent(),
                     dialog->geometry().center()});
        if (answerWith)
            answerWith(dialog, title);
        if (current && dialog->isVisible())
            dialog->reject();
    }

    QTimer poll;
    QPointer<QDialog> current;
    std::function<void(QDialog*, const QString&)> answerWith;
};

// A Git repository on "main" with a second branch and a changed file, in a shown main window whose model
// asks through the real dialogs.
struct Shown {
    Shown() {
        test::sealEnvironment();
        repository.write(QStringLiteral("README"), "hello\n");
        repository.commitAll(QStringLiteral("First"));
        repository.git({QStringLiteral("branch"), QStringLiteral("other")});
        repository.write(QStringLiteral("README"), "hello\nagain\n");
        services.shownDialogs = std::make_shared<WidgetDialogs>();
        model = test::modelFor(services, repository);
        if (!model)
            return;
        window = std::make_unique<MainWindow>(*model, services.defaults());
        // At the top left, so that a dialog centred on the screen stands elsewhere than over the window.
        window->move(0, 0);
        window->show();
        window->activateWindow();
    }

    bool ready() const { return model && QTest::qWaitForWindowActive(window.get()); }

    test::ScratchRepository repository{RepositoryKind::git};
    test::ScriptedServices services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MainWindow> window;
};

void chooseIconInSettings(AppModel& model, MainWindow& window) {
    model.setShowRemoteSheet(true);
    auto* sheet =
        qobject_cast<RepositorySettingsSheet*>(window.content()->shownSheet(ContentView::SheetKind::remote));
    QVERIFY(sheet);
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    sheet->chooseButton()->click();
}

using Ask = std::function<void(AppModel&, MainWindow&)>;

} // namespace

class DialogWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachDialogStandsOverTheWindowItWasAskedFrom_data();
    void eachDialogStandsOverTheWindowItWasAskedFrom();
    void minimisingTheWindowUnderAPromptBringsBothBack();
};

void DialogWindowsTest::eachDialogStandsOverTheWindowItWasAskedFrom_data() {
    QTest::addColumn<Ask>("ask");
    QTest::addColumn<QStringList>("titles");
    // Whether the asking window is the Repository Settings sheet rather than the main window.
    QTest::addColumn<bool>("fromSheet");
    QTest::newRow("New Branch") << Ask([](AppModel& model, MainWindow&) { model.promptNewBranch(); })
                                << QStringList{QStringLiteral("New Branch")} << false;
    QTest::newRow("Merge chooser") << Ask([](AppModel& model, MainWindow&) {
        model.mergeIntoCurrentBranch();
    }) << QStringList{QStringLiteral("Merge into Current Branch")}
                                   << false;
    QTest::newRow("Compare chooser") << Ask([](AppModel& model, MainWindow&) { model.compareToBranch(); })
                                     << QStringList{QStringLiteral("Compare to Branch")} << false;
    QTest::newRow("Discard") << Ask([](AppModel& model, MainWindow&) { model.discardFiles(model.files()); })
                             << QStringList{QStringLiteral("Discard changes to “README”?")} << false;
    QTest::newRow("Delete Branch") << Ask([](AppModel& model, MainWindow&) { model.deleteBranch(); })
                                   << QStringList{QStringLiteral("Delete Branch?")} << false;
    QTest::newRow("Add Local Repository")
        << Ask([](AppModel& model, MainWindow&) { model.addLocalRepository(); })
        << QStringList{QStringLiteral("Choose a Mercurial or Git Repository")} << false;
    // The kind is chosen, so that the save panel opens too.
    QTest::newRow("Create a Repository")
        << Ask([](AppModel& model, MainWindow&) { model.createRepository(); })
        << QStringList{QStringLiteral("Create a Repository"), QStringLiteral("Create a Mercurial Repository")}
        << false;
    QTest::newRow("Choose Repository Icon")
        << Ask(chooseIconInSettings) << QStringList{QStringLiteral("Choose Repository Icon")} << true;
}

// Each alert and panel belongs to the window it was asked from, so the window manager keeps it over that
// window (and with it when minimised), and it opens centred over that window rather than the screen.
void DialogWindowsTest::eachDialogStandsOverTheWindowItWasAskedFrom() {
    QFETCH(Ask, ask);
    QFETCH(QStringList, titles);
    QFETCH(bool, fromSheet);
    Shown shown;
    QVERIFY(shown.ready());
    QTRY_COMPARE(shown.model->files().size(), 1);
    QTRY_COMPARE(shown.model->bookmarks().size(), 2);
    DialogWatcher watcher([](QDialog* dialog, const QString& title) {
        if (title == QLatin1String("Create a Repository"))
            static_cast<AlertDialog*>(dialog)->press(0);
    });
    ask(*shown.model, *shown.window);
    QTRY_COMPARE(watcher.seen.size(), titles.size());

    QWidget* asking = fromSheet ? shown.window->content()->shownSheet(ContentView::SheetKind::remote)
                                : static_cast<QWidget*>(shown.window.get());
    QVERIFY(asking);
    for (qsizetype index = 0; index < titles.size(); ++index) {
        const Seen& dialog = watcher.seen.at(index);
        QCOMPARE(dialog.title, titles.at(index));
        QCOMPARE(dialog.parent.data(), asking);
        QCOMPARE(dialog.transientParent.data(), asking->windowHandle());
        const QPoint offset = dialog.centre - asking->geometry().center();
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1: %2 px off the asking window's centre")
                                .arg(dialog.title)
                                .arg(offset.manhattanLength())));
    }
}

// The window manager minimises the window with the prompt that stands over it; both come back, so the
// application is never left out of sight with no window to bring it back from.
void DialogWindowsTest::minimisingTheWindowUnderAPromptBringsBothBack() {
    Shown shown;
    QVERIFY(shown.ready());
    MainWindow& window = *shown.window;
    bool back = false;
    DialogWatcher watcher([&](QDialog* prompt, const QString&) {
        window.setWindowState(window.windowState() | Qt::WindowMinimized);
        prompt->setWindowState(prompt->windowState() | Qt::WindowMinimized);
        back =
            test::runNestedLoopUntil([&] { return !window.isMinimized() && !prompt->isMinimized(); }, 5000);
        back = back && window.isVisible() && prompt->isVisible();
    });
    shown.model->promptNewBranch();
    QCOMPARE(watcher.seen.size(), 1);
    QVERIFY(back);
}

QTEST_MAIN(DialogWindowsTest)
#include "tst_DialogWindows.moc"
