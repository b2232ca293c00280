// DrvEscape's standard escapes and the private protocol of the user-interface
// driver, through the traced export of the real kestgr.
#include <gtest/gtest.h>

#include <string>

#include "escape_world.h"
#include "utilities.h"

namespace kestgr_test {
namespace {

using EscapeProtocolTest = EscapeWorld;

// Plays the driver's DrvEscape entry and checks three things after a call: the returned number,
// the bytes written back, and the device record the driver keeps. A test first loads the driver
// and enables a device, because Pdev() and the surface passed to the escape come from that player.
// Esc sends byte vectors, while Raw lets a pointer and its length disagree. State carries over
// between calls within a test, so the order of the calls is part of what is checked.
constexpr WORD kSetDuplexMode = 16;

struct SupportCase {
  WORD code;
  // Not a plain yes or no: ESC_GETTECHNOLOGY answers 4209 and ESC_SETCOPYCOUNT the maximum count,
  // 999.
  INT answer;
};

TEST_F(EscapeProtocolTest, QueryEscSupportAnswersFromItsTable) {
  Enable();
  const SupportCase cases[] = {
      {0x5022, 0},   {ESC_GETTECHNOLOGY, 4209}, {ESC_SETCOPYCOUNT, 999}, {4209, 1}, {4210, 0}, {4211, 0},
      {4212, 0},     {4216, 0},                 {4213, 0},               {0x5001, 1}, {0x500B, 1}, {0x500C, 0},
      {0x5010, 1},   {0x5011, 0},               {0x5020, 1},             {0x5021, 1}, {0x5023, 1}, {0x5024, 1},
      {0x5025, 1},   {0x5026, 0},               {0x5027, 0},             {0x5028, 1}, {0x5031, 1}, {0x5032, 0},
      {0x5100, 1},   {0x5101, 0},               {ESC_QUERYESCSUPPORT, 0},
  };
  // The table is walked before 4209 is sent below, since that request turns the answers for 4210,
  // 4211, 4212 and 4216 from 0 to 1.
  for (const SupportCase& c : cases) EXPECT_EQ(Esc(ESC_QUERYESCSUPPORT, Word(c.code)), c.answer) << std::hex << c.code;
  // A null pointer with a claimed length of 2 needs Raw, because Esc takes the length from the
  // vector. Unreadable input gives -1, which callers can tell from the 0 of an unsupported code.
  EXPECT_EQ(Raw(ESC_QUERYESCSUPPORT, nullptr, 2, nullptr, 0), -1);
  EXPECT_EQ(Esc(ESC_QUERYESCSUPPORT, {0x11}), -1);  // no whole u16 to read

  // The family once enabled; SETCOPYCOUNT gone with the pre-built headers.
  ASSERT_EQ(Esc(4209, Request(1, 0)), 1);
  for (WORD code : {4210, 4211, 4212, 4216}) EXPECT_EQ(Esc(ESC_QUERYESCSUPPORT, Word(code)), 1) << code;
  // Turning this setting on changes the answer for ESC_SETCOPYCOUNT from 999 to 0, and the escape
  // itself then fails with -1, so query and call agree.
  SetValues({{kSetPrebuiltHeaders, 1}});
  EXPECT_EQ(Esc(ESC_QUERYESCSUPPORT, Word(ESC_SETCOPYCOUNT)), 0);
  EXPECT_EQ(Esc(ESC_SETCOPYCOUNT, Dword(3)), -1);

  // A surface whose record is not valid: the table as with every switch off;
  // every other code is refused with ERROR_INVALID_PARAMETER.
  DeviceRecord bogus{};
  SURFOBJ surface{};
  // Raw passes this surface in place of the player's, so the driver finds a zeroed record behind
  // dhpdev. The enabled device still has the 4209 family on, yet 4210 answers 0 here: the answer
  // depends on the surface given, not on the last device enabled.
  surface.dhpdev = reinterpret_cast<DHPDEV>(&bogus);
  const std::vector<BYTE> copyCount = Word(ESC_SETCOPYCOUNT);
  EXPECT_EQ(Raw(ESC_QUERYESCSUPPORT, copyCount.data(), 2, nullptr, 0, &surface), 999);
  const std::vector<BYTE> jpeg = Word(4210);
  EXPECT_EQ(Raw(ESC_QUERYESCSUPPORT, jpeg.data(), 2, nullptr, 0, &surface), 0);
  const std::vector<BYTE> technology = Word(ESC_GETTECHNOLOGY);
  EXPECT_EQ(Raw(ESC_QUERYESCSUPPORT, technology.data(), 2, nullptr, 0, &surface), 4209);
  // Cleared first, so that the error read after the call must have been set by it.
  SetLastError(0);
  BYTE out[8] = {};
  EXPECT_EQ(Raw(ESC_GETTECHNOLOGY, out, 8, out, 8, &surface), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(EscapeProtocolTest, GetTechnologyNeedsFiveBytes) {
  Enable();
  // The 0xEE filling shows that a refused call leaves the buffer untouched.
  std::vector<BYTE> four(4, 0xEE);
  SetLastError(0);
  EXPECT_EQ(Esc(ESC_GETTECHNOLOGY, {1}, &four), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(four, std::vector<BYTE>(4, 0xEE));
  std::vector<BYTE> five(5, 0xEE);
  EXPECT_EQ(Esc(ESC_GETTECHNOLOGY, {1}, &five), 1);
  // The explicit length of 5 takes the terminating zero into the comparison; a plain literal would
  // stop after four characters.
  EXPECT_EQ(std::string(five.begin(), five.end()), std::string("PCL6\0", 5));
  // The output is large enough, but without input the answer is 0. The calls above pass one input
  // byte for this reason.
  EXPECT_EQ(Raw(ESC_GETTECHNOLOGY, nullptr, 0, five.data(), 5), 0);
}

// The count is forced into the range 1 to the model's maximum: 0 becomes 1, 1200 becomes 999, and
// 7 stays 7. The call returns 1 even when it changes the number, so a caller learns the real count
// from the output DWORD.
TEST_F(EscapeProtocolTest, SetCopyCountKeepsWithinTheModelsMaximum) {
  Enable();
  std::vector<BYTE> out(4);
  EXPECT_EQ(Esc(ESC_SETCOPYCOUNT, Dword(0), &out), 1);
  EXPECT_EQ(LE_ReadDword(out.data()), 1u);
  EXPECT_EQ(Pdev()->copyCount, 1);
  // The count lives both in the record and in the settings block, and the escape must keep the two
  // in step.
  EXPECT_EQ(PDEV_GetSettingShort(Pdev(), kSetCopies), 1);
  EXPECT_EQ(Esc(ESC_SETCOPYCOUNT, Dword(1200), &out), 1);  // property 4 is 999
  EXPECT_EQ(LE_ReadDword(out.data()), 999u);
  EXPECT_EQ(PDEV_GetSettingShort(Pdev(), kSetCopies), 999);
  EXPECT_EQ(Esc(ESC_SETCOPYCOUNT, Dword(7)), 1);  // no output: only stored
  EXPECT_EQ(Pdev()->copyCount, 7);
  EXPECT_EQ(Esc(ESC_SETCOPYCOUNT, {}), -1);

  // A model without a maximum (property 4 = 0) keeps the count it has.
  playerHolder.reset();
  // The old player has already been released, so its device ended before the spooler state is
  // reset. The new player is made only once the other model is open.
  pt::ResetSpooler();
  pt::MapDrive('E', KEST_ESCAPE_MODEL_DIR);
  Open(u"E:\\ZQM5530P.DDD");
  World(TEXT("E:\\ZQM5530P.DDD"));
  playerHolder = std::make_unique<pt::EnginePlayer>();
  ASSERT_TRUE(playerHolder->LoadDriver(u"kestgr.dll")) << playerHolder->Error();
  ASSERT_TRUE(playerHolder->EnableDevice(kPrinterName, MonoPage({{kSetCopies, 3}}))) << playerHolder->Error();
  auto* pdev = reinterpret_cast<DeviceRecord*>(playerHolder->Pdev());
  // The device starts with 3 copies. The request for 1200 still returns 1, but the output and the
  // record both stay at 3.
  EXPECT_EQ(static_cast<INT>(playerHolder->Escape(ESC_SETCOPYCOUNT, Dword(1200), &out)), 1);
  EXPECT_EQ(LE_ReadDword(out.data()), 3u);
  EXPECT_EQ(pdev->copyCount, 3);
}

// Each private code with its size, one byte less, one more, and no buffer.
struct SizeCase {
  ULONG code;
  bool output;  // the size is the output's
  ULONG size;
  // Expected returns for the exact size, one byte less, one byte more, and a null buffer.
  INT right, less, more, none;
};

TEST_F(EscapeProtocolTest, PrivateCodesCheckTheirSizes) {
  StartDocument();
  // Most codes insist on the exact size, while DRVESC_QUERY_HEADER_MODE and DRVESC_GET_PAGE_INDEX
  // also accept a larger buffer. Rows share one device, so their order counts: the annotation is
  // read before it is set, while nothing is kept yet.
  const SizeCase cases[] = {
      {DRVESC_GET_SETTINGS, true, 5456, 1, -1, -1, -1},
      {DRVESC_SET_SETTINGS, false, 5456, 1, -1, -1, -1},
      {DRVESC_GET_ANNOTATION, true, 768, -1, -1, -1, -1},  // nothing kept yet: an empty block and -1
      {DRVESC_SET_ANNOTATION, false, 768, 1, -1, -1, -1},
      {DRVESC_QUERY_HEADER_MODE, true, 4, 1, 0, 1, 0},
      {DRVESC_GET_PAGE_INDEX, true, 4, 1, -1, 1, -1},
      {DRVESC_SET_PRINTER_SETTINGS, false, 5312, 1, -1, -1, -1},
      {DRVESC_SET_PAGE_MARGINS, false, 10, 1, -1, -1, -1},
      {DRVESC_QUERY_PAGE_OVERLAY, true, 44, 1, -1, -1, -1},
      {DRVESC_GET_FEATURE_STATE, true, 12, 1, -1, -1, -1},
      {DRVESC_SET_FEATURE_STATE, false, 12, 1, -1, -1, -1},
      {DRVESC_QUERY_DOCUMENT_STATE, true, 4, 1, -1, -1, -1},
      {DRVESC_SET_FORM_TARGET, false, 4, 1, -1, -1, -1},
      {DRVESC_SET_JOB_DETAILS, false, 2112, 1, -1, -1, -1},
      {DRVESC_SET_PAPER_BLOCK_KEY, false, 8, 1, -1, -1, -1},
      {DRVESC_SET_UNIT_SYSTEM, false, 2, 1, -1, -1, -1},
      {0x500C, false, 4, 0, 0, 0, 0},
      {0x5022, false, 4, 0, 0, 0, 0},
      {0x5032, false, 4, 0, 0, 0, 0},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    const ULONG sizes[3] = {c.size, c.size - 1, c.size + 1};
    const INT answers[3] = {c.right, c.less, c.more};
    for (int i = 0; i < 3; ++i) {
      std::vector<BYTE> buffer(sizes[i], 0);
      // Pushes the device's own settings back, so a successful push does not replace them with
      // zeros for the rows that follow. The minimum keeps the copy inside the short buffer: 5455
      // bytes for size 5455, and 5456 for size 5457, whose last byte stays 0.
      if (c.code == DRVESC_SET_SETTINGS) std::memcpy(buffer.data(), Pdev()->settings, std::min<size_t>(buffer.size(), 5456));
      // Gives the little-endian WORD 2. The short case still has one byte, so index 0 exists at
      // each size.
      if (c.code == DRVESC_SET_UNIT_SYSTEM) buffer[0] = 2;
      const INT answer = c.output ? Raw(c.code, nullptr, 0, buffer.data(), sizes[i]) : Raw(c.code, buffer.data(), sizes[i], nullptr, 0);
      EXPECT_EQ(answer, answers[i]) << "size " << std::dec << sizes[i];
    }
    // Only the pointer is missing: the length is the right one, so the result shows the null check
    // and not the size check.
    EXPECT_EQ(Raw(c.code, nullptr, c.output ? 0 : c.size, nullptr, c.output ? c.size : 0), c.none);
  }
  // 0x5002 with 5,455 bytes writes nothing.
  std::vector<BYTE> settings(5455, 0xAB);
  EXPECT_EQ(Esc(DRVESC_GET_SETTINGS, {}, &settings), -1);
  EXPECT_EQ(settings, std::vector<BYTE>(5455, 0xAB));
  // 0x5009 too short: ERROR_INVALID_PARAMETER.
  SetLastError(0);
  BYTE three[3] = {};
  EXPECT_EQ(Raw(DRVESC_QUERY_HEADER_MODE, nullptr, 0, three, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Transfer(0) opens a bracket and Transfer(1) closes it. A push inside it is taken only while the
// document is set up and its job has not begun; a push after the bracket closes is taken even on a
// device that is merely enabled. The escape returns 1 in either case, so the stored duplex value
// has to be compared: 1 in the original block, 2 in the changed one.
TEST_F(EscapeProtocolTest, SettingsPushIsIgnoredOutsideItsMoment) {
  // Enabled only: the document is not set up, so the bracket ignores the push.
  Enable();
  std::vector<BYTE> settings(5456);
  ASSERT_EQ(Esc(DRVESC_GET_SETTINGS, {}, &settings), 1);
  std::vector<BYTE> changed = settings;
  ASSERT_TRUE(kest_test::SetSettingNumber(changed.data(), Pdev()->printerSettings, kSetDuplexMode, 2));
  EXPECT_EQ(Transfer(0), 1);
  EXPECT_EQ(Esc(DRVESC_SET_SETTINGS, changed), 1);
  EXPECT_EQ(std::memcmp(Pdev()->settings, settings.data(), settings.size()), 0);
  std::vector<BYTE> details(2112, 0x5A);
  EXPECT_EQ(Esc(DRVESC_SET_JOB_DETAILS, details), 1);  // taken even so
  EXPECT_EQ(Pdev()->jobDetails[100], 0x5A);
  EXPECT_EQ(Transfer(1), 1);
  // The same block as before, now outside the bracket, so the duplex value becomes 2.
  EXPECT_EQ(Esc(DRVESC_SET_SETTINGS, changed), 1);
  EXPECT_EQ(PDEV_GetSettingShort(Pdev(), kSetDuplexMode), 2);

  // Set up and waiting for its first page: taken.
  ASSERT_TRUE(Player().StartDoc(u"Report")) << Player().Error();
  EXPECT_EQ(Transfer(0), 1);
  // Sends the original block, which differs from the stored one. The value going back from 2 to 1
  // proves that this push was taken.
  EXPECT_EQ(Esc(DRVESC_SET_SETTINGS, settings), 1);
  EXPECT_EQ(Transfer(1), 1);
  EXPECT_EQ(PDEV_GetSettingShort(Pdev(), kSetDuplexMode), 1);

  // Once the PCL XL job has begun (a bitmap-watermark tile begins the page): ignored again.
  ASSERT_TRUE(Player().StartPage()) << Player().Error();
  ASSERT_EQ(Esc(DRVESC_BITMAP_WATERMARK, std::vector<BYTE>(8, 0)), 1);
  // Makes sure the job really has begun; otherwise the pushes below would be tested at the wrong
  // stage.
  ASSERT_NE(Pdev()->jobState.jobFlags & RJOB_FLAG_JOB_BEGUN, 0u);
  EXPECT_EQ(Transfer(0), 1);
  EXPECT_EQ(Esc(DRVESC_SET_SETTINGS, changed), 1);
  // The name follows the same rule as the settings: the call answers 1, but the name given to
  // StartDoc remains.
  EXPECT_EQ(Esc(DRVESC_SET_DOCUMENT_NAME, {'X', 0}), 1);
  EXPECT_EQ(Transfer(1), 1);
  EXPECT_EQ(PDEV_GetSettingShort(Pdev(), kSetDuplexMode), 1);
  EXPECT_EQ(std::u16string(Pdev()->jobSettings.documentName), u"Report");
}

// The query fails with -1 until a document has begun. Beginning one by escape with a DWORD, before
// StartDoc, reports 1; an empty begin after StartDoc reports 0.
TEST_F(EscapeProtocolTest, DocumentStateFollowsWhoBeganTheDocument) {
  Enable();
  std::vector<BYTE> out(4);
  EXPECT_EQ(Esc(DRVESC_QUERY_DOCUMENT_STATE, {}, &out), -1);
  EXPECT_EQ(LE_ReadDword(out.data()), 0u);
  EXPECT_EQ(Esc(DRVESC_BEGIN_DOCUMENT, Dword(0)), 1);
  EXPECT_EQ(Esc(DRVESC_QUERY_DOCUMENT_STATE, {}, &out), 1);
  EXPECT_EQ(LE_ReadDword(out.data()), 1u);
  ASSERT_TRUE(Player().StartDoc(u"Report")) << Player().Error();
  EXPECT_EQ(Esc(DRVESC_BEGIN_DOCUMENT, {}), 1);
  EXPECT_EQ(Esc(DRVESC_QUERY_DOCUMENT_STATE, {}, &out), 1);
  EXPECT_EQ(LE_ReadDword(out.data()), 0u);
}

TEST_F(EscapeProtocolTest, DocumentNameIsCutAndTerminated) {
  StartDocument();
  std::vector<BYTE> name;
  for (int i = 0; i < 300; ++i) {
    name.push_back(static_cast<BYTE>('a' + i % 26));
    name.push_back(0);
  }
  EXPECT_EQ(Esc(DRVESC_SET_DOCUMENT_NAME, name), 1);
  // 300 characters went in as 600 bytes. The string is read up to its terminator, so 259 shows
  // both the cut and the ending zero.
  EXPECT_EQ(std::u16string(Pdev()->jobSettings.documentName).size(), 259u);
  // Three bytes hold one whole UTF-16 character. Reading back just "Q" also shows that the new
  // name is terminated and no tail of the long one remains.
  EXPECT_EQ(Esc(DRVESC_SET_DOCUMENT_NAME, {'Q', 0, 'R'}), 1);  // the odd byte is not a character
  EXPECT_EQ(std::u16string(Pdev()->jobSettings.documentName), u"Q");
  EXPECT_EQ(Esc(DRVESC_SET_DOCUMENT_NAME, {}), -1);
}

TEST_F(EscapeProtocolTest, FeatureStateAndBlocksTravelWhole) {
  StartDocument();
  std::vector<BYTE> state(12, 0xCC);
  ASSERT_EQ(Esc(DRVESC_GET_FEATURE_STATE, {}, &state), 1);
  EXPECT_EQ(state, std::vector<BYTE>(12, 0));
  // Little-endian fields: DWORD 1, DWORD 1, WORD 2, then two bytes that are not kept. The 0x77
  // pair comes back as zeros below.
  const std::vector<BYTE> set = {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0x77, 0x77};
  ASSERT_EQ(Esc(DRVESC_SET_FEATURE_STATE, set), 1);
  EXPECT_EQ(Pdev()->features.enabled, 1u);
  EXPECT_EQ(Pdev()->features.pageGroupMode, 1u);
  EXPECT_EQ(Pdev()->features.pageGroupValue, 2);
  ASSERT_EQ(Esc(DRVESC_GET_FEATURE_STATE, {}, &state), 1);
  EXPECT_EQ(state, (std::vector<BYTE>{1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}));

  // The feature block: its length, then the block at exactly that length.
  std::vector<BYTE> length(4);
  // The input WORD selects the request: 0 asks for the length, 1 for the block, and 2 is refused.
  // Both outputs must fit exactly, so a 4-byte buffer for the 5-byte block fails, as does an
  // 8-byte buffer for the length.
  ASSERT_EQ(Esc(DRVESC_GET_FEATURE_BLOCK, Word(0), &length), 1);
  EXPECT_EQ(LE_ReadDword(length.data()), 0u);
  ASSERT_EQ(Esc(DRVESC_SET_FEATURE_BLOCK, {9, 8, 7, 6, 5}), 1);
  ASSERT_EQ(Esc(DRVESC_GET_FEATURE_BLOCK, Word(0), &length), 1);
  EXPECT_EQ(LE_ReadDword(length.data()), 5u);
  std::vector<BYTE> block(5);
  EXPECT_EQ(Esc(DRVESC_GET_FEATURE_BLOCK, Word(1), &block), 1);
  EXPECT_EQ(block, (std::vector<BYTE>{9, 8, 7, 6, 5}));
  std::vector<BYTE> wrong(4);
  EXPECT_EQ(Esc(DRVESC_GET_FEATURE_BLOCK, Word(1), &wrong), -1);
  EXPECT_EQ(Esc(DRVESC_GET_FEATURE_BLOCK, Word(2), &block), -1);
  std::vector<BYTE> eight(8);
  EXPECT_EQ(Esc(DRVESC_GET_FEATURE_BLOCK, Word(0), &eight), -1);

  // The paper block, its key and the owner table are kept as copies.
  std::vector<BYTE> paper = {1, 2, 3};
  ASSERT_EQ(Esc(DRVESC_SET_PAPER_BLOCK, paper), 1);
  // Changes the caller's buffer after the call; the driver's first byte must still be 1.
  paper[0] = 9;
  EXPECT_EQ(Pdev()->paperBlockLength, 3u);
  EXPECT_EQ(static_cast<const BYTE*>(Pdev()->paperBlock)[0], 1);
  ASSERT_EQ(Esc(DRVESC_SET_PAPER_BLOCK_KEY, {1, 2, 3, 4, 5, 6, 7, 8}), 1);
  EXPECT_EQ(Pdev()->jobSettings.paperBlockKey[7], 8);
  ASSERT_EQ(Esc(DRVESC_SET_JOB_OWNER_RECORDS, {1, 0, 0, 0}), 1);
  EXPECT_EQ(static_cast<const BYTE*>(Pdev()->ownerTable)[0], 1);
  ASSERT_EQ(Esc(DRVESC_SET_FORM_TARGET, Dword(0x1234)), 1);
  EXPECT_EQ(Pdev()->jobSettings.formDataValue, 0x1234u);
}

// The device is enabled with paper 4 and margins 11 to 14. A record for paper 4 keeps those
// margins and drops the 1, 2, 3, 4 it carries, while a record for paper 256 has its own values
// stored, including the negative one.
TEST_F(EscapeProtocolTest, PageMarginsTakeTheTrailersOnlyForItsPaper) {
  kest_test::EventSettingsSpec spec = Page({{kSetColorMode, 1}, {kSetNup, 1}, {kSetDuplex, 1}});
  spec.paperIndex = 4;
  spec.margins[0] = 11;
  spec.margins[1] = 12;
  spec.margins[2] = 13;
  spec.margins[3] = 14;
  spec.overrides.push_back({387, 1});
  ASSERT_TRUE(Player().LoadDriver(u"kestgr.dll")) << Player().Error();
  ASSERT_TRUE(Player().EnableDevice(kPrinterName, Block(spec))) << Player().Error();
  // Builds the 10-byte record: the paper index at offset 0, then four 16-bit margins at 2, 4, 6
  // and 8. The cast to WORD keeps the bits of a negative margin, so -4 travels as 0xFFFC.
  auto record = [](WORD index, SHORT a, SHORT b, SHORT c, SHORT d) {
    std::vector<BYTE> bytes(10);
    LE_WriteWord(bytes.data(), index);
    const SHORT m[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) LE_WriteWord(bytes.data() + 2 + 2 * i, static_cast<WORD>(m[i]));
    return bytes;
  };
  // A reference into the live record, so it shows the result of both calls below.
  const PageMargins& margins = Pdev()->layout.marginRecord;
  ASSERT_EQ(Esc(DRVESC_SET_PAGE_MARGINS, record(4, 1, 2, 3, 4)), 1);
  EXPECT_EQ(margins.paperValue, 4);
  EXPECT_EQ((std::vector<SHORT>{margins.left, margins.right, margins.top, margins.bottom}),
            (std::vector<SHORT>{11, 12, 13, 14}));
  ASSERT_EQ(Esc(DRVESC_SET_PAGE_MARGINS, record(256, 1, 2, 3, -4)), 1);
  EXPECT_EQ(margins.paperValue, 256);
  EXPECT_EQ((std::vector<SHORT>{margins.left, margins.right, margins.top, margins.bottom}),
            (std::vector<SHORT>{1, 2, 3, -4}));
}

TEST_F(EscapeProtocolTest, UnitSystemRefillsTheDefaultOutputPaper) {
  // The default model leaves the unit system to no locale: its own is metric.
  Enable();
  DeviceRecord* pdev = Pdev();
  pdev->outputPaper.kind = PDEV_PAPER_DEFAULT;
  // An impossible width that serves as a marker: it stays 1 until the driver fills in the paper
  // again.
  pdev->outputPaper.width = 1;
  // An unknown unit value is answered with 1 but refills nothing, and neither does the metric
  // system already in force. Only the change to inches replaces the marker.
  EXPECT_EQ(Esc(DRVESC_SET_UNIT_SYSTEM, Word(3)), 1);
  EXPECT_EQ(pdev->outputPaper.width, 1);
  EXPECT_EQ(Esc(DRVESC_SET_UNIT_SYSTEM, Word(UTIL_UNITS_METRIC)), 1);
  EXPECT_EQ(pdev->outputPaper.width, 1);
  EXPECT_EQ(Esc(DRVESC_SET_UNIT_SYSTEM, Word(UTIL_UNITS_INCH)), 1);
  EXPECT_GT(pdev->outputPaper.width, 1000);  // the model's default paper again
  // A paper matched on its own is left as it is.
  pdev->outputPaper.kind = PDEV_PAPER_MATCHED;
  pdev->outputPaper.width = 1;
  EXPECT_EQ(Esc(DRVESC_SET_UNIT_SYSTEM, Word(UTIL_UNITS_INCH)), 1);
  EXPECT_EQ(pdev->outputPaper.width, 1);
}

}  // namespace
}  // namespace kestgr_test
