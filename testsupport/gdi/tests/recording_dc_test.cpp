// The recording device context keeps print-time drawing readable, measures
// text predictably, routes escapes to the chosen target and fails a test whose
// drawing leaves state, selections or objects behind.
#include "recording_dc.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>

namespace pt = platform::testing;
using kest::testing::RecordingDc;

namespace {

// Each test draws through ordinary GDI calls on a recording context and then checks return values,
// the text record, or the problems listed when the context ends. Most tests use the RecordingDc
// scope, whose destructor turns leftovers into a test failure; tests that expect misuse either end
// the context themselves or catch that failure. This helper supplies their fonts: the sign and
// size of the height and the width drive the text measurements, while the fixed bold weight and
// escapement show up in the recorded creation line.
LOGFONTW Font(LONG height, LONG width, BYTE italic = 0) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfWeight = FW_BOLD;
  lf.lfItalic = italic;
  lf.lfEscapement = 450;
  const char16_t face[] = u"Arial";
  std::memcpy(lf.lfFaceName, face, sizeof face);
  return lf;
}

TEST(RecordingDc, KeepsAnOverlayDrawingInOrder) {
  RecordingDc dc;
  HDC hdc = dc.get();
  ASSERT_EQ(SaveDC(hdc), 1);
  EXPECT_EQ(SetMapMode(hdc, MM_TEXT), MM_TEXT);
  SetTextAlign(hdc, TA_LEFT);
  POINT oldOrigin{};
  EXPECT_TRUE(SetViewportOrgEx(hdc, 0, 0, &oldOrigin));
  EXPECT_EQ(SetBkMode(hdc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SelectClipRgn(hdc, nullptr), SIMPLEREGION);

  const LOGFONTW lf = Font(-83, 0, 1);
  HFONT font = CreateFontIndirectW(&lf);
  ASSERT_NE(font, nullptr);
  HGDIOBJ oldFont = SelectObject(hdc, font);
  EXPECT_EQ(oldFont, GetStockObject(SYSTEM_FONT));
  RECT size{0, 0, 0, 0};
  // With no font width given, a character advances half the height rounded up: 83 gives 42, so
  // five letters measure 210. The return value is the text height.
  EXPECT_EQ(DrawTextW(hdc, TEXT("DRAFT"), -1, &size, DT_CALCRECT | DT_NOCLIP), 83);
  EXPECT_EQ(size.right, 5 * 42);
  EXPECT_EQ(size.bottom, 83);

  HPEN pen = CreatePen(PS_SOLID, 6, RGB(255, 0, 0));
  const LOGBRUSH hollow{BS_HOLLOW, 0, 0};
  HBRUSH brush = CreateBrushIndirect(&hollow);
  HGDIOBJ oldPen = SelectObject(hdc, pen);
  HGDIOBJ oldBrush = SelectObject(hdc, brush);
  EXPECT_EQ(SetROP2(hdc, R2_COPYPEN), R2_COPYPEN);
  SetTextColor(hdc, RGB(255, 0, 0));
  POINT window{-1, -1};
  EXPECT_TRUE(GetWindowOrgEx(hdc, &window));
  EXPECT_EQ(window.x, 0);
  EXPECT_TRUE(TextOutW(hdc, 100, 200, TEXT("DRAFT"), 5));
  // The frame keeps 10 units around the text drawn at 100,200 with size 210x83: 90 to 320 across
  // and 190 to 293 down.
  const POINT corners[] = {{90, 190}, {320, 190}, {320, 293}, {90, 293}};
  EXPECT_TRUE(Polygon(hdc, corners, 4));
  EXPECT_TRUE(Ellipse(hdc, 80, 180, 330, 300));

  // The old objects go back in before the new ones are deleted, because deleting a selected object
  // is reported as a problem.
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldFont);
  EXPECT_TRUE(RestoreDC(hdc, -1));
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));

  const std::vector<std::string> record = dc.TakeRecord();
  // This has to stop the test on a mismatch, since fixed positions of the record are read next.
  // The queries GetWindowOrgEx and GetStockObject add no line, while creating and deleting objects
  // does, although those calls take no device context.
  ASSERT_EQ(record.size(), 25u);
  // Object names carry a process-wide number; the lines name them as created.
  const std::string f = record[6].substr(std::strlen("CreateFontIndirectW "), record[6].find(' ', 20) - 20);
  // Takes the text between the fixed prefix and the next space: "CreatePen pen#7 style=0" would
  // give "pen#7".
  const std::string p = record[9].substr(std::strlen("CreatePen "), record[9].find(' ', 10) - 10);
  const std::string b = record[10].substr(std::strlen("CreateBrush "), record[10].find(' ', 12) - 12);
  // Colors are printed as COLORREF values with red in the lowest byte, so RGB(255, 0, 0) reads
  // 0x000000FF.
  const std::vector<std::string> expected = {
      "SaveDC 1",
      "SetMapMode 1",
      "SetTextAlign 0",
      "SetViewportOrgEx 0,0",
      "SetBkMode 1",
      "SelectClipRgn null",
      "CreateFontIndirectW " + f + " height=-83 width=0 weight=700 italic=1 escapement=450 face=\"Arial\"",
      "SelectObject " + f,
      "DrawTextW calc \"DRAFT\" font=" + f + " -> 210x83",
      "CreatePen " + p + " style=0 width=6 color=0x000000FF",
      "CreateBrush " + b + " style=1 color=0x00000000 hatch=0",
      "SelectObject " + p,
      "SelectObject " + b,
      "SetROP2 13",
      "SetTextColor 0x000000FF",
      "TextOutW 100,200 \"DRAFT\" font=" + f + " color=0x000000FF align=0 bk=1",
      "Polygon 90,190 320,190 320,293 90,293 pen=" + p + " brush=" + b + " rop2=13",
      "Ellipse (80,180)-(330,300) pen=" + p + " brush=" + b + " rop2=13",
      "SelectObject stock:WHITE_BRUSH",
      "SelectObject stock:BLACK_PEN",
      "SelectObject stock:SYSTEM_FONT",
      "RestoreDC -1",
      "DeleteObject " + f,
      "DeleteObject " + p,
      "DeleteObject " + b,
  };
  EXPECT_EQ(record, expected);
  // The expected lines are built from the names cut out of the record, so a wrong cut could still
  // match there; these checks require the names to start as font and pen names.
  EXPECT_EQ(f.rfind("font#", 0), 0u);
  EXPECT_EQ(p.rfind("pen#", 0), 0u);
}

TEST(RecordingDc, RestoringTheSavedStateDeselectsItsObjects) {
  // Created without the RecordingDc scope, because the refused restores below would make its
  // destructor fail the test.
  HDC dc = pt::CreateRecordingDC();
  const LOGFONTW lf = Font(-40, 0);
  HFONT font = CreateFontIndirectW(&lf);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  ASSERT_EQ(SaveDC(dc), 1);
  ASSERT_EQ(SaveDC(dc), 2);
  SelectObject(dc, font);
  SelectObject(dc, pen);
  // Restoring to the first level puts back the stock objects, so both can go.
  EXPECT_FALSE(RestoreDC(dc, 3));
  // Going back to level 1 discards level 2 as well, so no saved state is left and the relative
  // restore after it is refused.
  EXPECT_TRUE(RestoreDC(dc, 1));
  EXPECT_FALSE(RestoreDC(dc, -1));
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_TRUE(DeleteObject(pen));
  // Stock objects survive a delete.
  EXPECT_TRUE(DeleteObject(GetStockObject(NULL_BRUSH)));
  EXPECT_NE(SelectObject(dc, GetStockObject(NULL_BRUSH)), nullptr);
  // Puts the default brush back, so that the final list holds nothing but the two restores.
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  // The two refused restores are misuse, reported when the DC ends.
  EXPECT_EQ(pt::FinishRecordingDC(dc), (std::vector<std::string>{"RestoreDC 3 with 2 saved states",
                                                                 "RestoreDC -1 with 0 saved states"}));
  // The handle is dead once the recording has finished, so saving reports failure.
  EXPECT_EQ(SaveDC(dc), 0);
}

// Each drawing below leaves something behind; the scope must fail the test.
TEST(RecordingDc, FailsTheTestForWhatADrawingLeavesBehind) {
  struct Case {
    // Text that the failure message has to contain.
    const char* what;
    std::function<void(HDC)> draw;
  };
  const Case cases[] = {
      {"was never deleted",
       [](HDC) {
         // The font is never selected into the context, yet the scope still reports it.
         const LOGFONTW lf = Font(-20, 0);
         CreateFontIndirectW(&lf);
       }},
      {"is still selected",
       [](HDC hdc) {
         HPEN pen = CreatePen(PS_SOLID, 2, 0);
         SelectObject(hdc, pen);
         // Deleting the pen does not help while the context still holds it at the end.
         DeleteObject(pen);
       }},
      {"while it is selected",
       [](HDC hdc) {
         HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
         HGDIOBJ old = SelectObject(hdc, brush);
         // This early delete is the misuse. The lines after it tidy up, which shows that the
         // report stays even when nothing is left behind.
         DeleteObject(brush);
         SelectObject(hdc, old);
         DeleteObject(brush);
       }},
      {"SaveDC state 1 was never restored", [](HDC hdc) { SaveDC(hdc); }},
      {"RestoreDC 1 with 0 saved states", [](HDC hdc) { RestoreDC(hdc, 1); }},
      {"unknown handle", [](HDC hdc) { SelectObject(hdc, reinterpret_cast<HGDIOBJ>(0x1234)); }},
  };
  for (const Case& c : cases) {
    // The macro accepts exactly one failure. The context is created inside the block so that its
    // destructor runs there, and that destructor joins all problems into a single failure.
    EXPECT_NONFATAL_FAILURE(
        {
          RecordingDc dc;
          c.draw(dc.get());
        },
        c.what);
  }
  // A clean drawing passes.
  RecordingDc clean;
  HPEN pen = CreatePen(PS_DASH, 1, 0);
  HGDIOBJ old = SelectObject(clean.get(), pen);
  SelectObject(clean.get(), old);
  DeleteObject(pen);
}

TEST(RecordingDc, MeasuresTextFromTheSelectedFont) {
  RecordingDc dc;
  // The advance is half the height whatever its sign, so four letters at -30 measure 4 * 15 = 60.
  // Two wide characters and one narrow make five advances, 75. Taking out prefixes turns 13
  // characters into 11, as "&&" leaves one "&". Height 0 measures as 12, giving an advance of 6.
  struct {
    LONG height, width;
    const char16_t* text;
    UINT format;
    LONG expectedWidth, expectedHeight;
  } cases[] = {
      {-30, 0, u"abcd", DT_CALCRECT, 60, 30},
      {31, 0, u"abcd", DT_CALCRECT, 64, 31},                        // half of 31, rounded up
      {-30, 10, u"abcd", DT_CALCRECT, 40, 30},                      // lfWidth wins
      {-30, 0, u"ab\ncdef", DT_CALCRECT, 60, 60},                   // two lines
      {-30, 0, u"ab\ncdef", DT_CALCRECT | DT_SINGLELINE, 105, 30},  // the line feed is a character
      {-30, 0, u"\u3042\u3044a", DT_CALCRECT, 75, 30},              // wide characters advance twice
      {-30, 0, u"&File && Edit", DT_CALCRECT, 15 * 11, 30},         // prefixes taken out
      {-30, 0, u"&File && Edit", DT_CALCRECT | DT_NOPREFIX, 15 * 13, 30},
      {0, 0, u"ab", DT_CALCRECT, 12, 12},
  };
  for (const auto& c : cases) {
    const LOGFONTW lf = Font(c.height, c.width);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc.get(), font);
    // Starts away from zero, so the size has to be checked as a difference of edges.
    RECT r{10, 20, 10, 20};
    EXPECT_EQ(DrawTextW(dc.get(), reinterpret_cast<LPCWSTR>(c.text), -1, &r, c.format), c.expectedHeight);
    EXPECT_EQ(r.right - r.left, c.expectedWidth) << c.height << " " << c.width;
    EXPECT_EQ(r.bottom - r.top, c.expectedHeight);
    SelectObject(dc.get(), old);
    DeleteObject(font);
  }
  EXPECT_EQ(pt::RecordingDcTextWidth(Font(-30, 0), u"abc"), 45);

  // Word wrapping is not modelled: the call fails and the test hears of it.
  RECT r{0, 0, 100, 100};
  // Exactly one failure is accepted here too, so the check for 0 inside the block has to pass.
  EXPECT_NONFATAL_FAILURE(
      {
        RecordingDc other;
        EXPECT_EQ(DrawTextW(other.get(), TEXT("a b"), -1, &r, DT_CALCRECT | DT_WORDBREAK), 0);
      },
      "does not measure");
}

TEST(RecordingDc, EscapesReachTheChosenTarget) {
  std::vector<BYTE> seen;
  int seenCode = 0;
  // The handler holds references to the two variables above, which therefore must outlive this
  // context. Its return value becomes the result of ExtEscape.
  RecordingDc scripted([&](int code, const std::vector<BYTE>& input, BYTE* output, int outputSize) {
    seenCode = code;
    seen = input;
    if (outputSize >= 4) std::memcpy(output, "\x01\x02\x03\x04", 4);
    return 7;
  });
  const char in[] = {1, 0, 0, 0};
  char out[44] = {};
  EXPECT_EQ(ExtEscape(scripted.get(), 0x5023, 4, in, sizeof out, out), 7);
  EXPECT_EQ(seenCode, 0x5023);
  EXPECT_EQ(seen, (std::vector<BYTE>{1, 0, 0, 0}));
  EXPECT_EQ(out[3], 4);
  EXPECT_EQ(scripted.TakeRecord(), std::vector<std::string>{"ExtEscape 0x00005023 in=4 out=44 -> 7"});

  // Without a target an escape is not supported.
  RecordingDc silent;
  // An unsupported escape gives 0, while a missing device context gives -1.
  EXPECT_EQ(ExtEscape(silent.get(), 0x5001, 0, nullptr, 0, nullptr), 0);
  EXPECT_EQ(ExtEscape(nullptr, 0x5001, 0, nullptr, 0, nullptr), -1);

  // A driver target gets the device's surface and the bytes, as from the engine.
  static SURFOBJ surface{};
  // Static, because the driver entry is a plain function pointer: a lambda converts to one only
  // without captures, and statics need none.
  static SURFOBJ* gotSurface = nullptr;
  static ULONG gotCode = 0, gotIn = 0;
  PFN_DrvEscape driver = [](SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut,
                            PVOID pvOut) -> ULONG {
    gotSurface = pso;
    gotCode = iEsc;
    gotIn = cjIn > 0 ? static_cast<BYTE*>(pvIn)[0] : 0;
    if (cjOut >= 1) static_cast<BYTE*>(pvOut)[0] = 0x55;
    return 1;
  };
  RecordingDc device(pt::EscapeThroughDriver(driver, &surface));
  const char query[] = {9};
  char answer[1] = {};
  EXPECT_EQ(ExtEscape(device.get(), 0x5100, 1, query, 1, answer), 1);
  EXPECT_EQ(gotSurface, &surface);
  EXPECT_EQ(gotCode, 0x5100u);
  EXPECT_EQ(gotIn, 9u);
  EXPECT_EQ(static_cast<BYTE>(answer[0]), 0x55);
}

TEST(RecordingDc, RecordsImagesAndPages) {
  RecordingDc dc;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = 2;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  // Four 24-bit pixels take 12 bytes per row, already a multiple of 4, so two rows need 24 of
  // these bytes.
  const BYTE bits[32] = {};
  EXPECT_EQ(StartPage(dc.get()), 1);
  // The result counts source scan lines, 2 here, not the 200 rows of the destination.
  EXPECT_EQ(StretchDIBits(dc.get(), 50, 60, 400, 200, 0, 0, 4, 2, bits, &info, DIB_RGB_COLORS, SRCAND), 2);
  // Without bits the call returns 0 and leaves no line in the record checked below.
  EXPECT_EQ(StretchDIBits(dc.get(), 0, 0, 1, 1, 0, 0, 4, 2, nullptr, &info, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(EndPage(dc.get()), 1);
  EXPECT_EQ(dc.TakeRecord(), (std::vector<std::string>{
                                 "StartPage",
                                 "StretchDIBits dest=50,60+400x200 src=0,0+4x2 dib=4x2@24 rop=0x008800C6",
                                 "EndPage",
                             }));
}

}  // namespace
