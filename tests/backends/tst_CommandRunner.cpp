/*
 * Runs real child processes through CommandRunner, both by the future that run() returns and by
 * the blocking runBlocking(), and checks output, status, environment, cancellation and failures.
 * Scripts go through shell(), which starts them in the work folder. TMPDIR points at a private
 * folder before the first test, and cleanup() then requires after each test that no runner file is
 * left there.
 */
#include "backends/CommandRunner.h"
#include "model/Failures.h"
#include "support/ScratchRepository.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace tandril;

namespace {

QStringList runnerFiles() {
    return QDir(QDir::tempPath())
        .entryList({u"tandril-command-*"_s}, QDir::Files | QDir::Hidden | QDir::System);
}

bool processExists(qint64 pid) {
    // Signal 0 delivers nothing and only checks that the process can be signalled. An ended child
    // that nobody has waited for still counts as existing.
    return ::kill(pid_t(pid), 0) == 0;
}

} // namespace

class CommandRunnerTest : public QObject {
    Q_OBJECT

    // The runner's files are looked for in a temporary folder of this test's own, so that tests running
    // alongside cannot leave theirs in view.
    QTemporaryDir temporary;
    QTemporaryDir work;

    CommandRunner::Command shell(const QString& script) const {
        return {u"/bin/sh"_s, {u"-c"_s, script}, work.path(), std::nullopt};
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(temporary.isValid());
        qputenv("TMPDIR", temporary.path().toUtf8());
        QCOMPARE(QDir::tempPath(), QFileInfo(temporary.path()).canonicalFilePath());
        test::sealEnvironment();
    }

    void cleanup() { QCOMPARE(runnerFiles(), QStringList()); }

    void returnsEveryStatus_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("success") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("git's fatal status") << 128;
    }

    void returnsEveryStatus() {
        QFETCH(int, status);
        // A non-zero status comes back as a result, not as an exception.
        const CommandOutput output =
            CommandRunner::run(shell(u"printf out; printf err >&2; exit %1"_s.arg(status))).result();
        QCOMPARE(output.stdout, "out");
        QCOMPARE(output.stderr, "err");
        QCOMPARE(output.status, status);
    }

    void runsInTheGivenFolder() {
        const CommandOutput output = CommandRunner::run(shell(u"pwd -P"_s)).result();
        QCOMPARE(output.stdout.trimmed(), QFileInfo(work.path()).canonicalFilePath().toUtf8());
    }

    // The child's standard output and error, as it holds them: two files of one identifier, its owner's only.
    void bothFilesShareOneIdentifierAndAreOwnerOnly() {
        // $$ is the shell's own process id, so stat and readlink, though separate processes, look
        // at the files the shell holds; -L makes stat follow the link to the file itself.
        const CommandOutput output =
            CommandRunner::run(shell(u"for f in 1 2; do stat -L -c %a /proc/$$/fd/$f; "
                                     "readlink /proc/$$/fd/$f; done"_s))
                .result();
        // The back reference \1 makes the second name carry the identifier captured from the
        // first. readlink adds "(deleted)" once a file's name is removed, so both forms are
        // accepted.
        const QRegularExpression listing(
            u"^600\n.*/tandril-command-([0-9A-F-]{36})\\.stdout( \\(deleted\\))?\n"
            "600\n.*/tandril-command-\\1\\.stderr( \\(deleted\\))?\n$"_s);
        QVERIFY2(listing.match(QString::fromUtf8(output.stdout)).hasMatch(), output.stdout.constData());
    }

    void environmentGivenOrInherited() {
        qputenv("TANDRIL_PROBE", "inherited");
        // env is started directly, since a shell may add variables of its own and spoil the exact
        // comparison below.
        const CommandOutput inherited =
            CommandRunner::run({u"/usr/bin/env"_s, {}, work.path(), std::nullopt}).result();
        QVERIFY(inherited.stdout.split('\n').contains("TANDRIL_PROBE=inherited"));

        // A given environment replaces the inherited one instead of adding to it: ONLY is the
        // whole output.
        QProcessEnvironment only;
        only.insert(u"ONLY"_s, u"this"_s);
        const CommandOutput given = CommandRunner::run({u"/usr/bin/env"_s, {}, work.path(), only}).result();
        QCOMPARE(given.stdout, "ONLY=this\n");
        qunsetenv("TANDRIL_PROBE");
    }

    void cancellationTerminatesTheChild() {
        const QString pidFile = work.filePath(u"pid"_s);
        // The id is written under another name and then moved, so the file is complete once it
        // exists. exec keeps that id for sleep, so the process checked and terminated is the
        // sleeping one.
        QFuture<CommandOutput> future = CommandRunner::run(
            shell(u"echo $$ > '%1.part' && mv '%1.part' '%1' && exec sleep 60"_s.arg(pidFile)));
        QTRY_VERIFY(QFile::exists(pidFile));
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 pid = file.readAll().trimmed().toLongLong();
        QVERIFY(processExists(pid));
        // The child holds its files; none stands in the folder, so none is left if the program ends now.
        QTRY_COMPARE(runnerFiles().size(), 0);

        future.cancel();
        // Far sooner than the child's own minute: the poll notices the cancellation and terminates it.
        QTRY_VERIFY(future.isFinished());
        QVERIFY(future.isCanceled());
        // There is no retry here: once the future has finished, the child must already have been
        // waited for, or signal 0 would still find it.
        QVERIFY(!processExists(pid));
    }

    void blockingCallThrowsTheCancellation() {
        std::atomic<bool> cancelled = false;
        const QString marker = work.filePath(u"started"_s);
        // runBlocking() holds this thread, so another one cancels, and only once the marker shows
        // that the child is running.
        QThread* canceller = QThread::create([&] {
            while (!QFile::exists(marker))
                QThread::yieldCurrentThread();
            cancelled = true;
        });
        canceller->start();
        QVERIFY_THROWS_EXCEPTION(
            CancellationError, CommandRunner::runBlocking(shell(u"touch '%1' && exec sleep 60"_s.arg(marker)),
                                                          [&] { return cancelled.load(); }));
        canceller->wait();
        delete canceller;
    }

    void alreadyCancelledStartsNothing() {
        const QString marker = work.filePath(u"never"_s);
        QVERIFY_THROWS_EXCEPTION(
            CancellationError,
            CommandRunner::runBlocking(shell(u"touch '%1'"_s.arg(marker)), [] { return true; }));
        QVERIFY(!QFile::exists(marker));
    }

    // TMPDIR naming a folder that does not exist leaves Qt's temporary path empty: no file may then land
    // in the current folder.
    void staleTemporaryFolderStartsNothing() {
        const QTemporaryDir current;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(current.path());
        qputenv("TMPDIR", current.filePath(u"missing"_s).toUtf8());
        // The outcome is kept until TMPDIR and the current folder are restored, because a failing
        // QVERIFY returns at once and would leave both changed for cleanup() and later tests.
        bool failed = false;
        try {
            CommandRunner::runBlocking(shell(u"touch ran"_s), [] { return false; });
        } catch (const PlatformError&) {
            failed = true;
        }
        qputenv("TMPDIR", temporary.path().toUtf8());
        QDir::setCurrent(previous);
        QVERIFY(failed);
        QCOMPARE(QDir(current.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(!QFile::exists(work.filePath(u"ran"_s)));
    }

    void aChildThatCannotStartFails() {
        // run() itself must not throw: the failure travels in the future and appears when result()
        // is called.
        QFuture<CommandOutput> future =
            CommandRunner::run({work.filePath(u"missing"_s), {}, work.path(), std::nullopt});
        QVERIFY_THROWS_EXCEPTION(PlatformError, future.result());
    }
};

QTEST_GUILESS_MAIN(CommandRunnerTest)
#include "tst_CommandRunner.moc"
