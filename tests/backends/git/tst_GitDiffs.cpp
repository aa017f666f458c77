#include "backends/WorkingFileDiff.h"
#include "backends/git/GitBackend.h"
#include "model/Failures.h"
#include "support/ScratchRepository.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace tandril;
using test::ScratchRepository;

namespace {

const QString newFileHeader = u"diff --git a/f.txt b/f.txt\nnew file\n--- /dev/null\n+++ b/f.txt\n"_s;

// A NUL-separated listing, every record ended by NUL as git ends them.
QByteArray records(const QList<QByteArray>& parts) {
    return parts.isEmpty() ? QByteArray() : parts.join('\0') + '\0';
}

QString awaitDiff(const WorkingFile& file, const QString& repositoryPath) {
    return GitBackend::workingFileDiff(file, repositoryPath).result();
}

// Stands in for git through the GIT variable: records each call's arguments, one line per call, and
// exits with the given status.
class FakeGit {
public:
    explicit FakeGit(int status) {
        const QString script = folder.filePath(u"git"_s);
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write(u"#!/bin/sh\necho \"$*\" >> '%1'\necho refused >&2\nexit %2\n"_s
                       .arg(log(), QString::number(status))
                       .toUtf8());
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("GIT", script.toUtf8());
    }
    ~FakeGit() { qunsetenv("GIT"); }

    QString log() const { return folder.filePath(u"calls"_s); }
    QStringList calls() const {
        QFile file(log());
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir folder;
};

} // namespace

class GitDiffsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }

    void withoutCommitsTheStagedDiffStandsIn() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write(u"staged.txt"_s, "content\n");
        repository.git({u"add"_s, u"staged.txt"_s});
        const QString diff = awaitDiff({u"staged.txt"_s, FileState::added}, repository.path());
        QVERIFY2(diff.contains(u"new file mode"_s) && diff.contains(u"+content"_s), qPrintable(diff));
    }

    // Status 128 (no first commit) tries the staged diff and a failure then names it; any other status
    // fails at once with the first command.
    void failingCommands_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failingRevision");
        QTest::addColumn<QStringList>("calls");
        const QString head = u"--no-pager diff --no-ext-diff --no-color --no-textconv HEAD -- f.txt"_s;
        QTest::newRow("128 twice")
            << 128 << u"--cached"_s
            << QStringList{head,
                           u"--no-pager diff --no-ext-diff --no-color --no-textconv --cached -- f.txt"_s};
        QTest::newRow("1") << 1 << u"HEAD"_s << QStringList{head};
    }

    void failingCommands() {
        QFETCH(int, status);
        QFETCH(QString, failingRevision);
        QFETCH(QStringList, calls);
        ScratchRepository repository(RepositoryKind::git);
        FakeGit git(status);
        try {
            awaitDiff({u"f.txt"_s, FileState::modified}, repository.path());
            QFAIL("no failure");
        } catch (const GitFailure& failure) {
            QCOMPARE(failure.args(), (QStringList{u"diff"_s, u"--no-ext-diff"_s, u"--no-color"_s,
                                                  u"--no-textconv"_s, failingRevision, u"--"_s, u"f.txt"_s}));
            QCOMPARE(failure.code(), status);
            QCOMPARE(failure.output(), u"refused\n"_s);
        }
        QCOMPARE(git.calls(), calls);
    }

    void newFileDiff_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("lines");
        QTest::newRow("empty") << QByteArray() << u"+"_s;
        QTest::newRow("final line feed") << QByteArray("a\nb\n") << u"+a\n+b\n+"_s;
        QTest::newRow("no final line feed") << QByteArray("a\nb") << u"+a\n+b"_s;
        QTest::newRow("carriage returns stay") << QByteArray("a\r\nb\r\n") << u"+a\r\n+b\r\n+"_s;
        QTest::newRow("non-ASCII") << QByteArray("gr\xc3\xbc\xc3\x9f") << u"+grüß"_s;
        QTest::newRow("invalid UTF-8") << QByteArray("\xff\xfe\x00", 3) << u"+Binary or unreadable file"_s;
    }

    void newFileDiff() {
        QFETCH(QByteArray, content);
        QFETCH(QString, lines);
        ScratchRepository repository(RepositoryKind::git);
        repository.write(u"f.txt"_s, content);
        QCOMPARE(tandril::newFileDiff(u"f.txt"_s, repository.path()), newFileHeader + lines);
    }

    void newFileDiffReadsOnlyRegularFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("lines");
        QTest::newRow("link to a device, not followed") << u"link"_s << u"+/dev/zero"_s;
        QTest::newRow("FIFO") << u"fifo"_s << u"+Binary or unreadable file"_s;
        QTest::newRow("missing") << u"missing"_s << u"+Binary or unreadable file"_s;
    }

    void newFileDiffReadsOnlyRegularFiles() {
        QFETCH(QString, kind);
        QFETCH(QString, lines);
        ScratchRepository repository(RepositoryKind::git);
        const QByteArray path = QFile::encodeName(repository.filePath(u"f.txt"_s));
        if (kind == u"link"_s)
            QVERIFY(QFile::link(u"/dev/zero"_s, repository.filePath(u"f.txt"_s)));
        else if (kind == u"fifo"_s)
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        QCOMPARE(tandril::newFileDiff(u"f.txt"_s, repository.path()), newFileHeader + lines);
    }

    void parseChangesetFiles_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QList<WorkingFile>>("files");
        QTest::newRow("statuses, renames and copies")
            << records({"M", "a.txt", "R100", "old.txt", "new.txt", "C75", "x.txt", "y.txt", "D", "gone.txt"})
            << QList<WorkingFile>{{u"a.txt"_s, FileState::modified},
                                  {u"gone.txt"_s, FileState::removed},
                                  {u"new.txt"_s, FileState::modified},
                                  {u"y.txt"_s, FileState::added}};
        QTest::newRow("path after a tab keeps its own tabs")
            << records({"A\tsp ace\tand tab", "T", "link"})
            << QList<WorkingFile>{{u"link"_s, FileState::modified}, {u"sp ace\tand tab"_s, FileState::added}};
        QTest::newRow("status without a path at the end")
            << records({"M", "a", "D"}) << QList<WorkingFile>{{u"a"_s, FileState::modified}};
        QTest::newRow("invalid UTF-8 record dropped")
            << records({"A", "\xff.txt", "M", "b"}) << QList<WorkingFile>{{u"M"_s, FileState::added}};
        QTest::newRow("nothing") << records({}) << QList<WorkingFile>{};
    }

    void parseChangesetFiles() {
        QFETCH(QByteArray, output);
        QFETCH(QList<WorkingFile>, files);
        QCOMPARE(GitBackend::parseChangesetFiles(output), files);
    }

    void changesetFilesContentsAndDiffs() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write(u"keep.txt"_s, "one\n");
        repository.write(u"gone.txt"_s, "was here\n");
        repository.write(u"old name.txt"_s, "a\nb\nc\nd\ne\n");
        Changeset first;
        first.node = repository.commitAll(u"first"_s);
        QCOMPARE(GitBackend::changesetFiles(first, repository.path()),
                 (QList<WorkingFile>{{u"gone.txt"_s, FileState::added},
                                     {u"keep.txt"_s, FileState::added},
                                     {u"old name.txt"_s, FileState::added}}));

        repository.write(u"keep.txt"_s, "two\n");
        repository.remove(u"gone.txt"_s);
        repository.git({u"mv"_s, u"old name.txt"_s, u"nëw name.txt"_s});
        Changeset second;
        second.node = repository.commitAll(u"second"_s);
        QCOMPARE(GitBackend::changesetFiles(second, repository.path()),
                 (QList<WorkingFile>{{u"gone.txt"_s, FileState::removed},
                                     {u"keep.txt"_s, FileState::modified},
                                     {u"nëw name.txt"_s, FileState::modified}}));

        QCOMPARE(GitBackend::fileContents({u"gone.txt"_s, FileState::removed}, second, repository.path()),
                 "was here\n");
        QCOMPARE(GitBackend::fileContents({u"keep.txt"_s, FileState::modified}, second, repository.path()),
                 "two\n");

        const QString diff =
            GitBackend::changesetFileDiff(second, {u"keep.txt"_s, FileState::modified}, repository.path());
        QVERIFY2(diff.startsWith(u"diff --git a/keep.txt b/keep.txt\n"_s) && diff.contains(u"-one\n+two\n"_s),
                 qPrintable(diff));
    }

    void fileContentsOfALongFileName() {
        // Git allows a 250-byte name; the node, the colon and the name together pass the system's 255.
        ScratchRepository repository(RepositoryKind::git);
        const QString name = QString(246, u'n') + u".png"_s;
        repository.write(name, "image bytes");
        Changeset changeset;
        changeset.node = repository.commitAll(u"long name"_s);
        QCOMPARE(GitBackend::fileContents({name, FileState::added}, changeset, repository.path()),
                 "image bytes");
    }

    void compareDiff() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write(u"f.txt"_s, "base\n");
        repository.commitAll(u"base"_s);
        repository.git({u"checkout"_s, u"--quiet"_s, u"-b"_s, u"feature"_s});
        repository.write(u"f.txt"_s, "feature\n");
        repository.commitAll(u"feature"_s);
        QVERIFY(GitBackend::compareDiff(u"main"_s, repository.path()).contains(u"-base\n+feature\n"_s));

        // A branch name is data, never an option: this one would have git write the diff to a file.
        const QString target = repository.filePath(u"written"_s);
        QVERIFY_THROWS_EXCEPTION(GitFailure,
                                 GitBackend::compareDiff(u"--output="_s + target, repository.path()));
        QVERIFY(!QFile::exists(target + u"...HEAD"_s));
    }
};

QTEST_GUILESS_MAIN(GitDiffsTest)
#include "tst_GitDiffs.moc"
