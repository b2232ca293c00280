// The process-wide glyph sets of the resident fonts: the shared set of the
// 256 codes of the ANSI code page, made at DrvEnableDriver, and the Shift-JIS
// set built once from the resource file's glyph-set resource. One critical
// section guards both, since the engine may query from several threads.
#include <windows.h>

#include <winddi.h>

#include <cstddef>

#include "device_fonts.h"
#include "le_bytes.h"
#include "module_paths.h"

namespace {

// Serves FD_GLYPHSET blocks from a cache that must be initialised before the first query and freed
// after the last. Initialisation makes the lock and the shared set; a query for SHIFTJIS_CHARSET
// parses the resource into a second block on demand, and other charsets get the shared one. The
// cache keeps ownership of both, so a returned pointer is valid only until the cache is freed.
CRITICAL_SECTION g_lock;
bool g_lockReady = false;
FD_GLYPHSET* g_shared = nullptr;
FD_GLYPHSET* g_shiftJis = nullptr;

constexpr ULONG kGlyphSetHeaderSize = 16;  // size, accelerators, supported glyphs, runs
constexpr ULONG kRunSize = 8;      // low character, glyph count, 4 unused bytes

}  // namespace

FD_GLYPHSET* FONT_BuildGlyphSetFromResource(const BYTE* data, ULONG size) {
  if (data == nullptr || size < kGlyphSetHeaderSize) return nullptr;
  const ULONG flAccel = LE_ReadDword(data + 4);
  const ULONG supported = LE_ReadDword(data + 8);
  const ULONG runs = LE_ReadDword(data + 12);
  // Widened to 64 bits so that a huge run count cannot wrap and pass the check.
  if (static_cast<ULONGLONG>(kGlyphSetHeaderSize) + static_cast<ULONGLONG>(runs) * kRunSize > size) return nullptr;
  ULONGLONG glyphs = 0;
  for (ULONG r = 0; r < runs; ++r) glyphs += LE_ReadWord(data + kGlyphSetHeaderSize + r * kRunSize + 2);
  const ULONGLONG handlesAt = kGlyphSetHeaderSize + static_cast<ULONGLONG>(runs) * kRunSize;
  // The run counts must add up to the stated total, since they bound the handle copy below. Two
  // runs of 3 and 5 glyphs put the handles at 32 and need 64 bytes.
  if (glyphs != supported || handlesAt + glyphs * 4 > size) return nullptr;

  // The structure already declares one run, so zero runs still reserve its space.
  const ULONGLONG runBytes = offsetof(FD_GLYPHSET, awcrun) + (runs == 0 ? 1 : runs) * sizeof(WCRUN);
  const ULONGLONG total = runBytes + glyphs * sizeof(HGLYPH);
  if (total > 0x7FFFFFFF) return nullptr;
  auto* block = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, static_cast<ULONG>(total), 0));
  if (block == nullptr) return nullptr;
  auto* set = reinterpret_cast<FD_GLYPHSET*>(block);
  auto* handles = reinterpret_cast<HGLYPH*>(block + runBytes);
  set->cjThis = static_cast<ULONG>(total);
  set->flAccel = flAccel;
  set->cGlyphsSupported = supported;
  set->cRuns = runs;
  const BYTE* source = data + handlesAt;
  ULONG at = 0;
  for (ULONG r = 0; r < runs; ++r) {
    const BYTE* run = data + kGlyphSetHeaderSize + r * kRunSize;
    set->awcrun[r].wcLow = LE_ReadWord(run);
    set->awcrun[r].cGlyphs = LE_ReadWord(run + 2);
    // The handles lie in the same block behind the runs, so one EngFreeMem releases everything.
    set->awcrun[r].phg = set->awcrun[r].cGlyphs == 0 ? nullptr : handles + at;
    for (USHORT g = 0; g < set->awcrun[r].cGlyphs; ++g, ++at) handles[at] = LE_ReadDword(source + at * 4ull);
  }
  return set;
}

BOOL FONT_InitGlyphSetCache() {
  if (g_lockReady) return TRUE;
  if (!InitializeCriticalSectionAndSpinCount(&g_lock, 0)) return FALSE;
  g_shared = EngComputeGlyphSet(0, 0, 256);
  if (g_shared == nullptr) {
    DeleteCriticalSection(&g_lock);
    return FALSE;
  }
  // Set only once both the lock and the shared set exist; after a failure it stays false and
  // initialisation can be tried again.
  g_lockReady = true;
  return TRUE;
}

void FONT_FreeGlyphSetCache() {
  if (!g_lockReady) return;
  EnterCriticalSection(&g_lock);
  if (g_shared != nullptr) EngFreeMem(g_shared);
  if (g_shiftJis != nullptr) EngFreeMem(g_shiftJis);
  g_shared = nullptr;
  g_shiftJis = nullptr;
  LeaveCriticalSection(&g_lock);
  g_lockReady = false;
  DeleteCriticalSection(&g_lock);
}

FD_GLYPHSET* FONT_GetGlyphSet(BYTE charset) {
  if (!g_lockReady) return nullptr;
  EnterCriticalSection(&g_lock);
  FD_GLYPHSET* set = g_shared;
  if (charset == SHIFTJIS_CHARSET) {
    if (g_shiftJis == nullptr) {
      ULONG size = 0;
      const auto* data = static_cast<const BYTE*>(EngFindResource(
          UTIL_GetResourceModule(), FONT_GLYPHSET_RESOURCE_NAME, FONT_GLYPHSET_RESOURCE_TYPE, &size));
      // A missing or malformed resource leaves this null: the caller gets null, not the shared
      // set, and the next query tries again.
      g_shiftJis = FONT_BuildGlyphSetFromResource(data, size);
    }
    set = g_shiftJis;
  }
  LeaveCriticalSection(&g_lock);
  return set;
}
