// Checking a device-font attribute block before anything is built from it.
#include "device_font_block.h"

#include "device_fonts.h"
#include "font_text.h"
#include "le_bytes.h"

namespace {

// The length of a NUL-ended text at `offset` from the base, or false when it
// does not end inside the limit.
bool TextAt(const FontBlock& fb, ULONGLONG offset, DWORD* length) {
  // The 64-bit position cannot wrap, so an offset near the top of the DWORD range fails the limit
  // test at once.
  for (ULONGLONG at = offset; at < fb.limit; ++at) {
    if (fb.base[at] == 0) {
      *length = static_cast<DWORD>(at - offset);
      return true;
    }
  }
  return false;
}

}  // namespace

// Works from the fixed part outwards: each stored offset is proved against the limit before the
// bytes behind it are read. A failure leaves `out` untouched, since the result is built in a local
// and copied last.
bool FONT_ReadBlock(const BYTE* block, DWORD size, FontBlock* out) {
  if (block == nullptr || out == nullptr || size < FONT_BLOCK_MIN_SIZE) return false;
  FontBlock fb{};
  fb.block = block;
  fb.base = block + FONT_BLOCK_BASE;
  fb.size = size;
  fb.limit = size - FONT_BLOCK_BASE;
  fb.charset = block[FONT_AT_CHARSET];
  const WORD weight = LE_ReadWord(block + FONT_AT_WEIGHT);
  fb.weight = weight == 0 || weight > 1000 ? 400 : weight;

  const DWORD names = LE_ReadDword(block + FONT_AT_NAMES);
  if (!TextAt(fb, names, &fb.faceLength)) return false;
  // The family name has no offset of its own; it starts right after the face name's NUL. Names at
  // 100 with a face of 5 bytes put it at 106.
  const ULONGLONG familyAt = static_cast<ULONGLONG>(names) + fb.faceLength + 1;
  if (!TextAt(fb, familyAt, &fb.familyLength)) return false;
  fb.faceName = reinterpret_cast<const CHAR*>(fb.base + names);
  fb.familyName = reinterpret_cast<const CHAR*>(fb.base + familyAt);

  fb.metricsOffset = LE_ReadDword(block + FONT_AT_METRICS);
  if (static_cast<ULONGLONG>(fb.metricsOffset) + FONT_METRICS_SIZE > fb.limit) return false;

  fb.kerningOffset = LE_ReadDword(block + FONT_AT_KERNING);
  if (fb.kerningOffset != 0) {
    // The count word must lie inside before it is read; only then can the table's length, 2 + 4 *
    // count, be checked. Three pairs need 14 bytes.
    if (static_cast<ULONGLONG>(fb.kerningOffset) + 2 > fb.limit) return false;
    fb.kerningCount = LE_ReadWord(fb.base + fb.kerningOffset);
    if (static_cast<ULONGLONG>(fb.kerningOffset) + 2 + 4ull * fb.kerningCount > fb.limit) return false;
  }

  const DWORD idAt = LE_ReadDword(block + FONT_AT_FONT_ID);
  // Offset 0 means no identifier text, and fontId stays 0.
  if (idAt != 0) {
    DWORD idLength = 0;
    if (!TextAt(fb, idAt, &idLength)) return false;
    fb.fontId = FONT_ParseHexId(reinterpret_cast<const CHAR*>(fb.base + idAt), idLength);
  }
  *out = fb;
  return true;
}
