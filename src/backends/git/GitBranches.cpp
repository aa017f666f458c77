/*
 * Reads branches and remotes by running read-only git commands and parsing their output; nothing
 * is kept between calls. loadBranches lists the local branches and the remote ones once each, then
 * has parseBranchLine turn each local line into a Bookmark and work out whether it needs a push. A
 * branch without an upstream is matched to remote branches by name, and isCurrentBranchPublished
 * uses the same matching. The text "detached" stands for a HEAD on no branch, and callers of
 * currentBranch compare with it.
 */
#include "backends/git/GitBranches.h"

#include "backends/git/GitRunner.h"

#include "model/Text.h"

namespace tandril::GitBackend {
namespace {

const QString detached = QStringLiteral("detached");

QStringList remoteBranchNames(const QString& path) {
    const CommandOutput output =
        runReadOnly({QStringLiteral("for-each-ref"), QStringLiteral("--format=%(refname:short)"),
                     QStringLiteral("refs/remotes")},
                    path);
    return listingLines(utf8OrEmpty(output.stdout));
}

// Commits of the branch that its counterpart lacks. "--end-of-options" keeps a remote named like an
// option ("-x") from being read as one.
bool hasCommitsMissingFrom(const QString& counterpart, const QString& branch, const QString& path) {
    // The range counts what the local branch reaches and the counterpart does not. Spelling out
    // "refs/heads/" keeps a tag of the same name from being taken for the branch.
    const CommandOutput output = runReadOnly({QStringLiteral("rev-list"), QStringLiteral("--count"),
                                              QStringLiteral("--end-of-options"),
                                              counterpart + QStringLiteral("..refs/heads/") + branch},
                                             path);
    // Output that is no number counts as 0, so the branch then does not ask for a push.
    return parseInteger(utf8OrEmpty(output.stdout).trimmed()).value_or(0) > 0;
}

// The character before the match must be a slash: for "topic", "origin/topic" has it at 12 - 5 - 1
// = 6, while "origin/mytopic" has "y" at 8 and is refused. The size test comes first because equal
// lengths would give the index -1.
bool endsWithBranch(const QString& remoteBranch, const QString& branch) {
    return remoteBranch.size() > branch.size() && remoteBranch.endsWith(branch) &&
           remoteBranch[remoteBranch.size() - branch.size() - 1] == u'/';
}

} // namespace

QList<Bookmark> loadBranches(const QString& path) {
    const CommandOutput listing = runReadOnly(
        {QStringLiteral("for-each-ref"),
         QStringLiteral("--format=%(refname:short)%09%(objectname)%09%(HEAD)%09%(committerdate:unix)"
                        "%09%(upstream:short)%09%(upstream:track)"),
         QStringLiteral("refs/heads")},
        path);
    const QString text = utf8OrEmpty(listing.stdout);
    const QStringList remoteBranches = remoteBranchNames(path);
    QList<Bookmark> branches;
    for (const QString& line : listingLines(text)) {
        if (std::optional<Bookmark> branch = parseBranchLine(line, remoteBranches, path))
            branches.append(std::move(*branch));
    }
    const QString current = currentBranch(path);
    // The listing holds only refs that exist, so an unborn branch is missing from it although
    // currentBranch names it. It is added before sorting, to take its place in the order, with an
    // empty commit and no date.
    const bool listed = std::any_of(branches.begin(), branches.end(),
                                    [&](const Bookmark& branch) { return branch.name == current; });
    // HEAD names a branch that has no commit yet.
    if (current != detached && !listed)
        branches.append({current, 0, QString(), true, std::nullopt, true});
    sortBranches(branches);
    return branches;
}

std::optional<Bookmark> parseBranchLine(QStringView line, const QStringList& remoteBranches,
                                        const QString& path) {
    const QList<QStringView> fields = line.split(u'\t');
    // Empty fields are kept by the split, so a branch without upstream still gives six; fewer
    // means the line is not one of the listing's.
    if (fields.size() < 6)
        return std::nullopt;
    Bookmark branch;
    branch.name = fields[0].toString();
    if (!fields[4].isEmpty()) {
        // With an upstream, git's tracking text decides: "[ahead 1, behind 3]" and "[gone]" (the
        // upstream ref no longer exists) need a push, "[behind 3]" and an empty text do not.
        branch.needsPush = fields[5].contains(u"ahead") || fields[5].contains(u"gone");
    } else if (const std::optional<QString> counterpart = remoteCounterpart(branch.name, remoteBranches)) {
        branch.needsPush = hasCommitsMissingFrom(*counterpart, branch.name, path);
    } else {
        // No remote has a branch of this name, so all of it is still unpublished.
        branch.needsPush = true;
    }
    branch.node = fields[1].toString();
    branch.active = fields[2] == u"*";
    branch.revision = 0;
    branch.date = parseUnixTime(fields[3]);
    return branch;
}

QStringList remoteBranchesMatching(const QStringList& remoteBranches, const QString& branch) {
    QStringList matching;
    for (const QString& remoteBranch : remoteBranches) {
        if (endsWithBranch(remoteBranch, branch))
            matching.append(remoteBranch);
    }
    return matching;
}

std::optional<QString> remoteCounterpart(const QString& branch, const QStringList& remoteBranches) {
    const QStringList matching = remoteBranchesMatching(remoteBranches, branch);
    if (matching.isEmpty())
        return std::nullopt;
    const QString origin = QStringLiteral("origin/") + branch;
    // For "topic", the list "backup/topic", "origin/topic" gives "origin/topic"; without the
    // second it gives "backup/topic".
    return matching.contains(origin) ? origin : matching.first();
}

QString currentBranch(const QString& path) {
    // symbolic-ref reads the name HEAD holds without looking up a commit, which is why an unborn
    // branch works. With "--quiet" a detached HEAD is exit status 1 and no output, so 1 must be
    // accepted here.
    const CommandOutput output = runReadOnly({QStringLiteral("symbolic-ref"), QStringLiteral("--quiet"),
                                              QStringLiteral("--short"), QStringLiteral("HEAD")},
                                             path, {0, 1});
    const QString name = utf8OrEmpty(output.stdout).trimmed();
    return name.isEmpty() ? detached : name;
}

QMap<QString, QString> loadRemotes(const QString& path) {
    const CommandOutput listing = runReadOnly({QStringLiteral("remote")}, path);
    QMap<QString, QString> remotes;
    for (const QString& name : listingLines(utf8OrEmpty(listing.stdout))) {
        // "--" keeps a remote named like an option ("-x") from being read as one.
        const CommandOutput url = runReadOnly(
            {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("--"), name}, path);
        const QString address = utf8OrEmpty(url.stdout).trimmed();
        // Every view of the remotes shows the address as stored here, so its password never reaches them.
        if (!address.isEmpty())
            remotes.insert(name, maskURLPasswords(address));
    }
    // This follows the loop so that origin's address, already masked, is the one under "default"
    // even when a remote has that name itself.
    const auto origin = remotes.constFind(QStringLiteral("origin"));
    if (origin != remotes.constEnd())
        remotes.insert(QStringLiteral("default"), *origin);
    return remotes;
}

QString defaultBranch(const QString& path, const QList<Bookmark>& bookmarks, const QString& currentBranch) {
    const CommandOutput output =
        runReadOnly({QStringLiteral("symbolic-ref"), QStringLiteral("--quiet"), QStringLiteral("--short"),
                     QStringLiteral("refs/remotes/origin/HEAD")},
                    path, {0, 1});
    // "origin/main" gives "main". When origin's HEAD is not set the output is empty, and
    // SkipEmptyParts then leaves no piece at all; without it one empty piece would be returned as
    // the branch name.
    const QStringList pieces = utf8OrEmpty(output.stdout).trimmed().split(u'/', Qt::SkipEmptyParts);
    if (!pieces.isEmpty())
        return pieces.last();
    const auto named = [&](const QString& name) {
        return std::any_of(bookmarks.begin(), bookmarks.end(),
                           [&](const Bookmark& b) { return b.name == name; });
    };
    for (const QString& name : {QStringLiteral("main"), QStringLiteral("master")}) {
        if (named(name))
            return name;
    }
    // "detached" is no branch, so it must not be returned as the default one.
    if (currentBranch != detached)
        return currentBranch;
    return bookmarks.isEmpty() ? QStringLiteral("main") : bookmarks.first().name;
}

bool isCurrentBranchPublished(const QString& path) {
    const QString current = currentBranch(path);
    if (current == detached)
        return true;
    // Status 128 is how git reports that there is no upstream, an expected answer here. The remote
    // branches are listed only in that case.
    const CommandOutput upstream =
        runReadOnly({QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"),
                     QStringLiteral("--symbolic-full-name"), QStringLiteral("@{upstream}")},
                    path, {0, 128});
    if (upstream.status == 0)
        return true;
    return !remoteBranchesMatching(remoteBranchNames(path), current).isEmpty();
}

} // namespace tandril::GitBackend
