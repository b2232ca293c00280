// PCL XL stream encoding: values to bytes, handed to the output channel field
// by field; the channel's buffer collects them. A writer of several fields does
// not test each one: after a lost write the channel refuses every later one
// until it is flushed, so the answer of a writer's last write speaks for all
// of its fields.
#include "pclxl/xl_stream.h"

#include <bit>

#include "device_record.h"
#include "output/output_channel.h"
#include "pclxl/xl_codes.h"

namespace {

// Folds the channel's answer to 0 or -1: whatever OUT_Write returns other than -1 counts as
// success, so callers can simply test against 0.
INT Put(DeviceRecord* pdev, DWORD length, const void* bytes) {
  return OUT_Write(pdev->outputChannel, length, bytes) == -1 ? -1 : 0;
}

// Values that a point form may carry in one byte: 0..255 as unsigned 16-bit.
bool FitsUbyte(SHORT value) {
  // The cast to WORD turns negative values into large ones, so one comparison rejects both ends:
  // -1 becomes 0xFFFF and fails, while 255 passes.
  return static_cast<WORD>(value) <= 0xFF;
}

// The count is itself a tagged value, so a count of 300 gives the array tag, the uint16 tag, then
// 0x2C 0x01. A count of 255 still takes the one-byte form.
INT WriteArrayHeader(DeviceRecord* pdev, BYTE tag, WORD count) {
  XL_WriteOperator(pdev, tag);
  return count < 0x100 ? XL_WriteUbyte(pdev, static_cast<BYTE>(count)) : XL_WriteUint16(pdev, count);
}

}  // namespace

INT XL_PutByte(DeviceRecord* pdev, BYTE value) {
  return Put(pdev, 1, &value);
}

INT XL_PutUint16(DeviceRecord* pdev, WORD value) {
  // Shifting the bytes out fixes the stream order whatever the host's byte order is: 0x1234 goes
  // out as 0x34 0x12.
  const BYTE bytes[2] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)};
  return Put(pdev, sizeof bytes, bytes);
}

INT XL_PutUint32(DeviceRecord* pdev, DWORD value) {
  const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                         static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
  return Put(pdev, sizeof bytes, bytes);
}

INT XL_PutReal32(DeviceRecord* pdev, FLOAT value) {
  // Sends the float's bit pattern, not a converted number: 1.0 is 0x3F800000 and goes out as 00 00
  // 80 3F.
  return XL_PutUint32(pdev, std::bit_cast<DWORD>(value));
}

INT XL_WriteBytes(DeviceRecord* pdev, DWORD length, const void* bytes) {
  return Put(pdev, length, bytes);
}

INT XL_WriteOperator(DeviceRecord* pdev, BYTE tag) {
  return XL_PutByte(pdev, tag);
}

INT XL_WriteUbyte(DeviceRecord* pdev, BYTE value) {
  XL_WriteOperator(pdev, XL_TYPE_UBYTE);
  return XL_PutByte(pdev, value);
}

INT XL_WriteUint16(DeviceRecord* pdev, WORD value) {
  XL_WriteOperator(pdev, XL_TYPE_UINT16);
  return XL_PutUint16(pdev, value);
}

INT XL_WriteUint32(DeviceRecord* pdev, DWORD value) {
  XL_WriteOperator(pdev, XL_TYPE_UINT32);
  return XL_PutUint32(pdev, value);
}

INT XL_WriteSint16(DeviceRecord* pdev, SHORT value) {
  XL_WriteOperator(pdev, XL_TYPE_SINT16);
  // The cast keeps the two's complement bits, so -2 goes out as 0xFE 0xFF; the sint16 tag tells
  // the reader to take them as signed.
  return XL_PutUint16(pdev, static_cast<WORD>(value));
}

INT XL_WriteReal32(DeviceRecord* pdev, FLOAT value) {
  XL_WriteOperator(pdev, XL_TYPE_REAL32);
  return XL_PutReal32(pdev, value);
}

// One tag covers both coordinates, and the values follow it bare. The raw XL_Put writers are used
// here because the tagged ones would insert a second tag.
INT XL_WriteUbyteXy(DeviceRecord* pdev, BYTE x, BYTE y) {
  XL_WriteOperator(pdev, XL_TYPE_UBYTE_XY);
  XL_PutByte(pdev, x);
  return XL_PutByte(pdev, y);
}

INT XL_WriteUint16Xy(DeviceRecord* pdev, WORD x, WORD y) {
  XL_WriteOperator(pdev, XL_TYPE_UINT16_XY);
  XL_PutUint16(pdev, x);
  return XL_PutUint16(pdev, y);
}

INT XL_WriteSint16Xy(DeviceRecord* pdev, SHORT x, SHORT y) {
  XL_WriteOperator(pdev, XL_TYPE_SINT16_XY);
  XL_PutUint16(pdev, static_cast<WORD>(x));
  return XL_PutUint16(pdev, static_cast<WORD>(y));
}

INT XL_WriteReal32Xy(DeviceRecord* pdev, FLOAT x, FLOAT y) {
  XL_WriteOperator(pdev, XL_TYPE_REAL32_XY);
  XL_PutReal32(pdev, x);
  return XL_PutReal32(pdev, y);
}

INT XL_WriteUbyteBox(DeviceRecord* pdev, BYTE x1, BYTE y1, BYTE x2, BYTE y2) {
  XL_WriteOperator(pdev, XL_TYPE_UBYTE_BOX);
  XL_PutByte(pdev, x1);
  XL_PutByte(pdev, y1);
  XL_PutByte(pdev, x2);
  return XL_PutByte(pdev, y2);
}

INT XL_WriteSint16Box(DeviceRecord* pdev, SHORT x1, SHORT y1, SHORT x2, SHORT y2) {
  XL_WriteOperator(pdev, XL_TYPE_SINT16_BOX);
  XL_PutUint16(pdev, static_cast<WORD>(x1));
  XL_PutUint16(pdev, static_cast<WORD>(y1));
  XL_PutUint16(pdev, static_cast<WORD>(x2));
  return XL_PutUint16(pdev, static_cast<WORD>(y2));
}

// Both coordinates share one type, so a single wide or negative value widens the pair: (200, 255)
// takes three bytes with its tag, (300, 5) takes five.
INT XL_WritePointXy(DeviceRecord* pdev, SHORT x, SHORT y) {
  if (FitsUbyte(x) && FitsUbyte(y)) {
    return XL_WriteUbyteXy(pdev, static_cast<BYTE>(x), static_cast<BYTE>(y));
  }
  return XL_WriteSint16Xy(pdev, x, y);
}

// All four values must fit for the five-byte form; one coordinate of -1 or 256 turns the whole box
// into the nine-byte sint16 form.
INT XL_WritePointBox(DeviceRecord* pdev, SHORT x1, SHORT y1, SHORT x2, SHORT y2) {
  if (FitsUbyte(x1) && FitsUbyte(y1) && FitsUbyte(x2) && FitsUbyte(y2)) {
    return XL_WriteUbyteBox(pdev, static_cast<BYTE>(x1), static_cast<BYTE>(y1), static_cast<BYTE>(x2),
                            static_cast<BYTE>(y2));
  }
  return XL_WriteSint16Box(pdev, x1, y1, x2, y2);
}

// After a bare header the caller must supply exactly count elements, because the reader takes that
// many bytes as array data before it looks for the next tag.
INT XL_WriteUbyteArrayHeader(DeviceRecord* pdev, WORD count) {
  return WriteArrayHeader(pdev, XL_TYPE_UBYTE_ARRAY, count);
}

INT XL_WriteUbyteArray(DeviceRecord* pdev, WORD count, const BYTE* bytes) {
  XL_WriteUbyteArrayHeader(pdev, count);
  return XL_WriteBytes(pdev, count, bytes);
}

INT XL_WriteUint16ArrayHeader(DeviceRecord* pdev, WORD count) {
  return WriteArrayHeader(pdev, XL_TYPE_UINT16_ARRAY, count);
}

INT XL_WriteUint16Array(DeviceRecord* pdev, WORD count, const WORD* values) {
  INT result = XL_WriteUint16ArrayHeader(pdev, count);
  // Elements go out one by one to get their byte order, and the loop stops at the first failure.
  // With a count of 0 the header's answer is returned. The WORD index cannot wrap, since it ends
  // on reaching count, at most 65,535.
  for (WORD i = 0; i < count && result == 0; ++i) {
    result = XL_PutUint16(pdev, values[i]);
  }
  return result;
}

INT XL_WriteSint16ArrayHeader(DeviceRecord* pdev, WORD count) {
  return WriteArrayHeader(pdev, XL_TYPE_SINT16_ARRAY, count);
}

INT XL_WriteSint16Array(DeviceRecord* pdev, WORD count, const SHORT* values) {
  INT result = XL_WriteSint16ArrayHeader(pdev, count);
  for (WORD i = 0; i < count && result == 0; ++i) {
    result = XL_PutUint16(pdev, static_cast<WORD>(values[i]));
  }
  return result;
}

// Bypasses WriteArrayHeader, which would shorten a small count to a ubyte: a name of 5 bytes gets
// the array tag, the uint16 tag, then 0x05 0x00.
INT XL_WriteNameHeader(DeviceRecord* pdev, WORD count) {
  XL_WriteOperator(pdev, XL_TYPE_UBYTE_ARRAY);
  return XL_WriteUint16(pdev, count);
}

INT XL_WriteName(DeviceRecord* pdev, WORD count, const BYTE* bytes) {
  XL_WriteNameHeader(pdev, count);
  return XL_WriteBytes(pdev, count, bytes);
}

// In PCL XL the identifier follows the value it names, so callers write the tagged value first.
// Identifier 255 takes two bytes in all, 256 takes three.
INT XL_WriteAttribute(DeviceRecord* pdev, WORD id) {
  if (id < 0x100) {
    XL_WriteOperator(pdev, XL_TAG_ATTR_UBYTE);
    return XL_PutByte(pdev, static_cast<BYTE>(id));
  }
  XL_WriteOperator(pdev, XL_TAG_ATTR_UINT16);
  return XL_PutUint16(pdev, id);
}

// Unlike an array count, the length has no data-type tag of its own; the leading tag alone tells
// its width. Length 255 takes two bytes, 256 takes five: the tag, then 00 01 00 00.
INT XL_WriteDataLength(DeviceRecord* pdev, DWORD length) {
  if (length < 0x100) {
    XL_WriteOperator(pdev, XL_TAG_DATA_LENGTH_BYTE);
    return XL_PutByte(pdev, static_cast<BYTE>(length));
  }
  XL_WriteOperator(pdev, XL_TAG_DATA_LENGTH);
  return XL_PutUint32(pdev, length);
}

// The length is announced before the data, so it must match the bytes that follow exactly;
// otherwise the reader would take data for tags or tags for data.
INT XL_WriteData(DeviceRecord* pdev, DWORD length, const void* bytes) {
  XL_WriteDataLength(pdev, length);
  return XL_WriteBytes(pdev, length, bytes);
}
