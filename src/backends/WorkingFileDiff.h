#pragma once

#include "backends/CommandRunner.h"
#include "model/Repository.h"

#include <QFuture>
#include <QString>

#include <functional>

namespace tandril {

// The diff text that shows an untracked file as wholly added, built from the file itself without a tool:
// a four-line header, then every line of the content prefixed with "+". Only a regular file is read; a
// symbolic link shows its target path (it is never followed), and anything else, or content that is not
// UTF-8, shows as "Binary or unreadable file".
QString newFileDiff(const QString& path, const QString& repositoryPath);

// What both backends' working-file diffs share: one cancellable background task that gives an untracked
// file its new-file diff and hands any other file to toolDiff, which runs the tool through
// CommandRunner::runBlocking with the check it is given.
using ToolDiff = std::function<QString(const CommandRunner::CancellationCheck&)>;
QFuture<QString> runWorkingFileDiff(const WorkingFile& file, const QString& repositoryPath,
                                    ToolDiff toolDiff);

} // namespace tandril
