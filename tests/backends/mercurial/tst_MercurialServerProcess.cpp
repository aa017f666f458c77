/*
 * Checks the life of a server process with small shell scripts in place of hg. Each script runs in
 * a temporary folder, where it can note process ids in a file; the test waits for those notes,
 * ends the server in one of several ways and then looks whether the noted processes are gone. The
 * folder is made before the process and so outlives it.
 */
#include "backends/mercurial/MercurialServerProcess.h"
#include "support/Processes.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace tandril;
using MercurialBackend::ServerProcess;

namespace {

// A stand-in for hg at folder/hg that runs body, a shell script that may note processes it starts in
// folder/pids.
QString standIn(const QTemporaryDir& folder, const QByteArray& body) {
    const QString path = folder.filePath(QStringLiteral("hg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\ncd '" + QFile::encodeName(folder.path()) + "'\n" + body);
    // Closed before anyone runs it: the text has to be on disk, and Linux refuses to execute a
    // file that is still open for writing.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace

class MercurialServerProcessTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whatever the server started ends with it: ended by its owner, killed at once, or left by itself.
    void whatTheServerStartedEndsWithIt_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("ended") << QStringLiteral("end");
        QTest::newRow("killed at once") << QStringLiteral("kill");
        QTest::newRow("left by itself") << QStringLiteral("left");
    }

    void whatTheServerStartedEndsWithIt() {
        QFETCH(QString, how);
        const QTemporaryDir folder;
        const bool leaves = how == QLatin1String("left");
        // Three ids are noted: a background sleep, a shell that becomes a sleep under the same id,
        // and the server itself. The sleeps last 60 s, far longer than the waits below, so they do
        // not pass the test by running out.
        const QString program = standIn(folder, "sleep 60 & echo $! >> pids\n"
                                                "sh -c 'echo $$ >> pids; exec sleep 60' &\n"
                                                "echo $$ >> pids\n" +
                                                    QByteArray(leaves ? "exit 0\n" : "exec sleep 60\n"));
        std::unique_ptr<ServerProcess> process =
            ServerProcess::start(program, QProcessEnvironment::systemEnvironment(), folder.path());
        QVERIFY(process);
        // Ending the server before all three ids are noted could leave a process that the last
        // loop never looks for.
        QTRY_COMPARE(test::notedProcesses(folder.filePath(QStringLiteral("pids"))).size(), 3);
        if (how == QLatin1String("end")) {
            // No wait follows, unlike in the other two cases: the id must be gone as soon as end
            // returns.
            process->end();
        } else if (how == QLatin1String("kill")) {
            process->killNow();
            QTRY_VERIFY(process->hasEnded());
        } else {
            QTRY_VERIFY(process->hasEnded());
        }
        QVERIFY(!process->id());
        for (const pid_t pid : test::notedProcesses(folder.filePath(QStringLiteral("pids"))))
            QTRY_VERIFY2(!test::processRuns(pid), qPrintable(QString::number(pid)));
    }

    // The server's standard input is its signal to leave; one that stopped reads it once continued.
    void closedInputEndsAStoppedServer() {
        const QTemporaryDir folder;
        std::unique_ptr<ServerProcess> process = ServerProcess::start(
            standIn(folder, "cat > /dev/null\n"), QProcessEnvironment::systemEnvironment(), folder.path());
        QVERIFY(process);
        ::kill(*process->id(), SIGSTOP);
        QTRY_VERIFY(process->isStopped());
        // The test sends no SIGCONT itself, so cat can see the end of its input just when
        // ServerProcess gets it running again.
        process->closeInput();
        QTRY_VERIFY(process->hasEnded());
    }

    void programThatCannotStartGivesNone() {
        const QTemporaryDir folder;
        // A missing program shows at once as a null pointer, not as a process that ends early.
        QVERIFY(!ServerProcess::start(folder.filePath(QStringLiteral("missing")),
                                      QProcessEnvironment::systemEnvironment(), folder.path()));
    }
};

QTEST_GUILESS_MAIN(MercurialServerProcessTest)
#include "tst_MercurialServerProcess.moc"
