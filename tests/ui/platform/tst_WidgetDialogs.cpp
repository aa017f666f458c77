/*
 * Runs real file panels through WidgetDialogs::ask and checks what they show and return. Because
 * ask returns once its panel has closed, each test first queues a zero-delay timer and then calls
 * ask. The callback runs in the panel's own event loop, finds the panel as the active modal
 * widget, reads or operates it and closes it, which lets ask return to the checks. The order
 * matters: a callback queued after ask would find no panel to close.
 */
#include "ui/platform/WidgetDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace tandril;

class WidgetDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openPanelForFilesAndFolders_data();
    void openPanelForFilesAndFolders();
    void openPanelOffersTheAllowedTypesTogether();
    void panelsStartWhereAsked_data();
    void panelsStartWhereAsked();
};

namespace {

// Once the panel is up: selects the entry and presses the panel's own accept button. A panel still open
// afterwards (it went into the folder instead) is cancelled, so the test fails rather than waits.
void chooseInPanel(const QString& path) {
    // Queues itself again until a QFileDialog is the active modal widget, with no limit on the
    // tries. A call that shows a panel must therefore follow, or the waiting callback would act on
    // the next panel to appear.
    QTimer::singleShot(0, [path] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!panel)
            return chooseInPanel(path);
        panel->selectFile(path);
        auto* buttons = panel->findChild<QDialogButtonBox*>();
        // Looked up by its standard role and not by its text, so the prompt set in the request has
        // no bearing on the lookup.
        QPushButton* accept = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (accept && accept->isEnabled())
            accept->click();
        if (panel->isVisible())
            panel->reject();
    });
}

// Once the panel is up: notes the folder it shows, then cancels it.
void readFolderAndCancel(QString& folder) {
    // Keeps a reference to the caller's string, which must stay alive until the callback has run.
    // The callers hold it as a local across the call to ask.
    QTimer::singleShot(0, [&folder] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!panel)
            return readFolderAndCancel(folder);
        folder = panel->directory().absolutePath();
        panel->reject();
    });
}

} // namespace

void WidgetDialogsTest::openPanelForFilesAndFolders_data() {
    QTest::addColumn<QString>("entry");
    // An application bundle is a folder; an executable is a file.
    QTest::newRow("folder") << QStringLiteral("Editor.app");
    QTest::newRow("file") << QStringLiteral("editor");
}

void WidgetDialogsTest::openPanelForFilesAndFolders() {
    QFETCH(QString, entry);
    QTemporaryDir folder;
    // Both entries exist in every row, so the panel has a folder and a file to tell apart by name.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Editor.app")));
    QFile file(folder.filePath(QStringLiteral("editor")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    OpenPanelRequest request;
    request.title = QStringLiteral("Choose an Editor or Executable");
    request.prompt = QStringLiteral("Choose");
    request.canChooseFiles = true;
    request.canChooseDirectories = true;
    request.directory = folder.path();
    WidgetDialogs dialogs;
    chooseInPanel(folder.filePath(entry));
    const std::optional<QList<QUrl>> chosen = dialogs.ask(request);
    QVERIFY(chosen);
    QCOMPARE(*chosen, QList<QUrl>{QUrl::fromLocalFile(folder.filePath(entry))});
}

void WidgetDialogsTest::openPanelOffersTheAllowedTypesTogether() {
    OpenPanelRequest request;
    request.title = QStringLiteral("Choose Repository Icon");
    request.allowedMimeTypes = {QStringLiteral("image/png"), QStringLiteral("image/jpeg")};
    request.allowedTypesName = QStringLiteral("Images");
    QStringList filters;
    // A std::function, since the callback has to name itself to be queued again. It captures
    // locals by reference, which holds because ask returns only after the panel is cancelled.
    std::function<void()> readAndCancel = [&] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!panel)
            return QTimer::singleShot(0, readAndCancel);
        filters = panel->nameFilters();
        panel->reject();
    };
    QTimer::singleShot(0, readAndCancel);
    WidgetDialogs dialogs;
    QVERIFY(!dialogs.ask(request));
    // One filter that covers both types, such as "Images (*.png *.jpg)", and not one filter for
    // each type.
    QCOMPARE(filters.size(), 1);
    QVERIFY2(filters.first().startsWith(QStringLiteral("Images (")), qPrintable(filters.first()));
    QVERIFY(filters.first().contains(QStringLiteral("*.png")));
    QVERIFY(filters.first().contains(QStringLiteral("*.jpg")));
}

void WidgetDialogsTest::panelsStartWhereAsked_data() {
    QTest::addColumn<bool>("savePanel");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("startsThere");
    // Three rows for each kind of panel, six in all.
    for (const bool savePanel : {false, true}) {
        const char* kind = savePanel ? "save" : "open";
        QTest::addRow("%s, a folder", kind) << savePanel << QStringLiteral("asked") << true;
        QTest::addRow("%s, none", kind) << savePanel << QString() << false;
        QTest::addRow("%s, a folder that is gone", kind) << savePanel << QStringLiteral("gone") << false;
    }
}

// Every panel starts in its own folder or the home folder, whatever folder an earlier panel showed.
void WidgetDialogsTest::panelsStartWhereAsked() {
    QFETCH(bool, savePanel);
    QFETCH(QString, asked);
    QFETCH(bool, startsThere);
    QTemporaryDir earlier;
    QTemporaryDir folders;
    QVERIFY(QDir(folders.path()).mkdir(QStringLiteral("asked")));
    // An empty name stays an empty string. Passed to filePath it would become a path in the
    // temporary folder, and the row would no longer ask for nothing.
    const QString directory = asked.isEmpty() ? QString() : folders.filePath(asked);
    WidgetDialogs dialogs;
    // Qt's file dialog remembers the last folder visited. This first panel gives it one to
    // remember, which the second panel must not fall back to.
    OpenPanelRequest before;
    before.directory = earlier.path();
    QString shown;
    readFolderAndCancel(shown);
    QVERIFY(!dialogs.ask(before));
    QCOMPARE(shown, earlier.path());

    // Cleared so that a second panel that was not read cannot pass with the first panel's folder.
    shown.clear();
    readFolderAndCancel(shown);
    if (savePanel) {
        SavePanelRequest request;
        request.proposedName = QStringLiteral("New Repository");
        request.directory = directory;
        QVERIFY(!dialogs.ask(request));
    } else {
        OpenPanelRequest request;
        request.canChooseFiles = false;
        request.canChooseDirectories = true;
        request.directory = directory;
        QVERIFY(!dialogs.ask(request));
    }
    QCOMPARE(shown, startsThere ? directory : QDir::homePath());
}

QTEST_MAIN(WidgetDialogsTest)
#include "tst_WidgetDialogs.moc"
