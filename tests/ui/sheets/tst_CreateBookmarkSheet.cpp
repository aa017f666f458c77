/*
 * Checks the sheet that creates a Git branch or Mercurial bookmark, both in its wording and in a
 * real run against a scratch repository. The wording test injects a selected repository into an
 * idle model, because the sheet is compared right after it is built. The creation test follows one
 * name from the field through the Return key to the model's background task, then reads the active
 * bookmark once the model is idle again. Closing is seen through the model's show flag, which the
 * dismiss action clears.
 */
#include "support/AppModelTaskSeam.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"
#include "ui/sheets/CreateBookmarkSheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tandril;

// Lets the optional kind travel as a test data column, so that "no repository" can be a row like
// the others.
Q_DECLARE_METATYPE(std::optional<tandril::RepositoryKind>)

class CreateBookmarkSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test function, so the environment is sealed before a
    // model or repository exists.
    void initTestCase() { test::sealEnvironment(); }
    void wordingByKind_data();
    void wordingByKind();
    void createsUnderTheTrimmedNameAndCloses_data();
    void createsUnderTheTrimmedNameAndCloses();
};

void CreateBookmarkSheetTest::wordingByKind_data() {
    QTest::addColumn<std::optional<RepositoryKind>>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("explanation");
    QTest::addColumn<QString>("field");
    const QString bookmark =
        QStringLiteral("The bookmark will point to the current changeset and become active.");
    QTest::newRow("git") << std::optional(RepositoryKind::git) << "Create a Branch"
                         << "The branch will point to the current commit and be checked out."
                         << "Branch name";
    QTest::newRow("mercurial") << std::optional(RepositoryKind::mercurial) << "Create a Bookmark" << bookmark
                               << "Bookmark name";
    QTest::newRow("no repository") << std::optional<RepositoryKind>() << "Create a Bookmark" << bookmark
                                   << "Bookmark name";
}

void CreateBookmarkSheetTest::wordingByKind() {
    QFETCH(std::optional<RepositoryKind>, kind);
    QFETCH(QString, title);
    QFETCH(QString, explanation);
    QFETCH(QString, field);
    test::ScriptedServices services;
    const auto model = services.makeModel();
    QVERIFY(test::waitUntilIdle(*model));
    // The row with the empty optional skips the injection and leaves the idle model's selection
    // alone.
    if (kind)
        AppModelTaskSeam::setSelectedRepository(*model, Repository{QStringLiteral("/srv/project"), *kind});
    CreateBookmarkSheet sheet(*model, services.defaults());
    QCOMPARE(sheet.title()->text(), title);
    QCOMPARE(sheet.explanation()->text(), explanation);
    QCOMPARE(sheet.nameField()->placeholderText(), field);
    QCOMPARE(sheet.nameField()->accessibleName(), field);
    QCOMPARE(sheet.width(), CreateBookmarkSheet::sheetWidth);
}

void CreateBookmarkSheetTest::createsUnderTheTrimmedNameAndCloses_data() {
    QTest::addColumn<RepositoryKind>("kind");
    QTest::newRow("git branch") << RepositoryKind::git;
    QTest::newRow("mercurial bookmark") << RepositoryKind::mercurial;
}

void CreateBookmarkSheetTest::createsUnderTheTrimmedNameAndCloses() {
    QFETCH(RepositoryKind, kind);
    test::ScratchRepository repository(kind);
    repository.write(QStringLiteral("README"), "hello\n");
    repository.commitAll(QStringLiteral("First"));
    test::ScriptedServices services;
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);
    model->setShowBookmarkSheet(true);
    CreateBookmarkSheet sheet(*model, services.defaults());
    sheet.setDismissAction([&model] { model->setShowBookmarkSheet(false); });
    sheet.show();

    QVERIFY(!sheet.createButton()->isEnabled());
    // Spaces, tabs and line breaks alone count as no name, so the button stays disabled.
    sheet.nameField()->setText(QStringLiteral("  \n \t"));
    QVERIFY(!sheet.createButton()->isEnabled());
    sheet.nameField()->setText(QStringLiteral("  feature "));
    QVERIFY(sheet.createButton()->isEnabled());
    // Another operation running does not hold it back.
    AppModelTaskSeam::setIsBusy(*model, true);
    QVERIFY(sheet.createButton()->isEnabled());
    AppModelTaskSeam::setIsBusy(*model, false);

    // Return in the field submits like the button. The next two checks run before the model is
    // idle: the sheet closes at once and does not wait for the result.
    QTest::keyClick(sheet.nameField(), Qt::Key_Return);
    QVERIFY(!model->showBookmarkSheet());
    // Both data rows expect this title, so the Mercurial bookmark is announced as a branch too.
    QCOMPARE(model->activity(), QStringLiteral("Creating branch"));
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    // "  feature " arrives in the repository as "feature".
    QCOMPARE(model->activeBookmark(), QStringLiteral("feature"));
}

QTEST_MAIN(CreateBookmarkSheetTest)
#include "tst_CreateBookmarkSheet.moc"
