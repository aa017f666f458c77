#pragma once

#include <QStringList>
#include <QTemporaryDir>

namespace tandril::test {

// While it lives, GIT names a script that records each argument list and then hands it to the real git,
// so that a test sees exactly which commands ran, in which order.
class RecordingGit {
public:
    RecordingGit();
    ~RecordingGit();
    RecordingGit(const RecordingGit&) = delete;
    RecordingGit& operator=(const RecordingGit&) = delete;

    // Every recorded argument list, in order, each with the runner's "--no-pager" in front.
    QList<QStringList> argumentLists() const;
    // The same after "--no-pager", each list joined by spaces (a missing prefix is shown as a line of its
    // own).
    QStringList commands() const;
    // The GIT_INDEX_FILE of each recorded call, in the same order; empty where it was not set.
    QStringList indexFiles() const;

private:
    QString log() const;
    QString indexLog() const;
    QTemporaryDir folder;
};

} // namespace tandril::test
