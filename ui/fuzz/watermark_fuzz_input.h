// The inputs of the watermark fuzz targets, shared with their seed program.
//
// Stamp records: the first 832 bytes are a stored stamp record as it is
// (shorter inputs are padded with zeros).
//
// Preview settings: a byte of switches (bit 0 repeat, bits 1-2 frame kind
// 0-3, bit 3 the fixture bitmap instead of a text, bit 4 landscape, bit 5
// light, bit 6 monochrome), u16 position, i16 angle in tenths of a degree,
// i16 font size in points, i16 font width, u16 bitmap scale, i32 resolution,
// then the text (UTF-16LE, at most 64 characters).
#pragma once

#include <windows.h>

#include <cstddef>

constexpr std::size_t WMFUZZ_RECORD_BYTES = 832;
constexpr std::size_t WMFUZZ_PREVIEW_FIXED_BYTES = 15;
constexpr std::size_t WMFUZZ_TEXT_CHARS = 64;

enum : BYTE {
  WMFUZZ_REPEAT = 0x01,
  WMFUZZ_FRAME_SHIFT = 1,
  WMFUZZ_FRAME_MASK = 0x06,
  WMFUZZ_BITMAP = 0x08,
  WMFUZZ_LANDSCAPE = 0x10,
  WMFUZZ_LIGHT = 0x20,
  WMFUZZ_MONOCHROME = 0x40,
};
