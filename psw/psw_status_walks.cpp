// The status walks' columns and fields, the type tables and the filling of
// one record from one row.
#include "psw_status_walks.h"

#include <cstdio>
#include <cstring>

#include "psw_snmp_read.h"
#include "psw_status_records.h"
#include "psw_text.h"

namespace {

// Both ends of a range are included. A number outside the ranges maps to 0.
constexpr PswTypeRange kStorageTypeRanges[] = {{1, 8}};
constexpr PswTypeFamily kStorageTypeFamilies[] = {{"1.3.6.1.2.1.25.2.1", kStorageTypeRanges, 1}};
// 7 to 9 lie in the gap, so such a device type maps to 0.
constexpr PswTypeRange kHrDeviceTypeRanges[] = {{1, 6}, {10, 21}};
constexpr PswTypeRange kMakerDeviceTypeRanges[] = {{101, 109}, {151, 154}, {201, 207}};
// The last number of each entry is its count of ranges and must follow the array. The two families
// share no number (1 to 21 against 101 to 207), so a mapped value still tells which family it came
// from.
constexpr PswTypeFamily kDeviceTypeFamilies[] = {{"1.3.6.1.2.1.25.3.1", kHrDeviceTypeRanges, 2},
                                                 {"1.3.6.1.4.1.64001.8.52.2", kMakerDeviceTypeRanges, 3}};
constexpr PswTypeRange kJobTypeRanges[] = {{1, 12}};
constexpr PswTypeFamily kJobTypeFamilies[] = {{"1.3.6.1.4.1.64001.8.58.2", kJobTypeRanges, 1}};

// Field helpers: where a field of a record lies.
#define PSW_FIELD(Record, field) static_cast<std::uint16_t>(offsetof(Record, field)), \
                                 static_cast<std::uint16_t>(sizeof(Record::field))

}  // namespace

const PswTypeTable kPswStorageTypes{kStorageTypeFamilies, 1};
// PSW_MapType tries the families in this order; the count must match the array above.
const PswTypeTable kPswDeviceTypes{kDeviceTypeFamilies, 2};
const PswTypeTable kPswJobTypes{kJobTypeFamilies, 1};

namespace {

// Each entry gives the column, how its value is read, the offset and size of its field and, for
// kType, the type table. An entry's position is also the position of its binding in a row, and the
// first entry is the key of the walk.
const PswColumn kStorageColumns[] = {
    {"1.3.6.1.2.1.25.2.3.1.2", EPswField::kType, PSW_FIELD(PSWStorageInfo, lType), &kPswStorageTypes},
    {"1.3.6.1.2.1.25.2.3.1.4", EPswField::kInteger, PSW_FIELD(PSWStorageInfo, lAllocationUnits), nullptr},
    {"1.3.6.1.2.1.25.2.3.1.5", EPswField::kInteger, PSW_FIELD(PSWStorageInfo, lSize), nullptr},
    {"1.3.6.1.2.1.25.2.3.1.3", EPswField::kText, PSW_FIELD(PSWStorageInfo, szDescription), nullptr},
};

const PswColumn kDeviceColumns[] = {
    {"1.3.6.1.2.1.25.3.2.1.2", EPswField::kType, PSW_FIELD(PSWDeviceInfo, lType), &kPswDeviceTypes},
    {"1.3.6.1.2.1.25.3.2.1.5", EPswField::kInteger, PSW_FIELD(PSWDeviceInfo, lStatus), nullptr},
    {"1.3.6.1.2.1.25.3.2.1.3", EPswField::kText, PSW_FIELD(PSWDeviceInfo, szDescription), nullptr},
};

// The error state takes at most the 4 octets of its field.
const PswColumn kPrinterColumns[] = {
    {"1.3.6.1.2.1.25.3.5.1.1", EPswField::kInteger, PSW_FIELD(PSWPrinterInfo, lStatus), nullptr},
    {"1.3.6.1.2.1.25.3.5.1.2", EPswField::kErrorState, PSW_FIELD(PSWPrinterInfo, abErrorState), nullptr},
};

// The entries follow the record's fields. Apart from the 256-byte description the texts have
// 64-byte fields, so a longer name is cut to 63 bytes.
const PswColumn kInputTrayColumns[] = {
    {"1.3.6.1.2.1.43.8.2.1.2", EPswField::kInteger, PSW_FIELD(PSWInputTrayInfo, lType), nullptr},
    {"1.3.6.1.2.1.43.8.2.1.3", EPswField::kInteger, PSW_FIELD(PSWInputTrayInfo, lDimUnit), nullptr},
    {"1.3.6.1.2.1.43.8.2.1.4", EPswField::kInteger, PSW_FIELD(PSWInputTrayInfo, lDeclaredFeedDimension), nullptr},
    {"1.3.6.1.2.1.43.8.2.1.5", EPswField::kInteger, PSW_FIELD(PSWInputTrayInfo, lDeclaredCrossFeedDimension),
     nullptr},
    {"1.3.6.1.2.1.43.8.2.1.6", EPswField::kInteger, PSW_FIELD(PSWInputTrayInfo, lChosenFeedDimension), nullptr},
    {"1.3.6.1.2.1.43.8.2.1.7", EPswField::kInteger, PSW_FIELD(PSWInputTrayInfo, lChosenCrossFeedDimension), nullptr},
    {"1.3.6.1.2.1.43.8.2.1.8", EPswField::kInteger, PSW_FIELD(PSWInputTrayInfo, lCapacityUnit), nullptr},
    {"1.3.6.1.2.1.43.8.2.1.9", EPswField::kInteger, PSW_FIELD(PSWInputTrayInfo, lMaxCapacity), nullptr},
    {"1.3.6.1.2.1.43.8.2.1.10", EPswField::kInteger, PSW_FIELD(PSWInputTrayInfo, lCurrentLevel), nullptr},
    {"1.3.6.1.2.1.43.8.2.1.11", EPswField::kInteger, PSW_FIELD(PSWInputTrayInfo, lStatus), nullptr},
    {"1.3.6.1.2.1.43.8.2.1.12", EPswField::kText, PSW_FIELD(PSWInputTrayInfo, szMediaName), nullptr},
    {"1.3.6.1.2.1.43.8.2.1.13", EPswField::kText, PSW_FIELD(PSWInputTrayInfo, szName), nullptr},
    {"1.3.6.1.2.1.43.8.2.1.18", EPswField::kText, PSW_FIELD(PSWInputTrayInfo, szDescription), nullptr},
    {"1.3.6.1.2.1.43.8.2.1.21", EPswField::kText, PSW_FIELD(PSWInputTrayInfo, szMediaType), nullptr},
    {"1.3.6.1.2.1.43.8.2.1.22", EPswField::kText, PSW_FIELD(PSWInputTrayInfo, szMediaColor), nullptr},
};

const PswColumn kOutputTrayColumns[] = {
    {"1.3.6.1.2.1.43.9.2.1.2", EPswField::kInteger, PSW_FIELD(PSWOutputTrayInfo, lType), nullptr},
    {"1.3.6.1.2.1.43.9.2.1.6", EPswField::kInteger, PSW_FIELD(PSWOutputTrayInfo, lStatus), nullptr},
    {"1.3.6.1.2.1.43.9.2.1.7", EPswField::kText, PSW_FIELD(PSWOutputTrayInfo, szName), nullptr},
    {"1.3.6.1.2.1.43.9.2.1.12", EPswField::kText, PSW_FIELD(PSWOutputTrayInfo, szDescription), nullptr},
};

// prtMarkerSuppliesType first: only toner (3) rows become records.
const PswColumn kTonerColumns[] = {
    {"1.3.6.1.2.1.43.11.1.1.5", EPswField::kNone, 0, 0, nullptr},
    {"1.3.6.1.2.1.43.11.1.1.7", EPswField::kInteger, PSW_FIELD(PSWTonerInfo, lSupplyUnit), nullptr},
    {"1.3.6.1.2.1.43.11.1.1.8", EPswField::kInteger, PSW_FIELD(PSWTonerInfo, lMaxCapacity), nullptr},
    {"1.3.6.1.2.1.43.11.1.1.9", EPswField::kInteger, PSW_FIELD(PSWTonerInfo, lLevel), nullptr},
    {"1.3.6.1.2.1.43.11.1.1.6", EPswField::kText, PSW_FIELD(PSWTonerInfo, szDescription), nullptr},
};

const PswColumn kAlertColumns[] = {
    {"1.3.6.1.2.1.43.18.1.1.2", EPswField::kInteger, PSW_FIELD(PSWAlertInfo, lSeverity), nullptr},
    {"1.3.6.1.2.1.43.18.1.1.4", EPswField::kInteger, PSW_FIELD(PSWAlertInfo, lGroup), nullptr},
    {"1.3.6.1.2.1.43.18.1.1.5", EPswField::kInteger, PSW_FIELD(PSWAlertInfo, lGroupIndex), nullptr},
    {"1.3.6.1.2.1.43.18.1.1.6", EPswField::kInteger, PSW_FIELD(PSWAlertInfo, lLocation), nullptr},
    {"1.3.6.1.2.1.43.18.1.1.7", EPswField::kInteger, PSW_FIELD(PSWAlertInfo, lCode), nullptr},
    {"1.3.6.1.2.1.43.18.1.1.8", EPswField::kText, PSW_FIELD(PSWAlertInfo, szDescription), nullptr},
};

// Gathers columns of three tables (59.6, 59.10 and 59.16) into one row, with a 59.6 column as the
// key. A value missing from one of the others reads as 0 or empty. The job class has to stay at
// position 1, where KeepJob looks for it.
const PswColumn kJobColumns[] = {
    {"1.3.6.1.4.1.64001.8.59.6.1.1.4", EPswField::kType, PSW_FIELD(PSWJobInfo, lJobType), &kPswJobTypes},
    {"1.3.6.1.4.1.64001.8.59.6.1.1.9", EPswField::kInteger, PSW_FIELD(PSWJobInfo, lJobClass), nullptr},
    {"1.3.6.1.4.1.64001.8.59.16.1.1.5", EPswField::kUnsigned, PSW_FIELD(PSWJobInfo, dwFirstCount), nullptr},
    {"1.3.6.1.4.1.64001.8.59.16.1.1.6", EPswField::kUnsigned, PSW_FIELD(PSWJobInfo, dwSecondCount), nullptr},
    {"1.3.6.1.4.1.64001.8.59.6.1.1.5", EPswField::kJobText, PSW_FIELD(PSWJobInfo, szFirstText), nullptr},
    {"1.3.6.1.4.1.64001.8.59.6.1.1.6", EPswField::kJobText, PSW_FIELD(PSWJobInfo, szSecondText), nullptr},
    {"1.3.6.1.4.1.64001.8.59.10.1.1.7", EPswField::kJobText, PSW_FIELD(PSWJobInfo, szThirdText), nullptr},
    {"1.3.6.1.4.1.64001.8.59.10.1.1.10", EPswField::kDateTime, PSW_FIELD(PSWJobInfo, stFirstTime), nullptr},
    {"1.3.6.1.4.1.64001.8.59.16.1.1.4", EPswField::kDateTime, PSW_FIELD(PSWJobInfo, stSecondTime), nullptr},
    {"1.3.6.1.4.1.64001.8.59.16.1.1.7", EPswField::kDateTime, PSW_FIELD(PSWJobInfo, stThirdTime), nullptr},
};

#undef PSW_FIELD

// The job class of a job row, and the one the selections turn on.
constexpr std::uint32_t kJobClassColumn = 1;
// Selection 1 keeps every other class, selection 2 this one alone.
constexpr std::int32_t kSelectedJobClass = 17;
constexpr std::int32_t kTonerSupplyType = 3;

// Reads position 0, the kNone column that is asked for only to be tested here. A missing type
// reads as 0, so such a row is dropped.
bool KeepToner(const CPswRow& row, std::uint32_t) { return row.integer(0) == kTonerSupplyType; }

// A missing class reads as 0 and so counts as not 17: the row is kept by selections 0 and 1 and
// dropped by 2.
bool KeepJob(const CPswRow& row, std::uint32_t selection) {
  const bool selectedClass = row.integer(kJobClassColumn) == kSelectedJobClass;
  if (selection == 1) return !selectedClass;
  if (selection == 2) return selectedClass;
  return true;
}

// Takes the column count from the array's type, so it cannot drift from the table. Without keep,
// every row becomes a record.
template <std::size_t N>
constexpr PswWalk WalkOf(const PswColumn (&columns)[N], std::uint32_t recordSize,
                         bool (*keep)(const CPswRow&, std::uint32_t) = nullptr) {
  // ColumnList copies the identifiers into an array of kPswMaxWalkColumns, which a longer table
  // would overrun.
  static_assert(N <= kPswMaxWalkColumns);
  return PswWalk{columns, static_cast<std::uint32_t>(N), recordSize, keep};
}

// StoreRows fills records in a buffer of kPswLargestRecord bytes. Equality with the job record
// makes the constant follow whenever that record changes size.
static_assert(sizeof(PSWJobInfo) == kPswLargestRecord && sizeof(PSWInputTrayInfo) < kPswLargestRecord &&
              sizeof(PSWStorageInfo) < kPswLargestRecord && sizeof(PSWDeviceInfo) < kPswLargestRecord &&
              sizeof(PSWOutputTrayInfo) < kPswLargestRecord && sizeof(PSWTonerInfo) < kPswLargestRecord &&
              sizeof(PSWAlertInfo) < kPswLargestRecord && sizeof(PSWPrinterInfo) < kPswLargestRecord,
              "every record fits the fill buffer of a walk");

// Indexed by EPswStatusTable, so the order must be that of the enum. Each record size must also
// equal the one its store in CPSWStatusInfo is made with, because records are appended and copied
// out by the store's size.
const PswWalk kStatusWalks[kPswStatusTableCount] = {
    WalkOf(kStorageColumns, sizeof(PSWStorageInfo)),     WalkOf(kDeviceColumns, sizeof(PSWDeviceInfo)),
    WalkOf(kInputTrayColumns, sizeof(PSWInputTrayInfo)), WalkOf(kOutputTrayColumns, sizeof(PSWOutputTrayInfo)),
    WalkOf(kTonerColumns, sizeof(PSWTonerInfo), KeepToner), WalkOf(kAlertColumns, sizeof(PSWAlertInfo)),
    WalkOf(kJobColumns, sizeof(PSWJobInfo), KeepJob),
};
// Kept apart from the array because the printer record goes into a single member and not into a
// record store.
const PswWalk kPrinterWalk = WalkOf(kPrinterColumns, sizeof(PSWPrinterInfo));

// Writes byte by byte, so the result depends neither on the machine's byte order nor on the
// alignment of at. 258 becomes 02 01 00 00.
void PutLe32(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
  at[2] = static_cast<std::uint8_t>(value >> 16);
  at[3] = static_cast<std::uint8_t>(value >> 24);
}

// Only the low 16 bits are kept.
void PutLe16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

// A DateAndTime: octets 1-2 the year, 3-7 month to seconds. A shorter value
// fills the fields it holds whole and leaves the others 0.
void PutDateTime(std::uint8_t* at, const std::uint8_t* octets, std::uint32_t length) {
  // The value has the high octet of the year first, the record the low one: octets 07 D0 give 7 x
  // 256 + 208 = 2000, stored as D0 07.
  if (length >= 2) PutLe16(at + offsetof(PSWDateTime, wYear), octets[0] * 256u + octets[1]);
  // Octet 2 goes to offset 2 (wMonth) and octet 6 to offset 10 (wSecond). With a length of 5,
  // month, day and hour are filled while minutes and seconds stay 0. Octets past the seventh are
  // not used.
  for (std::uint32_t octet = 2; octet < 7 && octet < length; ++octet)
    PutLe16(at + 2 * (octet - 1), octets[octet]);
}

// The job text of column (read) in row: empty when the binding gives no row
// index; else the text the printer answers for base.row.value.charset.
NPmcResult::ECode FillJobText(const PswColumn& column, std::uint32_t position, const CPswRow& row,
                              std::uint8_t* field, IPswStatusSource& source, std::int32_t job_charset) {
  std::int32_t index = 0;
  // Success without a request: the field keeps the zeros PSW_FillRecord put there, and the rest of
  // the row is still filled.
  if (!row.row_index(position, column.oid, &index)) return NPmcResult::kSuccess;
  const std::int32_t value = row.integer(position);
  char oid[128];
  // Row 5 with value 2 and character set 106 asks for kPswJobTextBase followed by .5.2.106.
  std::snprintf(oid, sizeof oid, "%s.%d.%d.%d", kPswJobTextBase, static_cast<int>(index), static_cast<int>(value),
                static_cast<int>(job_charset));
  // get_text writes up to 256 bytes, so the buffer must not be smaller.
  char text[256];
  // One more request for each text, so a kept job row can cost three on top of the walk. On
  // failure the field stays empty and the code goes up to end the walk.
  const NPmcResult::ECode code = source.get_text(oid, text);
  if (code == NPmcResult::kSuccess) psw_text::CopyCut(reinterpret_cast<char*>(field), column.size, text);
  return code;
}

}  // namespace

// The index is not checked here; refresh_table refuses a table out of range before it calls.
const PswWalk& PSW_StatusWalk(EPswStatusTable table) { return kStatusWalks[table]; }
const PswWalk& PSW_PrinterWalk() { return kPrinterWalk; }

// Returns the last number of an identifier that lies directly under a family's prefix and within
// one of its ranges, else 0. With the device types 1.3.6.1.2.1.25.3.1.5 gives 5, and the same with
// a final 7 gives 0.
std::int32_t PSW_MapType(const PswTypeTable& table, const char* text) {
  if (text == nullptr) return 0;
  for (std::uint32_t f = 0; f < table.familyCount; ++f) {
    const PswTypeFamily& family = table.families[f];
    const std::size_t prefix = std::strlen(family.prefix);
    // The dot matters: 1.3.6.1.2.1.25.3.10.5 also begins with the prefix 1.3.6.1.2.1.25.3.1 but
    // has a 0 after it. Reading text[prefix] stays within the string, since the equal prefix has
    // no terminator in it.
    if (std::strncmp(text, family.prefix, prefix) != 0 || text[prefix] != '.') continue;
    // The last arc must be N written plainly: digits without a leading zero.
    const char* digits = text + prefix + 1;
    if (digits[0] < '1' || digits[0] > '9') continue;
    std::int32_t number = 0;
    const char* p = digits;
    // Stops after four digits, so number stays at 9999 or below and cannot overflow.
    for (; *p >= '0' && *p <= '9' && p - digits < 4; ++p) number = number * 10 + (*p - '0');
    // Refuses both a fifth digit and a further arc, such as 5.1.
    if (*p != '\0') continue;
    // A number in no range does not end the search; the next family is tried.
    for (std::uint32_t r = 0; r < family.rangeCount; ++r)
      if (number >= family.ranges[r].first && number <= family.ranges[r].last) return number;
  }
  return 0;
}

// record must have room for walk.recordSize bytes, and row must come from a walk over the same
// columns in the same order.
NPmcResult::ECode PSW_FillRecord(const PswWalk& walk, const CPswRow& row, std::uint8_t* record,
                                 IPswStatusSource& source, std::int32_t job_charset) {
  // Needed because short octet strings, short dates and skipped job texts leave their fields
  // untouched, and the bytes come from an uninitialized buffer.
  std::memset(record, 0, walk.recordSize);
  for (std::uint32_t position = 0; position < walk.count; ++position) {
    const PswColumn& column = walk.columns[position];
    std::uint8_t* field = record + column.offset;
    switch (column.kind) {
      case EPswField::kNone:
        break;
      case EPswField::kInteger:
        // The cast keeps the bit pattern, so -2 is stored as FE FF FF FF and reads back as -2.
        PutLe32(field, static_cast<std::uint32_t>(row.integer(position)));
        break;
      case EPswField::kUnsigned:
        PutLe32(field, row.unsigned_integer(position));
        break;
      case EPswField::kText:
        // The size counts the terminator.
        row.text(position, reinterpret_cast<char*>(field), column.size);
        break;
      case EPswField::kType: {
        char text[256];
        row.text(position, text, sizeof text);
        // An entry of kind kType must name a type table, as the pointer is followed unchecked. An
        // unknown type is stored as 0 and the row is still kept.
        PutLe32(field, static_cast<std::uint32_t>(PSW_MapType(*column.types, text)));
        break;
      }
      case EPswField::kErrorState:
        // A one-octet error state sets only the first byte; the others stay 0 from the clearing.
        row.octets(position, field, column.size);
        break;
      case EPswField::kDateTime: {
        std::uint8_t octets[7] = {};
        // row.octets fills the buffer and its result is the length. Both happen before PutDateTime
        // runs, and the buffer is passed as a pointer, so the order in which the arguments are
        // evaluated does not matter.
        PutDateTime(field, octets, row.octets(position, octets, sizeof octets));
        break;
      }
      case EPswField::kJobText: {
        // The only kind that sends requests and can fail. The record is then left half filled, and
        // the callers throw it away.
        const NPmcResult::ECode code = FillJobText(column, position, row, field, source, job_charset);
        if (code != NPmcResult::kSuccess) return code;
        break;
      }
    }
  }
  return NPmcResult::kSuccess;
}
