// The fax recipient list and the PJL fax attribute line of one recipient.
#include <cstring>
#include <string>

#include "store_env.h"
#include "stores/chunked_data.h"
#include "stores/fax_records.h"
#include "utilities.h"

namespace {

using namespace store_env;

// One entry, filled field by field.
struct FaxEntryBuilder {
  // Zeroed, so a field that is not set reads as 0 and a text finds its terminator behind it. The
  // offsets callers pass come from FaxListEntry, so the builder follows its layout.
  std::vector<BYTE> bytes = std::vector<BYTE>(FAXR_ENTRY_SIZE, 0);
  // Stores the low byte first, so 0x1234 becomes 0x34, 0x12, and returns the builder so that calls
  // can be chained.
  FaxEntryBuilder& Word(size_t offset, WORD value) {
    bytes[offset] = static_cast<BYTE>(value);
    bytes[offset + 1] = static_cast<BYTE>(value >> 8);
    return *this;
  }
  // Writes no terminator and does not check the length. It relies on zeros behind the text, so a
  // shorter text put over a longer one would keep the old tail.
  FaxEntryBuilder& Text(size_t offset, const std::u16string& text) {
    for (size_t i = 0; i < text.size(); ++i) Word(offset + 2 * i, static_cast<WORD>(text[i]));
    return *this;
  }
};

FaxDialSettings Dial(const std::u16string& first, WORD firstFlag, const std::u16string& second, WORD secondFlag,
                     WORD noPrefixFlag) {
  // The empty braces zero the arrays. std::copy brings no terminator, so the prefixes end at these
  // zeros and must leave room for one.
  FaxDialSettings dial{};
  std::copy(first.begin(), first.end(), dial.szFirstPrefix);
  std::copy(second.begin(), second.end(), dial.szSecondPrefix);
  dial.wFirstPrefixFlag = firstFlag;
  dial.wSecondPrefixFlag = secondFlag;
  dial.wNoPrefixFlag = noPrefixFlag;
  return dial;
}

// The length is the output value as the call left it: the bytes of the line without the NUL on
// success, and 0 or -1 for the refusals in these tests.
struct FaxLine {
  BOOL ok;
  INT length;
  std::string text;
};

FaxLine BuildLine(const FaxEntryBuilder& entry, const FaxDialSettings& dial, INT mode = 0, BOOL jobAttr = FALSE,
                  BOOL alreadyEncoded = FALSE, INT bufferSize = 512) {
  // Filled with 'x' so that a missing NUL would show. Likewise the length starts at 99, which no
  // test expects, to reveal a call that leaves it unwritten.
  std::vector<char> buffer(static_cast<size_t>(bufferSize > 0 ? bufferSize : 1), 'x');
  INT length = 99;
  const BOOL ok = FAXR_BuildJobAttributes(mode, entry.bytes.data(), &dial, bufferSize, jobAttr, alreadyEncoded,
                                          buffer.data(), &length);
  return {ok, length, ok ? std::string(buffer.data()) : std::string()};
}

class FaxRecords : public StoreEnv {};

// The second prefix "9", number "123", field 3 choice 1 and the second prefix's flag.
FaxEntryBuilder ExampleEntry() {
  FaxEntryBuilder e;
  e.Word(offsetof(FaxListEntry, wPrefix), 1).Text(offsetof(FaxListEntry, szNumber), u"123");
  e.Word(offsetof(FaxListEntry, wField3), 1);
  return e;
}

TEST_F(FaxRecords, LinesOfOneRecipient) {
  const FaxDialSettings dial = Dial(u"0", 0, u"9", 1, 0);
  const FaxLine example = BuildLine(ExampleEntry(), dial);
  EXPECT_TRUE(example.ok);
  // The 9 is the second prefix and {21} carries its flag 1; field 3 goes out doubled, so 1 becomes
  // {32}. The length is 6 for @FANU=, 4 for 9123, 4 for each group and 2 for the line end, 20 in
  // all.
  EXPECT_EQ(example.text, "@FANU=9123{21}{32}\r\n");
  EXPECT_EQ(example.length, 20);

  struct Case {
    const char* what;
    FaxEntryBuilder entry;
    BOOL jobAttr;
    const char* line;
  };
  // Kind 1 puts the number in quotes and leaves out the prefix and the brace groups, even though a
  // field choice and field 5 are set here.
  FaxEntryBuilder quoted = ExampleEntry();
  quoted.Word(offsetof(FaxListEntry, wKind), 1).Word(offsetof(FaxListEntry, wFieldChoice), 2);
  quoted.Text(offsetof(FaxListEntry, szField5Text), u"cover");
  FaxEntryBuilder first = ExampleEntry();
  first.Word(offsetof(FaxListEntry, wPrefix), 2).Word(offsetof(FaxListEntry, wField3), 2);
  FaxEntryBuilder none = ExampleEntry();
  none.Word(offsetof(FaxListEntry, wPrefix), 0).Word(offsetof(FaxListEntry, wField3), 0);
  // The group is built from 1, then 0005 for the number, 1 for the switch, and 0001 and 0023 for
  // the list "1,23". It stands in front of the flag and field 3 groups.
  FaxEntryBuilder field1 = ExampleEntry();
  field1.Word(offsetof(FaxListEntry, wFieldChoice), 2).Word(offsetof(FaxListEntry, wField1Number), 5);
  field1.Word(offsetof(FaxListEntry, wField1Switch), 1).Text(offsetof(FaxListEntry, szField1List), u"1,23");
  FaxEntryBuilder field4 = ExampleEntry();
  field4.Word(offsetof(FaxListEntry, wFieldChoice), 1).Word(offsetof(FaxListEntry, wField4Number), 77);
  field4.Text(offsetof(FaxListEntry, szField4Text), u"ab").Text(offsetof(FaxListEntry, szField5Text), u"five");
  field4.Text(offsetof(FaxListEntry, szField6Text), u"six");
  const Case cases[] = {
      {"quoted alone", quoted, FALSE, "@FANU='123'\r\n"},
      {"JOBATTR", ExampleEntry(), TRUE, "@PJL SET JOBATTR=\"@FANU=9123{21}{32}\"\r\n"},
      {"first prefix, field 3 = 2", first, FALSE, "@FANU=0123{20}{34}\r\n"},
      {"no prefix, third flag", none, FALSE, "@FANU=123{20}{30}\r\n"},
      {"field 1", field1, FALSE, "@FANU=9123{10005100010023}{21}{32}\r\n"},
      {"field 4, 5 and 6", field4, FALSE, "@FANU=9123{40077ab}{21}{32}{5five}{6six}\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FaxLine line = BuildLine(c.entry, dial, 0, c.jobAttr);
    EXPECT_TRUE(line.ok);
    EXPECT_EQ(line.text, c.line);
    EXPECT_EQ(line.length, static_cast<INT>(strlen(c.line)));
  }
  // The wrapper adds 18 bytes up to and including the opening quote, and 1 for the closing quote.
  EXPECT_EQ(BuildLine(ExampleEntry(), dial, 0, TRUE).length, example.length + 19);
}

TEST_F(FaxRecords, LimitsOfTheLine) {
  const FaxDialSettings dial = Dial(u"", 0, u"9", 1, 0);
  // A quoted number of 126 characters makes a main part of 128 bytes.
  for (size_t digits : {126u, 127u}) {
    FaxEntryBuilder e;
    e.Word(offsetof(FaxListEntry, wKind), 1).Text(offsetof(FaxListEntry, szNumber), std::u16string(digits, u'5'));
    // The 512-byte buffer has room for both lines, so 127 digits fail on the limit of the main
    // part: 127 + 2 quotes = 129. With 126 the line is 6 + 128 + 2 = 136 bytes.
    const FaxLine line = BuildLine(e, dial);
    EXPECT_EQ(line.ok, digits == 126u);
    EXPECT_EQ(line.length, digits == 126u ? 6 + 128 + 2 : -1);
  }
  // Fields 5 and 6 with braces: 46 bytes pass, 47 do not.
  for (size_t extra : {0u, 1u}) {
    FaxEntryBuilder e = ExampleEntry();
    e.Text(offsetof(FaxListEntry, szField5Text), std::u16string(20 - extra, u'a'));
    e.Text(offsetof(FaxListEntry, szField6Text), std::u16string(20, u'b'));
    // Still 20 characters, but the last one takes two bytes in code page 932: 19 + 2 + 3 = 24
    // bytes for field 5 and 23 for field 6 make 47. The limit counts converted bytes, not
    // characters.
    if (extra) e.Text(offsetof(FaxListEntry, szField5Text), std::u16string(19, u'a') + u"\u30a2");
    pt::SetAnsiCodePage(extra ? 932 : 1252);
    const FaxLine line = BuildLine(e, dial);
    pt::SetAnsiCodePage(1252);
    EXPECT_EQ(line.ok, extra == 0u) << extra;
    EXPECT_EQ(line.length, extra ? -1 : 20 + 46);
  }
  // Field 3 outside 0-2, a refused field 1 list, a buffer without room for the NUL.
  FaxEntryBuilder bad3 = ExampleEntry();
  bad3.Word(offsetof(FaxListEntry, wField3), 3);
  FaxEntryBuilder badList = ExampleEntry();
  badList.Word(offsetof(FaxListEntry, wFieldChoice), 2).Text(offsetof(FaxListEntry, szField1List), u"1,,2");
  // These refusals give length 0, where the two limits above gave -1. The example line has 20
  // bytes and needs 21 with its NUL, so a buffer of 20 fails and one of 21 passes below.
  for (const FaxLine& line : {BuildLine(bad3, dial), BuildLine(badList, dial), BuildLine(ExampleEntry(), dial, 0,
                                                                                        FALSE, FALSE, 20)}) {
    EXPECT_FALSE(line.ok);
    EXPECT_EQ(line.length, 0);
  }
  EXPECT_TRUE(BuildLine(ExampleEntry(), dial, 0, FALSE, FALSE, 21).ok);
  INT length = 5;
  EXPECT_FALSE(FAXR_BuildJobAttributes(0, nullptr, &dial, 64, FALSE, FALSE, nullptr, &length));
  EXPECT_EQ(length, 0);
}

// A double quote would end the quoted JOBATTR value and a line break would end the PJL command, so
// the rest of a text could be read as a command of its own. Such a text is not escaped or
// shortened: the whole line is refused, and for a prefix this holds even without JOBATTR.
TEST_F(FaxRecords, TextsThatWouldBreakThePjlLineAreRefused) {
  const FaxDialSettings dial = Dial(u"", 0, u"9", 1, 0);
  const FaxDialSettings quotedPrefix = Dial(u"", 0, u"9\"", 1, 0);
  EXPECT_FALSE(BuildLine(ExampleEntry(), quotedPrefix).ok);
  struct Case {
    size_t offset;
    WORD choice;
    const char16_t* text;
  } cases[] = {
      {offsetof(FaxListEntry, szNumber), 0, u"12\"3"},
      {offsetof(FaxListEntry, szNumber), 0, u"12\n@PJL"},
      {offsetof(FaxListEntry, szField1List), 2, u"1,\n"},
      {offsetof(FaxListEntry, szField4Text), 1, u"a\"b"},
      {offsetof(FaxListEntry, szField5Text), 0, u"x\r"},
      {offsetof(FaxListEntry, szField6Text), 0, u"\x7f"},
  };
  for (const Case& c : cases) {
    FaxEntryBuilder e = ExampleEntry();
    e.Word(offsetof(FaxListEntry, wFieldChoice), c.choice).Text(c.offset, c.text);
    const FaxLine line = BuildLine(e, dial, 0, TRUE);
    EXPECT_FALSE(line.ok) << c.offset;
    EXPECT_EQ(line.length, 0);
  }
}

TEST_F(FaxRecords, TheEncodedFormScramblesFields4And6AndCountsTheirPlainLength) {
  const FaxDialSettings dial = Dial(u"", 0, u"9", 1, 0);
  FaxEntryBuilder e = ExampleEntry();
  e.Word(offsetof(FaxListEntry, wFieldChoice), 1).Text(offsetof(FaxListEntry, szField4Text), u"secret");
  e.Text(offsetof(FaxListEntry, szField5Text), std::u16string(20, u'a'));
  e.Text(offsetof(FaxListEntry, szField6Text), std::u16string(20, u'b'));
  const FaxLine line = BuildLine(e, dial, FAXR_MODE_ENCODED);
  ASSERT_TRUE(line.ok);  // 46 plain bytes of fields 5 and 6, though the scrambled 6 is longer
  // The field 4 number is unset and pads to 0000 behind the group's 4. What follows is scrambled,
  // so just the start is compared; rfind with position 0 is a starts-with check.
  EXPECT_EQ(line.text.rfind("@FAEN=9123{40000", 0), 0u);
  const size_t at = line.text.find("{6");
  ASSERT_NE(at, std::string::npos);
  const std::string scrambled = line.text.substr(at + 2, line.text.find('}', at) - at - 2);
  EXPECT_GT(scrambled.size(), 20u);
  const std::u16string wide(scrambled.begin(), scrambled.end());
  LPWSTR plain = nullptr;
  // The scrambled form is not compared with a fixed text; decoding it must give back the 20
  // letters. The result is allocated for the caller, who frees it with GlobalFree.
  ASSERT_TRUE(CODEC_TransformText(CODEC_TRANSFORM_DECODE, W(wide.c_str()), &plain));
  EXPECT_EQ(WText(plain), WText(W(std::u16string(20, u'b').c_str())));
  GlobalFree(plain);

  // Already encoded: the stored text goes out as it is.
  LPWSTR encoded = nullptr;
  ASSERT_TRUE(CODEC_TransformText(CODEC_TRANSFORM_ENCODE, W(u"ab"), &encoded));
  FaxEntryBuilder stored = ExampleEntry();
  stored.Text(offsetof(FaxListEntry, szField6Text), std::u16string(reinterpret_cast<const char16_t*>(encoded)));
  const std::string encodedAnsi(encoded, encoded + lstrlenW(encoded));
  GlobalFree(encoded);
  const FaxLine asStored = BuildLine(stored, dial, FAXR_MODE_ENCODED, FALSE, TRUE);
  ASSERT_TRUE(asStored.ok);
  EXPECT_EQ(asStored.text, "@FAEN=9123{21}{32}{6" + encodedAnsi + "}\r\n");
}

TEST_F(FaxRecords, NumberListsArePaddedToFourDigits) {
  struct Case {
    const char16_t* list;
    const char16_t* padded;  // null: refused
  } cases[] = {{u"1,23", u"00010023"}, {u"", u""}, {u"1,,2", nullptr}, {u"123", nullptr}, {u"1,", nullptr},
               {u"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20",
                u"0001000200030004000500060007000800090010001100120013001400150016001700180019"
                u"0020"},
               {u"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21", nullptr}};
  for (const Case& c : cases) {
    // The 'x' in front shows whether an empty list really writes a terminator. Twenty numbers need
    // 20 * 4 + 1 = 81 characters and 21 need 85, so the longer list is not refused for want of
    // room.
    WCHAR out[128] = {'x'};
    const BOOL ok = FAXR_PadNumberList(W(c.list), out, 128);
    EXPECT_EQ(ok != FALSE, c.padded != nullptr) << WText(W(c.list)).size();
    if (c.padded && ok) {
      EXPECT_EQ(WText(out), WText(W(c.padded)));
    }
  }
}

// A list of n entries, each entry's kind its index.
std::vector<BYTE> FaxListOf(WORD count) {
  std::vector<BYTE> list(FAXR_ListSize(count), 0);
  const char* sig = "QRLN001";
  for (int i = 0; i < 7; ++i) list[2 * i] = static_cast<BYTE>(sig[i]);
  list[16] = static_cast<BYTE>(count);
  // A list of i entries ends where entry i starts, so FAXR_ListSize(i) gives the offset of that
  // entry. The mark is i + 1, which tells entry 0 from zeroed memory.
  for (WORD i = 0; i < count; ++i) list[FAXR_ListSize(i)] = static_cast<BYTE>(i + 1);
  return list;
}

TEST_F(FaxRecords, ListsAreCheckedWholeAndCopiedByPart) {
  auto list = FaxListOf(3);
  WORD count = 0;
  BYTE* copy = FAXR_GetFaxList(printer, static_cast<DWORD>(list.size()), list.data(), &count);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(count, 3);
  std::vector<BYTE> header(FAXR_HEADER_SIZE), entry(FAXR_ENTRY_SIZE);
  EXPECT_TRUE(FAXR_CopyHeader(copy, header.data()));
  EXPECT_EQ(memcmp(header.data(), list.data(), FAXR_HEADER_SIZE), 0);
  // Index 2 is the third and last entry, marked 2 + 1 = 3. Index 3 equals the count and is
  // refused.
  EXPECT_TRUE(FAXR_CopyEntry(copy, 2, entry.data()));
  EXPECT_EQ(entry[0], 3);
  EXPECT_FALSE(FAXR_CopyEntry(copy, 3, entry.data()));
  EXPECT_TRUE(FAXR_FreeFaxList(copy));
  EXPECT_FALSE(FAXR_CopyHeader(nullptr, header.data()));
  EXPECT_FALSE(FAXR_CopyEntry(nullptr, 0, entry.data()));

  const size_t live = pt::LiveHeapBlockCount();
  auto badSignature = list;
  badSignature[12] = '2';
  EXPECT_EQ(FAXR_GetFaxList(printer, static_cast<DWORD>(list.size()), badSignature.data(), &count), nullptr);
  // One byte less than three entries need, so the given size is checked against the count in the
  // header.
  EXPECT_EQ(FAXR_GetFaxList(printer, static_cast<DWORD>(list.size()) - 1, list.data(), &count), nullptr);
  EXPECT_EQ(FAXR_GetFaxList(printer, 1441, list.data(), &count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(pt::LiveHeapBlockCount(), live);

  // The stored "FaxSendList": whole lists only.
  EXPECT_EQ(FAXR_GetFaxList(printer, 0, nullptr, &count), nullptr);
  ASSERT_TRUE(PRND_WriteChunkedData(printer, list.data(), static_cast<DWORD>(list.size()), W(u"FaxSendList"),
                                    W(u"FaxSendListSize")));
  copy = FAXR_GetFaxList(printer, 0, nullptr, &count);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(count, 3);
  FAXR_FreeFaxList(copy);
  // With one extra byte the stored size no longer matches three entries, and the list is refused
  // instead of being cut.
  list.push_back(0);
  ASSERT_TRUE(PRND_WriteChunkedData(printer, list.data(), static_cast<DWORD>(list.size()), W(u"FaxSendList"),
                                    W(u"FaxSendListSize")));
  EXPECT_EQ(FAXR_GetFaxList(printer, 0, nullptr, &count), nullptr);
}

TEST_F(FaxRecords, ConversionsUseTheAnsiCodePage) {
  pt::SetAnsiCodePage(932);
  LPSTR ansi = nullptr;
  INT bytes = 0;
  ASSERT_TRUE(FAXR_WideToAnsi(W(u"a\u30a2"), &ansi, &bytes));
  EXPECT_EQ(bytes, 3);
  LPWSTR wide = nullptr;
  INT chars = 0;
  ASSERT_TRUE(FAXR_AnsiToWide(ansi, &wide, &chars));
  // The answer is 3 although the text has two characters, so this count must not be taken for the
  // text's length.
  EXPECT_EQ(chars, 3);
  EXPECT_EQ(WText(wide), WText(W(u"a\u30a2")));
  GlobalFree(ansi);
  GlobalFree(wide);
  pt::SetAnsiCodePage(1252);
}

}  // namespace
