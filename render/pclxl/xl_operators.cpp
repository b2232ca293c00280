// PCL XL operator emitters and their graphics-state cache tests.
//
// An emitter writes its fields one after another without testing each: once a
// write is lost the output channel refuses the rest, so no field behind a hole
// reaches the printer. At the operator's end one check asks the channel whether
// everything went through (and lets it take writes again); only then does the
// graphics-state cache take the new values. Emitters made of several
// operators stop at the first operator that failed.
#include "pclxl/xl_operators.h"

#include <algorithm>
#include <cstring>

#include "device_record.h"
#include "output/output_channel.h"
#include "pclxl/xl_codes.h"
#include "pclxl/xl_page_transform.h"
#include "pclxl/xl_stream.h"

namespace {

// An attribute is its value followed by its identifier.
void AttrUbyte(DeviceRecord* pdev, BYTE value, WORD id) {
  XL_WriteUbyte(pdev, value);
  XL_WriteAttribute(pdev, id);
}

void AttrUint16(DeviceRecord* pdev, WORD value, WORD id) {
  XL_WriteUint16(pdev, value);
  XL_WriteAttribute(pdev, id);
}

void AttrUint32(DeviceRecord* pdev, DWORD value, WORD id) {
  XL_WriteUint32(pdev, value);
  XL_WriteAttribute(pdev, id);
}

void AttrSint16(DeviceRecord* pdev, SHORT value, WORD id) {
  XL_WriteSint16(pdev, value);
  XL_WriteAttribute(pdev, id);
}

void AttrReal32(DeviceRecord* pdev, FLOAT value, WORD id) {
  XL_WriteReal32(pdev, value);
  XL_WriteAttribute(pdev, id);
}

void AttrUint16Xy(DeviceRecord* pdev, WORD x, WORD y, WORD id) {
  XL_WriteUint16Xy(pdev, x, y);
  XL_WriteAttribute(pdev, id);
}

void AttrSint16Xy(DeviceRecord* pdev, SHORT x, SHORT y, WORD id) {
  XL_WriteSint16Xy(pdev, x, y);
  XL_WriteAttribute(pdev, id);
}

void AttrReal32Xy(DeviceRecord* pdev, FLOAT x, FLOAT y, WORD id) {
  XL_WriteReal32Xy(pdev, x, y);
  XL_WriteAttribute(pdev, id);
}

void AttrUbyteArray(DeviceRecord* pdev, WORD count, const BYTE* bytes, WORD id) {
  XL_WriteUbyteArray(pdev, count, bytes);
  XL_WriteAttribute(pdev, id);
}

// The length of a zero-terminated text that an array count can carry; -1 for
// a missing text or one longer than 65,535 bytes.
LONG TextLength(const CHAR* text) {
  if (text == nullptr) {
    return -1;
  }
  const size_t length = std::strlen(text);
  // Exactly 65,535 bytes still passes, so the callers' casts to WORD lose nothing. An empty text
  // gives 0, which is a valid length and not an error.
  return length > 0xFFFF ? -1 : static_cast<LONG>(length);
}

// Byte comparison that accepts a null pointer for an empty range.
bool SameBytes(const BYTE* a, const BYTE* b, DWORD length) {
  return length == 0 || std::memcmp(a, b, length) == 0;
}

// Answers for every write since the previous operator: 0 when all of them
// reached the output channel, else -1. A lost write is forgotten once it has
// been answered for, so the next operator is written afresh.
INT OperatorResult(DeviceRecord* pdev) {
  // Asking also clears the channel's record of a lost write, so this must be called once per
  // operator, after its last byte. Asked in the middle of an operator, it would let the remaining
  // fields through behind a hole.
  return OUT_CheckWrites(pdev->outputChannel);
}

// An operator's tag, the last of its fields, and the answer for all of them.
INT EndOperator(DeviceRecord* pdev, BYTE op) {
  XL_WriteOperator(pdev, op);
  return OperatorResult(pdev);
}

// Returns a reference into the device record, so a setter that assigns through it changes the
// state the next call compares with.
XlGraphicsStateCache& Cache(DeviceRecord* pdev) {
  return pdev->xlState;
}

// A state setter of one byte-sized value: skips when the cache holds it.
INT SetCachedByte(DeviceRecord* pdev, BYTE* cached, BYTE value, WORD id, BYTE op) {
  if (*cached == value) {
    return 0;
  }
  AttrUbyte(pdev, value, id);
  // On failure the cached value stays as it was, so repeating the same call finds a difference
  // again and writes the operator anew.
  if (EndOperator(pdev, op) != 0) {
    return -1;
  }
  *cached = value;
  return 0;
}

// After a page operator the printer's clip may have moved with the page, so a
// cached clip other than the page itself can no longer be trusted.
INT AfterPageOperator(DeviceRecord* pdev, INT result) {
  if (result == 0 && Cache(pdev).clipState != XL_CLIP_PAGE) {
    // The unknown state matches neither the rectangle test nor the page test, so the next
    // XL_SetClipRectangle or XL_SetClipToPagePending is written even when its values are the ones
    // used before the page operator.
    Cache(pdev).clipState = XL_CLIP_UNKNOWN;
  }
  return result;
}

// After a new colour space the printer's brush and pen must be set again.
void AfterColorSpace(DeviceRecord* pdev, BYTE colorSpace) {
  XlGraphicsStateCache& cache = Cache(pdev);
  if (cache.colorSpace != colorSpace) {
    // The unknown kind equals none of the kinds that the null, gray, RGB and raster pattern
    // setters test for, so the next of these calls is written even if it repeats the old colour.
    cache.brush.kind = XL_SOURCE_UNKNOWN;
    cache.pen.kind = XL_SOURCE_UNKNOWN;
  }
  // Assigned only after the comparison above. Stored earlier, the old and new codes would always
  // look equal and the brush and pen would keep kinds that belong to the previous colour space.
  cache.colorSpace = colorSpace;
}

// Padded palette size of a colour space: 0 when the palette is too long.
WORD PaddedPaletteSize(BYTE colorSpace, WORD length) {
  static constexpr WORD kRgbSizes[] = {6, 48, 768};
  static constexpr WORD kOtherSizes[] = {2, 16, 256};
  const WORD* sizes = colorSpace == 2 ? kRgbSizes : kOtherSizes;
  // The sizes ascend, so the first one that fits is the smallest. They stand for 2, 16 or 256
  // entries, of three bytes each in colour space 2 and of one byte otherwise: 10 bytes become 48
  // in colour space 2 and 16 elsewhere, while 769 bytes fit nowhere and give 0.
  for (int i = 0; i < 3; ++i) {
    if (length <= sizes[i]) {
      return sizes[i];
    }
  }
  return 0;
}

// Writes one operator whose points are narrowed: the shift before it, the
// inverse shift behind it.
INT WriteNarrowedPoint(DeviceRecord* pdev, POINTL point, WORD id, BYTE op) {
  XlPointShift shift;
  // Narrowing changes the point in place and records in the shift what was taken off. The point is
  // this function's own copy, so the caller's coordinates stay untouched, and the casts to SHORT
  // further down rely on this call having run.
  XL_NarrowPoints(pdev, 1, &point, &shift);
  if (XL_ApplyPointShift(pdev, &shift) != 0) {
    return -1;
  }
  XL_WritePointXy(pdev, static_cast<SHORT>(point.x), static_cast<SHORT>(point.y));
  XL_WriteAttribute(pdev, id);
  if (EndOperator(pdev, op) != 0) {
    return -1;
  }
  // The inverse shift brings the printer's origin back, so that later operators are placed as if
  // nothing had moved. Its result is the function's answer, so a lost inverse counts as a failure
  // even though the point itself went out.
  return XL_UndoPointShift(pdev, &shift);
}

// A box operator with narrowed corners; a clip region first when `region` is
// not null.
INT WriteNarrowedBox(DeviceRecord* pdev, const BYTE* region, LONG x1, LONG y1, LONG x2, LONG y2, BYTE op) {
  // Both corners are narrowed in one call and share one shift. Narrowed one by one they could need
  // two different shifts, and a single box operator can only be drawn under one.
  POINTL corners[2] = {{x1, y1}, {x2, y2}};
  XlPointShift shift;
  XL_NarrowPoints(pdev, 2, corners, &shift);
  if (XL_ApplyPointShift(pdev, &shift) != 0) {
    return -1;
  }
  // The region belongs to the clip rectangle operator alone. XL_Ellipse and XL_Rectangle pass null
  // and send just the bounding box.
  if (region != nullptr) {
    AttrUbyte(pdev, *region, XL_ATTR_CLIP_REGION);
  }
  XL_WritePointBox(pdev, static_cast<SHORT>(corners[0].x), static_cast<SHORT>(corners[0].y),
                   static_cast<SHORT>(corners[1].x), static_cast<SHORT>(corners[1].y));
  XL_WriteAttribute(pdev, XL_ATTR_BOUNDING_BOX);
  if (EndOperator(pdev, op) != 0) {
    return -1;
  }
  return XL_UndoPointShift(pdev, &shift);
}

// Brush and pen share their operators' shape; only the cache, the null
// attribute and the operator tag differ.
struct SourceTarget {
  // Points into the device record's own cache, so a SourceTarget passed by value still updates the
  // shared state. It must not be kept longer than the device record.
  XlSourceCache* cache;
  WORD nullId;
  BYTE op;
};

SourceTarget Brush(DeviceRecord* pdev) {
  return {&Cache(pdev).brush, XL_ATTR_NULL_BRUSH, XL_OP_SET_BRUSH_SOURCE};
}

SourceTarget Pen(DeviceRecord* pdev) {
  return {&Cache(pdev).pen, XL_ATTR_NULL_PEN, XL_OP_SET_PEN_SOURCE};
}

// Selects no brush or no pen. The kind alone decides whether the operator can be skipped, since a
// null source has no further value to compare.
INT SetSourceNull(DeviceRecord* pdev, SourceTarget target) {
  if (target.cache->kind == XL_SOURCE_NULL) {
    return 0;
  }
  AttrUbyte(pdev, 0, target.nullId);
  if (EndOperator(pdev, target.op) != 0) {
    return -1;
  }
  // The old gray level, colour or pattern remains in the cache but is not consulted, because the
  // other setters compare the kind before they look at a value.
  target.cache->kind = XL_SOURCE_NULL;
  return 0;
}

// The level counts only while the kind is gray. After an RGB source the cache may still hold the
// same level from earlier, and the kind test is what makes the operator go out again.
INT SetSourceGray(DeviceRecord* pdev, SourceTarget target, BYTE gray) {
  if (target.cache->kind == XL_SOURCE_GRAY && target.cache->grayLevel == gray) {
    return 0;
  }
  AttrUbyte(pdev, gray, XL_ATTR_GRAY_LEVEL);
  if (EndOperator(pdev, target.op) != 0) {
    return -1;
  }
  target.cache->kind = XL_SOURCE_GRAY;
  target.cache->grayLevel = gray;
  return 0;
}

INT SetSourceRgb(DeviceRecord* pdev, SourceTarget target, BYTE r, BYTE g, BYTE b) {
  // Gathered into an array so that the same three bytes serve for the comparison, the attribute
  // and the cache, in the order red, green, blue.
  const BYTE rgb[3] = {r, g, b};
  if (target.cache->kind == XL_SOURCE_RGB && std::memcmp(target.cache->rgb, rgb, 3) == 0) {
    return 0;
  }
  AttrUbyteArray(pdev, 3, rgb, XL_ATTR_RGB_COLOR);
  if (EndOperator(pdev, target.op) != 0) {
    return -1;
  }
  target.cache->kind = XL_SOURCE_RGB;
  std::memcpy(target.cache->rgb, rgb, 3);
  return 0;
}

// Selects a pattern by its identifier, so the pattern has to be defined on the printer beforehand.
// Brush and pen share this code and differ only in the operator tag passed in.
INT SetSourcePattern(DeviceRecord* pdev, BYTE op, SHORT patternId, SHORT originX, SHORT originY,
                     WORD destWidth, WORD destHeight) {
  AttrSint16(pdev, patternId, XL_ATTR_PATTERN_SELECT_ID);
  // The origin is left out only when both parts are 0. With an origin of (0, 5) the pair is sent
  // whole, because the attribute carries x and y together.
  if (originX != 0 || originY != 0) {
    AttrSint16Xy(pdev, originX, originY, XL_ATTR_PATTERN_ORIGIN);
  }
  // A destination size needs both sides, so a 0 in either one leaves the attribute out.
  // SetSourceRasterPattern passes 0, 0 because it already gave the size when it defined the
  // pattern.
  if (destWidth != 0 && destHeight != 0) {
    AttrUint16Xy(pdev, destWidth, destHeight, XL_ATTR_NEW_DESTINATION_SIZE);
  }
  return EndOperator(pdev, op);
}

// Compares from cheap to costly: kind, colour space and palette length first, then the palette
// bytes, and the pattern data last. The palette length is cast to SHORT just as it was when
// stored, so that both sides were converted in the same way.
bool RasterPatternCached(const XlSourceCache& cache, const XlRasterPattern& pattern) {
  if (cache.kind != XL_SOURCE_RASTER_PATTERN || cache.patternColorSpace != pattern.colorSpace ||
      cache.patternPaletteLength != static_cast<SHORT>(pattern.paletteLength)) {
    return false;
  }
  if (pattern.paletteLength != 0) {
    // Limits the comparison to what the cache can hold, matching the limit used when the palette
    // was copied in. Without it the comparison would read past the cached palette.
    const DWORD compared = std::min<DWORD>(pattern.paletteLength, XL_PALETTE_CACHE_SIZE);
    if (cache.patternPaletteDepth != pattern.paletteDepth ||
        !SameBytes(cache.patternPalette, pattern.palette, compared)) {
      return false;
    }
  }
  if (cache.patternLength != pattern.dataLength) {
    return false;
  }
  const DWORD compared = std::min<DWORD>(pattern.dataLength, XL_PATTERN_CACHE_SIZE);
  return SameBytes(cache.patternData, pattern.data, compared);
}

INT SetSourceRasterPattern(DeviceRecord* pdev, SourceTarget target, const XlRasterPattern* p) {
  // All pointers are tested before anything is written, so a bad pattern leaves neither a partial
  // operator in the stream nor a change in the cache. A null palette or null data is accepted when
  // its length is 0.
  if (p == nullptr || (p->paletteLength != 0 && p->palette == nullptr) ||
      (p->dataLength != 0 && p->data == nullptr)) {
    return -1;
  }
  if (RasterPatternCached(*target.cache, *p)) {
    return 0;
  }
  // A failure anywhere leaves the whole cache as it was before the pattern.
  XlGraphicsStateCache before;
  std::memcpy(&before, &Cache(pdev), sizeof before);
  // Either setter skips its operator when the cache already holds the colour space, so a run of
  // patterns with the same palette sends that palette once.
  const INT colorSpace = p->paletteLength == 0 ? XL_SetColorSpace(pdev, p->colorSpace)
                                               : XL_SetColorSpacePalette(pdev, p->colorSpace, p->paletteDepth,
                                                                         p->paletteLength, p->palette);
  // The conditions run from left to right and stop at the first failure: colour space, pattern
  // start, data, pattern end, selection. The order matters, since the last step selects by
  // identifier the pattern that the steps before it define.
  if (colorSpace != 0 ||
      XL_BeginRastPattern(pdev, p->colorMapping, p->colorDepth, p->sourceWidth, p->sourceHeight, p->destWidth,
                          p->destHeight, p->patternId, p->persistence) != 0 ||
      XL_ReadRastPatternData(pdev, 0, p->sourceHeight, p->compression, p->padMultiple, p->dataLength,
                             p->data) != 0 ||
      EndOperator(pdev, XL_OP_END_RAST_PATTERN) != 0 ||
      SetSourcePattern(pdev, target.op, p->patternId, p->originX, p->originY, 0, 0) != 0) {
    std::memcpy(&Cache(pdev), &before, sizeof before);
    return -1;
  }
  XlSourceCache& cache = *target.cache;
  // Set only now because the colour space call above may have marked this very source as unknown.
  // Filled in earlier, the new kind would have been wiped again.
  cache.kind = XL_SOURCE_RASTER_PATTERN;
  cache.patternColorSpace = p->colorSpace;
  cache.patternPaletteLength = static_cast<SHORT>(p->paletteLength);
  if (p->paletteLength != 0) {
    cache.patternPaletteDepth = p->paletteDepth;
    std::memcpy(cache.patternPalette, p->palette, std::min<DWORD>(p->paletteLength, XL_PALETTE_CACHE_SIZE));
  }
  if (p->dataLength <= XL_PATTERN_CACHE_SIZE) {
    cache.patternLength = p->dataLength;
    if (p->dataLength != 0) {
      std::memcpy(cache.patternData, p->data, p->dataLength);
    }
  } else {
    // Data too long for the cache is recorded with length 0. That differs from the pattern's real
    // length, so the same pattern is written again the next time it is asked for.
    cache.patternLength = 0;
  }
  return 0;
}

// The "ZQ..=%02d" comments: a prefix and a decimal number of at least two digits.
INT WriteNumberComment(DeviceRecord* pdev, const CHAR* prefix, BYTE value) {
  // The prefixes in use have 5 characters; with up to 3 digits and the terminator they fill at
  // most 9 of the 16 bytes. A new prefix may have at most 12 characters.
  CHAR text[16];
  size_t length = std::strlen(prefix);
  std::memcpy(text, prefix, length);
  // The hundreds digit appears only when there is one, while tens and units are always written: 7
  // gives "07", 42 gives "42" and 123 gives "123".
  if (value >= 100) {
    text[length++] = static_cast<CHAR>('0' + value / 100);
  }
  text[length++] = static_cast<CHAR>('0' + value / 10 % 10);
  text[length++] = static_cast<CHAR>('0' + value % 10);
  text[length] = '\0';
  return XL_Comment(pdev, text);
}

// CharAngle written whatever the cache holds.
// CharAngle is signed: the format takes sint16 (or real32) and refuses uint16.
INT WriteCharAngle(DeviceRecord* pdev, SHORT angle) {
  AttrSint16(pdev, angle, XL_ATTR_CHAR_ANGLE);
  return EndOperator(pdev, XL_OP_SET_CHAR_ANGLE);
}

// The attributes, tag and data length of ReadImage and ReadRastPattern; the
// caller answers for them.
void WriteImageBlockHeader(DeviceRecord* pdev, WORD startLine, WORD blockHeight, BYTE compression,
                          WORD padMultiple, DWORD byteLength, BYTE op) {
  AttrUint16(pdev, startLine, XL_ATTR_START_LINE);
  AttrUint16(pdev, blockHeight, XL_ATTR_BLOCK_HEIGHT);
  AttrUbyte(pdev, compression, XL_ATTR_COMPRESS_MODE);
  // Rows padded to 4 bytes are the default; 0 means the same.
  const BYTE pad = static_cast<BYTE>(padMultiple);
  if (pad != 0 && pad != 4) {
    AttrUbyte(pdev, pad, XL_ATTR_PAD_BYTES_MULTIPLE);
  }
  // The data length comes after the operator's tag and directly before the data, so nothing else
  // may be written between this header and the bytes it announces.
  XL_WriteOperator(pdev, op);
  XL_WriteDataLength(pdev, byteLength);
}

// The attributes an image and a raster pattern open with.
void WriteImageDescription(DeviceRecord* pdev, BYTE colorMapping, BYTE colorDepth, WORD sourceWidth,
                           WORD sourceHeight, WORD destWidth, WORD destHeight) {
  AttrUbyte(pdev, colorMapping, XL_ATTR_COLOR_MAPPING);
  AttrUbyte(pdev, colorDepth, XL_ATTR_COLOR_DEPTH);
  AttrUint16(pdev, sourceWidth, XL_ATTR_SOURCE_WIDTH);
  AttrUint16(pdev, sourceHeight, XL_ATTR_SOURCE_HEIGHT);
  AttrUint16Xy(pdev, destWidth, destHeight, XL_ATTR_DESTINATION_SIZE);
}

// Sends a whole list of points that the caller has already encoded. The point type tells both the
// printer and this function how wide a coordinate is, and an unknown type is refused before
// anything is written.
INT WritePathData(DeviceRecord* pdev, WORD count, const BYTE* data, BYTE pointType, BYTE op) {
  DWORD bytesPerPoint;
  switch (pointType) {
    case XL_POINT_UBYTE:
    case XL_POINT_SBYTE:
      // A point is an x and a y: two bytes with byte coordinates, four with 16-bit ones.
      bytesPerPoint = 2;
      break;
    case XL_POINT_UINT16:
    case XL_POINT_SINT16:
      bytesPerPoint = 4;
      break;
    default:
      return -1;
  }
  // The largest list, 65,535 points of 4 bytes, makes 262,140 bytes. That is too much for a WORD
  // but fits the DWORD used here.
  const DWORD length = count * bytesPerPoint;
  if (length != 0 && data == nullptr) {
    return -1;
  }
  AttrUint16(pdev, count, XL_ATTR_NUMBER_OF_POINTS);
  AttrUbyte(pdev, pointType, XL_ATTR_POINT_TYPE);
  // The points follow the tag, so EndOperator cannot be used: it would ask the channel for its
  // answer before the data had been written.
  XL_WriteOperator(pdev, op);
  XL_WriteData(pdev, length, data);
  return OperatorResult(pdev);
}

INT WriteFontNameOperator(DeviceRecord* pdev, WORD nameLength, const BYTE* name, BYTE op) {
  // An empty name may come with a null pointer. A null pointer with a length is refused before the
  // first byte, so no half-written operator is left in the stream.
  if (nameLength != 0 && name == nullptr) {
    return -1;
  }
  AttrUbyteArray(pdev, nameLength, name, XL_ATTR_FONT_NAME);
  return EndOperator(pdev, op);
}

INT WriteStreamNameOperator(DeviceRecord* pdev, const CHAR* name, BYTE op) {
  // A missing name, or one too long for an array count, ends here with nothing written. From this
  // point on the length fits the cast to WORD.
  const LONG length = TextLength(name);
  if (length < 0) {
    return -1;
  }
  XL_WriteName(pdev, static_cast<WORD>(length), reinterpret_cast<const BYTE*>(name));
  XL_WriteAttribute(pdev, XL_ATTR_STREAM_NAME);
  return EndOperator(pdev, op);
}

}  // namespace

// ---- Session, page and comments ----

INT XL_BeginSession(DeviceRecord* pdev, WORD unitsX, WORD unitsY, BYTE measure, BYTE errorReport) {
  AttrUint16Xy(pdev, unitsX, unitsY, XL_ATTR_UNITS_PER_MEASURE);
  AttrUbyte(pdev, measure, XL_ATTR_MEASURE);
  AttrUbyte(pdev, errorReport, XL_ATTR_ERROR_REPORT);
  return EndOperator(pdev, XL_OP_BEGIN_SESSION);
}

INT XL_EndSession(DeviceRecord* pdev) {
  return EndOperator(pdev, XL_OP_END_SESSION);
}

INT XL_BeginPage(DeviceRecord* pdev, BYTE orientation, WORD mediaSource, WORD mediaSize, FLOAT customWidth,
                 FLOAT customHeight, WORD customUnits, const CHAR* mediaType, WORD mediaDestination,
                 WORD simplexMode, WORD duplexMode, WORD duplexSide) {
  // The media type is measured before the first attribute goes out. Found too long later, it would
  // leave attributes in the stream without the operator they belong to.
  LONG typeLength = 0;
  if (mediaType != nullptr) {
    typeLength = TextLength(mediaType);
    if (typeLength < 0) {
      return -1;
    }
  }
  AttrUbyte(pdev, orientation, XL_ATTR_ORIENTATION);
  // The selectors are WORDs so that they can carry XL_OMIT next to a byte-sized code. The flag has
  // to be tested on the WORD, before the cast to BYTE cuts it down.
  if (!(mediaSource & XL_OMIT)) {
    AttrUbyte(pdev, static_cast<BYTE>(mediaSource), XL_ATTR_MEDIA_SOURCE);
  }
  // For the media size the flag does not mean leaving it out but switching to the custom size. In
  // the other case the custom width, height and units are ignored.
  if (mediaSize & XL_OMIT) {
    AttrReal32Xy(pdev, customWidth, customHeight, XL_ATTR_CUSTOM_MEDIA_SIZE);
    AttrUbyte(pdev, static_cast<BYTE>(customUnits), XL_ATTR_CUSTOM_MEDIA_SIZE_UNITS);
  } else {
    AttrUbyte(pdev, static_cast<BYTE>(mediaSize), XL_ATTR_MEDIA_SIZE);
  }
  // A null and an empty media type both end up with length 0 and send no attribute.
  if (typeLength > 0) {
    AttrUbyteArray(pdev, static_cast<WORD>(typeLength), reinterpret_cast<const BYTE*>(mediaType),
                   XL_ATTR_MEDIA_TYPE);
  }
  if (!(mediaDestination & XL_OMIT)) {
    AttrUbyte(pdev, static_cast<BYTE>(mediaDestination), XL_ATTR_MEDIA_DESTINATION);
  }
  // Simplex and duplex are tested independently of each other, so a caller that wants one of them
  // has to pass XL_OMIT for the other.
  if (!(simplexMode & XL_OMIT)) {
    AttrUbyte(pdev, static_cast<BYTE>(simplexMode), XL_ATTR_SIMPLEX_PAGE_MODE);
  }
  // A side means nothing without a duplex mode.
  if (!(duplexMode & XL_OMIT)) {
    AttrUbyte(pdev, static_cast<BYTE>(duplexMode), XL_ATTR_DUPLEX_PAGE_MODE);
    if (!(duplexSide & XL_OMIT)) {
      AttrUbyte(pdev, static_cast<BYTE>(duplexSide), XL_ATTR_DUPLEX_PAGE_SIDE);
    }
  }
  return EndOperator(pdev, XL_OP_BEGIN_PAGE);
}

INT XL_EndPage(DeviceRecord* pdev, WORD copies) {
  // A count of 0 does not ask for zero copies; it leaves the attribute out and the number of
  // copies to the printer.
  if (copies != 0) {
    AttrUint16(pdev, copies, XL_ATTR_PAGE_COPIES);
  }
  return EndOperator(pdev, XL_OP_END_PAGE);
}

INT XL_Comment(DeviceRecord* pdev, const CHAR* text) {
  // An empty text is still written, as an array of length 0. Only a missing or overlong text
  // fails.
  const LONG length = TextLength(text);
  if (length < 0) {
    return -1;
  }
  AttrUbyteArray(pdev, static_cast<WORD>(length), reinterpret_cast<const BYTE*>(text), XL_ATTR_COMMENT_DATA);
  return EndOperator(pdev, XL_OP_COMMENT);
}

INT XL_OpenDataSource(DeviceRecord* pdev, BYTE sourceType, BYTE dataOrg) {
  AttrUbyte(pdev, sourceType, XL_ATTR_SOURCE_TYPE);
  AttrUbyte(pdev, dataOrg, XL_ATTR_DATA_ORG);
  return EndOperator(pdev, XL_OP_OPEN_DATA_SOURCE);
}

INT XL_CloseDataSource(DeviceRecord* pdev) {
  return EndOperator(pdev, XL_OP_CLOSE_DATA_SOURCE);
}

INT XL_WritePcComment(DeviceRecord* pdev, DWORD value) {
  // Only the low byte is kept, so the number stays within 0 to 255 and its digits fit the comment
  // buffer: 300 would be written as 44.
  return WriteNumberComment(pdev, "ZQPC=", static_cast<BYTE>(value));
}

INT XL_WriteSrComment(DeviceRecord* pdev, DWORD first, DWORD second) {
  // The second value is packed above the two lowest bits: first 1 and second 2 give 1 | 8 = 9,
  // written as "ZQSR=09". A first value above 3 would overlap the second.
  return WriteNumberComment(pdev, "ZQSR=", static_cast<BYTE>(first | (second << 2)));
}

INT XL_WriteCcComment(DeviceRecord* pdev) {
  return XL_Comment(pdev, "ZQCC=00");
}

// ---- Page transform ----

INT XL_SetPageDefaultCtm(DeviceRecord* pdev) {
  // The operator is written while the argument is evaluated, so AfterPageOperator already knows
  // the outcome and leaves the cached clip alone when the write was lost.
  return AfterPageOperator(pdev, EndOperator(pdev, XL_OP_SET_PAGE_DEFAULT_CTM));
}

INT XL_SetPageOrigin(DeviceRecord* pdev, SHORT dx, SHORT dy) {
  AttrSint16Xy(pdev, dx, dy, XL_ATTR_PAGE_ORIGIN);
  return AfterPageOperator(pdev, EndOperator(pdev, XL_OP_SET_PAGE_ORIGIN));
}

INT XL_SetPageRotation(DeviceRecord* pdev, SHORT angle) {
  // Folded in int: negating -32,768 does not fit 16 bits.
  int folded = angle;
  // Brings the angle into -360 to 360 with its sign kept. 450 becomes (450 - 361) % 360 + 1 = 90
  // and -450 becomes -90. Subtracting 361 and adding 1 keeps whole turns at 360 instead of 0: 720
  // gives 360.
  if (folded > 360) {
    folded = (folded - 361) % 360 + 1;
  } else if (folded < -360) {
    folded = -1 - (-folded - 361) % 360;
  }
  AttrSint16(pdev, static_cast<SHORT>(folded), XL_ATTR_PAGE_ANGLE);
  return AfterPageOperator(pdev, EndOperator(pdev, XL_OP_SET_PAGE_ROTATION));
}

INT XL_SetPageScale(DeviceRecord* pdev, FLOAT sx, FLOAT sy) {
  AttrReal32Xy(pdev, sx, sy, XL_ATTR_PAGE_SCALE);
  return AfterPageOperator(pdev, EndOperator(pdev, XL_OP_SET_PAGE_SCALE));
}

// ---- Graphics state ----

INT XL_PopGS(DeviceRecord* pdev) {
  return EndOperator(pdev, XL_OP_POP_GS);
}

INT XL_PushGS(DeviceRecord* pdev) {
  return EndOperator(pdev, XL_OP_PUSH_GS);
}

INT XL_SetColorSpace(DeviceRecord* pdev, BYTE colorSpace) {
  XlGraphicsStateCache& cache = Cache(pdev);
  // The palette length must be 0 as well. Going from a palette back to the plain form of the same
  // colour space is a real change and has to be written.
  if (cache.colorSpace == colorSpace && cache.paletteLength == 0) {
    return 0;
  }
  AttrUbyte(pdev, colorSpace, XL_ATTR_COLOR_SPACE);
  if (EndOperator(pdev, XL_OP_SET_COLOR_SPACE) != 0) {
    return -1;
  }
  AfterColorSpace(pdev, colorSpace);
  cache.paletteLength = 0;
  return 0;
}

INT XL_SetColorSpacePalette(DeviceRecord* pdev, BYTE colorSpace, BYTE paletteDepth, WORD paletteLength,
                            const BYTE* palette) {
  const WORD padded = PaddedPaletteSize(colorSpace, paletteLength);
  // A padded size of 0 means that the palette is longer than the largest table. An empty palette
  // is allowed, even with a null pointer, and goes out as the smallest table filled with zeros.
  if (padded == 0 || (paletteLength != 0 && palette == nullptr)) {
    return -1;
  }
  XlGraphicsStateCache& cache = Cache(pdev);
  // Compares the caller's unpadded length and bytes, which is also what the cache stores below.
  // The length is at most 768 by now, so the cast to SHORT keeps its value.
  if (cache.colorSpace == colorSpace && cache.paletteLength == static_cast<SHORT>(paletteLength) &&
      cache.paletteDepth == paletteDepth && SameBytes(cache.palette, palette, paletteLength)) {
    return 0;
  }
  // The printer wants a full table: the caller's entries, then zeros.
  auto* block = static_cast<BYTE*>(GlobalAlloc(GPTR, padded));
  if (block == nullptr) {
    return -1;
  }
  if (paletteLength != 0) {
    std::memcpy(block, palette, paletteLength);
  }
  AttrUbyte(pdev, colorSpace, XL_ATTR_COLOR_SPACE);
  AttrUbyte(pdev, paletteDepth, XL_ATTR_PALETTE_DEPTH);
  AttrUbyteArray(pdev, padded, block, XL_ATTR_PALETTE_DATA);
  const INT result = EndOperator(pdev, XL_OP_SET_COLOR_SPACE);
  // Freed before the result is looked at, so the failure path and the success path both release
  // the block.
  GlobalFree(block);
  if (result != 0) {
    return -1;
  }
  AfterColorSpace(pdev, colorSpace);
  cache.paletteDepth = paletteDepth;
  cache.paletteLength = static_cast<SHORT>(paletteLength);
  if (paletteLength != 0) {
    std::memcpy(cache.palette, palette, paletteLength);
  }
  return 0;
}

INT XL_SetBrushNull(DeviceRecord* pdev) {
  return SetSourceNull(pdev, Brush(pdev));
}

INT XL_SetBrushGray(DeviceRecord* pdev, BYTE gray) {
  return SetSourceGray(pdev, Brush(pdev), gray);
}

INT XL_SetBrushRgb(DeviceRecord* pdev, BYTE r, BYTE g, BYTE b) {
  return SetSourceRgb(pdev, Brush(pdev), r, g, b);
}

INT XL_SetBrushPattern(DeviceRecord* pdev, SHORT patternId, SHORT originX, SHORT originY, WORD destWidth,
                       WORD destHeight) {
  return SetSourcePattern(pdev, XL_OP_SET_BRUSH_SOURCE, patternId, originX, originY, destWidth, destHeight);
}

INT XL_SetBrushRasterPattern(DeviceRecord* pdev, const XlRasterPattern* pattern) {
  return SetSourceRasterPattern(pdev, Brush(pdev), pattern);
}

INT XL_SetPenNull(DeviceRecord* pdev) {
  return SetSourceNull(pdev, Pen(pdev));
}

INT XL_SetPenGray(DeviceRecord* pdev, BYTE gray) {
  return SetSourceGray(pdev, Pen(pdev), gray);
}

INT XL_SetPenRgb(DeviceRecord* pdev, BYTE r, BYTE g, BYTE b) {
  return SetSourceRgb(pdev, Pen(pdev), r, g, b);
}

INT XL_SetPenPattern(DeviceRecord* pdev, SHORT patternId, SHORT originX, SHORT originY, WORD destWidth,
                     WORD destHeight) {
  return SetSourcePattern(pdev, XL_OP_SET_PEN_SOURCE, patternId, originX, originY, destWidth, destHeight);
}

INT XL_SetPenRasterPattern(DeviceRecord* pdev, const XlRasterPattern* pattern) {
  return SetSourceRasterPattern(pdev, Pen(pdev), pattern);
}

INT XL_SetFillMode(DeviceRecord* pdev, BYTE mode) {
  return SetCachedByte(pdev, &Cache(pdev).fillMode, mode, XL_ATTR_FILL_MODE, XL_OP_SET_FILL_MODE);
}

INT XL_SetLineCap(DeviceRecord* pdev, BYTE cap) {
  return SetCachedByte(pdev, &Cache(pdev).lineCap, cap, XL_ATTR_LINE_CAP_STYLE, XL_OP_SET_LINE_CAP);
}

INT XL_SetLineJoin(DeviceRecord* pdev, BYTE join) {
  return SetCachedByte(pdev, &Cache(pdev).lineJoin, join, XL_ATTR_LINE_JOIN_STYLE, XL_OP_SET_LINE_JOIN);
}

INT XL_SetMiterLimit(DeviceRecord* pdev, WORD limit) {
  XlGraphicsStateCache& cache = Cache(pdev);
  // The cast widens the limit without a sign, so a negative cached value equals no limit and
  // always leads to a write.
  if (cache.miterLimit == static_cast<LONG>(limit)) {
    return 0;
  }
  AttrUint16(pdev, limit, XL_ATTR_MITER_LENGTH);
  if (EndOperator(pdev, XL_OP_SET_MITER_LIMIT) != 0) {
    return -1;
  }
  cache.miterLimit = limit;
  cache.realMiterLimit = -1.0f;
  return 0;
}

INT XL_SetMiterLimitReal(DeviceRecord* pdev, FLOAT limit) {
  // MiterLength is a ubyte or uint16 attribute only: printers refuse a real32
  // one and drop the page. The nearest whole number, at least 1, goes out, and
  // the cache compares that value.
  WORD whole = 1;
  // The upper bound is tested first because converting a float beyond the WORD range is undefined.
  // 2.5 becomes 3, 0.3 stays at 1 and 70,000 becomes 65,535. A NaN fails both comparisons and also
  // gives 1.
  if (limit >= 65535.0f) {
    whole = 65535;
  } else if (limit >= 1.0f) {
    whole = static_cast<WORD>(limit + 0.5f);
  }
  return XL_SetMiterLimit(pdev, whole);
}

INT XL_SetLineSolid(DeviceRecord* pdev) {
  XlGraphicsStateCache& cache = Cache(pdev);
  // A dash count of 0 stands for a solid line in the cache. XL_SetLineDash stores the same 0 for
  // an empty pattern, so the two functions agree on what is in force.
  if (cache.dashCount == 0) {
    return 0;
  }
  AttrUbyte(pdev, 0, XL_ATTR_SOLID_LINE);
  if (EndOperator(pdev, XL_OP_SET_LINE_DASH) != 0) {
    return -1;
  }
  cache.dashCount = 0;
  return 0;
}

INT XL_SetLineDash(DeviceRecord* pdev, WORD count, const WORD* entries, SHORT offset) {
  if (count != 0 && entries == nullptr) {
    return -1;
  }
  XlGraphicsStateCache& cache = Cache(pdev);
  // Bounds the comparison to the cached entries. A pattern longer than that was stored with count
  // -1, which equals no count, so a match on its first entries alone can never skip the operator.
  const DWORD compared = std::min<DWORD>(count, XL_DASH_CACHE_ENTRIES);
  if (cache.dashCount == static_cast<LONG>(count) && cache.dashOffset == offset &&
      std::equal(entries, entries + compared, cache.dashEntries)) {
    return 0;
  }
  XL_WriteUint16Array(pdev, count, entries);
  XL_WriteAttribute(pdev, XL_ATTR_LINE_DASH_STYLE);
  if (offset != 0) {
    AttrUint16(pdev, static_cast<WORD>(offset), XL_ATTR_DASH_OFFSET);
  }
  if (EndOperator(pdev, XL_OP_SET_LINE_DASH) != 0) {
    return -1;
  }
  // A longer pattern is not kept, so the next dash is written again.
  if (count <= XL_DASH_CACHE_ENTRIES) {
    cache.dashCount = count;
    std::copy(entries, entries + count, cache.dashEntries);
  } else {
    cache.dashCount = -1;
  }
  cache.dashOffset = offset;
  return 0;
}

INT XL_SetPenWidth(DeviceRecord* pdev, WORD width) {
  XlGraphicsStateCache& cache = Cache(pdev);
  if (cache.penWidth == static_cast<LONG>(width)) {
    return 0;
  }
  AttrUint16(pdev, width, XL_ATTR_PEN_WIDTH);
  if (EndOperator(pdev, XL_OP_SET_PEN_WIDTH) != 0) {
    return -1;
  }
  cache.penWidth = width;
  return 0;
}

INT XL_SetPatternTxMode(DeviceRecord* pdev, BYTE mode) {
  return SetCachedByte(pdev, &Cache(pdev).patternTxMode, mode, XL_ATTR_TX_MODE, XL_OP_SET_PATTERN_TX_MODE);
}

INT XL_SetSourceTxMode(DeviceRecord* pdev, BYTE mode) {
  return SetCachedByte(pdev, &Cache(pdev).sourceTxMode, mode, XL_ATTR_TX_MODE, XL_OP_SET_SOURCE_TX_MODE);
}

INT XL_SetRop(DeviceRecord* pdev, BYTE rop3) {
  XlGraphicsStateCache& cache = Cache(pdev);
  // A byte widened to SHORT lies between 0 and 255, so a negative cached value matches no raster
  // operation and forces the first write.
  if (cache.rop3 == static_cast<SHORT>(rop3)) {
    return 0;
  }
  AttrUbyte(pdev, rop3, XL_ATTR_ROP3);
  if (EndOperator(pdev, XL_OP_SET_ROP) != 0) {
    return -1;
  }
  cache.rop3 = rop3;
  return 0;
}

// Written on every call, without a cache test. The new clip comes from the printer's current path,
// which the cache does not hold, so an equal region does not mean an equal clip.
INT XL_SetClipReplace(DeviceRecord* pdev, BYTE region) {
  AttrUbyte(pdev, region, XL_ATTR_CLIP_REGION);
  if (EndOperator(pdev, XL_OP_SET_CLIP_REPLACE) != 0) {
    return -1;
  }
  XlGraphicsStateCache& cache = Cache(pdev);
  // The path state makes a following rectangle or page clip go out, even if the rectangle still in
  // the cache is the one asked for.
  cache.clipState = XL_CLIP_PATH;
  cache.clipRegion = region;
  return 0;
}

INT XL_SetClipRectangle(DeviceRecord* pdev, BYTE region, LONG x1, LONG y1, LONG x2, LONG y2) {
  XlGraphicsStateCache& cache = Cache(pdev);
  // The cache keeps the caller's full 32-bit corners, not the narrowed ones, so two calls can be
  // compared without knowing which shift each of them needed.
  const LONG rect[4] = {x1, y1, x2, y2};
  if (cache.clipState == XL_CLIP_RECTANGLE && cache.clipRegion == region &&
      std::equal(rect, rect + 4, cache.clipRect)) {
    return 0;
  }
  // This also fails when only the inverse shift behind the operator was lost. The cache then keeps
  // its old clip, and the same rectangle is written again on the next call.
  if (WriteNarrowedBox(pdev, &region, x1, y1, x2, y2, XL_OP_SET_CLIP_RECTANGLE) != 0) {
    return -1;
  }
  cache.clipState = XL_CLIP_RECTANGLE;
  cache.clipRegion = region;
  std::copy(rect, rect + 4, cache.clipRect);
  return 0;
}

INT XL_SetClipToPagePending(DeviceRecord* pdev) {
  XlGraphicsStateCache& cache = Cache(pdev);
  // Page operators leave this state in place, since AfterPageOperator downgrades only the other
  // ones. A clip to the page therefore stays skippable after the page has moved.
  if (cache.clipState == XL_CLIP_PAGE) {
    return 0;
  }
  if (EndOperator(pdev, XL_OP_SET_CLIP_TO_PAGE) != 0) {
    return -1;
  }
  cache.clipState = XL_CLIP_PAGE;
  return 0;
}

INT XL_SetClipMode(DeviceRecord* pdev, BYTE mode) {
  return SetCachedByte(pdev, &Cache(pdev).clipMode, mode, XL_ATTR_CLIP_MODE, XL_OP_SET_CLIP_MODE);
}

INT XL_SetCursor(DeviceRecord* pdev, POINTL point) {
  return WriteNarrowedPoint(pdev, point, XL_ATTR_POINT, XL_OP_SET_CURSOR);
}

// ---- Paths ----

INT XL_NewPath(DeviceRecord* pdev) {
  return EndOperator(pdev, XL_OP_NEW_PATH);
}

INT XL_CloseSubPath(DeviceRecord* pdev) {
  return EndOperator(pdev, XL_OP_CLOSE_SUB_PATH);
}

INT XL_PaintPath(DeviceRecord* pdev) {
  return EndOperator(pdev, XL_OP_PAINT_PATH);
}

INT XL_LinePathTo(DeviceRecord* pdev, POINTL end) {
  // A single point travels as an end point attribute, without the count, point type and data block
  // that WritePathData sends. It may lie outside 16 bits, since it is narrowed first.
  return WriteNarrowedPoint(pdev, end, XL_ATTR_END_POINT, XL_OP_LINE_PATH);
}

INT XL_WriteLinePathData(DeviceRecord* pdev, WORD count, const BYTE* data, BYTE pointType, LONG relative) {
  // Any nonzero value of relative selects the relative operator. The bytes go out as given,
  // without narrowing or shift, so the caller must have encoded the coordinates to fit the point
  // type.
  return WritePathData(pdev, count, data, pointType, relative == 0 ? XL_OP_LINE_PATH : XL_OP_LINE_REL_PATH);
}

INT XL_WriteBezierPathData(DeviceRecord* pdev, WORD count, const BYTE* data, BYTE pointType, LONG relative) {
  // The count is in points, not in curves. A cubic segment that continues from the current
  // position takes three of them, and whether the count is a multiple of three is not tested here.
  return WritePathData(pdev, count, data, pointType,
                       relative == 0 ? XL_OP_BEZIER_PATH : XL_OP_BEZIER_REL_PATH);
}

INT XL_Ellipse(DeviceRecord* pdev, LONG x1, LONG y1, LONG x2, LONG y2) {
  return WriteNarrowedBox(pdev, nullptr, x1, y1, x2, y2, XL_OP_ELLIPSE);
}

INT XL_Rectangle(DeviceRecord* pdev, LONG x1, LONG y1, LONG x2, LONG y2) {
  return WriteNarrowedBox(pdev, nullptr, x1, y1, x2, y2, XL_OP_RECTANGLE);
}

// ---- Images and raster patterns ----

INT XL_BeginImage(DeviceRecord* pdev, BYTE colorMapping, BYTE colorDepth, WORD sourceWidth, WORD sourceHeight,
                  WORD destWidth, WORD destHeight) {
  // Opens an image. XL_ReadImage with its data follows once per block of lines, then XL_EndImage
  // closes it.
  WriteImageDescription(pdev, colorMapping, colorDepth, sourceWidth, sourceHeight, destWidth, destHeight);
  return EndOperator(pdev, XL_OP_BEGIN_IMAGE);
}

INT XL_ReadImage(DeviceRecord* pdev, WORD startLine, WORD blockHeight, BYTE compression, WORD padMultiple,
                 DWORD byteLength) {
  // Writes the header only. The caller has to follow with XL_WriteImageData calls that add up to
  // exactly byteLength, or the printer would read the next operator as pixels or pixels as
  // operators.
  WriteImageBlockHeader(pdev, startLine, blockHeight, compression, padMultiple, byteLength, XL_OP_READ_IMAGE);
  return OperatorResult(pdev);
}

INT XL_WriteImageData(DeviceRecord* pdev, DWORD length, const BYTE* bytes) {
  // Raw bytes without a length of their own, since XL_ReadImage has already announced the total. A
  // block may therefore be passed in several pieces.
  XL_WriteBytes(pdev, length, bytes);
  return OperatorResult(pdev);
}

INT XL_EndImage(DeviceRecord* pdev) {
  return EndOperator(pdev, XL_OP_END_IMAGE);
}

INT XL_BeginRastPattern(DeviceRecord* pdev, BYTE colorMapping, BYTE colorDepth, WORD sourceWidth,
                        WORD sourceHeight, WORD destWidth, WORD destHeight, SHORT patternId,
                        BYTE persistence) {
  WriteImageDescription(pdev, colorMapping, colorDepth, sourceWidth, sourceHeight, destWidth, destHeight);
  // The identifier given here is the one SetSourcePattern later selects, so both calls must use
  // the same number.
  AttrSint16(pdev, patternId, XL_ATTR_PATTERN_DEFINE_ID);
  AttrUbyte(pdev, persistence, XL_ATTR_PATTERN_PERSISTENCE);
  return EndOperator(pdev, XL_OP_BEGIN_RAST_PATTERN);
}

INT XL_ReadRastPattern(DeviceRecord* pdev, WORD startLine, WORD blockHeight, BYTE compression,
                       WORD padMultiple, DWORD byteLength) {
  // Announces the data without sending it, for a caller that writes the bytes itself.
  // XL_ReadRastPatternData does both and answers for them together.
  WriteImageBlockHeader(pdev, startLine, blockHeight, compression, padMultiple, byteLength,
                        XL_OP_READ_RAST_PATTERN);
  return OperatorResult(pdev);
}

INT XL_ReadRastPatternData(DeviceRecord* pdev, WORD startLine, WORD blockHeight, BYTE compression,
                           WORD padMultiple, DWORD byteLength, const BYTE* bytes) {
  WriteImageBlockHeader(pdev, startLine, blockHeight, compression, padMultiple, byteLength,
                        XL_OP_READ_RAST_PATTERN);
  // The bytes must follow the header at once. One answer then covers both, so a loss in either
  // part fails the call.
  XL_WriteBytes(pdev, byteLength, bytes);
  return OperatorResult(pdev);
}

// ---- Fonts and text ----

INT XL_BeginFontHeader(DeviceRecord* pdev, WORD nameLength, const BYTE* name) {
  if (nameLength != 0 && name == nullptr) {
    return -1;
  }
  AttrUbyteArray(pdev, nameLength, name, XL_ATTR_FONT_NAME);
  AttrUbyte(pdev, 0, XL_ATTR_FONT_FORMAT);
  return EndOperator(pdev, XL_OP_BEGIN_FONT_HEADER);
}

INT XL_ReadFontHeader(DeviceRecord* pdev, WORD length, const BYTE* header) {
  // The length is 16 bits wide, so a font header above 65,535 bytes has to be split over several
  // calls between XL_BeginFontHeader and XL_EndFontHeader.
  AttrUint16(pdev, length, XL_ATTR_FONT_HEADER_LENGTH);
  XL_WriteOperator(pdev, XL_OP_READ_FONT_HEADER);
  XL_WriteData(pdev, length, header);
  return OperatorResult(pdev);
}

INT XL_EndFontHeader(DeviceRecord* pdev) {
  return EndOperator(pdev, XL_OP_END_FONT_HEADER);
}

INT XL_BeginChar(DeviceRecord* pdev, WORD nameLength, const BYTE* name) {
  return WriteFontNameOperator(pdev, nameLength, name, XL_OP_BEGIN_CHAR);
}

INT XL_ReadChar(DeviceRecord* pdev, WORD charCode, DWORD length, const BYTE* bytes) {
  AttrUint16(pdev, charCode, XL_ATTR_CHAR_CODE);
  // The size is sent with 32 bits, unlike the font header's, so the data of one character is not
  // limited to 65,535 bytes.
  AttrUint32(pdev, length, XL_ATTR_CHAR_DATA_SIZE);
  XL_WriteOperator(pdev, XL_OP_READ_CHAR);
  XL_WriteData(pdev, length, bytes);
  return OperatorResult(pdev);
}

INT XL_EndChar(DeviceRecord* pdev) {
  return EndOperator(pdev, XL_OP_END_CHAR);
}

INT XL_RemoveFont(DeviceRecord* pdev, WORD nameLength, const BYTE* name) {
  return WriteFontNameOperator(pdev, nameLength, name, XL_OP_REMOVE_FONT);
}

INT XL_SetFont(DeviceRecord* pdev, WORD nameLength, const CHAR* name, FLOAT charSize, WORD symbolSet) {
  if (name == nullptr) {
    return -1;
  }
  XlGraphicsStateCache& cache = Cache(pdev);
  // A name that does not fit the cached copy is written every time.
  const bool cacheable = strnlen(name, XL_FONT_NAME_CACHE_SIZE) < XL_FONT_NAME_CACHE_SIZE;
  // While fontStateForced is set, the font and character setters write even values that the cache
  // already holds. XL_Text clears it once text has gone out.
  if (!cache.fontStateForced && cacheable && cache.charSize == charSize && cache.symbolSet == symbolSet &&
      std::strcmp(cache.fontName, name) == 0) {
    return 0;
  }
  std::strcpy(cache.fontName, cacheable ? name : "No Font");
  cache.charSize = charSize;
  cache.symbolSet = symbolSet;
  AttrUbyteArray(pdev, nameLength, reinterpret_cast<const BYTE*>(name), XL_ATTR_FONT_NAME);
  AttrReal32(pdev, charSize, XL_ATTR_CHAR_SIZE);
  AttrUint16(pdev, symbolSet, XL_ATTR_SYMBOL_SET);
  return EndOperator(pdev, XL_OP_SET_FONT);
}

INT XL_SetCharAngle(DeviceRecord* pdev, SHORT angle) {
  XlGraphicsStateCache& cache = Cache(pdev);
  if (!cache.fontStateForced && cache.charAngle == angle) {
    return 0;
  }
  cache.charAngle = angle;
  return WriteCharAngle(pdev, angle);
}

INT XL_SetCharScale(DeviceRecord* pdev, FLOAT sx, FLOAT sy) {
  XlGraphicsStateCache& cache = Cache(pdev);
  if (!cache.fontStateForced && cache.charScaleX == sx && cache.charScaleY == sy) {
    return 0;
  }
  cache.charScaleX = sx;
  cache.charScaleY = sy;
  AttrReal32Xy(pdev, sx, sy, XL_ATTR_CHAR_SCALE);
  if (EndOperator(pdev, XL_OP_SET_CHAR_SCALE) != 0) {
    return -1;
  }
  // The angle is sent again behind a new scale. It goes through WriteCharAngle, because
  // XL_SetCharAngle would find its own cached value and skip it. While the state is forced this is
  // left out, since XL_SetCharAngle then writes on its next call anyway.
  return cache.fontStateForced ? 0 : WriteCharAngle(pdev, cache.charAngle);
}

INT XL_SetCharShear(DeviceRecord* pdev, FLOAT shx, FLOAT shy) {
  XlGraphicsStateCache& cache = Cache(pdev);
  if (!cache.fontStateForced && cache.charShearX == shx && cache.charShearY == shy) {
    return 0;
  }
  cache.charShearX = shx;
  cache.charShearY = shy;
  AttrReal32Xy(pdev, shx, shy, XL_ATTR_CHAR_SHEAR);
  if (EndOperator(pdev, XL_OP_SET_CHAR_SHEAR) != 0) {
    return -1;
  }
  // A new shear is followed by the cached angle under the same condition as a new scale. If the
  // angle is lost, the whole call reports failure although the shear went out.
  return cache.fontStateForced ? 0 : WriteCharAngle(pdev, cache.charAngle);
}

INT XL_SetCharBoldValue(DeviceRecord* pdev, FLOAT value) {
  XlGraphicsStateCache& cache = Cache(pdev);
  if (!cache.fontStateForced && cache.charBoldValue == value) {
    return 0;
  }
  cache.charBoldValue = value;
  AttrReal32(pdev, value, XL_ATTR_CHAR_BOLD_VALUE);
  return EndOperator(pdev, XL_OP_SET_CHAR_BOLD_VALUE);
}

INT XL_SetCharSubMode(DeviceRecord* pdev, WORD length, const BYTE* bytes) {
  if (length != 0 && bytes == nullptr) {
    return -1;
  }
  XlGraphicsStateCache& cache = Cache(pdev);
  // An empty array has no first byte to compare, so it bypasses the cache, leaves the cached mode
  // alone and is written on every call.
  if (length != 0) {
    if (!cache.fontStateForced && cache.charSubMode == bytes[0]) {
      return 0;
    }
    cache.charSubMode = bytes[0];
  }
  AttrUbyteArray(pdev, length, bytes, XL_ATTR_CHAR_SUB_MODE_ARRAY);
  return EndOperator(pdev, XL_OP_SET_CHAR_SUB_MODE);
}

INT XL_SetCharAttributes(DeviceRecord* pdev, BYTE writingMode) {
  XlGraphicsStateCache& cache = Cache(pdev);
  if (!cache.fontStateForced && cache.writingMode == writingMode) {
    return 0;
  }
  cache.writingMode = writingMode;
  AttrUbyte(pdev, writingMode, XL_ATTR_WRITING_MODE);
  return EndOperator(pdev, XL_OP_SET_CHAR_ATTRIBUTES);
}

INT XL_Text(DeviceRecord* pdev, WORD count, const WORD* codes, BOOL xSpacing, BOOL ySpacing,
            const SHORT* xSpacings, const SHORT* ySpacings) {
  // A spacing array is required only when its flag is set and there is text. With a count of 0 all
  // pointers may be null, and an operator with empty arrays is written.
  if (count != 0 &&
      (codes == nullptr || (xSpacing && xSpacings == nullptr) || (ySpacing && ySpacings == nullptr))) {
    return -1;
  }
  XL_WriteUint16Array(pdev, count, codes);
  XL_WriteAttribute(pdev, XL_ATTR_TEXT_DATA);
  // Each spacing array holds one entry per character code and is written with the same count as
  // the text, so a shorter array would be read past its end.
  if (xSpacing) {
    XL_WriteSint16Array(pdev, count, xSpacings);
    XL_WriteAttribute(pdev, XL_ATTR_X_SPACING_DATA);
  }
  if (ySpacing) {
    XL_WriteSint16Array(pdev, count, ySpacings);
    XL_WriteAttribute(pdev, XL_ATTR_Y_SPACING_DATA);
  }
  if (EndOperator(pdev, XL_OP_TEXT) != 0) {
    return -1;
  }
  // Cleared only after the text has gone out. If the operator failed, the flag stays as it was,
  // and the font setters that were writing unconditionally go on doing so.
  Cache(pdev).fontStateForced = 0;
  return 0;
}

// ---- Streams ----

INT XL_BeginStream(DeviceRecord* pdev, const CHAR* name) {
  return WriteStreamNameOperator(pdev, name, XL_OP_BEGIN_STREAM);
}

INT XL_ReadStream(DeviceRecord* pdev, DWORD length) {
  // Only the length is sent here. The caller has to write exactly that many bytes next, as with
  // XL_ReadImage.
  AttrUint32(pdev, length, XL_ATTR_STREAM_DATA_LENGTH);
  return EndOperator(pdev, XL_OP_READ_STREAM);
}

INT XL_ExecStream(DeviceRecord* pdev, const CHAR* name) {
  // Runs a stream by name, so the name has to be the one given to XL_BeginStream when the stream
  // was defined.
  return WriteStreamNameOperator(pdev, name, XL_OP_EXEC_STREAM);
}
