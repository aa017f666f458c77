#pragma once

// The Git backend: stateless functions that take the repository path with every call. Each concern has
// its own header; this one gathers them.

#include "backends/GitDiffs.h"
#include "backends/GitRunner.h"
