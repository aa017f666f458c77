#include "backends/WorkingFileDiff.h"
#include "backends/mercurial/MercurialBackend.h"
#include "model/Failures.h"
#include "support/MercurialAliases.h"
#include "support/ScratchRepository.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tandril;
using test::ScratchRepository;

namespace {

QString awaitDiff(const WorkingFile& file, const QString& repositoryPath) {
    return MercurialBackend::workingFileDiff(file, repositoryPath).result();
}

Changeset changeset(const QString& node) {
    Changeset result;
    result.node = node;
    return result;
}

QString logOf(const ScratchRepository& repository, const QString& revision, const QString& format) {
    return QString::fromUtf8(repository.hg({u"log"_s, u"-r"_s, revision, u"-T"_s, format}));
}

// hg reads "-R", "--cwd" and "--config" anywhere before "--", even where they are another option's value;
// a name is therefore joined to its option ("--rev=NAME") and can never become one of them.
void optionLikeNames() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << u"old"_s;
    QTest::newRow("repository option") << u"-Rold"_s;
    QTest::newRow("folder option") << u"--cwd"_s;
}

} // namespace

class MercurialDiffsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }

    void failingDiffNamesItsArguments() {
        ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(u"f.txt"_s, "x\n");
        repository.commitAll(u"first"_s);
        const test::MercurialAliases aliases(repository);
        aliases.shell(u"diff"_s, "echo broken >&2; exit 3");
        try {
            awaitDiff({u"f.txt"_s, FileState::modified}, repository.path());
            QFAIL("no failure");
        } catch (const MercurialFailure& failure) {
            QCOMPARE(failure.args(), (QStringList{u"diff"_s, u"--git"_s, u"--"_s, u"path:f.txt"_s}));
            QCOMPARE(failure.code(), 3);
            QCOMPARE(failure.output(), u"broken\n"_s);
        }
    }

    void changesetFilesContentsAndDiffs() {
        ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(u"keep.txt"_s, "one\n");
        repository.write(u"gone.txt"_s, "was here\n");
        repository.commitAll(u"first"_s);
        repository.write(u"keep.txt"_s, "two\n");
        repository.remove(u"gone.txt"_s);
        repository.write(u"added.txt"_s, "new\n");
        const Changeset second = changeset(repository.commitAll(u"second"_s));

        QCOMPARE(MercurialBackend::changesetFiles(second, repository.path()),
                 (QList<WorkingFile>{{u"added.txt"_s, FileState::added},
                                     {u"gone.txt"_s, FileState::removed},
                                     {u"keep.txt"_s, FileState::modified}}));
        QCOMPARE(
            MercurialBackend::fileContents({u"gone.txt"_s, FileState::removed}, second, repository.path()),
            "was here\n");
        QCOMPARE(
            MercurialBackend::fileContents({u"keep.txt"_s, FileState::modified}, second, repository.path()),
            "two\n");
        const QString diff = MercurialBackend::changesetFileDiff(second, {u"keep.txt"_s, FileState::modified},
                                                                 repository.path());
        QVERIFY2(diff.startsWith(u"diff --git a/keep.txt b/keep.txt\n"_s) && diff.contains(u"-one\n+two\n"_s),
                 qPrintable(diff));
    }

    void compareDiff_data() { optionLikeNames(); }
    void compareDiff() {
        QFETCH(QString, name);
        ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(u"f.txt"_s, "base\n");
        repository.commitAll(u"base"_s);
        repository.hg({u"bookmark"_s, u"-r"_s, u"."_s, u"--"_s, name});
        repository.write(u"f.txt"_s, "later\n");
        repository.commitAll(u"later"_s);
        QVERIFY(MercurialBackend::compareDiff(name, repository.path()).contains(u"-base\n+later\n"_s));
    }

    // A file name is never an option nor a pattern: each "--config" name would have run a hook through
    // the command that reads or records the file, and "glob:*" would have named every file.
    void hostileFileNames_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("name");
        QTest::newRow("working-file diff")
            << u"working-file diff"_s << u"--config=hooks.pre-diff=touch pwned"_s;
        QTest::newRow("file contents") << u"file contents"_s << u"--config=hooks.pre-cat=touch pwned"_s;
        QTest::newRow("changeset diff") << u"changeset diff"_s << u"--config=hooks.pre-diff=touch pwned"_s;
        QTest::newRow("commit") << u"commit"_s << u"--config=hooks.pre-commit=touch pwned"_s;
        QTest::newRow("file contents of a pattern") << u"file contents"_s << u"glob:*"_s;
        QTest::newRow("commit of a pattern") << u"commit"_s << u"glob:*"_s;
    }

    void hostileFileNames() {
        QFETCH(QString, operation);
        QFETCH(QString, name);
        ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(name, "first\n");
        repository.write(u"other"_s, "other\n");
        const Changeset first = changeset(repository.commitAll(u"first"_s));
        repository.write(name, "second\n");
        repository.write(u"other"_s, "other changed\n");
        const WorkingFile file{name, FileState::modified};

        if (operation == u"working-file diff"_s) {
            const QString diff = awaitDiff(file, repository.path());
            QVERIFY(diff.contains(u"+second"_s) && !diff.contains(u"other"_s));
        } else if (operation == u"file contents"_s) {
            QCOMPARE(MercurialBackend::fileContents(file, first, repository.path()), "first\n");
        } else if (operation == u"changeset diff"_s) {
            const QString diff = MercurialBackend::changesetFileDiff(first, file, repository.path());
            QVERIFY(diff.contains(u"+first"_s) && !diff.contains(u"other"_s));
        } else {
            MercurialBackend::commit({name}, u"second"_s, {}, std::nullopt, repository.path());
            QCOMPARE(logOf(repository, u"."_s, u"{files}"_s), name);
        }
        QVERIFY(!QFile::exists(repository.filePath(u"pwned"_s)));
    }

    void commitMessageAndUser_data() {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("description");
        QTest::addColumn<std::optional<QString>>("user");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("author");
        const QString configured = u"Test User <test@example.com>"_s;
        QTest::newRow("trimmed summary alone")
            << u"  Fix it \n"_s << u" \n "_s << std::optional<QString>() << u"Fix it"_s << configured;
        QTest::newRow("summary and description")
            << u"Fix"_s << u"\n  Why it broke.\nHow.  \n"_s << std::optional<QString>()
            << u"Fix\n\nWhy it broke.\nHow."_s << configured;
        QTest::newRow("blank user is no user")
            << u"Fix"_s << QString() << std::optional<QString>(u"   "_s) << u"Fix"_s << configured;
        QTest::newRow("summary like an hg option")
            << u"-Rework the parser"_s << u"--cwd"_s << std::optional<QString>()
            << u"-Rework the parser\n\n--cwd"_s << configured;
        QTest::newRow("user name, untrimmed")
            << u"Fix"_s << QString() << std::optional<QString>(u"Ann <ann@example.com> "_s) << u"Fix"_s
            << u"Ann <ann@example.com> "_s;
    }

    void commitMessageAndUser() {
        QFETCH(QString, summary);
        QFETCH(QString, description);
        QFETCH(std::optional<QString>, user);
        QFETCH(QString, message);
        QFETCH(QString, author);
        ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(u"f.txt"_s, "x\n");
        repository.hg({u"add"_s, u"f.txt"_s});
        MercurialBackend::commit({}, summary, description, user, repository.path());
        QCOMPARE(logOf(repository, u"."_s, u"{desc}"_s), message);
        QCOMPARE(logOf(repository, u"."_s, u"{author}"_s), author.trimmed());
    }

    void commitNamesOnlyTheGivenPaths() {
        ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(u"a.txt"_s, "a\n");
        repository.write(u"b.txt"_s, "b\n");
        repository.commitAll(u"first"_s);
        repository.write(u"a.txt"_s, "a2\n");
        repository.write(u"b.txt"_s, "b2\n");
        MercurialBackend::commit({u"a.txt"_s}, u"only a"_s, {}, std::nullopt, repository.path());
        QCOMPARE(logOf(repository, u"."_s, u"{files}"_s), u"a.txt"_s);
        MercurialBackend::commit({}, u"the rest"_s, {}, std::nullopt, repository.path());
        QCOMPARE(logOf(repository, u"."_s, u"{files}"_s), u"b.txt"_s);
    }

    void renameBookmark_data() { optionLikeNames(); }
    void renameBookmark() {
        QFETCH(QString, name);
        ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(u"f.txt"_s, "x\n");
        repository.commitAll(u"first"_s);
        repository.hg({u"bookmark"_s, u"--"_s, name});
        MercurialBackend::renameBookmark(name, u"-new"_s, repository.path());
        QCOMPARE(logOf(repository, u"."_s, u"{bookmarks}"_s), u"-new"_s);
    }

    void shelve() {
        ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(u"f.txt"_s, "x\n");
        repository.commitAll(u"first"_s);
        repository.write(u"f.txt"_s, "changed\n");
        MercurialBackend::shelve(u"my work"_s, repository.path());
        QCOMPARE(repository.read(u"f.txt"_s), "x\n");
        QVERIFY(repository.hg({u"--config"_s, u"extensions.shelve="_s, u"shelve"_s, u"--list"_s})
                    .startsWith("my work "));
    }

    void rebase_data() { optionLikeNames(); }
    void rebase() {
        QFETCH(QString, name);
        ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(u"base.txt"_s, "base\n");
        repository.commitAll(u"base"_s);
        repository.write(u"target.txt"_s, "target\n");
        const QString target = repository.commitAll(u"target"_s);
        repository.hg({u"bookmark"_s, u"-r"_s, u"."_s, u"--"_s, name});
        repository.hg({u"update"_s, u"--quiet"_s, u"-r"_s, u"0"_s});
        repository.write(u"work.txt"_s, "work\n");
        repository.commitAll(u"work"_s);

        MercurialBackend::rebase(name, repository.path());
        QCOMPARE(logOf(repository, u"."_s, u"{desc} {p1node}"_s), u"work "_s + target);
    }

    void clone() {
        ScratchRepository source(RepositoryKind::mercurial);
        source.write(u"f.txt"_s, "x\n");
        source.commitAll(u"first"_s);
        ScratchRepository parent(RepositoryKind::mercurial, false);
        const QString destination = parent.filePath(u"copy"_s);
        MercurialBackend::clone(source.path(), destination);
        QCOMPARE(QFile(destination + u"/f.txt"_s).exists(), true);

        // A source is never an option: this one would have run a hook before cloning.
        const QString marker = parent.filePath(u"pwned"_s);
        QVERIFY_THROWS_EXCEPTION(MercurialFailure,
                                 MercurialBackend::clone(u"--config=hooks.pre-clone=touch "_s + marker,
                                                         parent.filePath(u"other"_s)));
        QVERIFY(!QFile::exists(marker));
    }
};

QTEST_GUILESS_MAIN(MercurialDiffsTest)
#include "tst_MercurialDiffs.moc"
