// The status object's walks: one record per row of a printer table, the
// printer record and the character sets.
#include "psw_status_info.h"

#include <cstdio>
#include <cstring>

namespace {

// The character-set walks: a column whose value v in row i names the object
// base.i.v that holds the set.
struct CharsetWalk {
  // Both the column to walk and the prefix that CharsetRows strips from a binding's name to find
  // i.
  const char* column;
  const char* base;
};
// Indexed by the which of refresh_charset, so the order is part of the interface. In the first
// walk a row 1 with value 3 leads to the object 1.3.6.1.2.1.43.7.1.1.4.1.3.
constexpr CharsetWalk kCharsetWalks[] = {
    {"1.3.6.1.2.1.43.5.1.1.2", "1.3.6.1.2.1.43.7.1.1.4"},                  // localization
    {"1.3.6.1.4.1.64001.8.51.3.1.1.1", "1.3.6.1.4.1.64001.8.51.4.1.1.7"},  // jobs
};
// Also decides in refresh_charset which member keeps the result.
constexpr std::uint32_t kJobCharsetWalk = 1;

// The column list of a walk, as the source takes it.
struct ColumnList {
  // Keeps the walk's column order, because PSW_FillRecord matches bindings to columns by position.
  // The count fits oids since WalkOf asserts it at compile time.
  explicit ColumnList(const PswWalk& walk) : count(walk.count) {
    for (std::uint32_t i = 0; i < walk.count; ++i) oids[i] = walk.columns[i].oid;
  }
  const char* oids[kPswMaxWalkColumns] = {};
  std::uint32_t count;
};

// Rows of a table walk into a record store.
class StoreRows final : public IPswRowHandler {
 public:
  // Holds references to all but the selection and the character set. The set is copied, so it must
  // be known before the rows object is made.
  StoreRows(const PswWalk& walk, CPswRecordStore& store, std::uint32_t selection, IPswStatusSource& source,
            std::int32_t job_charset)
      : m_walk(walk), m_store(store), m_selection(selection), m_source(source), m_jobCharset(job_charset) {}

  NPmcResult::ECode take_row(const CPswRow& row) override {
    // Rows the selection drops cost no further requests.
    if (m_walk.keep != nullptr && !m_walk.keep(row, m_selection)) return NPmcResult::kSuccess;
    // Sized for the largest record of any walk; only the first recordSize bytes are filled, the
    // rest stay uninitialized.
    std::uint8_t record[kPswLargestRecord];
    const NPmcResult::ECode code = PSW_FillRecord(m_walk, row, record, m_source, m_jobCharset);
    // A row that could not be filled is not stored, and its code ends the walk.
    if (code != NPmcResult::kSuccess) return code;
    return m_store.append(record) ? NPmcResult::kSuccess : NPmcResult::kOutOfMemory;
  }

 private:
  const PswWalk& m_walk;
  CPswRecordStore& m_store;
  std::uint32_t m_selection;
  IPswStatusSource& m_source;
  std::int32_t m_jobCharset;
};

// Rows of hrPrinterTable into the one printer record.
class PrinterRows final : public IPswRowHandler {
 public:
  PrinterRows(PSWPrinterInfo& record, IPswStatusSource& source) : m_record(record), m_source(source) {}
  // Fills a local buffer first, so a failed row leaves the record of an earlier one intact. The
  // character set is 0 because no printer column is a job text.
  NPmcResult::ECode take_row(const CPswRow& row) override {
    std::uint8_t bytes[sizeof(PSWPrinterInfo)];
    const NPmcResult::ECode code = PSW_FillRecord(PSW_PrinterWalk(), row, bytes, m_source, 0);
    if (code == NPmcResult::kSuccess) std::memcpy(&m_record, bytes, sizeof bytes);
    return code;
  }

 private:
  PSWPrinterInfo& m_record;
  IPswStatusSource& m_source;
};

// Rows of a character-set column: each names the object whose integer
// becomes the set; the last row's stands.
class CharsetRows final : public IPswRowHandler {
 public:
  CharsetRows(const CharsetWalk& walk, IPswStatusSource& source, std::int32_t& value)
      : m_walk(walk), m_source(source), m_value(value) {}
  NPmcResult::ECode take_row(const CPswRow& row) override {
    std::int32_t index = 0;
    // A binding without a usable row index is passed over and the walk goes on.
    if (!row.row_index(0, m_walk.column, &index)) return NPmcResult::kSuccess;
    char oid[96];
    // The longest base has 30 characters and each number adds at most 12 with its dot, so 54
    // characters fit easily.
    std::snprintf(oid, sizeof oid, "%s.%d.%d", m_walk.base, static_cast<int>(index), static_cast<int>(row.integer(0)));
    // Writes straight into the status object's member; a failed read ends the walk.
    return m_source.get_integer(oid, &m_value);
  }

 private:
  const CharsetWalk& m_walk;
  IPswStatusSource& m_source;
  std::int32_t& m_value;
};

}  // namespace

CPSWStatusInfo::CPSWStatusInfo() = default;

NPmcResult::ECode CPSWStatusInfo::Init(std::int32_t protocol, const char* address, std::uint32_t timeout_ms,
                                       std::uint32_t retries, std::uint32_t max_size) {
  return PSW_InitConnection(&m_connection, protocol, address, timeout_ms, retries, max_size);
}

NPmcResult::ECode CPSWStatusInfo::SetCommunityStr(const char* community) {
  return PSW_SetConnectionCommunity(&m_connection, community);
}

// Casting the const away is allowed because this overload only runs on a non-const object.
CPswRecordStore& CPSWStatusInfo::store_of(EPswStatusTable table) {
  return const_cast<CPswRecordStore&>(static_cast<const CPSWStatusInfo*>(this)->store_of(table));
}

// Whatever has no case of its own ends at the jobs, so callers must refuse tables from
// kPswStatusTableCount up first.
const CPswRecordStore& CPSWStatusInfo::store_of(EPswStatusTable table) const {
  switch (table) {
    case kPswStorageTable:
      return m_storage;
    case kPswDeviceTable:
      return m_devices;
    case kPswInputTrayTable:
      return m_inputTrays;
    case kPswOutputTrayTable:
      return m_outputTrays;
    case kPswTonerTable:
      return m_toners;
    case kPswAlertTable:
      return m_alerts;
    case kPswJobTable:
    case kPswStatusTableCount:
      break;
  }
  return m_jobs;
}

NPmcResult::ECode CPSWStatusInfo::refresh_table(EPswStatusTable table, std::uint32_t selection,
                                                IPswStatusSource& source, std::int32_t* count) {
  if (table >= kPswStatusTableCount) return NPmcResult::kInvalidArgument;
  CPswRecordStore& store = store_of(table);
  // The set is the last number of each job text's identifier, so it is needed before the first
  // row. Once it is not 0 it is kept and not read again here.
  if (table == kPswJobTable && m_lJobCharSet == 0) {
    std::int32_t charset = 0;
    const NPmcResult::ECode code = refresh_charset(kJobCharsetWalk, source, &charset);
    // The old jobs are dropped too, so that copy_record cannot hand them out after a failed
    // refresh.
    if (code != NPmcResult::kSuccess) {
      store.clear();
      *count = 0;
      return code;
    }
  }
  store.clear();
  const PswWalk& walk = PSW_StatusWalk(table);
  StoreRows rows(walk, store, selection, source, m_lJobCharSet);
  const ColumnList columns(walk);
  // The walk may fail after some rows: with three stored before the failure, the caller gets the
  // failure's code and a count of 3.
  const NPmcResult::ECode code = source.walk(columns.oids, columns.count, rows);
  *count = store.count();
  return code;
}

NPmcResult::ECode CPSWStatusInfo::copy_record(EPswStatusTable table, std::int32_t index, void* out) const {
  if (table >= kPswStatusTableCount) return NPmcResult::kInvalidArgument;
  const CPswRecordStore& store = store_of(table);
  // No record at index gives null, which becomes -11.
  const std::uint8_t* record = store.at(index);
  if (record == nullptr) return NPmcResult::kIndexOutOfRange;
  std::memcpy(out, record, store.record_size());
  return NPmcResult::kSuccess;
}

NPmcResult::ECode CPSWStatusInfo::refresh_printer(IPswStatusSource& source, PSWPrinterInfo* out) {
  // Cleared first so that a walk without rows yields zeros and not the values of an earlier call.
  m_printer = PSWPrinterInfo{};
  PrinterRows rows(m_printer, source);
  const ColumnList columns(PSW_PrinterWalk());
  const NPmcResult::ECode code = source.walk(columns.oids, columns.count, rows);
  *out = m_printer;
  return code;
}

NPmcResult::ECode CPSWStatusInfo::refresh_charset(std::uint32_t which, IPswStatusSource& source,
                                                  std::int32_t* value) {
  if (which >= sizeof kCharsetWalks / sizeof kCharsetWalks[0]) return NPmcResult::kInvalidArgument;
  const CharsetWalk& walk = kCharsetWalks[which];
  // A reference, so the rows change the member itself. A walk that brings no row leaves the
  // earlier value, which is then handed out.
  std::int32_t& stored = which == kJobCharsetWalk ? m_lJobCharSet : m_lLocalizationCharSet;
  CharsetRows rows(walk, source, stored);
  const NPmcResult::ECode code = source.walk(&walk.column, 1, rows);
  *value = stored;
  return code;
}
