// The engine player drives a real driver library through a job whose output
// the spooler keeps; the engine's services reach the spooler and the files,
// and a transfer the driver hands back is drawn by the engine through the
// driver's DrvCopyBits.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <winddi.h>
#include <winspool.h>

#include <fstream>
#include <iterator>
#include <string>

namespace pt = platform::testing;

namespace {

const std::u16string kPrinter = u"Kest Play";

// Builds a small spooler world for each test, with one driver, one port and one printer tied
// together by name, and checks afterwards that the count of live engine objects is back where it
// began. Tests must therefore release the bitmaps, surfaces and modules they create themselves.
class EnginePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pt::ResetFileSystem();
    pt::SpoolerDescription world;
    pt::SpoolerDriver driver;
    driver.name = u"Kest Play Driver";
    driver.driverPath = u"kestplayfix.dll";
    driver.dataFile = u"kestplayfix.xrs";
    driver.configFile = u"kestui.dll";
    world.drivers.push_back(driver);
    pt::SpoolerPort port;
    port.name = u"LPT1:";
    world.ports.push_back(port);
    pt::SpoolerPrinter printer;
    printer.name = kPrinter;
    printer.port = u"LPT1:";
    printer.driver = u"Kest Play Driver";
    world.printers.push_back(printer);
    pt::ConfigureSpooler(world);
    // Taken as the last step, so that whatever the setup itself creates belongs to the baseline
    // and is not reported as a leak.
    baseline_ = pt::LiveEngineObjectCount();
  }
  void TearDown() override {
    // A player declared in a test body is destroyed before TearDown runs, so what its destructor
    // releases is already out of this count.
    EXPECT_EQ(pt::LiveEngineObjectCount(), baseline_) << "an engine object leaked";
    pt::ResetSpooler();
  }
  // Returns the raw bytes of a device mode with just the print quality marked as valid. The
  // fixture driver reads the quality only when DM_PRINTQUALITY is set and the value is positive.
  // Tests that pass an empty vector get its default of 600.
  static std::vector<BYTE> DevMode(short quality) {
    DEVMODEW dm{};
    dm.dmSize = sizeof dm;
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmFields = DM_PRINTQUALITY;
    dm.dmPrintQuality = quality;
    const auto* bytes = reinterpret_cast<const BYTE*>(&dm);
    return std::vector<BYTE>(bytes, bytes + sizeof dm);
  }
  static std::string JobText(DWORD jobId) {
    for (const pt::SpoolerJob& job : pt::SpoolerJobs(kPrinter)) {
      if (job.id == jobId) {
        const std::vector<BYTE> bytes = job.Bytes();
        return std::string(bytes.begin(), bytes.end());
      }
    }
    // An unknown job gives a readable text instead of an empty string, so a failed comparison
    // shows which id was missing.
    return "no job " + std::to_string(jobId);
  }
  std::size_t baseline_ = 0;
};

// Calls the driver's own DrvBitBlt through its function table, so the driver decides whether to
// draw or hand the transfer back to EngBitBlt. The brush lives just for this call, and the
// rectangle is copied because the entry point takes a non-const pointer.
BOOL DrawRect(pt::EnginePlayer& player, const RECTL& where, ULONG color, ROP4 rop4, SURFOBJ* mask = nullptr) {
  auto bitBlt = player.FunctionAs<PFN_DrvBitBlt>(INDEX_DrvBitBlt);
  pt::BrushSpec spec;
  spec.solidColor = color;
  BRUSHOBJ* brush = pt::BuildBrush(spec);
  RECTL target = where;
  POINTL maskAt{0, 0};
  const BOOL drawn = bitBlt(player.Surface(), nullptr, mask, nullptr, nullptr, &target, nullptr,
                            mask ? &maskAt : nullptr, brush, nullptr, rop4);
  pt::DeleteBrush(brush);
  return drawn;
}

TEST_F(EnginePlayerTest, OnePageWithARectangleReachesTheSpooler) {
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestplayfix.dll")) << player.Error();
  ASSERT_TRUE(player.EnableDevice(kPrinter, DevMode(300))) << player.Error();
  EXPECT_EQ(player.GdiInfo().ulLogPixelsX, 300u);
  // The page is 8.5 inches wide: 300 * 17 / 2 = 2550 pixels.
  EXPECT_EQ(player.GdiInfo().ulHorzRes, 2550u);
  EXPECT_EQ(player.Surface()->iType, STYPE_DEVICE);
  EXPECT_EQ(player.Surface()->dhpdev, player.Pdev());

  pt::JobScript script;
  script.document = u"Report";
  // The callback's result tells PlayJob whether the page succeeded. With 0xF0F0 and a solid colour
  // the driver writes a "rect" line itself and the engine draws nothing.
  script.pages.push_back([](pt::EnginePlayer& p) {
    return DrawRect(p, {10, 20, 110, 70}, 0xFF0000, 0xF0F0) != 0;
  });
  ASSERT_TRUE(pt::PlayJob(player, script)) << player.Error();
  EXPECT_EQ(JobText(player.JobId()), "start \"Report\" job " + std::to_string(player.JobId()) +
                                         "\npage\nrect 10,20,110,70 color=0xFF0000\nendpage\nend\n");
  const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs(kPrinter);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].ended);
  EXPECT_EQ(jobs[0].pages, 1u);
  // 196608 is 0x30000, the value of DDI_DRIVER_VERSION_NT5, and 13 is the number of entries in the
  // driver's function table, so adding an entry there changes this text. The rectangle leaves no
  // step because DrawRect calls the function pointer directly.
  EXPECT_EQ(player.Steps(), (std::vector<std::string>{"DrvEnableDriver version=196608 functions=13",
                                                      "DrvEnablePDEV", "DrvCompletePDEV", "DrvEnableSurface",
                                                      "DrvStartDoc job=" + std::to_string(player.JobId()),
                                                      "DrvStartPage", "DrvSendPage", "DrvEndDoc"}));
}

TEST_F(EnginePlayerTest, AFailedPageAbortsTheDocument) {
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestplayfix.dll"));
  ASSERT_TRUE(player.EnableDevice(kPrinter, {}));
  EXPECT_EQ(player.GdiInfo().ulLogPixelsX, 600u);
  pt::JobScript script;
  script.pages.push_back([](pt::EnginePlayer&) { return false; });
  EXPECT_FALSE(pt::PlayJob(player, script));
  const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs(kPrinter);
  // The aborted job is expected to stay listed, so the test can tell an abort from a job that was
  // never started.
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].aborted);

  // A library that is not there, or a printer the spooler does not know, stops the player.
  pt::EnginePlayer missing;
  EXPECT_FALSE(missing.LoadDriver(u"kestnone.dll"));
  EXPECT_NE(missing.Error().find("LoadLibraryW"), std::string::npos);
  pt::EnginePlayer unknown;
  ASSERT_TRUE(unknown.LoadDriver(u"kestplayfix.dll"));
  EXPECT_FALSE(unknown.EnableDevice(u"Nobody", {}));
  // With no device enabled there is nothing to start a document on, so the call must report
  // failure.
  EXPECT_FALSE(unknown.StartDoc(u"x"));
}

// A masked transfer the driver does not draw comes back to the engine, which
// reads the page (white), paints the brush where the mask is set, keeps the
// page where it is clear, and gives the result to the driver as an image.
TEST_F(EnginePlayerTest, EngineDrawsHandedBackTransfersThroughTheDriversCopy) {
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestplayfix.dll"));
  ASSERT_TRUE(player.EnableDevice(kPrinter, DevMode(300)));
  HBITMAP mask = EngCreateBitmap(SIZEL{3, 2}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
  // In a 1-bit bitmap the highest bit is the leftmost pixel: 0xA0 is 1010 0000 and 0x40 is 0100
  // 0000, and only the first three bits of each row count.
  pt::FillBitmap(mask, {{0xA0}, {0x40}});  // 1 0 1 / 0 1 0
  SURFOBJ* maskObject = EngLockSurface(reinterpret_cast<HSURF>(mask));
  pt::JobScript script;
  script.pages.push_back([&](pt::EnginePlayer& p) {
    // The low byte of the ROP4 (F0, copy the brush) applies where the mask is 1, and the high byte
    // (AA, keep the destination) where it is 0. The target is 3 by 2 like the mask. Since the
    // value is not 0xF0F0, the driver passes the call to EngBitBlt.
    return DrawRect(p, {5, 6, 8, 8}, 0x0000FF, 0xAAF0, maskObject) != 0;
  });
  ASSERT_TRUE(pt::PlayJob(player, script)) << player.Error();
  const std::string text = JobText(player.JobId());
  // Mask row 1 0 1 gives brush, white, brush, and row 0 1 0 gives white, brush, white. The
  // readback rectangle starts at 0,0 because it is the destination in the engine's own bitmap,
  // while the image rectangle is in page coordinates.
  EXPECT_NE(
      text.find("page\nreadback 0,0,3,2\nimage 5,6,8,8 0000FFFFFFFF0000FF FFFFFF0000FFFFFFFF\nendpage\n"),
      std::string::npos)
      << text;
  // The page callback holds the mask by reference, so it can be released only after PlayJob
  // returns. The lock is given back before the bitmap is deleted.
  EngUnlockSurface(maskObject);
  EngDeleteSurface(reinterpret_cast<HSURF>(mask));

  // A device surface whose driver did not hook copies cannot be drawn by the engine.
  HSURF bare = EngCreateDeviceSurface(nullptr, SIZEL{10, 10}, BMF_24BPP);
  ASSERT_TRUE(EngAssociateSurface(bare, player.Device(), HOOK_BITBLT));
  SURFOBJ* bareObject = EngLockSurface(bare);
  RECTL r{0, 0, 2, 2};
  // Clearing the last error first proves that the code checked below was set by this EngBitBlt
  // call. Operation 0 uses no source, brush or mask, so the null arguments are not what makes it
  // fail.
  SetLastError(0);
  EXPECT_FALSE(
      EngBitBlt(bareObject, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EngUnlockSurface(bareObject);
  EngDeleteSurface(bare);
}

TEST_F(EnginePlayerTest, EscapesReachTheDriverFromThePlayerAndFromAnApplicationDc) {
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestplayfix.dll"));
  ASSERT_TRUE(player.EnableDevice(kPrinter, {}));
  std::vector<BYTE> out(1);
  // The driver adds the input bytes, 1 + 2 + 3 = 6, into the single output byte and returns 1.
  // Escape codes other than 0x5100 return 0.
  EXPECT_EQ(player.Escape(0x5100, {1, 2, 3}, &out), 1u);
  EXPECT_EQ(out[0], 6);
  EXPECT_EQ(player.Escape(0x5101, {}, &out), 0u);

  // ExtEscape on this DC goes to the same driver function and the player's surface, so the DC has
  // to be finished while the player still exists.
  HDC dc = pt::CreateRecordingDC(
      pt::EscapeThroughDriver(player.FunctionAs<PFN_DrvEscape>(INDEX_DrvEscape), player.Surface()));
  const char in[] = {10, 20};
  char answer[1] = {};
  EXPECT_EQ(ExtEscape(dc, 0x5100, 2, in, 1, answer), 1);
  EXPECT_EQ(answer[0], 30);
  EXPECT_TRUE(pt::FinishRecordingDC(dc).empty());
}

TEST_F(EnginePlayerTest, ServicesReachThePrinterAndTheDriversFiles) {
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestplayfix.dll"));
  ASSERT_TRUE(player.EnableDevice(kPrinter, {}));
  const std::u16string driver = reinterpret_cast<const char16_t*>(EngGetDriverName(player.Device()));
  const std::u16string data = reinterpret_cast<const char16_t*>(EngGetPrinterDataFileName(player.Device()));
  // Only the part after the last backslash is compared, which leaves the folder open. Without a
  // backslash, npos + 1 wraps to 0 and the whole name is kept.
  EXPECT_EQ(driver.substr(driver.rfind(u'\\') + 1), u"kestplayfix.dll");
  EXPECT_EQ(data.substr(data.rfind(u'\\') + 1), u"kestplayfix.xrs");
  EXPECT_EQ(EngGetDriverName(reinterpret_cast<HDEV>(0x1234)), nullptr);

  // Printer data through the engine lands in the spooler's printer.
  HANDLE printer = nullptr;
  std::u16string name = kPrinter;
  // Writing printer data needs administrative access to the printer, which a default open would
  // not ask for.
  PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(reinterpret_cast<LPWSTR>(name.data()), &printer, &administer));
  std::u16string value = u"PlayCount";
  BYTE four[4] = {4, 3, 2, 1};
  EXPECT_EQ(EngSetPrinterData(printer, reinterpret_cast<LPWSTR>(value.data()), REG_BINARY, four, 4),
            static_cast<DWORD>(ERROR_SUCCESS));
  DWORD type = 0, needed = 0;
  BYTE back[8] = {};
  // A 2-byte buffer is too small for the 4 stored bytes, so the call must fail and still report
  // the needed size. The second call, with 8 bytes, then succeeds.
  EXPECT_EQ(EngGetPrinterData(printer, reinterpret_cast<LPWSTR>(value.data()), &type, back, 2, &needed),
            static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(EngGetPrinterData(printer, reinterpret_cast<LPWSTR>(value.data()), &type, back, 8, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(back[3], 1);
  ClosePrinter(printer);

  // The resource file maps whole and answers its resources. The engine reads
  // it where the driver's path names it: the driver folder of drive C:.
  std::ifstream file(std::string(KEST_LIBRARY_DIR) + "/kestplayfix.xrs", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<BYTE> expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(expected.empty());
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before EngLoadModule opens it.
  std::ofstream(pt::LinuxPathOf(reinterpret_cast<const WCHAR*>(data.c_str())), std::ios::binary)
      .write(reinterpret_cast<const char*>(expected.data()), static_cast<std::streamsize>(expected.size()));
  HANDLE module = EngLoadModule(const_cast<LPWSTR>(data.c_str()));
  ASSERT_NE(module, nullptr) << GetLastError();
  ULONG size = 0;
  const auto* image = static_cast<const BYTE*>(EngMapModule(module, &size));
  ASSERT_EQ(size, expected.size());
  // The mapped bytes are compared while the module is still loaded, because the mapping ends with
  // EngFreeModule.
  EXPECT_EQ(std::vector<BYTE>(image, image + size), expected);
  ULONG resourceSize = 0;
  const auto* glyphs = static_cast<const ULONG*>(EngFindResource(module, 6, 260, &resourceSize));
  ASSERT_NE(glyphs, nullptr);
  EXPECT_EQ(resourceSize, 20u);
  EXPECT_EQ(glyphs[0], 20u);
  // Index 4 is the last ULONG of the resource: 5 * 4 = 20 bytes, matching the reported size.
  EXPECT_EQ(glyphs[4], 0x41u);
  EXPECT_EQ(EngFindResource(module, 7, 260, &resourceSize), nullptr);
  // The size still holds 20 from the successful lookup, so this shows that a failed lookup resets
  // it to zero.
  EXPECT_EQ(resourceSize, 0u);
  EngFreeModule(module);
  EXPECT_EQ(EngMapModule(module, &size), nullptr);
  std::u16string none = u"C:\\Windows\\Temp\\none.xrs";
  EXPECT_EQ(EngLoadModule(reinterpret_cast<LPWSTR>(none.data())), nullptr);
}

}  // namespace
