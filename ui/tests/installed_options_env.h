// What the printer-option tests share: the device-value environment with the
// printer-option fixture models, the printer's answers for the fixture's
// device-option records and for its trays through either source, and records
// as comparable values.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "device/installed_options.h"
#include "device_env.h"

namespace options_env {

using device_env::Le16;
using device_env::Le32;
using device_env::TrayTable;
using device_env::W;
using device_env::WideBytes;

// A record as a value: setting, type, size, and the number or the text.
struct Rec {
  WORD setting = 0;
  WORD type = 0;
  DWORD size = 0;
  ULONGLONG number = 0;
  std::u16string text;

  bool operator==(const Rec&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rec& r) {
  out << "{" << r.setting << ", " << r.type << ", " << r.size << ", ";
  if (r.type == DEVOPT_TYPE_TEXT)
    out << '"' << std::string(r.text.begin(), r.text.end()) << '"';
  else
    out << r.number;
  return out << "}";
}

inline Rec ToRec(const OptionValueRecord& record) {
  Rec r{record.wSettingId, record.wValueType, record.cbValue, 0, {}};
  if (record.wValueType == DEVOPT_TYPE_TEXT && record.pszText != nullptr)
    r.text = reinterpret_cast<const char16_t*>(record.pszText);
  else
    r.number = record.qwValue;
  return r;
}

inline std::vector<Rec> ToRecs(WORD count, const OptionValueRecord* records) {
  std::vector<Rec> out;
  for (WORD i = 0; i < count; ++i) out.push_back(ToRec(records[i]));
  return out;
}

// A number record of type 3 (the tray records' kind).
inline Rec Word(WORD setting, ULONGLONG value) { return Rec{setting, 3, 2, value, {}}; }

// One reported tray: the device index, the media direction, the dimensions
// along and across the feed (0.1 mm for the monitor, micrometres for the
// library) and the media keyword.
struct Tray {
  std::int32_t index;
  std::int32_t direction;
  std::int32_t feed;
  std::int32_t across;
  std::string keyword;
};

class OptionEnv : public device_env::DeviceEnv {
 protected:
  ModelContext* optPlain = nullptr;  // device-option records, no capability bits
  ModelContext* optComm = nullptr;   // capability bit 49: the community is asked
  ModelContext* optSwap = nullptr;   // property 26 bit 31
  ModelContext* optBare = nullptr;   // no device-option records

  void SetUp() override {
    DeviceEnv::SetUp();
    optComm = Open(u"F:\\OPTCOMM.DDD");
    optSwap = Open(u"F:\\OPTSWAP.DDD");
    optBare = Open(u"F:\\OPTBARE.DDD");
    optPlain = Open(u"F:\\OPTPLAIN.DDD");  // last: the process-wide format level is its
    UseModel(optPlain);
    // A database keeps what its first reads of a section find: read every
    // section the query reads before any count of heap blocks.
    for (ModelContext* model : {optPlain, optComm, optSwap, optBare})
      for (WORD type : {DDD_REC_RANGE, DDD_REC_PAPER, DDD_REC_FLAGGED_NAME, DDD_REC_TEXT_LIST, DDD_REC_COND_TRIPLES}) {
        WORD count = 0;
        ModelRecord** records = nullptr;
        ASSERT_TRUE(DEVOPT_ReadModelSection(model, type, &count, &records));
        DEVOPT_ReleaseModelRecords(count, records);
      }
    ASSERT_TRUE(DCL_SetLibraryPath(device_env::kLibraryPath.c_str()));
  }

  void TearDown() override {
    for (ModelContext* model : {optPlain, optComm, optSwap, optBare})
      if (model != nullptr) DDD_CloseModelContext(model);
    DeviceEnv::TearDown();
  }

  static ModelContext* Open(const char16_t* path) {
    ModelContext* model = DDD_OpenModelContextFromPath(W(path));
    EXPECT_NE(model, nullptr) << "cannot open the fixture";
    return model;
  }

  // The library's answers for every device-option record of the fixture.
  void ScriptLibraryOptions() {
    fake->SetInteger("MemorySizeInMByte", 0, 200);
    fake->SetInteger("NumberOfInputTray", 0, 3);  // "EMU_InTrayEx1" is 1 with three trays
    fake->SetValue("HardDiskInstalled", 0, {0, Le16(1)});
    fake->SetInteger("FirmwareMajor", 0, 1);
    fake->SetInteger("FirmwareMinor", 0, 2);
    fake->SetInteger("FirmwareRevision", 0, 0);
    fake->SetValue("DuplexUnitInstalled", 0, {0, Le16(1)});
    fake->SetValue("StaplerInstalled", 0, {0, Le16(1)});
    fake->SetText("SerialNumber", 0, "ZQ123");
    fake->SetInteger("TonerKind", 0, 9);
    fake->SetInteger("HandlingLevel", 0, 20);
    fake->SetInteger("InputTrayMaxCapacityInSheets", 2, 500);
    for (int n = 2; n <= 33; ++n) fake->SetValue("b" + std::to_string(n), 0, {0, Le16(0)});
  }

  // The records the library's answers above give.
  static std::vector<Rec> ScriptedInstalled() {
    return {{4097, 3, 2, 2, {}}, {4359, 3, 2, 1, {}}, {4363, 1, 4, 1, {}}, {4098, 3, 2, 2, {}}, {4099, 8, 1, 2, {}}};
  }
  static std::vector<Rec> ScriptedOther() {
    return {{8200, 6, 12, 0, u"ZQ123"}, {8201, 8, 1, 4, {}}, {8202, 5, 4, 200, {}}, {8203, 4, 4, 500, {}}};
  }

  // The library's tray answers (dimensions in micrometres).
  void ScriptLibraryTrays(const std::vector<Tray>& trays, std::optional<std::int32_t> count = std::nullopt) {
    fake->SetInteger("NumberOfInputTray", 0, count.value_or(static_cast<std::int32_t>(trays.size())));
    for (std::size_t i = 0; i < trays.size(); ++i) {
      const WORD index = static_cast<WORD>(i);
      fake->SetInteger("InputTrayIndex", index, trays[i].index);
      fake->SetInteger("InputTrayMediaDirection", index, trays[i].direction);
      fake->SetInteger("InputTrayMediaDimFeedDirChosen", index, trays[i].feed);
      fake->SetInteger("InputTrayMediaDimXFeedDirChosen", index, trays[i].across);
      fake->SetText("InputTrayMediaType", index, trays[i].keyword);
    }
  }

  // The monitor's tray table (dimensions in 0.1 mm; the keyword by media
  // code: 1 "stationery", 20 "heavyWeight(reverse)").
  void ScriptMonitorTrays(const std::vector<std::vector<std::int32_t>>& entries) {
    monitorValues[u"LM_InputTray"] = TrayTable(static_cast<std::int32_t>(entries.size()), entries);
  }
};

// The installed-option records a tray rule is tested against.
inline std::vector<OptionValueRecord> Installed(std::initializer_list<std::pair<WORD, WORD>> values) {
  std::vector<OptionValueRecord> records;
  for (const auto& [setting, value] : values) {
    OptionValueRecord record{};
    record.wSettingId = setting;
    record.wValueType = 3;
    record.cbValue = 2;
    record.qwValue = value;
    records.push_back(record);
  }
  return records;
}

}  // namespace options_env
