// What the tests of contained hardware faults share.
#pragma once

#include <gtest/gtest.h>

#include "sanitizer_build.h"

// ThreadSanitizer takes over fault signals and does not hand them to the
// guard's handler as the plain run does; the guard is checked in the other
// builds.
#if defined(KEST_UNDER_TSAN)
#define SKIP_UNDER_TSAN() GTEST_SKIP() << "fault signals are ThreadSanitizer's in this build"
#else
#define SKIP_UNDER_TSAN() (void)0
#endif
