// What the fax tests share: kestgr on the fax model (device kind 2 with two
// cover fonts and a cover file name), the fax settings pushed with escape
// 0x5005, recipient lists built in code, and the cover records found in the
// bytes the spooler received.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "escape_world.h"
#include "job/fax_cover.h"
#include "stores/fax_list_layout.h"

namespace kestgr_test {

// Fax settings of the extension block and of the printer.
enum : WORD {
  kFaxSetOneTime = 375,
  kFaxSetCoverOn = 376,
  kFaxSetCoverKind = 377,
  kFaxSetSenderAsRecipient = 379,
  kFaxSetRecipients = 380,
  kFaxSetCoverOnly = 381,
  kFaxSetJobType = 334,
  kFaxSetInfoFile = 1799,
  kFaxSetTimedSend = 1800,
  kFaxSetCoverType = 1804,
  kFaxSetTitle = 1805,
  kFaxSetDocPath = 1830,
  kFaxSetSenderName = 1820,
  kFaxSetInfoKit = 4125,
};

struct FaxRecipient {
  WORD kind = 0;
  std::basic_string<WCHAR> number;
  std::basic_string<WCHAR> name;
  std::basic_string<WCHAR> company;
  WORD prefix = 0;
};

// A "QRLN001" list of the recipients with the two header texts; `count`
// (when not 0xFFFF) replaces the count field.
inline std::vector<BYTE> FaxListBlock(const std::vector<FaxRecipient>& recipients,
                                      const std::basic_string<WCHAR>& subject = TEXT(""),
                                      const std::basic_string<WCHAR>& message = TEXT(""), DWORD count = 0xFFFF) {
  std::vector<BYTE> block(FAXR_ListSize(static_cast<DWORD>(recipients.size())), 0);
  FaxListHeader header{};
  const char16_t signature[] = u"QRLN001";
  std::memcpy(header.szSignature, signature, sizeof signature);
  header.wCount = static_cast<WORD>(count != 0xFFFF ? count : recipients.size());
  std::memcpy(header.szFirstText, subject.c_str(), std::min<size_t>(subject.size(), 40) * sizeof(WCHAR));
  std::memcpy(header.szSecondText, message.c_str(), std::min<size_t>(message.size(), 670) * sizeof(WCHAR));
  std::memcpy(block.data(), &header, sizeof header);
  for (size_t i = 0; i < recipients.size(); ++i) {
    FaxListEntry entry{};
    entry.wKind = recipients[i].kind;
    entry.wPrefix = recipients[i].prefix;
    entry.wField3 = 0;
    std::memcpy(entry.szNumber, recipients[i].number.c_str(), std::min<size_t>(recipients[i].number.size(), 128) * 2);
    std::memcpy(entry.szName, recipients[i].name.c_str(), std::min<size_t>(recipients[i].name.size(), 40) * 2);
    std::memcpy(entry.szCompany, recipients[i].company.c_str(), std::min<size_t>(recipients[i].company.size(), 82) * 2);
    std::memcpy(block.data() + FAXR_HEADER_SIZE + i * FAXR_ENTRY_SIZE, &entry, sizeof entry);
  }
  return block;
}

// Offsets of every occurrence of `tag` in `bytes`.
inline std::vector<size_t> FaxFind(const std::vector<BYTE>& bytes, const std::string& tag) {
  std::vector<size_t> at;
  for (size_t i = 0; i + tag.size() <= bytes.size(); ++i)
    if (std::memcmp(bytes.data() + i, tag.data(), tag.size()) == 0) at.push_back(i);
  return at;
}

class FaxWorld : public EscapeWorld {
 protected:
  void SetUp() override {
    EscapeWorld::SetUp();
    pt::MapDrive('X', KEST_FAX_MODEL_DIR);
    Open(u"X:\\ZQM5530P.DDD");
    World(TEXT("X:\\ZQM5530P.DDD"));
  }

  // The whole settings buffer of the usual monochrome page with the fax
  // settings `values` and `texts`, as escape 0x5005 carries it.
  std::vector<BYTE> FaxSettings(const std::vector<std::pair<WORD, DWORD>>& values,
                                const std::vector<std::pair<WORD, std::basic_string<WCHAR>>>& texts = {}) {
    std::vector<std::pair<WORD, DWORD>> all = {{kSetColorMode, 1}, {kSetNup, 1}, {kSetDuplex, 1},
                                               {kSetPaperSource, kSourceAutomatic}, {kSetYResolution, 600}};
    all.insert(all.end(), values.begin(), values.end());
    kest_test::EventSettingsSpec page = Page(all);
    page.texts.insert(page.texts.end(), texts.begin(), texts.end());
    std::vector<BYTE> block = Block(page);
    block.resize(PDEV_SETTINGS_BUFFER_SIZE);
    return block;
  }

  // Enabled on the fax model, document started, the settings and the list
  // pushed as the user-interface driver pushes them.
  void StartFax(const std::vector<std::pair<WORD, DWORD>>& values,
                const std::vector<std::pair<WORD, std::basic_string<WCHAR>>>& texts, const std::vector<BYTE>& list) {
    StartDocument();
    ASSERT_EQ(Esc(DRVESC_SET_SETTINGS, FaxSettings(values, texts)), 1);
    ASSERT_EQ(Esc(DRVESC_SET_FAX_DATA, list), 1);
  }

  // Ends the fax document after `pages` empty pages.
  void FinishFax(int pages) {
    for (int i = 0; i < pages; ++i) {
      ASSERT_TRUE(Player().StartPage()) << Player().Error();
      ASSERT_TRUE(Player().SendPage()) << Player().Error();
    }
    ASSERT_TRUE(Player().EndDoc()) << Player().Error();
  }

  void SetRecordText(WORD id, const std::basic_string<WCHAR>& text) {
    const WCHAR* p = text.c_str();
    const INT size = static_cast<INT>((text.size() + 1) * sizeof(WCHAR));
    ASSERT_EQ(DMAC_SetValue(id, Pdev()->settings, Pdev()->printerSettings, DMA_TYPE_TEXT, size, &p), DMA_OK) << id;
  }
};

}  // namespace kestgr_test
