#include "backends/mercurial/MercurialBackend.h"
#include "support/MercurialAliases.h"
#include "support/ScratchRepository.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace tandril;
using tandril::test::ScratchRepository;

using Paths = QMap<QString, QString>;

namespace {

// A repository whose "default" and "feature" heads both change a.txt, merged with the conflict left.
void leaveMergeConflict(const ScratchRepository& repository) {
    repository.write(QStringLiteral("a.txt"), "base\n");
    repository.write(QStringLiteral("b.txt"), "base\n");
    repository.hg({"commit", "-A", "-q", "-m", "Base"});
    repository.write(QStringLiteral("a.txt"), "ours\n");
    repository.hg({"commit", "-q", "-m", "Ours"});
    repository.hg({"update", "-q", "0"});
    repository.write(QStringLiteral("a.txt"), "theirs\n");
    repository.write(QStringLiteral("b.txt"), "theirs\n");
    repository.hg({"commit", "-q", "-m", "Theirs"});
    repository.hg({"update", "-q", "1"});
    try {
        repository.hg({"merge", "-q", "--tool", "internal:fail", "2"});
    } catch (const std::runtime_error&) {
        // hg merge exits 1 when it leaves files unresolved, which is what this fixture wants.
    }
}

// A user's own hgrc settings and an environment without plain mode, while a value lives.
class UserSetup {
public:
    explicit UserSetup(const QByteArray& settings) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            sealed = file.readAll();
        file.close();
        if (!file.open(QIODevice::Append))
            throw std::runtime_error("cannot write the user hgrc");
        file.write("\n" + settings);
        qunsetenv("HGPLAIN");
    }
    ~UserSetup() {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(sealed);
        qputenv("HGPLAIN", "1");
    }

private:
    const QString path = test::sealedHome() + QStringLiteral("/.hgrc");
    QByteArray sealed;
};

template <typename Call>
QString failureOf(Call call) {
    try {
        call();
    } catch (const Failure& failure) {
        return failure.description();
    }
    return QStringLiteral("no failure");
}

} // namespace

class MercurialSnapshotTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesPathLines_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<Paths>("expected");

        QTest::newRow("name = address, trimmed")
            << QByteArray("default = https://user:***@example.com/repo\n\tbackup\t=  /srv/backup \n")
            << Paths{{"default", "https://user:***@example.com/repo"}, {"backup", "/srv/backup"}};
        QTest::newRow("split at the first = only") << QByteArray("default = https://example.com/?a=b\n")
                                                   << Paths{{"default", "https://example.com/?a=b"}};
        QTest::newRow("name and = with nothing after it ignored") << QByteArray("default =\nx=\n") << Paths{};
        QTest::newRow("line without = ignored") << QByteArray("default\n") << Paths{};
        QTest::newRow("leading = is dropped like an empty piece")
            << QByteArray("=only\n=a=b\n") << Paths{{"a", "b"}};
        QTest::newRow("a later line replaces an earlier one")
            << QByteArray("default = /one\ndefault = /two\n") << Paths{{"default", "/two"}};
        QTest::newRow("carriage return kept, CR LF not a line break")
            << QByteArray("a = /x\r\nb = /y\n") << Paths{{"a", "/x\r\nb = /y"}};
        QTest::newRow("= fused with a combining mark is no separator")
            << QByteArray("a=\xcc\x81x\n") << Paths{};
        QTest::newRow("invalid UTF-8 counts as empty") << QByteArray("a = /x\n\xff\n") << Paths{};
    }

    void parsesPathLines() {
        QFETCH(QByteArray, data);
        QFETCH(Paths, expected);
        QCOMPARE(MercurialBackend::parsePaths(data), expected);
    }

    void loadsWholeSnapshot() {
        ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(QStringLiteral("tracked.txt"), "one\n");
        repository.write(QStringLiteral("gone.txt"), "one\n");
        repository.write(QStringLiteral("removed.txt"), "one\n");
        repository.hg({"commit", "-A", "-q", "-m", "First"});
        repository.hg({"bookmark", "-i", "older"});
        repository.hg({"tag", "-q", "v1"});
        repository.hg({"branch", "-q", "feature-branch"});
        repository.hg({"commit", "-q", "-m", "On the branch"});
        repository.hg({"bookmark", "current"});
        repository.write(QStringLiteral("tracked.txt"), "two\n");
        repository.remove(QStringLiteral("gone.txt"));
        repository.hg({"remove", "-q", "removed.txt"});
        repository.write(QStringLiteral("new file.txt"), "new\n");
        repository.hg({"add", "-q", "new file.txt"});
        repository.write(QStringLiteral("File10.txt"), "?\n");
        repository.write(QStringLiteral("file9.txt"), "?\n");
        repository.write(QStringLiteral(".hg/hgrc"),
                         "[paths]\ndefault = https://user:secret@example.com/repo\n"
                         "backup = /srv/backup\n");

        const RepositorySnapshot snapshot = MercurialBackend::loadSnapshot(repository.path());
        QCOMPARE(snapshot.files, (QList<WorkingFile>{{"file9.txt", FileState::untracked},
                                                     {"File10.txt", FileState::untracked},
                                                     {"gone.txt", FileState::missing},
                                                     {"new file.txt", FileState::added},
                                                     {"removed.txt", FileState::removed},
                                                     {"tracked.txt", FileState::modified}}));
        QCOMPARE(snapshot.history.size(), 3);
        QCOMPARE(snapshot.history[0].summary, QStringLiteral("On the branch"));
        QCOMPARE(snapshot.history[0].branch, QStringLiteral("feature-branch"));
        QCOMPARE(snapshot.history[2].tags, QStringList{"v1"});
        QCOMPARE(snapshot.bookmarks.size(), 2);
        QCOMPARE(snapshot.bookmarks[0].name, QStringLiteral("current"));
        QVERIFY(snapshot.bookmarks[0].active);
        QVERIFY(snapshot.bookmarks[0].date.has_value());
        QCOMPARE(snapshot.bookmarks[1].name, QStringLiteral("older"));
        QVERIFY(!snapshot.bookmarks[1].active);
        QCOMPARE(snapshot.activeBookmark, std::optional<QString>(QStringLiteral("current")));
        QCOMPARE(snapshot.branch, QStringLiteral("feature-branch"));
        // hg itself masks the password in what it prints.
        QCOMPARE(snapshot.paths,
                 (Paths{{"default", "https://user:***@example.com/repo"}, {"backup", "/srv/backup"}}));
        QCOMPARE(snapshot.defaultBranch, QStringLiteral("default"));
        QVERIFY(snapshot.currentBranchIsPublished);
    }

    // A command server reads the configuration once: a change to the repository's own hgrc must still be
    // read by the next command, also one that adds an extension.
    void readsChangedRepositoryConfiguration() {
        ScratchRepository repository(RepositoryKind::mercurial);
        const QList<QByteArray> configurations{"[paths]\ndefault = /srv/one\n",
                                               "[paths]\ndefault = /srv/two\n[extensions]\nrebase =\n",
                                               "[paths]\ndefault = /srv/three\nbackup = /srv/backup\n"};
        const QList<Paths> expected{{{"default", "/srv/one"}},
                                    {{"default", "/srv/two"}},
                                    {{"default", "/srv/three"}, {"backup", "/srv/backup"}}};
        for (qsizetype i = 0; i < configurations.size(); ++i) {
            repository.write(QStringLiteral(".hg/hgrc"), configurations[i]);
            QCOMPARE(MercurialBackend::loadPaths(repository.path()), expected[i]);
        }
    }

    void marksMergeConflictsUnresolved() {
        ScratchRepository repository(RepositoryKind::mercurial);
        leaveMergeConflict(repository);
        repository.hg({"resolve", "-q", "--mark", "b.txt"});

        const RepositorySnapshot snapshot = MercurialBackend::loadSnapshot(repository.path());
        QCOMPARE(snapshot.files,
                 (QList<WorkingFile>{{"a.txt", FileState::unresolved}, {"b.txt", FileState::modified}}));
    }

    void emptyRepository() {
        ScratchRepository repository(RepositoryKind::mercurial);
        const RepositorySnapshot snapshot = MercurialBackend::loadSnapshot(repository.path());
        QVERIFY(snapshot.files.isEmpty());
        QVERIFY(snapshot.history.isEmpty());
        QVERIFY(snapshot.bookmarks.isEmpty());
        QCOMPARE(snapshot.activeBookmark, std::nullopt);
        QCOMPARE(snapshot.branch, QStringLiteral("default"));
        QVERIFY(snapshot.paths.isEmpty());
    }

    void firstFailureEndsSnapshot() {
        ScratchRepository repository(RepositoryKind::mercurial);
        const test::MercurialAliases aliases(repository);
        aliases.shell(QStringLiteral("branch"), "echo no branch >&2; exit 1");
        QCOMPARE(failureOf([&] { MercurialBackend::loadSnapshot(repository.path()); }),
                 QStringLiteral("hg branch exited with status 1.\n\nno branch"));
    }

    void folderOutsideAnyRepository() {
        const ScratchRepository folder(RepositoryKind::mercurial, false);
        const QString snapshotFailure = failureOf([&] { MercurialBackend::loadSnapshot(folder.path()); });
        QVERIFY2(snapshotFailure.startsWith(QStringLiteral("hg status -0 exited with status 255.\n\n")),
                 qPrintable(snapshotFailure));
        const QString rootFailure = failureOf([&] { MercurialBackend::repositoryRoot(folder.path()); });
        QVERIFY2(rootFailure.startsWith(QStringLiteral("hg root exited with status 255.\n\n")),
                 qPrintable(rootFailure));
    }

    void findsRootFromSubFolder() {
        ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(QStringLiteral("deep/er/file.txt"), "x\n");
        QCOMPARE(MercurialBackend::repositoryRoot(repository.filePath(QStringLiteral("deep/er"))),
                 repository.path());
        QCOMPARE(MercurialBackend::repositoryRoot(repository.path()), repository.path());
    }

    void rootTextIsStandardised_data() {
        QTest::addColumn<QByteArray>("printed");
        QTest::addColumn<QString>("root");

        QTest::newRow("dot segments and a trailing slash")
            << QByteArray("/srv/./repos/../repo/\n") << QStringLiteral("/srv/repo");
        QTest::newRow("surrounding white space")
            << QByteArray("  /srv/repo \n\n") << QStringLiteral("/srv/repo");
    }

    void rootTextIsStandardised() {
        QFETCH(QByteArray, printed);
        QFETCH(QString, root);
        ScratchRepository repository(RepositoryKind::mercurial);
        const test::MercurialAliases aliases(repository);
        aliases.output(QStringLiteral("root"), printed);
        QCOMPARE(MercurialBackend::repositoryRoot(repository.path()), root);
    }

    // A user's [defaults] and [alias] change what hg prints; the backend reads the same listings
    // whatever they say, also when the application was started without HGPLAIN.
    void userDefaultsAndAliasesAreIgnored() {
        ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.commitAll(QStringLiteral("first"));
        repository.write(QStringLiteral("a.txt"), "two\n");
        repository.commitAll(QStringLiteral("second"));
        repository.write(QStringLiteral("a.txt"), "three\n");
        repository.write(QStringLiteral("new.txt"), "new\n");

        const UserSetup setup("[defaults]\nstatus = -q\ndiff = --stat\n[alias]\nlog = log -r .\n");
        QCOMPARE(MercurialBackend::loadSnapshot(repository.path()).files,
                 (QList<WorkingFile>{{QStringLiteral("a.txt"), FileState::modified},
                                     {QStringLiteral("new.txt"), FileState::untracked}}));
        QCOMPARE(MercurialBackend::loadHistory(repository.path(), 250).size(), 2);
        const QString diff = MercurialBackend::workingFileDiff({QStringLiteral("a.txt"), FileState::modified},
                                                               repository.path())
                                 .result();
        QVERIFY2(diff.contains(QStringLiteral("\n-two\n+three\n")), qPrintable(diff));
    }

    void emptyRootIsNoRepository() {
        ScratchRepository repository(RepositoryKind::mercurial);
        const test::MercurialAliases aliases(repository);
        aliases.output(QStringLiteral("root"), " \n");
        QCOMPARE(failureOf([&] { MercurialBackend::repositoryRoot(repository.path()); }),
                 repository.path() + QStringLiteral(" is not a Mercurial repository."));
    }
};

QTEST_GUILESS_MAIN(MercurialSnapshotTest)
#include "tst_MercurialSnapshot.moc"
