#include "backends/git/GitRunner.h"
#include "model/Failures.h"

#include <QTest>

using namespace tandril;

class FailuresTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void descriptions_data();
    void descriptions();
    void composition_data();
    void composition();
    void commandFailureFromOutput();
};

void FailuresTest::descriptions_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("expected");
    const QStringList args{QStringLiteral("status"), QStringLiteral("--porcelain")};

    QTest::newRow("git command, no output") << GitFailure::command(args, 128, {}).description()
                                            << "git status --porcelain exited with status 128.";
    QTest::newRow("git command, blank output")
        << GitFailure::command(args, 1, QStringLiteral(" \n\t ")).description()
        << "git status --porcelain exited with status 1.";
    QTest::newRow("git command, output trimmed once")
        << GitFailure::command(args, 1, QStringLiteral("\n fatal: a\n\nb \n")).description()
        << "git status --porcelain exited with status 1.\n\nfatal: a\n\nb";
    QTest::newRow("hg command, negative code")
        << MercurialFailure::command({QStringLiteral("log")}, -1, QStringLiteral("abort")).description()
        << "hg log exited with status -1.\n\nabort";
    QTest::newRow("password in an argument is masked")
        << GitFailure::command({QStringLiteral("clone"), QStringLiteral("--"),
                                QStringLiteral("https://ann:s3cret@example.com/r.git"),
                                QStringLiteral("/tmp/r")},
                               128, QStringLiteral("fatal: https://ann:s3cret@example.com"))
               .description()
        << "git clone -- https://ann:***@example.com/r.git /tmp/r exited with status 128.\n\nfatal: "
           "https://ann:s3cret@example.com";
    QTest::newRow("git invalid") << GitFailure::invalidRepository(QStringLiteral("/x")).description()
                                 << "/x is not a Git repository.";
    QTest::newRow("git malformed")
        << GitFailure::malformedOutput(QStringLiteral("enter a valid remote address")).description()
        << "Git returned data that could not be read: enter a valid remote address";
    QTest::newRow("git not installed")
        << GitFailure::notInstalled().description()
        << "Git was not found. Install Git and ensure git is available on PATH.";
    QTest::newRow("hg invalid") << MercurialFailure::invalidRepository(QStringLiteral("/x")).description()
                                << "/x is not a Mercurial repository.";
    QTest::newRow("hg malformed")
        << MercurialFailure::malformedOutput(QStringLiteral("history is not a JSON array")).description()
        << "Mercurial returned data that could not be read: history is not a JSON array";
    QTest::newRow("hg not installed")
        << MercurialFailure::notInstalled().description()
        << "Mercurial (hg) was not found. Install Mercurial and ensure hg is available on PATH.";
    QTest::newRow("repository") << RepositoryFailure::invalidRepository(QStringLiteral("/x")).description()
                                << "/x is not a Mercurial or Git repository.";
}

void FailuresTest::descriptions() {
    QFETCH(QString, description);
    QFETCH(QString, expected);
    QCOMPARE(description, expected);
}

void FailuresTest::composition_data() {
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both, error first") << QByteArray("out\n") << QByteArray("err\n") << "err\n\nout\n";
    QTest::newRow("only output") << QByteArray("out") << QByteArray() << "out";
    QTest::newRow("invalid error counts as empty") << QByteArray() << QByteArray("\xff\xfe") << "";
    QTest::newRow("invalid output counts as empty") << QByteArray("\xc3") << QByteArray("e") << "e";
}

void FailuresTest::composition() {
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(QString, expected);
    QCOMPARE(composeCommandOutput({out, err, 1}), expected);
}

void FailuresTest::commandFailureFromOutput() {
    const GitFailure failure =
        GitBackend::commandFailure({QStringLiteral("diff")}, {QByteArray("o"), QByteArray("e"), 2});
    QCOMPARE(failure.failureCase(), ToolFailure::Case::command);
    QCOMPARE(failure.args(), QStringList{QStringLiteral("diff")});
    QCOMPARE(failure.code(), 2);
    QCOMPARE(failure.output(), QStringLiteral("e\no"));
    QCOMPARE(QString::fromUtf8(failure.what()), failure.description());
}

QTEST_GUILESS_MAIN(FailuresTest)
#include "tst_Failures.moc"
