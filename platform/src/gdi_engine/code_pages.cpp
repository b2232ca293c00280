// The engine's text services: the current code pages, conversions between
// the ANSI code page and Unicode with byte-counted buffers, and the glyph set
// of a single-byte range of a code page. All of them go through the kernel
// layer's code page tables, so a driver sees the same mapping as
// MultiByteToWideChar does.
#include <windows.h>

#include <winddi.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "../failure_injection.h"

namespace platform::engine {
namespace {

// Bytes of a multibyte string that hold whole characters and fit `room`.
ULONG WholeCharacterBytes(const std::vector<char>& bytes, ULONG room) {
  const UINT acp = GetACP();
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t width = IsDBCSLeadByteEx(acp, static_cast<BYTE>(bytes[at])) ? 2 : 1;
    if (at + width > room || at + width > bytes.size()) break;
    at += width;
  }
  return static_cast<ULONG>(at);
}

}  // namespace
}  // namespace platform::engine

extern "C" {

VOID APIENTRY EngGetCurrentCodePage(PUSHORT OemCodePage, PUSHORT AnsiCodePage) {
  if (OemCodePage != nullptr) *OemCodePage = static_cast<USHORT>(GetOEMCP());
  if (AnsiCodePage != nullptr) *AnsiCodePage = static_cast<USHORT>(GetACP());
}

VOID APIENTRY EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                     PULONG BytesInUnicodeString, PCHAR MultiByteString,
                                     ULONG BytesInMultiByteString) {
  ULONG written = 0;
  if (UnicodeString != nullptr && MultiByteString != nullptr && BytesInMultiByteString != 0 &&
      BytesInMultiByteString <= 0x7FFFFFFF) {
    const int count = static_cast<int>(BytesInMultiByteString);
    const int needed = MultiByteToWideChar(CP_ACP, 0, MultiByteString, count, nullptr, 0);
    if (needed > 0) {
      std::vector<WCHAR> wide(static_cast<std::size_t>(needed));
      MultiByteToWideChar(CP_ACP, 0, MultiByteString, count, wide.data(), needed);
      // What does not fit is cut off, a whole character at a time.
      const std::size_t chars = std::min<std::size_t>(wide.size(), MaxBytesInUnicodeString / sizeof(WCHAR));
      std::copy_n(wide.data(), chars, UnicodeString);
      written = static_cast<ULONG>(chars * sizeof(WCHAR));
    }
  }
  if (BytesInUnicodeString != nullptr) *BytesInUnicodeString = written;
}

VOID APIENTRY EngUnicodeToMultiByteN(PCHAR MultiByteString, ULONG MaxBytesInMultiByteString,
                                     PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                     ULONG BytesInUnicodeString) {
  ULONG written = 0;
  const ULONG chars = BytesInUnicodeString / sizeof(WCHAR);
  if (MultiByteString != nullptr && UnicodeString != nullptr && chars != 0 && chars <= 0x3FFFFFFF) {
    const int count = static_cast<int>(chars);
    const int needed = WideCharToMultiByte(CP_ACP, 0, UnicodeString, count, nullptr, 0, nullptr, nullptr);
    if (needed > 0) {
      std::vector<char> bytes(static_cast<std::size_t>(needed));
      WideCharToMultiByte(CP_ACP, 0, UnicodeString, count, bytes.data(), needed, nullptr, nullptr);
      // A double-byte character that does not fit whole is left out.
      written = platform::engine::WholeCharacterBytes(bytes, MaxBytesInMultiByteString);
      std::copy_n(bytes.data(), written, MultiByteString);
    }
  }
  if (BytesInMultiByteString != nullptr) *BytesInMultiByteString = written;
}

FD_GLYPHSET* APIENTRY EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars) {
  if (platform::ShouldFail("EngComputeGlyphSet")) return nullptr;
  if (nFirstChar < 0 || cChars <= 0 || nFirstChar > 0xFF || cChars > 0x100 - nFirstChar ||
      (nCodePage != CP_ACP && !IsValidCodePage(static_cast<UINT>(nCodePage)))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Each byte that stands for a character on its own becomes a glyph whose
  // handle is the byte; a lead byte of a double-byte page stands for nothing.
  struct Mapped {
    WCHAR unicode;
    HGLYPH glyph;
  };
  std::vector<Mapped> mapped;
  for (INT code = nFirstChar; code < nFirstChar + cChars; ++code) {
    const char byte = static_cast<char>(code);
    WCHAR unicode = 0;
    if (MultiByteToWideChar(static_cast<UINT>(nCodePage), MB_ERR_INVALID_CHARS, &byte, 1, &unicode, 1) == 1)
      mapped.push_back({unicode, static_cast<HGLYPH>(code)});
  }
  // Runs are in Unicode order; when two bytes read as the same character the
  // lower byte keeps it.
  std::stable_sort(mapped.begin(), mapped.end(),
                   [](const Mapped& a, const Mapped& b) { return a.unicode < b.unicode; });
  mapped.erase(std::unique(mapped.begin(), mapped.end(),
                           [](const Mapped& a, const Mapped& b) { return a.unicode == b.unicode; }),
               mapped.end());
  std::vector<WCRUN> runs;
  for (const Mapped& m : mapped) {
    if (runs.empty() || m.unicode != runs.back().wcLow + runs.back().cGlyphs)
      runs.push_back({m.unicode, 0, nullptr});
    ++runs.back().cGlyphs;
  }
  // One block the driver frees with EngFreeMem: the header, the runs, then the
  // handles the runs point into.
  const std::size_t runBytes =
      offsetof(FD_GLYPHSET, awcrun) + std::max<std::size_t>(runs.size(), 1) * sizeof(WCRUN);
  const std::size_t size = runBytes + mapped.size() * sizeof(HGLYPH);
  auto* block = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, static_cast<ULONG>(size), 0));
  if (block == nullptr) return nullptr;
  auto* set = reinterpret_cast<FD_GLYPHSET*>(block);
  auto* handles = reinterpret_cast<HGLYPH*>(block + runBytes);
  set->cjThis = static_cast<ULONG>(size);
  set->flAccel = GS_8BIT_HANDLES;
  set->cGlyphsSupported = static_cast<ULONG>(mapped.size());
  set->cRuns = static_cast<ULONG>(runs.size());
  std::size_t at = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    set->awcrun[r] = runs[r];
    set->awcrun[r].phg = handles + at;
    at += runs[r].cGlyphs;
  }
  for (std::size_t i = 0; i < mapped.size(); ++i) handles[i] = mapped[i].glyph;
  return set;
}

}  // extern "C"
