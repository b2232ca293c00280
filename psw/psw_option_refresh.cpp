// Reading the option object from the printer: the refreshes in their order,
// the media sizes a tray's dimensions name, and the level of a tray.
#include <cstdint>

#include "psw_option.h"
#include "psw_option_rows.h"

namespace {

// The texts in this group carry no closing instance number: the reads of the system name and the
// memory size pass true for instance, and the reader then asks for ".0". The unit name and paper
// size group OIDs are already whole and are read with false. Changing an OID here without its flag
// asks the printer for another object.
constexpr char kSysNameOid[] = "1.3.6.1.2.1.1.5";
constexpr char kMemorySizeOid[] = "1.3.6.1.2.1.25.2.2";
constexpr char kUnitNameOid[] = "1.3.6.1.4.1.64001.8.64.4.2.1.7.2.19159104";
constexpr const char* kPaperSizeGroupOids[] = {
    "1.3.6.1.4.1.64001.8.53.13.2.1.6.1.1.1",
    "1.3.6.1.4.1.64001.8.53.13.2.1.6.1.1.2",
};

// Compared with the unit a tray reports for its dimensions; sizes in another unit are not
// converted but left unmatched.
constexpr std::int32_t kMicrometres = 4;
constexpr std::int32_t kSheets = 8;
// How far a page may lie from a media size on either side, in micrometres.
constexpr std::int32_t kMediaTolerance = 2000;

// One row of the size table, in micrometres. The short side must come first, because the page is
// ordered the same way before it is compared.
struct PswMediaSize {
  std::int32_t shortSide;
  std::int32_t longSide;
  std::int32_t code;
};

// Searched from the first row: the first that fits wins, so the envelope
// row of code 10017 shadows most pages of code 5.
constexpr PswMediaSize kMediaSizes[] = {
    {215900, 279400, 1},       {215900, 355600, 2},      {254000, 330200, 3},      {228600, 304800, 4},
    {104800, 241300, 10017},   {104775, 241300, 5},      {177800, 228600, 6},      {228600, 279400, 7},
    {254000, 355600, 8},       {152400, 228600, 10},     {254000, 381000, 11},     {98400, 190500, 12},
    {431800, 558800, 15},      {558800, 863600, 16},     {863600, 1117600, 17},    {841000, 1189000, 21},
    {594000, 841000, 22},      {420000, 594000, 23},     {297000, 420000, 24},     {210000, 297000, 25},
    {148000, 210000, 26},      {105000, 148000, 27},     {74000, 105000, 28},      {52000, 74000, 29},
    {37000, 52000, 30},        {26000, 37000, 31},       {1000000, 1414000, 41},   {707000, 1000000, 42},
    {500000, 707000, 43},      {353000, 500000, 44},     {250000, 353000, 45},     {176000, 250000, 46},
    {125000, 176000, 47},      {88000, 125000, 48},      {62000, 88000, 49},       {44000, 62000, 50},
    {31000, 44000, 51},        {917000, 1297000, 61},    {648000, 917000, 62},     {458000, 648000, 63},
    {324000, 458000, 64},      {229000, 324000, 65},     {162000, 229000, 66},     {114000, 162000, 67},
    {81000, 114000, 68},       {57000, 81000, 69},       {110000, 220000, 70},     {1030000, 1456000, 81},
    {728000, 1030000, 82},     {515000, 728000, 83},     {364000, 515000, 84},     {257000, 364000, 85},
    {182000, 257000, 86},      {128000, 182000, 87},     {91000, 128000, 88},      {64000, 91000, 89},
    {45000, 64000, 90},        {32000, 45000, 91},       {279400, 431800, 10001},  {215900, 330200, 10002},
    {100000, 148000, 10003},   {267000, 388000, 10005},  {194000, 267000, 10006},  {140000, 215900, 10007},
    {203200, 254000, 10008},   {304800, 457200, 10009},  {304800, 482600, 10010},  {320000, 457200, 10011},
    {320000, 450000, 10012},   {120000, 235000, 10013},  {184200, 266700, 10014},  {270000, 390000, 10015},
    {195000, 270000, 10016},   {223000, 297000, 10018},  {226000, 310000, 10019},  {328000, 453000, 10020},
    {148000, 200000, 10021},   {320000, 487700, 10022},  {330200, 457200, 10023},  {330200, 482600, 10024},
    {215000, 351000, 10025},
};
// Stops the build when a row is added or lost without this count being changed too.
static_assert(sizeof kMediaSizes / sizeof kMediaSizes[0] == 81);

// Both ends count as a fit: for a side of 210000, pages from 208000 to 212000 are accepted. The
// difference is taken in 64 bits so that no pair of 32-bit values can overflow.
bool WithinTolerance(std::int32_t page, std::int32_t media) {
  const std::int64_t difference = static_cast<std::int64_t>(page) - media;
  return difference >= -kMediaTolerance && difference <= kMediaTolerance;
}

}  // namespace

// Computed in 64 bits: agents report levels whose hundredfold overflows 32.
std::int32_t PSW_TrayLevelPercent(std::int32_t max, std::int32_t current) {
  // Also keeps a zero capacity away from the division below.
  if (current < 0 || max <= 0) return -1;
  const std::int64_t percent = (static_cast<std::int64_t>(current) * 100 + 50) / max;
  // A level above the capacity is passed on as more than 100. Only a result too large for the
  // return type becomes -1: 30000000 sheets of a capacity of 1 give 3000000050, which does not
  // fit.
  return percent > INT32_MAX ? -1 : static_cast<std::int32_t>(percent);
}

// Writes both outputs on a fit and neither otherwise, so the caller must preset them with its
// no-fit answers. A feed of 210000 and a cross feed of 297000 give code 25 and direction 2; the
// same page turned gives code 25 and direction 3, as does a page with equal sides for the
// direction.
void CPSWDevCommOption::MediaDimensionToMediumSize(std::int32_t unit, std::int32_t feed, std::int32_t cross_feed,
                                                   std::int32_t* size_out, std::int32_t* direction_out) {
  if (unit != kMicrometres || feed < 0 || cross_feed < 0) return;
  const std::int32_t shortSide = feed < cross_feed ? feed : cross_feed;
  const std::int32_t longSide = feed < cross_feed ? cross_feed : feed;
  // Where two rows overlap, their order decides. A page of 252000 by 354000 is within tolerance of
  // codes 8 and 45 and gets 8, so reordering the table changes answers.
  for (const PswMediaSize& media : kMediaSizes) {
    if (WithinTolerance(shortSide, media.shortSide) && WithinTolerance(longSide, media.longSide)) {
      *size_out = media.code;
      *direction_out = feed >= cross_feed ? 3 : 2;
      return;
    }
  }
}

// Leaves both outputs as they were when the capacity is not counted in sheets.
void CPSWDevCommOption::ConvertMediumLevel(std::int32_t unit, std::int32_t max, std::int32_t current,
                                           std::int32_t* max_out, std::int32_t* percent_out) {
  if (unit != kSheets) return;
  *max_out = max;
  *percent_out = PSW_TrayLevelPercent(max, current);
}

// The row handlers only append rows and raise flags, never taking either back, so initialize_data
// has to come before the steps. refresh_paper_size_group_setting is not among them, so its answer
// has no bearing on this one.
NPmcResult::ECode CPSWDevCommOption::refresh_options() {
  initialize_data();
  NPmcResult::ECode (CPSWDevCommOption::*const steps[])() = {
      &CPSWDevCommOption::refresh_system_attributes, &CPSWDevCommOption::refresh_hrdevice_table,
      &CPSWDevCommOption::refresh_input_tray_table,  &CPSWDevCommOption::refresh_output_tray_table,
      &CPSWDevCommOption::refresh_memory_size,       &CPSWDevCommOption::refresh_storage_info,
      &CPSWDevCommOption::refresh_prt_media_table,   &CPSWDevCommOption::refresh_netware_attributes,
  };
  for (auto step : steps) {
    const NPmcResult::ECode code = (this->*step)();
    // The first failure ends the refresh and is the answer. What earlier steps read stays in the
    // object, and later steps are not tried.
    if (code != NPmcResult::kSuccess) return code;
  }
  return NPmcResult::kSuccess;
}

// read_text copies up to 256 bytes with the terminator, so the name field must hold that many. It
// is left alone when the read fails.
NPmcResult::ECode CPSWDevCommOption::refresh_system_attributes() {
  CPswSnmpSource source(m_connection);
  return source.read_text(kSysNameOid, true, m_szSysName);
}

// One walk fills the device list, the ROM version and the two running flags.
NPmcResult::ECode CPSWDevCommOption::refresh_hrdevice_table() {
  CPswSnmpSource source(m_connection);
  return CPswOptionRows::Walk(*this, EPswOptionWalk::kDevices, source);
}

// Each call walks with a new row handler, so tray numbers start again from 1.
NPmcResult::ECode CPSWDevCommOption::refresh_input_tray_table() {
  CPswSnmpSource source(m_connection);
  return CPswOptionRows::Walk(*this, EPswOptionWalk::kInputTrays, source);
}

NPmcResult::ECode CPSWDevCommOption::refresh_output_tray_table() {
  CPswSnmpSource source(m_connection);
  return CPswOptionRows::Walk(*this, EPswOptionWalk::kOutputTrays, source);
}

NPmcResult::ECode CPSWDevCommOption::refresh_memory_size() {
  CPswSnmpSource source(m_connection);
  // read_integers takes an array of OID pointers; this local pointer serves as an array of one.
  const char* oid = kMemorySizeOid;
  return source.read_integers(&oid, 1, true, &m_lMemorySize);
}

NPmcResult::ECode CPSWDevCommOption::refresh_storage_info() {
  CPswSnmpSource source(m_connection);
  return CPswOptionRows::Walk(*this, EPswOptionWalk::kStorage, source);
}

NPmcResult::ECode CPSWDevCommOption::refresh_prt_media_table() {
  CPswSnmpSource source(m_connection);
  return CPswOptionRows::Walk(*this, EPswOptionWalk::kMediaPaths, source);
}

NPmcResult::ECode CPSWDevCommOption::refresh_netware_attributes() {
  CPswSnmpSource source(m_connection);
  return source.read_text(kUnitNameOid, false, m_szUnitName);
}

NPmcResult::ECode CPSWDevCommOption::refresh_paper_size_group_setting() {
  // What the two values mean is not settled: they are read and left alone.
  CPswSnmpSource source(m_connection);
  // Only the answer of the read reaches the caller; the option object is not changed.
  std::int32_t values[2] = {};
  return source.read_integers(kPaperSizeGroupOids, 2, false, values);
}
