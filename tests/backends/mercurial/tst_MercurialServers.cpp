#include "backends/ChildProcess.h"
#include "backends/RepositoryBackend.h"
#include "backends/mercurial/MercurialBackend.h"
#include "backends/mercurial/MercurialConfigStamp.h"
#include "backends/mercurial/MercurialServerPool.h"
#include "support/MercurialServersSeam.h"
#include "support/Processes.h"
#include "support/ScratchRepository.h"
#include "support/ThreadNames.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <functional>
#include <vector>

using namespace tandril;
using test::ScratchRepository;
namespace CommandServers = MercurialBackend::CommandServers;

namespace {

// An extension that notes, in the repository it is loaded for, which repository's file it is.
void addHelperExtension(const ScratchRepository& repository, const QByteArray& name) {
    repository.write(QStringLiteral(".hg/helper.py"),
                     "import os\n"
                     "def reposetup(ui, repo):\n"
                     "    with open(os.path.join(repo.root, b'.hg', b'helpers-run'), 'ab') as log:\n"
                     "        log.write(b'" +
                         name + "\\n')\n");
    repository.write(QStringLiteral(".hg/hgrc"), "[extensions]\nhelper = .hg/helper.py\n");
}

QByteArrayList helpersRun(const ScratchRepository& repository) {
    QFile file(repository.filePath(QStringLiteral(".hg/helpers-run")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList names;
    for (const QByteArray& name : file.readAll().split('\n')) {
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

void writeFile(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions = {}) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    if (permissions)
        file.setPermissions(permissions);
}

// Points HG at a script that runs shellLine, then the real hg with the same arguments.
void wrapHg(const QTemporaryDir& folder, const QByteArray& shellLine) {
    const QString script = folder.filePath(QStringLiteral("hg"));
    writeFile(script,
              "#!/bin/sh\n" + shellLine + "\nexec '" +
                  QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("hg"))) + "' \"$@\"\n",
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HG", script.toUtf8());
}

// The command names of the plain hg runs that a wrapHg script noted in log, one run a line, in order.
QStringList plainCommands(const QString& log) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList commands;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QStringList words = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype index = 0; index < words.size(); ++index) {
            if (words[index] == QLatin1String("--color") || words[index] == QLatin1String("--config")) {
                ++index;
            } else if (!words[index].startsWith(QLatin1String("--"))) {
                commands.append(words[index]);
                break;
            }
        }
    }
    return commands;
}

// Each file as its state letter, a space and its path.
QStringList listed(const QList<WorkingFile>& files) {
    QStringList lines;
    for (const WorkingFile& file : files)
        lines.append(rawValue(file.state) + QLatin1Char(' ') + file.path);
    return lines;
}

// What plain hg status lists in the repository now, as listed gives it.
QStringList plainStatus(const ScratchRepository& repository) {
    return listed(MercurialBackend::parseStatus(repository.hg({"status", "-0"})));
}

QStringList servedStatus(const ScratchRepository& repository) {
    MercurialServersSeam::setEnabled(true);
    return listed(MercurialBackend::loadSnapshot(repository.path()).files);
}

// HGRCPATH is the sealed one again when the value goes, however the test ends.
auto restoringHgrcPath() {
    return qScopeGuard([previous = qgetenv("HGRCPATH")] { qputenv("HGRCPATH", previous); });
}

void addToHgrcPath(const QString& path) {
    qputenv("HGRCPATH", qgetenv("HGRCPATH") + ':' + QFile::encodeName(path));
}

// Replaces the file at path by a new one, as an installer does: written beside it, then renamed over it.
void replaceFile(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions = {}) {
    const QString next = path + QStringLiteral(".new");
    writeFile(next, content, permissions);
    QVERIFY(::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) == 0);
}

// A copy of the hg program at <prefix>/bin/hg: hg reads <prefix>/etc/mercurial/hgrc and its hgrc.d.
QString hgUnder(const QTemporaryDir& prefix) {
    const QString hg = prefix.filePath(QStringLiteral("bin/hg"));
    QDir().mkpath(QFileInfo(hg).path());
    QFile::copy(QStandardPaths::findExecutable(QStringLiteral("hg")), hg);
    QFile(hg).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return hg;
}

bool processExists(pid_t pid) {
    return ::kill(pid, 0) == 0;
}

// Top-level folders of every kind the two halves of a status must split between them without a record lost
// or doubled: ignored with a tracked file, a name hg could read as an option, a pattern or a pattern kind,
// a nested repository, a link to a folder, a folder gone from the disk, an empty and a hidden one.
void buildManyFolders(const ScratchRepository& repository) {
    repository.write(QStringLiteral(".hgignore"), "syntax: glob\nignored/**\n");
    for (const char* file : {"root.txt", "ignored/kept.txt", "a b/c.txt", "ünï/e.txt", "gone/f.txt",
                             "gone/g.txt", "path:odd/h.txt", "-x/i.txt"})
        repository.write(QString::fromUtf8(file), "one\n");
    repository.hg({"add", "-q", "ignored/kept.txt"});
    repository.hg({"commit", "-A", "-q", "-m", "First"});
    repository.hg({"bookmark", "marked"});
    for (const char* file : {"root.txt", "ignored/kept.txt", "ünï/e.txt"})
        repository.write(QString::fromUtf8(file), "two\n");
    repository.hg({"remove", "-q", "a b/c.txt"});
    QDir(repository.filePath(QStringLiteral("gone"))).removeRecursively();
    for (const char* file : {"root-new.txt", "ignored/junk.txt", "-x/new.txt", "[glob]*/d.txt",
                             ".hidden/j.txt", "path:odd/new.txt", "nested/k.txt"})
        repository.write(QString::fromUtf8(file), "new\n");
    repository.hg({"add", "-q", "[glob]*/d.txt"});
    repository.hg({"init", "nested"});
    QVERIFY(QDir(repository.path()).mkdir(QStringLiteral("empty")));
    QVERIFY(QFile::link(QStringLiteral("ünï"), repository.filePath(QStringLiteral("link"))));
}

// The two ways a snapshot on the servers reads the status: whole beside the history, or in parts.
void statusReadInParts() {
    QTest::addColumn<bool>("parted");
    QTest::newRow("whole") << false;
    QTest::newRow("in parts") << true;
}

// The snapshot of path read on the servers, then through plain hg.
std::pair<RepositorySnapshot, RepositorySnapshot> servedAndPlainSnapshots(const QString& path) {
    MercurialServersSeam::setEnabled(true);
    RepositorySnapshot served = MercurialBackend::loadSnapshot(path);
    MercurialServersSeam::setEnabled(false);
    return {std::move(served), MercurialBackend::loadSnapshot(path)};
}

} // namespace

class MercurialServersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }
    void cleanup() {
        test::restoreToolVariables();
        MercurialServersSeam::reset(!test::runsPlainHg());
        MercurialBackend::setStatusPartsFrom(MercurialBackend::defaultStatusPartsFrom);
    }

    // The servers read a snapshot in three lanes: a small working copy's status whole beside the history, a
    // large one's in complementary parts; what comes of either is exactly what plain hg's commands one after
    // another give.
    void snapshotOnServersIsPlainHgs_data() { statusReadInParts(); }

    void snapshotOnServersIsPlainHgs() {
        QFETCH(bool, parted);
        MercurialBackend::setStatusPartsFrom(parted ? 0 : MercurialBackend::defaultStatusPartsFrom);
        const ScratchRepository repository(RepositoryKind::mercurial);
        buildManyFolders(repository);
        const auto [served, plain] = servedAndPlainSnapshots(repository.path());

        QCOMPARE(served.files, plain.files);
        QCOMPARE(listed(served.files),
                 (QStringList{"? -x/new.txt", "? .hidden/j.txt", "A [glob]*/d.txt", "R a b/c.txt",
                              "! gone/f.txt", "! gone/g.txt", "M ignored/kept.txt", "? link",
                              "? path:odd/new.txt", "? root-new.txt", "M root.txt", "M ünï/e.txt"}));
        QCOMPARE(served.history, plain.history);
        QCOMPARE(served.bookmarks, plain.bookmarks);
        QCOMPARE(served.branch, plain.branch);
        QCOMPARE(served.activeBookmark, plain.activeBookmark);
        QCOMPARE(served.paths, plain.paths);
    }

    // Each repository's commands load that repository's own extension file, though both name it alike.
    void repositoriesWithLikeNamedExtensionsKeepTheirOwn() {
        const ScratchRepository first(RepositoryKind::mercurial);
        const ScratchRepository second(RepositoryKind::mercurial);
        addHelperExtension(first, "first");
        addHelperExtension(second, "second");
        second.write(QStringLiteral("a.txt"), "one\n");
        second.commitAll(QStringLiteral("First"));
        second.write(QStringLiteral("a.txt"), "two\n");
        QFile::remove(second.filePath(QStringLiteral(".hg/helpers-run")));

        MercurialBackend::loadSnapshot(first.path());
        const RepositorySnapshot snapshot = MercurialBackend::loadSnapshot(second.path());
        QCOMPARE(snapshot.files, (QList<WorkingFile>{{QStringLiteral("a.txt"), FileState::modified}}));
        QVERIFY(MercurialBackend::workingFileDiff(snapshot.files.first(), second.path())
                    .result()
                    .contains("+two"));
        MercurialBackend::commit({QStringLiteral("a.txt")}, QStringLiteral("Second"), {}, std::nullopt,
                                 second.path());

        QCOMPARE(helpersRun(first), QByteArrayList{"first"});
        QCOMPARE(helpersRun(second), QByteArrayList{"second"});
    }

    // chg made its socket where an inherited CHGSOCKNAME pointed; nothing of ours makes a socket.
    void inheritedChgSocketNameTouchesNothing() {
        const ScratchRepository repository(RepositoryKind::mercurial);
        const QTemporaryDir folder;
        const QString notes = folder.filePath(QStringLiteral("notes.txt"));
        writeFile(notes, "my notes\n");
        qputenv("CHGSOCKNAME", notes.toUtf8());
        MercurialBackend::loadSnapshot(repository.path());
        MercurialBackend::loadSnapshot(repository.path());
        qunsetenv("CHGSOCKNAME");
        QVERIFY(!QFileInfo(notes).isSymLink());
        QFile file(notes);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("my notes\n"));
    }

    // The server reads the configuration once; a changed file must be read by the next command.
    void changedConfigurationIsRead_data() {
        QTest::addColumn<QString>("changed");
        QTest::newRow("repository") << QStringLiteral(".hg/hgrc");
        QTest::newRow("included by the repository's") << QStringLiteral(".hg/included.rc");
        QTest::newRow("named by HGRCPATH") << QStringLiteral(".hg/user.rc");
        QTest::newRow("in a folder named by HGRCPATH") << QStringLiteral(".hg/user.d/paths.rc");
    }

    void changedConfigurationIsRead() {
        QFETCH(QString, changed);
        const ScratchRepository repository(RepositoryKind::mercurial);
        const QByteArray previousPath = qgetenv("HGRCPATH");
        repository.write(QStringLiteral(".hg/user.d/other.rc"), "");
        qputenv("HGRCPATH", previousPath + ':' + repository.filePath(QStringLiteral(".hg/user.rc")).toUtf8() +
                                ':' + repository.filePath(QStringLiteral(".hg/user.d")).toUtf8());
        if (changed == QLatin1String(".hg/included.rc"))
            repository.write(QStringLiteral(".hg/hgrc"), "%include included.rc\n");
        for (const QByteArray address : {"/srv/one", "/srv/second", "/srv/third one"}) {
            repository.write(changed, "[paths]\ndefault = " + address + '\n');
            const QMap<QString, QString> paths = MercurialBackend::loadPaths(repository.path());
            QCOMPARE(paths.value(QStringLiteral("default")), QString::fromUtf8(address));
        }
        qputenv("HGRCPATH", previousPath);
    }

    // A server that no longer answers (a debugger, a suspended job) is ended; the snapshot runs on a fresh
    // one. Stopped between two commands, or by its own hook while it serves one (once only).
    void stoppedServerDoesNotHangASnapshot_data() {
        QTest::addColumn<bool>("whileServing");
        QTest::newRow("between commands") << false;
        QTest::newRow("while serving") << true;
    }

    void stoppedServerDoesNotHangASnapshot() {
        QFETCH(bool, whileServing);
        if (test::runsPlainHg())
            QSKIP("no command servers");
        const ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(QStringLiteral("a.txt"), "one\n");
        MercurialBackend::loadPaths(repository.path());
        const std::optional<pid_t> stopped = MercurialServersSeam::idleServerProcess(repository.path());
        QVERIFY(stopped);
        if (whileServing) {
            // The hook runs as the server's child: $PPID is the server, whichever of the two serves.
            repository.write(QStringLiteral(".hg/hgrc"),
                             "[hooks]\npre-status = mkdir .hg/stopped-once 2>/dev/null && echo $PPID "
                             ">.hg/stopped-once/server && kill -STOP $PPID; true\n");
        } else {
            QCOMPARE(::kill(*stopped, SIGSTOP), 0);
        }

        const RepositorySnapshot snapshot = MercurialBackend::loadSnapshot(repository.path());
        QCOMPARE(snapshot.files, (QList<WorkingFile>{{QStringLiteral("a.txt"), FileState::untracked}}));
        const pid_t ended =
            whileServing ? pid_t(repository.read(QStringLiteral(".hg/stopped-once/server")).trimmed().toInt())
                         : *stopped;
        QVERIFY(ended > 0);
        QVERIFY(!processExists(ended));
        const std::optional<pid_t> fresh = MercurialServersSeam::idleServerProcess(repository.path());
        QVERIFY(fresh && *fresh != ended);
    }

    // However few folders the top holds, the parts of the status still cover every file once.
    void fewTopFoldersAreCoveredOnce_data() {
        QTest::addColumn<int>("folders");
        QTest::addColumn<bool>("parted");
        for (const bool parted : {false, true}) {
            for (const int folders : {0, 1, 2, 3, 4})
                QTest::addRow("%d%s", folders, parted ? " in parts" : "") << folders << parted;
        }
    }

    void fewTopFoldersAreCoveredOnce() {
        QFETCH(int, folders);
        QFETCH(bool, parted);
        MercurialBackend::setStatusPartsFrom(parted ? 0 : MercurialBackend::defaultStatusPartsFrom);
        const ScratchRepository repository(RepositoryKind::mercurial);
        QStringList files{QStringLiteral("root.txt")};
        for (int folder = 0; folder < folders; ++folder)
            files.append(QStringLiteral("folder%1/file.txt").arg(folder));
        for (const QString& file : files)
            repository.write(file, "one\n");
        repository.hg({"commit", "-A", "-q", "-m", "First"});
        QStringList expected;
        for (const QString& file : files) {
            repository.write(file, "two\n");
            expected.append(QStringLiteral("M ") + file);
        }
        expected.sort();
        const auto [served, plain] = servedAndPlainSnapshots(repository.path());

        QCOMPARE(served.files, plain.files);
        QStringList listing = listed(served.files);
        listing.sort();
        QCOMPARE(listing, expected);
    }

    // Every server of a repository ends once idle: the one a single read started, and all a snapshot's
    // lanes may have.
    void idleServersEnd_data() {
        QTest::addColumn<bool>("snapshot");
        QTest::newRow("one read") << false;
        QTest::newRow("a snapshot") << true;
    }

    void idleServersEnd() {
        QFETCH(bool, snapshot);
        if (test::runsPlainHg())
            QSKIP("no command servers");
        const ScratchRepository repository(RepositoryKind::mercurial);
        buildManyFolders(repository);
        if (snapshot)
            MercurialBackend::loadSnapshot(repository.path());
        else
            MercurialBackend::loadPaths(repository.path());
        const std::vector<pid_t> servers = MercurialServersSeam::serverProcesses(repository.path());
        QVERIFY(!servers.empty());
        QVERIFY(servers.size() <= (snapshot ? size_t(CommandServers::serversPerFolder) : 1U));
        MercurialServersSeam::setIdleLimit(std::chrono::milliseconds(100));
        QTRY_VERIFY(MercurialServersSeam::serverProcesses(repository.path()).empty());
        for (const pid_t server : servers)
            QTRY_VERIFY(!processExists(server));
    }

    // A repository the user has left keeps one server of its lanes' three, the one used last, and that
    // only for the short limit; the selected one keeps its own.
    void leftRepositoryKeepsOneServerBriefly_data() {
        QTest::addColumn<QString>("next");
        QTest::newRow("another Mercurial repository") << "mercurial";
        QTest::newRow("a Git repository") << "git";
        QTest::newRow("nothing") << "nothing";
    }

    void leftRepositoryKeepsOneServerBriefly() {
        QFETCH(QString, next);
        if (test::runsPlainHg())
            QSKIP("no command servers");
        const ScratchRepository left(RepositoryKind::mercurial);
        buildManyFolders(left);
        const ScratchRepository other(RepositoryKind::mercurial);
        buildManyFolders(other);
        const ScratchRepository git(RepositoryKind::git);
        RepositoryBackend::repositorySelected(left.repository());
        MercurialBackend::loadSnapshot(left.path());
        const std::vector<pid_t> lanes = MercurialServersSeam::serverProcesses(left.path());
        QVERIFY(lanes.size() > 1);

        const bool otherSelected = next == QStringLiteral("mercurial");
        if (otherSelected) {
            RepositoryBackend::repositorySelected(other.repository());
            MercurialBackend::loadSnapshot(other.path());
        } else {
            RepositoryBackend::repositorySelected(
                next == QStringLiteral("git") ? std::optional(git.repository()) : std::nullopt);
        }
        QTRY_COMPARE(MercurialServersSeam::serverProcesses(left.path()).size(), size_t(1));
        const pid_t kept = MercurialServersSeam::serverProcesses(left.path()).front();
        for (const pid_t server : lanes) {
            if (server != kept)
                QTRY_VERIFY(!processExists(server));
        }
        const std::vector<pid_t> selected = MercurialServersSeam::serverProcesses(other.path());
        QCOMPARE(selected.size() > 1, otherSelected);

        MercurialServersSeam::setUnselectedIdleLimit(std::chrono::milliseconds(200));
        QTRY_VERIFY(MercurialServersSeam::serverProcesses(left.path()).empty());
        QTRY_VERIFY(!processExists(kept));
        QCOMPARE(MercurialServersSeam::serverProcesses(other.path()), selected);
        // Back in a left repository, its commands find their servers again.
        RepositoryBackend::repositorySelected(left.repository());
        QCOMPARE(MercurialBackend::loadSnapshot(left.path()).files.size(), 12);
        QVERIFY(MercurialServersSeam::serverProcesses(left.path()).size() > 1);
    }

    // Back within moments in a repository left, the snapshot reads on the one server kept, in order, while
    // the other two start beside it for the next refresh; no command of it runs through plain hg meanwhile.
    // A repository that is not selected gets none of them.
    void returningFindsTheKeptServerAndStartsTheOthers() {
        if (test::runsPlainHg())
            QSKIP("no command servers");
        const ScratchRepository left(RepositoryKind::mercurial);
        buildManyFolders(left);
        const ScratchRepository other(RepositoryKind::mercurial);
        const QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("runs"));
        // Servers slow to start, so that the snapshot plainly waits for none of them.
        wrapHg(folder, "echo \"$@\" >> '" + QFile::encodeName(log) +
                           "'\ncase \" $* \" in *\" serve \"*) sleep 1;; esac");
        RepositoryBackend::repositorySelected(left.repository());
        MercurialBackend::loadSnapshot(left.path());
        QCOMPARE(MercurialServersSeam::serverProcesses(left.path()).size(),
                 size_t(CommandServers::serversPerFolder));
        RepositoryBackend::repositorySelected(other.repository());
        MercurialBackend::loadPaths(other.path());
        QTRY_COMPARE(MercurialServersSeam::serverProcesses(left.path()).size(), size_t(1));
        MercurialBackend::loadSnapshot(left.path());
        QTest::qWait(200);
        QCOMPARE(MercurialServersSeam::serverProcesses(left.path()).size(), size_t(1));

        QFile::remove(log);
        RepositoryBackend::repositorySelected(left.repository());
        const RepositorySnapshot served = MercurialBackend::loadSnapshot(left.path());
        QCOMPARE(CommandServers::readyServers(left.path()), std::optional(1));
        QCOMPARE(plainCommands(log).filter(QRegularExpression(QStringLiteral("^(?!serve$)"))), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(CommandServers::readyServers(left.path()),
                                  std::optional(CommandServers::serversPerFolder), 10000);
        MercurialServersSeam::setEnabled(false);
        const RepositorySnapshot plain = MercurialBackend::loadSnapshot(left.path());
        QCOMPARE(served.files, plain.files);
        QCOMPARE(served.history, plain.history);
        QCOMPARE(served.bookmarks, plain.bookmarks);
        QCOMPARE(served.branch, plain.branch);
        QCOMPARE(served.paths, plain.paths);
    }

    // However many repositories the user visits, those left keep two servers together, the ones used last.
    void leftRepositoriesTogetherKeepTwo() {
        if (test::runsPlainHg())
            QSKIP("no command servers");
        std::vector<std::unique_ptr<ScratchRepository>> visited;
        for (int index = 0; index < 4; ++index) {
            visited.push_back(std::make_unique<ScratchRepository>(RepositoryKind::mercurial));
            RepositoryBackend::repositorySelected(visited.back()->repository());
            MercurialBackend::loadPaths(visited.back()->path());
            QCOMPARE(MercurialServersSeam::serverProcesses(visited.back()->path()).size(), size_t(1));
        }
        QTRY_VERIFY(MercurialServersSeam::serverProcesses(visited[0]->path()).empty());
        for (int index = 1; index < 4; ++index)
            QCOMPARE(MercurialServersSeam::serverProcesses(visited[size_t(index)]->path()).size(), size_t(1));
    }

    // The threads the servers' work starts say what they are: a snapshot's reads beside its own thread,
    // and the servers' housekeeping.
    void backgroundThreadsAreNamed() {
        if (test::runsPlainHg())
            QSKIP("no command servers");
        const ScratchRepository repository(RepositoryKind::mercurial);
        buildManyFolders(repository);
        MercurialBackend::loadSnapshot(repository.path());
        const QByteArrayList names = test::threadNames();
        QVERIFY2(names.contains("Tandril servers"), names.join(", ").constData());
        QVERIFY2(names.contains("Tandril reads"), names.join(", ").constData());
    }

    // What an operation only looks up before it writes (a merge in progress, the head to update to, the
    // active bookmark) the servers answer; plain hg runs only the writes.
    void operationsLookUpOnTheServers_data() {
        QTest::addColumn<bool>("update");
        QTest::addColumn<QStringList>("writes");
        QTest::newRow("commit") << false << QStringList{"add", "commit"};
        QTest::newRow("update from a branch") << true << QStringList{"bookmark", "update"};
    }

    void operationsLookUpOnTheServers() {
        QFETCH(bool, update);
        QFETCH(QStringList, writes);
        if (test::runsPlainHg())
            QSKIP("no command servers");
        const ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.commitAll(QStringLiteral("First"));
        repository.hg({"bookmark", "main"});
        repository.hg({"bookmark", "--inactive"});
        repository.write(QStringLiteral("a.txt"), "two\n");
        repository.commitAll(QStringLiteral("Second"));
        repository.hg({"update", "-q", "main"});
        const QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("plain.log"));
        wrapHg(folder,
               "case \" $* \" in *\" serve \"*) ;; *) echo \"$*\" >>'" + QFile::encodeName(log) + "';; esac");
        MercurialBackend::loadSnapshot(repository.path());
        QFile::remove(log);

        if (update) {
            MercurialBackend::updateFromBranch(QStringLiteral("default"), repository.path());
            QCOMPARE(repository.hg({"log", "-r", "main", "-T", "{desc}"}), QByteArray("Second"));
        } else {
            repository.write(QStringLiteral("b.txt"), "new\n");
            MercurialBackend::commitWorkingFiles({{QStringLiteral("b.txt"), FileState::untracked}},
                                                 QStringLiteral("Third"), {}, std::nullopt,
                                                 repository.path());
            QCOMPARE(repository.hg({"log", "-r", ".", "-T", "{desc}"}), QByteArray("Third"));
        }
        QCOMPARE(plainCommands(log), writes);
    }

    // hg checks only the root .hgignore again, by its size and whole seconds, and the configuration never;
    // after an edit of any ignore file it reads, the next refresh on warm servers shows what plain hg does.
    void editedIgnoreFileIsSeen_data() {
        QTest::addColumn<QString>("wiring");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<bool>("sameSize");
        QTest::newRow("root") << QString() << QStringLiteral(".hgignore") << false;
        QTest::newRow("root, same size within a second") << QString() << QStringLiteral(".hgignore") << true;
        QTest::newRow("ui.ignore of the user's")
            << QStringLiteral("user") << QStringLiteral("~/global-ignore") << false;
        QTest::newRow("ui.ignore.NAME of the repository's")
            << QStringLiteral("named") << QStringLiteral(".hg/named-ignore") << false;
        QTest::newRow("include:") << QStringLiteral("include") << QStringLiteral("patterns/first") << false;
        QTest::newRow("include: in an included file")
            << QStringLiteral("include") << QStringLiteral("patterns/second") << false;
        QTest::newRow("subinclude:") << QStringLiteral("subinclude") << QStringLiteral("sub/.hgignore")
                                     << false;
        QTest::newRow("include: in a subincluded file")
            << QStringLiteral("subinclude") << QStringLiteral("sub/more") << false;
    }

    void editedIgnoreFileIsSeen() {
        QFETCH(QString, wiring);
        QFETCH(QString, edited);
        QFETCH(bool, sameSize);
        const ScratchRepository repository(RepositoryKind::mercurial);
        const QString home = test::sealedHome();
        const auto path = [&](const QString& relative) {
            return relative.startsWith(QLatin1String("~/")) ? home + relative.mid(1)
                                                            : repository.filePath(relative);
        };
        const auto write = [&](const QString& relative, const QByteArray& content) {
            QDir().mkpath(QFileInfo(path(relative)).path());
            writeFile(path(relative), content);
        };
        const QByteArray before = "syntax: glob\n*.tmp\n";
        const QByteArray after = sameSize ? "syntax: glob\n*.log\n" : "syntax: glob\n*.tmp\nbuild.log\n";
        const auto restored = restoringHgrcPath();
        const auto removed = qScopeGuard([&] { QFile::remove(home + QStringLiteral("/global-ignore")); });
        if (wiring == QLatin1String("user")) {
            write(QStringLiteral(".hg/user.rc"), "[ui]\nignore = ~/global-ignore\n");
            addToHgrcPath(repository.filePath(QStringLiteral(".hg/user.rc")));
        } else if (wiring == QLatin1String("named")) {
            write(QStringLiteral(".hg/hgrc"), "[ui]\nignore.extra = .hg/named-ignore\n");
        } else if (wiring == QLatin1String("include")) {
            write(QStringLiteral(".hgignore"), "include:patterns/first\n");
            write(QStringLiteral("patterns/first"), "include:patterns/second\nsyntax: glob\n*.tmp\n");
        } else if (wiring == QLatin1String("subinclude")) {
            write(QStringLiteral(".hgignore"), "subinclude:sub/.hgignore\n");
            write(QStringLiteral("sub/.hgignore"), "include:more\nsyntax: glob\n*.tmp\n");
        }
        write(edited, before);
        for (const char* file : {"tracked.txt", "build.log", "x.tmp", "sub/build.log", "sub/x.tmp"})
            repository.write(QString::fromUtf8(file), "one\n");
        repository.hg({"add", "-q", "tracked.txt"});
        // Warm servers whose ignore rules were read, then the edit and the next refresh; hg misses a
        // same-size edit within the second of the write it last read, so that one is written once more,
        // read, and edited within one second.
        servedStatus(repository);
        const QStringList shown = servedStatus(repository);
        QCOMPARE(shown, plainStatus(repository));
        if (sameSize) {
            QThread::msleep(uint(1020 - QDateTime::currentMSecsSinceEpoch() % 1000));
            write(edited, before);
            servedStatus(repository);
        }
        write(edited, after);
        const QStringList next = servedStatus(repository);

        const QStringList plain = plainStatus(repository);
        QCOMPARE(next, plain);
        QVERIFY(plain != shown);
    }

    // A server reads files beyond the user's and the repository's configuration; a change to any of them
    // is read by the next command.
    void everyFileAServerReadIsWatched_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a share's source .hg/hgrc") << QStringLiteral("share");
        QTest::newRow("the hg's own etc/mercurial/hgrc") << QStringLiteral("prefix");
        QTest::newRow("a file new in the hg's own etc/mercurial/hgrc.d") << QStringLiteral("prefix folder");
        QTest::newRow("the hg program replaced") << QStringLiteral("program");
    }

    void everyFileAServerReadIsWatched() {
        QFETCH(QString, kind);
        MercurialServersSeam::setEnabled(true);
        const ScratchRepository source(RepositoryKind::mercurial);
        const QTemporaryDir prefix;
        const auto restored = restoringHgrcPath();
        std::function<void(const QByteArray&)> change;
        QString repository = source.path();
        std::optional<QTemporaryDir> shares;
        if (kind == QLatin1String("share")) {
            shares.emplace();
            repository = shares->filePath(QStringLiteral("share"));
            test::runTool(QStringLiteral("hg"),
                          {"--config", "extensions.share=", "share", "-q", source.path(), repository},
                          shares->path());
            change = [&](const QByteArray& address) {
                writeFile(source.filePath(QStringLiteral(".hg/hgrc")),
                          "[paths]\ndefault = " + address + '\n');
            };
        } else if (kind.startsWith(QLatin1String("prefix"))) {
            // The system's files are read only without HGRCPATH; the user's ~/.hgrc is the sealed one.
            qunsetenv("HGRCPATH");
            qputenv("HG", hgUnder(prefix).toUtf8());
            const QString file = kind == QLatin1String("prefix")
                                     ? prefix.filePath(QStringLiteral("etc/mercurial/hgrc"))
                                     : prefix.filePath(QStringLiteral("etc/mercurial/hgrc.d/paths.rc"));
            QDir().mkpath(prefix.filePath(QStringLiteral("etc/mercurial")));
            change = [file](const QByteArray& address) {
                QDir().mkpath(QFileInfo(file).path());
                writeFile(file, "[paths]\ndefault = " + address + '\n');
            };
        } else {
            const QString hg = hgUnder(prefix);
            qputenv("HG", hg.toUtf8());
            change = [hg](const QByteArray& address) {
                replaceFile(hg,
                            "#!/bin/sh\nexec '" +
                                QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("hg"))) +
                                "' --config 'paths.default=" + address + "' \"$@\"\n",
                            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            };
        }
        MercurialBackend::loadPaths(repository);
        for (const QByteArray address : {"/srv/one", "/srv/second", "/srv/third one"}) {
            change(address);
            QCOMPARE(MercurialBackend::loadPaths(repository).value(QStringLiteral("default")),
                     QString::fromUtf8(address));
        }
    }

    // Text that an extension writes to the server's output, ahead of its greeting or amid a command's frames,
    // is no protocol: the server ends at once and the commands run through plain hg, as fast as plain hg,
    // refresh after refresh.
    void extensionOutputAheadOfTheGreetingRunsPlain_data() {
        QTest::addColumn<QByteArray>("extension");
        QTest::newRow("print at import") << QByteArray("print('hello from an extension')\n");
        QTest::newRow("print without flush")
            << QByteArray("import sys\nsys.stdout.write('hello from an extension\\n')\n");
        QTest::newRow("os.write at import") << QByteArray("import os\nos.write(1, b'hello at import\\n')\n");
        QTest::newRow("os.write in reposetup") << QByteArray(
            "import os\ndef reposetup(ui, repo):\n    os.write(1, b'hello from reposetup\\n')\n");
        // A command's own output goes through the server's channels; only its raw stream lets bytes past.
        const QByteArray amidFrames = "from mercurial import commands, extensions\n"
                                      "def wrapped(orig, ui, repo, *args, **options):\n"
                                      "    raw = getattr(ui.fout, 'out', None)\n"
                                      "    if raw is not None:\n"
                                      "        raw.write(JUNK)\n"
                                      "        raw.flush()\n"
                                      "    return orig(ui, repo, *args, **options)\n"
                                      "def uisetup(ui):\n"
                                      "    extensions.wrapcommand(commands.table, b'branch', wrapped)\n";
        QTest::newRow("an unknown channel amid a command")
            << QByteArray(amidFrames).replace("JUNK", "b'xjunk'");
        QTest::newRow("a length beyond any answer amid a command")
            << QByteArray(amidFrames).replace("JUNK", "b'o\\xff\\xff\\xff\\xf0'");
    }

    void extensionOutputAheadOfTheGreetingRunsPlain() {
        QFETCH(QByteArray, extension);
        const ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(QStringLiteral(".hg/noisy.py"), extension);
        repository.write(QStringLiteral(".hg/hgrc"), "[extensions]\nnoisy = .hg/noisy.py\n");
        buildManyFolders(repository);
        // A server that waited for the rest of a "frame" would wait out this limit and fail the refresh.
        const auto restored = qScopeGuard(
            [previous = ChildProcess::readingTimeLimit()] { ChildProcess::setReadingTimeLimit(previous); });
        ChildProcess::setReadingTimeLimit(std::chrono::seconds(20));
        const ChildProcess::ReadingTimeLimit limit;
        // The snapshot as a text, or its failure's: plain hg's JSON has the extension's text in front.
        const auto outcome = [&](bool onServers) {
            MercurialServersSeam::setEnabled(onServers);
            try {
                const RepositorySnapshot snapshot = MercurialBackend::loadSnapshot(repository.path());
                return listed(snapshot.files).join(QLatin1Char('\n')) + QLatin1Char('\n') + snapshot.branch;
            } catch (const Failure& failure) {
                return failure.description();
            }
        };
        const auto paths = [&](bool onServers) {
            MercurialServersSeam::setEnabled(onServers);
            return MercurialBackend::loadPaths(repository.path());
        };
        const QString plain = outcome(false);
        const QMap<QString, QString> plainPaths = paths(false);
        for (int refresh = 0; refresh < 2; ++refresh) {
            QCOMPARE(outcome(true), plain);
            QCOMPARE(paths(true), plainPaths);
            QVERIFY(MercurialServersSeam::serverProcesses(repository.path()).empty());
        }
    }

    // A server that has not greeted within a few seconds is ended with whatever it started, and the folder
    // reads through plain hg (which runs no serve hook) from then on, at once.
    void serverThatDoesNotGreetRunsPlain_data() {
        QTest::addColumn<bool>("hook");
        QTest::newRow("a pre-serve hook that sleeps") << true;
        QTest::newRow("an hg whose serve hangs") << false;
    }

    void serverThatDoesNotGreetRunsPlain() {
        QFETCH(bool, hook);
        const ScratchRepository repository(RepositoryKind::mercurial);
        buildManyFolders(repository);
        const QString started = repository.filePath(QStringLiteral(".hg/started"));
        const QByteArray sleeps = "echo $$ >> " + test::shellQuoted(started) + "; exec sleep 60";
        const QTemporaryDir folder;
        if (hook)
            repository.write(QStringLiteral(".hg/hgrc"), "[hooks]\npre-serve = " + sleeps + "\n");
        else
            wrapHg(folder, "case \" $* \" in *\" serve \"*) " + sleeps + ";; esac");
        MercurialServersSeam::setEnabled(false);
        const RepositorySnapshot plain = MercurialBackend::loadSnapshot(repository.path());
        MercurialServersSeam::setEnabled(true);
        const auto restored = qScopeGuard(
            [previous = ChildProcess::readingTimeLimit()] { ChildProcess::setReadingTimeLimit(previous); });
        ChildProcess::setReadingTimeLimit(std::chrono::seconds(40));
        const ChildProcess::ReadingTimeLimit limit;
        qsizetype startedAfterFirst = 0;
        for (int refresh = 0; refresh < 2; ++refresh) {
            QElapsedTimer timer;
            timer.start();
            const RepositorySnapshot served = MercurialBackend::loadSnapshot(repository.path());
            // Plain hg's time and the greeting's few seconds, far below the reading limit.
            QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
            QCOMPARE(listed(served.files), listed(plain.files));
            QCOMPARE(served.branch, plain.branch);
            QCOMPARE(served.history.size(), plain.history.size());
            QVERIFY(MercurialServersSeam::serverProcesses(repository.path()).empty());
            if (refresh == 0)
                startedAfterFirst = test::notedProcesses(started).size();
        }
        QVERIFY(startedAfterFirst > 0);
        // The second refresh started no server: the folder runs plain hg until its files change.
        QCOMPARE(test::notedProcesses(started).size(), startedAfterFirst);
        for (const pid_t pid : test::notedProcesses(started))
            QTRY_VERIFY2(!test::processRuns(pid), qPrintable(QString::number(pid)));
    }

    // Where an extension changes what a status lists, a status read in parts is read whole: largefiles
    // lists the standins themselves for a part whose folders hold no large file, .hglf among them.
    void statusExtensionReadsTheWholeStatus() {
        const ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(QStringLiteral(".hg/hgrc"), "[extensions]\nlargefiles =\n");
        for (const char* file : {"a/one.txt", "b/two.txt", "c/three.txt", "d/four.txt"})
            repository.write(QString::fromUtf8(file), "one\n");
        repository.hg({"add", "-q", "a", "b", "c", "d"});
        for (const char* file : {"b/kept.bin", "gone.bin", "top.bin"})
            repository.write(QString::fromUtf8(file), "one\n");
        repository.hg({"add", "-q", "--large", "b/kept.bin", "gone.bin", "top.bin"});
        repository.hg({"commit", "-q", "-m", "Large"});
        repository.write(QStringLiteral("b/kept.bin"), "two\n");
        repository.write(QStringLiteral("top.bin"), "two\n");
        repository.write(QStringLiteral("c/three.txt"), "two\n");
        repository.hg({"remove", "-q", "gone.bin"});
        repository.write(QStringLiteral("new.bin"), "new\n");
        repository.hg({"add", "-q", "--large", "new.bin"});
        MercurialBackend::setStatusPartsFrom(0);
        const QStringList plain = plainStatus(repository);
        QVERIFY(plain.contains(QStringLiteral("A new.bin")));
        for (int refresh = 0; refresh < 2; ++refresh)
            QCOMPARE(servedStatus(repository), plain);
    }

    // Every file an enabled extension was loaded from is watched: editing its code while the servers run
    // gives what plain hg gives with the new code.
    void editedExtensionCodeIsRead_data() {
        QTest::addColumn<QString>("shape");
        QTest::newRow("a package") << QStringLiteral("package");
        QTest::newRow("a module named by module name") << QStringLiteral("module name");
        QTest::newRow("a module beside the extension's file") << QStringLiteral("beside");
    }

    void editedExtensionCodeIsRead() {
        QFETCH(QString, shape);
        const ScratchRepository repository(RepositoryKind::mercurial);
        const QTemporaryDir code;
        const QByteArray wrapper = "from mercurial import commands, extensions\n"
                                   "def wrapped(orig, ui, repo, *args, **options):\n"
                                   "    ui.write(helper.NAME + b'\\n')\n"
                                   "    return 0\n"
                                   "def uisetup(ui):\n"
                                   "    extensions.wrapcommand(commands.table, b'branch', wrapped)\n";
        QString helper;
        const auto restoredPath = qScopeGuard([previous = qgetenv("PYTHONPATH")] {
            if (previous.isNull())
                qunsetenv("PYTHONPATH");
            else
                qputenv("PYTHONPATH", previous);
        });
        if (shape == QLatin1String("package")) {
            QDir(code.path()).mkpath(QStringLiteral("named/inner"));
            writeFile(code.filePath(QStringLiteral("named/__init__.py")),
                      "from .inner import helper\n" + wrapper);
            writeFile(code.filePath(QStringLiteral("named/inner/__init__.py")), "");
            helper = code.filePath(QStringLiteral("named/inner/helper.py"));
            repository.write(
                QStringLiteral(".hg/hgrc"),
                "[extensions]\nnamed = " + QFile::encodeName(code.filePath(QStringLiteral("named"))) + "\n");
        } else if (shape == QLatin1String("module name")) {
            writeFile(code.filePath(QStringLiteral("namedext.py")),
                      "import namedhelper as helper\n" + wrapper);
            helper = code.filePath(QStringLiteral("namedhelper.py"));
            qputenv("PYTHONPATH", QFile::encodeName(code.path()));
            repository.write(QStringLiteral(".hg/hgrc"), "[extensions]\nnamedext =\n");
        } else {
            writeFile(code.filePath(QStringLiteral("ext.py")),
                      "import os, sys\nsys.path.insert(0, os.path.dirname(__file__))\n"
                      "import besidehelper as helper\n" +
                          wrapper);
            helper = code.filePath(QStringLiteral("besidehelper.py"));
            repository.write(
                QStringLiteral(".hg/hgrc"),
                "[extensions]\next = " + QFile::encodeName(code.filePath(QStringLiteral("ext.py"))) + "\n");
        }
        writeFile(helper, "NAME = b'first'\n");
        const auto branch = [&](bool onServers) {
            MercurialServersSeam::setEnabled(onServers);
            return MercurialBackend::loadSnapshot(repository.path()).branch;
        };
        QCOMPARE(branch(true), QStringLiteral("first"));
        QCOMPARE(branch(true), QStringLiteral("first"));
        // Another size, so that Python's own cache of the compiled module does not hide the edit.
        writeFile(helper, "NAME = b'second one'\n");
        QCOMPARE(branch(false), QStringLiteral("second one"));
        QCOMPARE(branch(true), QStringLiteral("second one"));
    }

    // A file that a server keeps read between commands, rewritten in place by another tool with the same
    // size within the second of a read, which hg's own check misses: every refresh from then on gives what
    // plain hg gives, never the older value again.
    void keptFileEditedInPlaceIsRead_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("bookmarks") << QStringLiteral(".hg/bookmarks");
        QTest::newRow("active bookmark") << QStringLiteral(".hg/bookmarks.current");
        QTest::newRow("branch") << QStringLiteral(".hg/branch");
    }

    void keptFileEditedInPlaceIsRead() {
        QFETCH(QString, file);
        const ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(QStringLiteral("file.txt"), "one\n");
        const QByteArray node = repository.commitAll(QStringLiteral("First")).toLatin1();
        repository.hg({"bookmark", "aaaa"});
        repository.hg({"bookmark", "-i", "bbbb"});
        const auto content = [&](const QByteArray& name) -> QByteArray {
            if (file.endsWith(QLatin1String("bookmarks")))
                return node + " " + name + "\n" + node + " zzzz\n";
            return name + (file.endsWith(QLatin1String("branch")) ? "\n" : "");
        };
        // Written in place, as a tool that opens the file for writing without making it anew.
        const auto rewrite = [&](const QByteArray& name) {
            QFile edited(repository.filePath(file));
            QVERIFY(edited.open(QIODevice::ReadWrite));
            QVERIFY(edited.write(content(name)) == content(name).size());
        };
        const auto value = [&](const RepositorySnapshot& snapshot) {
            QStringList names;
            for (const Bookmark& bookmark : snapshot.bookmarks)
                names.append(bookmark.name);
            return names.join(QLatin1Char(',')) + QLatin1Char('/') +
                   snapshot.activeBookmark.value_or(QString()) + QLatin1Char('/') + snapshot.branch;
        };
        rewrite("aaaa");
        MercurialServersSeam::setEnabled(true);
        for (int warm = 0; warm < 2; ++warm)
            MercurialBackend::loadSnapshot(repository.path());
        bool withinASecond = false;
        for (int attempt = 0; attempt < 5 && !withinASecond; ++attempt) {
            // From the start of a second, so that the read and both writes fall within it.
            QTest::qWait(1000 - int(QDateTime::currentMSecsSinceEpoch() % 1000) + 20);
            const qint64 second = QDateTime::currentSecsSinceEpoch();
            rewrite(attempt % 2 == 0 ? "aaaa" : "bbbb");
            MercurialServersSeam::setEnabled(true);
            MercurialBackend::loadSnapshot(repository.path());
            MercurialBackend::loadSnapshot(repository.path());
            rewrite(attempt % 2 == 0 ? "bbbb" : "aaaa");
            withinASecond = QDateTime::currentSecsSinceEpoch() == second;
            MercurialServersSeam::setEnabled(false);
            const QString plain = value(MercurialBackend::loadSnapshot(repository.path()));
            MercurialServersSeam::setEnabled(true);
            for (int refresh = 0; refresh < 4; ++refresh)
                QCOMPARE(value(MercurialBackend::loadSnapshot(repository.path())), plain);
        }
        QVERIFY(withinASecond);
    }

    // A hook on status runs once a refresh, with the command a user would type, as with plain hg.
    void statusHookSeesTheWholeCommand_data() {
        QTest::addColumn<QByteArray>("hook");
        QTest::newRow("pre-status") << QByteArray("pre-status");
        QTest::newRow("post-status.named") << QByteArray("post-status.named");
    }

    void statusHookSeesTheWholeCommand() {
        QFETCH(QByteArray, hook);
        const ScratchRepository repository(RepositoryKind::mercurial);
        buildManyFolders(repository);
        repository.write(QStringLiteral(".hg/hgrc"),
                         "[hooks]\n" + hook + " = echo \"$HG_ARGS\" >>.hg/hook.log\n");
        const QString log = repository.filePath(QStringLiteral(".hg/hook.log"));
        const auto [served, plain] = servedAndPlainSnapshots(repository.path());
        QCOMPARE(served.files, plain.files);
        const QByteArray calls = repository.read(QStringLiteral(".hg/hook.log"));
        QCOMPARE(calls, QByteArray("--noninteractive --color never status -0\n"
                                   "--noninteractive --color never status -0\n"));
        QFile::remove(log);
        const auto [again, plainAgain] = servedAndPlainSnapshots(repository.path());
        QCOMPARE(again.files, plainAgain.files);
        QCOMPARE(repository.read(QStringLiteral(".hg/hook.log")),
                 QByteArray("--noninteractive --color never status -0\n"
                            "--noninteractive --color never status -0\n"));
    }

    // What a server says it read: every file hg looked for or took an item from, the ignore settings, the
    // extension files, and whether a hook runs on status (with or without a ".name"; never another
    // command's, nor a hook's priority).
    void configurationSourcesAreRead_data() {
        QTest::addColumn<QByteArray>("hook");
        QTest::addColumn<bool>("statusHooked");
        QTest::newRow("pre-status") << QByteArray("pre-status") << true;
        QTest::newRow("post-status.log") << QByteArray("post-status.log") << true;
        QTest::newRow("fail-status") << QByteArray("fail-status") << true;
        QTest::newRow("pre-statusx") << QByteArray("pre-statusx") << false;
        QTest::newRow("pre-commit") << QByteArray("pre-commit") << false;
        QTest::newRow("priority.pre-status") << QByteArray("priority.pre-status") << false;
    }

    void configurationSourcesAreRead() {
        QFETCH(QByteArray, hook);
        QFETCH(bool, statusHooked);
        const QByteArray fields = QByteArrayList{"/work/repo/.hg/hgrc:2",
                                                 "ui.ignore",
                                                 "~/.hgignore",
                                                 "/work/repo/.hg/more.rc:3",
                                                 "ui.ignore.extra",
                                                 "/srv/extra",
                                                 "/work/repo/.hg/hgrc:5",
                                                 "hooks." + hook,
                                                 "echo one\ntwo",
                                                 "/home/ann/.hgrc:2",
                                                 "extensions.helper",
                                                 "~/helper.py",
                                                 "/home/ann/.hgrc:3",
                                                 "extensions.rebase",
                                                 "",
                                                 "repo",
                                                 "bundle.mainreporoot",
                                                 "/work/repo",
                                                 "--debug",
                                                 "ui.debug",
                                                 "True"}
                                      .join('\0') +
                                  '\0';
        const QByteArray output = "read config from: resource:mercurial.defaultrc.mergetools.rc\n"
                                  "read config from: /usr/etc/mercurial/hgrc\n"
                                  "read config from: /home/ann/.hgrc\n" +
                                  fields;
        const MercurialBackend::ConfigurationSources sources =
            MercurialBackend::parseConfigurationSources(output);
        QCOMPARE(sources.files, (QStringList{"/usr/etc/mercurial/hgrc", "/home/ann/.hgrc",
                                             "/work/repo/.hg/hgrc", "/work/repo/.hg/more.rc"}));
        QCOMPARE(sources.root, QStringLiteral("/work/repo"));
        QCOMPARE(sources.ignoreSettings, (QStringList{"~/.hgignore", "/srv/extra"}));
        QCOMPARE(sources.extensionPaths, QStringList{"~/helper.py"});
        QCOMPARE(sources.statusHooked, statusHooked);
    }

    // An hg that cannot serve still runs every command itself.
    void hgThatCannotServeRunsPlain() {
        const ScratchRepository repository(RepositoryKind::mercurial);
        const QTemporaryDir folder;
        wrapHg(folder, "case \" $* \" in *\" serve \"*) echo no server >&2; exit 3;; esac");
        QCOMPARE(MercurialBackend::loadSnapshot(repository.path()).branch, QStringLiteral("default"));
        QCOMPARE(MercurialBackend::loadSnapshot(repository.path()).branch, QStringLiteral("default"));
        QVERIFY(!MercurialServersSeam::idleServerProcess(repository.path()));
    }
};

QTEST_GUILESS_MAIN(MercurialServersTest)
#include "tst_MercurialServers.moc"
