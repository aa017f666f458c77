/*
 * Checks AlertDialog from the outside: each test fills an AlertRequest, builds a dialog from it,
 * and reads back the dialog's widgets, flags or response. Tests of the answer never show the
 * dialog, since buttons can be clicked and reject() called on a hidden one. Tests of line breaking
 * and screen fit show it and wait until it is exposed, because they depend on a finished layout
 * and real geometry. Helpers find a button by its title, trace a word in the texts to the lines it
 * was laid out on, and produce very long texts, one of them by running git.
 */
#include "ui/platform/AlertDialog.h"

#include "support/ScratchRepository.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <cmath>

using namespace tandril;

class AlertDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once, before the first test and before any data function, so it also comes
    // before the git processes that conflictingPullOutput() starts.
    void initTestCase() { test::sealEnvironment(); }
    void buttonsInOrderFirstIsDefault();
    void textFieldAnswer();
    void popUpAnswer();
    void closedWithoutButton();
    void offersOnlyClosing();
    void wordsAreNotBroken_data();
    void wordsAreNotBroken();
    void copiedTextIsAsGiven();
    void longTextsFitTheScreen_data();
    void longTextsFitTheScreen();
};

namespace {

// Compares the whole text exactly and returns null when no button has that title. The dialog keeps
// ownership of the button.
QPushButton* buttonTitled(const QDialog& dialog, const QString& title) {
    // The search goes through all descendants, so it does not matter how deeply the dialog nests
    // its buttons.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

// Whether the word stands on one line of the alert's texts.
bool standsOnOneLine(const QTextEdit& texts, const QString& word) {
    // Each block is one paragraph, so a word is only found when it lies within a single paragraph.
    for (QTextBlock block = texts.document()->begin(); block.isValid(); block = block.next()) {
        // The block's text without the characters that only steer line breaking, and where each came from.
        const QString shown = block.text();
        // The layout counts positions in the block's full text, invisible characters included, so
        // an index into plain cannot be handed to it directly. origin gives the way back: if shown
        // is "a/", an invisible character and "b", then plain is "a/b" and origin is 0, 1, 3.
        QString plain;
        QList<int> origin;
        for (int index = 0; index < shown.size(); ++index) {
            if (shown.at(index).category() == QChar::Other_Format)
                continue;
            plain.append(shown.at(index));
            origin.append(index);
        }
        // Only the first occurrence in the first block that holds the word decides the result;
        // later ones are not looked at.
        const qsizetype start = plain.indexOf(word);
        if (start < 0)
            continue;
        // The layout has lines to ask about only once the text has been laid out, which is why
        // callers show the dialog first. Lines cover consecutive characters, so if the first and
        // last character share a line, the whole word does. The last one is at start + size - 1: a
        // word of 3 found at 5 ends at 7, and position 8 could already be on the next line. The
        // word must therefore not be empty.
        const QTextLayout* layout = block.layout();
        return layout->lineForTextPosition(origin.at(start)).lineNumber() ==
               layout->lineForTextPosition(origin.at(start + word.size() - 1)).lineNumber();
    }
    // A word that is missing altogether counts as a failure too, so a text that lost it cannot
    // pass.
    return false;
}

// What a real pull that conflicts in 150 files says.
QString conflictingPullOutput() {
    // The files are committed once as a common base, so that later both sides change the same line
    // of the same files, which git cannot merge by itself.
    const test::ScratchRepository upstream(RepositoryKind::git);
    for (int index = 1; index <= 150; ++index)
        upstream.write(QStringLiteral("src/some/deeper/folder/file-number-%1.txt").arg(index), "base\n");
    upstream.commitAll(QStringLiteral("base"));
    // git clones into an existing folder only if that folder is empty, so nothing may be written
    // here before the clone.
    const test::ScratchRepository local(RepositoryKind::git, false);
    test::runTool(QStringLiteral("git"),
                  {QStringLiteral("clone"), QStringLiteral("--"), upstream.path(), QStringLiteral(".")},
                  local.path());
    // Both sides commit their change after the clone. Had upstream committed first, the clone
    // would already contain that change and the pull would find nothing to merge.
    for (const test::ScratchRepository* side : {&upstream, &local}) {
        for (int index = 1; index <= 150; ++index)
            side->write(QStringLiteral("src/some/deeper/folder/file-number-%1.txt").arg(index),
                        side == &local ? "ours\n" : "theirs\n");
        side->commitAll(QStringLiteral("change"));
    }
    QProcess pull;
    pull.setWorkingDirectory(local.path());
    // git spreads its messages over standard output and standard error; merging the channels lets
    // one readAll() return both, in the order they arrived.
    pull.setProcessChannelMode(QProcess::MergedChannels);
    // Asks for a merge outright. Where no pull strategy is configured, newer git versions refuse
    // to pull diverged branches, and no conflict would be reported.
    pull.start(QStringLiteral("git"), {QStringLiteral("pull"), QStringLiteral("--no-rebase")});
    // Waits without a time limit. The exit code and the complete output can be relied on only
    // after the process has ended.
    pull.waitForFinished(-1);
    return QStringLiteral("git pull exited with status %1.\n\n").arg(pull.exitCode()) +
           QString::fromUtf8(pull.readAll());
}

QString manyLines(int count) {
    QStringList lines;
    for (int index = 1; index <= count; ++index)
        lines.append(
            QStringLiteral("abort: cannot read docs/illustrations/part-%1/green-and-blue.png").arg(index));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The response counts buttons from 0 in the order of the request: clicking Cancel, the second of
// two, gives 1. Without an accessory in the request, both accessory pointers must be null.
void AlertDialogTest::buttonsInOrderFirstIsDefault() {
    AlertRequest request;
    request.messageText = QStringLiteral("Delete Branch?");
    request.buttons = {QStringLiteral("Delete"), QStringLiteral("Cancel")};
    AlertDialog dialog(request);
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QPushButton* first = buttonTitled(dialog, QStringLiteral("Delete"));
    QPushButton* second = buttonTitled(dialog, QStringLiteral("Cancel"));
    // Checked before the pointers are used, since buttonTitled() returns null for a title it
    // cannot find.
    QVERIFY(first && second);
    QVERIFY(first->isDefault());
    QVERIFY(!second->isDefault());
    QVERIFY(!dialog.textField());
    QVERIFY(!dialog.popUp());
    second->click();
    QCOMPARE(dialog.response().button, qsizetype(1));
    QVERIFY(!dialog.response().endedWithFirstButton());
}

// The field starts with the request's text and has its fixed size even before the dialog is shown.
// What it holds when the button is clicked becomes the response's text.
void AlertDialogTest::textFieldAnswer() {
    AlertRequest request;
    request.accessory = AlertRequest::Accessory::textField;
    request.text = QStringLiteral("main");
    request.buttons = {QStringLiteral("Rename"), QStringLiteral("Cancel")};
    AlertDialog dialog(request);
    QVERIFY(dialog.textField());
    QCOMPARE(dialog.textField()->text(), QStringLiteral("main"));
    QCOMPARE(dialog.textField()->size(), QSize(320, 24));
    dialog.textField()->setText(QStringLiteral("  trunk\n"));
    buttonTitled(dialog, QStringLiteral("Rename"))->click();
    QVERIFY(dialog.response().endedWithFirstButton());
    // The dialog hands over the text as typed; the model trims it.
    QCOMPARE(dialog.response().text, QStringLiteral("  trunk\n"));
}

// The items keep the order of the request and the first is preselected, so the test moves to the
// second to tell a real choice from the default.
void AlertDialogTest::popUpAnswer() {
    AlertRequest request;
    request.accessory = AlertRequest::Accessory::popUp;
    request.items = {QStringLiteral("Mercurial"), QStringLiteral("Git")};
    request.buttons = {QStringLiteral("Continue"), QStringLiteral("Cancel")};
    AlertDialog dialog(request);
    QVERIFY(dialog.popUp());
    QCOMPARE(dialog.popUp()->count(), 2);
    QCOMPARE(dialog.popUp()->currentIndex(), 0);
    QCOMPARE(dialog.popUp()->size(), QSize(320, 26));
    dialog.popUp()->setCurrentIndex(1);
    // Answers by the button's position instead of by a click. The item has to be chosen first; the
    // response then reports 1, the index of Git.
    dialog.press(0);
    QCOMPARE(dialog.response().selectedItem, qsizetype(1));
}

void AlertDialogTest::closedWithoutButton() {
    AlertRequest request;
    request.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    AlertDialog dialog(request);
    // QDialog also ends this way on Escape. The response then has no button at all, which keeps it
    // apart from a click on Cancel, reported as index 1.
    dialog.reject();
    QCOMPARE(dialog.response().button, std::nullopt);
}

// Neither minimised nor maximised: the window manager is told exactly which buttons the frame has.
void AlertDialogTest::offersOnlyClosing() {
    AlertRequest request;
    request.messageText = QStringLiteral("Creating branch");
    request.buttons = {QStringLiteral("OK")};
    AlertDialog dialog(request);
    // CustomizeWindowHint switches off the default title bar hints, so each wanted part of the
    // frame has to be named by a flag of its own: here the title and the close button, but neither
    // of the two others.
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
}

void AlertDialogTest::wordsAreNotBroken_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("informative");
    QTest::addColumn<QStringList>("words");
    // The quotation marks and the question mark touch the path with no space between, so they
    // count as part of the word and must stay on its line.
    QTest::newRow("path in the message")
        << QStringLiteral("Discard changes to “docs/illustrations/green-and-blue-variant.png”?")
        << QStringLiteral("This cannot be undone.")
        << QStringList{QStringLiteral("“docs/illustrations/green-and-blue-variant.png”?")};
    QTest::newRow("path in the informative text")
        << QStringLiteral("Discard Changes?")
        << QStringLiteral(
               "The file docs/illustrations/green-and-blue-variant.png goes back to its last commit.")
        << QStringList{QStringLiteral("docs/illustrations/green-and-blue-variant.png")};
    // Some of them reach the end of a line whatever the font.
    QStringList paths;
    // The slash after the number keeps the search exact: "docs/part-1/" does not match inside
    // "docs/part-10/".
    for (int index = 1; index <= 40; ++index)
        paths.append(QStringLiteral("docs/part-%1/green-and-blue.png").arg(index));
    // Every one of the 40 paths is checked. The " and " between them supplies the spaces at which
    // the paragraph may still wrap.
    QTest::newRow("paths in a paragraph")
        << QStringLiteral("Remove Files?") << paths.join(QStringLiteral(" and ")) << paths;
}

// Text breaks lines after "/" and "-" as well as at spaces: a path must still stand on one line.
void AlertDialogTest::wordsAreNotBroken() {
    QFETCH(QString, message);
    QFETCH(QString, informative);
    QFETCH(QStringList, words);
    AlertRequest request;
    request.messageText = message;
    request.informativeText = informative;
    request.buttons = {QStringLiteral("Discard"), QStringLiteral("Cancel")};
    AlertDialog dialog(request);
    // Where lines break depends on the width the texts really get, so the dialog has to be on
    // screen before any line is looked up.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (const QString& word : words)
        QVERIFY2(standsOnOneLine(*dialog.textView(), word), qPrintable(word));
    // Texts that need no scrolling take their own height, no more.
    QCOMPARE(dialog.textView()->height(), int(std::ceil(dialog.textView()->document()->size().height())));
}

// The characters that keep words whole never reach the clipboard.
void AlertDialogTest::copiedTextIsAsGiven() {
    AlertRequest request;
    request.messageText = QStringLiteral("Discard changes to “docs/green-blue.png”?");
    // The text has hyphens, slashes and a newline of its own, so the copy has to keep the given
    // line break as well as the words.
    request.informativeText = QStringLiteral("Pulling -- src/a-b/c.txt\nsecond line");
    request.buttons = {QStringLiteral("OK")};
    AlertDialog dialog(request);
    dialog.textView()->selectAll();
    dialog.textView()->copy();
    // Message and informative text come out as neighbouring paragraphs, joined by exactly one
    // newline. Any invisible character left in the copy would make the comparison fail.
    QCOMPARE(QGuiApplication::clipboard()->text(), request.messageText + u'\n' + request.informativeText);
}

void AlertDialogTest::longTextsFitTheScreen_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("informative");
    QTest::addColumn<AlertRequest::Accessory>("accessory");
    // Made once, while the rows are built; this runs git and writes several hundred files.
    const QString pull = conflictingPullOutput();
    // git prints two lines for each conflicting file, one for the automatic merge and one for the
    // conflict, so 150 files give at least 300. Fewer would mean that the pull failed in some
    // other way, and the rows would not be added.
    QVERIFY(pull.count(QLatin1Char('\n')) >= 300);
    QTest::newRow("conflicting pull")
        << QStringLiteral("Pulling and updating") << pull << AlertRequest::Accessory::none;
    QTest::newRow("700-line failure")
        << QStringLiteral("Loading diff") << manyLines(700) << AlertRequest::Accessory::none;
    // Without any informative text, the message itself has to scroll.
    QTest::newRow("700-line message alone") << manyLines(700) << QString() << AlertRequest::Accessory::none;
    QTest::newRow("prompt with a text field")
        << QStringLiteral("Rename Branch") << manyLines(700) << AlertRequest::Accessory::textField;
    QTest::newRow("prompt with a pop-up")
        << QStringLiteral("Create a Repository") << manyLines(700) << AlertRequest::Accessory::popUp;
}

// However long the texts, the alert stays on the screen with its texts scrolling inside it, the accessory
// and the default button in view, and Return from within the texts still answers with that button.
void AlertDialogTest::longTextsFitTheScreen() {
    QFETCH(QString, message);
    QFETCH(QString, informative);
    QFETCH(AlertRequest::Accessory, accessory);
    AlertRequest request;
    request.messageText = message;
    request.informativeText = informative;
    request.accessory = accessory;
    request.items = {QStringLiteral("Git")};
    request.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    // The alert gets a visible parent window far smaller than the long texts, so its size and
    // place cannot simply follow that window.
    QWidget window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    AlertDialog dialog(request, &window);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // The available geometry leaves out areas such as panels and docks, and the frame geometry
    // includes the title bar, so the whole window has to fit in the usable part of the screen.
    const QRect available = window.screen()->availableGeometry();
    QVERIFY2(available.contains(dialog.frameGeometry()), qPrintable(QStringLiteral("%1 × %2 at %3, %4")
                                                                        .arg(dialog.frameGeometry().width())
                                                                        .arg(dialog.frameGeometry().height())
                                                                        .arg(dialog.x())
                                                                        .arg(dialog.y())));
    // True only for a widget that exists, is visible and lies completely within the dialog.
    // mapTo() turns its corner into dialog coordinates however deeply it is nested. In a dialog
    // 400 high, a button 30 high at y = 380 would end at 410 and fail.
    const auto inside = [&dialog](const QWidget* widget) {
        return widget && widget->isVisible() &&
               dialog.rect().contains(QRect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size()));
    };
    QVERIFY(inside(dialog.textView()));
    QVERIFY(inside(dialog.defaultButton()));
    QCOMPARE(dialog.defaultButton()->text(), QStringLiteral("OK"));
    QVERIFY(dialog.defaultButton()->isDefault());
    if (accessory == AlertRequest::Accessory::textField)
        QVERIFY(inside(dialog.textField()));
    if (accessory == AlertRequest::Accessory::popUp)
        QVERIFY(inside(dialog.popUp()));
    // The texts scroll, from their first line on.
    const QScrollBar* scrolling = dialog.textView()->verticalScrollBar();
    // A maximum above 0 means that there is more text than the view can show at once.
    QVERIFY(scrolling->isVisible() && scrolling->maximum() > 0);
    QCOMPARE(scrolling->value(), 0);
    // Which path is present depends on the row: the generated lines contain the first, the
    // conflicting pull the second. One of them has to be found whole.
    QVERIFY(
        standsOnOneLine(*dialog.textView(), QStringLiteral("docs/illustrations/part-7/green-and-blue.png")) ||
        standsOnOneLine(*dialog.textView(), QStringLiteral("src/some/deeper/folder/file-number-150.txt")));

    // The key is sent to the text view and not to the button, so the view must not swallow Return.
    dialog.textView()->setFocus();
    QTest::keyClick(dialog.textView(), Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.response().button, qsizetype(0));
}

// The test class is declared in this source file, so its moc output has to be included below the
// class for the slots to be found and run.
QTEST_MAIN(AlertDialogTest)
#include "tst_AlertDialog.moc"
