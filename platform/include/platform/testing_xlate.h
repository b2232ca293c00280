// Colour translations computed per colour, for tests of bitfield sources of
// 16 and 32 bits, which no table can hold. Kept apart from testing_engine.h
// so that only the tests that build one include it.
#pragma once

#include <windows.h>

#include <winddi.h>

#include <cstddef>
#include <functional>

namespace platform::testing {

// A translation whose XLATEOBJ_iXlate answers `translate(colour)`; it has no
// palette. Free it with DeleteXlate.
XLATEOBJ* BuildFunctionXlate(std::function<ULONG(ULONG)> translate, USHORT srcType = PAL_BITFIELDS,
                             USHORT dstType = PAL_RGB);

// Translations of the forms a driver tells apart by probing single channels.
// Results are 0x00RRGGBB with blue lowest, the 16-bit forms widening each
// field to 8 bits by repeating its high bits.
enum class ChannelXlate {
  kRedBlueSwap,        // red and blue exchanged, the fourth byte dropped
  kFourthByteDropped,  // the low three bytes kept
  k555,                // 16-bit x-5-5-5 to 24-bit
  k565,                // 16-bit 5-6-5 to 24-bit
};
XLATEOBJ* BuildChannelXlate(ChannelXlate kind);

// XLATEOBJ_iXlate calls of every translation since the last reset.
std::size_t XlateCallCount();
void ResetXlateCallCount();

}  // namespace platform::testing
