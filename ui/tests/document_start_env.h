// What the document-start tests share: a job record of the test's own for
// the printer's handle, a scripted renderer behind a recording device
// context, and the Winlogon default user.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_shell.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document_events_env.h"
#include "event_settings.h"
#include "events/document_events.h"
#include "events/event_record.h"
#include "le_bytes.h"
#include "stores/settings_blocks.h"
#include "upgrade/settings_upgrade.h"

namespace ui_entry_test {

// The renderer's side of the document start: what each escape hands out and
// answers (1 unless `answers` says otherwise), and what it was given.
struct ScriptedRenderer {
  std::vector<BYTE> settings;  // 0x5002's answer
  std::vector<BYTE> identity = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::vector<BYTE> feature;   // 0x502E's block; empty: size 0
  int featureCopyAnswer = 1;   // the second 0x502E
  DWORD headerMode = 0;
  std::map<int, int> answers;
  std::vector<std::pair<int, std::vector<BYTE>>> calls;
  std::vector<BYTE> sentSettings;  // 0x5005's input

  platform::testing::EscapeHandler Handler() {
    return [this](int code, const std::vector<BYTE>& input, BYTE* output, int outputSize) {
      calls.emplace_back(code, input);
      const auto scripted = answers.find(code);
      int answer = scripted != answers.end() ? scripted->second : 1;
      switch (code) {
        case DRVESC_GET_SETTINGS:
          if (output == nullptr || outputSize != static_cast<int>(settings.size())) return -1;
          std::memcpy(output, settings.data(), settings.size());
          break;
        case DRVESC_GET_FEATURE_STATE:
          if (output == nullptr || outputSize != static_cast<int>(identity.size())) return -1;
          std::memcpy(output, identity.data(), identity.size());
          break;
        case DRVESC_GET_FEATURE_BLOCK:
          if (input.size() != 2) return -1;
          if (input[0] == 0) {
            if (output == nullptr || outputSize != 4) return -1;
            LE_WriteDword(output, static_cast<DWORD>(feature.size()));
          } else {
            if (output == nullptr || outputSize != static_cast<int>(feature.size())) return -1;
            std::memcpy(output, feature.data(), feature.size());
            answer = featureCopyAnswer;
          }
          break;
        case DRVESC_QUERY_HEADER_MODE:
          if (output == nullptr || outputSize != 4) return -1;
          LE_WriteDword(output, headerMode);
          break;
        case DRVESC_SET_SETTINGS:
          sentSettings = input;
          break;
        default:
          break;
      }
      return answer;
    };
  }
};

// The escape codes a recording device context saw, in order.
inline std::vector<int> EscapeCodes(const std::vector<std::string>& log) {
  std::vector<int> codes;
  for (const std::string& line : log) {
    if (line.rfind("ExtEscape ", 0) != 0) continue;
    codes.push_back(static_cast<int>(std::stoul(line.substr(10, line.find(' ', 10) - 10), nullptr, 16)));
  }
  return codes;
}

inline WText Wide(const std::string& text) { return WText(text.begin(), text.end()); }

class DocumentStart : public DocumentEvents {
 protected:
  DocEventRecord* record = nullptr;
  ScriptedRenderer renderer;
  HANDLE admin = nullptr;

  // A handle of the printer that may write its data.
  HANDLE Admin() {
    if (admin == nullptr) admin = OpenPrinter();
    return admin;
  }

  void SetUp() override {
    DocumentEvents::SetUp();
    pt::SetUserName(u"Alice");
    pt::SetComputerName(u"WORKSTATION7");
    DOCEV_InitRecordList();
    ASSERT_TRUE(DOCEV_CreateRecord(handle));
    record = DOCEV_FindRecord(handle);
    ASSERT_NE(record, nullptr);
    renderer.settings = SettingsWith({});
  }

  void TearDown() override {
    if (admin != nullptr) ClosePrinter(admin);
    admin = nullptr;
    while (DOCEV_DeleteRecord(handle)) {
    }
    pt::ResetMessageBoxes();
    pt::ClearLocaleValues();
    pt::SetAnsiCodePage(1252);
    pt::SetUserName(u"User");
    pt::SetComputerName(u"KESTHOST");
    DocumentEvents::TearDown();
  }

  // Winlogon's "DefaultUserName"; nullopt removes it.
  static void SetDefaultUser(const std::optional<WText>& name) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon"), 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (name) {
      RegSetValueExW(key, TEXT("DefaultUserName"), 0, REG_SZ, reinterpret_cast<const BYTE*>(name->c_str()),
                     static_cast<DWORD>((name->size() + 1) * sizeof(WCHAR)));
    } else {
      RegDeleteValueW(key, TEXT("DefaultUserName"));
    }
    RegCloseKey(key);
  }

  // The settings the renderer hands out, with numbers written over the
  // model's defaults.
  void RendererSettings(std::initializer_list<std::pair<WORD, DWORD>> overrides) {
    renderer.settings = SettingsWith(overrides);
  }

  // The printer's stored settings with numbers written over the defaults.
  void StorePrinterSettings(std::initializer_list<std::pair<WORD, DWORD>> overrides) {
    SettingsWith({});
    for (const auto& [id, value] : overrides) Set(id, value);
    ASSERT_TRUE(UPG_SavePrinterSettings(Admin(), printer.data(), context, TRUE));
  }

  // DOCEV_StartDocPre on a recording device context of the scripted renderer;
  // the escape codes it sent land in *codes when given.
  INT Start(const DOCINFOW* info, std::vector<int>* codes = nullptr) {
    kest::testing::RecordingDc dc(renderer.Handler());
    const DOCINFOW* const* input = &info;
    const INT result = DOCEV_StartDocPre(handle, dc.get(), input);
    if (codes != nullptr) *codes = EscapeCodes(dc.TakeRecord());
    return result;
  }

  // A numeric setting of the record's settings.
  INT RecordNumber(WORD id) {
    INT value = -12345;
    EXPECT_TRUE(DEVM_ReadNumber(id, record->settings, record->printerSettings, &value)) << id;
    return value;
  }
  WText RecordText(WORD id) {
    WCHAR text[MAX_PATH + 1] = {};
    DOCEV_ReadText(id, record->settings, record->printerSettings, text, MAX_PATH + 1);
    return WText(text);
  }
  void SetRecordText(WORD id, const WText& text) {
    const WCHAR* value = text.c_str();
    ASSERT_EQ(DMAC_SetValue(id, record->settings, record->printerSettings, DMA_TYPE_TEXT,
                            static_cast<INT>((text.size() + 1) * sizeof(WCHAR)), &value),
              DMA_OK)
        << id;
  }
  void SetRecordNumber(WORD id, INT value) {
    ASSERT_TRUE(DEVM_WriteNumber(id, record->settings, record->printerSettings, value)) << id;
  }
  // The record's settings: the model's defaults with numbers written over
  // them.
  void RecordSettings(std::initializer_list<std::pair<WORD, DWORD>> overrides) {
    SettingsWith(overrides);
    std::memcpy(record->settings, settings.data(), DMA_SETTINGS_BUFFER_SIZE);
    std::memcpy(record->printerSettings, printer.data(), DMA_PRINTER_SETTINGS_SIZE);
  }

  static WText TempFolder() {
    WCHAR path[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, path);
    return WText(path);
  }
};

}  // namespace ui_entry_test
