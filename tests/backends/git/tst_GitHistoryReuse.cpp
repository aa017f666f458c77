#include "backends/git/GitBackend.h"

#include "support/RecordingGit.h"
#include "support/ScratchRepository.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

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

// While it lives, GIT names a shell script that runs what a test gives it around the real git: the case
// that text makes of the arguments ("$*" with a space at each end), then git itself.
class WrappedGit {
public:
    // What the text needs: $git, the real git, quoted for the shell, and $scratch, a folder of its own.
    explicit WrappedGit(const QByteArray& cases) {
        const QString script = folder.filePath(QStringLiteral("git"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the script");
        file.write(
            "#!/bin/sh\ngit=" + test::shellQuoted(QStandardPaths::findExecutable(QStringLiteral("git"))) +
            "\nscratch=" + test::shellQuoted(folder.path()) + "\ncase \" $* \" in\n" + cases +
            "\nesac\nexec \"$git\" \"$@\"\n");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        file.close();
        qputenv("GIT", script.toUtf8());
    }
    ~WrappedGit() { qunsetenv("GIT"); }
    WrappedGit(const WrappedGit&) = delete;
    WrappedGit& operator=(const WrappedGit&) = delete;

private:
    QTemporaryDir folder;
};

// One more commit on the current branch just before the first log command runs, as a commit made in a
// terminal while a refresh reads the history would.
struct CommitDuringLog : WrappedGit {
    CommitDuringLog()
        : WrappedGit("*\" log \"*) if [ ! -e \"$scratch/committed\" ]; then : > \"$scratch/committed\"; "
                     "\"$git\" commit --quiet --allow-empty -m Sneaked; fi;;") {}
};

// A ref pointed at another object only while a command whose arguments hold the given text runs, and
// pointed back when it has ended: a ref that moves and moves back while a refresh reads the history,
// between the two reads of its key.
struct MoveDuring : WrappedGit {
    MoveDuring(const QByteArray& command, const QString& ref, const QString& target, const QString& original)
        : WrappedGit("*" + test::shellQuoted(QString::fromUtf8(command)) + "*) \"$git\" update-ref " +
                     test::shellQuoted(ref) + ' ' + test::shellQuoted(target) +
                     "; \"$git\" \"$@\"; status=$?; " + "\"$git\" update-ref " + test::shellQuoted(ref) +
                     ' ' + test::shellQuoted(original) + "; exit $status;;") {}
};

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
        QTest::newRow("grafts") << Change([](const ScratchRepository& repository, const ScratchRepository&) {
            const QByteArray second = repository.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD~1")});
            repository.write(QStringLiteral(".git/info/grafts"), second);
        }) << true;
        QTest::newRow("configuration") << git({"config", "log.showRoot", "false"}) << true;
        QTest::newRow("pack refs") << git({"pack-refs", "--all"}) << false;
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

    // A ref that moves while the history is read and moves back afterwards leaves nothing of the moment
    // between in the next refresh's history.
    void refAtTheHistoryReadAndBack() {
        Fixture fixture;
        const QString path = fixture.repository.path();
        const QByteArray tip = fixture.repository.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
        SnapshotReuse reuse;
        {
            const CommitDuringLog commit;
            QCOMPARE(GitBackend::loadSnapshot(path, reuse).history.first().summary,
                     QStringLiteral("Sneaked"));
        }
        fixture.repository.git({QStringLiteral("reset"), QStringLiteral("--quiet"), QStringLiteral("--soft"),
                                QString::fromLatin1(tip.trimmed())});
        QCOMPARE(GitBackend::loadSnapshot(path, reuse).history, GitBackend::loadSnapshot(path).history);
    }

    void refMovesAndBackWithinTheRead_data() {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("target");
        const QString main = QStringLiteral("refs/heads/main");
        QTest::newRow("main ahead during the log") << QByteArray(" log ") << main << QStringLiteral("ahead");
        QTest::newRow("main back during the log") << QByteArray(" log ") << main << QStringLiteral("HEAD~2");
        QTest::newRow("main ahead during the refs' listing")
            << QByteArray("%(refname) refs/heads refs/tags ") << main << QStringLiteral("ahead");
        QTest::newRow("tag during the refs' listing")
            << QByteArray("%(refname) refs/heads refs/tags ") << QStringLiteral("refs/tags/v1")
            << QStringLiteral("HEAD~1");
        QTest::newRow("main ahead during the count")
            << QByteArray(" rev-list --count --exclude=refs/stash --all ") << main << QStringLiteral("ahead");
    }

    // A ref that points elsewhere only while one of the history's commands runs leaves both keys equal; the
    // history read meanwhile is not the key's, and the next refresh reads it afresh.
    void refMovesAndBackWithinTheRead() {
        QFETCH(QByteArray, command);
        QFETCH(QString, ref);
        QFETCH(QString, target);
        Fixture fixture;
        const QString path = fixture.repository.path();
        const auto revision = [&](const QString& name) {
            return QString::fromUtf8(fixture.repository.git({QStringLiteral("rev-parse"), name})).trimmed();
        };
        const QString original = revision(ref);
        const QString object =
            target == QStringLiteral("ahead")
                ? QString::fromUtf8(
                      fixture.repository.git({QStringLiteral("commit-tree"), QStringLiteral("-p"),
                                              QStringLiteral("HEAD"), QStringLiteral("-m"),
                                              QStringLiteral("Sneaked"), QStringLiteral("HEAD^{tree}")}))
                      .trimmed()
                : revision(target);
        const QList<Changeset> plain = GitBackend::loadSnapshot(path).history;
        SnapshotReuse reuse;
        {
            const MoveDuring move(command, ref, object, original);
            QVERIFY(GitBackend::loadSnapshot(path, reuse).history != plain);
        }
        QCOMPARE(revision(ref), original);
        QCOMPARE(GitBackend::loadSnapshot(path, reuse).history, plain);
    }

    void graftsFromAnyWorkingTree_data() {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("emptyConfiguration");
        QTest::newRow("linked working tree") << true << false;
        QTest::newRow("empty repository configuration") << false << true;
    }

    // The grafts live in the folder that every working tree of the repository shares.
    void graftsFromAnyWorkingTree() {
        QFETCH(bool, linked);
        QFETCH(bool, emptyConfiguration);
        Fixture fixture;
        QString path = fixture.repository.path();
        const QTemporaryDir folder;
        if (linked) {
            path = folder.filePath(QStringLiteral("linked"));
            fixture.repository.git({QStringLiteral("worktree"), QStringLiteral("add"),
                                    QStringLiteral("--quiet"), QStringLiteral("--detach"), path});
        }
        if (emptyConfiguration)
            fixture.repository.write(QStringLiteral(".git/config"), {});
        SnapshotReuse reuse;
        GitBackend::loadSnapshot(path, reuse);
        fixture.repository.write(
            QStringLiteral(".git/info/grafts"),
            fixture.repository.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD~1")}));
        const QList<Changeset> refreshed = GitBackend::loadSnapshot(path, reuse).history;
        QCOMPARE(refreshed.size(), 3);
        QCOMPARE(refreshed, GitBackend::loadSnapshot(path).history);
    }

    // A shallow clone that is deepened moves no ref and shows more history.
    void shallowCloneDeepened() {
        Fixture fixture;
        ScratchRepository clone(RepositoryKind::git, false);
        test::runTool(QStringLiteral("git"),
                      {QStringLiteral("clone"), QStringLiteral("--quiet"), QStringLiteral("--depth=1"),
                       QStringLiteral("file://") + fixture.repository.path(), clone.path()},
                      clone.path());
        SnapshotReuse reuse;
        QCOMPARE(GitBackend::loadSnapshot(clone.path(), reuse).history.size(), 1);
        clone.git({QStringLiteral("fetch"), QStringLiteral("--quiet"), QStringLiteral("--deepen=2")});
        const QList<Changeset> refreshed = GitBackend::loadSnapshot(clone.path(), reuse).history;
        QCOMPARE(refreshed.size(), 3);
        QCOMPARE(refreshed, GitBackend::loadSnapshot(clone.path()).history);
    }

    void recentRepositories_data() {
        QTest::addColumn<int>("othersBetween");
        QTest::addColumn<qsizetype>("budget");
        QTest::addColumn<bool>("loadsAgain");
        const qsizetype plenty = SnapshotReuse::defaultBudget;
        QTest::newRow("one other") << 1 << plenty << false;
        QTest::newRow("as many as are kept")
            << int(SnapshotReuse::defaultRepositories) - 1 << plenty << false;
        QTest::newRow("one more than are kept") << int(SnapshotReuse::defaultRepositories) << plenty << true;
        QTest::newRow("over the memory budget") << 1 << qsizetype(1) << true;
    }

    // Switching back to a repository refreshed a moment ago reads its history again only when too many
    // others, or too much, came between.
    void recentRepositories() {
        QFETCH(int, othersBetween);
        QFETCH(qsizetype, budget);
        QFETCH(bool, loadsAgain);
        Fixture fixture;
        const QString path = fixture.repository.path();
        std::vector<std::unique_ptr<ScratchRepository>> others;
        for (int index = 0; index < othersBetween; ++index) {
            others.push_back(std::make_unique<ScratchRepository>(RepositoryKind::git));
            others.back()->write(QStringLiteral("o.txt"), QByteArray::number(index));
            others.back()->commitAll(QStringLiteral("Other"));
        }
        SnapshotReuse reuse(SnapshotReuse::defaultRepositories, budget);
        GitBackend::loadSnapshot(path, reuse);
        for (const auto& other : others)
            QCOMPARE(GitBackend::loadSnapshot(other->path(), reuse).history,
                     GitBackend::loadSnapshot(other->path()).history);

        RepositorySnapshot back;
        const QStringList commands = recordedCommands([&] { back = GitBackend::loadSnapshot(path, reuse); });
        QCOMPARE(logCommand(commands) >= 0, loadsAgain);
        QCOMPARE(back.history, GitBackend::loadSnapshot(path).history);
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
        QVERIFY(first[log + 2].startsWith(QStringLiteral("rev-list --count")));
        // The key is read before the history's commands, and once more after them when nothing was kept.
        const qsizetype keyCommands = 2;
        QCOMPARE(first.mid(log + 3, keyCommands), first.mid(log - 1 - keyCommands, keyCommands));
        expected.remove(log - 1, 4 + keyCommands);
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
