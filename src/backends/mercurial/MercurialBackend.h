#pragma once

// The Mercurial backend: stateless functions that take the repository path with every call. Each concern
// has its own header; this one gathers them.

#include "backends/mercurial/MercurialBookmarks.h"
#include "backends/mercurial/MercurialConfig.h"
#include "backends/mercurial/MercurialDiffs.h"
#include "backends/mercurial/MercurialHistory.h"
#include "backends/mercurial/MercurialOperations.h"
#include "backends/mercurial/MercurialRunner.h"
#include "backends/mercurial/MercurialSnapshot.h"
#include "backends/mercurial/MercurialStatus.h"
