// What the configuration-file and trace-log tests share: a fresh drive C:
// with a driver folder, a stand-in driver module that names the real data
// manager, text files written into and read from the drive, and a settings
// buffer and printer settings.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dm_client.h"
#include "module_paths.h"
#include "settings_ids.h"
#include "trace_log.h"

namespace driver_env {

namespace pt = platform::testing;

using WText = std::basic_string<WCHAR>;

inline const WCHAR* W(const char16_t* text) {
  return reinterpret_cast<const WCHAR*>(text);
}

inline constexpr const char16_t* kDriverDir = u"C:\\Drivers\\x64\\3\\";

inline std::string Linux(const WText& windowsPath) {
  return pt::LinuxPathOf(windowsPath.c_str());
}

inline WText DriverFile(const char16_t* name) {
  return WText(W(kDriverDir)) + W(name);
}

// Writes a text as ANSI bytes (ASCII in these tests).
inline void WriteText(const WText& windowsPath, const std::string& text) {
  std::ofstream out(Linux(windowsPath), std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string ReadText(const WText& windowsPath) {
  std::ifstream in(Linux(windowsPath), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const WText& windowsPath) {
  return std::filesystem::exists(Linux(windowsPath));
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// A fresh drive C: with the driver folder, the module paths of a stand-in
// driver and the real data manager loaded from the build's library folder.
class DriverEnv : public ::testing::Test {
 protected:
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printer = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  HMODULE driver = nullptr;
  bool dataManager = false;
  // The resource file the stand-in driver names (string 32767); a fixture
  // may name its own before SetUp.
  std::u16string resourceFile = u"kestres.xrs";

  void SetUp() override {
    pt::ResetFileSystem();
    pt::ClearFakeModules();
    pt::SetDriverDirectory(W(kDriverDir));
    pt::SetLibraryDirectory(KEST_DM_LIBRARY_DIR);
    std::filesystem::create_directories(Linux(W(kDriverDir)));
    TRACE_ResetProcessState();
    RegisterDriver(u"kestdm.dll");
  }

  void TearDown() override {
    if (dataManager) DMAC_UnloadDataManager();
    UTIL_UnloadResourceModule();
    if (driver != nullptr) FreeLibrary(driver);
    TRACE_ResetProcessState();
    pt::ClearFakeModules();
    pt::ClearFailures();
    pt::ResetClock();
  }

  // A stand-in driver module whose string 32766 names the data manager.
  void RegisterDriver(const std::u16string& dataManagerName) {
    if (dataManager) DMAC_UnloadDataManager();
    dataManager = false;
    if (driver != nullptr) {
      UTIL_UnloadResourceModule();
      FreeLibrary(driver);
    }
    pt::FakeModule module;
    module.strings[DMAC_IDS_DATA_MANAGER] = dataManagerName;
    module.strings[DMAC_IDS_RESOURCE_FILE] = resourceFile;
    pt::RegisterFakeModule(u"kestdrvtest.dll", module);
    driver = LoadLibraryW(W(u"kestdrvtest.dll"));
    ASSERT_NE(driver, nullptr);
    UTIL_InitModulePaths(driver, nullptr);
  }

  void LoadDataManager() {
    ASSERT_TRUE(DMAC_LoadDataManager(driver));
    dataManager = true;
  }

  // Reads a setting as a 32-bit number (texts and records excluded).
  DWORD Get(WORD id) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(id, settings.data(), printer.data(), &type, &size, &value), DMA_OK) << id;
    return static_cast<DWORD>(value);
  }

  // Writes a number in the setting's own type and size.
  void Set(WORD id, DWORD value) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR current = 0;
    ASSERT_EQ(DMAC_GetValue(id, settings.data(), printer.data(), &type, &size, &current), DMA_OK) << id;
    ASSERT_EQ(DMAC_SetValue(id, settings.data(), printer.data(), type, size, &value), DMA_OK) << id;
  }

  // kestdrv.cfg with a "LOG" section.
  void WriteDriverConfig(const std::string& logSection) {
    WriteText(DriverFile(u"kestdrv.cfg"), "[LOG]\r\n" + logSection);
  }
};

}  // namespace driver_env
