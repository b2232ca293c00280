// The pre-built job headers of escape 0x5025: which tables are kept, and the
// entry of a copy patched and written as the job's header.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "escape_world.h"
#include "job/job_framing.h"
#include "job/job_header_table.h"
#include "output/output_channel.h"
#include "pclxl/xl_state_cache.h"

namespace kestgr_test {
namespace {

const std::string kHdrUel = "\x1b%-12345X";
const std::string kHdrSide2 = "@PJL SET IWASIDE2START=    0\n";
const std::string kHdrPlaceholder(38, ' ');

// One entry's text: the second-side line and the booklet placeholder at
// offsets the table gives.
std::string HeaderText(const std::string& name) {
  return kHdrUel + "@PJL COMMENT DNAME=" + name + "\n" + kHdrSide2 + kHdrPlaceholder + "\n@PJL ENTER LANGUAGE=PCLXL\n";
}
DWORD BookletOffset(const std::string& name) {
  return static_cast<DWORD>(HeaderText(name).find(kHdrPlaceholder));
}

// A table as the user-interface driver builds it: entries of `entrySize`
// bytes, then the booklet and the second-side patch tables; patch offsets
// per entry, or (empty) each text's placeholder and line.
std::vector<BYTE> BuildTable(const std::vector<std::string>& texts, DWORD entrySize = 200,
                             const std::vector<DWORD>& booklet = {}, const std::vector<DWORD>& side2 = {}) {
  struct {
    const std::vector<std::string>& texts;
    DWORD entrySize;
    const std::vector<DWORD>& booklet;
    const std::vector<DWORD>& side2;
  } spec{texts, entrySize, booklet, side2};
  const DWORD n = static_cast<DWORD>(spec.texts.size());
  const DWORD p1 = 20 + n * spec.entrySize;
  const DWORD p2 = p1 + 4 * n;
  std::vector<BYTE> table(20 + n * (spec.entrySize + 8), 0);
  LE_WriteDword(table.data(), n);
  LE_WriteDword(table.data() + 4, spec.entrySize);
  LE_WriteDword(table.data() + 8, 20);
  LE_WriteDword(table.data() + 12, p1);
  LE_WriteDword(table.data() + 16, p2);
  for (DWORD i = 0; i < n; ++i) {
    BYTE* entry = table.data() + 20 + i * spec.entrySize;
    const std::string& text = spec.texts[i];
    LE_WriteDword(entry, static_cast<DWORD>(text.size()));
    std::memcpy(entry + 4, text.data(), std::min<size_t>(text.size(), spec.entrySize - 4));
    LE_WriteDword(table.data() + p1 + 4 * i, spec.booklet.empty() ? static_cast<DWORD>(text.find(kHdrPlaceholder)) : spec.booklet[i]);
    LE_WriteDword(table.data() + p2 + 4 * i,
                  spec.side2.empty() ? static_cast<DWORD>(text.find("@PJL SET IWASIDE2START=")) : spec.side2[i]);
  }
  return table;
}

TEST(JobHeaderTableCheck, RefusesTablesThatDoNotHoldTheirParts) {
  const std::vector<BYTE> good = BuildTable({HeaderText("a"), HeaderText("b")});
  EXPECT_EQ(RJOB_CheckJobHeaderTable(good.data(), good.size()), 1);
  EXPECT_EQ(RJOB_CheckJobHeaderTable(good.data(), 19), 0);
  std::vector<BYTE> empty(20, 0);
  EXPECT_EQ(RJOB_CheckJobHeaderTable(empty.data(), empty.size()), 1);  // count 0 is kept

  struct Case {
    const char* what;
    DWORD at;
    DWORD value;
  };
  const Case cases[] = {
      {"entries past the end", 4, 100000},
      {"entry size below its length field", 4, 3},
      {"booklet table past the end", 12, static_cast<DWORD>(good.size()) - 4},
      {"second-side table past the end", 16, static_cast<DWORD>(good.size()) - 7},
      {"count that wraps 32 bits", 0, 0x40000001},
      {"second entry longer than its room", 20 + 200, 197},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> bad = good;
    LE_WriteDword(bad.data() + c.at, c.value);
    EXPECT_EQ(RJOB_CheckJobHeaderTable(bad.data(), bad.size()), 0) << c.what;
  }
  std::vector<BYTE> exact = good;
  LE_WriteDword(exact.data() + 20, 196);  // s - 4: just fits
  EXPECT_EQ(RJOB_CheckJobHeaderTable(exact.data(), exact.size()), 1);
  EXPECT_EQ(RJOB_CheckJobHeaderTable(good.data(), good.size() - 1), 0);
}

// A record over the default model whose channel writes into a file.
class JobHeaderWriteTest : public KestgrWorld {
 protected:
  static constexpr const WCHAR* kPath = TEXT("C:\\Windows\\Temp\\headers.bin");
  DeviceRecord record{};
  OutputChannel* channel = nullptr;

  void SetUp() override {
    KestgrWorld::SetUp();
    record.signature = record.signatureTail = PDEV_SIGNATURE;
    record.mainDatabase = context->main;
    record.companionDatabase = context->companion;
    channel = OUT_CreateChannel(nullptr);
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(OUT_OpenFile(channel, kPath, nullptr, 1), 0);
    record.outputChannel = channel;
    XL_MarkStateUnknown(&record);
  }
  void TearDown() override {
    OUT_Destroy(channel);
    if (record.jobHeaders != nullptr) GlobalFree(record.jobHeaders);
    KestgrWorld::TearDown();
  }
  std::string Written() {
    EXPECT_EQ(OUT_Flush(channel), 0);
    std::ifstream in(pt::LinuxPathOf(kPath), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  INT Keep(const std::vector<BYTE>& table) {
    return ESC_SetJobHeaders(&record, static_cast<ULONG>(table.size()), table.data());
  }
};

TEST_F(JobHeaderWriteTest, CopyEntryIsPatchedInPlaceAndWrittenAtItsLength) {
  const std::string text0 = HeaderText("first");
  ASSERT_EQ(Keep(BuildTable({text0, HeaderText("second")})), 1);
  // The second-side start of a manual-duplex job comes from its counting pass
  // over the page store (the whole-job sequencing tests show it); without
  // manual duplex the line stays as built.
  record.jobSettings.bookletSheetsInHeader = 1;
  record.jobState.groupPageCount = 5;  // five pages: two sheets, four sides
  ASSERT_EQ(RJOB_WritePjl(&record, 1, 0), 0);
  std::string expected = text0;
  // The model has capability bit 18: the attribute is quoted.
  const std::string booklet = "@PJL SET JOBATTR=\"@BKTP=4\"";
  expected.replace(BookletOffset("first"), booklet.size(), booklet);
  EXPECT_EQ(Written(), expected);
  EXPECT_EQ(expected.size(), text0.size());
  // Cancelled manual duplex: 65535. Without the side count in the header
  // the placeholder's line is left out, never sent as spaces.
  record.jobState.duplexPass = RJOB_DUPLEX_CANCELLED;
  record.jobSettings.bookletSheetsInHeader = 0;
  ASSERT_EQ(RJOB_WritePjl(&record, 1, 1), 0);
  EXPECT_NE(Written().find("@PJL COMMENT DNAME=second\n@PJL SET IWASIDE2START=65535\n@PJL ENTER LANGUAGE=PCLXL\n"),
            std::string::npos);
  EXPECT_EQ(Written().find(kHdrPlaceholder), std::string::npos);
}

TEST_F(JobHeaderWriteTest, PatchesThatPassTheTextAreSkipped) {
  const std::string text = HeaderText("x");
  // The second-side patch would end two bytes past the text; the booklet one is 0.
  const DWORD late = static_cast<DWORD>(text.size()) - 26;
  ASSERT_EQ(Keep(BuildTable({text}, 200, {0}, {late})), 1);
  record.jobSettings.manualDuplex = 1;
  record.jobSettings.bookletSheetsInHeader = 1;
  ASSERT_EQ(RJOB_WritePjl(&record, 1, 0), 0);
  EXPECT_EQ(Written(), text);
}

TEST_F(JobHeaderWriteTest, CopiesBeyondTheTableGetAHeaderBuiltNow) {
  ASSERT_EQ(Keep(std::vector<BYTE>(20, 0)), 1);  // count 0: kept, and empty
  ASSERT_NE(record.jobHeaders, nullptr);
  EXPECT_EQ(RJOB_HasPrebuiltHeader(&record, 0), 0);
  ASSERT_EQ(Keep(BuildTable({HeaderText("only")})), 1);
  EXPECT_EQ(RJOB_HasPrebuiltHeader(&record, 0), 1);
  EXPECT_EQ(RJOB_HasPrebuiltHeader(&record, 1), 0);
  // A refused table leaves the kept one in place.
  EXPECT_EQ(Keep(std::vector<BYTE>(19, 0)), -1);
  EXPECT_EQ(RJOB_HasPrebuiltHeader(&record, 0), 1);
}

using JobHeaderJobTest = EscapeWorld;

TEST_F(JobHeaderJobTest, TheJobStartsWithTheEntryOfItsCopy) {
  StartDocument();
  // A header without a booklet placeholder (a spaces-only line is no PJL line).
  const std::string text = kHdrUel + "@PJL COMMENT DNAME=Report\n" + kHdrSide2 + "@PJL ENTER LANGUAGE=PCLXL\n";
  ASSERT_EQ(Transfer(0), 1);
  ASSERT_EQ(Esc(DRVESC_SET_JOB_HEADERS, BuildTable({text}, 200, {0})), 1);
  ASSERT_EQ(Transfer(1), 1);
  ASSERT_TRUE(Player().StartPage()) << Player().Error();
  ASSERT_TRUE(Player().SendPage()) << Player().Error();
  ASSERT_TRUE(Player().EndDoc()) << Player().Error();
  const std::vector<BYTE> bytes = JobBytes();
  ASSERT_GE(bytes.size(), text.size());
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(text.size())), text);
  ExpectValidJob(bytes);
}

}  // namespace
}  // namespace kestgr_test
