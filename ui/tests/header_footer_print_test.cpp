// From the header-and-footer dialog to the printed page: items and places
// chosen in the dialog over the package's model print, through the real
// kestui and kestgr of a printer device context, where the dialog put them,
// each whole inside the sheet's printable area and flush with its edges.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "escape_protocol.h"
#include "overlays/page_overlays.h"
#include "pclxl_decoder.h"
#include "text_items_env.h"

namespace header_footer_print_test {

using namespace text_items_env;

constexpr const char16_t* kPrinter = u"ZQ Item Printer";
constexpr const char16_t* kDocument = u"Header and footer road";

// A text of a printed page as its operators place it, in the job's dots from
// the sheet's corner: the left end of its baseline.
struct PrintedText {
  std::string text;
  double x = 0;
  double baseline = 0;
};

// The texts of the job's first page. The page's transformation is followed
// as far as the overlays use it (the default, then an origin); a turned or
// scaled page fails the test.
std::vector<PrintedText> FirstPageTexts(const pclxl::Job& job) {
  std::vector<PrintedText> texts;
  double originX = 0, originY = 0, cursorX = 0, cursorY = 0;
  bool open = false;
  for (const pclxl::Operator* op : job.Operators()) {
    if (op->name == "BeginPage") open = true;
    if (op->name == "EndPage" && open) break;
    if (!open) continue;
    if (op->name == "SetPageDefaultCTM") {
      originX = originY = 0;
    } else if (op->name == "SetPageOrigin") {
      originX += op->At("PageOrigin").Number(0);
      originY += op->At("PageOrigin").Number(1);
    } else if (op->name == "SetPageRotation") {
      EXPECT_EQ(op->At("PageAngle").Number(0), 0) << "a turned page";
    } else if (op->name == "SetPageScale") {
      EXPECT_EQ(op->At("PageScale").Number(0), 1) << "a scaled page";
      EXPECT_EQ(op->At("PageScale").Number(1), 1) << "a scaled page";
    } else if (op->name == "SetCursor") {
      cursorX = op->At("Point").Number(0);
      cursorY = op->At("Point").Number(1);
    } else if (op->name == "Text") {
      PrintedText t;
      for (std::int64_t c : op->At("TextData").integers) t.text.push_back(static_cast<char>(c));
      t.x = originX + cursorX;
      t.baseline = originY + cursorY;
      texts.push_back(t);
    }
  }
  return texts;
}

std::string Narrow(const char16_t* text) {
  std::string out;
  for (const char16_t* c = text; *c != 0; ++c) out.push_back(static_cast<char>(*c));
  return out;
}

// A printed page read back: the sheet's printable area, the header and
// footer font's measures and the widths of the texts looked for, as the
// drivers give them while the page is open, and the texts the job placed.
struct PrintedPage {
  RECT printable{};
  TEXTMETRICW metrics{};
  std::map<std::string, LONG> widths;
  std::vector<PrintedText> texts;

  const PrintedText* Find(const std::string& text) const {
    for (const PrintedText& t : texts)
      if (t.text == text) return &t;
    return nullptr;
  }
};

class HeaderFooterPrint : public TextItemsEnv {
 protected:
  void SetUp() override {
    TextItemsEnv::SetUp();
    // The printer's drivers are the package's own, in the driver folder.
    pt::SpoolerDescription world = pt::DescribeSpooler();
    world.driverDirectory = TEXT("C:\\Drivers\\x64\\3");
    pt::ConfigureSpooler(world);
    pt::SetLocalTime(SYSTEMTIME{2026, 3, 2, 10, 9, 30, 0, 0});
  }

  // Opens the header-and-footer dialog on the watermark page, lets `act`
  // choose, takes the dialog's OK and answers the page's device mode.
  std::vector<BYTE> Choose(const std::function<void(HWND)>& act) {
    std::vector<BYTE> devmode;
    RunPage(
        [&](HWND, HWND page) {
          pt::ExpectModal(pt::ModalScript{TXTD_TEMPLATE, std::nullopt, [&](HWND dialog) {
                                            act(dialog);
                                            EXPECT_TRUE(pt::ClickDlgItem(dialog, TXTD_OK));
                                          }});
          ASSERT_TRUE(pt::ClickDlgItem(page, STAMP_ANNOTATION));
          EXPECT_EQ(pt::PendingModals(), 0u);
          const BYTE* chosen = static_cast<const BYTE*>(Settings());
          devmode.assign(chosen, chosen + DMA_DEVMODE_SIZE);
          WORD type = 0;
          INT size = 0;
          ULONG_PTR value = 0;
          ASSERT_EQ(DMAC_GetValue(TXTD_SET_FONT, Settings(), Printer(), &type, &size, &value), DMA_OK);
          ASSERT_EQ(type, DMA_TYPE_FONT);
          chosenFont = *reinterpret_cast<const LOGFONTW*>(value);
        },
        Page());
    return devmode;
  }

  // Switches on the item of the list's row and puts it at place `place`
  // (0-5: header left to footer right).
  static void Place(HWND dialog, const char16_t* title, INT place) {
    HWND list = GetDlgItem(dialog, TXTD_LIST);
    INT row = 0;
    for (; row < Rows(dialog); ++row)
      if (Row(dialog, row).rfind(std::u16string(title) + u"\t", 0) == 0) break;
    ASSERT_LT(row, Rows(dialog)) << Narrow(title);
    ASSERT_TRUE(pt::PickListItem(list, row, true));  // a double click switches it on
    pt::PumpMessages();
    ASSERT_TRUE(pt::ClickDlgItem(dialog, TXTD_POSITION_FIRST + place));
    static const char16_t* const kPlaces[] = {u"Header left", u"Header center", u"Header right",
                                              u"Footer left", u"Footer center", u"Footer right"};
    EXPECT_EQ(Row(dialog, row), std::u16string(title) + u"\tOn\t" + kPlaces[place]);
  }

  // Prints one page with the device mode through the printer's real drivers
  // and reads the page back, with the widths of `measured`.
  void Print(const std::vector<BYTE>& devmode, const std::vector<std::string>& measured, PrintedPage* page) {
    HDC dc = CreateDCW(nullptr, W(kPrinter), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    ASSERT_NE(dc, nullptr) << GetLastError();
    PrintOn(dc, measured, page);
    EXPECT_TRUE(DeleteDC(dc));
  }
  void PrintOn(HDC dc, const std::vector<std::string>& measured, PrintedPage* page) {
    DOCINFOW info{sizeof(DOCINFOW), W(kDocument), nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    // The drivers' own measures of the sheet, and of the font the overlay
    // draws in as the drivers realize it while a page is open.
    const INT x = GetDeviceCaps(dc, PHYSICALOFFSETX), y = GetDeviceCaps(dc, PHYSICALOFFSETY);
    page->printable = {x, y, x + GetDeviceCaps(dc, HORZRES), y + GetDeviceCaps(dc, VERTRES)};
    LOGFONTW face = chosenFont;
    const INT resolution = GetDeviceCaps(dc, LOGPIXELSY);
    face.lfHeight = -MulDiv(chosenFont.lfHeight, resolution, 72);
    face.lfWidth = -MulDiv(chosenFont.lfWidth, resolution, 72);
    HFONT font = CreateFontIndirectW(&face);
    ASSERT_NE(font, nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    EXPECT_TRUE(GetTextMetricsW(dc, &page->metrics));
    for (const std::string& text : measured) {
      const std::u16string wide(text.begin(), text.end());
      RECT r{0, 0, 0, 0};
      DrawTextW(dc, W(wide.c_str()), static_cast<int>(wide.size()), &r, DT_CALCRECT | DT_NOCLIP);
      page->widths[text] = r.right - r.left;
    }
    SelectObject(dc, previous);
    DeleteObject(font);
    EXPECT_TRUE(Rectangle(dc, 600, 600, 1800, 1200));  // the document's own drawing
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs(W(kPrinter));
    ASSERT_EQ(jobs.size(), 1u);
    std::vector<std::uint8_t> bytes;
    for (const std::vector<BYTE>& piece : jobs[0].pieces) bytes.insert(bytes.end(), piece.begin(), piece.end());
    const pclxl::JobCheck check = pclxl::CheckJob(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    ASSERT_TRUE(check.ok) << check.error << " at " << check.offset;
    page->texts = FirstPageTexts(pclxl::DecodeJob(std::span<const std::uint8_t>(bytes.data(), bytes.size())));
  }

  // The header and footer font the dialog left (points).
  LOGFONTW chosenFont{};
};

// Three items at three places chosen in the dialog print at those places:
// the document's name at the bottom right, the page number at the bottom
// left, the date at the top center, nothing else, each whole inside the
// printable area and flush with its edge. The page number reads the number
// and the resource file's suffix.
TEST_F(HeaderFooterPrint, EachItemPrintsAtThePlaceTheDialogGaveIt) {
  const std::vector<BYTE> devmode = Choose([&](HWND dialog) {
    // The device's own face, whose texts the job carries as characters.
    HWND face = GetDlgItem(dialog, TXTD_FACE);
    const LRESULT courier = SendMessageW(face, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(W(u"Courier")));
    ASSERT_NE(courier, CB_ERR);
    ASSERT_TRUE(pt::PickComboItem(face, static_cast<int>(courier)));
    Place(dialog, u"Document name", 5);
    Place(dialog, u"Page number", 3);
    Place(dialog, u"Date", 1);
  });
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(devmode.size(), DMA_DEVMODE_SIZE);

  struct Expected {
    std::string text;
    int column;  // 0 left, 1 center, 2 right
    bool header;
  };
  const Expected expected[] = {
      {Narrow(kDocument), 2, false},
      {"Page 1", 0, false},
      {"03/10/2026", 1, true},
  };
  std::vector<std::string> measured;
  for (const Expected& e : expected) measured.push_back(e.text);
  PrintedPage page;
  Print(devmode, measured, &page);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(page.texts.size(), 3u) << "no other item prints";
  const RECT& area = page.printable;
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.text);
    const PrintedText* t = page.Find(e.text);
    ASSERT_NE(t, nullptr) << "printed";
    const double left = t->x, right = t->x + page.widths.at(e.text);
    const double top = t->baseline - page.metrics.tmAscent, bottom = top + page.metrics.tmHeight;
    // Whole inside the printable area.
    EXPECT_GE(left, area.left);
    EXPECT_LE(right, area.right);
    EXPECT_GE(top, area.top);
    EXPECT_LE(bottom, area.bottom);
    // At its place, flush with the edges there.
    if (e.header) {
      EXPECT_NEAR(top, area.top, 2);
    }
    if (!e.header) {
      EXPECT_NEAR(bottom, area.bottom, 2);
    }
    if (e.column == 0) {
      EXPECT_NEAR(left, area.left, 2);
    }
    if (e.column == 1) {
      EXPECT_NEAR((left + right) / 2, (area.left + area.right) / 2.0, 2);
    }
    if (e.column == 2) {
      EXPECT_NEAR(right, area.right, 2);
    }
  }
}

}  // namespace header_footer_print_test
