#include "backends/mercurial/MercurialBackend.h"
#include "backends/mercurial/MercurialHistory.h"
#include "backends/mercurial/MercurialServerPool.h"
#include "support/MercurialServersSeam.h"
#include "support/ScratchRepository.h"
#include "support/ThreadNames.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <thread>
#include <vector>

using namespace tandril;
using test::ScratchRepository;
namespace CommandServers = MercurialBackend::CommandServers;

namespace {

bool processExists(pid_t pid) {
    return ::kill(pid, 0) == 0;
}

bool housekeepingRuns() {
    return test::threadNames().contains("Tandril servers");
}

// Points HG at a script that waits a second before it starts a server, then runs the real hg.
void slowServerStarts(const QTemporaryDir& folder) {
    const QString script = folder.filePath(QStringLiteral("hg"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\ncase \" $* \" in *\" serve \"*) sleep 1 >/dev/null;; esac\nexec '" +
               QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("hg"))) + "' \"$@\"\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HG", script.toUtf8());
}

// On its command servers only (plain hg runs as always): "hg log" waits a minute, and "hg paths" writes
// bytes that are no frame, so that its server breaks the protocol while another serves the log.
void breakServersAmidALog(const ScratchRepository& repository) {
    repository.write(QStringLiteral(".hg/breaking.py"),
                     "import sys, time\n"
                     "from mercurial import commands, extensions\n"
                     "def waits(orig, ui, repo, *args, **options):\n"
                     "    if 'serve' in sys.argv:\n"
                     "        time.sleep(60)\n"
                     "    return orig(ui, repo, *args, **options)\n"
                     "def breaks(orig, ui, repo, *args, **options):\n"
                     "    raw = getattr(ui.fout, 'out', None)\n"
                     "    if 'serve' in sys.argv and raw is not None:\n"
                     "        raw.write(b'xjunk')\n"
                     "        raw.flush()\n"
                     "    return orig(ui, repo, *args, **options)\n"
                     "def uisetup(ui):\n"
                     "    extensions.wrapcommand(commands.table, b'log', waits)\n"
                     "    extensions.wrapcommand(commands.table, b'paths', breaks)\n");
    repository.write(QStringLiteral(".hg/hgrc"), "[extensions]\nbreaking = .hg/breaking.py\n");
}

} // namespace

// Quitting ends every server at once; the servers stay stopped for the rest of the process, so this runs
// in a process of its own.
class MercurialServersAtQuitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }

    // Idle servers, one that has been stopped, one the housekeeping is starting ahead of time, and the
    // housekeeping are gone when stopAll returns; later
    // commands run through plain hg and read the same.
    void stopAllEndsEveryServerAtOnce() {
        if (test::runsPlainHg())
            QSKIP("no command servers");
        const ScratchRepository repository(RepositoryKind::mercurial);
        for (const char* file : {"a/one.txt", "b/two.txt", "c/three.txt", "top.txt"})
            repository.write(QString::fromUtf8(file), "one\n");
        repository.commitAll(QStringLiteral("First"));
        repository.write(QStringLiteral("b/two.txt"), "two\n");
        const ScratchRepository left(RepositoryKind::mercurial);
        const RepositorySnapshot before = MercurialBackend::loadSnapshot(repository.path());
        MercurialBackend::loadPaths(left.path());
        std::vector<pid_t> servers = MercurialServersSeam::serverProcesses(repository.path());
        QVERIFY(servers.size() > 1);
        const std::vector<pid_t> leftServers = MercurialServersSeam::serverProcesses(left.path());
        QCOMPARE(leftServers.size(), size_t(1));
        servers.push_back(leftServers.front());
        const ScratchRepository warming(RepositoryKind::mercurial);
        const QTemporaryDir folder;
        slowServerStarts(folder);
        MercurialBackend::loadPaths(warming.path());
        // One idle server: the snapshot reads on it while the warm-up starts the others.
        MercurialBackend::loadSnapshot(warming.path());
        QTRY_COMPARE(MercurialServersSeam::serverProcesses(warming.path()).size(), size_t(2));
        for (const pid_t server : MercurialServersSeam::serverProcesses(warming.path()))
            servers.push_back(server);
        QCOMPARE(::kill(servers.front(), SIGSTOP), 0);
        QVERIFY(housekeepingRuns());
        // A server busy with a long command when a folder-mate breaks the protocol leaves the folder's
        // servers, yet still ends with the rest.
        const ScratchRepository broken(RepositoryKind::mercurial);
        breakServersAmidALog(broken);
        // Joined however the test ends.
        std::jthread logging([&] {
            try {
                MercurialBackend::loadHistory(broken.path(), 1);
            } catch (...) {
                // However the log ends once its server is killed, it is the server's end that counts here.
            }
        });
        QTRY_COMPARE(MercurialServersSeam::serverProcesses(broken.path()).size(), size_t(1));
        const pid_t busyServer = MercurialServersSeam::serverProcesses(broken.path()).front();
        MercurialBackend::loadPaths(broken.path());
        QVERIFY(processExists(busyServer));

        CommandServers::stopAll();
        QTRY_VERIFY(!processExists(busyServer));
        logging.join();
        for (const pid_t server : servers)
            QVERIFY(!processExists(server));
        QVERIFY(!housekeepingRuns());
        test::restoreToolVariables();

        const RepositorySnapshot after = MercurialBackend::loadSnapshot(repository.path());
        QCOMPARE(after.files, before.files);
        QCOMPARE(after.history, before.history);
        QVERIFY(MercurialServersSeam::serverProcesses(repository.path()).empty());
    }
};

QTEST_GUILESS_MAIN(MercurialServersAtQuitTest)
#include "tst_MercurialServersAtQuit.moc"
