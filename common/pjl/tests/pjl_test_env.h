// What the PJL header tests share: the real data manager with default
// settings of the package's database or of a fixture, the test clock at
// 3 January 2024 09:05:07, Windows XP (UTF-8 mode) and a header built into a
// buffer of exactly the size bound followed by guard bytes.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "default_model.h"
#include "item_table.h"
#include "pjl/pjl_commands.h"
#include "pjl/pjl_header.h"
#include "pjl/pjl_job_control.h"
#include "utilities.h"

namespace pjl_test {

using namespace driver_env;

constexpr char kGuard = '\x5A';
constexpr size_t kGuardBytes = 64;

struct BuiltHeader {
  INT result = 0;
  std::string text;  // the counted bytes
  bool guardIntact = true;
  bool terminated = true;
};

inline std::vector<std::string> HeaderLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

class PjlEnv : public DefaultModel {
 protected:
  void SetUp() override {
    DefaultModel::SetUp();
    PJL_ResetTextMode();
    UTIL_ResetProcessCaches();
    pt::SetWindowsVersion(pt::WindowsVersion::XP);
    SYSTEMTIME now = {};
    now.wYear = 2024;
    now.wMonth = 1;
    now.wDay = 3;
    now.wDayOfWeek = 3;
    now.wHour = 9;
    now.wMinute = 5;
    now.wSecond = 7;
    pt::SetLocalTime(now);
  }

  void TearDown() override {
    PJL_ResetTextMode();
    UTIL_ResetProcessCaches();
    pt::SetAnsiCodePage(1252);
    pt::SetWindowsVersion(pt::WindowsVersion::Win10);
    DefaultModel::TearDown();
  }

  // Opens the default database, or fixture NAME of drive F:, with default settings.
  void OpenModel(const char* fixture = nullptr) {
    if (fixture == nullptr) {
      Open();
    } else {
      std::u16string path = u"F:\\";
      for (const char* c = fixture; *c != 0; ++c) path.push_back(static_cast<char16_t>(*c));
      path += u".DDD";
      Open(path.c_str());
    }
    ASSERT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), W(u"PJL Printer")), 1);
  }

  PjlHeaderContext Job(LPCWSTR documentName = nullptr) {
    PjlHeaderContext job = {};
    job.pSettings = settings.data();
    job.pPrinterSettings = printer.data();
    job.pszDocumentName = documentName;
    job.fAttributeLines = 1;
    return job;
  }

  PjlBuildContext Build(PjlHeaderContext* job) {
    PjlBuildContext build = {};
    build.pJob = job;
    build.pMain = context->main;
    build.pCompanion = context->companion;
    DDD_GetCapabilityWords(context->main, build.adwCapabilityWords);
    build.dwCapabilities = build.adwCapabilityWords[0];
    return build;
  }

  // Writes a text setting (wide, with its terminator).
  void SetText(WORD id, const WText& text) {
    LPCWSTR pointer = text.c_str();
    ASSERT_EQ(DMAC_SetValue(id, settings.data(), printer.data(), DMA_TYPE_TEXT,
                            static_cast<INT>((text.size() + 1) * sizeof(WCHAR)), &pointer),
              DMA_OK)
        << id;
  }

  // The single-byte text of setting 329, written into its field.
  void SetStoredText(const char* text) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR field = 0;
    ASSERT_EQ(DMAC_GetValue(329, settings.data(), printer.data(), &type, &size, &field), DMA_OK);
    std::strncpy(reinterpret_cast<char*>(field), text, 48);
  }

  // The header into a buffer of the size bound and guard bytes behind it.
  BuiltHeader Header(PjlHeaderContext& job) {
    BuiltHeader built;
    const INT size = PJL_GetHeaderSize(context->main, context->companion);
    EXPECT_GT(size, 0);
    if (size <= 0) return built;
    std::vector<char> buffer(static_cast<size_t>(size) + kGuardBytes, kGuard);
    built.result = PJL_WriteJobHeader(context->main, context->companion, &job, buffer.data());
    for (size_t i = static_cast<size_t>(size); i < buffer.size(); ++i)
      if (buffer[i] != kGuard) built.guardIntact = false;
    if (built.result > 0) {
      built.text.assign(buffer.data(), static_cast<size_t>(built.result));
      built.terminated = buffer[static_cast<size_t>(built.result)] == 0;
    }
    return built;
  }
};

}  // namespace pjl_test
