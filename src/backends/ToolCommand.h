#pragma once

#include <QSet>
#include <QStringList>

namespace tandril {

// A single-command operation: the argument list after the runner's fixed first argument, with the exit
// statuses it accepts. Operands that come from a repository (names, paths) always follow a "--" for
// Mercurial, and its file operands are "path:" patterns, so that no name or file name is read as an option
// or a pattern. Git cannot take "--" before a branch ("checkout -- name" names a file), so the Git lists
// are guarded by the backend's branch-name refusal instead.
struct ToolCommand {
    QStringList arguments;
    QSet<qint32> accepted{0};

    friend bool operator==(const ToolCommand&, const ToolCommand&) = default;
};

} // namespace tandril
