#include "backends/BackgroundThreads.h"
#include "backends/ChildProcess.h"
#include "backends/CommandRunner.h"
#include "backends/git/GitRunner.h"
#include "backends/mercurial/MercurialRunner.h"
#include "support/ScratchRepository.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <thread>

using namespace tandril;
using test::ScratchRepository;

namespace {

// The test runs itself as the program that quits: with this variable set to a case's name it starts that
// command on the project pool, prints the child's process id once it runs, and returns from main while the
// command is still blocked, as the application does at quit.
constexpr char caseVariable[] = "TANDRIL_TEST_QUITTING_WITH";
constexpr char repositoryVariable[] = "TANDRIL_TEST_QUITTING_IN";
constexpr char sourceVariable[] = "TANDRIL_TEST_QUITTING_FROM";

std::optional<pid_t> onlyChild() {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        const QByteArray listed = children.readAll().trimmed();
        if (!listed.isEmpty())
            return pid_t(listed.split(' ').constFirst().toInt());
    }
    return std::nullopt;
}

int quitWhileRunning(const QByteArray& which, const QString& repository, const QString& source) {
    const QFuture<void> running = QtConcurrent::run(&BackgroundThreads::work(), [which, repository, source] {
        std::optional<ChildProcess::ReadingTimeLimit> read;
        if (which.endsWith("read"))
            read.emplace();
        try {
            if (which == "read")
                GitBackend::runReadOnly({QStringLiteral("status")}, repository);
            else if (which == "cancellable read")
                CommandRunner::runBlocking({*GitBackend::executablePath(),
                                            {QStringLiteral("status")},
                                            repository,
                                            GitBackend::readOnlyEnvironment()},
                                           [] { return false; });
            else if (which == "commit")
                GitBackend::run({QStringLiteral("commit"), QStringLiteral("-m"), QStringLiteral("At quit")},
                                repository);
            else
                MercurialBackend::run({QStringLiteral("pull"), QStringLiteral("--"), source}, repository);
        } catch (...) {
        }
    });
    for (int poll = 0; poll < 2000; ++poll) {
        if (const std::optional<pid_t> child = onlyChild()) {
            std::printf("%d\n", int(*child));
            std::fflush(stdout);
            // Long enough for the child to reach the FIFO it blocks on.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Still running: nothing waits for the pool at quit.
            return running.isFinished() ? 2 : 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 1;
}

// How the adopted child ended, once it has: this process is the subreaper of what it starts, so a child
// whose parent quit becomes its own to wait for.
std::optional<int> endOf(pid_t child, std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    do {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    return std::nullopt;
}

// Opens the FIFO for writing and closes it, so that whoever reads it sees its end.
void release(const QString& fifo) {
    const int descriptor = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (descriptor >= 0)
        ::close(descriptor);
}

} // namespace

class CommandsAtQuitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        test::sealEnvironment();
        QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }

    // A read blocked on a FIFO named by core.excludesFile ends with the program that started it. A commit the
    // user started, blocked in its hook, and a pull blocked in the source's hook run on and record, though
    // nobody is left to read what they print.
    void readsEndWithTheProgramWritesRunOn_data() {
        QTest::addColumn<QByteArray>("which");
        QTest::addColumn<RepositoryKind>("kind");
        QTest::newRow("read") << QByteArray("read") << RepositoryKind::git;
        QTest::newRow("cancellable read") << QByteArray("cancellable read") << RepositoryKind::git;
        QTest::newRow("git commit") << QByteArray("commit") << RepositoryKind::git;
        QTest::newRow("hg pull") << QByteArray("pull") << RepositoryKind::mercurial;
    }

    void readsEndWithTheProgramWritesRunOn() {
        QFETCH(QByteArray, which);
        QFETCH(RepositoryKind, kind);
        const bool write = !which.endsWith("read");
        ScratchRepository source(kind);
        source.write(QStringLiteral("a.txt"), "one\n");
        source.commitAll(QStringLiteral("First"));
        ScratchRepository clone(kind, false);
        const ScratchRepository& repository = kind == RepositoryKind::git ? source : clone;
        const QString fifo = source.filePath(kind == RepositoryKind::git ? QStringLiteral(".git/blocking")
                                                                         : QStringLiteral(".hg/blocking"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QByteArray blocks = "cat " + test::shellQuoted(fifo) + " >/dev/null";
        if (which == "pull") {
            test::runTool(QStringLiteral("hg"),
                          {QStringLiteral("clone"), QStringLiteral("-q"), source.path(), clone.path()},
                          clone.path());
            source.write(QStringLiteral("a.txt"), "two\n");
            source.commitAll(QStringLiteral("At quit"));
            source.write(QStringLiteral(".hg/hgrc"), "[hooks]\npreoutgoing = " + blocks + "\n");
        } else {
            source.write(QStringLiteral("a.txt"), "two\n");
            source.git({QStringLiteral("add"), QStringLiteral("a.txt")});
        }
        if (which == "commit") {
            const QString hook = source.filePath(QStringLiteral(".git/hooks/pre-commit"));
            test::writeFile(hook, "#!/bin/sh\n" + blocks + "\n");
            QVERIFY(QFile::setPermissions(hook, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner));
        } else if (!write) {
            source.git({QStringLiteral("config"), QStringLiteral("core.excludesFile"), fifo});
        }

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(caseVariable), QString::fromLatin1(which));
        environment.insert(QString::fromLatin1(repositoryVariable), repository.path());
        environment.insert(QString::fromLatin1(sourceVariable), source.path());
        // The runners' files are the program's own: none is left behind when it ends first.
        const QTemporaryDir temporary;
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        const auto leftBehind = [&temporary] {
            return QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
        const pid_t child = pid_t(program.readAllStandardOutput().trimmed().toInt());
        QVERIFY(child > 0);
        bool ended = false;
        // A child left blocked by a failure is released, and ended for good if it does not go then.
        const auto cleanup = qScopeGuard([&] {
            if (ended)
                return;
            release(fifo);
            if (!endOf(child, std::chrono::seconds(10))) {
                ::kill(child, SIGKILL);
                endOf(child, std::chrono::seconds(10));
            }
        });

        if (!write) {
            const std::optional<int> status = endOf(child, std::chrono::seconds(10));
            QVERIFY2(status, "the read outlived the program");
            ended = true;
            QVERIFY(WIFSIGNALED(*status));
            QCOMPARE(WTERMSIG(*status), SIGTERM);
            QCOMPARE(leftBehind(), QStringList());
            return;
        }
        QVERIFY2(!endOf(child, std::chrono::milliseconds(500)), "the write ended with the program");
        release(fifo);
        const std::optional<int> status = endOf(child, std::chrono::seconds(20));
        QVERIFY(status);
        ended = true;
        QVERIFY2(WIFEXITED(*status) && WEXITSTATUS(*status) == 0, qPrintable(QString::number(*status)));
        const QByteArray last =
            kind == RepositoryKind::git
                ? repository.git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")})
                : repository.hg({QStringLiteral("log"), QStringLiteral("-r"), QStringLiteral("tip"),
                                 QStringLiteral("-T"), QStringLiteral("{desc}\n")});
        QCOMPARE(last, QByteArray("At quit\n"));
        QCOMPARE(leftBehind(), QStringList());
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (const QByteArray which = qgetenv(caseVariable); !which.isEmpty())
        return quitWhileRunning(which, qEnvironmentVariable(repositoryVariable),
                                qEnvironmentVariable(sourceVariable));
    CommandsAtQuitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CommandsAtQuit.moc"
