/*
 * Runs the Git and Mercurial backends' blocking calls against small shell scripts, and in two
 * tests against the real tools, to pin down the arguments, environment, folder, statuses and
 * streams of the child process. A test points GIT or HG at a script it has just written, calls run
 * or read, and checks what the script printed or left behind. The environment, the current folder
 * and the two fixedLocations lists belong to the whole process, so a change left in place would
 * reach later tests. initTestCase therefore saves the lists, and cleanup restores them, clears
 * both variables and checks that no ostvane-* file remains.
 */
#include "backends/git/GitBackend.h"
#include "backends/mercurial/MercurialBackend.h"
#include "support/ScratchRepository.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tandril;

namespace {

// A script standing in for a tool: records its arguments, environment and folder, then runs body.
QString writeScript(const QTemporaryDir& folder, const QString& name, const QByteArray& body) {
    const QString path = folder.filePath(name);
    QFile file(path);
    // Truncate lets a data-driven test write the same name again for each row, as status-git does.
    // If the file cannot be opened, the caller gets an empty string instead of a path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write("#!/bin/sh\n" + body + "\n");
    // The file must be closed before it is run: Linux refuses to execute a file that is still open
    // for writing.
    file.close();
    // A newly created file has no execute permission, so without this the script could not be
    // started by its path.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// "$*" joins the arguments with spaces, so one argument "a b" prints just like two. pwd -P
// resolves symbolic links, which is why the tests compare with canonical paths.
// ${HGPLAINEXCEPT-unset} prints "unset" only when the variable is absent; set but empty, it prints
// nothing.
const QByteArray reportScript =
    "printf 'args=%s\\n' \"$*\"\n"
    "printf 'pwd=%s\\n' \"$(pwd -P)\"\n"
    "printf 'prompt=%s lc=%s editor=%s autoedit=%s literal=%s\\n' "
    "\"$GIT_TERMINAL_PROMPT\" \"$LC_ALL\" \"$GIT_EDITOR\" \"$GIT_MERGE_AUTOEDIT\" "
    "\"$GIT_LITERAL_PATHSPECS\"\n"
    "printf 'plain=%s except=%s\\n' \"$HGPLAIN\" \"${HGPLAINEXCEPT-unset}\"";

// Searches the folder TMPDIR names at the time of the call, so a test that moves TMPDIR must put
// it back before cleanup counts the files.
QStringList runnerFiles() {
    return QDir(QDir::tempPath()).entryList({QStringLiteral("ostvane-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

// Qt Test calls init and cleanup around each test function and also around each data row, so every
// row of acceptedAndRejectedStatuses starts with GIT and HG unset.
class SynchronousRunnersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void gitChildEnvironmentAndArguments();
    void mercurialChildRunsInPlainMode();
    void mercurialServesWithTheNamedHg();
    void missingVariableFallsBackToFixedLocations();
    void noExecutableAnywhere();
    void acceptedAndRejectedStatuses_data();
    void acceptedAndRejectedStatuses();
    void largeStandardErrorDoesNotBlock();
    void workingDirectory();
    void staleTemporaryFolderStartsNothing();
    void realTools();

private:
    // Shared by all the tests, so each uses script names of its own; a reused name would replace
    // an earlier script.
    QTemporaryDir scripts;
    QTemporaryDir temporary;
    // Copies of the original lists. The tests assign through the reference fixedLocations()
    // returns, so the originals would otherwise be lost.
    QStringList gitLocations;
    QStringList hgLocations;
};

void SynchronousRunnersTest::initTestCase() {
    test::sealEnvironment();
    // A temporary folder of this test alone, so that counting runner files is exact.
    qputenv("TMPDIR", temporary.path().toUtf8());
    // Both sides are made canonical because a temporary folder may be reached through a symbolic
    // link.
    QCOMPARE(QDir(QDir::tempPath()).canonicalPath(), QDir(temporary.path()).canonicalPath());
    gitLocations = GitBackend::fixedLocations();
    hgLocations = MercurialBackend::fixedLocations();
}

void SynchronousRunnersTest::init() {
    qunsetenv("GIT");
    qunsetenv("HG");
}

void SynchronousRunnersTest::cleanup() {
    GitBackend::fixedLocations() = gitLocations;
    MercurialBackend::fixedLocations() = hgLocations;
    qunsetenv("GIT");
    qunsetenv("HG");
    // Comes last because a failing QCOMPARE returns at once: the lists and variables are already
    // restored by then.
    QCOMPARE(runnerFiles(), QStringList());
}

void SynchronousRunnersTest::gitChildEnvironmentAndArguments() {
    qputenv("GIT", writeScript(scripts, QStringLiteral("fake-git"), reportScript).toUtf8());
    // The parent is given values opposite to the expected ones, so prompt=0 and lc=C in the output
    // can only come from the runner overriding what the child would inherit.
    qputenv("GIT_TERMINAL_PROMPT", "1");
    qputenv("LC_ALL", "de_DE.UTF-8");
    const CommandOutput output = GitBackend::run({QStringLiteral("status"), QStringLiteral("a b")});
    // Undone before the first check, since a failing check returns and would leave the German
    // locale and the prompt setting to later tests.
    qunsetenv("GIT_TERMINAL_PROMPT");
    qputenv("LC_ALL", "C");
    const QString text = QString::fromUtf8(output.stdout);
    QVERIFY2(text.contains(QStringLiteral("args=--no-pager status a b\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("prompt=0 lc=C editor=true autoedit=no literal=1")),
             qPrintable(text));
    QCOMPARE(output.status, 0);
}

void SynchronousRunnersTest::mercurialChildRunsInPlainMode() {
    qputenv("HG", writeScript(scripts, QStringLiteral("fake-hg"), reportScript).toUtf8());
    // A value Git's runner would replace with 0. Seeing 7 in the child shows that hg inherits the
    // variable and that Git's settings are not applied to it.
    qputenv("GIT_TERMINAL_PROMPT", "7");
    qunsetenv("HGPLAIN");
    qputenv("HGPLAINEXCEPT", "alias");
    const CommandOutput output = MercurialBackend::run({QStringLiteral("log")});
    qunsetenv("GIT_TERMINAL_PROMPT");
    qunsetenv("HGPLAINEXCEPT");
    qputenv("HGPLAIN", "1");
    const QString text = QString::fromUtf8(output.stdout);
    QVERIFY2(
        text.contains(QStringLiteral("args=--noninteractive --color never --config ui.timeout=120 log\n")),
        qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("prompt=7 lc=C editor= autoedit= literal=")), qPrintable(text));
    // HGPLAIN was unset and HGPLAINEXCEPT set in the parent, so the runner must both add the first
    // and remove the second.
    QVERIFY2(text.contains(QStringLiteral("plain=1 except=unset")), qPrintable(text));
}

// HG names the hg that serves: reads start one server of it and run on it, a write runs it as a child.
void SynchronousRunnersTest::mercurialServesWithTheNamedHg() {
    const test::ScratchRepository repository(RepositoryKind::mercurial);
    const QString log = scripts.filePath(QStringLiteral("serving-hg.log"));
    // The real hg is looked up here and written into the script by its full path, because HG will
    // name the script itself. The script appends its arguments to the log, then exec replaces the
    // shell, so hg talks to the backend directly over the inherited streams.
    const QByteArray hg = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("hg")));
    qputenv("HG", writeScript(scripts, QStringLiteral("serving-hg"),
                              "printf '%s\\n' \"$*\" >> '" + log.toUtf8() + "'\nexec '" + hg + "' \"$@\"")
                      .toUtf8());
    QCOMPARE(MercurialBackend::read({QStringLiteral("branch")}, repository.path()).stdout, "default\n");
    QCOMPARE(MercurialBackend::read({QStringLiteral("branch")}, repository.path()).stdout, "default\n");
    MercurialBackend::run({QStringLiteral("bookmark"), QStringLiteral("--"), QStringLiteral("mark")},
                          repository.path());
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Three calls leave two lines: the first read starts the server, the second reuses it and logs
    // nothing, and the write adds its own line. A second serve line would mean that the server was
    // not kept.
    QCOMPARE(file.readAll(),
             QByteArray("--noninteractive serve --cmdserver pipe\n"
                        "--noninteractive --color never --config ui.timeout=120 bookmark -- mark\n"));
}

void SynchronousRunnersTest::missingVariableFallsBackToFixedLocations() {
    const QString notExecutable = scripts.filePath(QStringLiteral("plain-file"));
    QFile plain(notExecutable);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    // Opening for writing was enough to create the file. It exists but lacks execute permission,
    // so GIT names a real file that still cannot be used.
    plain.close();
    const QString second = writeScript(scripts, QStringLiteral("second"), "echo second");
    qputenv("GIT", notExecutable.toUtf8());
    // Both GIT and the first entry must be passed over, one for its permissions and one for not
    // existing, before the second entry is taken.
    GitBackend::fixedLocations() = {scripts.filePath(QStringLiteral("absent")), second};
    QCOMPARE(GitBackend::executablePath(), std::optional<QString>(second));
    QCOMPARE(GitBackend::run({}).stdout, QByteArray("second\n"));

    qputenv("HG", scripts.filePath(QStringLiteral("missing")).toUtf8());
    MercurialBackend::fixedLocations() = {second};
    QCOMPARE(MercurialBackend::executablePath(), std::optional<QString>(second));
}

void SynchronousRunnersTest::noExecutableAnywhere() {
    // init has cleared GIT and HG. Git's list holds a path with no file and Mercurial's is empty,
    // and both must end in the same kind of failure.
    GitBackend::fixedLocations() = {scripts.filePath(QStringLiteral("absent"))};
    MercurialBackend::fixedLocations() = {};
    try {
        GitBackend::run({QStringLiteral("status")});
        QFAIL("ran without git");
    } catch (const GitFailure& failure) {
        QCOMPARE(failure.failureCase(), ToolFailure::Case::notInstalled);
        QCOMPARE(failure.description(), GitFailure::notInstalled().description());
    }
    QVERIFY_THROWS_EXCEPTION(MercurialFailure, MercurialBackend::run({QStringLiteral("status")}));
}

void SynchronousRunnersTest::acceptedAndRejectedStatuses_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<int>>("accepted");
    QTest::addColumn<bool>("throws");
    QTest::newRow("zero") << 0 << QList<int>{0} << false;
    QTest::newRow("one accepted") << 1 << QList<int>{0, 1} << false;
    QTest::newRow("128 accepted") << 128 << QList<int>{0, 128} << false;
    // Acceptance goes by membership in the set, not by size: 128 passes with {0, 128}, while 1
    // fails with {0}.
    QTest::newRow("one rejected") << 1 << QList<int>{0} << true;
}

void SynchronousRunnersTest::acceptedAndRejectedStatuses() {
    QFETCH(int, status);
    QFETCH(QList<int>, accepted);
    QFETCH(bool, throws);
    const QByteArray body = "echo out; echo err >&2; exit " + QByteArray::number(status);
    qputenv("GIT", writeScript(scripts, QStringLiteral("status-git"), body).toUtf8());
    const QStringList args{QStringLiteral("push"), QStringLiteral("origin")};
    const QSet<qint32> acceptedSet(accepted.begin(), accepted.end());
    try {
        const CommandOutput output = GitBackend::run(args, std::nullopt, acceptedSet);
        QVERIFY(!throws);
        QCOMPARE(output.status, status);
        QCOMPARE(output.stdout, QByteArray("out\n"));
        QCOMPARE(output.stderr, QByteArray("err\n"));
    } catch (const GitFailure& failure) {
        QVERIFY(throws);
        QCOMPARE(failure.args(), args);
        // Standard error comes before standard output, each without its final newline and set off
        // by a blank line. The status is written out as 1 because a single row throws; another
        // throwing row with a different status would need this text to vary.
        QCOMPARE(failure.description(),
                 QStringLiteral("git push origin exited with status 1.\n\nerr\n\nout"));
    }
}

void SynchronousRunnersTest::largeStandardErrorDoesNotBlock() {
    // 8 MB on standard error before anything on standard output: a pipe for standard error would fill up.
    const QByteArray body = "head -c 8000000 /dev/zero | tr '\\0' x >&2; echo done";
    qputenv("HG", writeScript(scripts, QStringLiteral("noisy-hg"), body).toUtf8());
    const CommandOutput output = MercurialBackend::run({});
    QCOMPARE(output.stdout, QByteArray("done\n"));
    // The count is exact because head passes on 8000000 zero bytes and tr turns each into one x,
    // so a shortened stream would show.
    QCOMPARE(output.stderr.size(), 8000000);
}

void SynchronousRunnersTest::workingDirectory() {
    qputenv("GIT", writeScript(scripts, QStringLiteral("pwd-git"), reportScript).toUtf8());
    QTemporaryDir folder;
    const QString canonical = QDir(folder.path()).canonicalPath();
    QVERIFY(QString::fromUtf8(GitBackend::run({}, folder.path()).stdout)
                .contains(QStringLiteral("pwd=") + canonical));
    // Without a folder argument the child runs in the test process's current folder.
    QVERIFY(QString::fromUtf8(GitBackend::run({}).stdout)
                .contains(QStringLiteral("pwd=") + QDir::current().canonicalPath()));
}

// TMPDIR naming a folder that does not exist leaves Qt's temporary path empty: no file may then land in
// the current folder.
void SynchronousRunnersTest::staleTemporaryFolderStartsNothing() {
    const QTemporaryDir current;
    const QString started = current.filePath(QStringLiteral("started"));
    // If the child did start, it would leave this file in the current folder, so the listing at
    // the end catches both a started tool and a stray runner file.
    qputenv("GIT",
            writeScript(scripts, QStringLiteral("touch-git"), "touch '" + started.toUtf8() + "'").toUtf8());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(current.path());
    qputenv("TMPDIR", current.filePath(QStringLiteral("missing")).toUtf8());
    // Stays empty if run does not throw, and the comparison further down then fails, after the
    // surroundings have been restored.
    QString description;
    try {
        GitBackend::run({QStringLiteral("status")});
    } catch (const GitFailure& failure) {
        description = failure.description();
    }
    // TMPDIR and the current folder go back before any check can return early; otherwise cleanup
    // would look for runner files in the wrong place.
    qputenv("TMPDIR", temporary.path().toUtf8());
    QDir::setCurrent(previous);
    QCOMPARE(description,
             GitFailure::malformedOutput(QStringLiteral("could not create a temporary error stream"))
                 .description());
    QCOMPARE(QDir(current.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void SynchronousRunnersTest::realTools() {
    const test::ScratchRepository git(RepositoryKind::git);
    QVERIFY(GitBackend::run({QStringLiteral("status"), QStringLiteral("--porcelain")}, git.path())
                .stdout.isEmpty());
    try {
        // A repository without commits has no commit for HEAD to name, so git exits with 128,
        // which the default accepted statuses must leave out.
        GitBackend::run({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, git.path());
        QFAIL("an unborn HEAD resolved");
    } catch (const GitFailure& failure) {
        QCOMPARE(failure.code(), 128);
        // Only the start is compared, since the rest is git's own message and its wording may
        // differ between versions.
        QVERIFY(failure.description().startsWith(
            QStringLiteral("git rev-parse HEAD exited with status 128.\n\n")));
    }
    const test::ScratchRepository hg(RepositoryKind::mercurial);
    QCOMPARE(MercurialBackend::run({QStringLiteral("root")}, hg.path()).stdout, hg.path().toUtf8() + '\n');
}

QTEST_GUILESS_MAIN(SynchronousRunnersTest)
#include "tst_SynchronousRunners.moc"
