// The option object's table walks and what each does with a row.
#include "psw_option_rows.h"

#include <windows.h>

#include <cstring>

#include "psw_option.h"
#include "psw_text.h"

namespace {

// hrDeviceIndex, hrDeviceDescr, hrDeviceStatus.
constexpr const char* kOptionDeviceColumns[] = {
    "1.3.6.1.2.1.25.3.2.1.1",
    "1.3.6.1.2.1.25.3.2.1.3",
    "1.3.6.1.2.1.25.3.2.1.5",
};
// prtInputTable: type, dimension unit, feed and cross-feed dimensions,
// capacity unit, maximum capacity, current level, name, model, description,
// media type.
constexpr const char* kOptionTrayColumns[] = {
    "1.3.6.1.2.1.43.8.2.1.2",  "1.3.6.1.2.1.43.8.2.1.3",  "1.3.6.1.2.1.43.8.2.1.6",  "1.3.6.1.2.1.43.8.2.1.7",
    "1.3.6.1.2.1.43.8.2.1.8",  "1.3.6.1.2.1.43.8.2.1.9",  "1.3.6.1.2.1.43.8.2.1.10", "1.3.6.1.2.1.43.8.2.1.13",
    "1.3.6.1.2.1.43.8.2.1.15", "1.3.6.1.2.1.43.8.2.1.18", "1.3.6.1.2.1.43.8.2.1.21",
};
// Positions in kOptionTrayColumns, used to pick a value out of a row. A column added or moved
// there must be added or moved here, and the count of 11 in PSW_OptionWalkColumns must follow, or
// fields are filled from the wrong column.
enum EPswTrayColumn : std::uint32_t {
  kTrayType,
  kTrayDimUnit,
  kTrayDimFeed,
  kTrayDimCrossFeed,
  kTrayCapacityUnit,
  kTrayMaxCapacity,
  kTrayCurrentLevel,
  kTrayName,
  kTrayModel,
  kTrayDescription,
  kTrayMediaType,
};
// prtOutputType, prtOutputName, prtOutputOffsetStacking.
constexpr const char* kOptionBinColumns[] = {
    "1.3.6.1.2.1.43.9.2.1.2",
    "1.3.6.1.2.1.43.9.2.1.7",
    "1.3.6.1.2.1.43.9.2.1.24",
};
constexpr const char* kOptionStorageColumns[] = {"1.3.6.1.2.1.25.2.3.1.1"};
constexpr const char* kOptionMediaPathColumns[] = {"1.3.6.1.2.1.43.13.4.1.9"};

// Compared with a device's index, whereas kDeviceRunning, of the same value, is compared with its
// status.
constexpr std::int32_t kRomVersionDevice = 2;
constexpr std::int32_t kDeviceRunning = 2;
constexpr std::int32_t kManualSheetFeed = 5;
constexpr std::int32_t kCapacityInSheets = 8;
constexpr std::int32_t kOffsetStackingOn = 3;
constexpr std::int32_t kRamDiskStorage = 2;
constexpr std::int32_t kLongEdgeDuplexPath = 3;
constexpr std::int32_t kShortEdgeDuplexPath = 4;
// The no-fit answers of a tray's media size.
constexpr std::int32_t kNoMediaSize = 10000;
// A fitted size gives direction 2 or 3, so 1 stays distinct from both.
constexpr std::int32_t kNoMediaDirection = 1;

// How much of a description's UTF-8 form is read: more than its field, so
// that a text whose OEM form is shorter than its UTF-8 form still fills it.
constexpr std::uint32_t kDescriptionReadLimit = 1024;

}  // namespace

// Each count must equal the length of its array: a larger one makes the reader run past the end,
// and with a smaller one the columns left out read as 0 or empty text. The default branch serves
// kMediaPaths.
const char* const* PSW_OptionWalkColumns(EPswOptionWalk walk, std::uint32_t* count) {
  switch (walk) {
    case EPswOptionWalk::kDevices: *count = 3; return kOptionDeviceColumns;
    case EPswOptionWalk::kInputTrays: *count = 11; return kOptionTrayColumns;
    case EPswOptionWalk::kOutputTrays: *count = 3; return kOptionBinColumns;
    case EPswOptionWalk::kStorage: *count = 1; return kOptionStorageColumns;
    default: *count = 1; return kOptionMediaPathColumns;
  }
}

// The handler lives only for this walk, which starts its running number at 0. Rows taken before a
// failure stay in the option object although the failure is returned.
NPmcResult::ECode CPswOptionRows::Walk(CPSWDevCommOption& option, EPswOptionWalk walk, IPswStatusSource& source) {
  std::uint32_t count = 0;
  const char* const* columns = PSW_OptionWalkColumns(walk, &count);
  CPswOptionRows rows(option, walk);
  return source.walk(columns, count, rows);
}

// Answers success for every row, so no row ends the walk. Flags can therefore still be raised by
// rows that come after a list is full.
NPmcResult::ECode CPswOptionRows::take_row(const CPswRow& row) {
  switch (m_walk) {
    case EPswOptionWalk::kDevices: take_device(row); break;
    case EPswOptionWalk::kInputTrays: take_input_tray(row); break;
    case EPswOptionWalk::kOutputTrays: take_output_tray(row); break;
    case EPswOptionWalk::kStorage:
      if (row.integer(0) == kRamDiskStorage) m_option.m_bRamDisk = 1;
      break;
    case EPswOptionWalk::kMediaPaths: {
      const std::int32_t path = row.integer(0);
      // Either duplex path is enough. A value that is missing reads as 0 and matches neither.
      if (path == kLongEdgeDuplexPath || path == kShortEdgeDuplexPath) m_option.m_bDuplexModule = 1;
      break;
    }
  }
  return NPmcResult::kSuccess;
}

void CPswOptionRows::take_device(const CPswRow& row) {
  PswOptionDevice device = {};
  device.index = row.integer(0);
  row.text(1, device.description, sizeof device.description);
  device.status = row.integer(2);
  if (device.status == kDeviceRunning) {
    if (device.index == 105) m_option.m_bDevice105Running = 1;
    if (device.index == 108) m_option.m_bDevice108Running = 1;
  }
  // Done before the room check, so the version is found even when the device list is full. If
  // several rows carry this index, the last one wins.
  if (device.index == kRomVersionDevice)
    psw_text::CopyCut(m_option.m_szRomVersion, sizeof m_option.m_szRomVersion, device.description);
  // Rows beyond the array are dropped without an error.
  if (m_option.m_lDeviceCount < kPswOptionDeviceRows) m_option.m_devices[m_option.m_lDeviceCount++] = device;
}

void CPswOptionRows::take_input_tray(const CPswRow& row) {
  PswOptionInputTray tray = {};
  // Counted up before the room check, so the number is the row's place in the walk, starting at 1,
  // and not an index into the stored list.
  tray.number = ++m_running;
  tray.type = row.integer(kTrayType);
  const std::int32_t dimUnit = row.integer(kTrayDimUnit);
  tray.dimFeed = row.integer(kTrayDimFeed);
  tray.dimCrossFeed = row.integer(kTrayDimCrossFeed);
  const std::int32_t capacityUnit = row.integer(kTrayCapacityUnit);
  const std::int32_t maxCapacity = row.integer(kTrayMaxCapacity);
  const std::int32_t currentLevel = row.integer(kTrayCurrentLevel);
  row.text(kTrayName, tray.name, sizeof tray.name);
  row.text(kTrayModel, tray.model, sizeof tray.model);
  char utf8[kDescriptionReadLimit + 1];
  // One byte more than the limit is asked for, so that a length of 1025 reveals a text that goes
  // on. At 1024 or fewer the text is complete and the terminator still fits the buffer.
  const std::uint32_t length =
      row.octets(kTrayDescription, reinterpret_cast<std::uint8_t*>(utf8), kDescriptionReadLimit + 1);
  std::uint32_t kept = length;
  if (length > kDescriptionReadLimit) {
    // A character the read limit splits is left out whole.
    kept = kDescriptionReadLimit;
    while (kept > 0 && (static_cast<std::uint8_t>(utf8[kept]) & 0xC0) == 0x80) --kept;
  }
  utf8[kept] = '\0';
  ConvertDescription(utf8, tray.description);
  row.text(kTrayMediaType, tray.mediaType, sizeof tray.mediaType);

  // Preset because MediaDimensionToMediumSize writes nothing when no size fits.
  tray.mediaSize = kNoMediaSize;
  tray.mediaDirection = kNoMediaDirection;
  m_option.MediaDimensionToMediumSize(dimUnit, tray.dimFeed, tray.dimCrossFeed, &tray.mediaSize,
                                      &tray.mediaDirection);
  // A level in another unit cannot be given in sheets, so both fields then say -1.
  if (capacityUnit == kCapacityInSheets) {
    tray.maxCapacity = maxCapacity;
    tray.levelPercent = PSW_TrayLevelPercent(maxCapacity, currentLevel);
  } else {
    tray.maxCapacity = -1;
    tray.levelPercent = -1;
  }
  if (tray.type == kManualSheetFeed) m_option.m_bManualFeedTray = 1;
  if (m_option.m_lInputTrayCount < kPswOptionInputTrayRows)
    m_option.m_inputTrays[m_option.m_lInputTrayCount++] = tray;
}

// The positions 0 and 2 follow the order of kOptionBinColumns. As with input trays, the number and
// the flag are settled before the room check.
void CPswOptionRows::take_output_tray(const CPswRow& row) {
  PswOptionOutputTray tray = {};
  tray.number = ++m_running;
  tray.type = row.integer(0);
  // The name column is asked for with the others and not kept.
  tray.offsetStacking = row.integer(2);
  if (tray.offsetStacking == kOffsetStackingOn) m_option.m_bOffsetStacking = 1;
  if (m_option.m_lOutputTrayCount < kPswOptionOutputTrayRows)
    m_option.m_outputTrays[m_option.m_lOutputTrayCount++] = tray;
}

// Goes from UTF-8 through UTF-16 to the OEM code page. The field is emptied first, so each early
// return or failed conversion leaves an empty text. Input of up to 1024 bytes fits the wide
// buffer, since UTF-16 needs no more units than UTF-8 needs bytes.
void CPswOptionRows::ConvertDescription(const char* utf8, char* field) {
  constexpr int kFieldChars = 255;
  field[0] = '\0';
  WCHAR wide[kDescriptionReadLimit + 1];
  const int converted = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, kDescriptionReadLimit + 1);
  // The count includes the terminator: 0 is a failed conversion and 1 an empty text.
  if (converted <= 1) return;
  // The most characters whose OEM form fits the field: the byte count only
  // grows with the characters, so a binary search finds it.
  auto oemBytes = [&](int chars) {
    // With no output buffer the call only reports the bytes needed. It rejects a length of zero,
    // which is why that case is answered here.
    return chars == 0 ? 0 : WideCharToMultiByte(CP_OEMCP, 0, wide, chars, nullptr, 0, nullptr, nullptr);
  };
  int chars = converted - 1;
  if (oemBytes(chars) > kFieldChars) {
    int low = 0, high = chars;
    while (low < high) {
      // Rounded up so that the range shrinks on every turn: with low 254 and high 255 the middle
      // is 255, while rounding down would give 254 again and never end. A prefix of low characters
      // always fits. For 300 characters of one byte each the search ends at 255.
      const int middle = low + (high - low + 1) / 2;
      if (oemBytes(middle) <= kFieldChars)
        low = middle;
      else
        high = middle - 1;
    }
    chars = low;
    // Never half of a surrogate pair.
    if (chars > 0 && wide[chars - 1] >= 0xD800 && wide[chars - 1] <= 0xDBFF) --chars;
  }
  // Given an explicit length the call adds no terminator, so it is offered 255 bytes and the last
  // of the 256 is kept for the line below.
  const int written = chars == 0 ? 0 : WideCharToMultiByte(CP_OEMCP, 0, wide, chars, field, kFieldChars, nullptr, nullptr);
  field[written > 0 ? written : 0] = '\0';
}
