#include "backends/git/GitBackend.h"

#include "support/RecordingGit.h"
#include "support/ScratchRepository.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace tandril;
using test::RecordingGit;
using test::ScratchRepository;

namespace {

const QString branchFormat =
    QStringLiteral("for-each-ref --format=%(refname:short)%09%(objectname)%09%(HEAD)%09"
                   "%(committerdate:unix)%09%(upstream:short)%09%(upstream:track) refs/heads");
const QString remoteBranchListing = QStringLiteral("for-each-ref --format=%(refname:short) refs/remotes");
const QString headBranch = QStringLiteral("symbolic-ref --quiet --short HEAD");
const QString originHead = QStringLiteral("symbolic-ref --quiet --short refs/remotes/origin/HEAD");
const QString upstreamProbe = QStringLiteral("rev-parse --abbrev-ref --symbolic-full-name @{upstream}");

QStringList historyCommands() {
    return {
        QStringLiteral("rev-parse --verify HEAD"),
        QStringLiteral("log --exclude=refs/stash --all --date-order -n 250 "
                       "--format=%x1e%H%x1f%an <%ae>%x1f%at%x1f%D%x1f%B%x1f --name-only"),
        QStringLiteral("for-each-ref --format=%(objectname)%09%(*objectname)%09%(refname:short)%09%(refname) "
                       "refs/heads refs/tags"),
        QStringLiteral("rev-list --count --exclude=refs/stash --all")};
}

QStringList names(const QList<Bookmark>& branches) {
    QStringList list;
    for (const Bookmark& branch : branches)
        list.append(branch.name);
    return list;
}

using Reading = std::function<void(const QString& path)>;

} // namespace

Q_DECLARE_METATYPE(Reading)

class GitSnapshotTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }

    void readsEverythingInOrder() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write(QStringLiteral("tracked.txt"), "1\n");
        const QString node = repository.commitAll(QStringLiteral("first"));
        repository.git({QStringLiteral("branch"), QStringLiteral("topic")});
        repository.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"),
                        QStringLiteral("https://ann:s3cret@example.com/r.git")});
        repository.git({QStringLiteral("update-ref"), QStringLiteral("refs/remotes/origin/topic"), node});
        repository.write(QStringLiteral("tracked.txt"), "2\n");
        repository.write(QStringLiteral("new.txt"), "n\n");

        const RecordingGit git;
        const RepositorySnapshot snapshot = GitBackend::loadSnapshot(repository.path());

        const QStringList expected =
            QStringList{QStringLiteral("status --porcelain=v1 -z --untracked-files=all --no-renames"),
                        branchFormat,
                        remoteBranchListing,
                        QStringLiteral("rev-list --count --end-of-options origin/topic..refs/heads/topic"),
                        headBranch,
                        headBranch} +
            historyCommands() + QStringList{QStringLiteral("remote"),
                                            QStringLiteral("remote get-url -- origin"),
                                            originHead,
                                            headBranch,
                                            upstreamProbe,
                                            remoteBranchListing};
        QCOMPARE(git.commands(), expected);

        QCOMPARE(snapshot.files, (QList<WorkingFile>{{QStringLiteral("new.txt"), FileState::untracked},
                                                     {QStringLiteral("tracked.txt"), FileState::modified}}));
        QCOMPARE(names(snapshot.bookmarks), (QStringList{"main", "topic"}));
        QCOMPARE(snapshot.bookmarks[1].needsPush, false);
        QCOMPARE(snapshot.branch, QStringLiteral("main"));
        QCOMPARE(snapshot.activeBookmark, QStringLiteral("main"));
        QCOMPARE(snapshot.history.size(), 1);
        QCOMPARE(snapshot.history[0].bookmarks, (QStringList{"main", "topic"}));
        const QString masked = QStringLiteral("https://ann:***@example.com/r.git");
        QCOMPARE(snapshot.paths, (QMap<QString, QString>{{"origin", masked}, {"default", masked}}));
        QCOMPARE(snapshot.defaultBranch, QStringLiteral("main"));
        QCOMPARE(snapshot.currentBranchIsPublished, false);
    }

    void newRepository() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write(QStringLiteral("first file.txt"), "x\n");

        const RecordingGit git;
        const RepositorySnapshot snapshot = GitBackend::loadSnapshot(repository.path());

        QVERIFY(!git.commands().contains(historyCommands()[1]));
        QCOMPARE(snapshot.files,
                 (QList<WorkingFile>{{QStringLiteral("first file.txt"), FileState::untracked}}));
        QCOMPARE(snapshot.history, QList<Changeset>());
        QCOMPARE(snapshot.bookmarks,
                 (QList<Bookmark>{{QStringLiteral("main"), 0, QString(), true, std::nullopt, true}}));
        QCOMPARE(snapshot.branch, QStringLiteral("main"));
        QCOMPARE(snapshot.activeBookmark, QStringLiteral("main"));
        QCOMPARE(snapshot.paths, (QMap<QString, QString>()));
        QCOMPARE(snapshot.defaultBranch, QStringLiteral("main"));
        QCOMPARE(snapshot.currentBranchIsPublished, false);
    }

    void detachedHead() {
        ScratchRepository repository(RepositoryKind::git);
        repository.commitAll(QStringLiteral("first"));
        repository.commitAll(QStringLiteral("second"));
        repository.git({QStringLiteral("checkout"), QStringLiteral("--quiet"), QStringLiteral("HEAD~1")});

        const RecordingGit git;
        const RepositorySnapshot snapshot = GitBackend::loadSnapshot(repository.path());

        QVERIFY(!git.commands().contains(upstreamProbe));
        QCOMPARE(snapshot.branch, QStringLiteral("detached"));
        QCOMPARE(snapshot.activeBookmark, std::nullopt);
        QCOMPARE(names(snapshot.bookmarks), QStringList{"main"});
        QCOMPARE(snapshot.history.size(), 2);
        QCOMPARE(snapshot.defaultBranch, QStringLiteral("main"));
        QCOMPARE(snapshot.currentBranchIsPublished, true);
    }

    void readingLeavesTheIndexAlone_data() {
        QTest::addColumn<Reading>("reading");
        QTest::newRow("snapshot") << Reading([](const QString& path) { GitBackend::loadSnapshot(path); });
        QTest::newRow("working-file diff") << Reading([](const QString& path) {
            GitBackend::workingFileDiff({QStringLiteral("b.txt"), FileState::modified}, path)
                .waitForFinished();
        });
    }

    // A refresh runs whenever the window becomes active; were it to rewrite the index, a git add that the
    // user runs meanwhile would fail on index.lock.
    void readingLeavesTheIndexAlone() {
        QFETCH(Reading, reading);
        ScratchRepository repository(RepositoryKind::git);
        repository.write(QStringLiteral("a.txt"), "a\n");
        repository.write(QStringLiteral("b.txt"), "b\n");
        repository.commitAll(QStringLiteral("First"));
        repository.write(QStringLiteral("b.txt"), "changed\n");
        // The same content with another time: git would refresh the entry's stat data in the index.
        QFile touched(repository.filePath(QStringLiteral("a.txt")));
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                    QFileDevice::FileModificationTime));
        touched.close();
        const QByteArray index = repository.read(QStringLiteral(".git/index"));

        reading(repository.path());
        QVERIFY2(repository.read(QStringLiteral(".git/index")) == index, "the index was written");
    }

    void firstFailureEndsIt() {
        QTemporaryDir folder;
        try {
            GitBackend::loadSnapshot(folder.path());
            QFAIL("no failure");
        } catch (const GitFailure& failure) {
            QCOMPARE(failure.failureCase(), GitFailure::Case::command);
            QCOMPARE(failure.args(), GitBackend::statusArguments());
            QCOMPARE(failure.code(), 128);
        }
    }
};

QTEST_GUILESS_MAIN(GitSnapshotTest)
#include "tst_GitSnapshot.moc"
