#include "backends/git/GitBackend.h"

#include "support/RecordingGit.h"
#include "support/ScratchRepository.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace tandril;
using test::RecordingGit;
using test::ScratchRepository;

namespace {

using Change = std::function<void(const ScratchRepository& repository, const ScratchRepository& upstream)>;

// The position of the history's log command; -1 when none ran.
qsizetype logCommand(const QStringList& commands) {
    const auto log = std::find_if(commands.cbegin(), commands.cend(), [](const QString& command) {
        return command.startsWith(QStringLiteral("log "));
    });
    return log == commands.cend() ? -1 : log - commands.cbegin();
}

QStringList recordedCommands(const std::function<void()>& work) {
    const RecordingGit git;
    work();
    return git.commands();
}

// Three commits on main with a tag, a branch on the second, and a remote that has been fetched once.
struct Fixture {
    ScratchRepository upstream{RepositoryKind::git};
    ScratchRepository repository{RepositoryKind::git};

    Fixture() {
        upstream.write(QStringLiteral("u.txt"), "u\n");
        upstream.commitAll(QStringLiteral("Upstream"));
        repository.write(QStringLiteral("a.txt"), "1\n");
        repository.commitAll(QStringLiteral("First"));
        repository.write(QStringLiteral("a.txt"), "2\n");
        repository.commitAll(QStringLiteral("Second"));
        repository.git({QStringLiteral("branch"), QStringLiteral("topic")});
        repository.write(QStringLiteral("a.txt"), "3\n");
        repository.commitAll(QStringLiteral("Third"));
        repository.git({QStringLiteral("tag"), QStringLiteral("-a"), QStringLiteral("-m"),
                        QStringLiteral("One"), QStringLiteral("v1")});
        repository.git(
            {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("upstream"), upstream.path()});
        repository.git({QStringLiteral("fetch"), QStringLiteral("--quiet"), QStringLiteral("upstream")});
    }
};

} // namespace

Q_DECLARE_METATYPE(Change)

class GitHistoryReuseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }

    void refreshAfterRefChange_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("loadsAgain");
        const auto git = [](QStringList arguments) {
            return Change([arguments](const ScratchRepository& repository, const ScratchRepository&) {
                repository.git(arguments);
            });
        };

        QTest::newRow("nothing") << Change([](const ScratchRepository&, const ScratchRepository&) {})
                                 << false;
        QTest::newRow("stash") << Change([](const ScratchRepository& repository, const ScratchRepository&) {
            repository.write(QStringLiteral("a.txt"), "stashed\n");
            repository.git({QStringLiteral("stash"), QStringLiteral("--quiet")});
        }) << false;
        QTest::newRow("commit") << Change([](const ScratchRepository& repository, const ScratchRepository&) {
            repository.write(QStringLiteral("b.txt"), "b\n");
            repository.commitAll(QStringLiteral("Fourth"));
        }) << true;
        QTest::newRow("amend") << git({"commit", "--quiet", "--amend", "-m", "Third, amended"}) << true;
        QTest::newRow("reset") << git({"reset", "--quiet", "--hard", "HEAD~1"}) << true;
        QTest::newRow("checkout") << git({"checkout", "--quiet", "topic"}) << true;
        QTest::newRow("detached checkout") << git({"checkout", "--quiet", "--detach", "HEAD"}) << true;
        QTest::newRow("fetch") << Change([](const ScratchRepository& repository,
                                            const ScratchRepository& upstream) {
            upstream.write(QStringLiteral("u.txt"), "newer\n");
            upstream.commitAll(QStringLiteral("Upstream again"));
            repository.git({QStringLiteral("fetch"), QStringLiteral("--quiet"), QStringLiteral("upstream")});
        }) << true;
        QTest::newRow("tag") << git({"tag", "v0", "HEAD~2"}) << true;
        QTest::newRow("branch create") << git({"branch", "another", "HEAD~2"}) << true;
        QTest::newRow("branch delete") << git({"branch", "--quiet", "-D", "topic"}) << true;
        QTest::newRow("branch rename") << git({"branch", "-m", "topic", "renamed"}) << true;
        QTest::newRow("replace ref") << git({"replace", "HEAD~1", "upstream/main"}) << true;
        QTest::newRow("commit in a linked working tree")
            << Change([](const ScratchRepository& repository, const ScratchRepository&) {
                   const QString linked = repository.path() + QStringLiteral("-linked");
                   repository.git({QStringLiteral("worktree"), QStringLiteral("add"),
                                   QStringLiteral("--quiet"), QStringLiteral("--detach"), linked});
                   test::runTool(QStringLiteral("git"),
                                 {QStringLiteral("commit"), QStringLiteral("--quiet"),
                                  QStringLiteral("--allow-empty"), QStringLiteral("-m"),
                                  QStringLiteral("Elsewhere")},
                                 linked);
               })
            << true;
    }

    // Whatever changed, the refreshed history and its numbering are exactly a fresh snapshot's; the log
    // runs again exactly when a ref the history reads has moved.
    void refreshAfterRefChange() {
        QFETCH(Change, change);
        QFETCH(bool, loadsAgain);
        Fixture fixture;
        const QString path = fixture.repository.path();
        SnapshotReuse reuse;
        const QList<Changeset> before = GitBackend::loadSnapshot(path, reuse).history;

        change(fixture.repository, fixture.upstream);
        RepositorySnapshot refreshed;
        const QStringList commands =
            recordedCommands([&] { refreshed = GitBackend::loadSnapshot(path, reuse); });

        QCOMPARE(logCommand(commands) >= 0, loadsAgain);
        QCOMPARE(refreshed.history, GitBackend::loadSnapshot(path).history);
        if (!loadsAgain)
            QCOMPARE(refreshed.history, before);
        QDir(path + QStringLiteral("-linked")).removeRecursively();
    }

    // A refresh that reuses leaves out only the history's own commands; the others run as always, in order.
    void reuseSkipsOnlyTheHistoryCommands() {
        Fixture fixture;
        const QString path = fixture.repository.path();
        SnapshotReuse reuse;
        const QStringList first = recordedCommands([&] { GitBackend::loadSnapshot(path, reuse); });
        const QStringList second = recordedCommands([&] { GitBackend::loadSnapshot(path, reuse); });

        QStringList expected = first;
        const qsizetype log = logCommand(first);
        QVERIFY(log > 0);
        QCOMPARE(first[log - 1], QStringLiteral("rev-parse --verify HEAD"));
        QVERIFY(first[log + 3].startsWith(QStringLiteral("rev-list --count")));
        expected.remove(log - 1, 5);
        QCOMPARE(second, expected);
    }

    // The reuse holds one repository: another path reads its own history, never the kept one.
    void anotherRepositoryLoadsItsOwn() {
        Fixture one;
        ScratchRepository other(RepositoryKind::git);
        other.write(QStringLiteral("x.txt"), "x\n");
        other.commitAll(QStringLiteral("Other"));
        SnapshotReuse reuse;
        GitBackend::loadSnapshot(one.repository.path(), reuse);
        QCOMPARE(GitBackend::loadSnapshot(other.path(), reuse).history,
                 GitBackend::loadSnapshot(other.path()).history);
    }
};

QTEST_GUILESS_MAIN(GitHistoryReuseTest)
#include "tst_GitHistoryReuse.moc"
