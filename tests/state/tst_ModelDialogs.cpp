/*
 * Checks the questions the model puts to the user through its dialog service: a text prompt, a
 * confirmation, the choice of a repository kind and the choice of a branch. A test scripts the
 * answer first and then calls the model's method, which returns with the answer already turned
 * into a result. The scripted service records each request, so the tests can also compare its
 * texts, buttons and style. Button 0 accepts and button 1 cancels; for a list, the answer also
 * carries the index of the chosen item.
 */
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/ScriptedServices.h"

#include <QTest>

using namespace tandril;

class ModelDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void prompt_data();
    void prompt();
    void confirmationIsAWarningWithTwoButtons();
    void repositoryKind();
    void branchChoice_data();
    void branchChoice();
    void branchChoiceWithoutCandidatesReportsIt();
};

// An empty optional in the last column means that the prompt gives no text. "  trunk\n" loses its
// leading spaces and its newline and gives "trunk"; white space alone counts as no answer, even
// though button 0 was pressed.
void ModelDialogsTest::prompt_data() {
    QTest::addColumn<qsizetype>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::newRow("trimmed at both ends") << qsizetype(0) << "  trunk\n" << std::optional<QString>("trunk");
    QTest::newRow("only white space") << qsizetype(0) << " \n\t " << std::optional<QString>();
    QTest::newRow("cancel wins over the text") << qsizetype(1) << "trunk" << std::optional<QString>();
}

void ModelDialogsTest::prompt() {
    QFETCH(qsizetype, button);
    QFETCH(QString, typed);
    QFETCH(std::optional<QString>, expected);
    test::ScriptedServices services;
    const auto model = services.makeModel();
    // The typed text is what the user leaves in the field, while "main" below is what the field
    // starts with.
    services.dialogs->pressButton(button, typed);
    QCOMPARE(model->promptForText(QStringLiteral("Rename Branch"), QStringLiteral("Rename “main” to:"),
                                  QStringLiteral("main"), QStringLiteral("Rename")),
             expected);
    const AlertRequest& asked = services.dialogs->alerts.constLast();
    QCOMPARE(asked.messageText, QStringLiteral("Rename Branch"));
    QCOMPARE(asked.informativeText, QStringLiteral("Rename “main” to:"));
    QCOMPARE(asked.style, AlertRequest::Style::informational);
    QCOMPARE(asked.accessory, AlertRequest::Accessory::textField);
    QCOMPARE(asked.text, QStringLiteral("main"));
    QCOMPARE(asked.buttons, QStringList({"Rename", "Cancel"}));
}

void ModelDialogsTest::confirmationIsAWarningWithTwoButtons() {
    test::ScriptedServices services;
    const auto model = services.makeModel();
    services.dialogs->confirm();
    QVERIFY(model->confirmAction(QStringLiteral("Delete Branch?"), QStringLiteral("Gone."),
                                 QStringLiteral("Delete")));
    // One answer is used up by one call, so the third call below finds none left.
    services.dialogs->cancel();
    QVERIFY(!model->confirmAction(QStringLiteral("Delete Branch?"), QStringLiteral("Gone."),
                                  QStringLiteral("Delete")));
    // A dialog closed without a button is no confirmation either.
    QVERIFY(!model->confirmAction(QStringLiteral("Delete Branch?"), QStringLiteral("Gone."),
                                  QStringLiteral("Delete")));
    // Taken after the last call, since a further request may make the list move its elements and
    // leave the reference dangling.
    const AlertRequest& asked = services.dialogs->alerts.constFirst();
    QCOMPARE(asked.style, AlertRequest::Style::warning);
    QCOMPARE(asked.accessory, AlertRequest::Accessory::none);
    QCOMPARE(asked.buttons, QStringList({"Delete", "Cancel"}));
}

void ModelDialogsTest::repositoryKind() {
    test::ScriptedServices services;
    const auto model = services.makeModel();
    // This answer names no item, and the first one, Mercurial, is the result. Index 1 below gives
    // Git, so the order of the items must agree with the order of the kinds.
    services.dialogs->confirm();
    QCOMPARE(model->chooseRepositoryKind(QStringLiteral("Create a Repository"), QStringLiteral("Choose.")),
             std::optional(RepositoryKind::mercurial));
    services.dialogs->pressButton(0, {}, 1);
    QCOMPARE(model->chooseRepositoryKind(QStringLiteral("Create a Repository"), QStringLiteral("Choose.")),
             std::optional(RepositoryKind::git));
    services.dialogs->cancel();
    QCOMPARE(model->chooseRepositoryKind(QStringLiteral("Create a Repository"), QStringLiteral("Choose.")),
             std::nullopt);
    const AlertRequest& asked = services.dialogs->alerts.constFirst();
    QCOMPARE(asked.items, QStringList({"Mercurial", "Git"}));
    QCOMPARE(asked.buttons, QStringList({"Continue", "Cancel"}));
    QCOMPARE(asked.style, AlertRequest::Style::informational);
}

void ModelDialogsTest::branchChoice_data() {
    QTest::addColumn<RepositoryKind>("kind");
    QTest::addColumn<QString>("informative");
    QTest::newRow("git") << RepositoryKind::git << "Choose a Git branch.";
    QTest::newRow("mercurial") << RepositoryKind::mercurial << "Choose a Mercurial bookmark.";
}

void ModelDialogsTest::branchChoice() {
    QFETCH(RepositoryKind, kind);
    QFETCH(QString, informative);
    test::ScriptedServices services;
    const auto model = services.makeModel();
    // The kind picks the wording of the question. No command is run on the path, so it need not
    // exist.
    AppModelTaskSeam::setSelectedRepository(*model, Repository{QStringLiteral("/nowhere"), kind});
    // The active bookmark sits between the other two and is not offered. Item 1 of the dialog is
    // therefore b; taken as an index into the full list, 1 would give "current".
    Bookmark a, current, b;
    a.name = QStringLiteral("a");
    current.name = QStringLiteral("current");
    current.active = true;
    b.name = QStringLiteral("b");
    AppModelTaskSeam::setBookmarks(*model, {a, current, b});
    services.dialogs->pressButton(0, {}, 1);
    QCOMPARE(model->chooseBranch(QStringLiteral("Merge into Current Branch"), QStringLiteral("Merge")),
             std::optional(b));
    const AlertRequest& asked = services.dialogs->alerts.constLast();
    QCOMPARE(asked.items, QStringList({"a", "b"}));
    QCOMPARE(asked.informativeText, informative);
    QCOMPARE(asked.style, AlertRequest::Style::unset);
    QCOMPARE(asked.buttons, QStringList({"Merge", "Cancel"}));

    // With no active entry every entry is offered.
    AppModelTaskSeam::setBookmarks(*model, {a, b});
    services.dialogs->cancel();
    QCOMPARE(model->chooseBranch(QStringLiteral("Merge into Current Branch"), QStringLiteral("Merge")),
             std::nullopt);
    QCOMPARE(services.dialogs->alerts.constLast().items, QStringList({"a", "b"}));
}

// The single entry is the active one, which leaves nothing to offer. The model then asks nothing
// and presents an error under the title the caller gave. The result is the same empty value as
// after a cancel, so a caller cannot tell the two apart by it.
void ModelDialogsTest::branchChoiceWithoutCandidatesReportsIt() {
    test::ScriptedServices services;
    const auto model = services.makeModel();
    Bookmark current;
    current.name = QStringLiteral("current");
    current.active = true;
    AppModelTaskSeam::setBookmarks(*model, {current});
    QCOMPARE(model->chooseBranch(QStringLiteral("Compare to Branch"), QStringLiteral("Compare")),
             std::nullopt);
    QVERIFY(services.dialogs->alerts.isEmpty());
    QVERIFY(model->presentedError());
    QCOMPARE(model->presentedError()->title, QStringLiteral("Compare to Branch"));
    QCOMPARE(model->presentedError()->message, QStringLiteral("There are no other branches to choose from."));
}

// The script answers the dialogs, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(ModelDialogsTest)
#include "tst_ModelDialogs.moc"
