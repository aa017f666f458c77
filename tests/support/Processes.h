#pragma once

#include <QList>

#include <sys/types.h>

namespace tandril::test {

// Whether the process runs; a zombie counts as gone, since whoever it was handed to (init, in a container
// perhaps nobody) may not have waited for it yet.
bool processRuns(pid_t pid);

// The process numbers written in a file one a line, as a script's "echo $$ >> file" notes them.
QList<pid_t> notedProcesses(const QString& path);

} // namespace tandril::test
