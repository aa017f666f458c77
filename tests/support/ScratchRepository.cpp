/*
 * Gives tests real Git and Mercurial repositories inside a sealed process environment. Sealing
 * changes this process's own variables, which child processes inherit, and happens once, on the
 * first call from a repository, a tool run or a request for the home folder. The repository
 * methods build paths from the canonical root and run their commands through one function, which
 * turns a failing tool into an exception, so a sequence of commands stops at the first one that
 * fails.
 */
#include "support/ScratchRepository.h"

#include "support/MercurialServersSeam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <stdexcept>

namespace tandril::test {
namespace {

// Created on first use and kept until the process exits, since HOME points into it for the rest of
// the run.
QTemporaryDir& homeFolder() {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tandril-test-home-XXXXXX"));
    return folder;
}

} // namespace

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(content);
}

// For example, it's becomes 'it'\''s'.
QByteArray shellQuoted(const QString& text) {
    return "'" + text.toUtf8().replace("'", "'\\''") + "'";
}

void sealEnvironment() {
    static bool sealed = false;
    if (sealed)
        return;
    sealed = true;
    const QString home = homeFolder().path();
    // Git by default refuses the file protocol when it clones submodules, so it is allowed here
    // for repositories that refer to each other by local path.
    writeFile(home + QStringLiteral("/.gitconfig"),
              "[user]\n\tname = Test User\n\temail = test@example.com\n"
              "[init]\n\tdefaultBranch = main\n[advice]\n\tdetachedHead = false\n"
              "[protocol \"file\"]\n\tallow = always\n[commit]\n\tgpgsign = false\n");
    writeFile(home + QStringLiteral("/.hgrc"), "[ui]\nusername = Test User <test@example.com>\n");
    // Whatever Git or Mercurial state the caller runs in stays outside: git sets GIT_INDEX_FILE for its
    // hooks, and with it the test repositories' files would be staged into the caller's index.
    for (const QString& name : QProcessEnvironment::systemEnvironment().keys()) {
        // This sweep has to run before the variables below are set, because GIT_CONFIG_GLOBAL, the
        // GIT dates and HGRCPATH match the same prefixes and would be removed again.
        if (name == QLatin1String("GIT") || name.startsWith(QLatin1String("GIT_")) ||
            name.startsWith(QLatin1String("HG")))
            qunsetenv(name.toLocal8Bit().constData());
    }
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("GIT_CONFIG_GLOBAL", (home + QStringLiteral("/.gitconfig")).toUtf8());
    qputenv("HGRCPATH", (home + QStringLiteral("/.hgrc")).toUtf8());
    qputenv("HGPLAIN", "1");
    // With the dates and the identity fixed, the same content, message and parents give the same
    // Git commit hash in every run.
    qputenv("GIT_AUTHOR_DATE", "2026-01-02T03:04:05Z");
    qputenv("GIT_COMMITTER_DATE", "2026-01-02T03:04:05Z");
    qputenv("TZ", "UTC");
    qputenv("LC_ALL", "C");
    restoreToolVariables();
    // The second run of the Mercurial tests runs every command through plain hg.
    MercurialServersSeam::setEnabled(!runsPlainHg());
    QStandardPaths::setTestModeEnabled(true);
}

void restoreToolVariables() {
    qunsetenv("GIT");
    qunsetenv("HG");
}

bool runsPlainHg() {
    // Being set is enough, even to an empty value.
    return qEnvironmentVariableIsSet("TANDRIL_TEST_PLAIN_HG");
}

QString sealedHome() {
    sealEnvironment();
    return homeFolder().path();
}

// Blocks without a time limit until the tool exits. Standard error is used only in the message of
// a failure; on success it is dropped.
QByteArray runTool(const QString& program, const QStringList& arguments, const QString& directory,
                   const QByteArray& input) {
    sealEnvironment();
    QProcess process;
    process.setWorkingDirectory(directory);
    process.setProgram(QStandardPaths::findExecutable(program));
    process.setArguments(arguments);
    process.start();
    if (!process.waitForStarted(-1))
        throw std::runtime_error("cannot start " + program.toStdString());
    process.write(input);
    // Ends the tool's standard input, so a tool that reads to the end of its input does not wait
    // for more.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QByteArray output = process.readAllStandardOutput();
    // The exit status is checked as well, since the exit code means nothing after a crash.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw std::runtime_error(
            (program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))).toStdString() +
            " failed: " + process.readAllStandardError().toStdString() + output.toStdString());
    }
    return output;
}

ScratchRepository::ScratchRepository(RepositoryKind kind, bool initialise)
    : repositoryKind(kind) {
    sealEnvironment();
    // The folder has to exist before git or hg runs, as both take their working directory from it.
    folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tandril-scratch-XXXXXX"));
    if (!folder->isValid())
        throw std::runtime_error("cannot create a scratch folder");
    if (!initialise)
        return;
    if (kind == RepositoryKind::git)
        git({QStringLiteral("init"), QStringLiteral("--quiet")});
    else
        hg({QStringLiteral("init")});
}

QString ScratchRepository::path() const {
    // Tools report the canonical root; so does the fixture, so that paths compare equal.
    return QFileInfo(folder->path()).canonicalFilePath();
}

QString ScratchRepository::filePath(const QString& relative) const {
    // Appended, never through QDir::filePath, which takes a name beginning with ":" for a resource path.
    return path() + QLatin1Char('/') + relative;
}

void ScratchRepository::write(const QString& relative, const QByteArray& content) const {
    const QString target = filePath(relative);
    // Missing parent folders are made first: writing "a/b/c.txt" creates "a/b".
    QDir().mkpath(QFileInfo(target).absolutePath());
    writeFile(target, content);
}

QByteArray ScratchRepository::read(const QString& relative) const {
    QFile file(filePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + relative.toStdString());
    return file.readAll();
}

// A folder goes with everything in it. A path that does not exist is no error, and the results of
// the removal are not checked.
void ScratchRepository::remove(const QString& relative) const {
    const QFileInfo info(filePath(relative));
    if (info.isDir())
        QDir(info.filePath()).removeRecursively();
    else
        QFile::remove(info.filePath());
}

QByteArray ScratchRepository::tool(const QStringList& arguments) const {
    return repositoryKind == RepositoryKind::git ? git(arguments) : hg(arguments);
}

// With nothing changed, Git still records a commit because of --allow-empty, whereas hg commit
// exits with 1 and so makes this throw.
QString ScratchRepository::commitAll(const QString& message) const {
    if (repositoryKind == RepositoryKind::git) {
        git({QStringLiteral("add"), QStringLiteral("-A")});
        git({QStringLiteral("commit"), QStringLiteral("--quiet"), QStringLiteral("--allow-empty"),
             QStringLiteral("-m"), message});
        return QString::fromUtf8(git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")})).trimmed();
    }
    // hg commit leaves untracked files out, so addremove first registers new files as added and
    // missing ones as removed.
    hg({QStringLiteral("addremove"), QStringLiteral("--quiet")});
    hg({QStringLiteral("commit"), QStringLiteral("-m"), message});
    // The template prints the bare node without a line feed, so nothing needs trimming, unlike the
    // output of rev-parse.
    return QString::fromUtf8(hg({QStringLiteral("log"), QStringLiteral("-r"), QStringLiteral("."),
                                 QStringLiteral("-T"), QStringLiteral("{node}")}));
}

// In Git the working copy must be on a branch that already has a commit: --show-current prints
// nothing for a detached HEAD, and a branch without commits cannot be checked out again. Mercurial
// returns by node instead, so it needs no bookmark at the start.
QString ScratchRepository::commitOnBranch(const QString& name, const QMap<QString, QByteArray>& files) const {
    const bool isGit = repositoryKind == RepositoryKind::git;
    const QString start =
        isGit ? QString::fromUtf8(git({QStringLiteral("branch"), QStringLiteral("--show-current")})).trimmed()
              : QString::fromUtf8(hg({QStringLiteral("log"), QStringLiteral("-r"), QStringLiteral("."),
                                      QStringLiteral("-T"), QStringLiteral("{node}")}));
    if (isGit)
        git({QStringLiteral("checkout"), QStringLiteral("--quiet"), QStringLiteral("-b"), name});
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        write(file.key(), file.value());
    // The branch name serves as the commit message too.
    const QString node = commitAll(name);
    if (isGit) {
        git({QStringLiteral("checkout"), QStringLiteral("--quiet"), start});
    } else {
        // Set after the commit, so that it names the new node. The update to an explicit revision
        // then moves only the working copy and leaves the bookmark there.
        hg({QStringLiteral("bookmark"), name});
        hg({QStringLiteral("update"), QStringLiteral("--quiet"), QStringLiteral("--rev"), start});
    }
    return node;
}

} // namespace tandril::test
