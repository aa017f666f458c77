#pragma once

#include "model/Repository.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tandril::test {

// Seals the test process once: a temporary HOME, no system or global Git configuration beyond the test's
// own, HGRCPATH of its own, no other GIT_* or HG* variable, a fixed identity, TZ=UTC and LC_ALL=C.
// Children started by the code under test inherit it.
void sealEnvironment();
// GIT and HG unset, as the seal leaves them, for tests that point either at a script of their own.
void restoreToolVariables();
// The Mercurial tests run twice: once with the command servers, once (TANDRIL_TEST_PLAIN_HG set) with every
// hg command a plain child process.
bool runsPlainHg();
// The sealed HOME folder.
QString sealedHome();

// Writes a whole file anew; throws std::runtime_error when it cannot.
void writeFile(const QString& path, const QByteArray& content);

// The text in single quotes for a shell script, each quote in it closed, escaped and reopened.
QByteArray shellQuoted(const QString& text);

// Runs a real tool in a folder and returns its standard output; throws std::runtime_error with the
// tool's output when it exits non-zero (Qt Test reports that as a failure).
QByteArray runTool(const QString& program, const QStringList& arguments, const QString& directory,
                   const QByteArray& input = {});

// A real Git or Mercurial repository in its own temporary folder, removed with the value.
class ScratchRepository {
public:
    // initialise: false gives an empty folder (for clones and detection tests).
    explicit ScratchRepository(RepositoryKind kind, bool initialise = true);

    RepositoryKind kind() const { return repositoryKind; }
    QString path() const;
    Repository repository() const { return {path(), repositoryKind}; }
    QString filePath(const QString& relative) const;

    void write(const QString& relative, const QByteArray& content) const;
    QByteArray read(const QString& relative) const;
    void remove(const QString& relative) const;

    // The repository's own tool, run in its folder.
    QByteArray tool(const QStringList& arguments) const;
    QByteArray git(const QStringList& arguments) const {
        return runTool(QStringLiteral("git"), arguments, path());
    }
    QByteArray hg(const QStringList& arguments) const {
        return runTool(QStringLiteral("hg"), arguments, path());
    }

    // Adds everything and records it; returns the new node.
    QString commitAll(const QString& message) const;

    // Commits the files' contents on a new branch (git) or bookmark (hg) of that name, which starts at the
    // working copy's commit, and brings the working copy back to that commit (and git's branch); returns
    // the new node.
    QString commitOnBranch(const QString& name, const QMap<QString, QByteArray>& files) const;

private:
    RepositoryKind repositoryKind;
    std::unique_ptr<QTemporaryDir> folder;
};

} // namespace tandril::test
