#include "backends/RepositoryBackend.h"
#include "backends/mercurial/MercurialBackend.h"
#include "backends/mercurial/MercurialCommandServers.h"
#include "support/ScratchRepository.h"
#include "support/ThreadNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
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

// The snapshot of path read on the servers, then through plain hg.
std::pair<RepositorySnapshot, RepositorySnapshot> servedAndPlainSnapshots(const QString& path) {
    CommandServers::setEnabled(true);
    RepositorySnapshot served = MercurialBackend::loadSnapshot(path);
    CommandServers::setEnabled(false);
    return {std::move(served), MercurialBackend::loadSnapshot(path)};
}

// Each file as its state letter, a space and its path.
QStringList listed(const QList<WorkingFile>& files) {
    QStringList lines;
    for (const WorkingFile& file : files)
        lines.append(rawValue(file.state) + QLatin1Char(' ') + file.path);
    return lines;
}

} // namespace

class MercurialServersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }
    void cleanup() {
        test::restoreToolVariables();
        CommandServers::setIdleLimit(std::chrono::minutes(5));
        CommandServers::setUnselectedIdleLimit(std::chrono::seconds(15));
        CommandServers::forgetSelection();
        CommandServers::setEnabled(!test::runsPlainHg());
    }

    // The servers read a snapshot in three lanes, the status in complementary parts; what comes of it is
    // exactly what plain hg's commands one after another give.
    void snapshotOnServersIsPlainHgs() {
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
        const std::optional<pid_t> stopped = CommandServers::serverProcess(repository.path());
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
        const std::optional<pid_t> fresh = CommandServers::serverProcess(repository.path());
        QVERIFY(fresh && *fresh != ended);
    }

    // However few folders the top holds, the parts of the status still cover every file once.
    void fewTopFoldersAreCoveredOnce_data() {
        QTest::addColumn<int>("folders");
        for (const int folders : {0, 1, 2, 3, 4})
            QTest::addRow("%d", folders) << folders;
    }

    void fewTopFoldersAreCoveredOnce() {
        QFETCH(int, folders);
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
        const std::vector<pid_t> servers = CommandServers::serverProcesses(repository.path());
        QVERIFY(!servers.empty());
        QVERIFY(servers.size() <= (snapshot ? size_t(CommandServers::serversPerFolder) : 1U));
        CommandServers::setIdleLimit(std::chrono::milliseconds(100));
        QTRY_VERIFY(CommandServers::serverProcesses(repository.path()).empty());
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
        const std::vector<pid_t> lanes = CommandServers::serverProcesses(left.path());
        QVERIFY(lanes.size() > 1);

        const bool otherSelected = next == QStringLiteral("mercurial");
        if (otherSelected) {
            RepositoryBackend::repositorySelected(other.repository());
            MercurialBackend::loadSnapshot(other.path());
        } else {
            RepositoryBackend::repositorySelected(
                next == QStringLiteral("git") ? std::optional(git.repository()) : std::nullopt);
        }
        QTRY_COMPARE(CommandServers::serverProcesses(left.path()).size(), size_t(1));
        const pid_t kept = CommandServers::serverProcesses(left.path()).front();
        for (const pid_t server : lanes) {
            if (server != kept)
                QTRY_VERIFY(!processExists(server));
        }
        const std::vector<pid_t> selected = CommandServers::serverProcesses(other.path());
        QCOMPARE(selected.size() > 1, otherSelected);

        CommandServers::setUnselectedIdleLimit(std::chrono::milliseconds(200));
        QTRY_VERIFY(CommandServers::serverProcesses(left.path()).empty());
        QTRY_VERIFY(!processExists(kept));
        QCOMPARE(CommandServers::serverProcesses(other.path()), selected);
        // Back in a left repository, its commands find their servers again.
        RepositoryBackend::repositorySelected(left.repository());
        QCOMPARE(MercurialBackend::loadSnapshot(left.path()).files.size(), 12);
        QVERIFY(CommandServers::serverProcesses(left.path()).size() > 1);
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
            QCOMPARE(CommandServers::serverProcesses(visited.back()->path()).size(), size_t(1));
        }
        QTRY_VERIFY(CommandServers::serverProcesses(visited[0]->path()).empty());
        for (int index = 1; index < 4; ++index)
            QCOMPARE(CommandServers::serverProcesses(visited[size_t(index)]->path()).size(), size_t(1));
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

    // An hg that cannot serve still runs every command itself.
    void hgThatCannotServeRunsPlain() {
        const ScratchRepository repository(RepositoryKind::mercurial);
        const QTemporaryDir folder;
        wrapHg(folder, "case \" $* \" in *\" serve \"*) echo no server >&2; exit 3;; esac");
        QCOMPARE(MercurialBackend::loadSnapshot(repository.path()).branch, QStringLiteral("default"));
        QCOMPARE(MercurialBackend::loadSnapshot(repository.path()).branch, QStringLiteral("default"));
        QVERIFY(!CommandServers::serverProcess(repository.path()));
    }
};

QTEST_GUILESS_MAIN(MercurialServersTest)
#include "tst_MercurialServers.moc"
