/*
 * Adapts the GitBackend free functions to the RepositoryBackend interface: a call through the
 * interface lands in a short override, which passes its arguments on to the namespace function
 * that does the work. The class has no fields of its own, and what one refresh can reuse from
 * another comes in from the caller. Branch names are checked inside the functions called, except
 * for the comparison, which checks here. A failure thrown below passes through uncaught.
 */
#include "backends/git/GitRepositoryBackend.h"

#include "backends/git/GitBackend.h"

namespace tandril::GitBackend {
namespace {

// The members hide the namespace functions of the same name, so the GitBackend:: qualifier has to
// stay: a bare discardAll(repositoryPath) inside discardAll would call itself without end.
class GitRepositoryBackend final : public RepositoryBackend {
public:
    RepositoryKind kind() const override { return RepositoryKind::git; }

    // Uses the environment for commands that may write, so even a command that only reads can take
    // git's optional locks when it comes through here.
    CommandOutput run(const QStringList& arguments, const std::optional<QString>& directory,
                      const QSet<qint32>& accepted) const override {
        return GitBackend::run(arguments, directory, accepted);
    }
    QString repositoryRoot(const QString& path) const override { return GitBackend::repositoryRoot(path); }

    // Nothing is remembered in this object, so a refresh gains from the last one only when the
    // caller passes the same reuse again.
    RepositorySnapshot loadSnapshot(const QString& repositoryPath, SnapshotReuse& reuse) const override {
        return GitBackend::loadSnapshot(repositoryPath, reuse);
    }
    QFuture<QString> workingFileDiff(const WorkingFile& file, const QString& repositoryPath) const override {
        return GitBackend::workingFileDiff(file, repositoryPath);
    }
    QList<WorkingFile> changesetFiles(const Changeset& changeset,
                                      const QString& repositoryPath) const override {
        return GitBackend::changesetFiles(changeset, repositoryPath);
    }
    QByteArray fileContents(const WorkingFile& file, const Changeset& changeset,
                            const QString& repositoryPath) const override {
        return GitBackend::fileContents(file, changeset, repositoryPath);
    }
    QString changesetFileDiff(const Changeset& changeset, const WorkingFile& file,
                              const QString& repositoryPath) const override {
        return GitBackend::changesetFileDiff(changeset, file, repositoryPath);
    }
    QString compareDiff(const QString& branch, const QString& repositoryPath) const override {
        // A name such as "--stat" throws here, before the comparison starts; the operations that
        // switch, merge or change branches make this check themselves.
        GitBackend::requireUsableBranchName(branch);
        return GitBackend::compareDiff(branch, repositoryPath);
    }

    void addFiles(const QStringList& paths, const QString& repositoryPath) const override {
        GitBackend::add(paths, repositoryPath);
    }
    void addIgnorePattern(const QString& pattern, const QString& repositoryPath) const override {
        GitBackend::addIgnorePattern(pattern, repositoryPath);
    }
    // Takes whole entries, not just paths, because their state decides the steps: untracked ones
    // are added first, then all the paths are committed. With an empty list both steps return
    // without running git.
    void commit(const QList<WorkingFile>& files, const QString& summary, const QString& description,
                const std::optional<QString>& user, const QString& repositoryPath) const override {
        GitBackend::commitWorkingFiles(files, summary, description, user, repositoryPath);
    }
    // Makes no commit, unlike git's own revert: with a.txt in HEAD and b.txt only staged, a.txt
    // gets HEAD's content back and b.txt merely leaves the index.
    void revert(const QStringList& paths, const QString& repositoryPath) const override {
        GitBackend::discard(paths, repositoryPath);
    }
    void discardAll(const QString& repositoryPath) const override { GitBackend::discardAll(repositoryPath); }
    void stash(const QString& name, const QString& repositoryPath) const override {
        GitBackend::stash(name, repositoryPath);
    }

    ToolCommand pullCommand() const override { return GitBackend::pullCommand(); }
    ToolCommand fetchCommand() const override { return GitBackend::fetchCommand(); }
    void push(const QString& repositoryPath) const override { GitBackend::push(repositoryPath); }
    void switchToBranch(const QString& name, const QString& repositoryPath) const override {
        GitBackend::switchToBranch(name, repositoryPath);
    }
    void createBranch(const QString& name, const QString& repositoryPath) const override {
        GitBackend::createBranch(name, repositoryPath);
    }
    void renameBranch(const QString& oldName, const QString& newName,
                      const QString& repositoryPath) const override {
        GitBackend::renameBranch(oldName, newName, repositoryPath);
    }
    // The deletion uses "-D", so commits that are merged nowhere else do not stop it.
    void deleteBranch(const QString& name, const QString& repositoryPath) const override {
        GitBackend::deleteBranch(name, repositoryPath);
    }
    void merge(const QString& name, const QString& repositoryPath) const override {
        GitBackend::merge(name, repositoryPath);
    }
    // A merge fast-forwards by itself.
    void updateFromBranch(const QString& name, const QString& repositoryPath) const override {
        GitBackend::merge(name, repositoryPath);
    }
    void rebase(const QString& destination, const QString& repositoryPath) const override {
        GitBackend::rebase(destination, repositoryPath);
    }
    void setRemoteAddress(const QString& address, const QString& repositoryPath) const override {
        GitBackend::setOriginURL(address, repositoryPath);
    }

private:
    void cloneInto(const QString& source, const QString& destination) const override {
        GitBackend::clone(source, destination);
    }
};

} // namespace

const RepositoryBackend& repositoryBackend() {
    // Built on the first call, once even if several threads arrive together, and kept until the
    // program ends, so callers may hold on to the reference.
    static const GitRepositoryBackend backend;
    return backend;
}

} // namespace tandril::GitBackend
