// PCL XL stream encoding (binary, little-endian): single values, arrays,
// attribute identifiers and embedded-data lengths written to the output
// channel of a device record. Every writer answers 0 when all its bytes were
// accepted and -1 when one write failed; bytes handed over before it stay with
// the channel, and the channel refuses the writes after it until its next
// flush, so nothing behind the lost bytes reaches the printer.
#pragma once

#include <windows.h>

struct DeviceRecord;

// Raw writers: the value's own bytes, lowest first, no tag.
INT XL_PutByte(DeviceRecord* pdev, BYTE value);
INT XL_PutUint16(DeviceRecord* pdev, WORD value);
INT XL_PutUint32(DeviceRecord* pdev, DWORD value);
INT XL_PutReal32(DeviceRecord* pdev, FLOAT value);
INT XL_WriteBytes(DeviceRecord* pdev, DWORD length, const void* bytes);
// An operator or data-type tag: one byte.
INT XL_WriteOperator(DeviceRecord* pdev, BYTE tag);

// Tagged single values.
INT XL_WriteUbyte(DeviceRecord* pdev, BYTE value);
INT XL_WriteUint16(DeviceRecord* pdev, WORD value);
INT XL_WriteUint32(DeviceRecord* pdev, DWORD value);
INT XL_WriteSint16(DeviceRecord* pdev, SHORT value);
INT XL_WriteReal32(DeviceRecord* pdev, FLOAT value);
INT XL_WriteUbyteXy(DeviceRecord* pdev, BYTE x, BYTE y);
INT XL_WriteUint16Xy(DeviceRecord* pdev, WORD x, WORD y);
INT XL_WriteSint16Xy(DeviceRecord* pdev, SHORT x, SHORT y);
INT XL_WriteReal32Xy(DeviceRecord* pdev, FLOAT x, FLOAT y);
INT XL_WriteUbyteBox(DeviceRecord* pdev, BYTE x1, BYTE y1, BYTE x2, BYTE y2);
INT XL_WriteSint16Box(DeviceRecord* pdev, SHORT x1, SHORT y1, SHORT x2, SHORT y2);
// A point or box in the narrowest form: the ubyte form when every value, read
// as an unsigned 16-bit number, is at most 255; else the sint16 form.
INT XL_WritePointXy(DeviceRecord* pdev, SHORT x, SHORT y);
INT XL_WritePointBox(DeviceRecord* pdev, SHORT x1, SHORT y1, SHORT x2, SHORT y2);

// Arrays: the array tag, the element count (ubyte below 256, else uint16),
// then the elements.
INT XL_WriteUbyteArrayHeader(DeviceRecord* pdev, WORD count);
INT XL_WriteUbyteArray(DeviceRecord* pdev, WORD count, const BYTE* bytes);
INT XL_WriteUint16ArrayHeader(DeviceRecord* pdev, WORD count);
INT XL_WriteUint16Array(DeviceRecord* pdev, WORD count, const WORD* values);
INT XL_WriteSint16ArrayHeader(DeviceRecord* pdev, WORD count);
INT XL_WriteSint16Array(DeviceRecord* pdev, WORD count, const SHORT* values);
// Stream names: a ubyte array whose count is always a uint16.
INT XL_WriteNameHeader(DeviceRecord* pdev, WORD count);
INT XL_WriteName(DeviceRecord* pdev, WORD count, const BYTE* bytes);

// An attribute identifier: attr_ubyte below 256, else attr_uint16.
INT XL_WriteAttribute(DeviceRecord* pdev, WORD id);
// An embedded-data length: the byte form below 256, else the 32-bit form.
INT XL_WriteDataLength(DeviceRecord* pdev, DWORD length);
// The length, then the bytes.
INT XL_WriteData(DeviceRecord* pdev, DWORD length, const void* bytes);
