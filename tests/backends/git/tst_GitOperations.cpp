#include "backends/git/GitBackend.h"
#include "support/FailureText.h"
#include "support/RecordingGit.h"
#include "support/ScratchRepository.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace tandril;
using tandril::test::failureText;
using tandril::test::RecordingGit;
using tandril::test::ScratchRepository;

namespace {

QString text(const QByteArray& output) {
    return QString::fromUtf8(output).trimmed();
}

// Short status lines, sorted, paths unquoted.
QStringList statusLines(const ScratchRepository& repository) {
    QStringList lines = QString::fromUtf8(repository.git({"-c", "core.quotepath=false", "status",
                                                          "--porcelain=v1", "--untracked-files=all"}))
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

QString originURL(const QString& repositoryPath) {
    return text(GitBackend::run({"config", "--get", "remote.origin.url"}, repositoryPath, {0, 1}).stdout);
}

// A repository with one commit on "main" and the named remotes, each a bare repository of its own.
struct PushFixture {
    ScratchRepository local{RepositoryKind::git};
    std::vector<std::unique_ptr<ScratchRepository>> remotes;

    explicit PushFixture(const QStringList& names) {
        local.write("a.txt", "one\n");
        local.commitAll("First");
        for (const QString& name : names) {
            remotes.push_back(std::make_unique<ScratchRepository>(RepositoryKind::git, false));
            remotes.back()->git({"init", "--quiet", "--bare"});
            local.git({"remote", "add", name, remotes.back()->path()});
        }
    }
};

} // namespace

class GitOperationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parseIdentity_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::newRow("name and address") << "Ann Example <ann@example.com>"
                                          << "Ann Example"
                                          << "ann@example.com";
        QTest::newRow("surrounding line breaks, inner tabs") << "\n Ann Example\t< ann@example.com >\n"
                                                             << "Ann Example"
                                                             << "ann@example.com";
        QTest::newRow("last bracket wins") << "Ann <x> <ann@example.com>"
                                           << "Ann <x>"
                                           << "ann@example.com";
        QTest::newRow("text after the address ignored") << "Ann <a@b> (work)"
                                                        << "Ann"
                                                        << "a@b";
        QTest::newRow("no bracket") << "Ann Example" << QString() << QString();
        QTest::newRow("closing before opening") << "Ann > a@b <" << QString() << QString();
        QTest::newRow("empty name") << " <ann@example.com>" << QString() << QString();
        QTest::newRow("empty address") << "Ann < >" << QString() << QString();
    }
    void parseIdentity() {
        QFETCH(QString, user);
        QFETCH(QString, name);
        QFETCH(QString, address);
        const auto identity = GitBackend::parseIdentity(user);
        QCOMPARE(identity.has_value(), !name.isNull());
        if (identity) {
            QCOMPARE(identity->first, name);
            QCOMPARE(identity->second, address);
        }
    }

    void commit_data() {
        QTest::addColumn<std::optional<QString>>("user");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("message");
        QTest::newRow("identity") << std::optional<QString>("Ann Example <ann@example.com>") << " Fix \n"
                                  << "   "
                                  << "Ann Example <ann@example.com>"
                                  << "Fix";
        QTest::newRow("no identity") << std::optional<QString>() << "Fix"
                                     << "\n Details \n"
                                     << "Test User <test@example.com>"
                                     << "Fix\n\nDetails";
        QTest::newRow("identity that does not parse") << std::optional<QString>("Ann Example") << "Fix"
                                                      << ""
                                                      << "Test User <test@example.com>"
                                                      << "Fix";
    }
    void commit() {
        QFETCH(std::optional<QString>, user);
        QFETCH(QString, summary);
        QFETCH(QString, description);
        QFETCH(QString, author);
        QFETCH(QString, message);
        ScratchRepository repository(RepositoryKind::git);
        repository.write("a.txt", "one\n");
        repository.write("b.txt", "one\n");
        repository.commitAll("First");
        repository.write("a.txt", "two\n");
        repository.write("b.txt", "two\n");
        repository.write("new file.txt", "new\n");

        GitBackend::commit({"new file.txt", "a.txt"}, summary, description, user, repository.path());

        QCOMPARE(text(repository.git({"log", "-1", "--format=%an <%ae>"})), author);
        QCOMPARE(text(repository.git({"log", "-1", "--format=%B"})), message);
        QCOMPARE(statusLines(repository), QStringList{" M b.txt"});
    }

    // A rename or removal made with git mv or git rm leaves a path that is neither in the folder nor in the
    // index; "add" fails on such a path.
    void commitTakesStagedRemovals() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write("old.txt", "one\n");
        repository.write("gone.txt", "one\n");
        repository.write("deleted.txt", "one\n");
        repository.commitAll("First");
        repository.git({"mv", "old.txt", "new.txt"});
        repository.git({"rm", "--quiet", "gone.txt"});
        repository.remove("deleted.txt");

        GitBackend::commit({"deleted.txt", "gone.txt", "new.txt", "old.txt"}, "Tidy", "", std::nullopt,
                           repository.path());

        QCOMPARE(text(repository.git({"ls-tree", "--name-only", "HEAD"})), QString("new.txt"));
        QCOMPARE(statusLines(repository), QStringList());
    }

    void commitWithoutPathsRunsNothing() {
        // No repository at all: any command would fail.
        GitBackend::commit({}, "Fix", "", std::nullopt, QDir::tempPath() + "/no-such-folder");
    }

    void commitFinishesMerge() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write("a.txt", "base\n");
        repository.commitAll("Base");
        repository.git({"checkout", "--quiet", "-b", "other"});
        repository.write("a.txt", "other\n");
        repository.commitAll("Other");
        repository.git({"checkout", "--quiet", "main"});
        repository.write("a.txt", "main\n");
        repository.commitAll("Main");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, repository.git({"merge", "--quiet", "other"}));
        repository.write("a.txt", "resolved\n");
        repository.write("untracked.txt", "left alone\n");

        const RecordingGit git;
        GitBackend::commit({"a.txt"}, "Merge other", "", std::nullopt, repository.path());

        QCOMPARE(git.commands().last(), QString("commit -m Merge other"));

        QCOMPARE(text(repository.git({"rev-parse", "HEAD^2"})), text(repository.git({"rev-parse", "other"})));
        QCOMPARE(repository.read("a.txt"), QByteArray("resolved\n"));
        QCOMPARE(statusLines(repository), QStringList{"?? untracked.txt"});
    }

    void discardMix() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write("ä b.txt", "one\n");
        repository.write("gone.txt", "kept\n");
        repository.commitAll("First");
        repository.write("ä b.txt", "changed\n");
        repository.remove("gone.txt");
        repository.write("added.txt", "new\n");
        repository.git({"add", "-A"});

        const RecordingGit git;
        GitBackend::discard({"added.txt", "ä b.txt", "gone.txt"}, repository.path());

        QCOMPARE(git.commands(), (QStringList{"rev-parse --verify HEAD", "ls-tree -r -z --name-only HEAD",
                                              "restore --source=HEAD --staged --worktree -- ä b.txt gone.txt",
                                              "rm --cached --ignore-unmatch -- added.txt"}));

        QCOMPARE(repository.read("ä b.txt"), QByteArray("one\n"));
        QCOMPARE(repository.read("gone.txt"), QByteArray("kept\n"));
        QCOMPARE(repository.read("added.txt"), QByteArray("new\n"));
        QCOMPARE(statusLines(repository), QStringList{"?? added.txt"});
    }

    void discardWithoutCommits() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write("a.txt", "new\n");
        repository.write("b.txt", "new\n");
        repository.git({"add", "-A"});
        QCOMPARE(GitBackend::filesInHead(repository.path()), QSet<QString>());

        GitBackend::discard({"b.txt", "a.txt"}, repository.path());

        QCOMPARE(repository.read("a.txt"), QByteArray("new\n"));
        QCOMPARE(statusLines(repository), (QStringList{"?? a.txt", "?? b.txt"}));
    }

    void discardAllLeavesUntrackedFiles() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write("a.txt", "one\n");
        repository.commitAll("First");
        repository.write("untracked.txt", "mine\n");

        const RecordingGit git;
        GitBackend::discardAll(repository.path());

        QCOMPARE(git.commands(), QStringList{"status --porcelain=v1 -z --untracked-files=all --no-renames"});
        QCOMPARE(repository.read("untracked.txt"), QByteArray("mine\n"));
        QCOMPARE(statusLines(repository), QStringList{"?? untracked.txt"});
    }

    void discardAllUndoesStagedRename() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write("old.txt", "content\n");
        repository.write("m.txt", "one\n");
        repository.commitAll("First");
        repository.git({"mv", "old.txt", "new.txt"});
        repository.write("m.txt", "two\n");

        GitBackend::discardAll(repository.path());

        QCOMPARE(repository.read("old.txt"), QByteArray("content\n"));
        QCOMPARE(repository.read("m.txt"), QByteArray("one\n"));
        QCOMPARE(statusLines(repository), QStringList{"?? new.txt"});
    }

    void push_data() {
        QTest::addColumn<QStringList>("remotes");
        QTest::addColumn<bool>("detached");
        QTest::addColumn<QString>("upstream");
        QTest::newRow("origin and backup") << QStringList{"origin", "backup"} << false << "origin/feature";
        // Plain "push" has nowhere to go without an upstream: its failure shows which command ran.
        QTest::newRow("backup only") << QStringList{"backup"} << false << QString();
        QTest::newRow("detached") << QStringList{"origin"} << true << QString();
    }
    void push() {
        QFETCH(QStringList, remotes);
        QFETCH(bool, detached);
        QFETCH(QString, upstream);
        PushFixture fixture(remotes);
        fixture.local.git({"checkout", "--quiet", "-b", "feature"});
        if (detached)
            fixture.local.git({"checkout", "--quiet", "--detach"});

        const QString failure = failureText<GitFailure>([&] { GitBackend::push(fixture.local.path()); });

        if (upstream.isEmpty()) {
            QVERIFY2(failure.startsWith("git push exited with status 128."), qPrintable(failure));
            return;
        }
        QCOMPARE(failure, QString());
        QCOMPARE(text(fixture.local.git({"rev-parse", "--abbrev-ref", "@{upstream}"})), upstream);

        // With the upstream in place, the next push goes there.
        fixture.local.write("a.txt", "two\n");
        const QString head = fixture.local.commitAll("Second");
        GitBackend::push(fixture.local.path());
        QCOMPARE(text(fixture.remotes.front()->git({"rev-parse", "refs/heads/feature"})), head);
    }

    // A leading "+" in a refspec forces the push: a branch named "+main" publishes itself and never forces
    // local "main" over the remote's.
    void firstPushOfABranchNamedWithPlus() {
        PushFixture fixture({"origin"});
        fixture.local.git({"push", "--quiet", "origin", "main"});
        const QString published = text(fixture.remotes.front()->git({"rev-parse", "refs/heads/main"}));
        fixture.local.git({"commit", "--quiet", "--amend", "-m", "Rewritten"});
        fixture.local.git({"checkout", "--quiet", "-b", "+main"});

        GitBackend::push(fixture.local.path());

        QCOMPARE(text(fixture.remotes.front()->git({"rev-parse", "refs/heads/main"})), published);
        QCOMPARE(text(fixture.remotes.front()->git({"rev-parse", "refs/heads/+main"})),
                 text(fixture.local.git({"rev-parse", "HEAD"})));
        QCOMPARE(text(fixture.local.git({"rev-parse", "--abbrev-ref", "@{upstream}"})),
                 QString("origin/+main"));
    }

    void deleteBranch_data() {
        QTest::addColumn<bool>("checkedOut");
        QTest::newRow("checked out") << true;
        QTest::newRow("another branch") << false;
    }
    void deleteBranch() {
        QFETCH(bool, checkedOut);
        ScratchRepository repository(RepositoryKind::git);
        repository.commitAll("First");
        GitBackend::createBranch("feature", repository.path());
        QCOMPARE(GitBackend::currentBranch(repository.path()), QString("feature"));
        if (!checkedOut)
            repository.git({"checkout", "--quiet", "main"});

        const RecordingGit git;
        GitBackend::deleteBranch("feature", repository.path());

        QCOMPARE(git.commands().contains("checkout --detach"), checkedOut);

        QCOMPARE(text(repository.git({"branch", "--list", "feature"})), QString());
        QCOMPARE(GitBackend::currentBranch(repository.path()),
                 checkedOut ? QString("detached") : QString("main"));
    }

    void renameBranch() {
        ScratchRepository repository(RepositoryKind::git);
        repository.commitAll("First");
        GitBackend::renameBranch("main", "trunk", repository.path());
        QCOMPARE(GitBackend::currentBranch(repository.path()), QString("trunk"));
    }

    // Branch names that git would read as options never reach it.
    void branchNamesBeginningWithDashAreRefused_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("name");
        QTest::newRow("create") << 0 << "--orphan";
        QTest::newRow("rename from") << 1 << "-f";
        QTest::newRow("rename to") << 2 << "--force";
        QTest::newRow("delete") << 3 << "--force";
        QTest::newRow("first push") << 4 << "--force";
    }
    void branchNamesBeginningWithDashAreRefused() {
        QFETCH(int, operation);
        QFETCH(QString, name);
        PushFixture fixture({"origin"});
        const QString path = fixture.local.path();
        // What a clone whose remote HEAD is "refs/heads/--force" leaves behind.
        fixture.local.git({"update-ref", "refs/heads/--force", "HEAD"});
        if (operation == 4)
            fixture.local.git({"symbolic-ref", "HEAD", "refs/heads/--force"});
        const QString branchesBefore = text(fixture.local.git({"for-each-ref", "refs/heads"}));

        const QString failure = failureText<GitFailure>([&] {
            switch (operation) {
            case 0:
                return GitBackend::createBranch(name, path);
            case 1:
                return GitBackend::renameBranch(name, "other", path);
            case 2:
                return GitBackend::renameBranch("main", name, path);
            case 3:
                return GitBackend::deleteBranch(name, path);
            default:
                return GitBackend::push(path);
            }
        });

        QVERIFY2(
            failure.startsWith("Git returned data that could not be read: the branch name \"" + name + "\""),
            qPrintable(failure));
        QCOMPARE(text(fixture.local.git({"for-each-ref", "refs/heads"})), branchesBefore);
        QCOMPARE(text(fixture.remotes.front()->git({"for-each-ref"})), QString());
    }

    void stash() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write("a.txt", "one\n");
        repository.commitAll("First");
        repository.write("a.txt", "two\n");
        repository.write("untracked.txt", "new\n");

        GitBackend::stash("desktop-2026-01-02 03:04:05", repository.path());

        QVERIFY(text(repository.git({"stash", "list"})).endsWith("desktop-2026-01-02 03:04:05"));
        QCOMPARE(statusLines(repository).join(","), QString());
    }

    void setOriginURL_data() {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("failure");
        const QString invalid = "Git returned data that could not be read: enter a valid remote address";
        const QString lost =
            "Git returned data that could not be read: the masked remote password could not be "
            "restored; enter the password again";
        QTest::newRow("added") << ""
                               << "https://example.com/r.git"
                               << "https://example.com/r.git"
                               << "";
        QTest::newRow("replaced, trimmed") << "https://old.example/r.git"
                                           << " https://example.com/new.git\n"
                                           << "https://example.com/new.git"
                                           << "";
        QTest::newRow("masked, restored") << "https://ann:s%40cret@example.com/r.git"
                                          << "https://bob:***@example.com/other.git"
                                          << "https://bob:s%40cret@example.com/other.git"
                                          << "";
        QTest::newRow("masked, no origin yet") << ""
                                               << "https://ann:***@example.com/r.git"
                                               << "" << lost;
        QTest::newRow("masked, other server") << "https://ann:secret@example.com/r.git"
                                              << "https://ann:***@elsewhere.example/r.git"
                                              << "https://ann:secret@example.com/r.git" << lost;
        QTest::newRow("empty") << "https://old.example/r.git"
                               << " \n"
                               << "https://old.example/r.git" << invalid;
        QTest::newRow("inner line feed") << ""
                                         << "https://a.example/\nr.git"
                                         << "" << invalid;
        QTest::newRow("inner carriage return") << ""
                                               << "https://a.example/\rr.git"
                                               << "" << invalid;
        QTest::newRow("line separator") << "" << QString("https://a.example/") + QChar(0x2028) + "r"
                                        << "" << invalid;
    }
    void setOriginURL() {
        QFETCH(QString, previous);
        QFETCH(QString, address);
        QFETCH(QString, stored);
        QFETCH(QString, failure);
        ScratchRepository repository(RepositoryKind::git);
        if (!previous.isEmpty())
            repository.git({"remote", "add", "origin", previous});

        QCOMPARE(failureText<GitFailure>([&] { GitBackend::setOriginURL(address, repository.path()); }),
                 failure);

        QCOMPARE(originURL(repository.path()), stored);
    }

    void clone() {
        ScratchRepository source(RepositoryKind::git);
        source.write("a.txt", "one\n");
        const QString head = source.commitAll("First");
        QTemporaryDir parent;
        source.git({"clone", "--quiet", "--bare", source.path(), parent.path() + "/-origin.git"});
        const QString previous = QDir::currentPath();
        // The clone runs in the application's own folder; operands that look like options stay operands.
        QVERIFY(QDir::setCurrent(parent.path()));
        const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });

        GitBackend::clone("-origin.git", "-copy");

        QCOMPARE(text(test::runTool("git", {"rev-parse", "HEAD"}, parent.path() + "/-copy")), head);
    }
};

QTEST_GUILESS_MAIN(GitOperationsTest)
#include "tst_GitOperations.moc"
