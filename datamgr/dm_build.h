// What differs between the three builds of the data manager, which compile the
// same sources: kestdm (64-bit, wide texts), kestdm32 (32-bit, wide texts, the
// same blocks) and kestdma (32-bit, single-byte texts, byte-packed blocks).
// KEST_DM_32BIT selects the 32-bit value area, KEST_DM_ANSI the ANSI layout;
// the Linux build compiles both 32-bit configurations as 64-bit test libraries,
// so every width here is the build's own, not the compiler's.
#pragma once

#include <windows.h>

#include <cstddef>

#include "setting_names.h"
#include "settings_ids.h"

#if defined(KEST_DM_ANSI) && !defined(KEST_DM_32BIT)
#error "the ANSI data manager is a 32-bit build"
#endif

// The caller's value area of dma_GetValue: one pointer-width word of the build.
#ifdef KEST_DM_32BIT
typedef DWORD DM_VALUE_WORD;
#else
typedef ULONG_PTR DM_VALUE_WORD;
#endif

#ifdef KEST_DM_ANSI
// dma_GetValue delivers sizes as 16-bit values.
typedef WORD DM_SIZE_WORD;
// One character of a stored text.
typedef CHAR DM_TCHAR;
constexpr bool DM_ANSI_BUILD = true;
// Block 1 starts right behind the byte-packed block 0.
constexpr DWORD DM_DEVMODE_SIZE = 935;
constexpr DWORD DM_EXTENSION_SIZE = 1974;
constexpr DWORD DM_PRINTER_SETTINGS_SIZE = 2963;
constexpr DWORD DM_FONT_SIZE = 50;
// Block-0 places some settings share or mirror.
constexpr DWORD DM_PRINT_QUALITY_OFFSET = 58;
constexpr DWORD DM_Y_RESOLUTION_OFFSET = 64;
constexpr DWORD DM_WATERMARK_ESCAPEMENT_OFFSET = 380;
constexpr DWORD DM_WATERMARK_ORIENTATION_OFFSET = 382;
constexpr DWORD DM_SECOND_FONT_ORIENTATION_OFFSET = 545;
#else
typedef DWORD DM_SIZE_WORD;
typedef WCHAR DM_TCHAR;
constexpr bool DM_ANSI_BUILD = false;
constexpr DWORD DM_DEVMODE_SIZE = DMA_DEVMODE_SIZE;
constexpr DWORD DM_EXTENSION_SIZE = DMA_EXTENSION_SIZE;
constexpr DWORD DM_PRINTER_SETTINGS_SIZE = DMA_PRINTER_SETTINGS_SIZE;
constexpr DWORD DM_FONT_SIZE = DMA_FONT_RECORD_SIZE;
constexpr DWORD DM_PRINT_QUALITY_OFFSET = offsetof(DEVMODEW, dmPrintQuality);
constexpr DWORD DM_Y_RESOLUTION_OFFSET = offsetof(DEVMODEW, dmYResolution);
constexpr DWORD DM_WATERMARK_ESCAPEMENT_OFFSET = DMA_WATERMARK_FONT_OFFSET + offsetof(LOGFONTW, lfEscapement);
constexpr DWORD DM_WATERMARK_ORIENTATION_OFFSET = DMA_WATERMARK_FONT_OFFSET + offsetof(LOGFONTW, lfOrientation);
constexpr DWORD DM_SECOND_FONT_ORIENTATION_OFFSET = DMA_SECOND_FONT_OFFSET + offsetof(LOGFONTW, lfOrientation);
#endif

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(DM_VALUE_WORD) == sizeof(ULONG_PTR), "the value area is one pointer-width word");
#endif
#ifdef KEST_DM_32BIT
static_assert(sizeof(DM_VALUE_WORD) == 4);
#endif

// The identifier table of this build.
inline const DmaIdRange* DM_IdTable() {
  return DM_ANSI_BUILD ? g_DmaIdRangesAnsi : g_DmaIdRanges;
}

// Width of a value of the given type in this build: the stored width of a
// fixed-size value, what dma_SetValue demands as its size and what
// dma_GetValue clears in the value area. The ANSI build keeps type 10 and the
// whole-word flags in 16 bits and delivers the flags of the flag words as
// 16-bit values. 0 for a type without a width.
constexpr DWORD DM_TypeWidth(WORD wType) {
  switch (wType) {
    case DMA_TYPE_FLAG:
    case DMA_TYPE_INT:
      return DM_ANSI_BUILD ? 2 : 4;
    case DMA_TYPE_TEXT:
    case DMA_TYPE_FONT:
      return sizeof(DM_VALUE_WORD);
    default:
      return SETID_TypeWidth(wType);
  }
}

#if defined(KEST_DM_ANSI) && (defined(UNICODE) || defined(_UNICODE))
#error "the ANSI data manager is built without UNICODE"
#endif
