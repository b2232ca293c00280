// The status walks as tables: for each walk, its columns in the order they
// are asked for (the first is the key of the walk) and where each column's
// value goes in the walk's record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/pmc_result.h"

class CPswRow;
class IPswStatusSource;

// How a column's value is read into its field.
enum class EPswField : std::uint8_t {
  kNone,        // read for the walk only (a key or a filter), not stored
  kInteger,     // 32-bit signed
  kUnsigned,    // 32-bit unsigned
  kText,        // text cut to the field
  kType,        // an identifier value mapped by the column's type table
  kErrorState,  // the first octets in their order, zeros after a short value
  kDateTime,    // a DateAndTime as six 16-bit values
  kJobText,     // an integer naming a text the printer is asked for
};

// Type tables: an identifier value equal to prefix "." N, with N in one of the
// ranges, gives N; anything else gives 0.
struct PswTypeRange {
  std::int32_t first;
  std::int32_t last;
};
struct PswTypeFamily {
  const char* prefix;
  const PswTypeRange* ranges;
  std::uint32_t rangeCount;
};
struct PswTypeTable {
  const PswTypeFamily* families;
  std::uint32_t familyCount;
};

struct PswColumn {
  const char* oid;
  EPswField kind;
  std::uint16_t offset;  // of the field in the record
  std::uint16_t size;    // of the field
  const PswTypeTable* types;
};

// The status tables an export can rebuild.
enum EPswStatusTable : std::uint32_t {
  kPswStorageTable,
  kPswDeviceTable,
  kPswInputTrayTable,
  kPswOutputTrayTable,
  kPswTonerTable,
  kPswAlertTable,
  kPswJobTable,
  kPswStatusTableCount
};

struct PswWalk {
  const PswColumn* columns;
  std::uint32_t count;
  std::uint32_t recordSize;
  // Whether a row becomes a record, given the caller's selection; null keeps
  // every row.
  bool (*keep)(const CPswRow& row, std::uint32_t selection);
};

// The walk of each table, and the printer walk.
const PswWalk& PSW_StatusWalk(EPswStatusTable table);
const PswWalk& PSW_PrinterWalk();
// The longest column list of any walk, and the largest record.
inline constexpr std::uint32_t kPswMaxWalkColumns = 15;
inline constexpr std::uint32_t kPswLargestRecord = 820;

// The type tables, for the tests of their edges.
extern const PswTypeTable kPswStorageTypes;
extern const PswTypeTable kPswDeviceTypes;
extern const PswTypeTable kPswJobTypes;
// The type of text (read) by table (read): N, or 0 without an exact match.
std::int32_t PSW_MapType(const PswTypeTable& table, const char* text);

// The base of the job texts: base "." row "." value "." job character set.
inline constexpr char kPswJobTextBase[] = "1.3.6.1.4.1.64001.8.51.5.1.1.4";

// Fills record (written, walk.recordSize bytes, cleared first) from row
// (read). Job texts are asked of source with the job character set; a
// failed ask is answered and ends the walk.
NPmcResult::ECode PSW_FillRecord(const PswWalk& walk, const CPswRow& row, std::uint8_t* record,
                                 IPswStatusSource& source, std::int32_t job_charset);
