#pragma once

#include <QString>

namespace tandril {

// Why the last read of a repository failed, kept until a read of it succeeds: the window says the working
// copy could not be read instead of showing it empty and clean, and the same failure is alerted only once.
struct ReadFailure {
    // The tool's message, as the alert showed it.
    QString message;
    // The repository's folder was gone when the read failed (deleted, moved, an unmounted disk).
    bool folderMissing = false;
    // The read ran out of its time limit: started again, it would only block as long once more.
    bool timedOut = false;

    friend bool operator==(const ReadFailure&, const ReadFailure&) = default;
};

} // namespace tandril
