// One DeviceFontEntry from a device-font attribute block: the widths by code,
// the width table over a copy of the block, the IFIMETRICS the engine shows
// to applications (with its strings and FONTSIM), and the kerning pairs.
#include <windows.h>

#include <winddi.h>

#include <cstring>

#include "device_font_block.h"
#include "device_fonts.h"
#include "font_text.h"
#include "le_bytes.h"

namespace {

// A fixed start keeps the string offsets independent of the size of IFIMETRICS; the assertion
// below guards against the structure growing into the strings.
constexpr DWORD kIfiStringsAt = 192;  // the strings follow the fixed part
constexpr DWORD kFontSimSize = 12;     // FONTSIM's three 32-bit offsets
constexpr DWORD kFontDiffSize = 20;
constexpr DWORD kNameChars = 32;

static_assert(sizeof(IFIMETRICS) <= kIfiStringsAt);
static_assert(sizeof(FONTSIM) == kFontSimSize);
static_assert(sizeof(FONTDIFF) == kFontDiffSize);
static_assert(sizeof(FD_KERNINGPAIR) == 6);

// Rounds up to a multiple of `unit`: 13 by 4 gives 16, and 12 stays 12.
DWORD Round(DWORD value, DWORD unit) {
  return (value + unit - 1) / unit * unit;
}

// The cast restores the sign of a little-endian word, so 0xFFB0 reads as -80.
SHORT Metric(const BYTE* metrics, DWORD at) {
  return static_cast<SHORT>(LE_ReadWord(metrics + at));
}

// Base flags of every resident font, and what fixed pitch adds.
constexpr ULONG kInfoBase = FM_INFO_RIGHT_HANDED | FM_INFO_NOT_CONTIGUOUS | FM_INFO_ARB_XFORMS;
constexpr ULONG kInfoFixed = FM_INFO_OPTICALLY_FIXED_PITCH | FM_INFO_CONSTANT_WIDTH;

// `family` is the high nibble of the block's pitch and family byte. The weight has already been
// brought into 1 to 1000 by FONT_ReadBlock, so weight / 100 + 1 fits the byte: 400 gives 5, 1000
// gives 11.
void FillPanose(PANOSE* panose, WORD weight, bool fixed, BYTE family) {
  *panose = PANOSE{};
  panose->bWeight = static_cast<BYTE>(weight / 100 + 1);
  panose->bProportion = fixed ? 9 : 0;
  switch (family) {
    case 0:
    case 1:
      break;
    case 2:
      panose->bSerifStyle = 11;
      break;
    case 3:
      // Replaces the proportion set above, even the 9 of a fixed-pitch font.
      panose->bProportion = 3;
      break;
    case 4:
      panose->bFamilyType = 3;
      break;
    case 5:
      panose->bFamilyType = 4;
      break;
    default:
      panose->bFamilyType = 1;
      panose->bSerifStyle = 1;
      break;
  }
}

// Writes FONTSIM and its three FONTDIFF records as one run of 72 bytes, the records at 12, 32 and
// 52 from the start of FONTSIM. The base values come from `ifi`, so its weight, selection flags,
// widths, caret and PANOSE must be filled before this is called.
void FillSimulations(IFIMETRICS* ifi, BYTE* fontSim) {
  FONTSIM sim{};
  sim.dpBold = kFontSimSize;
  sim.dpItalic = kFontSimSize + kFontDiffSize;
  sim.dpBoldItalic = kFontSimSize + 2 * kFontDiffSize;
  std::memcpy(fontSim, &sim, sizeof sim);

  FONTDIFF base{};
  base.bWeight = ifi->panose.bWeight;
  base.usWinWeight = ifi->usWinWeight;
  base.fsSelection = ifi->fsSelection;
  base.fwdAveCharWidth = ifi->fwdAveCharWidth;
  base.fwdMaxCharInc = ifi->fwdMaxCharInc;
  base.ptlCaret = ifi->ptlCaret;
  // Simulated bold adds 300 to the Windows weight and one unit to both widths: a 400 font is shown
  // as 700.
  FONTDIFF bold = base;
  bold.bWeight = static_cast<BYTE>(bold.bWeight + 1);
  bold.usWinWeight = static_cast<USHORT>(bold.usWinWeight + 300);
  bold.fwdAveCharWidth = static_cast<FWORD>(bold.fwdAveCharWidth + 1);
  bold.fwdMaxCharInc = static_cast<FWORD>(bold.fwdMaxCharInc + 1);
  bold.fsSelection |= FM_SEL_BOLD;
  FONTDIFF italic = base;
  italic.fsSelection |= FM_SEL_ITALIC;
  italic.ptlCaret = {1, 3};
  // Starts from bold, not from the base, so it keeps the heavier weight and the wider advance and
  // adds only the slant.
  FONTDIFF boldItalic = bold;
  boldItalic.fsSelection |= FM_SEL_ITALIC;
  boldItalic.ptlCaret = {1, 3};
  std::memcpy(fontSim + sim.dpBold, &bold, sizeof bold);
  std::memcpy(fontSim + sim.dpItalic, &italic, sizeof italic);
  std::memcpy(fontSim + sim.dpBoldItalic, &boldItalic, sizeof boldItalic);
}

// The lowest and highest character of the 256 bytes in code page 1252.
void CodePageRange(WCHAR* lowest, WCHAR* highest) {
  *lowest = 0xFFFF;
  *highest = 0;
  // The bounds start crossed over, so the first converted byte sets both. Byte 0 gives the lowest,
  // 0, and the trademark sign at 0x99 gives the highest, 0x2122.
  for (INT code = 0; code < 256; ++code) {
    const CHAR byte = static_cast<CHAR>(code);
    WCHAR wide = 0;
    if (MultiByteToWideChar(1252, 0, &byte, 1, &wide, 1) != 1) continue;
    if (wide < *lowest) *lowest = wide;
    if (wide > *highest) *highest = wide;
  }
}

// Converts one byte through code page 1252, 0x80 to 0x20AC for example; a failed conversion gives
// 0.
WCHAR Convert1252(BYTE code) {
  const CHAR byte = static_cast<CHAR>(code);
  WCHAR wide = 0;
  return MultiByteToWideChar(1252, 0, &byte, 1, &wide, 1) == 1 ? wide : 0;
}

// Fills the IFIMETRICS inside the entry. It needs the entry zeroed, its offsets set, the metrics
// copied and the widths filled, since the average may be computed from charWidths. The name
// lengths must be the ones the block was sized with, or the strings and simulations would overrun
// their room.
void FillIfi(DeviceFontEntry* entry, const FontBlock& fb, const WCHAR* face, DWORD faceChars,
             const WCHAR* family, DWORD familyChars) {
  const BYTE* block = fb.block;
  const BYTE* metrics = entry->metrics;
  auto* ifi = reinterpret_cast<IFIMETRICS*>(reinterpret_cast<BYTE*>(entry) + entry->ifiOffset);
  BYTE* strings = reinterpret_cast<BYTE*>(ifi);

  const DWORD faceBytes = Round((faceChars + 1) * sizeof(WCHAR), 4);
  const DWORD familyBytes = Round((familyChars + 1) * sizeof(WCHAR), 4);
  // Offsets count from the start of the IFIMETRICS. With two names of 5 characters each string
  // takes 12 bytes: face at 192, family at 204, FONTSIM at 216, and cjThis is 288, the same sum
  // FONT_BuildDeviceFontEntry allocates.
  ifi->dpwszFaceName = kIfiStringsAt;
  ifi->dpwszFamilyName = static_cast<PTRDIFF>(kIfiStringsAt + faceBytes);
  // Style and unique name point at the family name's terminating zero, so both read as empty
  // strings without taking room.
  ifi->dpwszStyleName = static_cast<PTRDIFF>(kIfiStringsAt + faceBytes + familyChars * sizeof(WCHAR));
  ifi->dpwszUniqueName = ifi->dpwszStyleName;
  ifi->dpFontSim = static_cast<PTRDIFF>(kIfiStringsAt + faceBytes + familyBytes);
  ifi->cjThis = static_cast<ULONG>(ifi->dpFontSim) + kFontSimSize + 3 * kFontDiffSize;
  // Only the characters are copied; the terminators are the zeros of the fresh allocation.
  std::memcpy(strings + ifi->dpwszFaceName, face, faceChars * sizeof(WCHAR));
  std::memcpy(strings + ifi->dpwszFamilyName, family, familyChars * sizeof(WCHAR));

  const BYTE charset = fb.charset;
  const BYTE pitchFamily = block[FONT_AT_PITCH_FAMILY];
  // In the block a low nibble of 0 stands for fixed pitch, so the nibble is translated to
  // FIXED_PITCH or VARIABLE_PITCH and not passed on.
  const bool fixed = (pitchFamily & 0x0F) == 0;
  const bool dbcs = FONT_IsDbcsCharset(charset);
  ifi->jWinCharSet = charset;
  ifi->jWinPitchAndFamily = static_cast<BYTE>((pitchFamily & 0xF0) | (fixed ? FIXED_PITCH : VARIABLE_PITCH));
  ifi->usWinWeight = fb.weight;
  ifi->flInfo = kInfoBase;
  if (fixed) {
    ifi->flInfo |= kInfoFixed;
    // A double-byte font mixes half-width and full-width characters, so it cannot claim one
    // constant width even when its pitch is fixed.
    if (dbcs) {
      ifi->flInfo &= ~static_cast<ULONG>(FM_INFO_CONSTANT_WIDTH);
      ifi->flInfo |= FM_INFO_DBCS_FIXED_PITCH | FM_INFO_OPTICALLY_FIXED_PITCH;
    }
  }
  if (block[FONT_AT_UNDERSCORED] != 0) ifi->fsSelection |= FM_SEL_UNDERSCORE;
  if (block[FONT_AT_STRUCK_OUT] != 0) ifi->fsSelection |= FM_SEL_STRIKEOUT;
  ifi->fsType = FM_NO_EMBEDDING;
  ifi->fwdUnitsPerEm = 1000;
  ifi->fwdLowestPPEm = Metric(metrics, FONT_M_LOWEST_SIZE);

  const INT ascender = static_cast<SHORT>(LE_ReadWord(block + FONT_AT_ASCENDER));
  const INT descenderBase = static_cast<SHORT>(LE_ReadWord(block + FONT_AT_DESCENDER_BASE));
  const INT lineGapBase = static_cast<SHORT>(LE_ReadWord(block + FONT_AT_LINE_GAP_BASE));
  // Ascender 850, descender base 50 and line gap base 120 give a descender of 200 and a line gap
  // of 70; a negative gap becomes 0. The Windows descender is stored positive, the Mac and
  // typographic ones negative.
  const INT descender = descenderBase - ascender + 1000;
  const INT lineGap = lineGapBase - descenderBase < 0 ? 0 : lineGapBase - descenderBase;
  ifi->fwdWinAscender = ifi->fwdMacAscender = ifi->fwdTypoAscender = static_cast<FWORD>(ascender);
  ifi->fwdWinDescender = static_cast<FWORD>(descender);
  ifi->fwdMacDescender = ifi->fwdTypoDescender = static_cast<FWORD>(-descender);
  ifi->fwdMacLineGap = ifi->fwdTypoLineGap = static_cast<FWORD>(lineGap);

  const BYTE first = block[FONT_AT_FIRST_CODE];
  const BYTE last = block[FONT_AT_LAST_CODE];
  INT average = LE_ReadWord(block + FONT_AT_AVERAGE_WIDTH);
  // Without a stored average, the mean of the widths from first to last code is taken, rounded to
  // nearest: a sum of 2002 over 4 codes gives (2002 + 2) / 4 = 501. An empty range, last below
  // first, falls back to the maximum width and avoids a division by zero.
  if (average == 0) {
    const INT n = last >= first ? last - first + 1 : 0;
    LONGLONG sum = 0;
    for (INT code = first; code <= last; ++code) sum += entry->charWidths[code];
    average = n > 0 ? static_cast<INT>((sum + n / 2) / n) : LE_ReadWord(block + FONT_AT_MAXIMUM_WIDTH);
  }
  INT maximum = LE_ReadWord(block + FONT_AT_MAXIMUM_WIDTH);
  // Keeps the maximum from falling below the average, whichever way the average was obtained.
  if (maximum < average) maximum = average;
  ifi->fwdAveCharWidth = static_cast<FWORD>(average);
  ifi->fwdMaxCharInc = static_cast<FWORD>(maximum);
  ifi->fwdCapHeight = Metric(metrics, FONT_M_CAP_HEIGHT);
  ifi->fwdXHeight = Metric(metrics, FONT_M_X_HEIGHT);
  ifi->fwdSubscriptYSize = Metric(metrics, FONT_M_SUBSCRIPT_SIZE);
  ifi->fwdSubscriptYOffset = Metric(metrics, FONT_M_SUBSCRIPT_Y);
  ifi->fwdSuperscriptYSize = Metric(metrics, FONT_M_SUPERSCRIPT_SIZE);
  ifi->fwdSuperscriptYOffset = Metric(metrics, FONT_M_SUPERSCRIPT_Y);
  const INT underscore = Metric(metrics, FONT_M_UNDERSCORE_SIZE);
  ifi->fwdUnderscoreSize = static_cast<FWORD>(underscore);
  // Half the thickness below the baseline: a size of 50 gives -25.
  ifi->fwdUnderscorePosition = static_cast<FWORD>(-(underscore / 2));
  ifi->fwdStrikeoutSize = Metric(metrics, FONT_M_STRIKEOUT_SIZE);
  const INT strikeout = Metric(metrics, FONT_M_STRIKEOUT_BASE);
  // The divisor changes above 880: 880 gives 440, while 884 gives 221.
  ifi->fwdStrikeoutPosition = static_cast<FWORD>(strikeout > 880 ? strikeout / 4 : strikeout / 2);

  ifi->chFirstChar = first;
  ifi->chLastChar = last;
  // The block stores both characters relative to the first code: first code 32 and a stored 31
  // make 63, the question mark.
  ifi->chDefaultChar = static_cast<BYTE>(first + block[FONT_AT_DEFAULT_CHAR]);
  ifi->chBreakChar = static_cast<BYTE>(first + block[FONT_AT_BREAK_CHAR]);
  // Shift-JIS gets fixed values: 0xA5 is the half-width katakana middle dot, U+FF65 in Unicode,
  // and the range ends at the full-width yen sign, U+FFE5.
  if (charset == SHIFTJIS_CHARSET) {
    ifi->chDefaultChar = 0xA5;
    ifi->chBreakChar = 0x20;
    ifi->wcDefaultChar = 0xFF65;
    ifi->wcBreakChar = 0x20;
    ifi->wcFirstChar = 0;
    ifi->wcLastChar = 0xFFE5;
  } else {
    ifi->wcDefaultChar = Convert1252(ifi->chDefaultChar);
    ifi->wcBreakChar = Convert1252(ifi->chBreakChar);
    CodePageRange(&ifi->wcFirstChar, &ifi->wcLastChar);
  }
  const INT italicAngle = Metric(metrics, FONT_M_ITALIC_ANGLE);
  ifi->lItalicAngle = italicAngle;
  ifi->ptlBaseline = {1, 0};
  ifi->ptlAspect = {LE_ReadWord(block + FONT_AT_ASPECT_X), LE_ReadWord(block + FONT_AT_ASPECT_Y)};
  // A slanted font gets a caret of 1 across to 2 up, an upright one a vertical caret.
  // FillSimulations copies this for bold and replaces it with 1 to 3 for the italics.
  ifi->ptlCaret = italicAngle != 0 ? POINTL{1, 2} : POINTL{0, 1};
  // Left, top, right, bottom with y upwards, so the bottom is the negative descender. It reads
  // fields assigned above and must stay after them.
  ifi->rclFontBox = {0, ifi->fwdTypoAscender, ifi->fwdMaxCharInc, ifi->fwdTypoDescender};
  std::memcpy(ifi->achVendId, "Unkn", 4);
  ifi->cKerningPairs = fb.kerningCount;
  // PANOSE comes before the simulations, which copy its weight.
  FillPanose(&ifi->panose, fb.weight, fixed, static_cast<BYTE>(pitchFamily >> 4));
  FillSimulations(ifi, strings + ifi->dpFontSim);
}

// Turns the block's 4-byte pairs, two character codes and a signed word, into 6-byte
// FD_KERNINGPAIRs. The codes go through the font's own code page: in a Western font the bytes 41
// 56 B0 FF become A, V and -80.
void FillKerning(DeviceFontEntry* entry, const FontBlock& fb) {
  if (fb.kerningCount == 0) return;
  const UINT codePage = FONT_CodePageOfCharset(fb.charset);
  auto* pairs = reinterpret_cast<BYTE*>(entry) + entry->kernOffset;
  // Skips the count word, which FONT_ReadBlock has already read.
  const BYTE* source = fb.base + fb.kerningOffset + 2;
  for (DWORD i = 0; i < fb.kerningCount; ++i, source += 4) {
    FD_KERNINGPAIR pair{};
    const CHAR codes[2] = {static_cast<CHAR>(source[0]), static_cast<CHAR>(source[1])};
    MultiByteToWideChar(codePage, 0, &codes[0], 1, &pair.wcFirst, 1);
    MultiByteToWideChar(codePage, 0, &codes[1], 1, &pair.wcSecond, 1);
    pair.fwdKern = static_cast<FWORD>(LE_ReadWord(source + 2));
    std::memcpy(pairs + i * sizeof pair, &pair, sizeof pair);
  }
  // The zero pair that ends the array is already zero.
}

// Gives every code a width, so that users of charWidths need no check for gaps. The width table
// must have been opened on the entry first.
void FillWidths(DeviceFontEntry* entry, const FontBlock& fb) {
  WidthTable* table = &entry->widths;
  WORD maximum = LE_ReadWord(fb.block + FONT_AT_MAXIMUM_WIDTH);
  if (table->directOffset == 0) {
    // Without a direct table the maximum serves for all codes. In a double-byte font it is halved
    // for the single-byte codes: 1000 becomes 500.
    if (FONT_IsDbcsCharset(fb.charset)) maximum = static_cast<WORD>(maximum / 2);
    for (WORD& width : entry->charWidths) width = maximum;
    return;
  }
  entry->hasWidthTable = 1;
  // The default character is stored relative to the first code, as in FillIfi.
  const DWORD defaultCode = static_cast<DWORD>(table->firstCode) + fb.block[FONT_AT_DEFAULT_CHAR];
  const INT fallback = FONT_GetCharWidth(table, defaultCode);
  // All slots first get the default character's width, or the maximum if that has none; the loop
  // then overwrites the codes with a width of their own. A negative answer means no width.
  for (WORD& width : entry->charWidths) width = static_cast<WORD>(fallback >= 0 ? fallback : maximum);
  // The table's last code may exceed a byte, so the loop also stops at the end of the array.
  for (DWORD code = table->firstCode; code <= table->lastCode && code < 256; ++code) {
    const INT width = FONT_GetCharWidth(table, code);
    if (width >= 0) entry->charWidths[code] = static_cast<WORD>(width);
  }
}

}  // namespace

// The result points into the entry's own allocation: it lives as long as the entry and must not be
// freed by itself.
IFIMETRICS* FONT_EntryIfi(DeviceFontEntry* entry) {
  return entry == nullptr ? nullptr
                          : reinterpret_cast<IFIMETRICS*>(reinterpret_cast<BYTE*>(entry) + entry->ifiOffset);
}

FD_KERNINGPAIR* FONT_EntryKerning(DeviceFontEntry* entry) {
  // An offset of 0 marks a font without pairs, so callers get null and not an empty array.
  if (entry == nullptr || entry->kernOffset == 0) return nullptr;
  return reinterpret_cast<FD_KERNINGPAIR*>(reinterpret_cast<BYTE*>(entry) + entry->kernOffset);
}

const BYTE* FONT_EntryRecord(const DeviceFontEntry* entry) {
  return entry == nullptr ? nullptr : reinterpret_cast<const BYTE*>(entry) + entry->recordOffset;
}

// Builds the entry as one heap block: the structure, IFIMETRICS with strings and simulations,
// kerning pairs, then a copy of the attribute block, each part starting at a multiple of 8. The
// caller owns the result and releases it with a single HeapFree on the same heap. Null means a
// missing heap, a rejected block, a total beyond 0x7FFFFFFF or no memory.
DeviceFontEntry* FONT_BuildDeviceFontEntry(HANDLE heap, const BYTE* block, DWORD size) {
  FontBlock fb;
  if (heap == nullptr || !FONT_ReadBlock(block, size, &fb)) return nullptr;
  const UINT codePage = FONT_CodePageOfCharset(fb.charset);
  WCHAR face[kNameChars + 1];
  WCHAR family[kNameChars + 1];
  const DWORD faceChars = FONT_WidenName(codePage, fb.faceName, fb.faceLength, face, kNameChars + 1);
  const DWORD familyChars = FONT_WidenName(codePage, fb.familyName, fb.familyLength, family, kNameChars + 1);

  const DWORD ifiSize = kIfiStringsAt + Round((faceChars + 1) * sizeof(WCHAR), 4) +
                        Round((familyChars + 1) * sizeof(WCHAR), 4) + kFontSimSize + 3 * kFontDiffSize;
  // One pair more than the font has, for the zero pair that ends the array: 3 pairs take 24 bytes.
  const DWORD kernSize = fb.kerningCount == 0 ? 0 : (fb.kerningCount + 1) * sizeof(FD_KERNINGPAIR);
  const DWORD ifiOffset = Round(sizeof(DeviceFontEntry), 8);
  const DWORD kernOffset = Round(ifiOffset + ifiSize, 8);
  const DWORD recordOffset = Round(kernOffset + kernSize, 8);
  // Added in 64 bits, because `size` comes from the caller and could wrap a DWORD sum past the
  // check below.
  const ULONGLONG total = static_cast<ULONGLONG>(recordOffset) + size;
  if (total > 0x7FFFFFFF) return nullptr;

  // The zeroing is relied on: string terminators, the closing kerning pair and flags that are only
  // OR-ed in are not written anywhere else.
  auto* entry = static_cast<DeviceFontEntry*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, static_cast<SIZE_T>(total)));
  if (entry == nullptr) return nullptr;
  entry->version = FONT_ENTRY_VERSION;
  entry->totalSize = static_cast<DWORD>(total);
  entry->ifiOffset = ifiOffset;
  entry->ifiSize = ifiSize;
  entry->kernOffset = kernSize == 0 ? 0 : kernOffset;
  entry->kernSize = kernSize;
  entry->recordOffset = recordOffset;
  entry->recordSize = size;
  entry->fontId = fb.fontId;
  std::memcpy(entry->metrics, fb.base + fb.metricsOffset, FONT_METRICS_SIZE);
  BYTE* copy = reinterpret_cast<BYTE*>(entry) + recordOffset;
  std::memcpy(copy, block, size);
  // The table is opened over the copy, so the entry does not depend on the caller's block
  // afterwards. The limit counts from FONT_BLOCK_BASE, like the offsets.
  FONT_OpenWidthTable(copy, &entry->widths, size - FONT_BLOCK_BASE);

  // Only block and base move to the copy; the name pointers still lead into the caller's block,
  // and the fill functions do not use them.
  FontBlock copied = fb;
  copied.block = copy;
  copied.base = copy + FONT_BLOCK_BASE;
  // Widths go first, because FillIfi may average them.
  FillWidths(entry, copied);
  FillIfi(entry, copied, face, faceChars, family, familyChars);
  FillKerning(entry, copied);
  return entry;
}
