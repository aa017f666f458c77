#include "backends/ChildProcess.h"
#include "backends/WorkingFileDiff.h"
#include "backends/git/GitBackend.h"
#include "backends/mercurial/MercurialBackend.h"
#include "support/ScratchRepository.h"
#include "support/Watchdog.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace tandril;
using test::ScratchRepository;

namespace {

QString awaitDiff(RepositoryKind kind, const WorkingFile& file, const QString& repositoryPath) {
    QFuture<QString> future = kind == RepositoryKind::git
                                  ? GitBackend::workingFileDiff(file, repositoryPath)
                                  : MercurialBackend::workingFileDiff(file, repositoryPath);
    // Waits for the future to finish and rethrows an exception stored in it, which is what lets
    // the callers catch Failure and ToolFailure.
    return future.result();
}

// The tool cannot be found while a value lives: its variable names nothing and no fixed location is tried.
class NoTool {
public:
    explicit NoTool(RepositoryKind kind)
        : locations(kind == RepositoryKind::git ? GitBackend::fixedLocations()
                                                : MercurialBackend::fixedLocations())
        , variable(kind == RepositoryKind::git ? "GIT" : "HG")
        , saved(locations) {
        // Clears the backend's own list through the reference; saved was filled in the initialiser
        // list, before this body runs.
        locations.clear();
        qputenv(variable, "/nonexistent/tool");
    }
    // Runs also when a failed check returns early or the diff throws, so later tests find the tool
    // again.
    ~NoTool() {
        locations = saved;
        test::restoreToolVariables();
    }

private:
    QStringList& locations;
    const char* variable;
    // Must be declared after locations: members are initialised in declaration order, and this one
    // copies the list through that reference.
    QStringList saved;
};

} // namespace

// Lets the enum be a test data column. It has to stand at global scope and before the first
// addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(RepositoryKind)

// What both backends' working-file diffs do alike, against the real tools.
class WorkingFileDiffsTest : public QObject {
    Q_OBJECT

    void kinds() {
        // Shared by several _data functions. It is not a slot, so Qt Test does not run it as a
        // test of its own.
        QTest::addColumn<RepositoryKind>("kind");
        QTest::newRow("git") << RepositoryKind::git;
        QTest::newRow("mercurial") << RepositoryKind::mercurial;
    }

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }

    void modifiedFileAgainstTheParent_data() { kinds(); }

    void modifiedFileAgainstTheParent() {
        QFETCH(RepositoryKind, kind);
        ScratchRepository repository(kind);
        // The space and the accented letter check that the name reaches the tool as one argument
        // in the right encoding.
        repository.write(u"notes é.txt"_s, "old\n");
        repository.commitAll(u"first"_s);
        repository.write(u"notes é.txt"_s, "new\n");
        const QString diff = awaitDiff(kind, {u"notes é.txt"_s, FileState::modified}, repository.path());
        // The newlines around both lines make them match whole and next to each other, so "-older"
        // would not pass.
        QVERIFY2(diff.contains(u"\n-old\n+new\n"_s), qPrintable(diff));
    }

    // A user who colours everything ("always", not "auto") still gets plain listings and diffs.
    void colourSettingsAreIgnored_data() { kinds(); }

    void colourSettingsAreIgnored() {
        QFETCH(RepositoryKind, kind);
        ScratchRepository repository(kind);
        repository.write(u"a.txt"_s, "old\n");
        repository.commitAll(u"first"_s);
        if (kind == RepositoryKind::git)
            repository.git({u"config"_s, u"color.ui"_s, u"always"_s});
        else
            repository.write(u".hg/hgrc"_s, "[ui]\ncolor = always\n");
        repository.write(u"a.txt"_s, "new\n");
        const QString diff = awaitDiff(kind, {u"a.txt"_s, FileState::modified}, repository.path());
        // 0x1b is the escape character that begins a terminal colour code, so a single coloured
        // piece anywhere in the diff fails the test.
        QVERIFY2(diff.contains(u"\n-old\n+new\n"_s) && !diff.contains(QChar(0x1b)), qPrintable(diff));
        const RepositorySnapshot snapshot = kind == RepositoryKind::git
                                                ? GitBackend::loadSnapshot(repository.path())
                                                : MercurialBackend::loadSnapshot(repository.path());
        // Exactly one entry is expected: colour codes in the listing would spoil its parsing, and
        // the configuration file under .hg must not show up as a working file.
        QCOMPARE(snapshot.files, (QList<WorkingFile>{{u"a.txt"_s, FileState::modified}}));
    }

    // A name that begins with ":" is a file in the working copy like any other, never a resource path.
    void untrackedFileNeedsNoTool_data() {
        QTest::addColumn<RepositoryKind>("kind");
        QTest::addColumn<QString>("name");
        for (const auto& [tool, kind] :
             {std::pair{"git", RepositoryKind::git}, std::pair{"mercurial", RepositoryKind::mercurial}}) {
            QTest::addRow("%s plain", tool) << kind << u"new.txt"_s;
            QTest::addRow("%s colon", tool) << kind << u":(top)new.txt"_s;
        }
    }

    void untrackedFileNeedsNoTool() {
        QFETCH(RepositoryKind, kind);
        QFETCH(QString, name);
        ScratchRepository repository(kind);
        repository.write(name, "a\n");
        // Created after the repository and its file, so the tool is out of reach only for the diff
        // call.
        const NoTool noTool(kind);
        // The content "a\n" splits at its newline into "a" and an empty last piece, and each gets
        // a plus sign, hence the ending "+a\n+".
        QCOMPARE(awaitDiff(kind, {name, FileState::untracked}, repository.path()),
                 u"diff --git a/"_s + name + u" b/"_s + name + u"\nnew file\n--- /dev/null\n+++ b/"_s + name +
                     u"\n+a\n+"_s);
    }

    // A diff that cannot finish (a FIFO where the tool reads its attributes or configuration) is stopped,
    // and the failure names the command as the caller gave it, without the runner's fixed arguments.
    void diffThatCannotFinishNamesItsCommand_data() {
        QTest::addColumn<RepositoryKind>("kind");
        QTest::addColumn<QString>("fifo");
        QTest::addColumn<QString>("command");
        QTest::newRow("git") << RepositoryKind::git << u".gitattributes"_s
                             << u"git diff --no-ext-diff --no-color --no-textconv HEAD -- a.txt"_s;
        QTest::newRow("mercurial") << RepositoryKind::mercurial << u".hg/hgrc"_s << u"hg diff "_s;
    }

    void diffThatCannotFinishNamesItsCommand() {
        QFETCH(RepositoryKind, kind);
        QFETCH(QString, fifo);
        QFETCH(QString, command);
        ScratchRepository repository(kind);
        repository.write(u"a.txt"_s, "old\n");
        repository.commitAll(u"first"_s);
        repository.write(u"a.txt"_s, "new\n");
        // mkfifo fails if the path already exists, and a repository may already have a
        // configuration file there.
        repository.remove(fifo);
        // Opening a FIFO for reading blocks until something opens it for writing. Nothing does, so
        // the tool hangs until the time limit ends it.
        QCOMPARE(::mkfifo(QFile::encodeName(repository.filePath(fifo)).constData(), 0600), 0);
        const auto previousLimit = ChildProcess::readingTimeLimit();
        // Two seconds keep the test short while leaving the tool time to start and reach the FIFO.
        ChildProcess::setReadingTimeLimit(std::chrono::seconds(2));
        const test::Watchdog watchdog("a working-file diff that reads a FIFO");
        // Stays empty if the diff unexpectedly returns, and the check at the end then fails.
        QString description;
        try {
            awaitDiff(kind, {u"a.txt"_s, FileState::modified}, repository.path());
        } catch (const Failure& failure) {
            description = failure.description();
        }
        // The limit is restored before the check, because a failing check returns at once and
        // later tests would keep the two seconds.
        ChildProcess::setReadingTimeLimit(previousLimit);
        repository.remove(fifo);
        QVERIFY2(description.startsWith(u"Reading "_s + repository.path() + u" did not finish: "_s + command),
                 qPrintable(description));
    }

    void missingToolFails_data() { kinds(); }

    void missingToolFails() {
        QFETCH(RepositoryKind, kind);
        ScratchRepository repository(kind);
        const NoTool noTool(kind);
        try {
            // The state must be modified, since an untracked file's diff is made without a tool.
            // The file need not exist, because the failure comes from finding no tool.
            awaitDiff(kind, {u"f.txt"_s, FileState::modified}, repository.path());
            QFAIL("no failure");
        } catch (const ToolFailure& failure) {
            QCOMPARE(failure.failureCase(), ToolFailure::Case::notInstalled);
        }
    }
};

QTEST_GUILESS_MAIN(WorkingFileDiffsTest)
#include "tst_WorkingFileDiffs.moc"
