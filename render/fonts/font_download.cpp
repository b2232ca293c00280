// Soft-font download: the page's list of downloaded fonts, their headers, the
// character records of TrueType and bitmap glyphs, and their removal.

#include "fonts/font_download.h"

#include <cstring>

#include "device_record.h"
#include "model_db/model_db.h"
#include "pclxl/xl_operators.h"
#include "pclxl/xl_state_cache.h"
#include "setting_names.h"
#include "utilities.h"

namespace {

// Tags of the two TrueType header lists, sorted as a table directory needs.
constexpr DWORD kHeaderTagsShort[] = {TT_Tag('c', 'v', 't', ' '), TT_Tag('f', 'p', 'g', 'm'),
                                      TT_Tag('g', 'd', 'i', 'r'), TT_Tag('h', 'e', 'a', 'd'),
                                      TT_Tag('m', 'a', 'x', 'p'), TT_Tag('p', 'r', 'e', 'p')};
// Adds hhea and hmtx to the short list. With the short list, each character record carries its own
// bearing and advance instead, so the list and the record class must be chosen together.
constexpr DWORD kHeaderTagsLong[] = {TT_Tag('c', 'v', 't', ' '), TT_Tag('f', 'p', 'g', 'm'),
                                     TT_Tag('g', 'd', 'i', 'r'), TT_Tag('h', 'e', 'a', 'd'),
                                     TT_Tag('h', 'h', 'e', 'a'), TT_Tag('h', 'm', 't', 'x'),
                                     TT_Tag('m', 'a', 'x', 'p'), TT_Tag('p', 'r', 'e', 'p')};
constexpr DWORD kTagGdir = TT_Tag('g', 'd', 'i', 'r');

// Eight bytes of format header, the two-byte segment identifier and the four-byte segment size.
constexpr DWORD kFontHeaderFixed = 14;  // bytes before the segment's data
// A two-byte identifier of 0xFFFF and a four-byte size of zero.
constexpr DWORD kNullSegment = 6;
constexpr WORD kReadPieceMax = 0xFFFF;
// One slot for every value a WORD can hold, so a glyph value indexes codeOfGlyph without a range
// check.
constexpr DWORD kGlyphValues = 0x10000;
// 14 fixed bytes, 4 bytes of resolution data and the 6-byte null segment.
constexpr BYTE kBitmapHeaderSize = 24;
// Character-record header sizes.
constexpr DWORD kClass0Header = 6;
// The class 0 header plus two 16-bit fields, bearing and advance.
constexpr DWORD kClass1Header = 10;
constexpr DWORD kBitmapCharHeader = 10;
// Largest bitmap character record accepted from the engine.
constexpr DWORD kBitmapRecordMax = 0x1000000;

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
DWORD DlPadded(DWORD length) { return (length + 3) & ~static_cast<DWORD>(3); }

// Stops at FONT_NAME_BYTES, so a name that fills its space needs no NUL to be measured.
DWORD DlNameLength(const CHAR* name) {
  DWORD n = 0;
  while (n < FONT_NAME_BYTES && name[n] != 0) ++n;
  return n;
}

// May read index FONT_NAME_BYTES itself, so both buffers must hold one byte more than the longest
// name.
bool DlSameName(const CHAR* a, const CHAR* b) {
  for (DWORD i = 0; i <= FONT_NAME_BYTES; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

// The code-to-glyph table: the array inside the font, or the separate block once `large` is set.
WORD* DlTable(DownloadedFont* font) { return font->large ? font->largeGlyphs : font->glyphs; }

// Also serves half-built fonts, whose tables may still be null. It leaves the list alone, so a
// listed font must be unlinked first.
void DlFree(DownloadedFont* font) {
  if (font->largeGlyphs != nullptr) GlobalFree(font->largeGlyphs);
  if (font->codeOfGlyph != nullptr) GlobalFree(font->codeOfGlyph);
  GlobalFree(font);
}

// Only writes the removal to the output. Callers drop the font from the list with DlUnlink after
// this succeeds, so the list keeps matching what was written.
INT DlWriteRemove(DeviceRecord* pdev, DownloadedFont* font) {
  return XL_RemoveFont(pdev, static_cast<WORD>(DlNameLength(font->name)), reinterpret_cast<const BYTE*>(font->name));
}

// Unlinks a font from the list and frees it.
void DlUnlink(DeviceRecord* pdev, DownloadedFont* font) {
  // Walking the links rather than the nodes lets the head be removed like any other entry.
  DownloadedFont** link = &pdev->downloadedFonts.head;
  while (*link != nullptr && *link != font) link = &(*link)->next;
  // A font that is not on the list is neither freed nor counted off.
  if (*link == nullptr) return;
  *link = font->next;
  --pdev->downloadedFonts.count;
  DlFree(font);
}

// The piece length is a WORD, so a long header goes out in several reads: 70000 bytes become 65535
// and then 4465. Returns 0 only when the begin, every piece and the end succeed.
INT DlWriteHeader(DeviceRecord* pdev, const CHAR* name, const BYTE* header, DWORD size) {
  if (XL_BeginFontHeader(pdev, static_cast<WORD>(DlNameLength(name)), reinterpret_cast<const BYTE*>(name)) != 0) {
    return -1;
  }
  for (DWORD at = 0; at < size;) {
    const WORD piece = static_cast<WORD>(size - at > kReadPieceMax ? kReadPieceMax : size - at);
    if (XL_ReadFontHeader(pdev, piece, header + at) != 0) return -1;
    at += piece;
  }
  return XL_EndFontHeader(pdev);
}

// Without a main database the long header is used.
bool DlShortHeader(DeviceRecord* pdev) {
  if (pdev->mainDatabase == nullptr) return false;
  return (DDD_GetPropertyValue(pdev->mainDatabase, FONT_PROPERTY_DOWNLOAD, sizeof(DWORD), 0) &
          FONT_SHORT_HEADER_BIT) != 0;
}

// A growable buffer for one character record at a time.
class DlRecordBuffer {
 public:
  DlRecordBuffer() = default;
  ~DlRecordBuffer() {
    if (bytes_ != nullptr) GlobalFree(bytes_);
  }
  DlRecordBuffer(const DlRecordBuffer&) = delete;
  DlRecordBuffer& operator=(const DlRecordBuffer&) = delete;
  // Returns room for `size` bytes, which the buffer still owns. Growing frees the old block first,
  // so earlier contents are lost and earlier pointers die; a record must be written out before the
  // next call.
  BYTE* Take(DWORD size) {
    if (size > capacity_) {
      if (bytes_ != nullptr) GlobalFree(bytes_);
      // Cleared before the allocation, so that after a failure the buffer counts as empty and a
      // later call allocates again.
      capacity_ = 0;
      bytes_ = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, size));
      if (bytes_ == nullptr) return nullptr;
      capacity_ = size;
    }
    return bytes_;
  }

 private:
  BYTE* bytes_ = nullptr;
  DWORD capacity_ = 0;
};

// One TrueType character record.
INT DlSendTrueTypeGlyph(DeviceRecord* pdev, const TrueTypeTables* tables, BOOL shortHeader, WORD glyph, WORD code,
                        DlRecordBuffer* buffer) {
  const BYTE* data = nullptr;
  DWORD length = 0;
  TT_GlyphData(tables, glyph, &data, &length);
  const DWORD header = shortHeader ? kClass1Header : kClass0Header;
  // The record's length field is 16 bits: a longer outline goes out empty.
  if (length > 0xFFFF + 2 - header) length = 0;
  const DWORD size = header + length;
  BYTE* record = buffer->Take(size);
  if (record == nullptr) return -1;
  record[0] = 1;
  record[1] = shortHeader ? 1 : 0;
  // The length field leaves out the two bytes before it. A 100-byte outline in class 0 gives a
  // size of 106 and a field of 104; the longest outline that fits is 65531 bytes.
  TT_PutBe16(record + 2, static_cast<WORD>(size - 2));
  if (shortHeader) {
    WORD advance = 0;
    SHORT bearing = 0;
    TT_GlyphMetrics(tables, glyph, &advance, &bearing);
    TT_PutBe16(record + 4, static_cast<WORD>(bearing));
    TT_PutBe16(record + 6, advance);
    TT_PutBe16(record + 8, glyph);
  } else {
    TT_PutBe16(record + 4, glyph);
  }
  for (DWORD i = 0; i < length; ++i) record[header + i] = data[i];
  return XL_ReadChar(pdev, code, size, record);
}

// What DlSendComponent needs, passed through the walker's untyped context pointer. It shares the
// caller's buffer, which is free again once the composite glyph itself has been written.
struct DlComponentSend {
  DeviceRecord* pdev;
  const TrueTypeTables* tables;
  BOOL shortHeader;
  DlRecordBuffer* buffer;
};

// Sends one part of a composite glyph under TT_COMPONENT_CODE instead of a code of its own. The
// part is not entered in the font's tables, so if the text later uses that glyph directly it is
// sent again with a real code.
INT DlSendComponent(void* context, WORD glyph) {
  auto* send = static_cast<DlComponentSend*>(context);
  return DlSendTrueTypeGlyph(send->pdev, send->tables, send->shortHeader, glyph, TT_COMPONENT_CODE, send->buffer) != 0
             ? -1
             : 0;
}

// The glyph bits the engine renders for a glyph position.
GLYPHBITS* DlGlyphBits(FONTOBJ* pfo, GLYPHPOS* position) {
  // Bits already attached to the position are used as they are; otherwise the engine is asked for
  // this one glyph.
  if (position->pgdf != nullptr && position->pgdf->pgb != nullptr) return position->pgdf->pgb;
  HGLYPH handle = position->hg;
  PVOID glyph = nullptr;
  if (pfo == nullptr || FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &handle, &glyph) != 1 || glyph == nullptr) {
    return nullptr;
  }
  // Can still be null, which the caller treats as a failure.
  return static_cast<GLYPHDATA*>(glyph)->gdf.pgb;
}

// One bitmap character record, grown for simulated bold before Windows XP.
INT DlSendBitmapGlyph(DeviceRecord* pdev, GLYPHBITS* bits, FontBoldGrowth grow, WORD code, DlRecordBuffer* buffer) {
  const LONG width = bits->sizlBitmap.cx;
  const LONG height = bits->sizlBitmap.cy;
  // The sizes are signed; a negative one would turn into a huge stride or row count in the
  // unsigned arithmetic below.
  if (width < 0 || height < 0) return -1;
  const LONG grownWidth = width + grow.left + grow.right;
  const LONG grownHeight = height + grow.top + grow.bottom;
  // Both dimensions are written as 16-bit fields.
  if (grownWidth > 0xFFFF || grownHeight > 0xFFFF) return -1;
  // Rows are packed to whole bytes, and growth can lengthen them: a 16-pixel row takes 2 bytes,
  // but grown to 18 pixels it takes 3. Source and target therefore need separate strides.
  const DWORD sourceStride = (static_cast<DWORD>(width) + 7) / 8;
  const DWORD stride = (static_cast<DWORD>(grownWidth) + 7) / 8;
  const ULONGLONG dataSize = static_cast<ULONGLONG>(stride) * static_cast<DWORD>(grownHeight);
  // The dimension check alone is not enough: 65535 by 65535 pixels passes it but needs 8192 *
  // 65535 bytes.
  if (dataSize > kBitmapRecordMax) return -1;
  const DWORD size = kBitmapCharHeader + static_cast<DWORD>(dataSize);
  BYTE* record = buffer->Take(size);
  if (record == nullptr) return -1;
  record[0] = 0;
  record[1] = 0;
  // Growth to the left and top moves the bitmap's corner outwards, and the vertical offset changes
  // sign. An origin of (3, -20) with a growth of 1 on each side is written as 2 and 21.
  TT_PutBe16(record + 2, static_cast<WORD>(static_cast<SHORT>(bits->ptlOrigin.x - grow.left)));
  TT_PutBe16(record + 4, static_cast<WORD>(static_cast<SHORT>(grow.top - bits->ptlOrigin.y)));
  TT_PutBe16(record + 6, static_cast<WORD>(grownWidth));
  TT_PutBe16(record + 8, static_cast<WORD>(grownHeight));
  BYTE* out = record + kBitmapCharHeader;
  const bool grows = grow.left + grow.right + grow.top + grow.bottom != 0;
  // Without growth the two strides are equal, so the rows can be copied in one run.
  if (!grows) {
    for (DWORD i = 0; i < dataSize; ++i) out[i] = bits->aj[i];
    return XL_ReadChar(pdev, code, size, record);
  }
  // The buffer is reused and never cleared on allocation, while the loop below only sets bits.
  for (DWORD i = 0; i < dataSize; ++i) out[i] = 0;
  const LONG spanX = grow.left + grow.right;
  const LONG spanY = grow.top + grow.bottom;
  for (LONG dy = 0; dy <= spanY; ++dy) {
    for (LONG dx = 0; dx <= spanX; ++dx) {
      // Stamps the glyph only at offsets on the rim of the growth rectangle. With spans of 2 by 2
      // that is eight of the nine offsets, leaving out (1, 1); with spans of 1 by 1 it is all
      // four.
      if (dx != 0 && dx != spanX && dy != 0 && dy != spanY) continue;
      for (LONG y = 0; y < height; ++y) {
        const BYTE* source = bits->aj + static_cast<DWORD>(y) * sourceStride;
        BYTE* target = out + static_cast<DWORD>(y + dy) * stride;
        for (LONG x = 0; x < width; ++x) {
          // The leftmost pixel is the high bit: x = 10 is tested in byte 1 with mask 0x20.
          if ((source[x >> 3] & (0x80 >> (x & 7))) == 0) continue;
          const LONG tx = x + dx;
          target[tx >> 3] = static_cast<BYTE>(target[tx >> 3] | (0x80 >> (tx & 7)));
        }
      }
    }
  }
  return XL_ReadChar(pdev, code, size, record);
}

// Appends the face's ANSI text, whole characters only, leaving room for
// `reserve` bytes of suffixes.
DWORD DlPutFace(LPCWSTR face, DWORD reserve, CHAR* out) {
  DWORD used = 0;
  // Holding back the suffix bytes here means a long face is cut rather than the suffixes that tell
  // fonts apart.
  const DWORD limit = FONT_NAME_BYTES - reserve;
  for (DWORD i = 0; face != nullptr && face[i] != 0; ++i) {
    CHAR bytes[8] = {};
    ULONG written = 0;
    // One character is converted at a time, so the cut cannot fall inside a multibyte character.
    WCHAR one[2] = {face[i], 0};
    EngUnicodeToMultiByteN(bytes, sizeof bytes, &written, one, sizeof(WCHAR));
    if (written == 0 || used + written > limit) break;
    for (ULONG k = 0; k < written; ++k) out[used++] = bytes[k];
  }
  return used;
}

// Writes no NUL; the name ends properly because callers start from a zeroed record.
void DlAppend(CHAR* out, DWORD* used, const CHAR* text) {
  while (*text != 0 && *used < FONT_NAME_BYTES) out[(*used)++] = *text++;
}

// Writes the lowest `digits` hex digits, highest first: 0x1F in four digits is 001F.
void DlAppendHex(CHAR* out, DWORD* used, DWORD value, int digits) {
  static const CHAR kHexDigits[] = "0123456789ABCDEF";
  for (int d = digits - 1; d >= 0 && *used < FONT_NAME_BYTES; --d) out[(*used)++] = kHexDigits[(value >> (4 * d)) & 0xF];
}

// The exact bit pattern, so 12.0 gives 0x41400000 and any difference in value gives a different
// name.
DWORD DlFloatBits(FLOAT value) {
  DWORD bits = 0;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

// Forgets the list without freeing its fonts or writing removals. A list that still owns fonts
// must go through FONT_RemoveDownloadedFonts instead.
void FONT_ResetDownloadState(DeviceRecord* pdev) {
  if (pdev == nullptr) return;
  pdev->downloadedFonts.head = nullptr;
  pdev->downloadedFonts.count = 0;
}

// Removes from the tail towards the head. A font leaves the list only after its removal is
// written, so after a failure it and the remaining fonts are still listed.
INT FONT_RemoveDownloadedFonts(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  while (pdev->downloadedFonts.head != nullptr) {
    DownloadedFont* last = pdev->downloadedFonts.head;
    while (last->next != nullptr) last = last->next;
    if (DlWriteRemove(pdev, last) != 0) return -1;
    DlUnlink(pdev, last);
    // Done once, when the last font has gone.
    if (pdev->downloadedFonts.head == nullptr) XL_ResetFontState(pdev);
  }
  pdev->downloadedFonts.count = 0;
  return 0;
}

// Sizes the tables in a first pass and copies them in a second, between the fixed header and the
// null segment. Returns a GlobalAlloc block that the caller frees, or null without touching *size.
BYTE* FONT_BuildTrueTypeHeader(const TrueTypeTables* tables, BOOL shortList, WORD characters, DWORD* size) {
  const DWORD* tags = shortList ? kHeaderTagsShort : kHeaderTagsLong;
  const DWORD n = shortList ? 6 : 8;
  DWORD data = 0;
  for (DWORD i = 0; i < n; ++i) {
    if (const TrueTypeTable* t = TT_FindTable(tables, tags[i])) data += DlPadded(t->length);
  }
  const DWORD segment = 12 + 16 * n + data;
  const DWORD total = kFontHeaderFixed + segment + kNullSegment;
  // Zeroed memory supplies the padding between tables and the unset fields of the gdir record.
  auto* header = static_cast<BYTE*>(GlobalAlloc(GPTR, total));
  if (header == nullptr) return nullptr;
  header[0] = 0;
  header[1] = 0;
  TT_PutBe16(header + 2, FONT_SYMBOL_SET_TRUETYPE);
  header[4] = 1;
  header[5] = 0;
  TT_PutBe16(header + 6, characters);
  header[8] = 'G';
  header[9] = 'T';
  // Counts the sfnt data only, not the identifier and size before it or the null segment after it.
  TT_PutBe32(header + 10, segment);
  BYTE* sfnt = header + kFontHeaderFixed;
  TT_PutBe32(sfnt, tables->sfntVersion);
  TT_PutBe16(sfnt + 4, static_cast<WORD>(n));
  // Finds the largest power of two not above n for the directory's search fields: 6 tables give
  // 64, 2 and 32; 8 tables give 128, 3 and 0.
  DWORD power = 1;
  WORD selector = 0;
  while (power * 2 <= n) {
    power *= 2;
    ++selector;
  }
  TT_PutBe16(sfnt + 6, static_cast<WORD>(16 * power));
  TT_PutBe16(sfnt + 8, selector);
  TT_PutBe16(sfnt + 10, static_cast<WORD>(16 * n - 16 * power));
  BYTE* record = sfnt + 12;
  // Offsets count from the start of the sfnt data. With 6 tags the first table lies at 108, and if
  // it is 5 bytes long the next starts at 116.
  DWORD offset = 12 + 16 * n;
  for (DWORD i = 0; i < n; ++i) {
    // Only the tag is written; checksum, offset and length stay zero, because the outlines follow
    // in character records.
    if (tags[i] == kTagGdir) {
      TT_PutBe32(record, kTagGdir);
      record += 16;
      continue;
    }
    const TrueTypeTable* t = TT_FindTable(tables, tags[i]);
    if (t == nullptr) continue;
    TT_PutBe32(record, tags[i]);
    TT_PutBe32(record + 4, TT_Checksum(t->data, t->length));
    TT_PutBe32(record + 8, offset);
    // The directory holds the true length, while the running offset advances by the padded one.
    TT_PutBe32(record + 12, t->length);
    std::memcpy(sfnt + offset, t->data, t->length);
    offset += DlPadded(t->length);
    record += 16;
  }
  BYTE* nullSegment = sfnt + segment;
  TT_PutBe16(nullSegment, 0xFFFF);
  TT_PutBe32(nullSegment + 2, 0);
  *size = total;
  return header;
}

void FONT_BuildBitmapHeader(WORD characters, WORD xResolution, WORD yResolution, BYTE header[24]) {
  for (int i = 0; i < kBitmapHeaderSize; ++i) header[i] = 0;
  TT_PutBe16(header + 2, FONT_SYMBOL_SET_BITMAP);
  header[4] = 254;
  TT_PutBe16(header + 6, characters);
  header[8] = 'B';
  header[9] = 'R';
  // The segment's data is the two 16-bit resolutions that follow.
  TT_PutBe32(header + 10, 4);
  TT_PutBe16(header + 14, xResolution);
  TT_PutBe16(header + 16, yResolution);
  TT_PutBe16(header + 18, 0xFFFF);
  TT_PutBe32(header + 20, 0);
}

// Must succeed before FONT_DownloadGlyphs, which looks the font up by the same name. Finds or
// creates the font, leaves it at the head of the list and makes sure its table can take a run of
// `runLength` glyphs. Returns 0 or -1.
INT FONT_EnsureFontDownloaded(DeviceRecord* pdev, BYTE method, DWORD runLength, const FontNameRecord* name,
                              const TrueTypeTables* tables) {
  if (pdev == nullptr || name == nullptr || (method == FONT_METHOD_TRUETYPE && tables == nullptr)) return -1;
  if (method != FONT_METHOD_TRUETYPE && method != FONT_METHOD_BITMAP) return -1;
  // Codes and the header's character count are 16-bit values.
  if (runLength > 0xFFFF) return -1;

  DownloadedFont* font = pdev->downloadedFonts.head;
  while (font != nullptr && !DlSameName(font->name, name->name)) font = font->next;
  // A table that cannot take the whole run: the font goes and comes again.
  if (font != nullptr && font->glyphCount + runLength > (font->large ? font->capacity : FONT_BUILTIN_GLYPHS - 1u)) {
    // The test counts every glyph of the run as new, even those already sent. With 300 of 500
    // codes used, a run of 250 replaces the font.
    if (DlWriteRemove(pdev, font) != 0) return -1;
    DlUnlink(pdev, font);
    XL_ResetFontState(pdev);
    font = nullptr;
  }
  if (font != nullptr) {
    // Moving the font to the front keeps the list in order of use, so removal from the tail takes
    // the longest unused first.
    if (pdev->downloadedFonts.head != font) {
      DownloadedFont** link = &pdev->downloadedFonts.head;
      while (*link != font) link = &(*link)->next;
      *link = font->next;
      font->next = pdev->downloadedFonts.head;
      pdev->downloadedFonts.head = font;
    }
    return 0;
  }

  // Zeroed, so the glyph count starts at 0 and the name copied below is NUL-ended.
  font = static_cast<DownloadedFont*>(GlobalAlloc(GPTR, sizeof(DownloadedFont)));
  if (font == nullptr) return -1;
  font->codeOfGlyph = static_cast<WORD*>(GlobalAlloc(GPTR, kGlyphValues * sizeof(WORD)));
  if (font->codeOfGlyph == nullptr) {
    DlFree(font);
    return -1;
  }
  std::memcpy(font->name, name->name, DlNameLength(name->name));
  font->method = method;
  font->capacity = FONT_BUILTIN_GLYPHS;
  if (runLength >= FONT_BUILTIN_GLYPHS) {
    // A large TrueType table is sized for the whole font, so later runs fit as well: a run of 300
    // from a font of 1200 glyphs gets 1200 slots. A bitmap font gets only the length of the run.
    DWORD capacity = method == FONT_METHOD_TRUETYPE ? tables->numGlyphs : runLength;
    if (capacity < runLength) capacity = runLength;
    font->largeGlyphs = static_cast<WORD*>(GlobalAlloc(GPTR, capacity * sizeof(WORD)));
    if (font->largeGlyphs == nullptr) {
      DlFree(font);
      return -1;
    }
    font->large = TRUE;
    font->capacity = capacity;
  }

  // Stays -1 when no header can be built, which leads to the same cleanup as a failed write.
  INT written = -1;
  if (method == FONT_METHOD_TRUETYPE) {
    // Kept with the font because every later character record must use the class that matches this
    // header.
    font->shortHeader = DlShortHeader(pdev) ? TRUE : FALSE;
    DWORD size = 0;
    BYTE* header = FONT_BuildTrueTypeHeader(tables, font->shortHeader, static_cast<WORD>(font->capacity), &size);
    if (header != nullptr) {
      written = DlWriteHeader(pdev, font->name, header, size);
      GlobalFree(header);
    }
  } else {
    BYTE header[kBitmapHeaderSize];
    FONT_BuildBitmapHeader(static_cast<WORD>(font->capacity),
                           static_cast<WORD>(PDEV_GetSettingShort(pdev, SETID_PRINT_QUALITY)),
                           static_cast<WORD>(PDEV_GetSettingShort(pdev, SETID_Y_RESOLUTION)), header);
    written = DlWriteHeader(pdev, font->name, header, kBitmapHeaderSize);
  }
  if (written != 0) {
    DlFree(font);
    return -1;
  }
  // Linked only now that the header has been written, so the list never holds a font whose header
  // failed.
  font->next = pdev->downloadedFonts.head;
  pdev->downloadedFonts.head = font;
  ++pdev->downloadedFonts.count;
  return 0;
}

// Takes the size in hundredths of a point and returns the pixels to add on each side. From 2900
// the total per axis starts at 5 and rises by one every 600, an odd pixel going to the second and
// third members: 2900 gives {2, 3, 3, 2} and 3500 gives {3, 3, 3, 3}.
FontBoldGrowth FONT_BoldGrowth(LONG size) {
  if (size < 650) return {0, 0, 0, 0};
  if (size < 1500) return {0, 1, 1, 0};
  if (size < 2100) return {1, 1, 1, 1};
  if (size < 2500) return {1, 2, 2, 1};
  if (size < 2900) return {2, 2, 2, 2};
  const LONG d = (size - 2900) / 600 + 5;
  return {d / 2, d - d / 2, d - d / 2, d / 2};
}

// Replaces each glyph value in `values` with its character code, sending the glyphs the font does
// not have yet. On -1 the entries before the failing one may already hold codes, so the array
// cannot be passed in again.
INT FONT_DownloadGlyphs(DeviceRecord* pdev, FONTOBJ* pfo, STROBJ* pstro, DWORD count, GLYPHPOS* pgp,
                        const FontNameRecord* name, const TrueTypeTables* tables, WORD* values) {
  (void)pstro;
  if (pdev == nullptr || name == nullptr || (count != 0 && values == nullptr)) return -1;
  DownloadedFont* font = pdev->downloadedFonts.head;
  while (font != nullptr && !DlSameName(font->name, name->name)) font = font->next;
  if (font == nullptr) return -1;
  const bool trueType = font->method == FONT_METHOD_TRUETYPE;
  if (trueType && tables == nullptr) return -1;
  if (!trueType && pgp == nullptr && count != 0) return -1;

  FontBoldGrowth grow = {0, 0, 0, 0};
  if (!trueType && pfo != nullptr && (pfo->flFontType & FO_SIM_BOLD) != 0 && !UTIL_IsWinXPOrLater()) {
    LONG resolution = PDEV_GetSettingShort(pdev, SETID_PRINT_QUALITY);
    // Keeps the division below away from zero and negative resolutions.
    if (resolution <= 0) resolution = 72;
    // Turns device dots into hundredths of a point: 50 dots at 300 per inch give 1200.
    grow = FONT_BoldGrowth(static_cast<LONG>(name->charSize * 7200.0f / static_cast<FLOAT>(resolution)));
  }

  WORD* table = DlTable(font);
  DlRecordBuffer buffer;
  bool begun = false;
  for (DWORD i = 0; i < count; ++i) {
    const WORD value = values[i];
    // The map stores the code plus one, so that zero can mean not sent: code 5 is stored as 6. A
    // glyph repeated within the run is caught here the second time.
    if (font->codeOfGlyph[value] != 0) {
      values[i] = static_cast<WORD>(font->codeOfGlyph[value] - 1);
      continue;
    }
    // The code indexes the table, so a run longer than the one announced to
    // FONT_EnsureFontDownloaded stops here.
    if (font->glyphCount >= font->capacity) return -1;
    const WORD code = font->glyphCount;
    // Opened at the first new glyph, so a run of known glyphs writes nothing.
    if (!begun) {
      if (XL_BeginChar(pdev, static_cast<WORD>(DlNameLength(font->name)), reinterpret_cast<const BYTE*>(font->name)) !=
          0) {
        return -1;
      }
      begun = true;
    }
    if (trueType) {
      if (DlSendTrueTypeGlyph(pdev, tables, font->shortHeader, value, code, &buffer) != 0) return -1;
      DlComponentSend send = {pdev, tables, font->shortHeader, &buffer};
      if (TT_WalkComponents(tables, value, DlSendComponent, &send) != 0) return -1;
    } else {
      GLYPHBITS* bits = DlGlyphBits(pfo, &pgp[i]);
      if (bits == nullptr || DlSendBitmapGlyph(pdev, bits, grow, code, &buffer) != 0) return -1;
    }
    // Recorded only after the glyph and its components were sent, so a failed glyph is not taken
    // for a downloaded one.
    table[code] = value;
    font->codeOfGlyph[value] = static_cast<WORD>(code + 1);
    ++font->glyphCount;
    values[i] = code;
  }
  if (begun && XL_EndChar(pdev) != 0) return -1;
  return 0;
}

// The name carries no size, so one download serves the face at all sizes. Bold Arial becomes
// "Arial:OL:B".
void FONT_NameTrueTypeFont(LPCWSTR face, USHORT fsSelection, FontNameRecord* name) {
  *name = FontNameRecord{};
  const bool bold = (fsSelection & FM_SEL_BOLD) != 0;
  const bool italic = (fsSelection & FM_SEL_ITALIC) != 0;
  const DWORD reserve = 3 + (bold ? 2 : 0) + (italic ? 2 : 0);
  DWORD used = DlPutFace(face, reserve, name->name);
  DlAppend(name->name, &used, ":OL");
  if (bold) DlAppend(name->name, &used, ":B");
  if (italic) DlAppend(name->name, &used, ":I");
  name->method = FONT_METHOD_TRUETYPE;
  name->symbolSet = FONT_SYMBOL_SET_TRUETYPE;
}

void FONT_NameBitmapFont(LPCWSTR face, FLOAT charSize, SHORT charAngle, FLOAT xScale, FLONG simulations,
                         FontNameRecord* name) {
  *name = FontNameRecord{};
  const bool bold = (simulations & FO_SIM_BOLD) != 0;
  const bool italic = (simulations & FO_SIM_ITALIC) != 0;
  // Must equal the longest suffix appended below: 26 bytes, or 30 with bold and italic.
  const DWORD reserve = 1 + 8 + 1 + 4 + 1 + 8 + 3 + (bold ? 2 : 0) + (italic ? 2 : 0);
  DWORD used = DlPutFace(face, reserve, name->name);
  DlAppend(name->name, &used, ":");
  DlAppendHex(name->name, &used, DlFloatBits(charSize), 8);
  DlAppend(name->name, &used, ":");
  // The cast keeps a negative angle to four digits: -900 becomes FC7C.
  DlAppendHex(name->name, &used, static_cast<WORD>(charAngle), 4);
  DlAppend(name->name, &used, ":");
  DlAppendHex(name->name, &used, DlFloatBits(xScale), 8);
  DlAppend(name->name, &used, ":BM");
  if (bold) DlAppend(name->name, &used, ":B");
  if (italic) DlAppend(name->name, &used, ":I");
  name->method = FONT_METHOD_BITMAP;
  name->symbolSet = FONT_SYMBOL_SET_BITMAP;
  // FONT_DownloadGlyphs reads this back to work out the bold growth.
  name->charSize = charSize;
}
