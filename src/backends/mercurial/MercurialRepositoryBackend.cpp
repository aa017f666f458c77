/*
 * Fits the free functions of this namespace to the RepositoryBackend interface, so that callers
 * drive hg through virtual calls. The adapter holds no data: each method but kind hands its
 * arguments to one free function and returns what that gives. The interface's words are mapped
 * here: a branch to create, rename or delete is a bookmark, and a stash is a shelf. Callers get
 * the one shared adapter from repositoryBackend, while repositorySelected bypasses it and tells
 * the command server pool directly.
 */
#include "backends/mercurial/MercurialRepositoryBackend.h"

#include "backends/mercurial/MercurialBackend.h"
#include "backends/mercurial/MercurialServerPool.h"

namespace tandril::MercurialBackend {
namespace {

class MercurialRepositoryBackend final : public RepositoryBackend {
public:
    RepositoryKind kind() const override { return RepositoryKind::mercurial; }

    // The qualified name matters here and in the methods below: inside the class a bare run would
    // find this member first and call itself without end.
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
    // The one call here that hands back a future instead of a finished result.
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
    // Uncommitted edits are not part of the result, since the comparison ends at the working
    // copy's parent.
    QString compareDiff(const QString& branch, const QString& repositoryPath) const override {
        return MercurialBackend::compareDiff(branch, repositoryPath);
    }

    void addFiles(const QStringList& paths, const QString& repositoryPath) const override {
        MercurialBackend::add(paths, repositoryPath);
    }
    void addIgnorePattern(const QString& pattern, const QString& repositoryPath) const override {
        MercurialBackend::addIgnorePattern(pattern, repositoryPath);
    }
    // Goes to commitWorkingFiles and not to the plain commit, which would neither add untracked
    // files nor mark missing ones removed. An empty list does not mean an empty commit: without
    // paths hg commits every tracked change.
    void commit(const QList<WorkingFile>& files, const QString& summary, const QString& description,
                const std::optional<QString>& user, const QString& repositoryPath) const override {
        MercurialBackend::commitWorkingFiles(files, summary, description, user, repositoryPath);
    }
    // An empty list leaves everything as it is; only discardAll reverts without being given paths.
    void revert(const QStringList& paths, const QString& repositoryPath) const override {
        MercurialBackend::revert(paths, repositoryPath);
    }
    void discardAll(const QString& repositoryPath) const override {
        MercurialBackend::discardAll(repositoryPath);
    }
    void stash(const QString& name, const QString& repositoryPath) const override {
        MercurialBackend::shelve(name, repositoryPath);
    }

    // Only describes the command; running it is up to the caller, unlike push, which runs at once.
    ToolCommand pullCommand() const override { return MercurialBackend::pullCommand(); }
    ToolCommand fetchCommand() const override { return MercurialBackend::fetchCommand(); }
    void push(const QString& repositoryPath) const override { MercurialBackend::push(repositoryPath); }
    void switchToBranch(const QString& name, const QString& repositoryPath) const override {
        MercurialBackend::update(name, repositoryPath);
    }
    // Since this makes a bookmark, deleteBranch and renameBranch work on bookmarks too, and hg
    // refuses them for a named branch. switchToBranch and merge take either kind of name.
    void createBranch(const QString& name, const QString& repositoryPath) const override {
        MercurialBackend::createBookmark(name, repositoryPath);
    }
    void renameBranch(const QString& oldName, const QString& newName,
                      const QString& repositoryPath) const override {
        MercurialBackend::renameBookmark(oldName, newName, repositoryPath);
    }
    void deleteBranch(const QString& name, const QString& repositoryPath) const override {
        MercurialBackend::deleteBookmark(name, repositoryPath);
    }
    void merge(const QString& name, const QString& repositoryPath) const override {
        MercurialBackend::merge(name, repositoryPath);
    }
    // With the working copy at revision 5 and the named head at its descendant 8, this updates to
    // 8; with the head on another line of history it merges, and the result still has to be
    // committed.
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
    // There is no repository yet to run in, so a relative path is resolved against the
    // application's own folder.
    void cloneInto(const QString& source, const QString& destination) const override {
        MercurialBackend::clone(source, destination);
    }
};

} // namespace

// The adapter is built on the first call and lives until the program ends, so callers may keep the
// reference.
const RepositoryBackend& repositoryBackend() {
    static const MercurialRepositoryBackend backend;
    return backend;
}

void repositorySelected(const std::optional<QString>& repositoryPath) {
    CommandServers::select(repositoryPath);
}

} // namespace tandril::MercurialBackend
