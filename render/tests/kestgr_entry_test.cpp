// kestgr as the engine loads it: DrvEnableDriver's level checks and table,
// the user-mode query, the traced exits, and every export's answer to a
// record whose signature is damaged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "entry/driver_entry.h"
#include "kestgr_world.h"

namespace kestgr_test {
namespace {

using EntryTest = KestgrWorld;

TEST_F(EntryTest, EnableDriverRefusesOldEnginesAndShortData) {
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestgr.dll")) << player.Error();
  // This takes a reference of the test's own to get at the export; FreeLibrary at the end returns
  // it.
  HMODULE module = LoadLibraryW(W(u"kestgr.dll"));
  ASSERT_NE(module, nullptr);
  auto enable =
      reinterpret_cast<PFN_DrvEnableDriver>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DrvEnableDriver")));
  ASSERT_NE(enable, nullptr);
  struct Case {
    ULONG version;
    ULONG size;
  };
  // The first two cases are each one below a limit, version 0x20000 and size 16, with the other
  // argument valid, so each check is tested alone. 16 bytes is a whole DRVENABLEDATA in a 64-bit
  // build.
  for (const Case c : {Case{0x1FFFF, 16}, Case{0x20000, 15}, Case{0, 16}}) {
    DRVENABLEDATA ded{};
    // The last error is cleared first, so the code read afterwards was set by this call.
    SetLastError(0);
    EXPECT_FALSE(enable(c.version, c.size, &ded)) << std::hex << c.version << " " << c.size;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_DRIVER_LEVEL));
    // A refusal must not have filled the table, not even its row count.
    EXPECT_EQ(ded.c, 0u);
  }
  DRVENABLEDATA ded{};
  // Both limits themselves are accepted.
  EXPECT_TRUE(enable(0x20000, 16, &ded));
  FreeLibrary(module);
}

TEST_F(EntryTest, EnableDriverAnswersWhetherTheGlyphSetWasMade) {
  // The failure is armed before the load, because DrvEnableDriver asks for the glyph set while the
  // player loads the driver.
  pt::FailNthCall("EngComputeGlyphSet", 1);
  pt::EnginePlayer player;
  EXPECT_FALSE(player.LoadDriver(u"kestgr.dll"));
  EXPECT_EQ(player.Steps().back(), "DrvEnableDriver failed");
  // With the failure cleared, a new player has to succeed, which shows that the failed attempt
  // does not block later ones.
  pt::ClearFailures();
  pt::EnginePlayer again;
  EXPECT_TRUE(again.LoadDriver(u"kestgr.dll")) << again.Error();
}

TEST_F(EntryTest, EngineGetsTheTableRowsInTheirOrder) {
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestgr.dll")) << player.Error();
  ASSERT_FALSE(player.Steps().empty());
  // The version is printed in decimal: 131072 is 0x20000.
  EXPECT_EQ(player.Steps().back(), "DrvEnableDriver version=131072 functions=17");
  // The player shows only the row count, so the driver is loaded again through the fixture to read
  // the rows themselves.
  LoadDriver();
  DRVENABLEDATA ded{};
  ASSERT_TRUE(Fn<PFN_DrvEnableDriver>("DrvEnableDriver")(DDI_DRIVER_VERSION_NT4, sizeof ded, &ded));
  EXPECT_EQ(ded.iDriverVersion, 0x20000u);
  const ULONG expected[] = {INDEX_DrvEnablePDEV,      INDEX_DrvResetPDEV,      INDEX_DrvCompletePDEV,
                            INDEX_DrvDisablePDEV,     INDEX_DrvEnableSurface,  INDEX_DrvDisableSurface,
                            INDEX_DrvQueryFont,       INDEX_DrvQueryFontTree,  INDEX_DrvQueryFontData,
                            INDEX_DrvQueryAdvanceWidths, INDEX_DrvSendPage,    INDEX_DrvRealizeBrush,
                            INDEX_DrvStartPage,       INDEX_DrvStartDoc,       INDEX_DrvEscape,
                            INDEX_DrvEndDoc,          INDEX_DrvGetGlyphMode};
  // This has to stop the test on a mismatch, since the loop below indexes expected with the
  // driver's own count.
  ASSERT_EQ(ded.c, std::size(expected));
  for (ULONG i = 0; i < ded.c; ++i) {
    EXPECT_EQ(ded.pdrvfn[i].iFunc, expected[i]) << i;
    EXPECT_NE(ded.pdrvfn[i].pfn, nullptr) << i;
  }
  // Each row is the export of that name.
  EXPECT_EQ(ded.pdrvfn[0].pfn, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(GetProcAddress(kestgr, "DrvEnablePDEV"))));
  // Row numbers count from 0 in the order of expected, so a row inserted earlier moves the fixed
  // indexes 11, 14 and 16.
  EXPECT_EQ(ded.pdrvfn[11].pfn,
            reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(GetProcAddress(kestgr, "DrvRealizeBrush"))));
  EXPECT_EQ(ded.pdrvfn[14].pfn, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(GetProcAddress(kestgr, "DrvEscape"))));
  EXPECT_EQ(ded.pdrvfn[16].pfn,
            reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(GetProcAddress(kestgr, "DrvGetGlyphMode"))));
  // No drawing row yet, so the surfaces hook nothing.
  std::vector<DriverFunctionRow> rows;
  // The rows are copied into the driver's own row type, which is what DRV_HooksOfRows takes.
  for (ULONG i = 0; i < ded.c; ++i) rows.push_back({ded.pdrvfn[i].iFunc, ded.pdrvfn[i].pfn});
  EXPECT_EQ(DRV_HooksOfRows(rows.data(), static_cast<ULONG>(rows.size())), 0u);
}

// A stand-in function for the hook rows.
void APIENTRY EntryHookStandIn() {}

TEST(EntryHooks, EachDrawingRowAddsItsHook) {
  const PFN f = reinterpret_cast<PFN>(&EntryHookStandIn);
  // Of these 25 rows, 17 are the ones the engine gets above. The other 8 are drawing calls, each
  // adding one bit: 0x2000 + 0x400 + 0x80 + 0x40 + 0x20 + 0x8 + 0x2 + 0x1 = 0x24EB.
  const ULONG table[DRV_TABLE_ROWS] = {0, 7, 1, 2, 3, 4, 18, 20, 19, 23, 26, 27, 28,
                                       53, 32, 14, 15, 16, 12, 33, 35, 24, 34, 37, 69};
  DriverFunctionRow all[DRV_TABLE_ROWS];
  // All rows share one function, because only the index and a non-null pointer matter for the
  // hooks.
  for (ULONG i = 0; i < DRV_TABLE_ROWS; ++i) all[i] = {table[i], f};
  EXPECT_EQ(DRV_HooksOfRows(all, DRV_TABLE_ROWS), 0x24EBu);
  EXPECT_EQ(DRV_ALL_HOOKS, 0x24EBu);
  struct Case {
    ULONG index;
    FLONG hook;
  };
  for (const Case c : {Case{INDEX_DrvBitBlt, HOOK_BITBLT}, Case{INDEX_DrvStretchBltROP, HOOK_STRETCHBLTROP},
                       Case{INDEX_DrvStrokeAndFillPath, HOOK_STROKEANDFILLPATH}, Case{INDEX_DrvEscape, 0},
                       Case{INDEX_DrvRealizeBrush, 0}}) {
    // The second row is a drawing call without a function. It must add nothing, or the text hook
    // would appear in each result.
    const DriverFunctionRow one[] = {{c.index, f}, {INDEX_DrvTextOut, nullptr}};
    EXPECT_EQ(DRV_HooksOfRows(one, 2), c.hook) << c.index;
  }
}

TEST_F(EntryTest, QueryDriverInfoDeclaresUserMode) {
  LoadDriver();
  auto query = Fn<PFN_DrvQueryDriverInfo>("DrvQueryDriverInfo");
  // The 0xEE filling shows which bytes the query writes.
  BYTE buffer[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  DWORD needed = 0;
  SetLastError(0);
  // Three bytes are one short of the DWORD answer; the call fails but still reports the 4 bytes
  // needed.
  EXPECT_FALSE(query(DRVQUERY_USERMODE, buffer, 3, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(buffer[0], 0xEE);
  // The size is reset before each call, so a value left from the previous one cannot satisfy the
  // check.
  needed = 0;
  // A null buffer fails even with a sufficient size, and the needed size is reported all the same.
  EXPECT_FALSE(query(DRVQUERY_USERMODE, nullptr, 4, &needed));
  EXPECT_EQ(needed, 4u);
  needed = 0;
  EXPECT_TRUE(query(DRVQUERY_USERMODE, buffer, 4, &needed));
  EXPECT_EQ(needed, 4u);
  DWORD stored = 0;
  std::memcpy(&stored, buffer, sizeof stored);
  EXPECT_EQ(stored, 1u);
  // The byte after the DWORD is untouched, although the buffer has room for more.
  EXPECT_EQ(buffer[4], 0xEE);
  SetLastError(0);
  // The buffer is large enough here, so the refusal is about the query number and gives another
  // error code.
  EXPECT_FALSE(query(2, buffer, 8, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(EntryTest, TraceSwitchIsReadAgainAtEveryEnable) {
  const WText log = WText(W(u"C:\\DEBUG_LOG\\WIN2000\\DDI_UM_TRACE_LOG.txt"));
  // The switch is written before the driver loads, so the first enable already finds tracing off.
  WriteDriverConfig("Log=0x0\r\n");
  LoadDriver();
  std::vector<BYTE> block = Block(Page());
  Enabled quiet = EnableDirect(block);
  ASSERT_NE(quiet.pdev, nullptr);
  DisableDirect(quiet);
  EXPECT_FALSE(driver_env::Exists(log));

  WriteDriverConfig("Log=0x3\r\n");
  // The driver stays loaded between the changes, so only reading the switch again at enable can
  // start the trace.
  Enabled traced = EnableDirect(block);
  ASSERT_NE(traced.pdev, nullptr);
  DWORD needed = 0, userMode = 0;
  ASSERT_TRUE(Fn<PFN_DrvQueryDriverInfo>("DrvQueryDriverInfo")(DRVQUERY_USERMODE, &userMode, 4, &needed));
  // The handle is kept for the expected exit line, which is built only after the device is
  // disabled.
  const DHPDEV tracedRecord = traced.pdev;
  DisableDirect(traced);
  const std::string text = driver_env::ReadText(log);
  char enableExit[64];
  // The trace prints the result as eight hex digits, so only the low 32 bits of a 64-bit pointer
  // are compared.
  std::snprintf(enableExit, sizeof enableExit, "DrvEnablePDEV RetValue = 0x%08X",
                static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(tracedRecord) & 0xFFFFFFFFu));
  // Each line is searched for on its own; their order in the log is not checked.
  for (const std::string& line : {std::string("IN <<DrvEnablePDEV"), std::string(enableExit),
                                   std::string("DrvQueryDriverInfo RetValue = 1"), std::string("IN <<DrvDisablePDEV"),
                                   std::string("OUT>>DrvDisablePDEV\r\n")}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }

  // Switched off again, the next enable writes nothing more.
  WriteDriverConfig("Log=0x0\r\n");
  Enabled again = EnableDirect(block);
  ASSERT_NE(again.pdev, nullptr);
  DisableDirect(again);
  // The whole text is compared, so a single line added while tracing is off would be noticed.
  EXPECT_EQ(driver_env::ReadText(log), text);
}

TEST_F(EntryTest, ExportsRefuseARecordWithADamagedSignature) {
  LoadDriver();
  std::vector<BYTE> block = Block(Page());
  Enabled e = EnableDirect(block);
  ASSERT_NE(e.pdev, nullptr);
  auto* record = reinterpret_cast<DeviceRecord*>(e.pdev);
  // The record carries a signature at its head and one at its tail. Each is damaged alone and
  // restored at the end of the round, so both have to be checked by the exports.
  for (DWORD* signature : {&record->signature, &record->signatureTail}) {
    SCOPED_TRACE(signature == &record->signature ? "head" : "tail");
    *signature = 0x52504C45;
    const HDEV storedDevice = record->hdev;
    SetLastError(0);
    // The device handle passed differs from the stored one, so a store despite the refusal would
    // be visible in hdev.
    Fn<PFN_DrvCompletePDEV>("DrvCompletePDEV")(e.pdev, reinterpret_cast<HDEV>(record));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(record->hdev, storedDevice);
    SetLastError(0);
    EXPECT_FALSE(Fn<PFN_DrvResetPDEV>("DrvResetPDEV")(e.pdev, e.pdev));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_EQ(Fn<PFN_DrvEnableSurface>("DrvEnableSurface")(e.pdev), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    Fn<PFN_DrvDisableSurface>("DrvDisableSurface")(e.pdev);
    // Unlike the exports above, DrvDisableSurface leaves the last error alone on a damaged record.
    EXPECT_EQ(GetLastError(), 0u);
    SetLastError(0);
    ULONG_PTR id = 0;
    EXPECT_EQ(Fn<PFN_DrvQueryFont>("DrvQueryFont")(e.pdev, 0, 1, &id), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Fn<PFN_DrvQueryFontTree>("DrvQueryFontTree")(e.pdev, 0, 1, QFT_GLYPHSET, &id), nullptr);
    using QueryFontData = LONG(APIENTRY*)(DHPDEV, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG);
    // This export reports failure through FD_ERROR, as its result is a number and not a pointer or
    // a flag.
    EXPECT_EQ(Fn<QueryFontData>("DrvQueryFontData")(e.pdev, nullptr, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0),
              static_cast<LONG>(FD_ERROR));
    HGLYPH glyph = 0;
    USHORT width = 0;
    EXPECT_FALSE(Fn<PFN_DrvQueryAdvanceWidths>("DrvQueryAdvanceWidths")(e.pdev, nullptr, QAW_GETWIDTHS, &glyph,
                                                                         &width, 1));
    using GetGlyphMode = ULONG(APIENTRY*)(DHPDEV, FONTOBJ*);
    // There is no failure result here: a damaged record gets the plain answer 1.
    EXPECT_EQ(Fn<GetGlyphMode>("DrvGetGlyphMode")(e.pdev, nullptr), 1u);
    SetLastError(0);
    // The refused disable must leave the record allocated, because the signature is written back
    // into it right after and the next round uses it again.
    Fn<PFN_DrvDisablePDEV>("DrvDisablePDEV")(e.pdev);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    *signature = PDEV_SIGNATURE;
  }
  // With both signatures restored, this is the disable that really releases the record.
  DisableDirect(e);
}

}  // namespace
}  // namespace kestgr_test
