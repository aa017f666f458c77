#pragma once

// The Mercurial backend: stateless functions that take the repository path with every call. Each concern
// has its own header; this one gathers them.

#include "backends/MercurialConfig.h"
#include "backends/MercurialRunner.h"
