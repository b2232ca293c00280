// The model database source: what the compiler reads from a text file before
// it lays out the binary pair.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dddc {

using Bytes = std::vector<std::uint8_t>;

struct Location {
  std::string file;
  int line = 0;
};

// A compile error: where, and what.
struct SourceError {
  Location where;
  std::string message;
};

// A typed value as stored: type byte and value bytes (the length is their size).
struct Typed {
  std::uint8_t type = 0;
  Bytes bytes;
};

// One parsed line of a field (or one element of a list field).
struct Item {
  std::vector<std::int64_t> numbers;
  std::optional<Typed> typed;
  std::optional<Bytes> stored;  // stored string bytes (absent: length 0)
  Bytes blob;
  Location where;
};

struct Field {
  Location where;
  std::vector<Item> items;
};

struct Record {
  int type = 0;
  std::uint16_t id = 0;
  bool inCompanion = false;
  Location where;
  std::map<std::string, Field> fields;
};

struct Property {
  Location where;
  std::vector<Item> values;  // numbers or stored strings
};

struct Source {
  std::uint32_t level = 0;
  bool levelGiven = false;
  std::string version;
  std::string identification;
  std::string model;
  std::string companion;
  Location versionWhere;
  Location identificationWhere;
  Location modelWhere;
  Location companionWhere;
  unsigned codePage = 1252;
  bool keepInconsistent = false;
  std::map<int, Property> properties;
  std::map<int, Property> companionProperties;
  std::vector<Record> records;
};

// Field kinds of the record schemas.
enum class Kind {
  kString,
  kU8,
  kU16,
  kU32,
  kWordList,        // list 515 (numbers, several per line, lines append)
  kElement,         // one setting element: first byte setting type value
  kElementList,     // list 517
  kConditionList,   // list 521: first byte setting trail type value
  kTripleList,      // list 526
  kTextList,        // list 520
  kValueList,       // list 527
  kTyped,           // one typed value
  kCountedStrings,  // u16 count, the lengths, then the strings
  kBlob16,          // u16 length and bytes
  kBlob32,          // u32 length and bytes
  kBareValues,      // u16 count and typed values, no list length
  kPair,            // two u16
  kItems,           // type 20 elements, each of the record's element size
  kPresetEntries,   // u16 count, entries {setting, typed value}
  kDataPayload,     // u32 length, 14 header bytes, payload
  kHex,             // raw bytes used by another field
  kNumberRow,       // one line of numbers as one element (lines append)
  kAnsiText,        // a quoted text as ANSI bytes, without a terminator
  kMetric,          // a named value of a device font's metrics block
};

// The named values of a device font's 52-byte metrics block and their offsets.
struct MetricName {
  const char* name;
  std::uint32_t offset;
};
const std::vector<MetricName>& MetricNames();

struct FieldSchema {
  const char* name;
  Kind kind;
  std::uint32_t minLevel;  // written only at this level and above
};

struct RecordSchema {
  int type;
  const char* keyword;
  std::vector<FieldSchema> fields;
};

// How property id (0-41) is stored: count 1 (one element) or 0 (a u16 count
// first); element size in bytes, 0 for strings.
struct PropertyShape {
  int count;
  int size;
};
PropertyShape PropertyShapeOf(int id);

const std::vector<RecordSchema>& RecordSchemas();
const RecordSchema* SchemaOfType(int type);

// Parses a source file; false with the error filled in.
bool ParseSource(const std::string& path, Source* source, SourceError* error);

// Encodes text in the source's code page. False when a character has no
// encoding there.
bool EncodeAnsi(const std::string& utf8, unsigned codePage, Bytes* out);

}  // namespace dddc
