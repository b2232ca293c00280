// Printer device contexts drive a user-interface driver and a rendering
// driver as Windows does: one job's document events and DDI calls in their
// interleaved order, failures at each step, mapping modes and clips reaching
// the driver as device points and rectangles, text positions, the engine's
// fallback drawing, bad input, and nothing left behind.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <winddi.h>
#include <winddiui.h>
#include <winspool.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "printer_dc_fixture/fixture_world.h"

namespace pt = platform::testing;

namespace {

// The tests open their DCs by this name and look jobs up by it, while Configure puts the device
// mode and data on printers[0] of the fixture world. Both must mean the same printer, or a test's
// settings would not reach the DC it opens.
const WCHAR kPrinter[] = TEXT("Kest DC Printer");

// Taking the debug output also empties it, so the tests call Log() as a bare statement to drop
// earlier lines. The next Log() then holds just what the calls in between produced. Forgetting
// that first call makes an exact comparison fail on setup lines.
std::vector<std::string> Log() {
  std::vector<std::string> lines;
  for (const std::u16string& line : pt::TakeDebugOutput()) {
    std::string narrow;
    // Line ends are dropped so that an entry compares equal to a plain literal. The cast keeps
    // only the low byte of each character, so log text and expected strings must stay within
    // ASCII.
    for (char16_t c : line)
      if (c != u'\n' && c != u'\r') narrow.push_back(static_cast<char>(c));
    lines.push_back(narrow);
  }
  return lines;
}

// Builds the REG_DWORD value that PrinterDword in the user-interface driver reads back. The bytes
// are copied in the machine's own order, since the reader lets the spooler write them straight
// into a DWORD.
pt::SpoolerDataValue Dword(const char16_t* name, DWORD value) {
  pt::SpoolerDataValue v;
  v.name = name;
  v.type = REG_DWORD;
  v.bytes.assign(reinterpret_cast<const BYTE*>(&value), reinterpret_cast<const BYTE*>(&value) + sizeof value);
  return v;
}

// Gives a bare public device mode without private bytes, with print quality as its one declared
// field. The block is exactly sizeof(DEVMODEW) long, which the bad-input test relies on when it
// marks the memory right behind it unreadable.
std::vector<BYTE> DevMode(short quality) {
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmFields = DM_PRINTQUALITY;
  dm.dmPrintQuality = quality;
  const auto* bytes = reinterpret_cast<const BYTE*>(&dm);
  return std::vector<BYTE>(bytes, bytes + sizeof dm);
}

// Base fixture: it counts the live objects, handles, DCs and threads before a test and demands the
// same counts afterwards. A test must therefore delete each DC, font, brush and region it makes,
// also when the calls it checks are meant to fail.
class PrinterDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pt::ResetFileSystem();
    Configure({});
    // The baselines are read after Configure, so whatever setting up the spooler creates is not
    // charged to the test. Log() comes last and discards what the setup wrote.
    objects_ = pt::LiveEngineObjectCount();
    handles_ = pt::LiveHandleCount();
    dcs_ = pt::LiveDcCount();
    threads_ = pt::LiveThreadCount();
    Log();
  }
  // Injected failures and bad-pointer marks go first, so they cannot disturb the checks or the
  // next test. The counts are compared before ResetSpooler, so they describe what the test itself
  // left behind.
  void TearDown() override {
    pt::ClearFailures();
    pt::ClearBadPointers();
    EXPECT_EQ(pt::LiveEngineObjectCount(), objects_) << "an engine object leaked";
    EXPECT_EQ(pt::LiveHandleCount(), handles_) << "a handle leaked";
    EXPECT_EQ(pt::LiveDcCount(), dcs_) << "a DC leaked";
    EXPECT_EQ(pt::LiveThreadCount(), threads_) << "a thread was left running";
    // Unlike the counts above, module use is compared with zero and not with a baseline: both
    // driver modules must be unloaded once the last DC is gone, so one forgotten DeleteDC shows up
    // here too.
    EXPECT_EQ(pt::ModuleUseCount(u"kestdcgr.dll"), 0u);
    EXPECT_EQ(pt::ModuleUseCount(u"kestdcui.dll"), 0u);
    pt::ResetSpooler();
  }
  // A world with one printer of the fixture drivers and the given printer data.
  static void Configure(std::vector<pt::SpoolerDataValue> data) {
    pt::SpoolerDescription world = FixtureWorld(u"LPT1:");
    // The stored quality of 100 differs on purpose from the 300 that HandOut writes at
    // CREATEDCPRE, so a DC reporting 300 dpi shows that the user-interface driver's copy was used
    // and not the printer's default.
    world.printers[0].defaultDevMode = DevMode(100);
    world.printers[0].data = std::move(data);
    pt::ConfigureSpooler(world);
  }
  // The quality passed in seldom shows in the result: at CREATEDCPRE the user-interface driver
  // replaces it with 300, so Create(100) and Create(600) both give a 300 dpi device. The buffer
  // dies on return, so the DC cannot depend on the caller's device mode afterwards.
  static HDC Create(short quality = 100) {
    const std::vector<BYTE> dm = DevMode(quality);
    return CreateDCW(nullptr, kPrinter, nullptr, reinterpret_cast<const DEVMODEW*>(dm.data()));
  }
  // Starts a document without an output name, so the job goes to the printer's own port. The
  // result is the job number, or zero or less on failure, which is why callers compare with 0 and
  // not with a fixed value.
  static int Start(HDC dc, const WCHAR* name = TEXT("Report")) {
    DOCINFOW info{sizeof(DOCINFOW), name, nullptr, nullptr, 0};
    return StartDocW(dc, &info);
  }
  // Baselines taken in SetUp and compared in TearDown. AFailingEnableStepLeavesNothingLoaded also
  // reads objects_ in mid-test, to see that each failed creation cleaned up at once.
  std::size_t objects_ = 0, handles_ = 0, dcs_ = 0, threads_ = 0;
};

// Runs one job through two pages and compares the whole log line by line, so a call that moves,
// repeats or disappears is caught. The numbers after DrvDocumentEvent are the DOCUMENTEVENT codes:
// 1 and 2 surround creation, 5 and 13 the document's start, 6 and 7 a page, 8 and 12 the
// document's end, 10 is deletion and 11 an escape.
TEST_F(PrinterDcTest, OneJobGivesTheInterleavedSequenceOfEventsAndDdiCalls) {
  HDC dc = Create(600);
  ASSERT_NE(dc, nullptr);
  // The user-interface driver's device mode (quality 300) is the one the renderer is enabled with.
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
  // The job number is kept because the spooler chooses it; the expected lines for DrvStartDoc and
  // event 13 are built from it.
  const int job = Start(dc);
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(dc), 0);
  TextOutW(dc, 30, 30, TEXT("Hi"), 2);
  // The fill and the outline differ by one pixel: the fill path runs to the exclusive corner
  // (110,70), while the pen, which draws inside the rectangle, goes round at (109,69).
  Rectangle(dc, 10, 20, 110, 70);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  // The ellipse arrives as four Bézier curves from its rightmost point. With centre (20,10) and
  // radii 20 and 10, the control points lie about 0.552 of a radius from the axes: 20 + 11 = 31
  // and 20 - 11 = 9 across, 10 - 5.5, logged as 4, and 10 + 5.5, logged as 16, down.
  Ellipse(dc, 0, 0, 40, 20);
  BITMAPINFO bmi{};
  bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  const DWORD pixels[2] = {0x00112233, 0x00445566};
  // Source and destination are both 2 by 1 and the operation is a plain copy, so the driver gets
  // DrvCopyBits and no stretch. The result is the number of scan lines, here 1.
  EXPECT_EQ(StretchDIBits(dc, 5, 6, 2, 1, 0, 0, 2, 1, pixels, &bmi, DIB_RGB_COLORS, SRCCOPY), 1);
  const char input[3] = {1, 2, 3};
  // Escape 0x5100 is 20736 in the log. The user-interface driver is asked first, through event 11,
  // and answers DOCUMENTEVENT_UNSUPPORTED, which lets the escape go on to DrvEscape; a failure
  // answer would stop it.
  EXPECT_EQ(ExtEscape(dc, 0x5100, 3, input, 0, nullptr), 1);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  // The DC is deleted before the log is read, because the expected list runs to the teardown:
  // event 10 first, then surface, device and driver disabled in the reverse of the order they were
  // enabled.
  ASSERT_TRUE(DeleteDC(dc));
  const std::string id = std::to_string(job);
  // Event 1 hands out a device mode before a DC exists, hence "nohdc"; event 2 comes after the
  // surface is enabled, carries the DC, and is where the driver frees that copy.
  const std::vector<std::string> expected = {
      "ui DrvDocumentEvent 1 nohdc handed-out",
      "gr DrvQueryDriverInfo 1",
      "gr DrvEnableDriver",
      "gr DrvEnablePDEV dpi=300",
      "gr DrvCompletePDEV",
      "gr DrvEnableSurface",
      "ui DrvDocumentEvent 2 hdc freed",
      "ui DrvDocumentEvent 5 hdc doc=Report",
      "gr DrvStartDoc Report job=" + id,
      "ui DrvDocumentEvent 13 hdc job=" + id,
      "ui DrvDocumentEvent 6 hdc",
      "gr DrvStartPage",
      "TEXT",
      "gr DrvFillPath (10,20) (110,20) (110,70) (10,70) close color=0xFFFFFF clip=trivial",
      "gr DrvStrokePath (10,20) (109,20) (109,69) (10,69) close color=0x000000 cosmetic clip=trivial",
      "ui DrvDocumentEvent 7 hdc",
      "gr DrvSendPage",
      "ui DrvDocumentEvent 6 hdc",
      "gr DrvStartPage",
      "gr DrvFillPath beziers (40,10) (40,4) (31,0) (20,0) (9,0) (0,4) (0,10) (0,16) (9,20) (20,20) (31,20) "
      "(40,16) (40,10) close color=0xFFFFFF clip=trivial",
      "gr DrvStrokePath beziers (40,10) (40,4) (31,0) (20,0) (9,0) (0,4) (0,10) (0,16) (9,20) (20,20) (31,20) "
      "(40,16) (40,10) close color=0x000000 cosmetic clip=trivial",
      "gr DrvCopyBits (5,6)-(7,7) first=0x112233 clip=trivial",
      "ui DrvDocumentEvent 11 hdc escape=20736",
      "gr DrvEscape 20736 in=3",
      "ui DrvDocumentEvent 7 hdc",
      "gr DrvSendPage",
      "ui DrvDocumentEvent 8 hdc",
      "gr DrvEndDoc",
      "ui DrvDocumentEvent 12 hdc",
      "ui DrvDocumentEvent 10 hdc",
      "gr DrvDisableSurface",
      "gr DrvDisablePDEV",
      "gr DrvDisableDriver",
  };
  std::vector<std::string> log = Log();
  // The text line is checked on its own below; its glyph positions depend on the font's metrics.
  ASSERT_EQ(log.size(), expected.size());
  for (std::size_t i = 0; i < log.size(); ++i) {
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // test. The x of 30 is fixed by the call; the y is left open because the default alignment
    // places the top of the text, and the baseline depends on the font.
    if (expected[i] == "TEXT")
      EXPECT_EQ(log[i].rfind("gr DrvTextOut truetype \"Hi\" (30,", 0), 0u) << log[i];
    else
      EXPECT_EQ(log[i], expected[i]) << "line " << i;
  }
  // The pages the renderer wrote reached the job, which ended.
  const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs(kPrinter);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].ended);
  EXPECT_FALSE(jobs[0].aborted);
  const std::vector<BYTE> bytes = jobs[0].Bytes();
  // Each page sent adds "page\n" to the job, so the contents double as a page count in this and
  // later tests.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "page\npage\n");
}

// Two failures on either side of the job's creation: a refused STARTDOCPRE comes before the
// spooler is involved and leaves no job, while a failed DrvSendPage finds a job already open,
// which has to be aborted.
TEST_F(PrinterDcTest, AFailedStartDocPreMakesNoJobAndAFailedSendPageAbortsIt) {
  Configure({Dword(u"FailEvent", DOCUMENTEVENT_STARTDOCPRE)});
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  EXPECT_LE(Start(dc), 0);
  EXPECT_TRUE(pt::SpoolerJobs(kPrinter).empty());
  for (const std::string& line : Log()) EXPECT_EQ(line.find("DrvStartDoc"), std::string::npos) << line;
  ASSERT_TRUE(DeleteDC(dc));

  // "Fail" holds the index of a rendering call to refuse, whereas "FailEvent" is read by the
  // user-interface driver and holds a document event number. The first DC is deleted before this
  // call replaces the spooler's world.
  Configure({Dword(u"Fail", INDEX_DrvSendPage)});
  dc = Create();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(Start(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  Log();
  EXPECT_LE(EndPage(dc), 0);
  // The failed EndPage cleans up by itself: event 9 (ABORTDOC) tells the user-interface driver,
  // then DrvEndDoc runs with its abort flag. The application needs no AbortDoc, and the later
  // EndDoc finds no document.
  const std::vector<std::string> expected = {"ui DrvDocumentEvent 7 hdc", "gr DrvSendPage -> FALSE",
                                             "ui DrvDocumentEvent 9 hdc", "gr DrvEndDoc abort"};
  EXPECT_EQ(Log(), expected);
  const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs(kPrinter);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].aborted);
  EXPECT_LE(EndDoc(dc), 0);  // nothing left to end
  ASSERT_TRUE(DeleteDC(dc));
}

// Makes creation fail at successive depths and checks each time that everything done up to that
// point is undone, with an error code that fits the failing step.
TEST_F(PrinterDcTest, AFailingEnableStepLeavesNothingLoaded) {
  struct Case {
    std::vector<pt::SpoolerDataValue> data;
    DWORD error;
  };
  const Case cases[] = {
      {{Dword(u"Fail", INDEX_DrvEnablePDEV)}, ERROR_NOT_ENOUGH_MEMORY},
      {{Dword(u"Fail", INDEX_DrvEnableSurface)}, ERROR_NOT_ENOUGH_MEMORY},
      {{Dword(u"FailEvent", DOCUMENTEVENT_CREATEDCPRE)}, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    Configure(c.data);
    // The last error is cleared first, so the code compared below must have been set by this
    // creation and not by an earlier case.
    SetLastError(0);
    EXPECT_EQ(Create(), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(pt::ModuleUseCount(u"kestdcgr.dll"), 0u);
    EXPECT_EQ(pt::ModuleUseCount(u"kestdcui.dll"), 0u);
    // This is checked inside the loop as well as in TearDown, so a leak is pinned to the case that
    // caused it.
    EXPECT_EQ(pt::LiveEngineObjectCount(), objects_);
  }
  // A device mode the driver handed out is freed even when no DC came of it.
  Configure({Dword(u"Fail", INDEX_DrvEnableSurface)});
  Log();
  EXPECT_EQ(Create(), nullptr);
  const std::vector<std::string> log = Log();
  ASSERT_FALSE(log.empty());
  // With no DC created, the POST event still comes, with a null DC and the pointer the driver
  // handed out. It must be the last line, because the driver has no other place where it frees
  // that copy.
  EXPECT_EQ(log.back(), "ui DrvDocumentEvent 2 nohdc freed");
  // Failures of the layer's own steps.
  for (const char* step : {"OpenPrinterW", "LoadLibraryW", "CreateDCW"}) {
    Configure({});
    // Makes the first call of the named function fail. The failure is cleared inside the loop, so
    // it cannot carry over into the next step's Configure and Create.
    pt::FailNthCall(step, 1);
    EXPECT_EQ(Create(), nullptr) << step;
    pt::ClearFailures();
    EXPECT_EQ(pt::ModuleUseCount(u"kestdcgr.dll"), 0u) << step;
  }
}

// Draws the same kind of rectangle under three mapping modes and compares the device points the
// driver sees, then does so with a clip region of two rectangles.
TEST_F(PrinterDcTest, MappingModesAndClipsReachTheDriverInDevicePoints) {
  struct Case {
    const char* name;
    int mode;
    SIZE window;
    SIZE viewport;
    RECT rect;
    const char* expected;
  };
  // 300 dpi: 1 mm is 300 / 25.4 device pixels; MM_LOMETRIC's y grows upwards.
  const Case cases[] = {
      {"MM_TEXT", MM_TEXT, {1, 1}, {1, 1}, {10, 20, 110, 70}, "(10,20) (110,20) (110,70) (10,70)"},
      {"MM_LOMETRIC", MM_LOMETRIC, {1, 1}, {1, 1}, {254, -254, 508, -508}, "(300,300) (600,300) (600,600) (300,600)"},
      {"MM_ANISOTROPIC", MM_ANISOTROPIC, {100, 100}, {300, 150}, {10, 20, 110, 70},
       "(30,30) (330,30) (330,105) (30,105)"},
  };
  HDC dc = Create(300);
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(Start(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  // Without a pen a rectangle is a single fill call, which the checks for exactly one log line
  // depend on.
  SelectObject(dc, GetStockObject(NULL_PEN));
  for (const Case& c : cases) {
    SetMapMode(dc, c.mode);
    // The extents count for MM_ANISOTROPIC alone; the other two modes have fixed scales and ignore
    // both calls, so their rows carry placeholder extents of 1 by 1.
    SetWindowExtEx(dc, c.window.cx, c.window.cy, nullptr);
    SetViewportExtEx(dc, c.viewport.cx, c.viewport.cy, nullptr);
    Log();
    ASSERT_TRUE(Rectangle(dc, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom)) << c.name;
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 1u) << c.name;
    EXPECT_EQ(log[0], std::string("gr DrvFillPath ") + c.expected + " close color=0xFFFFFF clip=trivial") << c.name;
  }
  // Two rectangles of a region reach the driver as a complex clip.
  SetMapMode(dc, MM_TEXT);
  // The two squares are apart, so their union cannot be one rectangle and has to arrive as a
  // complex clip that lists both. Clip regions are in device units whatever the mapping mode.
  HRGN a = CreateRectRgn(0, 0, 50, 50), b = CreateRectRgn(100, 100, 150, 120);
  CombineRgn(a, a, b, RGN_OR);
  SelectClipRgn(dc, a);
  Log();
  Rectangle(dc, 0, 0, 200, 200);
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("clip=complex(0,0)-(50,50)(100,100)-(150,120)"), std::string::npos) << log[0];
  // A null region removes the clip. SelectClipRgn works on a copy, so the two region objects still
  // belong to the test and are deleted here.
  SelectClipRgn(dc, nullptr);
  DeleteObject(a);
  DeleteObject(b);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
}

// The spacing array replaces the font's own widths, which makes the positions exact: 100, then 100
// + 40 = 140, then 140 + 25 = 165. The last entry, 60, would only move what follows the "c".
// Baseline alignment keeps y at 200 whatever the font's ascent.
TEST_F(PrinterDcTest, SpacingArrayGivesTheGlyphPositions) {
  HDC dc = Create(300);
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(Start(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  SetTextAlign(dc, TA_BASELINE);
  const INT dx[3] = {40, 25, 60};
  Log();
  ASSERT_TRUE(ExtTextOutW(dc, 100, 200, 0, nullptr, TEXT("abc"), 3, dx));
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("gr DrvTextOut truetype \"abc\" (100,200) (140,200) (165,200) color=0x000000", 0), 0u)
      << log[0];
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
}

// Limits the driver to two hooks, so lines and text have to be drawn by the engine on the driver's
// bitmap. It is checked twice: by the engine calls made, and by the pixels found on the page.
TEST_F(PrinterDcTest, TheEngineDrawsWhatTheDriverDoesNotHook) {
  // No path or text hooks: the engine draws on the driver's bitmap surface,
  // whose non-white pixels the fixture lists when it sends the page.
  Configure({Dword(u"Hooks", HOOK_BITBLT | HOOK_COPYBITS), Dword(u"DumpInk", 1)});
  HDC dc = Create(100);
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(Start(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  HPEN red = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(dc, red);
  // Both records are emptied here, so the single-entry comparisons below see only the line and the
  // letter.
  pt::TakeEngineCalls();
  Log();
  MoveToEx(dc, 10, 5, nullptr);
  ASSERT_TRUE(LineTo(dc, 14, 5));
  EXPECT_EQ(pt::TakeEngineCalls(), std::vector<std::string>{"EngStrokePath"});
  ASSERT_TRUE(TextOutW(dc, 40, 40, TEXT("I"), 1));
  EXPECT_EQ(pt::TakeEngineCalls(), std::vector<std::string>{"EngTextOut glyphs=1"});
  EXPECT_TRUE(Log().empty()) << "the driver drew what it does not hook";
  SelectObject(dc, old);
  DeleteObject(red);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  ASSERT_TRUE(DeleteDC(dc));
  const std::vector<BYTE> bytes = pt::SpoolerJobs(kPrinter).at(0).Bytes();
  const std::string page(bytes.begin(), bytes.end());
  // The line's five pixels, both ends included, in red.
  const std::string line = "ink (10,5)=0xFF0000\nink (11,5)=0xFF0000\nink (12,5)=0xFF0000\n"
                           "ink (13,5)=0xFF0000\nink (14,5)=0xFF0000\n";
  // The line must open the page's output: its pixels lie on row 5, above the text placed at y 40.
  // They are listed from left to right.
  EXPECT_EQ(page.rfind(line, 0), 0u) << page.substr(0, 200);
  // The glyph's black pixels lie below and right of the text's top-left corner.
  std::size_t glyphPixels = 0;
  // Counts the black pixels by their colour text. The red line cannot be counted by mistake, since
  // its entries end in 0xFF0000.
  for (std::size_t at = page.find("=0x000000"); at != std::string::npos; at = page.find("=0x000000", at + 1))
    ++glyphPixels;
  EXPECT_GT(glyphPixels, 3u);
  // The text starts at x 40, so a pixel in column 39 would mean that the glyph was placed too far
  // left.
  EXPECT_EQ(page.find("ink (39,"), std::string::npos);
}

// Bad input has to be refused with ERROR_INVALID_PARAMETER before a driver sees it. Memory just
// past a buffer is marked unreadable, so code that trusts a claimed size is caught when it reads
// too far.
TEST_F(PrinterDcTest, BadInputFailsWithInvalidParameter) {
  // A device mode whose size is not one a device mode has, or whose private part runs past the block.
  std::vector<BYTE> dm = DevMode(300);
  reinterpret_cast<DEVMODEW*>(dm.data())->dmSize = 12;
  SetLastError(0);
  EXPECT_EQ(CreateDCW(nullptr, kPrinter, nullptr, reinterpret_cast<const DEVMODEW*>(dm.data())), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  dm = DevMode(300);
  // The header claims 4096 private bytes, but the block ends after the public part; the mark
  // covers exactly the range the claim adds.
  reinterpret_cast<DEVMODEW*>(dm.data())->dmDriverExtra = 4096;
  pt::MarkBadPointer(dm.data() + dm.size(), 4096);
  SetLastError(0);
  EXPECT_EQ(CreateDCW(nullptr, kPrinter, nullptr, reinterpret_cast<const DEVMODEW*>(dm.data())), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(Log().empty()) << "a driver saw a bad device mode";
  pt::ClearBadPointers();

  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  // A document name without a terminator before unreadable memory.
  std::vector<WCHAR> name(8, u'x');
  pt::MarkBadPointer(name.data() + name.size(), 64);
  DOCINFOW info{sizeof(DOCINFOW), name.data(), nullptr, nullptr, 0};
  SetLastError(0);
  EXPECT_LE(StartDocW(dc, &info), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(pt::SpoolerJobs(kPrinter).empty());
  // The same DC can still start a document after the refused name, so the failed StartDocW left no
  // half-open document on it.
  ASSERT_GT(Start(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  // A picture header claiming more rows than its bits hold.
  BITMAPINFO bmi{};
  bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 100, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  // The header claims 100 rows of 4 pixels, the buffer holds 2. The missing 98 rows of 4 pixels at
  // 4 bytes each, 1568 bytes, are marked unreadable.
  std::vector<DWORD> bits(4 * 2);
  pt::MarkBadPointer(bits.data() + bits.size(), 4 * 98 * 4);
  Log();
  SetLastError(0);
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 100, 0, 0, 4, 100, bits.data(), &bmi, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(Log().empty()) << "the driver saw a bad picture";
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
}

// The printer DC's own record: the events with their answers and the
// escapes with their sizes and the renderer's answer, in order, handed out
// once; a driver's page printed while ENDDOCPRE is handled sits indented
// under it; an escape its event refuses never reaches the renderer.
TEST_F(PrinterDcTest, TheRecordListsEventsAndEscapesInOrderWithNestedOnesIndented) {
  // With this value the user-interface driver prints a page of its own on the DC while it handles
  // ENDDOCPRE, which is what produces the nested entries further down.
  Configure({Dword(u"PageAtEnd", 1)});
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  // Taking the record empties it, so these two creation entries do not come up again in the
  // comparisons that follow. The 1 is DOCUMENTEVENT_SUCCESS.
  EXPECT_EQ(pt::TakePrinterDcRecord(dc), (std::vector<std::string>{"CREATEDCPRE -> 1", "CREATEDCPOST -> 1"}));
  ASSERT_GT(Start(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  const char input[3] = {1, 2, 3};
  char output[8] = {};
  // Three input bytes are short enough to be written out in hex. For the output only the buffer's
  // size, 8, is recorded, not its contents.
  EXPECT_EQ(ExtEscape(dc, 0x5100, 3, input, sizeof output, output), 1);
  // A longer input is recorded by its hash: bytes 0 to 19.
  char counted[20];
  for (int i = 0; i < 20; ++i) counted[i] = static_cast<char>(i);
  EXPECT_EQ(ExtEscape(dc, 0x5101, sizeof counted, counted, 0, nullptr), 1);
  ASSERT_GT(EndPage(dc), 0);
  EXPECT_EQ(pt::TakePrinterDcRecord(dc),
            (std::vector<std::string>{"STARTDOCPRE -> 1", "STARTDOCPOST -> 1", "STARTPAGE -> 1",
                                      "ExtEscape 0x5100 in=3:010203 out=8 -> 1",
                                      "ExtEscape 0x5101 in=20:fnv=783B3501 out=0 -> 1", "ENDPAGE -> 1"}));
  EXPECT_TRUE(pt::TakePrinterDcRecord(dc).empty()) << "taken once";
  ASSERT_GT(EndDoc(dc), 0);
  // ENDDOCPRE is listed ahead of the calls made inside it, although its answer is known only after
  // they return. The input 454E is the two characters 'E' and 'N' the driver sends with its own
  // escape.
  EXPECT_EQ(pt::TakePrinterDcRecord(dc),
            (std::vector<std::string>{"ENDDOCPRE -> 1", "  STARTPAGE -> 1", "  ExtEscape 0x5200 in=2:454E out=0 -> 1",
                                      "  ENDPAGE -> 1", "ENDDOCPOST -> 1"}));
  ASSERT_TRUE(DeleteDC(dc));
  const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs(kPrinter);
  ASSERT_EQ(jobs.size(), 1u);
  const std::vector<BYTE> bytes = jobs[0].Bytes();
  // One page comes from the test and one from the driver, so the page printed during ENDDOCPRE
  // went into the same job before it ended.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "page\npage\n") << "the driver's page was printed";

  Configure({Dword(u"FailEvent", DOCUMENTEVENT_ESCAPE)});
  dc = Create();
  ASSERT_NE(dc, nullptr);
  pt::TakePrinterDcRecord(dc);
  Log();
  // The user-interface driver answers event 11 with failure, so ExtEscape returns -1 and the log
  // has no DrvEscape line. No document is open here; the event is sent for an escape outside a job
  // too.
  EXPECT_EQ(ExtEscape(dc, 0x5100, 3, input, 0, nullptr), -1);
  EXPECT_EQ(pt::TakePrinterDcRecord(dc), (std::vector<std::string>{"ExtEscape 0x5100 in=3:010203 out=0 refused by the event"}));
  for (const std::string& line : Log()) EXPECT_EQ(line.find("DrvEscape"), std::string::npos) << line;
  ASSERT_TRUE(DeleteDC(dc));

  // Other device contexts have no such record.
  HDC memory = CreateCompatibleDC(nullptr);
  HDC recording = pt::CreateRecordingDC();
  // Asking a memory DC, a recording DC or a null handle gives an empty list and not an error, so a
  // caller need not check the kind of DC first.
  EXPECT_TRUE(pt::TakePrinterDcRecord(memory).empty());
  EXPECT_TRUE(pt::TakePrinterDcRecord(recording).empty());
  EXPECT_TRUE(pt::TakePrinterDcRecord(nullptr).empty());
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_TRUE(pt::FinishRecordingDC(recording).empty());
}

// A DC printing for long without being taken keeps the first lines and
// counts the rest.
TEST_F(PrinterDcTest, AFullRecordKeepsItsFirstLinesAndCountsTheRest) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  pt::TakePrinterDcRecord(dc);
  // Must equal the number of lines the DC's record keeps. Two escapes more than that are sent, so
  // the result has 100000 escape lines plus one closing line that counts the 2 left out.
  constexpr int kKept = 100000;
  for (int i = 0; i < kKept + 2; ++i) ExtEscape(dc, 0x5100, 0, nullptr, 0, nullptr);
  // The escapes also filled the debug log; this discards its lines, which are not compared here.
  Log();
  const std::vector<std::string> record = pt::TakePrinterDcRecord(dc);
  ASSERT_EQ(record.size(), static_cast<std::size_t>(kKept) + 1);
  EXPECT_EQ(record[kKept - 1], "ExtEscape 0x5100 in=0 out=0 -> 1");
  EXPECT_EQ(record[kKept], "(2 more lines not kept)");
  // A new escape after the take is stored as a normal line, so both the lines and the count of
  // dropped ones start again from nothing.
  ExtEscape(dc, 0x5100, 0, nullptr, 0, nullptr);
  EXPECT_EQ(pt::TakePrinterDcRecord(dc), (std::vector<std::string>{"ExtEscape 0x5100 in=0 out=0 -> 1"}))
      << "a take empties the record";
  ASSERT_TRUE(DeleteDC(dc));
  Log();
}

// An information context has the driver's full capabilities but refuses StartDoc, and no job
// appears in the spooler.
TEST_F(PrinterDcTest, InformationContextAnswersCapsButPrintsNothing) {
  HDC ic = CreateICW(nullptr, kPrinter, nullptr, nullptr);
  ASSERT_NE(ic, nullptr);
  EXPECT_EQ(GetDeviceCaps(ic, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 300);  // the fixture's own device mode
  // At 300 dpi a width of 8.5 inches is 300 * 17 / 2 = 2550 pixels. The unprintable margin of 75
  // on each side leaves 2550 - 2 * 75 = 2400, the printable width checked below.
  EXPECT_EQ(GetDeviceCaps(ic, PHYSICALWIDTH), 300 * 17 / 2);
  EXPECT_EQ(GetDeviceCaps(ic, PHYSICALOFFSETX), 75);
  EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 2400);
  EXPECT_EQ(GetDeviceCaps(ic, BITSPIXEL), 24);
  EXPECT_LE(Start(ic), 0);
  EXPECT_TRUE(pt::SpoolerJobs(kPrinter).empty());
  EXPECT_TRUE(DeleteDC(ic));
}

// Goes through the spooler functions that need no DC but still ask the user-interface driver:
// document properties, device capabilities and the event for a new printer.
TEST_F(PrinterDcTest, TheSpoolerAsksTheUserInterfaceDriver) {
  // DocumentPropertiesW: the size query, then a copy that merges the caller's orientation.
  WCHAR name[64];
  lstrcpyW(name, kPrinter);
  // Mode 0 asks for the size only. The answer has to include the driver's 16 private bytes,
  // otherwise the buffer made from it would be too small for the copy that follows.
  const LONG size = DocumentPropertiesW(nullptr, nullptr, name, nullptr, nullptr, 0);
  EXPECT_EQ(size, static_cast<LONG>(sizeof(DEVMODEW) + 16));
  std::vector<BYTE> out(static_cast<std::size_t>(size));
  DEVMODEW in{};
  in.dmSize = sizeof in;
  in.dmFields = DM_ORIENTATION;
  in.dmOrientation = 2;
  // The driver answers 1, which is also IDOK. It starts from orientation 1 and takes the caller's
  // 2 because DM_IN_BUFFER is given and dmFields declares the orientation.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name, reinterpret_cast<PDEVMODEW>(out.data()), &in,
                                DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  const auto* merged = reinterpret_cast<const DEVMODEW*>(out.data());
  EXPECT_EQ(merged->dmOrientation, 2);
  EXPECT_EQ(merged->dmDriverExtra, 16);
  // The second mode 0 line comes from the copy call, which asks for the size again before it
  // copies. Mode 10 is DM_IN_BUFFER (8) plus DM_OUT_BUFFER (2).
  EXPECT_EQ(Log(), (std::vector<std::string>{"ui DrvDocumentPropertySheets nosheet mode=0",
                                             "ui DrvDocumentPropertySheets nosheet mode=0",
                                             "ui DrvDocumentPropertySheets nosheet mode=10"}));
  // A bad input device mode never reaches the driver.
  in.dmSize = 3;
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name, reinterpret_cast<PDEVMODEW>(out.data()), &in,
                                DM_IN_BUFFER | DM_OUT_BUFFER),
            -1);
  EXPECT_TRUE(Log().empty());

  // DeviceCapabilitiesW(DC_PAPERS): the count first, then the list.
  EXPECT_EQ(DeviceCapabilitiesW(kPrinter, nullptr, DC_PAPERS, nullptr, nullptr), 2);
  // The driver writes both entries without being told the buffer's length, so the array must hold
  // at least the count the first call returned.
  WORD papers[2] = {0, 0};
  EXPECT_EQ(DeviceCapabilitiesW(kPrinter, nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(papers), nullptr), 2);
  EXPECT_EQ(papers[0], 1);
  EXPECT_EQ(papers[1], 9);
  // For DC_BINS the driver itself answers -1, since it knows papers only; the next call gives -1
  // because no printer has that name.
  EXPECT_EQ(DeviceCapabilitiesW(kPrinter, nullptr, DC_BINS, nullptr, nullptr), -1);
  EXPECT_EQ(DeviceCapabilitiesW(TEXT("Nowhere"), nullptr, DC_PAPERS, nullptr, nullptr), -1);
  Log();

  // AddPrinterW: the driver hears PRINTER_EVENT_INITIALIZE before the caller has the handle.
  WCHAR added[] = TEXT("Kest Added");
  WCHAR port[] = TEXT("LPT1:");
  WCHAR driver[] = TEXT("Kest DC Driver");
  PRINTER_INFO_2W info{};
  info.pPrinterName = added;
  info.pPortName = port;
  info.pDriverName = driver;
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(h, nullptr);
  // Event 3 is PRINTER_EVENT_INITIALIZE. The log is read before the second, refused AddPrinterW,
  // so exactly one event is expected here.
  EXPECT_EQ(Log(), (std::vector<std::string>{"ui DrvPrinterEvent 3 Kest Added flags=0"}));
  EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_ALREADY_EXISTS));
  ClosePrinter(h);
}

// Names an output file in DOCINFOW, so the job's bytes end in that file. SetUp resets the file
// system, so the file can only come from this job.
TEST_F(PrinterDcTest, AJobOnAFilePortEndsInItsFile) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  DOCINFOW info{sizeof(DOCINFOW), TEXT("To file"), TEXT("C:\\job.prn"), nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  ASSERT_TRUE(DeleteDC(dc));
  HANDLE file = CreateFileW(TEXT("C:\\job.prn"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char bytes[16] = {};
  DWORD read = 0;
  ReadFile(file, bytes, sizeof bytes, &read, nullptr);
  CloseHandle(file);
  // The string is built with the count that was read, so it would show missing or extra bytes and
  // does not depend on a terminator in the buffer.
  EXPECT_EQ(std::string(bytes, read), "page\n");
}

// Sets a printer-data value of the fixture printer while its DCs are open.
void SetPrinterValue(const WCHAR* name, DWORD value) {
  // Open DCs notice the change because the fixture drivers look their values up when a call
  // arrives. An ASSERT here ends only this helper, not the test that called it.
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, &rights));
  // SetPrinterDataW takes a writable name, so a copy is passed in place of the caller's literal.
  std::basic_string<WCHAR> copy(name);
  EXPECT_EQ(SetPrinterDataW(printer, copy.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&value), sizeof value),
            static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(printer);
}

// Changes the device mode between two pages of one job and checks that the job carries on with the
// new resolution.
TEST_F(PrinterDcTest, ResetDcBetweenPagesMovesTheJobToANewDevice) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(Start(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  Log();
  // The user-interface driver halves the caller's quality of 400.
  const std::vector<BYTE> dm = DevMode(400);
  ASSERT_EQ(ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(dm.data())), dc);
  // The new device is fully enabled before DrvResetPDEV passes the state over from the old one,
  // and the old one is disabled only then. The 200 dpi is half of the 400 asked for. Nothing ends
  // or restarts the document.
  const std::vector<std::string> expected = {
      "ui DrvDocumentEvent 3 hdc handed-out", "gr DrvEnablePDEV dpi=200", "gr DrvCompletePDEV",
      "gr DrvEnableSurface",                  "gr DrvResetPDEV dpi=300->200", "gr DrvDisableSurface",
      "gr DrvDisablePDEV",                    "ui DrvDocumentEvent 4 hdc freed",
  };
  EXPECT_EQ(Log(), expected);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 200);
  // At 200 dpi the width of 8.5 inches is 1700 pixels, less two margins of a quarter inch or 50
  // pixels each: 1600.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1600);
  // The next page is drawn on the new device, with a fixed mapping mode at its resolution.
  SetMapMode(dc, MM_LOENGLISH);
  SelectObject(dc, GetStockObject(NULL_PEN));
  ASSERT_GT(StartPage(dc), 0);
  // MM_LOENGLISH counts in hundredths of an inch with y growing upwards, so at 200 dpi 100 becomes
  // 200 pixels, -100 becomes 200 and -150 becomes 300. At the old 300 dpi the first corner would
  // have been (300,300).
  ASSERT_TRUE(Rectangle(dc, 100, -100, 200, -150));
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  const std::vector<std::string> log = Log();
  // The first entry is event 6 for the page, then come DrvStartPage and the fill, so three entries
  // are needed before the indexing below.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[1], "gr DrvStartPage");
  EXPECT_EQ(log[2], "gr DrvFillPath (200,200) (400,200) (400,300) (200,300) close color=0xFFFFFF clip=trivial");
  const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs(kPrinter);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].ended);
  const std::vector<BYTE> bytes = jobs[0].Bytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "page\npage\n");
  ASSERT_TRUE(DeleteDC(dc));
}

// Breaks ResetDCW at four successive steps. Each time it must return null, undo what it had built
// of the new device, and leave the open document on the old one.
TEST_F(PrinterDcTest, AFailedResetKeepsTheOldDevice) {
  struct Case {
    const char* name;
    const WCHAR* value;
    DWORD number;
    std::vector<std::string> expected;
  };
  // The start shared by the cases that get past the event: the driver hands out its device mode
  // and the new device is tried at 200 dpi.
  const std::vector<std::string> enable = {"ui DrvDocumentEvent 3 hdc handed-out", "gr DrvEnablePDEV dpi=200"};
  // The later the failure, the more is undone: nothing built, then the device alone, then surface
  // and device. In each case after the first, event 4 frees the handed-out mode. When RESETDCPRE
  // itself fails, the driver hands nothing out, so no event 4 is expected.
  const Case cases[] = {
      {"RESETDCPRE", TEXT("FailEvent"), DOCUMENTEVENT_RESETDCPRE, {"ui DrvDocumentEvent 3 hdc -> -1"}},
      {"DrvEnablePDEV", TEXT("Fail"), INDEX_DrvEnablePDEV,
       {enable[0], enable[1], "ui DrvDocumentEvent 4 hdc freed"}},
      {"DrvEnableSurface", TEXT("Fail"), INDEX_DrvEnableSurface,
       {enable[0], enable[1], "gr DrvCompletePDEV", "gr DrvEnableSurface", "gr DrvDisablePDEV",
        "ui DrvDocumentEvent 4 hdc freed"}},
      {"DrvResetPDEV", TEXT("Fail"), INDEX_DrvResetPDEV,
       {enable[0], enable[1], "gr DrvCompletePDEV", "gr DrvEnableSurface", "gr DrvResetPDEV dpi=300->200 -> FALSE",
        "gr DrvDisableSurface", "gr DrvDisablePDEV", "ui DrvDocumentEvent 4 hdc freed"}},
  };
  const std::vector<BYTE> dm = DevMode(400);
  for (const Case& c : cases) {
    Configure({});
    HDC dc = Create();
    ASSERT_NE(dc, nullptr) << c.name;
    ASSERT_GT(Start(dc), 0) << c.name;
    // The failure is set only once the document is open. With it in place from the start, the
    // enable steps would already fail in Create.
    SetPrinterValue(c.value, c.number);
    Log();
    EXPECT_EQ(ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(dm.data())), nullptr) << c.name;
    EXPECT_EQ(Log(), c.expected) << c.name;
    // The document goes on on the old device.
    SetPrinterValue(c.value, 0xFFFF);  // names no call and no event
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300) << c.name;
    EXPECT_GT(StartPage(dc), 0) << c.name;
    EXPECT_GT(EndPage(dc), 0) << c.name;
    EXPECT_GT(EndDoc(dc), 0) << c.name;
    EXPECT_TRUE(DeleteDC(dc)) << c.name;
    // Five bytes are one "page\n": the page printed after the failed reset reached the job.
    EXPECT_EQ(pt::SpoolerJobs(kPrinter).at(0).Bytes().size(), 5u) << c.name;
  }
}

// Checks the calls ResetDCW must refuse, then the one case where it changes what a DC can do: an
// information context that becomes able to print.
TEST_F(PrinterDcTest, ResetDcRefusesBadCallsAndMakesAnInformationContextPrint) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(Start(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  Log();
  // Inside a page, without a device mode, with a device mode of a wrong size: nothing reaches a driver.
  const std::vector<BYTE> good = DevMode(400);
  std::vector<BYTE> bad = DevMode(400);
  reinterpret_cast<DEVMODEW*>(bad.data())->dmSize = 7;
  SetLastError(0);
  // The device mode is good here, so the refusal is due to the open page alone. The same DC is
  // then tried between pages with a null and with a malformed mode.
  EXPECT_EQ(ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(good.data())), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_GT(EndPage(dc), 0);
  // EndPage logged lines of its own; dropping them lets the empty-log check below speak for the
  // two refused resets only.
  Log();
  for (const DEVMODEW* mode : {static_cast<const DEVMODEW*>(nullptr), reinterpret_cast<const DEVMODEW*>(bad.data())}) {
    SetLastError(0);
    EXPECT_EQ(ResetDCW(dc, mode), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_TRUE(Log().empty());
  ASSERT_GT(EndDoc(dc), 0);
  ASSERT_TRUE(DeleteDC(dc));
  // A display DC is no printer DC.
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(ResetDCW(screen, reinterpret_cast<const DEVMODEW*>(good.data())), nullptr);
  ReleaseDC(nullptr, screen);

  HDC ic = CreateICW(nullptr, kPrinter, nullptr, nullptr);
  ASSERT_NE(ic, nullptr);
  EXPECT_LE(Start(ic), 0);
  // Reset returns the same handle. StartDoc failed on it just before and works afterwards, so the
  // reset turned the information context into a printing DC.
  ASSERT_EQ(ResetDCW(ic, reinterpret_cast<const DEVMODEW*>(good.data())), ic);
  ASSERT_GT(Start(ic), 0);
  ASSERT_GT(StartPage(ic), 0);
  ASSERT_GT(EndPage(ic), 0);
  ASSERT_GT(EndDoc(ic), 0);
  EXPECT_TRUE(DeleteDC(ic));
  // One job belongs to the first DC and one to the former information context; the refused starts
  // and resets added none.
  EXPECT_EQ(pt::SpoolerJobs(kPrinter).size(), 2u);
}

// A memory DC holding a picture of one row: a 32-bit DIB section, or a
// monochrome device bitmap when `mono` gives its bits.
class MemoryPicture {
 public:
  // The height of -1 makes the DIB top-down, and with 32 bits a pixel the row has no padding, so
  // the values can be copied straight in. A value reads 0x00RRGGBB.
  explicit MemoryPicture(const std::vector<DWORD>& pixels) : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), static_cast<LONG>(pixels.size()), -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::copy(pixels.begin(), pixels.end(), static_cast<DWORD*>(bits));
    old_ = SelectObject(dc_, bitmap_);
  }
  // A monochrome row is padded to a whole WORD, and its first byte, the low one here, holds the
  // leftmost pixels from the top bit down. So 0x40, binary 01000000, gives a 0 pixel followed by a
  // 1 pixel.
  MemoryPicture(int width, BYTE mono) : dc_(CreateCompatibleDC(nullptr)) {
    const WORD row[1] = {mono};
    bitmap_ = CreateBitmap(width, 1, 1, 1, row);
    old_ = SelectObject(dc_, bitmap_);
  }
  // The old bitmap goes back first, because a bitmap cannot be deleted while it is selected into a
  // DC. Skipping this would leak the object and trip the count in TearDown.
  ~MemoryPicture() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// Sends each kind of blit to a driver that hooks them and compares the call and the operation code
// it receives, then tries sources that must be refused.
TEST_F(PrinterDcTest, BlitsFromMemoryDcsReachTheDriverWithTheirOperation) {
  HDC dc = Create(300);
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(Start(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  MemoryPicture picture(std::vector<DWORD>{0x00FF0000, 0x0000FF00});
  MemoryPicture mono(2, 0x40);  // a 0 bit, then a 1 bit
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, red);
  // Text and background colour matter only for the monochrome case, where the first pixel, a 0
  // bit, has to come out blue as 0x0000FF.
  SetTextColor(dc, RGB(0, 0, 255));
  SetBkColor(dc, RGB(0, 255, 0));
  const HDC src = picture.dc();
  struct Case {
    const char* name;
    std::function<BOOL()> call;
    const char* expected;
  };
  // The four-digit rop4 is the operation's code written twice: SRCINVERT is 0x66, so 0x6666. A
  // brush is listed only where the operation uses one. The mirrored stretch starts at x 9 with
  // width -4, so it covers 5 to 9. For MERGECOPY the source is reported from (0,0) although the
  // call reads from column 1.
  const Case cases[] = {
      {"BitBlt SRCCOPY", [&] { return BitBlt(dc, 5, 6, 2, 1, src, 0, 0, SRCCOPY); },
       "gr DrvCopyBits (5,6)-(7,7) first=0xFF0000 clip=trivial"},
      {"BitBlt SRCINVERT", [&] { return BitBlt(dc, 5, 6, 2, 1, src, 0, 0, SRCINVERT); },
       "gr DrvBitBlt (5,6)-(7,7) rop4=0x6666 from (0,0) xlate clip=trivial"},
      {"BitBlt MERGECOPY", [&] { return BitBlt(dc, 5, 6, 1, 1, src, 1, 0, MERGECOPY); },
       "gr DrvBitBlt (5,6)-(6,7) rop4=0xC0C0 from (0,0) brush=0xFF0000 xlate clip=trivial"},
      {"mirrored StretchBlt SRCCOPY", [&] { return StretchBlt(dc, 9, 6, -4, 2, src, 0, 0, 2, 1, SRCCOPY); },
       "gr DrvStretchBlt (5,6)-(9,8) from (2,1) clip=trivial"},
      {"StretchBlt SRCAND", [&] { return StretchBlt(dc, 5, 6, 4, 2, src, 0, 0, 2, 1, SRCAND); },
       "gr DrvStretchBltROP (5,6)-(9,8) from (2,1) rop4=0x8888 clip=trivial"},
      {"PatBlt PATCOPY", [&] { return PatBlt(dc, 1, 2, 3, 4, PATCOPY); },
       "gr DrvBitBlt (1,2)-(4,6) rop4=0xF0F0 brush=0xFF0000 clip=trivial"},
      {"PatBlt DSTINVERT", [&] { return PatBlt(dc, 1, 2, 3, 4, DSTINVERT); },
       "gr DrvBitBlt (1,2)-(4,6) rop4=0x5555 clip=trivial"},
      {"StretchDIBits SRCINVERT",
       [&] {
         BITMAPINFO bmi{};
         bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
         const DWORD pixels[2] = {0x00112233, 0x00445566};
         return StretchDIBits(dc, 5, 6, 2, 1, 0, 0, 2, 1, pixels, &bmi, DIB_RGB_COLORS, SRCINVERT) == 1;
       },
       "gr DrvBitBlt (5,6)-(7,7) rop4=0x6666 from (0,0) xlate clip=trivial"},
      // A band of the lower row of a bottom-up DIB of two rows: the caller's
      // bits hold scan line 0 only.
      {"SetDIBitsToDevice band",
       [&] {
         BITMAPINFO bmi{};
         bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
         const DWORD lower[2] = {0x00ABCDEF, 0x00445566};
         return SetDIBitsToDevice(dc, 5, 6, 2, 2, 0, 0, 0, 1, lower, &bmi, DIB_RGB_COLORS) == 1;
       },
       "gr DrvCopyBits (5,7)-(7,8) first=0xABCDEF clip=trivial"},
      // A monochrome bitmap's 0 bits print in the DC's text colour.
      {"monochrome BitBlt", [&] { return BitBlt(dc, 5, 6, 2, 1, mono.dc(), 0, 0, SRCCOPY); },
       "gr DrvCopyBits (5,6)-(7,7) first=0x0000FF clip=trivial"},
  };
  for (const Case& c : cases) {
    Log();
    EXPECT_TRUE(c.call()) << c.name;
    EXPECT_EQ(Log(), std::vector<std::string>{c.expected}) << c.name;
  }
  // A source that is no DC with pixels, one outside its bitmap, a PatBlt that reads a source.
  struct Bad {
    const char* name;
    std::function<BOOL()> call;
    DWORD error;
  };
  // The picture is 2 pixels wide, so a width of 3 reads outside it. SRCCOPY needs a source, which
  // PatBlt does not have. The printer DC cannot serve as its own source.
  const Bad bad[] = {
      {"no source", [&] { return BitBlt(dc, 0, 0, 2, 1, nullptr, 0, 0, SRCCOPY); }, ERROR_INVALID_HANDLE},
      {"printer source", [&] { return BitBlt(dc, 0, 0, 2, 1, dc, 0, 0, SRCCOPY); }, ERROR_INVALID_HANDLE},
      {"outside the bitmap", [&] { return BitBlt(dc, 0, 0, 3, 1, src, 0, 0, SRCCOPY); }, ERROR_INVALID_PARAMETER},
      {"PatBlt SRCCOPY", [&] { return PatBlt(dc, 0, 0, 3, 1, SRCCOPY); }, ERROR_INVALID_PARAMETER},
  };
  Log();
  for (const Bad& b : bad) {
    SetLastError(0);
    EXPECT_FALSE(b.call()) << b.name;
    EXPECT_EQ(GetLastError(), b.error) << b.name;
  }
  // Checked once after all four calls: none of them may have reached the driver.
  EXPECT_TRUE(Log().empty());
  SelectObject(dc, oldBrush);
  DeleteObject(red);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
}

// Runs the same three blits on a driver without the hook and on one that has it but answers FALSE.
// The engine must give the same pixels in both cases.
TEST_F(PrinterDcTest, TheEngineBlitsWhatTheDriverDoesNotHookOrRefuses) {
  struct Case {
    const char* name;
    DWORD hooks;
    DWORD fail;
    std::vector<std::string> driver;
  };
  // The number 0xFFFF matches no rendering call, so nothing fails in the first case. In the
  // second, the stretch reaches DrvBitBlt already widened to (30,5)-(34,6), as this driver has no
  // stretch hook.
  const Case cases[] = {
      {"not hooked", HOOK_COPYBITS, 0xFFFF, {}},
      {"refused",
       HOOK_COPYBITS | HOOK_BITBLT,
       INDEX_DrvBitBlt,
       {"gr DrvBitBlt (10,5)-(12,6) rop4=0x6666 from (0,0) xlate clip=trivial -> FALSE",
        "gr DrvBitBlt (20,5)-(22,6) rop4=0xF0F0 brush=0xFF0000 clip=trivial -> FALSE",
        "gr DrvBitBlt (30,5)-(34,6) rop4=0x8888 from (0,0) xlate clip=trivial -> FALSE"}},
  };
  for (const Case& c : cases) {
    Configure({Dword(u"Hooks", c.hooks), Dword(u"Fail", c.fail), Dword(u"DumpInk", 1)});
    HDC dc = Create(100);
    ASSERT_NE(dc, nullptr) << c.name;
    ASSERT_GT(Start(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    MemoryPicture picture(std::vector<DWORD>{0x00FF0000, 0x0000FF00});
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, red);
    Log();
    pt::TakeEngineCalls();
    // Over white paper: the inverse of each colour, the brush, and the picture stretched twice as wide.
    EXPECT_TRUE(BitBlt(dc, 10, 5, 2, 1, picture.dc(), 0, 0, SRCINVERT)) << c.name;
    EXPECT_TRUE(PatBlt(dc, 20, 5, 2, 1, PATCOPY)) << c.name;
    EXPECT_TRUE(StretchBlt(dc, 30, 5, 4, 1, picture.dc(), 0, 0, 2, 1, SRCAND)) << c.name;
    EXPECT_EQ(Log(), c.driver) << c.name;
    std::size_t engineBlits = 0;
    // Adds one for each entry that begins with EngBitBlt and passes over other engine calls, so
    // the total is the number of blits the engine did itself.
    for (const std::string& call : pt::TakeEngineCalls()) engineBlits += call.rfind("EngBitBlt", 0) == 0;
    EXPECT_EQ(engineBlits, 3u) << c.name;
    SelectObject(dc, oldBrush);
    DeleteObject(red);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    ASSERT_TRUE(DeleteDC(dc));
    const std::vector<BYTE> bytes = pt::SpoolerJobs(kPrinter).at(0).Bytes();
    // On white paper SRCINVERT turns red 0xFF0000 into 0x00FFFF and green 0x00FF00 into 0xFF00FF.
    // SRCAND with white leaves a colour as it is, so the stretched picture gives two red and two
    // green pixels.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "ink (10,5)=0x00FFFF\nink (11,5)=0xFF00FF\nink (20,5)=0xFF0000\nink (21,5)=0xFF0000\n"
              "ink (30,5)=0xFF0000\nink (31,5)=0xFF0000\nink (32,5)=0x00FF00\nink (33,5)=0x00FF00\npage\n")
        << c.name;
  }
}

// First checks how a shape with both outline and fill is split up according to the driver's hooks,
// then how hatched and pattern brushes are realized.
TEST_F(PrinterDcTest, OutlinedShapesAndPatternBrushesReachTheDriverAsItHooksThem) {
  // A driver that takes strokes and fills in one call gets both at once; one
  // that refuses it gets the fill and the stroke apart.
  const DWORD hooks = HOOK_BITBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_COPYBITS |
                      HOOK_STROKEANDFILLPATH;
  // This is the pen's path, one pixel short on the right and at the bottom. The combined call uses
  // it for the fill too, while the separate fill after a refusal goes to the full (110,70).
  const std::string outline = " (10,20) (109,20) (109,69) (10,69) close";
  struct Case {
    const char* name;
    DWORD fail;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"hooked", 0xFFFF, {"gr DrvStrokeAndFillPath" + outline + " stroke=0x000000 fill=0xFFFFFF cosmetic clip=trivial"}},
      {"refused",
       INDEX_DrvStrokeAndFillPath,
       {"gr DrvStrokeAndFillPath" + outline + " stroke=0x000000 fill=0xFFFFFF cosmetic clip=trivial -> FALSE",
        "gr DrvFillPath (10,20) (110,20) (110,70) (10,70) close color=0xFFFFFF clip=trivial",
        "gr DrvStrokePath" + outline + " color=0x000000 cosmetic clip=trivial"}},
  };
  for (const Case& c : cases) {
    Configure({Dword(u"Hooks", hooks), Dword(u"Fail", c.fail)});
    HDC dc = Create(300);
    ASSERT_NE(dc, nullptr);
    ASSERT_GT(Start(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    Log();
    ASSERT_TRUE(Rectangle(dc, 10, 20, 110, 70)) << c.name;
    EXPECT_EQ(Log(), c.expected) << c.name;
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
  }

  // Hatched and pattern brushes are realized by the driver when it asks for them.
  Configure({});
  HDC dc = Create(300);
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(Start(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  SelectObject(dc, GetStockObject(NULL_PEN));
  SetBkColor(dc, RGB(0, 0, 255));
  const WORD rows[2] = {0x4000, 0x8000};  // 0 1 / 1 0: text colour, then background colour
  HBITMAP pattern = CreateBitmap(2, 2, 1, 1, rows);
  struct Brush {
    const char* name;
    HBRUSH brush;
    std::vector<std::string> expected;
  };
  // The brushes are made with the table and deleted one by one in the loop. The 6 logged for the
  // pattern lies past the stock hatch styles, which are numbered 0 to 5. Its first pixel is a 0
  // bit and takes the default text colour, black.
  const Brush brushes[] = {
      {"hatch", CreateHatchBrush(HS_CROSS, RGB(255, 0, 0)),
       // The cross's corner pixel is the DC's background colour.
       {"gr DrvRealizeBrush hatch=" + std::to_string(HS_CROSS) + " 8x8 first=0x0000FF",
        "gr DrvFillPath (0,0) (4,0) (4,4) (0,4) close color=pattern(0x0000FF) clip=trivial"}},
      {"pattern", CreatePatternBrush(pattern),
       {"gr DrvRealizeBrush hatch=6 2x2 first=0x000000",
        "gr DrvFillPath (0,0) (4,0) (4,4) (0,4) close color=pattern(0x000000) clip=trivial"}},
  };
  for (const Brush& b : brushes) {
    HGDIOBJ old = SelectObject(dc, b.brush);
    Log();
    ASSERT_TRUE(Rectangle(dc, 0, 0, 4, 4)) << b.name;
    EXPECT_EQ(Log(), b.expected) << b.name;
    // The old brush is selected back before the deletion, since a brush still selected into a DC
    // cannot be deleted.
    SelectObject(dc, old);
    DeleteObject(b.brush);
  }
  DeleteObject(pattern);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
}

// With only HOOK_COPYBITS set, the engine paints the pattern itself, once through PatBlt and once
// through a filled Rectangle. Both must tile it alike.
TEST_F(PrinterDcTest, TheEnginePaintsPatternBrushesWhereTheDriverDoesNot) {
  Configure({Dword(u"Hooks", HOOK_COPYBITS), Dword(u"DumpInk", 1)});
  HDC dc = Create(100);
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(Start(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  // A pattern of two pixels, red and green, tiled from the brush origin.
  BITMAPINFO bmi{};
  bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP pattern = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  static_cast<DWORD*>(bits)[0] = 0x00FF0000;
  static_cast<DWORD*>(bits)[1] = 0x0000FF00;
  HBRUSH brush = CreatePatternBrush(pattern);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  // Tiles are counted from the brush origin and not from the shape's corner. With a tile 2 pixels
  // wide, even columns are red and odd ones green, so 10, 11, 12 and 20, 21, 22 both give red,
  // green, red.
  ASSERT_TRUE(PatBlt(dc, 10, 5, 3, 1, PATCOPY));
  ASSERT_TRUE(Rectangle(dc, 20, 7, 23, 8));
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  DeleteObject(pattern);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  ASSERT_TRUE(DeleteDC(dc));
  const std::vector<BYTE> bytes = pt::SpoolerJobs(kPrinter).at(0).Bytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "ink (10,5)=0xFF0000\nink (11,5)=0x00FF00\nink (12,5)=0xFF0000\n"
            "ink (20,7)=0xFF0000\nink (21,7)=0x00FF00\nink (22,7)=0xFF0000\npage\n");
}

// Returning FALSE from an abort procedure tells GDI to cancel the job.
BOOL CALLBACK StopPrinting(HDC, int) {
  return FALSE;
}

// Two DCs print on the same printer at once, and only one has an abort procedure. This shows that
// the procedure belongs to its DC and does not touch the other job.
TEST_F(PrinterDcTest, AnAbortProcedureStopsItsOwnJobOnly) {
  HDC stopped = Create();
  HDC other = Create();
  ASSERT_NE(stopped, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_GT(SetAbortProc(stopped, StopPrinting), 0);
  ASSERT_GT(Start(stopped, TEXT("Stopped")), 0);
  ASSERT_GT(Start(other, TEXT("Other")), 0);
  ASSERT_GT(StartPage(stopped), 0);
  ASSERT_GT(StartPage(other), 0);
  // The stopped job ends here with SP_APPABORT, so the test calls no EndDoc for it and only
  // deletes the DC.
  EXPECT_EQ(EndPage(stopped), SP_APPABORT);
  EXPECT_GT(EndPage(other), 0);
  EXPECT_GT(EndDoc(other), 0);
  const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs(kPrinter);
  ASSERT_EQ(jobs.size(), 2u);
  // Jobs are listed in the order they were started, so index 0 is the one with the abort
  // procedure.
  EXPECT_TRUE(jobs[0].aborted);
  EXPECT_FALSE(jobs[1].aborted);
  EXPECT_TRUE(DeleteDC(stopped));
  EXPECT_TRUE(DeleteDC(other));
}

// A printer DC with a started document and page; the test draws, then ends it.
class PrinterPageTest : public PrinterDcTest {
 protected:
  // Returns null only if the DC could not be made; a failed document or page is not reported here.
  // The opening lines are dropped from the log, so a test sees just its own drawing.
  HDC Open(short quality = 300) {
    dc_ = Create(quality);
    if (dc_ != nullptr && Start(dc_) > 0) StartPage(dc_);
    Log();
    return dc_;
  }
  // The DC has to be closed before the base class runs, because that compares the DC and module
  // counts. Ending a page or document that is already over does no harm here, as the results are
  // ignored.
  void TearDown() override {
    if (dc_ != nullptr) {
      EndPage(dc_);
      EndDoc(dc_);
      DeleteDC(dc_);
    }
    PrinterDcTest::TearDown();
  }
  // Owned by the fixture and deleted in TearDown. A test that deletes it itself must set it to
  // null, or it would be deleted twice.
  HDC dc_ = nullptr;
};

// Follows a path through its life: figures are gathered without drawing, one call draws them all,
// and the path is then gone. Calls made in the wrong state fail with ERROR_CAN_NOT_COMPLETE.
TEST_F(PrinterPageTest, APathBracketCollectsFiguresThatOneCallDraws) {
  HDC dc = Open();
  ASSERT_NE(dc, nullptr);
  ASSERT_TRUE(BeginPath(dc));
  MoveToEx(dc, 10, 10, nullptr);
  LineTo(dc, 50, 10);
  LineTo(dc, 50, 40);
  ASSERT_TRUE(CloseFigure(dc));
  Rectangle(dc, 60, 60, 80, 70);
  // An open figure from a new position, then Béziers that go on with it.
  MoveToEx(dc, 100, 100, nullptr);
  LineTo(dc, 120, 100);
  const POINT curve[3] = {{130, 100}, {140, 110}, {140, 120}};
  // PolyBezierTo starts at the current position, the (120,100) that LineTo left, so the curve goes
  // on with the open figure and starts no new one.
  ASSERT_TRUE(PolyBezierTo(dc, curve, 3));
  EXPECT_TRUE(Log().empty()) << "a shape in a path bracket reached the driver";
  // The path cannot be used while its bracket is open.
  SetLastError(0);
  EXPECT_FALSE(StrokePath(dc));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CAN_NOT_COMPLETE));
  ASSERT_TRUE(EndPath(dc));
  // One call becomes a fill and a stroke, as the fixture's default hooks do not include the
  // combined call. Both list all three figures in the order they were added.
  ASSERT_TRUE(StrokeAndFillPath(dc));
  const std::string figures = " (10,10) (50,10) (50,40) close | (60,60) (79,60) (79,69) (60,69) close | (100,100) (120,100)"
                              " beziers (130,100) (140,110) (140,120)";
  // The fill closes the open figure; the stroke leaves it open.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "gr DrvFillPath" + figures + " close color=0xFFFFFF clip=trivial",
                       "gr DrvStrokePath" + figures + " color=0x000000 cosmetic clip=trivial"}));
  // A used path is gone; CloseFigure and EndPath need an open bracket.
  SetLastError(0);
  EXPECT_FALSE(FillPath(dc));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CAN_NOT_COMPLETE));
  EXPECT_FALSE(CloseFigure(dc));
  EXPECT_FALSE(EndPath(dc));
  // AbortPath drops a path; a new bracket drops the old one.
  BeginPath(dc);
  Rectangle(dc, 0, 0, 5, 5);
  EndPath(dc);
  ASSERT_TRUE(AbortPath(dc));
  EXPECT_FALSE(StrokePath(dc));
  BeginPath(dc);
  Rectangle(dc, 0, 0, 5, 5);
  // Starting a second bracket discards the 5 by 5 square, so the fill below shows only the 3 by 3
  // one. In a path a Rectangle adds the pen's outline, hence the corner at (2,2) and not (3,3).
  BeginPath(dc);
  Rectangle(dc, 0, 0, 3, 3);
  EndPath(dc);
  ASSERT_TRUE(FillPath(dc));
  EXPECT_EQ(Log(), std::vector<std::string>{"gr DrvFillPath (0,0) (2,0) (2,2) (0,2) close color=0xFFFFFF clip=trivial"});
}

// Checks the curves the driver gets for rounded corners and Béziers, the current position
// afterwards, and the point counts that must be refused.
TEST_F(PrinterPageTest, RoundRectanglesAndBeziersReachTheDriverAsCurves) {
  HDC dc = Open();
  ASSERT_NE(dc, nullptr);
  // A corner ellipse of 20 by 20 means a radius of 10, and the control points lie about 5.5 from
  // the arc's ends: 10 - 5.5 is logged as 4, 90 + 5.5 as 96, 50 + 5.5 as 56. Fill and stroke share
  // this outline, unlike those of a plain Rectangle.
  ASSERT_TRUE(RoundRect(dc, 0, 0, 100, 60, 20, 20));
  // Edges and quarter arcs from the top edge's right end, counter-clockwise on the page.
  const std::string outline = " (90,0) (10,0) beziers (4,0) (0,4) (0,10) (0,50) beziers (0,56) (4,60) (10,60)"
                              " (90,60) beziers (96,60) (100,56) (100,50) (100,10) beziers (100,4) (96,0) (90,0) close";
  EXPECT_EQ(Log(), (std::vector<std::string>{"gr DrvFillPath" + outline + " color=0xFFFFFF clip=trivial",
                                             "gr DrvStrokePath" + outline + " color=0x000000 cosmetic clip=trivial"}));
  const POINT curve[4] = {{0, 0}, {10, 20}, {30, 20}, {40, 0}};
  ASSERT_TRUE(PolyBezier(dc, curve, 4));
  MoveToEx(dc, 5, 5, nullptr);
  // The first point is skipped because the current position, (5,5), takes its place as the curve's
  // start.
  ASSERT_TRUE(PolyBezierTo(dc, curve + 1, 3));
  // PolyBezierTo moves the current position to its last point.
  POINT position{};
  // MoveToEx hands back the position it replaces, which is used here only to read it.
  MoveToEx(dc, 0, 0, &position);
  EXPECT_EQ(position.x, 40);
  EXPECT_EQ(position.y, 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "gr DrvStrokePath beziers (0,0) (10,20) (30,20) (40,0) color=0x000000 cosmetic clip=trivial",
                       "gr DrvStrokePath beziers (5,5) (10,20) (30,20) (40,0) color=0x000000 cosmetic clip=trivial"}));
  // A point count that is no whole number of curves.
  struct Bad {
    const char* name;
    BOOL (*call)(HDC, const POINT*, DWORD);
    DWORD count;
  };
  // PolyBezier needs a start point and three points a curve, so 4, 7 and so on; PolyBezierTo needs
  // a multiple of three. The counts lie on both sides of a valid one, so neither too few nor too
  // many passes.
  const Bad bad[] = {{"PolyBezier 3", PolyBezier, 3}, {"PolyBezier 5", PolyBezier, 5}, {"PolyBezierTo 2", PolyBezierTo, 2},
                     {"PolyBezierTo 4", PolyBezierTo, 4}};
  for (const Bad& b : bad) {
    SetLastError(0);
    EXPECT_FALSE(b.call(dc, curve, b.count)) << b.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << b.name;
  }
  EXPECT_TRUE(Log().empty());
  // Other DCs have no round rectangles or paths.
  HDC memory = CreateCompatibleDC(nullptr);
  SetLastError(0);
  EXPECT_FALSE(RoundRect(memory, 0, 0, 10, 10, 2, 2));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_FALSE(BeginPath(memory));
  DeleteDC(memory);
}

// A pen wider than one pixel is logged as geometric with its width, whereas the default pen of the
// other tests is logged as cosmetic.
TEST_F(PrinterPageTest, AWidePenReachesTheDriverWithItsTransform) {
  HDC dc = Open();
  ASSERT_NE(dc, nullptr);
  HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 0, 255));
  HGDIOBJ old = SelectObject(dc, wide);
  const POINT line[2] = {{0, 0}, {10, 0}};
  ASSERT_TRUE(Polyline(dc, line, 2));
  // Its width is in world units, so the transform comes with it: the
  // identity, as the DC has mapped the points already.
  EXPECT_EQ(Log(), std::vector<std::string>{
                       "gr DrvStrokePath (0,0) (10,0) color=0x0000FF geometric width=5 xform=identity clip=trivial"});
  SelectObject(dc, old);
  DeleteObject(wide);
}

// Turns a path into a clip region in three combining modes and reads the result from the clip of
// one large rectangle drawn afterwards.
TEST_F(PrinterPageTest, SelectClipPathClipsToTheFiguresInside) {
  HDC dc = Open();
  ASSERT_NE(dc, nullptr);
  SelectObject(dc, GetStockObject(NULL_PEN));
  // An L of two rectangles (their outlines, as the pen would draw them).
  const auto makeL = [dc] {
    BeginPath(dc);
    Rectangle(dc, 10, 10, 30, 20);
    Rectangle(dc, 10, 20, 20, 40);
    EndPath(dc);
  };
  struct Case {
    const char* name;
    RECT before;  // IntersectClipRect first; empty for none
    int mode;
    const char* clip;
  };
  // The L is (10,10)-(29,19) and (10,20)-(19,39). For RGN_DIFF it is cut out of (0,0)-(30,30) in
  // bands: rows 0 to 10 whole, 10 to 19 left and right of the upper bar, 19 to 20 whole as the two
  // parts leave a gap there, and 20 to 30 on both sides of the stem.
  const Case cases[] = {
      {"copy", {0, 0, 0, 0}, RGN_COPY, " clip=complex(10,10)-(29,19)(10,20)-(19,39)"},
      {"and", {0, 0, 15, 100}, RGN_AND, " clip=complex(10,10)-(15,19)(10,20)-(15,39)"},
      {"diff", {0, 0, 30, 30}, RGN_DIFF, " clip=complex(0,0)-(30,10)(0,10)-(10,19)(29,10)-(30,19)(0,19)-(30,20)"
                                          "(0,20)-(10,30)(19,20)-(30,30)"},
  };
  for (const Case& c : cases) {
    // Each case starts without a clip, as the one before it left its own. The path is built anew
    // too, since SelectClipPath uses it up.
    SelectClipRgn(dc, nullptr);
    if (c.before.right > 0) IntersectClipRect(dc, c.before.left, c.before.top, c.before.right, c.before.bottom);
    makeL();
    ASSERT_TRUE(SelectClipPath(dc, c.mode)) << c.name;
    Log();
    Rectangle(dc, 0, 0, 200, 200);
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 1u) << c.name;
    EXPECT_EQ(log[0], std::string("gr DrvFillPath (0,0) (200,0) (200,200) (0,200) close color=0xFFFFFF") + c.clip)
        << c.name;
  }
  // The path is used up; a bad mode changes nothing.
  SetLastError(0);
  EXPECT_FALSE(SelectClipPath(dc, RGN_COPY));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CAN_NOT_COMPLETE));
  makeL();
  // Zero is no region mode. The refusal must come before the path is taken, which the FillPath
  // that follows proves.
  EXPECT_FALSE(SelectClipPath(dc, 0));
  EXPECT_TRUE(FillPath(dc)) << "a refused SelectClipPath kept the path";
  SelectClipRgn(dc, nullptr);
}

// The families EnumFontFamiliesExW gives a DC, with their font types.
std::vector<std::pair<std::u16string, DWORD>> FamiliesOf(HDC dc, const WCHAR* name) {
  // DEFAULT_CHARSET with an empty name lists the families, with a name just the matching faces.
  // The name is cut to leave room for the terminator, which the zeroed structure supplies.
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  for (std::size_t i = 0; name[i] != 0 && i + 1 < LF_FACESIZE; ++i) lf.lfFaceName[i] = name[i];
  std::vector<std::pair<std::u16string, DWORD>> out;
  EnumFontFamiliesExW(
      dc, &lf,
      [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM param) -> int {
        // The callback cannot capture, so the output vector travels through the LPARAM. Returning
        // 1 keeps the enumeration going; 0 would end it.
        reinterpret_cast<std::vector<std::pair<std::u16string, DWORD>>*>(param)->push_back(
            {std::u16string(reinterpret_cast<const char16_t*>(font->lfFaceName)), type});
        return 1;
      },
      reinterpret_cast<LPARAM>(&out), 0);
  return out;
}

// The printer's own face has to be listed first, be found whatever the case of its name, and stay
// unknown to a screen DC.
TEST_F(PrinterPageTest, DeviceFontsAreEnumeratedAndSelectedByName) {
  HDC dc = Open();
  ASSERT_NE(dc, nullptr);
  const auto all = FamiliesOf(dc, TEXT(""));
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0], (std::pair<std::u16string, DWORD>{u"Kest Mono", DEVICE_FONTTYPE}));
  EXPECT_GT(all.size(), 1u) << "the TrueType families are missing";
  EXPECT_EQ(FamiliesOf(dc, TEXT("kest mono")),
            (std::vector<std::pair<std::u16string, DWORD>>{{u"Kest Mono", DEVICE_FONTTYPE}}));
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_TRUE(FamiliesOf(memory, TEXT("Kest Mono")).empty()) << "a screen DC lists the printer's face";
  DeleteDC(memory);
  // Widths come from the driver: "i" is half as wide as the others.
  SetTextAlign(dc, TA_BASELINE);
  struct Case {
    const char* name;
    int height;
    const char* expected;
  };
  // A negative height is the em, a positive one the cell. At em 50 a character is 30 wide and "i"
  // 15, so the positions are 100, 130 and 145. A cell of 100 doubles that to 60 and 30: 100, 160,
  // 190.
  const Case cases[] = {
      {"em 50", -50, "gr DrvTextOut device face=1 first=0x1068 \"hi!\" (100,200) (130,200) (145,200) color=0x000000"},
      {"cell 100", 100, "gr DrvTextOut device face=1 first=0x1068 \"hi!\" (100,200) (160,200) (190,200) color=0x000000"},
  };
  for (const Case& c : cases) {
    HFONT font = CreateFontW(c.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, TEXT("Kest Mono"));
    HGDIOBJ old = SelectObject(dc, font);
    ASSERT_TRUE(TextOutW(dc, 100, 200, TEXT("hi!"), 3)) << c.name;
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 1u) << c.name;
    EXPECT_EQ(log[0].rfind(c.expected, 0), 0u) << log[0];
    SelectObject(dc, old);
    DeleteObject(font);
  }
}

// Text a program draws without selecting a font prints in the device's
// default font where the driver names one (at the height it gave, in device
// pixels, whatever the mapping); a font the program selects replaces it,
// and selecting the stock font again brings it back. A driver that names no
// default font leaves the system font, a TrueType face.
TEST_F(PrinterPageTest, TheDcsOwnFontIsTheDevicesDefaultFont) {
  struct Case {
    const char* name;
    DWORD height;  // the driver's default font, 0 for none
    const char* ownFont;
  };
  const Case cases[] = {
      {"em 50", 50, "gr DrvTextOut device face=1 first=0x1068 \"hi!\" (100,200) (130,200) (145,200) color=0x000000"},
      {"em 100", 100, "gr DrvTextOut device face=1 first=0x1068 \"hi!\" (100,200) (160,200) (190,200) color=0x000000"},
      {"no default font", 0, "gr DrvTextOut truetype \"hi!\" (100,200) "},
  };
  for (const Case& c : cases) {
    Configure(c.height != 0 ? std::vector<pt::SpoolerDataValue>{Dword(u"DefaultFontHeight", c.height)}
                            : std::vector<pt::SpoolerDataValue>{});
    HDC dc = Open();
    ASSERT_NE(dc, nullptr) << c.name;
    SetTextAlign(dc, TA_BASELINE);
    // The window is twice the viewport, so the logical point (200,400) is the device point
    // (100,200). If the default font were scaled as well, its advances would be halved, which the
    // expected positions rule out.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 2, 2, nullptr);
    SetViewportExtEx(dc, 1, 1, nullptr);
    const auto text = [&] {
      EXPECT_TRUE(TextOutW(dc, 200, 400, TEXT("hi!"), 3)) << c.name;
      const std::vector<std::string> log = Log();
      // An unexpected number of lines comes back as text, so the comparison fails with a readable
      // message and does not index an empty log.
      return log.size() == 1 ? log[0] : "(" + std::to_string(log.size()) + " lines)";
    };
    const std::string own = text();
    EXPECT_EQ(own.rfind(c.ownFont, 0), 0u) << c.name << ": " << own;
    HFONT trueType = CreateFontW(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, TEXT("DejaVu Sans"));
    HGDIOBJ old = SelectObject(dc, trueType);
    const std::string selected = text();
    EXPECT_EQ(selected.rfind("gr DrvTextOut truetype \"hi!\" (100,200) ", 0), 0u) << c.name << ": " << selected;
    SelectObject(dc, old);
    DeleteObject(trueType);
    // Selecting the original font again must give exactly the first line, positions included, and
    // not just a face of the same kind.
    EXPECT_EQ(text(), own) << c.name;
    EndPage(dc_);
    EndDoc(dc_);
    DeleteDC(dc_);
    // The test closes the DC in each round because the next one reconfigures the spooler and opens
    // another. Clearing the pointer keeps TearDown from closing the last one a second time.
    dc_ = nullptr;
  }
}

// Checks alignment, line breaks, wrapping and the prefix character by exact positions, which the
// fixed widths of the device face make possible.
TEST_F(PrinterPageTest, DrawTextLaysOutLinesInTheDcsFont) {
  HDC dc = Open();
  ASSERT_NE(dc, nullptr);
  HFONT font = CreateFontW(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, TEXT("Kest Mono"));
  HGDIOBJ old = SelectObject(dc, font);
  // Characters are 30 pixels wide ("i" 15), lines 50 high with the baseline 40 below their top.
  struct Case {
    const char* name;
    const WCHAR* text;
    UINT format;
    std::vector<std::string> runs;  // each run's text and positions
  };
  // The box is 300 wide. "ii" takes 30, so centring starts it at 100 + 135 = 235; "ab" takes 60
  // and starts at 400 - 60 = 340, with its line top at 250 and baseline at 290. Ten letters "b"
  // fill the 300 exactly and still fit on one line.
  const Case cases[] = {
      {"centred", TEXT("ii"), DT_CENTER | DT_SINGLELINE, {"\"ii\" (235,140) (250,140)"}},
      {"bottom right", TEXT("ab"), DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, {"\"ab\" (340,290) (370,290)"}},
      {"two lines", TEXT("a\r\nbb"), 0, {"\"a\" (100,140)", "\"bb\" (100,190) (130,190)"}},
      {"wrapped", TEXT("aaa bbbbbbbbbb"), DT_WORDBREAK, {"\"aaa\" (100,140) (130,140) (160,140)",
                                                      "\"bbbbbbbbbb\" (100,190) (130,190) (160,190) (190,190) (220,190) "
                                                      "(250,190) (280,190) (310,190) (340,190) (370,190)"}},
      {"prefix", TEXT("&ab"), DT_SINGLELINE, {"\"ab\" (100,140) (130,140)"}},
  };
  for (const Case& c : cases) {
    RECT box{100, 100, 400, 300};
    EXPECT_GT(DrawTextW(dc, c.text, -1, &box, c.format), 0) << c.name;
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), c.runs.size()) << c.name;
    for (std::size_t i = 0; i < log.size(); ++i) {
      const std::string prefix = "gr DrvTextOut device face=1 ";
      EXPECT_EQ(log[i].rfind(prefix, 0), 0u) << log[i];
      // Compares from the first quote on, over the length of the expected run, and so leaves out
      // the glyph number before it and the colour after it.
      EXPECT_EQ(log[i].substr(log[i].find('"'), c.runs[i].size()), c.runs[i]) << c.name;
      EXPECT_NE(log[i].find("clip=rect(100,100)-(400,300)"), std::string::npos) << log[i];
    }
  }
  // DT_CALCRECT measures without drawing.
  RECT box{100, 100, 101, 101};
  // The height returned is two lines of 50. The box keeps its corner and grows to the longest
  // line, 100 + 3 * 30 = 190, and down to 200, although it began only one pixel wide.
  EXPECT_EQ(DrawTextW(dc, TEXT("a\nbbb"), -1, &box, DT_CALCRECT), 100);
  EXPECT_EQ(box.right, 190);
  EXPECT_EQ(box.bottom, 200);
  EXPECT_TRUE(Log().empty());
  SelectObject(dc, old);
  DeleteObject(font);
  // A TrueType face is laid out as well.
  RECT wide{10, 10, 500, 500};
  EXPECT_GT(DrawTextW(dc, TEXT("Hi"), 2, &wide, DT_SINGLELINE), 0);
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("gr DrvTextOut truetype \"Hi\" (10,", 0), 0u) << log[0];
}

// The measures a printer DC answers for one of the printer's own faces are
// those its text is laid out by: a line of DrawTextW is as high as the
// font's cell, and its baseline as far below the top as the ascent. A
// TrueType face keeps the catalogue's measures.
TEST_F(PrinterPageTest, TextMeasuresOfADeviceFaceAreThoseItsTextIsLaidOutBy) {
  HDC dc = Open();
  ASSERT_NE(dc, nullptr);
  HFONT font = CreateFontW(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, TEXT("Kest Mono"));
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  RECT line{0, 0, 0, 0};
  ASSERT_GT(DrawTextW(dc, TEXT("abi"), 3, &line, DT_CALCRECT | DT_SINGLELINE), 0);
  // The line height comes from DT_CALCRECT on an empty rectangle, so it is the layout's own
  // figure: 50, made of ascent 40 and descent 10.
  EXPECT_EQ(tm.tmHeight, line.bottom - line.top);
  EXPECT_EQ(tm.tmAscent, 40);
  EXPECT_EQ(tm.tmDescent, 10);
  EXPECT_EQ(tm.tmAveCharWidth, 30);  // "i" alone is narrower
  EXPECT_EQ(tm.tmMaxCharWidth, 30);
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, TEXT("abi"), 3, &extent));
  EXPECT_EQ(extent.cx, line.right - line.left);
  // Two characters of 30 and an "i" of 15 make 75, so the extent adds up the real widths and not
  // three times the average of 30.
  EXPECT_EQ(extent.cx, 75);
  EXPECT_EQ(extent.cy, tm.tmHeight);
  // TA_TOP text at y 100 has its baseline the ascent below.
  ASSERT_TRUE(TextOutW(dc, 100, 100, TEXT("a"), 1));
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("(100," + std::to_string(100 + tm.tmAscent) + ")"), std::string::npos) << log[0];
  // Logical units follow the mapping: with a window twice the viewport, a
  // logical unit is half a device pixel, so the same font measures twice.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 2, 2, nullptr);
  SetViewportExtEx(dc, 1, 1, nullptr);
  // Under this mapping -100 logical units are 50 device pixels, the size used above. The device
  // font is therefore the same, and its measures come back doubled: 100 high, ascent 80, average
  // width 60.
  HFONT small = CreateFontW(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, TEXT("Kest Mono"));
  HGDIOBJ big = SelectObject(dc, small);
  TEXTMETRICW scaled{};
  ASSERT_TRUE(GetTextMetricsW(dc, &scaled));
  EXPECT_EQ(scaled.tmHeight, 2 * tm.tmHeight);
  EXPECT_EQ(scaled.tmAscent, 2 * tm.tmAscent);
  EXPECT_EQ(scaled.tmAveCharWidth, 2 * tm.tmAveCharWidth);
  SelectObject(dc, big);
  DeleteObject(small);
  // The mapping goes back to MM_TEXT before the TrueType comparison, since the memory DC uses that
  // mode and the heights would otherwise differ by the scale.
  SetMapMode(dc, MM_TEXT);
  SelectObject(dc, old);
  DeleteObject(font);
  // A TrueType face answers as on a screen DC.
  HFONT trueType = CreateFontW(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, TEXT("DejaVu Sans"));
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ oldPrinter = SelectObject(dc, trueType);
  HGDIOBJ oldMemory = SelectObject(memory, trueType);
  TEXTMETRICW onPrinter{}, onScreen{};
  EXPECT_TRUE(GetTextMetricsW(dc, &onPrinter));
  EXPECT_TRUE(GetTextMetricsW(memory, &onScreen));
  EXPECT_EQ(onPrinter.tmHeight, onScreen.tmHeight);
  EXPECT_EQ(onPrinter.tmAscent, onScreen.tmAscent);
  SelectObject(memory, oldMemory);
  SelectObject(dc, oldPrinter);
  DeleteDC(memory);
  DeleteObject(trueType);
}

// Follows the printer through connection, settings, driver upgrade and deletion, and checks after
// each step what the user-interface driver was told.
TEST_F(PrinterDcTest, TheSpoolerTellsTheDriverOfConnectionsUpgradesDeviceModesAndDeletion) {
  // Connections name the printer through this machine, by printer or share name.
  WCHAR connection[] = TEXT("\\\\KESTHOST\\Kest DC Printer");
  ASSERT_TRUE(AddPrinterConnectionW(connection));
  EXPECT_EQ(Log(), std::vector<std::string>{"ui DrvPrinterEvent 1 \\\\KESTHOST\\Kest DC Printer flags=0"});
  WCHAR elsewhere[] = TEXT("\\\\OTHERHOST\\Kest DC Printer");
  WCHAR unknown[] = TEXT("\\\\KESTHOST\\No Such Printer");
  // A foreign host with a known printer name, and this host with an unknown one, are both refused
  // with the same error.
  for (WCHAR* name : {elsewhere, unknown}) {
    SetLastError(0);
    EXPECT_FALSE(AddPrinterConnectionW(name));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  }
  ASSERT_TRUE(DeletePrinterConnectionW(connection));
  EXPECT_EQ(Log(), std::vector<std::string>{"ui DrvPrinterEvent 2 \\\\KESTHOST\\Kest DC Printer flags=0"});
  // The connection is already gone, so removing it again fails.
  EXPECT_FALSE(DeletePrinterConnectionW(connection));

  // A default device mode set on the printer is stored in the driver's own form.
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  WCHAR name[] = TEXT("Kest DC Printer");
  ASSERT_TRUE(OpenPrinterW(name, &printer, &admin));
  std::vector<BYTE> given = DevMode(600);
  PRINTER_INFO_2W info{};
  info.pDevMode = reinterpret_cast<DEVMODEW*>(given.data());
  ASSERT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0));
  // Conversion takes two calls: with size 0 the driver answers ERROR_INSUFFICIENT_BUFFER and the
  // size it needs, and the second call brings a buffer of that size, the public part plus 16.
  EXPECT_EQ(Log(), (std::vector<std::string>{"ui DrvConvertDevMode Kest DC Printer mode=1 size=0",
                                             "ui DrvConvertDevMode Kest DC Printer mode=1 size=" +
                                                 std::to_string(sizeof(DEVMODEW) + 16)}));
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> stored(needed);
  ASSERT_TRUE(GetPrinterW(printer, 2, stored.data(), needed, &needed));
  const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_2W*>(stored.data())->pDevMode;
  ASSERT_NE(dm, nullptr);
  EXPECT_EQ(dm->dmDriverExtra, 16);
  EXPECT_EQ(dm->dmPrintQuality, 600);
  // The last of the 16 private bytes is checked, so the whole block was stored and not only the
  // public part. The value 0x5A is what DrvConvertDevMode fills in.
  EXPECT_EQ(reinterpret_cast<const BYTE*>(dm)[dm->dmSize + 15], 0x5A);
  // A block that is no device mode is refused before the driver sees it.
  reinterpret_cast<DEVMODEW*>(given.data())->dmSize = 7;
  SetLastError(0);
  EXPECT_FALSE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(Log().empty());

  // Installing the driver again upgrades its printers; a new driver upgrades none.
  WCHAR driverName[] = TEXT("Kest DC Driver"), otherName[] = TEXT("Kest Other Driver");
  WCHAR renderer[] = TEXT("kestdcgr.dll"), data[] = TEXT("kestdc.xrs"), ui[] = TEXT("kestdcui.dll");
  DRIVER_INFO_2W driver{3, driverName, nullptr, renderer, data, ui};
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&driver)));
  EXPECT_EQ(Log(), std::vector<std::string>{"ui DrvUpgradePrinter 1 Kest DC Printer"});
  // Only the name changes. No printer uses the new driver, so the empty log shows that upgrades go
  // by driver name and not by the files.
  driver.pName = otherName;
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&driver)));
  EXPECT_TRUE(Log().empty());
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 1, reinterpret_cast<LPBYTE>(&driver)));

  // Deleting needs the right to administer; the driver hears of it first.
  HANDLE user = nullptr;
  // Opening without defaults gives a handle that lacks the right to administer, so the refusal
  // comes from the handle's rights; the administrator's handle deletes the same printer below.
  ASSERT_TRUE(OpenPrinterW(name, &user, nullptr));
  SetLastError(0);
  EXPECT_FALSE(DeletePrinter(user));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ClosePrinter(user);
  ASSERT_TRUE(DeletePrinter(printer));
  EXPECT_EQ(Log(), std::vector<std::string>{"ui DrvPrinterEvent 4 Kest DC Printer flags=0"});
  // The handle outlives the printer it named and must still be closed, or TearDown would count it
  // as leaked.
  ClosePrinter(printer);
  HANDLE gone = nullptr;
  EXPECT_FALSE(OpenPrinterW(name, &gone, nullptr));
}

// A renderer standing in for a kernel-mode driver: it says so when asked.
BOOL APIENTRY KernelModeQuery(DWORD, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
  *pcbNeeded = sizeof(DWORD);
  // Answers the query with 0, meaning not user mode. The size is reported above in any case, so a
  // caller may ask for it first with no buffer.
  if (pBuffer != nullptr && cbBuf >= sizeof(DWORD)) *static_cast<DWORD*>(pBuffer) = 0;
  return TRUE;
}

// Set only if the enable function below runs. Nothing sets it back, so it stays false for the test
// only as long as nothing else calls that function.
bool g_kernelModeEnabled = false;
BOOL APIENTRY KernelModeEnable(ULONG, ULONG, DRVENABLEDATA*) {
  g_kernelModeEnabled = true;
  return FALSE;
}

// Puts in a renderer that says it is not user mode. Creation must stop at that answer with
// ERROR_KM_DRIVER_BLOCKED and must not call DrvEnableDriver.
TEST_F(PrinterDcTest, AKernelModeRendererIsNeverEnabled) {
  pt::FakeModule renderer;
  renderer.exports["DrvQueryDriverInfo"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(KernelModeQuery));
  renderer.exports["DrvEnableDriver"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(KernelModeEnable));
  pt::RegisterFakeModule(u"kestdckm.dll", renderer);
  pt::SpoolerDescription world = FixtureWorld(u"LPT1:");
  // Only the renderer is replaced; the rest of the printer's description stays that of the
  // fixture, so the refusal can come from nothing else.
  world.drivers[0].driverPath = u"kestdckm.dll";
  pt::ConfigureSpooler(world);
  SetLastError(0);
  EXPECT_EQ(CreateDCW(nullptr, kPrinter, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_KM_DRIVER_BLOCKED));
  EXPECT_FALSE(g_kernelModeEnabled);
  // The module was loaded to ask it, so its use count has to be back at zero before it is
  // unregistered on the next line.
  EXPECT_EQ(pt::ModuleUseCount(u"kestdckm.dll"), 0u);
  pt::UnregisterFakeModule(u"kestdckm.dll");
  Log();
}

}  // namespace
