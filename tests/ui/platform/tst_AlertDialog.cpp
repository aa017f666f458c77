#include "ui/platform/AlertDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tandril;

class AlertDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buttonsInOrderFirstIsDefault();
    void textFieldAnswer();
    void popUpAnswer();
    void closedWithoutButton();
    void wordsAreNotBroken_data();
    void wordsAreNotBroken();
};

namespace {

QPushButton* buttonTitled(const QDialog& dialog, const QString& title) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

} // namespace

void AlertDialogTest::buttonsInOrderFirstIsDefault() {
    AlertRequest request;
    request.messageText = QStringLiteral("Delete Branch?");
    request.buttons = {QStringLiteral("Delete"), QStringLiteral("Cancel")};
    AlertDialog dialog(request);
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QPushButton* first = buttonTitled(dialog, QStringLiteral("Delete"));
    QPushButton* second = buttonTitled(dialog, QStringLiteral("Cancel"));
    QVERIFY(first && second);
    QVERIFY(first->isDefault());
    QVERIFY(!second->isDefault());
    QVERIFY(!dialog.textField());
    QVERIFY(!dialog.popUp());
    second->click();
    QCOMPARE(dialog.response().button, qsizetype(1));
    QVERIFY(!dialog.response().endedWithFirstButton());
}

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
    dialog.press(0);
    QCOMPARE(dialog.response().selectedItem, qsizetype(1));
}

void AlertDialogTest::closedWithoutButton() {
    AlertRequest request;
    request.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    AlertDialog dialog(request);
    dialog.reject();
    QCOMPARE(dialog.response().button, std::nullopt);
}

void AlertDialogTest::wordsAreNotBroken_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("informative");
    QTest::addColumn<QString>("word");
    QTest::newRow("path in the message")
        << QStringLiteral("Discard changes to “docs/illustrations/green-and-blue-variant.png”?")
        << QStringLiteral("This cannot be undone.")
        << QStringLiteral("“docs/illustrations/green-and-blue-variant.png”?");
    QTest::newRow("path in the informative text")
        << QStringLiteral("Discard Changes?")
        << QStringLiteral(
               "The file docs/illustrations/green-and-blue-variant.png goes back to its last commit.")
        << QStringLiteral("docs/illustrations/green-and-blue-variant.png");
}

// A label wraps after "/" and "-" as well as at spaces: a path must still stand on one line.
void AlertDialogTest::wordsAreNotBroken() {
    QFETCH(QString, message);
    QFETCH(QString, informative);
    QFETCH(QString, word);
    AlertRequest request;
    request.messageText = message;
    request.informativeText = informative;
    request.buttons = {QStringLiteral("Discard"), QStringLiteral("Cancel")};
    AlertDialog dialog(request);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    const auto holder = std::find_if(labels.begin(), labels.end(),
                                     [&](const QLabel* label) { return label->text().contains(word); });
    QVERIFY(holder != labels.end());
    QVERIFY((*holder)->contentsRect().width() >= QFontMetrics((*holder)->font()).horizontalAdvance(word));
}

QTEST_MAIN(AlertDialogTest)
#include "tst_AlertDialog.moc"
