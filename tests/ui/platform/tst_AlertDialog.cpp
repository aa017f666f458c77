#include "ui/platform/AlertDialog.h"

#include <QComboBox>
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

QTEST_MAIN(AlertDialogTest)
#include "tst_AlertDialog.moc"
