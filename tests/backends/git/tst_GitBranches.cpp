#include "backends/git/GitBackend.h"

#include "support/ScratchRepository.h"

#include <QTest>

using namespace tandril;
using test::ScratchRepository;

namespace {

// No command may run for these: a folder that does not exist makes any child fail.
const QString nowhere = QStringLiteral("/nonexistent/tandril/repository");

QString line(std::initializer_list<const char*> fields) {
    QStringList texts;
    for (const char* field : fields)
        texts.append(QString::fromUtf8(field));
    return texts.join(QLatin1Char('\t'));
}

// A bare repository in its own folder, standing in for a server.
std::unique_ptr<ScratchRepository> bareRemote() {
    auto remote = std::make_unique<ScratchRepository>(RepositoryKind::git, false);
    remote->git({QStringLiteral("init"), QStringLiteral("--quiet"), QStringLiteral("--bare")});
    return remote;
}

QStringList summary(const QList<Bookmark>& branches) {
    QStringList lines;
    for (const Bookmark& branch : branches) {
        lines.append(branch.name + (branch.active ? QStringLiteral(" active") : QString()) +
                     (branch.needsPush ? QStringLiteral(" push") : QString()));
    }
    return lines;
}

QString git(const ScratchRepository& repository, const QStringList& arguments) {
    return QString::fromUtf8(repository.git(arguments)).trimmed();
}

} // namespace

class GitBranchesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }

    void parsesLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<bool>("needsPush");
        QTest::addColumn<bool>("active");
        QTest::addColumn<std::optional<QDateTime>>("date");

        const std::optional<QDateTime> date = QDateTime::fromSecsSinceEpoch(1767323045, Qt::UTC);
        const std::optional<QDateTime> none;
        QTest::newRow("ahead and behind")
            << line({"main", "n", "*", "1767323045", "origin/main", "[ahead 2, behind 1]"}) << true << true
            << true << date;
        QTest::newRow("behind") << line({"main", "n", " ", "1767323045", "origin/main", "[behind 1]"}) << true
                                << false << false << date;
        QTest::newRow("even") << line({"main", "n", " ", "1767323045", "origin/main", ""}) << true << false
                              << false << date;
        QTest::newRow("gone") << line({"main", "n", " ", "1767323045", "origin/main", "[gone]"}) << true
                              << true << false << date;
        QTest::newRow("no upstream, no counterpart")
            << line({"topic", "n", " ", "1767323045", "", ""}) << true << true << false << date;
        QTest::newRow("unreadable date")
            << line({"main", "n", "*", "soon", "origin/main", ""}) << true << false << true << none;
        QTest::newRow("empty date") << line({"main", "n", "**", "", "origin/main", ""}) << true << false
                                    << false << none;
        QTest::newRow("five fields") << line({"main", "n", "*", "1767323045", "origin/main"}) << false
                                     << false << false << none;
    }

    void parsesLine() {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        const QStringList remoteBranches{QStringLiteral("origin/domain"), QStringLiteral("origin/maintopic")};
        const std::optional<Bookmark> branch = GitBackend::parseBranchLine(text, remoteBranches, nowhere);
        QCOMPARE(branch.has_value(), parses);
        if (!parses)
            return;
        QCOMPARE(branch->node, QStringLiteral("n"));
        QCOMPARE(branch->revision, 0);
        QTEST(branch->needsPush, "needsPush");
        QTEST(branch->active, "active");
        QTEST(branch->date, "date");
    }

    void findsCounterpart_data() {
        QTest::addColumn<QStringList>("remoteBranches");
        QTest::addColumn<QStringList>("matching");
        QTest::addColumn<QString>("counterpart");

        QTest::newRow("origin and upstream, not domain")
            << QStringList{"origin/domain", "upstream/topic", "origin/topic"}
            << QStringList{"upstream/topic", "origin/topic"} << "origin/topic";
        QTest::newRow("first without origin") << QStringList{"fork/topic", "backup/topic"}
                                              << QStringList{"fork/topic", "backup/topic"} << "fork/topic";
        QTest::newRow("nested remote branch")
            << QStringList{"origin/feature/topic", "topic"} << QStringList{"origin/feature/topic"}
            << "origin/feature/topic";
        QTest::newRow("none") << QStringList{"origin/topical", "origin/main"} << QStringList() << "";
    }

    void findsCounterpart() {
        QFETCH(QStringList, remoteBranches);
        QFETCH(QString, counterpart);
        const QString branch = QStringLiteral("topic");
        QTEST(GitBackend::remoteBranchesMatching(remoteBranches, branch), "matching");
        QCOMPARE(GitBackend::remoteCounterpart(branch, remoteBranches).value_or(QString()), counterpart);
    }

    void newRepository() {
        ScratchRepository repository(RepositoryKind::git);
        const QList<Bookmark> branches = GitBackend::loadBranches(repository.path());
        QCOMPARE(branches,
                 (QList<Bookmark>{{QStringLiteral("main"), 0, QString(), true, std::nullopt, true}}));
        QCOMPARE(GitBackend::currentBranch(repository.path()), QStringLiteral("main"));
        QCOMPARE(GitBackend::defaultBranch(repository.path(), branches, QStringLiteral("main")),
                 QStringLiteral("main"));
        QCOMPARE(GitBackend::isCurrentBranchPublished(repository.path()), false);
    }

    void detachedHead() {
        ScratchRepository repository(RepositoryKind::git);
        repository.commitAll(QStringLiteral("first"));
        repository.git({QStringLiteral("branch"), QStringLiteral("alpha")});
        repository.git({QStringLiteral("checkout"), QStringLiteral("--quiet"), QStringLiteral("--detach")});

        QCOMPARE(GitBackend::currentBranch(repository.path()), QStringLiteral("detached"));
        QCOMPARE(summary(GitBackend::loadBranches(repository.path())),
                 (QStringList{"alpha push", "main push"}));
        QCOMPARE(GitBackend::isCurrentBranchPublished(repository.path()), true);
    }

    // Against a local bare remote: each tracking state, and branches without upstream compared with
    // their counterpart.
    void trackingAgainstRemote() {
        const auto remote = bareRemote();
        ScratchRepository repository(RepositoryKind::git);
        const auto command = [&](std::initializer_list<const char*> arguments) {
            QStringList list;
            for (const char* argument : arguments)
                list.append(QString::fromUtf8(argument));
            repository.git(list);
        };
        command({"remote", "add", "origin", remote->path().toUtf8().constData()});
        const QString first = repository.commitAll(QStringLiteral("first"));
        for (const char* name : {"behind", "even", "gone", "same", "local-only"})
            command({"branch", name});
        command({"push", "--quiet", "-u", "origin", "main", "behind", "even", "gone"});
        command({"push", "--quiet", "origin", "same"});
        command({"push", "--quiet", "origin", "--delete", "gone"});
        repository.commitAll(QStringLiteral("second"));
        // origin/behind gets the commit that the local behind lacks.
        command({"push", "--quiet", "origin", "main:behind"});
        command({"fetch", "--quiet", "--prune", "origin"});
        // forked has no upstream and is ahead of its counterpart on a remote named like an option.
        command({"update-ref", "refs/remotes/-x/forked", first.toUtf8().constData()});
        command({"branch", "forked"});

        const QList<Bookmark> branches = GitBackend::loadBranches(repository.path());
        QCOMPARE(summary(branches), (QStringList{"main active push", "behind", "even", "forked push",
                                                 "gone push", "local-only push", "same"}));
        QCOMPARE(branches[0].node, git(repository, {QStringLiteral("rev-parse"), QStringLiteral("main")}));
        QCOMPARE(branches[0].date, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
        QCOMPARE(GitBackend::isCurrentBranchPublished(repository.path()), true);

        // Without upstream, a remote branch of the same name publishes the branch.
        repository.git({QStringLiteral("checkout"), QStringLiteral("--quiet"), QStringLiteral("same")});
        QCOMPARE(GitBackend::isCurrentBranchPublished(repository.path()), true);
        repository.git({QStringLiteral("checkout"), QStringLiteral("--quiet"), QStringLiteral("local-only")});
        QCOMPARE(GitBackend::isCurrentBranchPublished(repository.path()), false);
    }

    void defaultBranchFallbacks_data() {
        QTest::addColumn<QStringList>("branches");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");

        QTest::newRow("main before master") << QStringList{"master", "main"} << "master"
                                            << "main";
        QTest::newRow("master") << QStringList{"alpha", "master"} << "alpha"
                                << "master";
        QTest::newRow("current branch") << QStringList{"alpha", "beta"} << "beta"
                                        << "beta";
        QTest::newRow("detached: first branch") << QStringList{"beta", "alpha"} << "detached"
                                                << "beta";
        QTest::newRow("detached, no branches") << QStringList() << "detached"
                                               << "main";
    }

    void defaultBranchFallbacks() {
        QFETCH(QStringList, branches);
        QFETCH(QString, current);
        ScratchRepository repository(RepositoryKind::git);
        QList<Bookmark> bookmarks;
        for (const QString& name : branches)
            bookmarks.append({name, 0, QStringLiteral("n"), false, std::nullopt, false});
        QTEST(GitBackend::defaultBranch(repository.path(), bookmarks, current), "expected");
    }

    void defaultBranchFromOriginHead() {
        const auto remote = bareRemote();
        ScratchRepository repository(RepositoryKind::git);
        repository.commitAll(QStringLiteral("first"));
        repository.git(
            {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), remote->path()});
        repository.git({QStringLiteral("push"), QStringLiteral("--quiet"), QStringLiteral("origin"),
                        QStringLiteral("main:release/2.x")});
        repository.git({QStringLiteral("remote"), QStringLiteral("set-head"), QStringLiteral("origin"),
                        QStringLiteral("release/2.x")});
        QCOMPARE(GitBackend::defaultBranch(repository.path(), {}, QStringLiteral("main")),
                 QStringLiteral("2.x"));
    }

    void remotes_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("origin and backup")
            << QStringList{"origin", "backup"} << QStringList{"/srv/origin.git", "/srv/backup.git"}
            << QStringList{"backup=/srv/backup.git", "default=/srv/origin.git", "origin=/srv/origin.git"};
        QTest::newRow("only upstream")
            << QStringList{"upstream"} << QStringList{"/srv/up.git"} << QStringList{"upstream=/srv/up.git"};
        QTest::newRow("password shown as stars")
            << QStringList{"origin"} << QStringList{"https://ann:s3cret@example.com/r.git"}
            << QStringList{"default=https://ann:***@example.com/r.git",
                           "origin=https://ann:***@example.com/r.git"};
        QTest::newRow("password after a user name holding \"@\"")
            << QStringList{"origin"} << QStringList{"https://ann@example.com:s3cret@git.example/r.git"}
            << QStringList{"default=https://ann@example.com:***@git.example/r.git",
                           "origin=https://ann@example.com:***@git.example/r.git"};
        QTest::newRow("empty address left out, option-like name kept")
            << QStringList{"empty", "-x"} << QStringList{"", "/srv/x.git"} << QStringList{"-x=/srv/x.git"};
    }

    void remotes() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, urls);
        ScratchRepository repository(RepositoryKind::git);
        for (qsizetype i = 0; i < names.size(); ++i)
            repository.git(
                {QStringLiteral("config"), QStringLiteral("remote.%1.url").arg(names[i]), urls[i]});
        QStringList entries;
        const QMap<QString, QString> paths = GitBackend::loadRemotes(repository.path());
        for (auto entry = paths.begin(); entry != paths.end(); ++entry)
            entries.append(entry.key() + QLatin1Char('=') + entry.value());
        QTEST(entries, "expected");
    }
};

QTEST_GUILESS_MAIN(GitBranchesTest)
#include "tst_GitBranches.moc"
