// The printer's private job table read over SNMP on Standard TCP/IP ports:
// column 3 names each job by the identifier the monitor put into it, column
// 9 holds the job's state. Jobs the table shows printing or printed are
// reported as the PJL replies report them on other ports.
#include <cstring>

#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "network/lm_network.h"
#include "status/lm_status.h"

namespace {

constexpr char kJtJobNameColumn[] = "1.3.6.1.4.1.64001.8.59.6.1.1.3";
constexpr DWORD kJtColumnArc = 12;  // index of the column in a name of the table
constexpr DWORD kJtStateColumn = 9;
constexpr DWORD kJtLastColumn = 4;
constexpr INT kJtJobPrinting = 14;
constexpr INT kJtJobPrinted = 17;

struct JtTableName {
  DWORD arcs[LM_SNMP_MAX_COMPONENTS];
  DWORD count;
};

// Whether `name` is a row of column 3 of the table.
BOOL JtInNameColumn(const JtTableName& name, const JtTableName& column) {
  if (name.count <= column.count) return FALSE;
  return std::memcmp(name.arcs, column.arcs, column.count * sizeof(DWORD)) == 0;
}

// Whether `a` comes after `b` in the agent's order.
BOOL JtComesAfter(const JtTableName& a, const JtTableName& b) {
  for (DWORD i = 0; i < a.count && i < b.count; ++i) {
    if (a.arcs[i] != b.arcs[i]) return a.arcs[i] > b.arcs[i];
  }
  return a.count > b.count;
}

}  // namespace

INT LM_ReadJobTable(PortRecord* record) {
  if (record == nullptr) return 0;
  LPSTR address = LM_GetPortAddress(record->portName);
  if (address == nullptr) return 0;
  JtTableName column{};
  JtTableName asked{};
  LM_SnmpParseOid(kJtJobNameColumn, column.arcs, &column.count);
  asked = column;
  char oid[256];
  char value[256];
  std::strcpy(oid, kJtJobNameColumn);
  BOOL result = FALSE;
  BOOL startMade = FALSE;
  for (;;) {
    result = LM_SnmpGetNext(address, value, oid);
    if (!result || oid[0] == 0) break;
    // A walk ends when the agent leaves the column or does not move on (an
    // agent that answers its view's end by echoing the name asked), so it
    // always ends.
    JtTableName next{};
    if (!LM_SnmpParseOid(oid, next.arcs, &next.count) || !JtInNameColumn(next, column) || !JtComesAfter(next, asked))
      break;
    asked = next;
    LM_LockEnter(record);
    JobEntry* entry = value[0] != 0 ? LM_FindJobByName(value, record) : nullptr;
    const DWORD jobId = entry != nullptr ? entry->jobId : 0;
    const BOOL notStarted = entry != nullptr && std::strcmp(entry->firstId, value) == 0;
    if (notStarted) entry->firstId[0] = 0;
    LM_LockLeave(record);
    if (entry != nullptr) {
      JtTableName stateName = next;
      stateName.arcs[kJtColumnArc] = kJtStateColumn;
      char stateOid[256];
      INT jobState = 0;
      if (LM_SnmpFormatOid(stateName.arcs, stateName.count, stateOid, sizeof stateOid))
        result = LM_SnmpGetInteger(address, &jobState, stateOid);
      const BOOL reported = jobState == kJtJobPrinting || jobState == kJtJobPrinted;
      if (notStarted) {
        LM_JobStart(record);
        LM_JobName(record, jobId);
        if (!reported) break;
        LM_PublishVariables(record);
        startMade = TRUE;
      }
      if (!reported) break;
      LM_JobEnd(record);
      LM_JobName(record, jobId);
      if (!startMade) break;
      LM_PublishVariables(record);
    }
    if (next.arcs[kJtColumnArc] == kJtLastColumn) break;
  }
  LM_PublishVariables(record);
  LM_FreeA(address);
  return result;
}
