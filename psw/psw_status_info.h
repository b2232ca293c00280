// The status object: the connection to one printer and the status records
// last read from it. The status exports ask it; nothing in the library makes
// one or attaches one to a session.
#pragma once

#include <cstdint>

#include "base/pmc_result.h"
#include "psw_memory.h"
#include "psw_snmp_read.h"
#include "psw_status_records.h"
#include "psw_status_walks.h"

class CPSWStatusInfo : public CPswHeapObject {
 public:
  CPSWStatusInfo();
  virtual ~CPSWStatusInfo() = default;
  CPSWStatusInfo(const CPSWStatusInfo&) = delete;
  CPSWStatusInfo& operator=(const CPSWStatusInfo&) = delete;

  // Where the walks ask, as the option object keeps it: -2 for a protocol
  // other than 1 or 2 or an address over 63 characters. Nothing is sent.
  NPmcResult::ECode Init(std::int32_t protocol, const char* address, std::uint32_t timeout_ms,
                         std::uint32_t retries, std::uint32_t max_size);
  // The community of every later walk (at most 255 characters, else -2).
  NPmcResult::ECode SetCommunityStr(const char* community);
  const PswConnection& connection() const { return m_connection; }

  // Empties the table's records and walks the printer's table again: the
  // records gathered before a failure stay. selection only counts for jobs
  // (0 every job, 1 classes other than 17, 2 class 17); the job character
  // set is read first while it is 0. *count (written) is the records held.
  NPmcResult::ECode refresh_table(EPswStatusTable table, std::uint32_t selection, IPswStatusSource& source,
                                  std::int32_t* count);
  // Copies record index of the table as last built into out (written): -11
  // when index is not below the count.
  NPmcResult::ECode copy_record(EPswStatusTable table, std::int32_t index, void* out) const;
  // Clears the printer record, walks hrPrinterTable (a later row overwrites
  // an earlier one) and copies the record into out (written).
  NPmcResult::ECode refresh_printer(IPswStatusSource& source, PSWPrinterInfo* out);
  // Reads character set which (0 localization, 1 job), stores it and hands it
  // out through value (written).
  NPmcResult::ECode refresh_charset(std::uint32_t which, IPswStatusSource& source, std::int32_t* value);

  std::int32_t localization_charset() const { return m_lLocalizationCharSet; }
  std::int32_t job_charset() const { return m_lJobCharSet; }

 private:
  PswConnection m_connection;
  CPswRecordStore m_storage{sizeof(PSWStorageInfo)};
  CPswRecordStore m_devices{sizeof(PSWDeviceInfo)};
  PSWPrinterInfo m_printer = {};
  CPswRecordStore m_inputTrays{sizeof(PSWInputTrayInfo)};
  CPswRecordStore m_outputTrays{sizeof(PSWOutputTrayInfo)};
  CPswRecordStore m_toners{sizeof(PSWTonerInfo)};
  CPswRecordStore m_alerts{sizeof(PSWAlertInfo)};
  CPswRecordStore m_jobs{sizeof(PSWJobInfo)};
  std::int32_t m_lLocalizationCharSet = 0;
  std::int32_t m_lJobCharSet = 0;

  CPswRecordStore& store_of(EPswStatusTable table);
  const CPswRecordStore& store_of(EPswStatusTable table) const;
};
