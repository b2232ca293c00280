// Colour translations computed per colour, for tests of bitfield sources of
// 16 and 32 bits, which no table can hold. Kept apart from testing_engine.h
// so that only the tests that build one include it.
#pragma once

#include <windows.h>

#include <winddi.h>

#include <functional>

namespace platform::testing {

// A translation whose XLATEOBJ_iXlate answers `translate(colour)`; it has no
// palette. Free it with DeleteXlate.
XLATEOBJ* BuildFunctionXlate(std::function<ULONG(ULONG)> translate, USHORT srcType = PAL_BITFIELDS,
                             USHORT dstType = PAL_RGB);

}  // namespace platform::testing
