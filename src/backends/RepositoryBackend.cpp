#include "backends/RepositoryBackend.h"

#include "backends/OperationCommands.h"
#include "backends/git/GitBackend.h"
#include "backends/mercurial/MercurialBackend.h"

namespace tandril {
namespace {

using OperationCommands::ToolCommand;

class GitRepositoryBackend final : public RepositoryBackend {
public:
    RepositoryKind kind() const override { return RepositoryKind::git; }

    CommandOutput run(const QStringList& arguments, const std::optional<QString>& directory,
                      const QSet<qint32>& accepted) const override {
        return GitBackend::run(arguments, directory, accepted);
    }
    QString repositoryRoot(const QString& path) const override { return GitBackend::repositoryRoot(path); }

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
        GitBackend::requireUsableBranchName(branch);
        return GitBackend::compareDiff(branch, repositoryPath);
    }

    void commit(const QList<WorkingFile>& files, const QString& summary, const QString& description,
                const std::optional<QString>& user, const QString& repositoryPath) const override {
        GitBackend::commitWorkingFiles(files, summary, description, user, repositoryPath);
    }
    void revert(const QStringList& paths, const QString& repositoryPath) const override {
        GitBackend::discard(paths, repositoryPath);
    }
    void discardAll(const QString& repositoryPath) const override { GitBackend::discardAll(repositoryPath); }
    void stash(const QString& name, const QString& repositoryPath) const override {
        GitBackend::stash(name, repositoryPath);
    }

    void push(const QString& repositoryPath) const override { GitBackend::push(repositoryPath); }
    void switchToBranch(const QString& name, const QString& repositoryPath) const override {
        runWithBranch(OperationCommands::switchToBranch(RepositoryKind::git, name), name, repositoryPath);
    }
    void createBranch(const QString& name, const QString& repositoryPath) const override {
        GitBackend::createBranch(name, repositoryPath);
    }
    void renameBranch(const QString& oldName, const QString& newName,
                      const QString& repositoryPath) const override {
        GitBackend::renameBranch(oldName, newName, repositoryPath);
    }
    void deleteBranch(const QString& name, const QString& repositoryPath) const override {
        GitBackend::deleteBranch(name, repositoryPath);
    }
    void merge(const QString& name, const QString& repositoryPath) const override {
        runWithBranch(OperationCommands::merge(RepositoryKind::git, name), name, repositoryPath);
    }
    // A merge fast-forwards by itself.
    void updateFromBranch(const QString& name, const QString& repositoryPath) const override {
        merge(name, repositoryPath);
    }
    void rebase(const QString& destination, const QString& repositoryPath) const override {
        runWithBranch(OperationCommands::gitRebase(destination), destination, repositoryPath);
    }
    void setRemoteAddress(const QString& address, const QString& repositoryPath) const override {
        GitBackend::setOriginURL(address, repositoryPath);
    }

private:
    void cloneInto(const QString& source, const QString& destination) const override {
        GitBackend::clone(source, destination);
    }

    // Git cannot take "--" before a branch name, so a name it would read as an option is refused before
    // anything runs.
    static void runWithBranch(const ToolCommand& command, const QString& name,
                              const QString& repositoryPath) {
        GitBackend::requireUsableBranchName(name);
        GitBackend::run(command.arguments, repositoryPath, command.accepted);
    }
};

class MercurialRepositoryBackend final : public RepositoryBackend {
public:
    RepositoryKind kind() const override { return RepositoryKind::mercurial; }

    CommandOutput run(const QStringList& arguments, const std::optional<QString>& directory,
                      const QSet<qint32>& accepted) const override {
        return MercurialBackend::run(arguments, directory, accepted);
    }
    QString repositoryRoot(const QString& path) const override {
        return MercurialBackend::repositoryRoot(path);
    }

    // Nothing to keep: hg reads only the newest entries, numbered by the revision numbers it stores.
    RepositorySnapshot loadSnapshot(const QString& repositoryPath, SnapshotReuse&) const override {
        return MercurialBackend::loadSnapshot(repositoryPath);
    }
    QFuture<QString> workingFileDiff(const WorkingFile& file, const QString& repositoryPath) const override {
        return MercurialBackend::workingFileDiff(file, repositoryPath);
    }
    QList<WorkingFile> changesetFiles(const Changeset& changeset,
                                      const QString& repositoryPath) const override {
        return MercurialBackend::changesetFiles(changeset, repositoryPath);
    }
    QByteArray fileContents(const WorkingFile& file, const Changeset& changeset,
                            const QString& repositoryPath) const override {
        return MercurialBackend::fileContents(file, changeset, repositoryPath);
    }
    QString changesetFileDiff(const Changeset& changeset, const WorkingFile& file,
                              const QString& repositoryPath) const override {
        return MercurialBackend::changesetFileDiff(changeset, file, repositoryPath);
    }
    QString compareDiff(const QString& branch, const QString& repositoryPath) const override {
        return MercurialBackend::compareDiff(branch, repositoryPath);
    }

    void commit(const QList<WorkingFile>& files, const QString& summary, const QString& description,
                const std::optional<QString>& user, const QString& repositoryPath) const override {
        MercurialBackend::commitWorkingFiles(files, summary, description, user, repositoryPath);
    }
    void revert(const QStringList& paths, const QString& repositoryPath) const override {
        if (!paths.isEmpty())
            runCommand(OperationCommands::mercurialRevert(paths), repositoryPath);
    }
    void discardAll(const QString& repositoryPath) const override {
        runCommand(OperationCommands::mercurialDiscardAll(), repositoryPath);
    }
    void stash(const QString& name, const QString& repositoryPath) const override {
        MercurialBackend::shelve(name, repositoryPath);
    }

    void push(const QString& repositoryPath) const override {
        runCommand(OperationCommands::mercurialPush(), repositoryPath);
    }
    void switchToBranch(const QString& name, const QString& repositoryPath) const override {
        runCommand(OperationCommands::switchToBranch(RepositoryKind::mercurial, name), repositoryPath);
    }
    void createBranch(const QString& name, const QString& repositoryPath) const override {
        runCommand(OperationCommands::mercurialCreateBookmark(name), repositoryPath);
    }
    void renameBranch(const QString& oldName, const QString& newName,
                      const QString& repositoryPath) const override {
        MercurialBackend::renameBookmark(oldName, newName, repositoryPath);
    }
    void deleteBranch(const QString& name, const QString& repositoryPath) const override {
        runCommand(OperationCommands::mercurialDeleteBookmark(name), repositoryPath);
    }
    void merge(const QString& name, const QString& repositoryPath) const override {
        runCommand(OperationCommands::merge(RepositoryKind::mercurial, name), repositoryPath);
    }
    void updateFromBranch(const QString& name, const QString& repositoryPath) const override {
        MercurialBackend::updateFromBranch(name, repositoryPath);
    }
    void rebase(const QString& destination, const QString& repositoryPath) const override {
        MercurialBackend::rebase(destination, repositoryPath);
    }
    void setRemoteAddress(const QString& address, const QString& repositoryPath) const override {
        MercurialBackend::setDefaultPath(address, repositoryPath);
    }

private:
    void cloneInto(const QString& source, const QString& destination) const override {
        MercurialBackend::clone(source, destination);
    }

    static void runCommand(const ToolCommand& command, const QString& repositoryPath) {
        MercurialBackend::run(command.arguments, repositoryPath, command.accepted);
    }
};

} // namespace

const RepositoryBackend& RepositoryBackend::of(RepositoryKind kind) {
    static const GitRepositoryBackend git;
    static const MercurialRepositoryBackend mercurial;
    if (kind == RepositoryKind::git)
        return git;
    return mercurial;
}

Repository RepositoryBackend::clone(const QString& source, const QString& destination) const {
    cloneInto(source, destination);
    return {repositoryRoot(destination), kind()};
}

} // namespace tandril
