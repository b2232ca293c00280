// The printer's status record carried by the device identifier's "STS:"
// key: decoding its Base64 text, and turning its fields into the port's
// status variables (errors, supplies, trays, memory, options, printer status
// and icon) and device information.
#include <cstring>

#include "device/lm_device.h"
#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "status/lm_status.h"

namespace {

// A value of 82 accepted characters would end in an incomplete group of four and be refused. A
// value that passes has two or more characters outside the alphabet, such as 80 accepted ones and
// two skipped.
constexpr DWORD kSbTextChars = 82;  // characters before the ';'
// Room for 23 groups of three bytes; 82 characters hold at most 20 groups, so bytes 60 to 68 keep
// their zero fill.
constexpr DWORD kSbDecodedBytes = 69;
constexpr WORD kSbLevelUnknown = 0x7703;
// Outside the supply index range 0-3, so it can't be mistaken for a real index.
constexpr BYTE kSbNoSupplyState = 255;
constexpr DWORD kSbTrayCountOffset = 0;
constexpr DWORD kSbTraySlotBytes = 32;
constexpr DWORD kSbBinConfigBytes = 28;  // a count and two 12-byte elements
constexpr DWORD kSbBinElementBytes = 12;

// ---- Decoding -------------------------------------------------------------

// The value of a Base64 character ('=' counts as 0), or -1 outside the alphabet.
INT SbValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return 0;
  return -1;
}

// Record fields are big-endian: bytes 0x77 0x03 read as 0x7703.
WORD SbWord(const BYTE* p) {
  return static_cast<WORD>((p[0] << 8) | p[1]);
}

// Each byte is widened to DWORD before the shift; as a promoted int, a top byte of 0x80 or more
// would be shifted into the sign bit.
DWORD SbDword(const BYTE* p) {
  return (static_cast<DWORD>(p[0]) << 24) | (static_cast<DWORD>(p[1]) << 16) | (static_cast<DWORD>(p[2]) << 8) |
         p[3];
}

// ---- Tables -----------------------------------------------------------------

// Device codes by index for the status classes that list them.
struct SbClassList {
  const BYTE* codes;
  DWORD count;
};
constexpr BYTE kSbClass3[] = {19, 0};
constexpr BYTE kSbClass4[] = {4, 5, 18};
constexpr BYTE kSbClass7[] = {18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 0};
// Indexes 6 to 9, status codes 0x806 to 0x809, share device code 19; supplyStateIndex keeps which
// of the four it was.
constexpr BYTE kSbClass8[] = {12, 12, 12, 12, 12, 12, 19, 19, 19, 19, 20, 20, 20, 20,
                              19, 19, 13, 13, 13, 13, 13, 15, 19, 19, 19, 19, 23, 0};
constexpr BYTE kSbClass10[] = {10, 10, 0};
// Index 2, status code 0xB02, is the one source of device code 21, which SbApplyTrays may turn
// into 32.
constexpr BYTE kSbClass11[] = {31, 22, 21, 31, 38, 38, 38, 18, 18, 25, 26, 27, 27, 28, 28, 28, 29, 29, 33};
constexpr BYTE kSbClass12[] = {33, 10, 33, 36, 44, 44, 36, 36, 37, 45, 38};
constexpr BYTE kSbClass13[] = {38, 38, 38, 38, 19};
constexpr BYTE kSbClass14[] = {19, 19, 19, 19, 20, 20, 20, 20, 42, 42, 42, 42,
                               42, 42, 42, 47, 45, 45, 0,  45, 45, 45, 45, 0};
constexpr BYTE kSbClass15[] = {36, 45};

// Takes the count from the array itself, so adding a code to a list also moves the bound that
// LM_DeviceCodeOf checks.
template <DWORD N>
constexpr SbClassList SbList(const BYTE (&codes)[N]) {
  return {codes, N};
}

// One device code with the icon and the status words it is shown as. Codes are unique in the
// table, so the order of rows doesn't matter.
struct SbDeviceRow {
  BYTE code;
  BYTE icon;
  PrinterStatusValue words;
};
constexpr SbDeviceRow kSbDeviceRows[] = {
    {7, 1, {0x0, 0x80, 0x0}},        {9, 1, {0x0, 0x0, 0x8000000}},   {10, 1, {0x0, 0x0, 0x8000}},
    {11, 1, {0x200, 0x0, 0x0}},      {12, 1, {0x0, 0x0, 0x2000}},     {13, 1, {0x8000, 0x0, 0x0}},
    {14, 1, {0x0, 0x80000000, 0x0}}, {15, 1, {0x4000, 0x0, 0x0}},     {16, 1, {0x0, 0x4, 0x0}},
    {17, 1, {0x0, 0x8, 0x0}},        {18, 1, {0x0, 0x0, 0x10000}},    {19, 1, {0x0, 0x0, 0x4000}},
    {20, 1, {0x0, 0x200000, 0x0}},   {21, 1, {0x0, 0x0, 0x4000000}},  {22, 1, {0x0, 0x0, 0x40000}},
    {23, 1, {0x20, 0x0, 0x0}},       {25, 1, {0x0, 0x0, 0x200000}},   {26, 1, {0x1000, 0x0, 0x0}},
    {27, 1, {0x2000, 0x0, 0x0}},     {28, 1, {0x40, 0x0, 0x0}},       {29, 1, {0x40000, 0x0, 0x0}},
    {30, 1, {0x0, 0x0, 0x1000000}},  {31, 1, {0x0, 0x0, 0x40000000}}, {32, 1, {0x0, 0x0, 0x800000}},
    {33, 1, {0x0, 0x0, 0x1000}},     {35, 2, {0x0, 0x0, 0x201}},      {36, 0, {0x0, 0x0, 0x11}},
    {37, 0, {0x0, 0x0, 0x11}},       {38, 0, {0x0, 0x0, 0x9}},        {41, 2, {0x0, 0x0, 0x801}},
    {42, 2, {0x0, 0x0, 0x3}},        {43, 0, {0x0, 0x0, 0x1}},        {44, 0, {0x0, 0x0, 0x41}},
    {45, 0, {0x0, 0x0, 0x1}},        {47, 2, {0x100, 0x0, 0x1}},
};

struct SbPaperRow {
  WORD sizeCode;  // PrinterBinConfig
  INT traySizeCode;
  INT longEdge;
  INT shortEdge;
};
// By paper key 1-27.
constexpr SbPaperRow kSbPaperRows[] = {
    {8, 24, 4200, 2970},        {9, 25, 2970, 2100},        {11, 26, 2100, 1480},       {12, 45, 3640, 2570},
    {13, 46, 2570, 1820},       {1, 1, 2794, 2159},         {4, 10001, 4318, 2794},     {41, 10002, 3302, 2159},
    {5, 2, 3556, 2159},         {1234, 10012, 4530, 3280},  {58, 10009, 4572, 3048},    {1236, 10011, 4572, 3200},
    {7, 10014, 1842, 2667},     {6, 10, 2159, 1397},        {43, 10003, 1480, 1000},    {69, 10015, 2000, 1480},
    {20, 5, 2413, 1048},        {37, 12, 1905, 984},        {28, 66, 2290, 1620},       {27, 70, 2200, 1100},
    {31, 10015, 1620, 1140},    {1237, 10015, 1480, 980},   {91, 10015, 2350, 1050},    {1239, 10015, 2350, 1200},
    {256, 10004, -1, -1},       {1238, 10015, -1, -1},      {73, 10015, 2350, 1200},
};
// Answers key 0 and keys above 27; the edges of -1 carry no length, as in two rows of the table.
constexpr SbPaperRow kSbPaperNotFound = {65535, 10000, -1, -1};
// SbPaper checks its key against the literal 27, so a row added or removed must change both
// places.
static_assert(sizeof kSbPaperRows / sizeof kSbPaperRows[0] == 27);

struct SbMediaRow {
  BYTE binType;  // PrinterBinConfig
  INT trayType;  // InputTrayEntry
};
// By media key 1-35.
constexpr SbMediaRow kSbMediaRows[] = {
    {0, 1},   {2, 2},   {6, 3},   {1, 4},   {15, 0},  {4, 6},   {5, 7},   {23, 8},  {15, 0},
    {13, 10}, {12, 11}, {24, 12}, {19, 31}, {3, 14},  {7, 15},  {19, 34}, {0, 17},  {19, 32},
    {19, 33}, {1, 20},  {19, 35}, {4, 22},  {5, 23},  {23, 24}, {15, 0},  {13, 26}, {12, 27},
    {24, 28}, {15, 0},  {3, 30},  {19, 31}, {19, 32}, {19, 33}, {19, 34}, {19, 35},
};
constexpr SbMediaRow kSbMediaNotFound = {15, 0};
static_assert(sizeof kSbMediaRows / sizeof kSbMediaRows[0] == 35);

// Indexed by the top three bits of the feeder word; all eight values have an entry, so no range
// check is needed.
constexpr WORD kSbFeederCodes[8] = {2001, 1, 2, 3, 4, 0, 0, 0};
// Indexed by the top two bits of a tray word. SbApplyTrays skips value 0 as a tray that isn't
// there, so entry 0 is a placeholder.
constexpr WORD kSbTrayKinds[4] = {0, 2001, 1, 3};

const SbPaperRow& SbPaper(DWORD key) {
  return key >= 1 && key <= 27 ? kSbPaperRows[key - 1] : kSbPaperNotFound;
}

// Keys start at 1, so key 0 must be caught before the subtraction; unsigned, it would wrap to a
// huge index.
const SbMediaRow& SbMedia(DWORD key) {
  return key >= 1 && key <= 35 ? kSbMediaRows[key - 1] : kSbMediaNotFound;
}

// ---- Storing ----------------------------------------------------------------

StatusVariable* SbRow(PortRecord* record, LPCSTR name) {
  return LM_FindVariable(name, record->statusValues, record, TRUE);
}

// Stores a fixed-size value when it differs and marks it dirty; TRUE when stored.
BOOL SbStoreOnChange(PortRecord* record, LPCSTR name, const void* value) {
  // FALSE covers both a missing row and an unchanged value; either way the dirty mark is left as
  // it was.
  StatusVariable* row = SbRow(record, name);
  if (row == nullptr || !LM_StoreValue(row, value, FALSE)) return FALSE;
  row->dirty = 1;
  return TRUE;
}

// Stores a fixed-size value and marks it dirty, changed or not.
void SbStoreMarked(PortRecord* record, LPCSTR name, const void* value) {
  // The result of the store is ignored on purpose: the row is marked even when the same value was
  // already there.
  StatusVariable* row = SbRow(record, name);
  if (row == nullptr) return;
  LM_StoreValue(row, value, FALSE);
  row->dirty = 1;
}

void SbPutDword(BYTE* out, DWORD value) {
  std::memcpy(out, &value, sizeof(value));  // host order is little-endian on every target
}

void SbPutWord(BYTE* out, WORD value) {
  std::memcpy(out, &value, sizeof(value));
}

// ---- Supplies -----------------------------------------------------------------

// The supply class of a supply word; position 0-3 toners, 4-6 units.
BYTE SbSupplyClass(WORD word, BOOL toner, BYTE supplyIndex) {
  BYTE cls = 0;
  if ((word & 3) != 3) cls = static_cast<BYTE>((word & 3) + 1);
  if (supplyIndex == kSbNoSupplyState && cls == 2 && toner) cls = 10;
  if (cls != 1) {
    if (word & 0x40) cls = 7;
    else if (word & 0x80) cls = 5;
    else if (word & 0x4) cls = 3;
    else if (toner && word == kSbLevelUnknown) cls = 6;
    else if (toner && (word & 0x8000)) cls = 9;
  }
  return cls;
}

// The weight of a class when levels are forced; classes 8, 9 and 10 carry
// none and never force a level.
DWORD SbWeight(BYTE cls) {
  // Only classes 1 (12), 7 (13) and 5 (15) reach the limit of 15. Class 4 carries no weight
  // either.
  static constexpr DWORD weights[8] = {45, 12, 19, 42, 0xFFFFFFFFu, 15, 43, 13};
  return cls < 8 ? weights[cls] : 0xFFFFFFFFu;
}

constexpr DWORD kSbForceWeight = 15;

// Runs after the caller has filled toner and cru from the same block, because it overwrites single
// entries with 255 and stores both arrays again. Toner word 0x6400 reads as level 100, but its low
// bits give class 1, so the stored level becomes 255.
void SbApplySupplies(const DeviceStatusBlock* block, PortRecord* record, BYTE toner[4], BYTE cru[4]) {
  BYTE classes[7];
  for (DWORD i = 0; i < 4; ++i) classes[i] = SbSupplyClass(block->toner[i], TRUE, block->supplyStateIndex);
  // Units in the order C, A, B.
  classes[4] = SbSupplyClass(block->units[2], FALSE, block->supplyStateIndex);
  classes[5] = SbSupplyClass(block->units[0], FALSE, block->supplyStateIndex);
  classes[6] = SbSupplyClass(block->units[1], FALSE, block->supplyStateIndex);
  // Toners report class 5 as 8. As 8 has no weight, such a toner no longer forces its level,
  // whereas a unit of class 5 still does.
  for (DWORD i = 0; i < 4; ++i) {
    if (classes[i] == 5) classes[i] = 8;
  }
  const BYTE supplies[4] = {classes[0], classes[1], classes[2], classes[3]};
  SbStoreOnChange(record, "ErrSupplies", supplies);
  const BYTE periodic[4] = {classes[4], classes[5], classes[6], 0};
  SbStoreOnChange(record, "ErrPeriodicChange", periodic);

  // One supply at or below the limit is enough to mark both rows, even if the other array has no
  // forced entry.
  DWORD smallest = 0xFFFFFFFFu;
  for (BYTE cls : classes) smallest = SbWeight(cls) < smallest ? SbWeight(cls) : smallest;
  if (smallest <= kSbForceWeight) {
    for (DWORD i = 0; i < 4; ++i) {
      if (SbWeight(classes[i]) <= kSbForceWeight) toner[i] = 255;
    }
    // classes holds the units as C, A, B but cru holds them as C, B, A, hence the crossed indexes.
    if (SbWeight(classes[4]) <= kSbForceWeight) cru[0] = 255;  // C
    if (SbWeight(classes[5]) <= kSbForceWeight) cru[2] = 255;  // A
    if (SbWeight(classes[6]) <= kSbForceWeight) cru[1] = 255;  // B
    SbStoreMarked(record, "TonerRemain", toner);
    SbStoreMarked(record, "CRURemain", cru);
  }
  record->blockSizeKb = block->bufferUnitKb;
  record->freeBlocks = block->freeUnits;
  // Widened before multiplying: 200 free units of 4 KB give 819,200 bytes, and the largest case,
  // 255 by 255, still fits a DWORD.
  record->freeBuffer = static_cast<DWORD>(block->freeUnits) * block->bufferUnitKb * 1024;
}

// ---- Trays --------------------------------------------------------------------

BYTE SbLevelCode(WORD kind, WORD tray) {
  // Bits 12 and 13 hold the level. Kind 2001 tells level 2 apart as 253; the other kinds look only
  // at the low bit, so level 2 reads as 0 there.
  const DWORD level = (tray >> 12) & 3;
  if (kind == 2001) {
    static constexpr BYTE codes[4] = {0, 254, 253, 254};
    return codes[level];
  }
  return (level & 1) ? 254 : 0;
}

// Writes eight INTs, exactly one 32-byte slot, behind the leading count. Paper keys have five bits
// here, so 28 to 31 fall to the not-found row.
void SbFillTraySlot(PortRecord* record, DWORD slot, WORD tray) {
  const SbPaperRow& paper = SbPaper(tray & 0x1F);
  const SbMediaRow& media = SbMedia((tray >> 7) & 0x1F);
  BYTE* entry = record->inputTrays + 4 + slot * kSbTraySlotBytes;
  const INT fields[8] = {static_cast<INT>(slot + 1), 3, static_cast<INT>(slot + 1), media.trayType,
                         paper.traySizeCode, paper.shortEdge, paper.longEdge, 3};
  std::memcpy(entry, fields, sizeof(fields));
}

// Answers the device code, which a queued job on an empty feeding tray turns
// from 21 into 32.
DWORD SbApplyTrays(const DeviceStatusBlock* block, PortRecord* record, DWORD deviceCode) {
  // Zeroed because all 28 bytes are compared and stored, including absent elements and the last
  // four bytes of each element.
  BYTE config[kSbBinConfigBytes] = {};
  DWORD count = 0;
  const WORD trays[2] = {block->firstTray, block->secondTray};
  const WORD feederCodes[2] = {2001, 1};
  for (DWORD t = 0; t < 2; ++t) {
    // Tray word 0x5081 splits into kind bits 1 (kind 2001), level 1 (code 254), media key 1 and
    // paper key 1 (size code 8).
    const WORD kindBits = static_cast<WORD>(trays[t] >> 14);
    if (kindBits == 0) continue;
    const WORD kind = kSbTrayKinds[kindBits];
    // Elements are packed by count, while the input tray slot below goes by tray position t.
    BYTE* element = config + 4 + count * kSbBinElementBytes;
    SbPutWord(element, feederCodes[t]);
    SbPutWord(element + 2, kind);
    SbPutWord(element + 4, SbPaper(trays[t] & 0x1F).sizeCode);
    element[6] = SbLevelCode(kind, trays[t]);
    element[7] = SbMedia((trays[t] >> 7) & 0x1F).binType;
    SbFillTraySlot(record, t, trays[t]);
    ++count;
  }
  SbPutDword(config, count);
  // Must follow the loop: SbFillTraySlot puts 3 in the second field of slot 0, and this replaces
  // it with 5. It is written even when the first tray is absent.
  const INT first[2] = {1, 5};
  std::memcpy(record->inputTrays + 4, first, sizeof(first));
  SbPutDword(record->inputTrays + kSbTrayCountOffset, count);
  // The stored value is replaced when it is missing or any of the 28 bytes
  // differs, so its size stays 28 even with fewer trays present.
  StatusVariable* row = LM_FindVariable("PrinterBinConfig", record->statusValues, record, FALSE);
  if (row != nullptr) {
    // The size is checked before the compare so that a shorter stored value isn't read past its
    // end.
    const BOOL same = row->data != nullptr && LM_VariableSize(row) >= static_cast<INT>(kSbBinConfigBytes) &&
                      std::memcmp(row->data, config, kSbBinConfigBytes) == 0;
    if (!same) {
      // The new buffer is obtained before the old one is freed, so a failed allocation leaves the
      // previous value in place. The row owns the buffer afterwards.
      auto* value = static_cast<LPBYTE>(LM_Alloc(kSbBinConfigBytes));
      if (value != nullptr) {
        std::memcpy(value, config, kSbBinConfigBytes);
        LM_Free(row->data);
        row->data = value;
        row->dirty = 1;
      }
    }
  }

  // The feeder word holds the feeder index in bits 13-15, the media key in bits 8-11 and the paper
  // key in the low byte.
  const DWORD index = (block->feeder >> 13) & 7;
  const BOOL queued = !LM_JobQueueEmpty(record);
  if (queued) {
    const DWORD feeder = kSbFeederCodes[index];
    SbStoreMarked(record, "CurrentFeeder", &feeder);
  }
  BYTE noPaper[8] = {};
  SbPutWord(noPaper, kSbFeederCodes[index]);
  SbPutWord(noPaper + 2, SbPaper(block->feeder & 0xFF).sizeCode);
  noPaper[4] = SbMedia((block->feeder >> 8) & 0xF).binType;
  SbStoreOnChange(record, "ErrNoPaper2", noPaper);
  // Only indexes 0 and 1 have an element in config; the test also keeps the read below inside the
  // 28 bytes.
  if (queued && index <= 1 && deviceCode == 21) {
    // A position without an element reads as a zero element: level code 0.
    const BYTE level = config[4 + index * kSbBinElementBytes + 6];
    if (level == 0) deviceCode = 32;
  }
  return deviceCode;
}

// ---- Printer status -------------------------------------------------------------

void SbApplyDeviceCode(const DeviceStatusBlock* block, PortRecord* record, DWORD deviceCode) {
  const BOOL queued = !LM_JobQueueEmpty(record);
  const BOOL running = (record->state & LM_STATE_JOB_RUNNING) != 0;
  if (deviceCode >= 42 && deviceCode <= 45) {
    record->jobEndSeen = 1;
    if (record->jobEndPending) {
      // With the poller running, a set phase delays the flush: this refresh only clears it, and
      // the next one in the range flushes and sets it again. Without the poller the flush comes at
      // once.
      if (LM_PollerRuns(record) && record->jobEndPhase) {
        record->jobEndPhase = 0;
      } else {
        LM_FlushJobList(record);
        record->jobEndPending = 0;
        record->jobEndPhase = 1;
      }
    }
    if (queued && !running) {
      // The third such refresh finishes the queue. A refresh with a device code outside 42-45
      // doesn't reset the count; only an empty queue or a running job does.
      if (++record->jobEndCounter >= 3) {
        LM_FinishJobQueue(record, TRUE);
        record->jobEndCounter = 0;
      }
    }
  }
  // The queue is asked again because the flush and finish calls above come after queued was read.
  if (LM_JobQueueEmpty(record) || running) record->jobEndCounter = 0;
  if (deviceCode == 7 || (block->activity == 2 && !queued && deviceCode != 38)) record->jobEndSeen = 1;
  if (deviceCode == 4) {
    LM_UpdateJobStatusBits(record, LM_JS_CANCELLING, TRUE);
  } else if (LM_PollerRuns(record)) {
    // Without the poller the bit is left as it is, not cleared.
    LM_UpdateJobStatusBits(record, LM_JS_CANCELLING, FALSE);
  }
  DWORD icon = 0;
  PrinterStatusValue words = LM_DeviceCodeStatus(deviceCode, &icon);
  // The job-active bit belongs to the job path: a refresh while a job
  // prints keeps it.
  PrinterStatusValue old{};
  LM_ReadPrinterStatus(record, &old);
  words.conditions |= old.conditions & LM_PS_JOB_ACTIVE;
  SbStoreOnChange(record, "PrinterStatus", &words);
  SbStoreOnChange(record, "IconState", &icon);
}

}  // namespace

// The high byte picks the class, the low byte the entry: 0x806 is class 8, index 6, giving 19.
// Unlisted classes and indexes past a list's end give 0.
DWORD LM_DeviceCodeOf(DWORD statusCode) {
  // Also keeps cls at 15 or below, within the 16 lists.
  if (statusCode > 0xFFF) return 0;
  const DWORD cls = statusCode / 256;
  const DWORD index = statusCode & 255;
  switch (cls) {
    case 0:
    case 1:
    case 2:
      return 7;
    case 5:
      return 9;
    case 6:
      return 33;
    case 9:
      return 0;
    default:
      break;
  }
  static constexpr SbClassList lists[16] = {
      {nullptr, 0},       {nullptr, 0},       {nullptr, 0},       SbList(kSbClass3),
      SbList(kSbClass4),  {nullptr, 0},       {nullptr, 0},       SbList(kSbClass7),
      SbList(kSbClass8),  {nullptr, 0},       SbList(kSbClass10), SbList(kSbClass11),
      SbList(kSbClass12), SbList(kSbClass13), SbList(kSbClass14), SbList(kSbClass15),
  };
  const SbClassList& list = lists[cls];
  return index < list.count ? list.codes[index] : 0;
}

// Writes the icon in every case; a code without a row, such as 4, gives icon 0 and all-zero words.
PrinterStatusValue LM_DeviceCodeStatus(DWORD deviceCode, DWORD* icon) {
  for (const SbDeviceRow& row : kSbDeviceRows) {
    if (row.code == deviceCode) {
      *icon = row.icon;
      return row.words;
    }
  }
  *icon = 0;
  return PrinterStatusValue{0, 0, 0};
}

// Fills the block only on success, so after FALSE the caller's block is unchanged.
BOOL LM_DecodeStatusBlock(LPCSTR text, DeviceStatusBlock* block) {
  if (text == nullptr || block == nullptr) return FALSE;
  DWORD length = 0;
  while (text[length] != 0 && text[length] != ';') ++length;
  if (text[length] != ';' || length != kSbTextChars) return FALSE;
  BYTE bytes[kSbDecodedBytes] = {};
  DWORD out = 0;
  for (DWORD i = 0; i < kSbTextChars;) {
    const INT a = SbValue(text[i]);
    // Characters outside the alphabet are skipped between groups only; inside a group they refuse
    // the whole record.
    if (a < 0) {
      ++i;
      continue;
    }
    // The next three stop at the ';' (outside the alphabet) at the latest.
    INT rest[3];
    for (DWORD k = 0; k < 3; ++k) {
      rest[k] = SbValue(text[i + 1 + k]);
      if (rest[k] < 0) return FALSE;
    }
    const INT b = rest[0], c = rest[1], d = rest[2];
    if (out + 3 > kSbDecodedBytes) return FALSE;
    // Four 6-bit values make three bytes: "TWFu" is 19, 22, 5, 46 and gives 77, 97, 110.
    bytes[out++] = static_cast<BYTE>(a * 4 + b / 16);
    bytes[out++] = static_cast<BYTE>((b & 15) * 16 + c / 4);
    bytes[out++] = static_cast<BYTE>((c & 3) * 64 + d);
    i += 4;
  }
  DeviceStatusBlock b{};
  // Fields sit at fixed offsets; bytes 32-35, 38-47 and those from 58 on are not read.
  b.statusCode = SbDword(bytes);
  b.hardwareErrorHigh = SbWord(bytes + 4);
  b.hardwareErrorLow = SbWord(bytes + 6);
  b.hardwareErrorDetail = SbDword(bytes + 8);
  b.activity = bytes[12];
  b.memoryUnits = bytes[13];
  b.coverState = SbWord(bytes + 14);
  for (DWORD t = 0; t < 4; ++t) b.toner[t] = SbWord(bytes + 16 + 2 * t);
  for (DWORD u = 0; u < 3; ++u) b.units[u] = SbWord(bytes + 24 + 2 * u);
  b.firstTray = SbWord(bytes + 30);
  b.secondTray = SbWord(bytes + 36);
  b.feeder = SbWord(bytes + 48);
  b.optionBits = SbWord(bytes + 50);
  b.paperJam = SbDword(bytes + 52);
  b.bufferUnitKb = bytes[56];
  b.freeUnits = bytes[57];
  b.supplyStateIndex = b.statusCode >= 0x806 && b.statusCode <= 0x809 ? static_cast<BYTE>(b.statusCode - 0x806)
                                                                       : kSbNoSupplyState;
  *block = b;
  return TRUE;
}

// Holds the port's lock from the first store to the last, with no return in between. Trays come
// before the device code, which they may change, and supplies after the toner and unit levels,
// which they may override.
BOOL LM_ApplyStatusBlock(const DeviceStatusBlock* block, PortRecord* record) {
  LM_LockEnter(record);
  SbStoreMarked(record, "FWStatus", &block->statusCode);
  DWORD deviceCode = LM_DeviceCodeOf(block->statusCode);
  record->supplyStateIndex = block->supplyStateIndex;

  record->memoryMb = static_cast<DWORD>(block->memoryUnits) * 32;
  record->memoryKb = record->memoryMb * 1024;
  // A count of 0 clears the record's own fields but leaves the stored variable alone. A count of 4
  // gives 128 MB, stored as 131,072 KB.
  if (record->memoryMb != 0) SbStoreOnChange(record, "PrinterMemory", &record->memoryKb);
  const DWORD hardwareError = static_cast<DWORD>(block->hardwareErrorHigh) * 65536 + block->hardwareErrorLow;
  SbStoreOnChange(record, "ErrHWError", &hardwareError);
  SbStoreOnChange(record, "ErrHWErrorDetail", &block->hardwareErrorDetail);

  // Inverts the two lowest bits: a state of 3 stores 0, a state of 2 stores 1.
  const DWORD cover = static_cast<DWORD>(block->coverState) ^ 3u;
  SbStoreOnChange(record, "ErrCoverOpen", &cover);

  BYTE toner[4];
  for (DWORD t = 0; t < 4; ++t) {
    // The level is the high byte without its top bit, so at most 127; 254 and 255 stay free as
    // special values.
    toner[t] = block->toner[t] == kSbLevelUnknown ? 254 : static_cast<BYTE>((block->toner[t] >> 8) & 0x7F);
  }
  SbStoreOnChange(record, "TonerRemain", toner);
  BYTE cru[4] = {static_cast<BYTE>((block->units[2] >> 8) & 0x7F), static_cast<BYTE>((block->units[1] >> 8) & 0x7F),
                 static_cast<BYTE>((block->units[0] >> 8) & 0x7F), 0};
  if (block->units[0] == kSbLevelUnknown) cru[0] = 254;
  SbStoreOnChange(record, "CRURemain", cru);
  SbStoreOnChange(record, "ErrPaperJam", &block->paperJam);

  deviceCode = SbApplyTrays(block, record, deviceCode);

  if (block->optionBits & 0x4) {
    LM_AddOption(3001, 3001, 1, record);
  } else {
    LM_RemoveOption(3001, 3001, record);
  }
  record->ramDisk = (block->optionBits & 0x4000) ? 1 : 0;

  SbApplySupplies(block, record, toner, cru);
  SbApplyDeviceCode(block, record, deviceCode);

  record->deviceInfoTime = GetTickCount();
  record->deviceInfoFilled = 1;
  LM_LockLeave(record);
  return TRUE;
}
