#pragma once

// The Mercurial backend: stateless functions that take the repository path with every call. Each concern
// has its own header; this one gathers them.

#include "backends/MercurialBookmarks.h"
#include "backends/MercurialConfig.h"
#include "backends/MercurialDiffs.h"
#include "backends/MercurialHistory.h"
#include "backends/MercurialOperations.h"
#include "backends/MercurialRunner.h"
#include "backends/MercurialSnapshot.h"
#include "backends/MercurialStatus.h"
