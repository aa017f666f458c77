#include "backends/mercurial/MercurialBackend.h"
#include "backends/mercurial/MercurialCommandServers.h"
#include "support/ScratchRepository.h"
#include "support/ThreadNames.h"

#include <QTest>

#include <csignal>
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

} // namespace

// Quitting ends every server at once; the servers stay stopped for the rest of the process, so this runs
// in a process of its own.
class MercurialServersAtQuitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }

    // Idle servers, one that has been stopped, and the housekeeping are gone when stopAll returns; later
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
        std::vector<pid_t> servers = CommandServers::serverProcesses(repository.path());
        QVERIFY(servers.size() > 1);
        const std::vector<pid_t> leftServers = CommandServers::serverProcesses(left.path());
        QCOMPARE(leftServers.size(), size_t(1));
        servers.push_back(leftServers.front());
        QCOMPARE(::kill(servers.front(), SIGSTOP), 0);
        QVERIFY(housekeepingRuns());

        CommandServers::stopAll();
        for (const pid_t server : servers)
            QVERIFY(!processExists(server));
        QVERIFY(!housekeepingRuns());

        const RepositorySnapshot after = MercurialBackend::loadSnapshot(repository.path());
        QCOMPARE(after.files, before.files);
        QCOMPARE(after.history, before.history);
        QVERIFY(CommandServers::serverProcesses(repository.path()).empty());
    }
};

QTEST_GUILESS_MAIN(MercurialServersAtQuitTest)
#include "tst_MercurialServersAtQuit.moc"
