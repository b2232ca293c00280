// The written forms of the special settings: page list, paper names and feed
// edges, document and user names, the scheduled time, copies, the owner
// text, the stored text and the fax values.
#include <gtest/gtest.h>

#include <cstring>

#include "custom_paper.h"
#include "one_printer.h"
#include "pjl_test_env.h"

namespace pjl_test {
namespace {

// Checks the text that PJL_FormatItemValue writes for one setting at a time, along with the number
// it answers. A test opens a model, puts values into the shared settings with Set or SetText, and
// compares what Form returns with a pair made by Written. Settings stay in place between calls to
// Form, so later expectations in a test build on earlier ones and the order of the steps matters.
// User name, registry, code page, clock and spooler come from the pt fakes, whose state also
// outlasts a single call.
class PjlItemForms : public PjlEnv {
 protected:
  // Null except in the custom paper test. Form hands it to the job as hPrinter, and TearDown
  // closes it.
  HANDLE spoolerPrinter = nullptr;

  void TearDown() override {
    // The handle is closed while the fake spooler still knows it, that is, before ResetSpooler.
    if (spoolerPrinter != nullptr) ClosePrinter(spoolerPrinter);
    pt::ResetSpooler();
    pt::ResetRegistry();
    pt::SetUserName(u"User");
    PjlEnv::TearDown();
  }

  // The form of one setting behind the prefix "P=", with these capability
  // words and this document name.
  std::pair<INT, std::string> Form(WORD setting, DWORD firstWord = 0, LPCWSTR documentName = nullptr,
                                   DWORD secondWord = 0) {
    PjlHeaderContext job = Job(documentName);
    job.hPrinter = spoolerPrinter;
    PjlBuildContext build = Build(&job);
    // The first capability word is held twice, in the array and in dwCapabilities, and both copies
    // must agree whichever one the formatter reads.
    build.adwCapabilityWords[0] = build.dwCapabilities = firstWord;
    build.adwCapabilityWords[1] = secondWord;
    std::vector<char> out(512, kGuard);
    const INT result = PJL_FormatItemValue(context->main, context->companion, W(u"P="), setting, &job, &build,
                                           out.data(), static_cast<INT>(out.size()));
    // A positive result is the byte count, and the string is built from that count, not from a
    // terminating zero. Zero and negative error codes both give an empty string, so the number
    // tells them apart.
    return {result, result > 0 ? std::string(out.data(), static_cast<size_t>(result)) : std::string()};
  }

  // The length includes the two bytes of the prefix: "A4" gives {4, "P=A4"}. An empty value gives
  // {2, "P="}, which differs from {0, ""}, where nothing is written at all.
  static std::pair<INT, std::string> Written(const std::string& value) {
    const std::string text = "P=" + value;
    return {static_cast<INT>(text.size()), text};
  }
};

constexpr DWORD Bit(int n) {
  // Holds for n from 0 to 31; a shift by 32 or more is undefined for a 32-bit value.
  return 1u << n;
}

TEST_F(PjlItemForms, PageListIsSortedAndDistinct) {
  OpenModel();
  EXPECT_EQ(Form(1834), std::make_pair(0, std::string()));
  const DWORD pages[] = {5, 3, 5, 0, 10000, 12};
  // Of 5, 3, 5, 0, 10000 and 12, the second 5 is dropped as a duplicate and 0 and 10000 as out of
  // range, which leaves 3:5:12.
  for (WORD i = 0; i < 6; ++i) Set(static_cast<WORD>(1834 + i), pages[i]);
  EXPECT_EQ(Form(1834), Written("3:5:12"));
  // The slots run from 1834 to 1853. Filling the last two with 2 and 9998 shows that the scan
  // reaches the end and that the order comes from the values, not the slots.
  Set(1853, 2);
  Set(1852, 9998);
  EXPECT_EQ(Form(1834), Written("2:3:5:12:9998"));
}

TEST_F(PjlItemForms, PaperNamesAndCustomForms) {
  OpenModel();
  const struct {
    DWORD code;
    std::pair<INT, std::string> expected;
  } papers[] = {{9, Written("A4")}, {1, Written("INCH85_11")}, {43, Written("HAGAKI")}, {261, Written("SRA3")},
                {2, {PJL_ERR_JOB, ""}}};
  for (const auto& p : papers) {
    Set(410, p.code);
    EXPECT_EQ(Form(410), p.expected) << p.code;
  }

  WCHAR formName[64] = {};
  // The spooler form below must carry the very name that custom slot 0 has, since the size is
  // found through that name.
  ASSERT_TRUE(PAPER_GetCustomPaperName(0, formName));
  pt::SpoolerForm form;
  form.name = formName;
  // Spooler forms are measured in thousandths of a millimetre, so 210000 by 297000 is written as
  // 210 and 297.
  form.width = 210000;
  form.length = 297000;
  spoolerPrinter = kest_test::OpenOnePrinter(W(u"PJL Printer"), W(u"ZQM5530P.DDD"), {form});
  ASSERT_NE(spoolerPrinter, nullptr);
  Set(411, PAPER_CustomCodeOfSlot(0));
  const struct {
    DWORD feedCode;
    WORD feedSetting;
    DWORD feed;
    std::pair<INT, std::string> expected;
  } feeds[] = {{4, 412, 2, Written("UNFIXED:210:297")},
               {4, 412, 1, Written("UNFIXED:297:210")},
               {264, 413, 2, Written("UNFIXED:210:297")},
               {5, 412, 2, {PJL_ERR_JOB, ""}}};
  // Setting 409 picks which setting gives the feed edge: code 4 reads 412 and code 264 reads 413.
  // Edge 2 writes the width first, 210:297, and edge 1 swaps the two. Code 5 leads to neither
  // setting, so the answer is an error although 412 holds 2.
  for (const auto& f : feeds) {
    Set(409, f.feedCode);
    // Both edges are cleared so that a value left by the previous row cannot supply the answer.
    Set(412, 0);
    Set(413, 0);
    Set(f.feedSetting, f.feed);
    EXPECT_EQ(Form(411), f.expected) << f.feedCode << " " << f.feed;
  }
  // A form the spooler does not have.
  Set(409, 4);
  Set(411, PAPER_CustomCodeOfSlot(1));
  EXPECT_EQ(Form(411).first, PJL_ERR_JOB);
}

TEST_F(PjlItemForms, FeedEdge) {
  OpenModel();
  Set(438, 2);
  // The value 1 would be written as LEF, so the SEF expected for 412 below can only come from 438.
  Set(412, 1);
  EXPECT_EQ(Form(438), Written("SEF"));
  EXPECT_EQ(Form(412), Written("SEF"));  // no slot feeds by code 4: 438 decides
  Set(405, 1);
  // With a slot now feeding by code 4, setting 412 speaks for itself: 1 is LEF and 2 is SEF,
  // whatever 438 holds.
  Set(408, 4);
  EXPECT_EQ(Form(412), Written("LEF"));
  Set(412, 2);
  EXPECT_EQ(Form(412), Written("SEF"));
}

TEST_F(PjlItemForms, DocumentNameForm) {
  OpenModel();
  const WText twenty(20, 'd');
  const struct {
    const char16_t* name;
    DWORD words;
    std::pair<INT, std::string> expected;
  } cases[] = {
      {u"Letter", 0, Written("Letter")},
      {u"dddddddddddddddddddd", 0, {0, ""}},
      {u"dddddddddddddddddddd", Bit(1), Written(std::string(20, 'd'))},
      {u"ddddddddddddddddddddddddddddd", Bit(1), Written(std::string(24, 'd'))},
      {u"    ", Bit(1), {0, ""}},
      {u"tab\there", 0, {0, ""}},
      {u"\u00E9t\u00E9", 0, {0, ""}},  // 0xE9 lies outside both single-byte ranges
      {nullptr, 0, {0, ""}},
  };
  // Without bit 1 a short name passes and one of 20 characters is refused outright, not cut. With
  // bit 1 the 20 pass and a longer name is cut to 24. Blank names, control characters and a null
  // name write nothing.
  for (const auto& c : cases)
    EXPECT_EQ(Form(0x9026, c.words, c.name != nullptr ? W(c.name) : nullptr), c.expected)
        << (c.name ? std::u16string(c.name).size() : 0);

  // Double-byte names: only with bit 1, cut on a character at 24 bytes.
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  const WText japanese(13, 0x3042);  // 26 bytes in 932
  EXPECT_EQ(Form(0x9026, 0, japanese.c_str()), std::make_pair(0, std::string()));
  std::string cut;
  // Twelve characters of two bytes each make 24 bytes, so the thirteenth is dropped whole.
  for (int i = 0; i < 12; ++i) cut += "\x82\xA0";
  // The mode holds for all later calls until PJL_ResetTextMode. The output is now 36 bytes of
  // UTF-8, yet the cut still falls after 12 characters, so the limit does not count output bytes.
  PJL_SetUtf8Mode();
  std::string utf8;
  for (int i = 0; i < 12; ++i) utf8 += "\xE3\x81\x82";
  EXPECT_EQ(Form(0x9026, Bit(1), japanese.c_str()), Written(utf8));
  PJL_ResetTextMode();
  EXPECT_EQ(Form(0x9026, Bit(1), japanese.c_str()), Written(cut));
  // A full-width space alone is refused.
  EXPECT_EQ(Form(0x9026, Bit(1), W(u"\u3000\u3000")), std::make_pair(0, std::string()));

  // A UTF-8 header takes names in any script; the limits count a
  // double-width character twice, and those need bit 1.
  pt::SetAnsiCodePage(1252);
  PJL_SetUtf8Mode();
  const struct {
    const char16_t* name;
    DWORD words;
    std::pair<INT, std::string> expected;
  } utf8Cases[] = {
      {u"\u00E9t\u00E9", 0, Written("\xC3\xA9t\xC3\xA9")},
      {u"\u041E\u0442\u0447\u0451\u0442", 0, Written("\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82")},
      {u"R\u00E9sum\u00E9 of 2026", 0, {0, ""}},  // 14 characters
      {u"R\u00E9sum\u00E9 of 2026", Bit(1), Written("R\xC3\xA9sum\xC3\xA9 of 2026")},
      {u"\u3042", 0, {0, ""}},
      {u"\U0001F600 ok", Bit(1), Written("\xF0\x9F\x98\x80 ok")},
      {u"tab\there", Bit(1), {0, ""}},
      {u"a\xD800" u"b", Bit(1), {0, ""}},
  };
  // A surrogate pair becomes one four-byte sequence, while a lone surrogate refuses the whole
  // name. A single double-width character is refused without bit 1, however short the name.
  for (const auto& c : utf8Cases)
    EXPECT_EQ(Form(0x9026, c.words, W(c.name)), c.expected) << std::u16string(c.name).size();
  PJL_ResetTextMode();

  // 1831 by setting 335.
  pt::SetAnsiCodePage(1252);
  SetText(1831, W(u"Job 7"));
  // 0 writes the stored text and 1 the document name of the job; 2 is no known source and answers
  // an error instead of falling back to either.
  Set(335, 0);
  EXPECT_EQ(Form(1831, 0, W(u"Letter")), Written("Job 7"));
  Set(335, 1);
  EXPECT_EQ(Form(1831, 0, W(u"Letter")), Written("Letter"));
  Set(335, 2);
  EXPECT_EQ(Form(1831, 0, W(u"Letter")).first, PJL_ERR_NAME_SOURCE);
}

TEST_F(PjlItemForms, UserName) {
  OpenModel();
  pt::SetUserName(u"alice");
  EXPECT_EQ(Form(8193), Written("alice"));
  pt::SetUserName(u"SYSTEM");
  // For the account SYSTEM the name is taken from the Winlogon default user. Once the registry is
  // reset, the same account ends as UnknownUser, and so does a blank name.
  ASSERT_TRUE(pt::SeedRegistry(
      "[HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon]\n\"DefaultUserName\"=sz:bob\n"));
  EXPECT_EQ(Form(8193), Written("bob"));
  pt::ResetRegistry();
  EXPECT_EQ(Form(8193), Written("UnknownUser"));
  pt::SetUserName(u"   ");
  EXPECT_EQ(Form(8193), Written("UnknownUser"));
  // 300 characters are cut to 255.
  pt::SetUserName(std::u16string(300, u'z'));
  EXPECT_EQ(Form(8193), Written(std::string(255, 'z')));
  // Pre-built headers without the user's information carry none.
  Set(1333, 1);
  // The user name is still the long one, so the empty result comes from 5203 alone; setting it to
  // 1 brings the name back.
  Set(5203, 0);
  EXPECT_EQ(Form(8193), std::make_pair(0, std::string()));
  Set(5203, 1);
  EXPECT_EQ(Form(8193), Written(std::string(255, 'z')));
}

TEST_F(PjlItemForms, ScheduledTimeRollsOverTheYear) {
  OpenModel();
  SYSTEMTIME now = {};
  now.wYear = 2024;
  now.wMonth = 12;
  now.wDay = 31;
  now.wDayOfWeek = 2;
  now.wHour = 23;
  now.wMinute = 50;
  pt::SetLocalTime(now);
  // 08:00 has already passed at 23:50, so the job moves to the next day, and on 31 December that
  // carries into the month and the year.
  Set(451, 8);
  Set(452, 0);
  EXPECT_EQ(Form(0x8010), Written("2025:01:01:08:00"));
  Set(451, 23);
  Set(452, 55);
  EXPECT_EQ(Form(0x8010), Written("2024:12:31:23:55"));
  // A time equal to the current minute still counts as today; only an earlier one moves to
  // tomorrow.
  Set(452, 50);
  EXPECT_EQ(Form(0x8010), Written("2024:12:31:23:50"));
}

TEST_F(PjlItemForms, CopiesOwnerAndZeroPaddedText) {
  OpenModel();
  Set(12, 4);
  EXPECT_EQ(Form(12), Written("4"));
  Set(18, 1);
  Set(8205, 0x01010903);
  EXPECT_EQ(Form(12, Bit(16) | Bit(17)), Written("1"));
  // Collated copies that the driver makes itself (capability bit 16 and no
  // printer collation chosen) are sent as pages: the printer is asked for one
  // whatever its firmware, else it would repeat them.
  EXPECT_EQ(Form(12, Bit(16)), Written("1"));
  Set(8205, 0x01010902);
  EXPECT_EQ(Form(12, Bit(16) | Bit(17)), Written("1"));
  // Collation is still chosen here, but without capability bit 16 the printer makes the copies and
  // gets the full count.
  EXPECT_EQ(Form(12), Written("4"));
  // The printer collates from its disk when the collation option names it.
  Set(1344, 1);
  Set(4099, 1);
  EXPECT_EQ(Form(12, Bit(16) | Bit(17)), Written("4"));
  // 1344 stays 1, so it is 4099 that hands collation to the printer; without it the count falls
  // back to 1.
  Set(4099, 0);
  EXPECT_EQ(Form(12, Bit(16)), Written("1"));
  Set(18, 0);
  Set(1344, 0);
  EXPECT_EQ(Form(12, Bit(16)), Written("4"));

  PjlHeaderContext job = Job();
  PjlBuildContext build = Build(&job);
  std::vector<char> out(128, kGuard);
  // Filling the text is not enough, since nothing is written until fOwnerText is set. The line
  // feed then becomes a space, because a raw one would end the PJL line.
  std::strcpy(job.szOwnerText, "own\ner");
  EXPECT_EQ(PJL_FormatItemValue(context->main, context->companion, W(u"O="), 8201, &job, &build, out.data(), 128),
            0);
  job.fOwnerText = 1;
  ASSERT_EQ(PJL_FormatItemValue(context->main, context->companion, W(u"O="), 8201, &job, &build, out.data(), 128),
            8);
  EXPECT_EQ(std::string(out.data(), 8), "O=own er");

  // Leading zeros are stripped. A text of zeros only leaves the bare prefix, which still counts as
  // written with length 2.
  SetText(435, W(u"0000"));
  EXPECT_EQ(Form(435), Written(""));
  SetText(435, W(u"0070"));
  EXPECT_EQ(Form(435), Written("70"));
}

TEST_F(PjlItemForms, StoredTextIsReadWithinItsField) {
  OpenModel();
  WORD type = 0;
  INT size = 0;
  ULONG_PTR field = 0;
  // The call returns the address of the field inside the settings, so the writes below change what
  // Form reads.
  ASSERT_EQ(DMAC_GetValue(329, settings.data(), printer.data(), &type, &size, &field), DMA_OK);
  // 49 bytes without a zero, and the bytes behind the field not zero either.
  std::memset(reinterpret_cast<char*>(field), 's', 60);
  EXPECT_EQ(Form(329), Written(std::string(49, 's')));
  // Reading the text clears it in the settings, so a second call finds nothing to write.
  EXPECT_EQ(reinterpret_cast<char*>(field)[0], 0);
  EXPECT_EQ(Form(329), std::make_pair(0, std::string()));
  // Not while 1321 is set.
  std::memcpy(reinterpret_cast<char*>(field), "x", 2);
  Set(1321, 1);
  EXPECT_EQ(Form(329), std::make_pair(0, std::string()));
}

TEST_F(PjlItemForms, FaxDelayAndScrambledText) {
  OpenModel("PJLFAX");  // device kind 2
  Set(1800, 1);
  // Delay values are padded to two digits, 7 and 5 giving 07:05; with 1800 at 0 both are ignored.
  Set(1801, 7);
  Set(1802, 5);
  EXPECT_EQ(Form(1800), Written("07:05"));
  Set(1800, 0);
  EXPECT_EQ(Form(1800), Written("0"));
  SetText(1865, W(u"secret"));
  LPWSTR scrambled = nullptr;
  // The expected text comes from the codec itself, and the last check makes sure that the encoding
  // changed the text at all.
  ASSERT_TRUE(CODEC_TransformText(CODEC_TRANSFORM_ENCODE, W(u"secret"), &scrambled));
  std::string expected;
  for (LPCWSTR c = scrambled; *c != 0; ++c) expected.push_back(static_cast<char>(*c));
  UTIL_FreeIfSet(scrambled);
  EXPECT_EQ(Form(1865), Written(expected));
  EXPECT_NE(expected, "secret");

  // Not on a printer: the generic forms.
  OpenModel();
  SetText(1865, W(u"secret"));
  EXPECT_EQ(Form(1865), Written("secret"));
}

}  // namespace
}  // namespace pjl_test
