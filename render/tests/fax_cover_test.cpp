// The cover records: the layout of the tables' texts, the text block with
// its fonts and widths from the fax model, and the document-name record.
#include <gtest/gtest.h>
#include <platform/testing_kernel.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fax_world.h"
#include "job/fax_cover.h"
#include "resource_file.h"

namespace kestgr_test {
namespace {

using FaxText = std::basic_string<WCHAR>;

// The layout needs the driver's resource strings (the labels) and nothing else.
class FaxLayoutTest : public ::testing::Test {
 protected:
  kest_test::ScopedResourceFile resources{u"kestres.xrs"};
  FaxRecipientRecord recipient{};
  FaxCoverSettings cover{};
  FaxDialSettings dial{};
  FaxTextItem items[FAX_MAX_ITEMS]{};

  void TearDown() override { platform::testing::SetAnsiCodePage(1252); }

  static void Put(WCHAR* field, size_t chars, const FaxText& text) {
    lstrcpynW(field, text.c_str(), static_cast<int>(chars));
  }

  std::vector<FaxTextItem> Layout() {
    const INT count = FAX_LayoutCoverText(&recipient, &cover, &dial, items);
    EXPECT_GE(count, 0);
    return std::vector<FaxTextItem>(items, items + std::max(count, 0));
  }

  static std::vector<FaxTextItem> AtY(const std::vector<FaxTextItem>& all, SHORT lowY, SHORT highY) {
    std::vector<FaxTextItem> out;
    for (const FaxTextItem& item : all)
      if (item.y >= lowY && item.y <= highY) out.push_back(item);
    return out;
  }

  static std::string Ansi(const WCHAR* text) {
    char bytes[512] = {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
    return n > 0 ? std::string(bytes, static_cast<size_t>(n - 1)) : std::string();
  }
};

TEST_F(FaxLayoutTest, RecipientKindOneLeavesOutTheNumberRows) {
  Put(recipient.entry.szNumber, 129, TEXT("5550101"));
  Put(recipient.entry.szName, 41, TEXT("Ada"));
  // Rows of kinds 7 and 8 stand at y 870 and 864.
  recipient.entry.wKind = 0;
  std::vector<FaxTextItem> all = Layout();
  ASSERT_EQ(AtY(all, 864, 870).size(), 2u);
  EXPECT_EQ(FaxText(AtY(all, 864, 864)[0].text), TEXT("5550101"));
  EXPECT_EQ(FaxText(AtY(all, 870, 870)[0].text), TEXT("Fax:"));
  recipient.entry.wKind = 1;
  all = Layout();
  EXPECT_TRUE(AtY(all, 864, 870).empty());
  EXPECT_EQ(AtY(all, 669, 669).size(), 1u);  // the name stays
  // With the sender's own recipient text every row but the name goes.
  recipient.entry.wKind = 0;
  cover.wSenderAsRecipient = 1;
  Put(cover.szRecipientName, 29, TEXT("All staff"));
  cover.wUrgency = 1;
  all = Layout();
  // The urgency row (676), company and reply (762) and the number rows go.
  EXPECT_TRUE(AtY(all, 676, 676).empty());
  EXPECT_TRUE(AtY(all, 762, 762).empty());
  EXPECT_TRUE(AtY(all, 864, 870).empty());
  EXPECT_EQ(FaxText(AtY(all, 669, 669)[0].text), TEXT("All staff"));
}

TEST_F(FaxLayoutTest, LongNumberIsSetSmallerAndPrefixedWhenAsked) {
  recipient.entry.wKind = 0;
  recipient.entry.wPrefix = 2;
  Put(dial.szFirstPrefix, 6, TEXT("9"));
  Put(dial.szSecondPrefix, 6, TEXT("0"));
  Put(recipient.entry.szNumber, 129, FaxText(59, '7'));
  cover.wWithPrefix = 1;
  std::vector<FaxTextItem> number = AtY(Layout(), 864, 864);
  ASSERT_EQ(number.size(), 1u);
  // 60 bytes: 107 / 60 x 2 / 0.35277777777777775 x 10 = 101.1.
  EXPECT_EQ(number[0].size, 101);
  EXPECT_EQ(FaxText(number[0].text), TEXT("9") + FaxText(59, '7'));
  // 51 bytes keep the row's size; the second prefix for choice 1; none without 1809.
  Put(recipient.entry.szNumber, 129, FaxText(50, '7'));
  recipient.entry.wPrefix = 1;
  number = AtY(Layout(), 864, 864);
  EXPECT_EQ(number[0].size, 120);
  EXPECT_EQ(FaxText(number[0].text), TEXT("0") + FaxText(50, '7'));
  cover.wWithPrefix = 0;
  EXPECT_EQ(FaxText(AtY(Layout(), 864, 864)[0].text), FaxText(50, '7'));
}

TEST_F(FaxLayoutTest, MessageIsCutIntoAtMostSixteenLinesOfFortyBytes) {
  FaxText message;
  for (int i = 0; i < 900; ++i) message.push_back(static_cast<WCHAR>('a' + i % 26));
  Put(recipient.szSecondText, 671, message);
  const std::vector<FaxTextItem> lines = AtY(Layout(), 1744, 1744 + 15 * 49);
  // The label of the message row stands at 1744 too, at x 350.
  std::vector<FaxTextItem> text;
  for (const FaxTextItem& item : lines)
    if (item.x == 680) text.push_back(item);
  ASSERT_EQ(text.size(), 16u);
  for (size_t k = 0; k < text.size(); ++k) {
    EXPECT_EQ(text[k].y, 1744 + 49 * static_cast<int>(k));
    EXPECT_EQ(Ansi(text[k].text), std::string(message.begin() + 40 * k, message.begin() + 40 * (k + 1)).c_str());
  }
}

TEST_F(FaxLayoutTest, LinesEndAtCarriageReturnLineFeed) {
  Put(recipient.szSecondText, 671, TEXT("first\r\nsecond line\r\n\r\nlast"));
  std::vector<std::string> texts;
  for (const FaxTextItem& item : Layout())
    if (item.x == 680 && item.y >= 1744) texts.push_back(Ansi(item.text));
  EXPECT_EQ(texts, (std::vector<std::string>{"first", "second line", "", "last"}));
}

TEST_F(FaxLayoutTest, DoubleByteCharactersAreNeverSplitAcrossLines) {
  ASSERT_TRUE(platform::testing::SetAnsiCodePage(932));
  // One single byte, then 30 two-byte characters: 39 bytes fit on the first line.
  FaxText message = TEXT("a");
  for (int i = 0; i < 30; ++i) message.push_back(static_cast<WCHAR>(0x3042));
  Put(recipient.szSecondText, 671, message);
  std::vector<FaxText> lines;
  for (const FaxTextItem& item : Layout())
    if (item.x == 680 && item.y >= 1744) lines.emplace_back(item.text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], TEXT("a") + FaxText(19, static_cast<WCHAR>(0x3042)));
  EXPECT_EQ(lines[1], FaxText(11, static_cast<WCHAR>(0x3042)));
}

TEST_F(FaxLayoutTest, CentredRowsMoveLeftByHalfTheirWidth) {
  Put(cover.szTitle, 6, TEXT("Memo"));
  cover.wReply = 2;
  const std::vector<FaxTextItem> all = Layout();
  // Label "FAX" at 1750: 10 pt x 25.4 / 72 x (3 x 0.5) x 10 = 52.9; "Memo" at 1397: 70.6.
  const std::vector<FaxTextItem> titles = AtY(all, 518, 518);
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0].x, 1750 - 52);
  EXPECT_EQ(titles[1].x, 1397 - 70);
  EXPECT_EQ(FaxText(titles[1].text), TEXT("Memo"));
  // The reply row (kind 5) is centred too; "Please comment" is 14 bytes at 9 pt.
  const std::vector<FaxTextItem> reply = AtY(all, 762, 762);
  ASSERT_EQ(reply.size(), 1u);
  EXPECT_EQ(reply[0].x, 1750 - 222);
  EXPECT_EQ(reply[0].size, 90);
  // The other variant has its own title string and no urgency or reply rows.
  cover.wCoverType = 1;
  EXPECT_EQ(AtY(Layout(), 518, 518)[1].x, 1715 - 70);
  EXPECT_TRUE(AtY(Layout(), 762, 762).empty());
}

// The text block's bytes over the fax model's fonts (codes 60 and 61).
class FaxTextBlockTest : public FaxWorld {
 protected:
  static FaxTextItem Item(SHORT x, SHORT y, SHORT size, SHORT font, const FaxText& text) {
    FaxTextItem item{};
    item.x = x;
    item.y = y;
    item.size = size;
    item.fontSelector = font;
    lstrcpynW(item.text, text.c_str(), FAX_ITEM_CHARS);
    return item;
  }

  std::vector<BYTE> Build(const std::vector<FaxTextItem>& items, INT* measured = nullptr) {
    const INT size = FAX_MeasureTextItems(items.data(), static_cast<INT>(items.size()));
    if (measured != nullptr) *measured = size;
    std::vector<BYTE> buffer(static_cast<size_t>(std::max(size, 0)) + 64, 0xCC);
    const INT built = FAX_WriteTextItems(items.data(), static_cast<INT>(items.size()), Pdev(), buffer.data());
    if (built < 0) return {};
    buffer.resize(static_cast<size_t>(built));
    return buffer;
  }

  static std::vector<BYTE> Hex(const std::string& text) {
    std::vector<BYTE> out;
    for (size_t i = 0; i + 1 < text.size();) {
      if (text[i] == ' ') {
        ++i;
        continue;
      }
      out.push_back(static_cast<BYTE>(std::stoi(text.substr(i, 2), nullptr, 16)));
      i += 2;
    }
    return out;
  }
};

TEST_F(FaxTextBlockTest, TwoItemsOfOneFontAndSizeShareTheirFontAndMatrix) {
  Enable();
  INT measured = 0;
  const std::vector<BYTE> block =
      Build({Item(254, 508, 100, 1, TEXT("AB")), Item(0, 0, 100, 1, TEXT("C"))}, &measured);
  // Header, "AM", one "DA" (code 60 | 2), one "Db" at 600 dpi, two "Dd";
  // big-endian values, IEEE floats (83.33, advances 44.17, 45, 45.83).
  const std::vector<BYTE> golden = Hex(
      "4152414b 02 414c 01 0000000d"
      " 414d 02 04 000000"
      " 4441 003e"
      " 4462 42a6aaab 00000000 00000000 c2a6aaab 00000000 00000000"
      " 4464 44160000 44960000 02 0002 4230aaaa 42340000 0002 4142"
      " 4464 00000000 00000000 02 0001 42375556 0001 43");
  EXPECT_EQ(block, golden);
  // Single-byte text: the measure is the built length.
  EXPECT_EQ(measured, static_cast<INT>(block.size()));
}

TEST_F(FaxTextBlockTest, FontAndSizeRecordsFollowTheirChanges) {
  Enable();
  const std::vector<BYTE> block = Build({Item(0, 0, 100, 1, TEXT("A")), Item(0, 0, 120, 1, TEXT("A")),
                                         Item(0, 0, 120, 2, TEXT("A")), Item(0, 0, 120, 2, TEXT("A"))});
  EXPECT_EQ(FaxFind(block, "DA").size(), 2u);
  EXPECT_EQ(FaxFind(block, "Db").size(), 2u);
  EXPECT_EQ(FaxFind(block, "Dd").size(), 4u);
  // The second font is record 61: code 63 written.
  const size_t second = FaxFind(block, "DA")[1];
  EXPECT_EQ(block[second + 2], 0x00);
  EXPECT_EQ(block[second + 3], 0x3F);
}

TEST_F(FaxTextBlockTest, CharacterWithoutAWidthFailsTheBlock) {
  Enable();
  // The cover fonts have widths for codes 32-126 only.
  EXPECT_TRUE(Build({Item(0, 0, 100, 1, TEXT("caf\u00e9"))}).empty());
  // A selector the model has no font for fails too.
  EXPECT_TRUE(Build({Item(0, 0, 100, 3, TEXT("A"))}).empty());
  EXPECT_FALSE(Build({Item(0, 0, 100, 2, TEXT("cafe"))}).empty());
}

TEST_F(FaxTextBlockTest, DocumentNameRecordCarriesTheBaseName) {
  StartDocument();
  ASSERT_EQ(Esc(DRVESC_SET_SETTINGS, FaxSettings({}, {{kFaxSetDocPath, TEXT("C:\\Docs\\Report.doc")}})), 1);
  ASSERT_EQ(FAX_MeasureDocName(Pdev()), 6 + 29);
  std::vector<BYTE> record(35, 0xCC);
  ASSERT_EQ(FAX_BuildDocName(Pdev(), record.data()), 35);
  EXPECT_EQ(record, Hex("4567 0006 5265706f7274 3f800000 00000000 00000000 3f800000 00000000 00000000 00"));
  // No name: nothing to write.
  ASSERT_EQ(Esc(DRVESC_SET_SETTINGS, FaxSettings({}, {{kFaxSetDocPath, TEXT("C:\\Docs\\")}})), 1);
  EXPECT_EQ(FAX_MeasureDocName(Pdev()), 0);
}

}  // namespace
}  // namespace kestgr_test
