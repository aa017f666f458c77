#pragma once

// The Git backend: stateless functions that take the repository path with every call. Each concern has
// its own header; this one gathers them.

#include "backends/git/GitBranches.h"
#include "backends/git/GitDiffs.h"
#include "backends/git/GitHistory.h"
#include "backends/git/GitOperations.h"
#include "backends/git/GitRunner.h"
#include "backends/git/GitSnapshot.h"
#include "backends/git/GitStatus.h"
