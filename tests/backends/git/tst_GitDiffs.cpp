#include "backends/WorkingFileDiff.h"
#include "backends/git/GitBackend.h"
#include "model/Failures.h"
#include "model/Text.h"
#include "support/RecordingGit.h"
#include "support/ScratchRepository.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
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

// What git prints for the file against the last commit; before a first commit, what is staged. Git
// refreshes the repository's index as it does for a user's git diff.
QString plainDiff(const QString& path, const QString& repositoryPath) {
    for (const QString& revision : {u"HEAD"_s, u"--cached"_s}) {
        QProcess git;
        git.setProcessEnvironment(GitBackend::readOnlyEnvironment());
        git.setWorkingDirectory(repositoryPath);
        git.start(u"git"_s, {u"-c"_s, u"diff.autoRefreshIndex=true"_s, u"diff"_s, revision, u"--"_s, path});
        if (!git.waitForFinished(-1) || git.exitStatus() != QProcess::NormalExit)
            return u"(git did not run)"_s;
        if (git.exitCode() != 128)
            return utf8OrEmpty(git.readAllStandardOutput());
    }
    return u"(git failed)"_s;
}

// The commands that read the repository's own index rather than another one: the git command, and for a
// diff what it compares with.
QStringList onTheRepositoryIndex(const test::RecordingGit& git) {
    const QList<QStringList> calls = git.argumentLists();
    const QStringList indexFiles = git.indexFiles();
    QStringList commands;
    for (qsizetype call = 0; call < calls.size(); ++call) {
        if (!indexFiles.value(call).isEmpty())
            continue;
        QStringList arguments = calls[call].mid(1);
        while (arguments.value(0) == u"-c"_s)
            arguments = arguments.mid(2);
        if (arguments.value(0) != u"diff"_s)
            commands.append(arguments.value(0));
        else
            commands.append(arguments.contains(u"--cached"_s) ? u"diff --cached"_s : u"diff HEAD"_s);
    }
    return commands;
}

// Every file under the folder with its size. (Not its time: reading a split index freshens its shared
// part's.)
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator found(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QFileInfo file = found.nextFileInfo();
        files.append(file.filePath() + u' ' + QString::number(file.size()));
    }
    files.sort();
    return files;
}

// Every file and folder under the repository's .git with its inode, and each file's size and content: a
// file git wrote anew (even with the same bytes, through a lock file renamed over it) has another inode.
// Not the times: reading a split index freshens its shared part's, as plain git status does.
QStringList gitFolderListing(const QString& repositoryPath) {
    const QString gitFolder = repositoryPath + u"/.git"_s;
    QStringList listing;
    QDirIterator found(gitFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QFileInfo entry = found.nextFileInfo();
        struct stat status {};
        ::lstat(QFile::encodeName(entry.filePath()).constData(), &status);
        QString line = entry.filePath().mid(gitFolder.size()) + u" inode "_s + QString::number(status.st_ino);
        if (entry.isFile() && !entry.isSymLink()) {
            QFile file(entry.filePath());
            file.open(QIODevice::ReadOnly);
            line += u" size "_s + QString::number(entry.size()) + u' ' +
                    QString::fromLatin1(
                        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
        }
        listing.append(line);
    }
    listing.sort();
    return listing;
}

// The lines one listing has and the other lacks, each marked with the side it is on.
QString listingChanges(const QStringList& before, const QStringList& after) {
    QStringList changes;
    for (const QString& line : before) {
        if (!after.contains(line))
            changes.append(u"- "_s + line);
    }
    for (const QString& line : after) {
        if (!before.contains(line))
            changes.append(u"+ "_s + line);
    }
    return changes.join(u'\n');
}

// A file-system monitor hook (git's protocol 2) that answers every query with "anything may have changed":
// never wrong, as a real monitor must not be, whichever index asks.
const QByteArray monitorHook = "#!/bin/sh\nprintf 'token\\000/\\000'\n";

} // namespace

class GitDiffsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        test::sealEnvironment();
        QFile hook(hookFolder.filePath(u"monitor"_s));
        QVERIFY(hook.open(QIODevice::WriteOnly) && hook.write(monitorHook) == monitorHook.size());
        hook.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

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
        // A listing that fails leaves the diff to the repository's index, whose failure is the one shown.
        const QString listing = u"--no-pager ls-files --sparse --stage -v -z -- f.txt"_s;
        const QString head = u"--no-pager diff --no-ext-diff --no-color --no-textconv HEAD -- f.txt"_s;
        QTest::newRow("128 twice")
            << 128 << u"--cached"_s
            << QStringList{listing, head,
                           u"--no-pager diff --no-ext-diff --no-color --no-textconv --cached -- f.txt"_s};
        QTest::newRow("1") << 1 << u"HEAD"_s << QStringList{listing, head};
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

    // Every shape a tracked file can take gives the very text that git diff HEAD gives, while the
    // repository's index is only listed: git diff HEAD over the whole index takes seconds on a large one.
    // Each shape is what a user's commands left, run by the shell in a fresh repository.
    void workingFileDiffAsGitShowsIt_data() {
        QTest::addColumn<QString>("commands");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<QStringList>("onOwnIndex");
        const QString committed =
            u"printf 'one\\ntwo\\nthree\\n' > f.txt && echo was > gone.txt && echo a > 'old name.txt' && "
            "echo run > run.sh && printf '\\000\\001binary' > bin.dat && echo old > \"$(printf "
            "'na\\303\\257ve "
            "\\042quoted\\042\\tname.txt')\" && ln -s f.txt link && git add -A && git commit -q -m first && "_s;
        const QStringList listed{u"ls-files"_s};
        const auto row = [](const char* name, const QString& commands, const QString& path,
                            const QString& shows, const QStringList& onOwnIndex) {
            QTest::newRow(name) << commands << path << shows << onOwnIndex;
        };

        row("modified", committed + u"echo TWO > f.txt"_s, u"f.txt"_s, u"+TWO\n"_s, listed);
        row("staged, then modified again",
            committed + u"echo staged >> f.txt && git add f.txt && echo again >> f.txt"_s, u"f.txt"_s,
            u"+staged\n+again\n"_s, listed);
        row("staged only", committed + u"echo four >> f.txt && git add f.txt"_s, u"f.txt"_s, u"+four\n"_s,
            listed);
        row("staged, then undone in the working copy",
            committed + u"cp f.txt saved && echo x > f.txt && git add f.txt && mv saved f.txt"_s, u"f.txt"_s,
            QString(), listed);
        row("added", committed + u"echo new > new.txt && git add new.txt"_s, u"new.txt"_s,
            u"new file mode 100644\n"_s, listed);
        row("added, then changed",
            committed + u"echo new > new.txt && git add new.txt && echo newer > new.txt"_s, u"new.txt"_s,
            u"+newer\n"_s, listed);
        row("added, then deleted from the working copy",
            committed + u"echo new > new.txt && git add new.txt && rm new.txt"_s, u"new.txt"_s, QString(),
            listed);
        row("deleted from the working copy", committed + u"rm gone.txt"_s, u"gone.txt"_s,
            u"deleted file mode 100644\n"_s, listed);
        row("git rm", committed + u"git rm -q gone.txt"_s, u"gone.txt"_s, u"deleted file mode 100644\n"_s,
            listed);
        row("git rm --cached, kept on disk", committed + u"git rm -q --cached gone.txt"_s, u"gone.txt"_s,
            u"deleted file mode 100644\n"_s, listed);
        row("mode change", committed + u"chmod +x run.sh"_s, u"run.sh"_s,
            u"old mode 100644\nnew mode 100755\n"_s, listed);
        row("mode change staged, content changed since",
            committed + u"chmod +x run.sh && git add run.sh && echo ran > run.sh"_s, u"run.sh"_s,
            u"new mode 100755\n"_s, listed);
        // Where the file system's modes are not trusted, the working file takes its mode from the index.
        row("mode change staged by git alone",
            committed +
                u"git config core.fileMode false && git update-index --chmod=+x run.sh && echo ran > run.sh"_s,
            u"run.sh"_s, u"new mode 100755\n"_s, listed);
        row("line endings converted",
            committed + u"echo '* text=auto' > .gitattributes && printf 'one\\r\\n' > f.txt"_s, u"f.txt"_s,
            u" one\n-two\n-three\n"_s, listed);
        row("binary", committed + u"printf '\\000\\002binary' > bin.dat"_s, u"bin.dat"_s,
            u"Binary files a/bin.dat and b/bin.dat differ\n"_s, listed);
        row("symbolic link retargeted", committed + u"ln -sf run.sh link"_s, u"link"_s, u"+run.sh\n"_s,
            listed);
        const QString renamed = committed + u"git mv 'old name.txt' 'new name.txt'"_s;
        row("staged rename, old side", renamed, u"old name.txt"_s, u"deleted file mode 100644\n"_s, listed);
        row("staged rename, new side", renamed, u"new name.txt"_s, u"new file mode 100644\n"_s, listed);
        row("intent to add", committed + u"echo later > later.txt && git add -N later.txt"_s, u"later.txt"_s,
            u"new file mode 100644\n"_s, listed);
        row("quoted path", committed + u"for f in na*; do echo new > \"$f\"; done"_s,
            u"naïve \"quoted\"\tname.txt"_s, u"diff --git \"a/na\\303\\257ve \\\"quoted\\\"\\tname.txt\" "_s,
            listed);
        row("unmerged",
            committed + u"git checkout -q -b other && echo other > f.txt && git commit -q -am other && "
                        "git checkout -q main && echo main > f.txt && git commit -q -am main && "
                        "! git merge -q other >/dev/null"_s,
            u"f.txt"_s, u"+<<<<<<< HEAD\n"_s, listed);
        row("submodule moved on",
            u"git init -q sub && git -C sub commit -q --allow-empty -m one && git add sub && "
            "git commit -q -m first && git -C sub commit -q --allow-empty -m two"_s,
            u"sub"_s, u"+Subproject commit "_s, listed);
        // The index vouches for the file without its being read, which a copy cannot: the repository's
        // index serves.
        row("assumed unchanged, with a staged change",
            committed +
                u"echo staged > f.txt && git add f.txt && git update-index --assume-unchanged f.txt && "
                "echo unseen > f.txt"_s,
            u"f.txt"_s, u"+staged\n"_s, {u"ls-files"_s, u"diff HEAD"_s});
        const QStringList beforeFirstCommit{u"ls-files"_s, u"diff HEAD"_s, u"diff --cached"_s};
        row("no first commit, staged", u"echo staged > f.txt && git add f.txt && echo since > f.txt"_s,
            u"f.txt"_s, u"new file mode 100644\n"_s, beforeFirstCommit);
        row("no first commit, intent to add", u"echo later > f.txt && git add -N f.txt"_s, u"f.txt"_s,
            QString(), beforeFirstCommit);
    }

    void workingFileDiffAsGitShowsIt() {
        QFETCH(QString, commands);
        QFETCH(QString, path);
        QFETCH(QString, shows);
        QFETCH(QStringList, onOwnIndex);
        ScratchRepository repository(RepositoryKind::git);
        test::runTool(u"sh"_s, {u"-c"_s, commands}, repository.path());
        const QString expected = plainDiff(path, repository.path());
        QVERIFY2(shows.isEmpty() ? expected.isEmpty() : expected.contains(shows), qPrintable(expected));

        const test::RecordingGit git;
        QCOMPARE(awaitDiff({path, FileState::modified}, repository.path()), expected);
        QCOMPARE(onTheRepositoryIndex(git), onOwnIndex);
    }

    // Settings that change how git writes or trusts an index, each in the user's configuration and, apart,
    // in the repository's, over the shapes they can change: the diff is the very text of plain git diff
    // HEAD on the repository's index, and neither the refresh's reads nor the diff write anything into
    // .git. Each setting comes into a repository that has its first commit, with what a user would run
    // for it; a status then writes the index as git does under it (split, with a monitor's token, an
    // untracked cache), before the shape's commands.
    void workingFileDiffUnderIndexSettings_data() {
        QTest::addColumn<QStringList>("configuration");
        QTest::addColumn<bool>("global");
        QTest::addColumn<QString>("commands");
        QTest::addColumn<QString>("path");
        const QString anew = u"rm .git/index && git reset -q"_s;
        const struct {
            const char* name;
            QStringList configuration;
            QString commands;
        } settings[] = {
            {"core.ignoreStat", {u"core.ignoreStat=true"_s}, {}},
            {"core.splitIndex", {u"core.splitIndex=true"_s}, {}},
            {"core.fsmonitor", {u"core.fsmonitor="_s + hookFolder.filePath(u"monitor"_s)}, {}},
            {"core.untrackedCache", {u"core.untrackedCache=true"_s}, {}},
            {"index.version", {u"index.version=4"_s}, anew},
            // Git 2.40 and later: an index without its checksum.
            {"index.skipHash", {u"index.skipHash=true"_s}, anew},
            {"feature.manyFiles", {u"feature.manyFiles=true"_s}, anew},
            {"core.checkStat", {u"core.checkStat=minimal"_s}, {}},
            {"core.trustctime", {u"core.trustctime=false"_s}, {}},
            {"core.fileMode", {u"core.fileMode=false"_s}, {}},
            {"sparse index",
             {u"core.sparseCheckout=true"_s, u"core.sparseCheckoutCone=true"_s, u"index.sparse=true"_s},
             u"printf '/*\\n!/*/\\n' > .git/info/sparse-checkout && git sparse-checkout reapply"_s},
            {"core.preloadIndex", {u"core.preloadIndex=false"_s}, {}},
        };
        const struct {
            const char* name;
            QString commands;
            QString path;
        } shapes[] = {
            {"modified", u"echo TWO > f.txt"_s, u"f.txt"_s},
            {"staged, then modified again", u"echo staged >> f.txt && git add f.txt && echo again >> f.txt"_s,
             u"f.txt"_s},
            {"staged, then put back",
             u"cp f.txt saved && echo x > f.txt && git add f.txt && mv saved f.txt"_s, u"f.txt"_s},
            {"deleted here, modified there",
             u"git checkout -q -b other && echo other >> gone.txt && git commit -q -am other && "
             "git checkout -q main && git rm -q gone.txt && git commit -q -m main && "
             "! git merge -q other >/dev/null 2>&1"_s,
             u"gone.txt"_s},
            {"intent to add", u"echo later > later.txt && git add -N later.txt"_s, u"later.txt"_s},
            {"mode change", u"chmod +x run.sh"_s, u"run.sh"_s},
        };
        // A file staged where the sparse checkout leaves no file: the index keeps the folder as one entry.
        const auto sparseShape = decltype(shapes[0]){"staged inside a sparse folder",
                                                     u"git reset -q --soft HEAD~1"_s, u"folder/in.txt"_s};
        for (const auto& setting : settings) {
            for (const bool global : {true, false}) {
                QList allShapes(std::begin(shapes), std::end(shapes));
                if (setting.name == std::string_view("sparse index"))
                    allShapes.append(sparseShape);
                for (const auto& shape : allShapes) {
                    QStringList commands{setting.commands, u"git status --porcelain >/dev/null"_s,
                                         shape.commands};
                    commands.removeAll(QString());
                    QTest::addRow("%s, %s: %s", setting.name, global ? "user's" : "repository's", shape.name)
                        << setting.configuration << global << commands.join(u" && "_s) << shape.path;
                }
            }
        }
    }

    void workingFileDiffUnderIndexSettings() {
        QFETCH(QStringList, configuration);
        QFETCH(bool, global);
        QFETCH(QString, commands);
        QFETCH(QString, path);
        ScratchRepository repository(RepositoryKind::git);
        test::runTool(u"sh"_s,
                      {u"-c"_s, u"printf 'one\\ntwo\\nthree\\n' > f.txt && echo was > gone.txt && "
                                "echo run > run.sh && mkdir folder && echo in > folder/in.txt && "
                                "git add -A && git commit -q -m first && echo out > folder/in.txt && "
                                "git commit -q -am second"_s},
                      repository.path());
        const QByteArray userConfiguration = qgetenv("GIT_CONFIG_GLOBAL");
        const auto restore = qScopeGuard([&] { qputenv("GIT_CONFIG_GLOBAL", userConfiguration); });
        QTemporaryDir home;
        const QString file = global ? home.filePath(u"gitconfig"_s) : repository.filePath(u".git/config"_s);
        if (global) {
            QVERIFY(QFile::copy(QFile::decodeName(userConfiguration), file));
            qputenv("GIT_CONFIG_GLOBAL", QFile::encodeName(file));
        }
        for (const QString& entry : configuration) {
            const qsizetype equals = entry.indexOf(u'=');
            test::runTool(u"git"_s,
                          {u"config"_s, u"--file"_s, file, entry.left(equals), entry.mid(equals + 1)},
                          repository.path());
        }
        test::runTool(u"sh"_s, {u"-c"_s, commands}, repository.path());

        const QStringList before = gitFolderListing(repository.path());
        GitBackend::loadSnapshot(repository.path());
        const QString diff = awaitDiff({path, FileState::modified}, repository.path());
        QCOMPARE(listingChanges(before, gitFolderListing(repository.path())), QString());
        QCOMPARE(diff, plainDiff(path, repository.path()));
    }

    // A path that the repository's index serves, here a folder of more entries than a copy takes: git diff
    // would store the fresh stat data of a file touched but not changed, and write the index anew.
    void diffOnTheRepositoryIndexLeavesItAsItIs() {
        ScratchRepository repository(RepositoryKind::git);
        test::runTool(u"sh"_s,
                      {u"-c"_s, u"mkdir many && for i in $(seq 300); do echo $i > many/$i.txt; done && "
                                "git add -A && git commit -q -m first && echo changed > many/1.txt && "
                                "touch -d 2001-01-01 many/2.txt"_s},
                      repository.path());
        const QStringList before = gitFolderListing(repository.path());
        const test::RecordingGit git;
        const QString diff = awaitDiff({u"many"_s, FileState::modified}, repository.path());
        QCOMPARE(onTheRepositoryIndex(git), (QStringList{u"ls-files"_s, u"diff HEAD"_s}));
        QCOMPARE(listingChanges(before, gitFolderListing(repository.path())), QString());
        QCOMPARE(diff, plainDiff(u"many"_s, repository.path()));
    }

    // The private index is written where only its owner can read it and is gone afterwards; writing it
    // leaves the repository's folder as it was, whatever the repository's settings would have git do for
    // an index it writes.
    void privateIndexLeavesNothingBehind_data() {
        QTest::addColumn<QString>("commands");
        QTest::newRow("plain") << QString();
        QTest::newRow("split index")
            << u"git config core.splitIndex true && git update-index --split-index"_s;
        QTest::newRow("post-index-change hook")
            << u"printf '#!/bin/sh\\ntouch \"$PWD/hook ran\"\\n' > .git/hooks/post-index-change && "
               "chmod +x .git/hooks/post-index-change"_s;
    }

    void privateIndexLeavesNothingBehind() {
        QFETCH(QString, commands);
        ScratchRepository repository(RepositoryKind::git);
        repository.write(u"f.txt"_s, "one\n");
        repository.commitAll(u"first"_s);
        if (!commands.isEmpty())
            test::runTool(u"sh"_s, {u"-c"_s, commands}, repository.path());
        repository.write(u"f.txt"_s, "two\n");
        const QStringList before = filesUnder(repository.path());
        const test::RecordingGit git;
        QTemporaryDir temporary;
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        const auto restore = qScopeGuard([] { qunsetenv("TMPDIR"); });

        QVERIFY(awaitDiff({u"f.txt"_s, FileState::modified}, repository.path()).contains(u"+two\n"_s));
        QCOMPARE(onTheRepositoryIndex(git), QStringList{u"ls-files"_s});
        QCOMPARE(filesUnder(repository.path()), before);
        QCOMPARE(filesUnder(temporary.path()), QStringList());
        const QString index = git.indexFiles().constLast();
        QVERIFY2(index.startsWith(temporary.path() + u'/'), qPrintable(index));
        QVERIFY(!QFileInfo::exists(QFileInfo(index).path()));
    }

    void parseIndexEntries_data() {
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<std::optional<QList<GitBackend::IndexEntry>>>("entries");
        const QByteArray object(40, 'a');
        const QByteArray other(64, 'b');
        QTest::newRow("entries, a SHA-256 one and a path with a tab")
            << records({"H 100644 " + object + " 0\tsrc/a b.c", "H 120000 " + other + " 0\tx\ty"})
            << std::optional(
                   QList<GitBackend::IndexEntry>{{u"100644"_s, QString::fromLatin1(object), u"src/a b.c"_s},
                                                 {u"120000"_s, QString::fromLatin1(other), u"x\ty"_s}});
        QTest::newRow("an unmerged path's lowest stage")
            << records({"M 100755 " + object + " 2\tc.txt", "M 100644 " + other.left(40) + " 3\tc.txt"})
            << std::optional(
                   QList<GitBackend::IndexEntry>{{u"100755"_s, QString::fromLatin1(object), u"c.txt"_s}});
        QTest::newRow("nothing") << QByteArray() << std::optional(QList<GitBackend::IndexEntry>{});
        const std::optional<QList<GitBackend::IndexEntry>> none;
        QTest::newRow("assumed unchanged") << records({"h 100644 " + object + " 0\ta"}) << none;
        QTest::newRow("outside the sparse checkout") << records({"S 100644 " + object + " 0\ta"}) << none;
        QTest::newRow("no tab") << records({"H 100644 " + object + " 0 a"}) << none;
        QTest::newRow("short object") << records({"H 100644 abc 0\ta"}) << none;
        QTest::newRow("stage 4") << records({"H 100644 " + object + " 4\ta"}) << none;
        QTest::newRow("invalid UTF-8 path") << records({"H 100644 " + object + " 0\t\xff"}) << none;
    }

    void parseIndexEntries() {
        QFETCH(QByteArray, listing);
        using Entries = std::optional<QList<GitBackend::IndexEntry>>;
        QFETCH(Entries, entries);
        QCOMPARE(GitBackend::parseIndexEntries(listing), entries);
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

    // Reading the history of a repository with a sparse index, while something is staged, leaves .git as
    // it is: git 2.39's diff-tree would make the index whole and write its trees.
    void historyReadsUnderASparseIndexWriteNothing() {
        ScratchRepository repository(RepositoryKind::git);
        test::runTool(u"sh"_s,
                      {u"-c"_s,
                       u"echo one > f.txt && mkdir folder && echo in > folder/in.txt && git add -A && "
                       "git commit -q -m first && git mv f.txt g.txt && echo out > folder/in.txt && "
                       "git commit -q -am second && git sparse-checkout set --cone --sparse-index && "
                       "echo staged > g.txt && git add g.txt"_s},
                      repository.path());
        Changeset second;
        second.node = utf8OrEmpty(repository.git({u"rev-parse"_s, u"HEAD"_s})).trimmed();
        const QStringList before = gitFolderListing(repository.path());
        QCOMPARE(GitBackend::changesetFiles(second, repository.path()),
                 (QList<WorkingFile>{{u"folder/in.txt"_s, FileState::modified},
                                     {u"g.txt"_s, FileState::modified}}));
        QCOMPARE(
            GitBackend::fileContents({u"folder/in.txt"_s, FileState::modified}, second, repository.path()),
            "out\n");
        QVERIFY(GitBackend::changesetFileDiff(second, {u"folder/in.txt"_s, FileState::modified},
                                              repository.path())
                    .contains(u"-in\n+out\n"_s));
        QVERIFY(GitBackend::compareDiff(u"main~1"_s, repository.path()).contains(u"rename to g.txt"_s));
        QCOMPARE(listingChanges(before, gitFolderListing(repository.path())), QString());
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

private:
    QTemporaryDir hookFolder;
};

QTEST_GUILESS_MAIN(GitDiffsTest)
#include "tst_GitDiffs.moc"
