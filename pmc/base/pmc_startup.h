// What kestpmc's start-up makes for the rest of the library.
#pragma once

#include "base/pmc_locks.h"

namespace pmc_startup {

// The lock that guards loading the sockets library; lives from library start-up
// to unloading.
CPmcCriticalSection& SocketsLoaderLock();

}  // namespace pmc_startup
