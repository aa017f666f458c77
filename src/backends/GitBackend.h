#pragma once

// The Git backend: stateless functions that take the repository path with every call. Each concern has
// its own header; this one gathers them.

#include "backends/GitBranches.h"
#include "backends/GitDiffs.h"
#include "backends/GitHistory.h"
#include "backends/GitOperations.h"
#include "backends/GitRunner.h"
#include "backends/GitSnapshot.h"
#include "backends/GitStatus.h"
