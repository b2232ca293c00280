// The model database's file layout as its reader (common/model_db) and its
// compiler (tools/dddc) both know it: one place, so that the two cannot drift
// apart. Plain C++, no Windows types: the compiler is a host tool.
//
// A main file: the 224-byte header, the property block (u32 length, then the
// properties), the section directory, one section per record type in the
// directory's order, then the records. A companion file: its header, its
// property block and its records. Every number is little-endian except the
// header's format level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

// ---- the header ---------------------------------------------------------------
// Texts are ANSI, zero-padded to their field.
constexpr std::uint32_t DDD_HEADER_SIZE = 224;
constexpr std::uint32_t DDD_HEADER_IDENT_OFFSET = 0;
constexpr std::uint32_t DDD_HEADER_IDENT_SIZE = 64;
constexpr std::uint32_t DDD_HEADER_VERSION_OFFSET = 64;
constexpr std::uint32_t DDD_HEADER_VERSION_SIZE = 24;
constexpr std::uint32_t DDD_HEADER_LEVEL_OFFSET = 92;  // u32, the one big-endian field
constexpr std::uint32_t DDD_HEADER_MODEL_OFFSET = 96;
constexpr std::uint32_t DDD_HEADER_MODEL_SIZE = 64;
constexpr std::uint32_t DDD_HEADER_COMPANION_OFFSET = 160;  // the main file's only
constexpr std::uint32_t DDD_HEADER_COMPANION_SIZE = 64;
static_assert(DDD_HEADER_COMPANION_OFFSET + DDD_HEADER_COMPANION_SIZE == DDD_HEADER_SIZE);

// The u32 length that opens the property block, the directory, each section
// and each record.
constexpr std::uint32_t DDD_LENGTH_FIELD_SIZE = 4;

// ---- sections -----------------------------------------------------------------
// The record types in the order of the section directory and of the sections.
constexpr std::uint16_t DDD_SECTION_ORDER[] = {3,  4,  5,  6,  17, 7,  8,  9,  10, 11, 12,
                                               13, 14, 15, 16, 18, 19, 20, 21, 22, 23};
constexpr std::size_t DDD_SECTION_COUNT = std::size(DDD_SECTION_ORDER);

// The directory: u32 its own length, u16 entry count, then per section
// u16 record type, u8 file kind, u32 offset of the section.
constexpr std::uint32_t DDD_DIRECTORY_HEAD_SIZE = 6;
constexpr std::uint32_t DDD_DIRECTORY_ENTRY_SIZE = 7;
constexpr std::uint32_t DDD_DIRECTORY_ENTRY_OFFSET_FIELD = 3;  // the u32 offset within an entry

// A section: u32 its own length, u16 record count, then per record u8 file
// kind (2 main, 1 companion), u16 identifier, u32 offset of the record in
// that file.
constexpr std::uint32_t DDD_SECTION_HEAD_SIZE = 6;
constexpr std::uint32_t DDD_INDEX_ENTRY_SIZE = 7;

// ---- records ------------------------------------------------------------------
// Every stored record starts with a u32 length that readers skip, then its
// u16 identifier.
// The payload of a data record (type 12) opens with a header of its own.
constexpr std::uint32_t DDD_DATA_HEADER_SIZE = 14;
