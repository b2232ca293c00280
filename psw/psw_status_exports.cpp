// The sixteen status exports: arguments checked, then the session's status
// object asked (-8 without one) through the printer it is connected to.
#include "psw_exports.h"
#include "psw_session.h"
#include "psw_status_info.h"

namespace {

// The status object of a session, or null.
CPSWStatusInfo* StatusOf(PSWHANDLE handle) { return PSW_SessionOf(handle)->status_info(); }

// Shared by the count exports. The null checks must come before StatusOf, which dereferences the
// session unchecked. An early return leaves *count unwritten.
std::int32_t CountRecords(PSWHANDLE handle, EPswStatusTable table, std::uint32_t selection, std::int32_t* count) {
  if (PSW_SessionOf(handle) == nullptr || count == nullptr) return NPmcResult::kInvalidArgument;
  CPSWStatusInfo* status = StatusOf(handle);
  if (status == nullptr) return NPmcResult::kNotInitialized;
  // The source keeps only a reference to the connection inside the status object, so it is made
  // for this one call and dropped with it.
  CPswSnmpSource printer(status->connection());
  return status->refresh_table(table, selection, printer, count);
}

// Asks the printer nothing: it copies from the records the last count call for the same table
// gathered, so that call has to come first. record is untyped and must have room for the table's
// whole record, 820 bytes for a job.
std::int32_t CopyRecord(PSWHANDLE handle, EPswStatusTable table, std::int32_t index, void* record) {
  if (PSW_SessionOf(handle) == nullptr || record == nullptr) return NPmcResult::kInvalidArgument;
  CPSWStatusInfo* status = StatusOf(handle);
  if (status == nullptr) return NPmcResult::kNotInitialized;
  return status->copy_record(table, index, record);
}

// The job selections and character sets there are.
constexpr std::uint32_t kLastJobSelection = 2;
// Has to stay the last index of kCharsetWalks, which has the rows 0 and 1.
constexpr std::uint32_t kLastCharSet = 1;

}  // namespace

extern "C" {

// Every call walks the printer's table again and replaces the records, so indexes from an earlier
// count no longer hold.
std::int32_t PSWGetNumberOfStorageInfo(PSWHANDLE handle, std::int32_t* count) {
  return CountRecords(handle, kPswStorageTable, 0, count);
}
std::int32_t PSWGetStorageInfo(PSWHANDLE handle, std::int32_t index, PSWStorageInfo* record) {
  return CopyRecord(handle, kPswStorageTable, index, record);
}
std::int32_t PSWGetNumberOfDeviceInfo(PSWHANDLE handle, std::int32_t* count) {
  return CountRecords(handle, kPswDeviceTable, 0, count);
}
std::int32_t PSWGetDeviceInfo(PSWHANDLE handle, std::int32_t index, PSWDeviceInfo* record) {
  return CopyRecord(handle, kPswDeviceTable, index, record);
}
std::int32_t PSWGetNumberOfInputTrayInfo(PSWHANDLE handle, std::int32_t* count) {
  return CountRecords(handle, kPswInputTrayTable, 0, count);
}
std::int32_t PSWGetInputTrayInfo(PSWHANDLE handle, std::int32_t index, PSWInputTrayInfo* record) {
  return CopyRecord(handle, kPswInputTrayTable, index, record);
}
std::int32_t PSWGetNumberOfOutputTrayInfo(PSWHANDLE handle, std::int32_t* count) {
  return CountRecords(handle, kPswOutputTrayTable, 0, count);
}
std::int32_t PSWGetOutputTrayInfo(PSWHANDLE handle, std::int32_t index, PSWOutputTrayInfo* record) {
  return CopyRecord(handle, kPswOutputTrayTable, index, record);
}
// Counts toner rows only, since the walk drops supplies of another type.
std::int32_t PSWGetNumberOfTonerInfo(PSWHANDLE handle, std::int32_t* count) {
  return CountRecords(handle, kPswTonerTable, 0, count);
}
std::int32_t PSWGetTonerInfo(PSWHANDLE handle, std::int32_t index, PSWTonerInfo* record) {
  return CopyRecord(handle, kPswTonerTable, index, record);
}
std::int32_t PSWGetNumberOfAlertInfo(PSWHANDLE handle, std::int32_t* count) {
  return CountRecords(handle, kPswAlertTable, 0, count);
}
std::int32_t PSWGetAlertInfo(PSWHANDLE handle, std::int32_t index, PSWAlertInfo* record) {
  return CopyRecord(handle, kPswAlertTable, index, record);
}

std::int32_t PSWGetNumberOfJobInfo(PSWHANDLE handle, std::uint32_t selection, std::int32_t* count) {
  // The selection is checked before the status object is looked at.
  if (selection > kLastJobSelection) return NPmcResult::kInvalidArgument;
  return CountRecords(handle, kPswJobTable, selection, count);
}
// index counts the rows kept by the last selection: after a count with selection 2, index 0 is the
// first job of class 17.
std::int32_t PSWGetJobInfo(PSWHANDLE handle, std::int32_t index, PSWJobInfo* record) {
  return CopyRecord(handle, kPswJobTable, index, record);
}

// Needs no count call before it, as it walks and copies in one go. Once the walk has been tried,
// record is written even if a failure code comes back.
std::int32_t PSWGetPrinterInfo(PSWHANDLE handle, PSWPrinterInfo* record) {
  if (PSW_SessionOf(handle) == nullptr || record == nullptr) return NPmcResult::kInvalidArgument;
  CPSWStatusInfo* status = StatusOf(handle);
  if (status == nullptr) return NPmcResult::kNotInitialized;
  CPswSnmpSource printer(status->connection());
  return status->refresh_printer(printer, record);
}

// A which of 2 or more is refused here, before a source is made. After a failed walk value still
// receives what the status object holds.
std::int32_t PSWGetCharSet(PSWHANDLE handle, std::uint32_t which, std::int32_t* value) {
  if (PSW_SessionOf(handle) == nullptr || value == nullptr || which > kLastCharSet)
    return NPmcResult::kInvalidArgument;
  CPSWStatusInfo* status = StatusOf(handle);
  if (status == nullptr) return NPmcResult::kNotInitialized;
  CPswSnmpSource printer(status->connection());
  return status->refresh_charset(which, printer, value);
}

}  // extern "C"
