// What the upgrade tests share: a spooler world of one printer whose driver
// names an upgrade fixture (one per model code), the printer opened with the
// access asked for and its model context, the real data manager, fresh
// registry hives, and stored records built from documented offsets.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <winspool.h>

#include <optional>
#include <vector>

#include "driver_env.h"
#include "item_table.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "setting_names.h"
#include "stores/chunked_data.h"
#include "upgrade/settings_upgrade.h"

namespace upgrade_env {

using driver_env::W;
using driver_env::WText;
namespace pt = platform::testing;

inline constexpr const char16_t* kUpgPrinterName = u"ZQ Upgrade Printer";

// Byte offsets of the version words and the model code of a stored record.
constexpr DWORD kOffLength = 0;         // 8202
constexpr DWORD kOffDataVersion = 2;    // 8204
constexpr DWORD kOffDriverVersion = 4;  // 8203
constexpr DWORD kOffModelCode = 1188;   // 5137

using Record = std::vector<BYTE>;

class UpgradeEnv : public driver_env::DriverEnv {
 protected:
  HANDLE hPrinter = nullptr;
  ModelContext* context = nullptr;

  void SetUp() override {
    DriverEnv::SetUp();
    pt::MapDrive('F', KEST_UPGRADE_FIXTURES);
    pt::MapDrive('L', KEST_DM_LIBRARY_DIR);
    pt::ResetRegistry();
    LoadDataManager();
  }

  void TearDown() override {
    Close();
    EXPECT_EQ(pt::OpenRegistryKeyCount(), 0u) << "a key was left open";
    pt::ResetSpooler();
    DriverEnv::TearDown();
  }

  void Close() {
    if (context != nullptr) DDD_CloseModelContext(context);
    context = nullptr;
    if (hPrinter != nullptr) ClosePrinter(hPrinter);
    hPrinter = nullptr;
  }

  // A world of one printer whose model database is the fixture of drive F:.
  // A record given is stored as "PrinterData" from the start, as an
  // administrator would have left it.
  void UsePrinter(const char16_t* fixture, ACCESS_MASK access = PRINTER_ALL_ACCESS, bool refuseAdmin = false,
                  const char16_t* driverPath = u"C:\\Drivers\\x64\\3\\kestgr.dll",
                  const Record* seeded = nullptr) {
    Close();
    // A fixture's name, or the path of another database.
    const WText name(W(fixture));
    const WText dataFile = name.find(u':') != WText::npos ? name : WText(W(u"F:\\")) + name + W(u".DDD");
    pt::SpoolerDescription world = pt::OnePrinterWorld(W(kUpgPrinterName), W(u"Upgrade Driver"), dataFile);
    world.driverDirectory = W(u"C:\\Drivers\\x64\\3");
    world.drivers[0].driverPath = W(driverPath);
    world.drivers[0].configFile = W(u"kestui.dll");
    pt::SpoolerPrinter& p = world.printers[0];
    p.refuseAdministerAccess = refuseAdmin;
    if (seeded != nullptr) {
      pt::SpoolerDataValue size;
      size.name = W(u"PrinterDataSize");
      size.type = REG_DWORD;
      size.bytes = {0, 0, 0, 0};
      LE_WriteDword(size.bytes.data(), static_cast<DWORD>(seeded->size()));
      p.data.push_back(size);
      for (std::size_t at = 0, chunk = 1; at < seeded->size(); at += PRND_CHUNK_SIZE, ++chunk) {
        pt::SpoolerDataValue part;
        part.name = WText(W(u"PrinterData")) + static_cast<WCHAR>(u'0' + chunk);
        const std::size_t end = at + PRND_CHUNK_SIZE < seeded->size() ? at + PRND_CHUNK_SIZE : seeded->size();
        part.bytes.assign(seeded->begin() + static_cast<std::ptrdiff_t>(at),
                          seeded->begin() + static_cast<std::ptrdiff_t>(end));
        p.data.push_back(part);
      }
    }
    pt::ConfigureSpooler(world);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(W(kUpgPrinterName)), &hPrinter, access != 0 ? &defaults : nullptr));
    context = DDD_OpenModelContext(hPrinter);
    ASSERT_NE(context, nullptr);
  }

  // Every printer-settings default for "DummyName".
  Record Defaults() {
    Record record(DMA_PRINTER_SETTINGS_SIZE, 0);
    std::vector<BYTE> buffer(DMA_SETTINGS_BUFFER_SIZE, 0);
    EXPECT_EQ(ITEM_BuildDefaults(context, buffer.data(), record.data(), W(u"DummyName")), 1);
    return record;
  }

  // The defaults with other version words and model code.
  Record Stored(WORD wDriverVersion, WORD wDataVersion, WORD wModelCode, WORD wLength = 5312) {
    Record record = Defaults();
    LE_WriteWord(record.data() + kOffLength, wLength);
    LE_WriteWord(record.data() + kOffDataVersion, wDataVersion);
    LE_WriteWord(record.data() + kOffDriverVersion, wDriverVersion);
    LE_WriteWord(record.data() + kOffModelCode, wModelCode);
    return record;
  }

  WORD CurrentCode() { return LE_ReadWord(Defaults().data() + kOffModelCode); }

  void StoreRecord(const Record& record) {
    ASSERT_TRUE(PRND_WriteIndexedData(hPrinter, record.data(), static_cast<DWORD>(record.size()),
                                      PRND_PRINTER_SETTINGS));
  }

  std::optional<Record> StoredRecord() {
    DWORD size = 0;
    if (!PRND_ReadIndexedData(hPrinter, PRND_PRINTER_SETTINGS, nullptr, &size)) return std::nullopt;
    Record record(size);
    if (!PRND_ReadIndexedData(hPrinter, PRND_PRINTER_SETTINGS, record.data(), &size)) return std::nullopt;
    return record;
  }

  // A number setting of a record.
  DWORD Get(Record& record, WORD wId) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(wId, nullptr, record.data(), &type, &size, &value), DMA_OK) << wId;
    return static_cast<DWORD>(value);
  }

  void Set(Record& record, WORD wId, DWORD dwValue) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR current = 0;
    ASSERT_EQ(DMAC_GetValue(wId, nullptr, record.data(), &type, &size, &current), DMA_OK) << wId;
    ASSERT_EQ(DMAC_SetValue(wId, nullptr, record.data(), type, size, &dwValue), DMA_OK) << wId;
  }

  WText Text(Record& record, WORD wId) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(wId, nullptr, record.data(), &type, &size, &value), DMA_OK) << wId;
    return value != 0 ? WText(reinterpret_cast<LPCWSTR>(value)) : WText();
  }

  void SetText(Record& record, WORD wId, const char16_t* text) {
    LPCWSTR pointer = W(text);
    ASSERT_EQ(DMAC_SetValue(wId, nullptr, record.data(), DMA_TYPE_TEXT, 2 * lstrlenW(pointer) + 2, &pointer),
              DMA_OK)
        << wId;
  }

  Record Load() {
    Record out(DMA_PRINTER_SETTINGS_SIZE, 0xEE);
    EXPECT_TRUE(UPG_LoadPrinterSettings(hPrinter, out.data(), context));
    return out;
  }
};

}  // namespace upgrade_env
