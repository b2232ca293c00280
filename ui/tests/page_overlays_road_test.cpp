// The whole road through a printer DC: an application prints with CreateDCW
// on a printer added as an installer adds it (kestui and kestgr from the
// driver folder), kestui's document events run inside the DC's calls and the
// real kestgr turns what they draw and push into the job. The printer DC's
// own record shows the events and escapes in order.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "document_events_env.h"
#include "page_overlays_env.h"
#include "pclxl_decoder.h"

namespace ui_entry_test {
namespace {

constexpr WORD kRoadWatermarkName = 297;
constexpr WORD kRoadNup = 295;
constexpr WORD kRoadAnnotationSwitch = 1296;  // six switches, then their positions from 351
constexpr WORD kRoadAnnotationPosition = 351;
constexpr WORD kRoadPrebuilt = 1333;

// A record line without its input's bytes.
std::string WithoutInput(const std::string& line) {
  const std::size_t at = line.find(" in=");
  const std::size_t colon = at == std::string::npos ? at : line.find(':', at);
  const std::size_t out = line.find(" out=");
  if (colon == std::string::npos || out == std::string::npos || colon > out) return line;
  return line.substr(0, colon) + line.substr(out);
}

// Runs of lines that differ only in their input's bytes (the watermark's
// offsets) folded into one line, without the bytes, with their count.
std::vector<std::string> Folded(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t n = 1;
    while (i + n < lines.size() && WithoutInput(lines[i + n]) == WithoutInput(lines[i])) ++n;
    out.push_back(n == 1 ? lines[i] : WithoutInput(lines[i]) + " (x" + std::to_string(n) + ")");
    i += n;
  }
  return out;
}

// The record's form of an escape's input of more than 16 bytes.
std::string RecordHash(const std::vector<BYTE>& bytes) {
  std::uint32_t hash = 2166136261u;
  for (BYTE b : bytes) hash = (hash ^ b) * 16777619u;
  char text[16];
  std::snprintf(text, sizeof text, "fnv=%08X", static_cast<unsigned>(hash));
  return text;
}

std::string RecordHex(const std::vector<BYTE>& bytes) {
  std::string text;
  char digits[4];
  for (BYTE b : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", b);
    text += digits;
  }
  return text;
}

// The input's bytes of a record line: hex or "fnv=...".
std::string RecordedInput(const std::string& line) {
  const std::size_t at = line.find(':', line.find(" in="));
  return at == std::string::npos ? std::string() : line.substr(at + 1, line.find(" out=") - at - 1);
}

// The texts of every page's Text operators (a device face's text is its
// characters), one list per page.
std::vector<std::vector<std::string>> PageTexts(const std::vector<std::uint8_t>& bytes) {
  const pclxl::Job job = pclxl::DecodeJob(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
  EXPECT_TRUE(job.ok) << job.error;
  std::vector<std::vector<std::string>> pages;
  for (const pclxl::Operator* op : job.Operators()) {
    if (op->name == "BeginPage") pages.emplace_back();
    if (op->name != "Text" || pages.empty()) continue;
    std::string text;
    for (std::int64_t c : op->At("TextData").integers) text.push_back(static_cast<char>(c));
    pages.back().push_back(text);
  }
  return pages;
}

class OverlayRoad : public DocumentEvents {
 protected:
  void SetUp() override {
    DocumentEvents::SetUp();
    ClosePrinter(handle);
    handle = nullptr;
    AddPrinter(kDefaultDatabase);
    handle = OpenPrinter(PRINTER_ACCESS_USE);
    pt::SetLocalTime(SYSTEMTIME{2026, 3, 2, 10, 9, 30, 0, 0});
  }

  // The driver's own device mode over the model's defaults with the
  // overrides, a text watermark and the annotation's fonts in the printer's
  // Courier, and every annotation field switched on: user name and user and
  // host top left, the document name top centre, the page number bottom
  // right, the date and the time bottom left.
  std::vector<BYTE> OverlayDevmode(std::initializer_list<std::pair<WORD, DWORD>> overrides) {
    SettingsWith(overrides);
    const DWORD positions[6] = {0x101, 0x101, 0x201, 0x303, 0x301, 0x301};
    for (WORD i = 0; i < 6; ++i) {
      Set(static_cast<WORD>(kRoadAnnotationSwitch + i), 1);
      Set(static_cast<WORD>(kRoadAnnotationPosition + i), positions[i]);
    }
    SetOverlayText(settings, printer, kRoadWatermarkName, u"Road");
    SetOverlayText(settings, printer, OVERLAY_SET_WATERMARK_TEXT, u"CONFIDENTIAL");
    LOGFONTW face = PointFont(24, FW_BOLD);
    const std::u16string courier = u"Courier";
    std::copy(courier.begin(), courier.end(), face.lfFaceName);
    SetOverlayFont(settings, printer, OVERLAY_SET_WATERMARK_FONT, face);
    face.lfHeight = 9;
    face.lfWeight = FW_NORMAL;
    SetOverlayFont(settings, printer, OVERLAY_SET_ANNOTATION_FONT, face);
    return std::vector<BYTE>(settings.begin(), settings.begin() + DMA_DEVMODE_SIZE);
  }

  // Prints `pages` pages of a rectangle each; keeps the printer DC's record
  // up to the document's end and of the end itself, and the checked job.
  void Print(const std::vector<BYTE>& devmode, int pages) {
    HDC dc = CreateDCW(nullptr, W(kPrinterName), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW info{sizeof(DOCINFOW), TEXT("Overlay road"), nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &info), 0);
    for (int page = 0; page < pages; ++page) {
      ASSERT_GT(StartPage(dc), 0);
      EXPECT_TRUE(Rectangle(dc, 100, 100, 900, 600));
      ASSERT_GT(EndPage(dc), 0);
    }
    beforeEnd = pt::TakePrinterDcRecord(dc);
    ASSERT_GT(EndDoc(dc), 0);
    atEnd = pt::TakePrinterDcRecord(dc);
    EXPECT_TRUE(DeleteDC(dc));
    const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs(W(kPrinterName));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].ended);
    EXPECT_FALSE(jobs[0].aborted);
    job = CheckedJobBytes(jobs[0]);
  }

  std::vector<std::string> beforeEnd, atEnd;
  std::vector<std::uint8_t> job;
};

// Every page of a three-page job carries each repeated copy of the watermark
// (one Text per offset escape kestui sent for it) and the annotation's four
// lines, the page number counting; the document's end adds nothing.
TEST_F(OverlayRoad, EveryPageCarriesTheWatermarkAndTheAnnotation) {
  Print(OverlayDevmode({{OVERLAY_SET_WATERMARK_ON_PAGE, 1}}), 3);  // repeated over the page
  ASSERT_FALSE(HasFatalFailure());
  // The offsets of each page's watermark copies, from the record: the 0x5004
  // lines between 0x5003(1) and 0x5003(0).
  std::vector<std::size_t> copies;
  bool inWatermark = false;
  for (const std::string& line : beforeEnd) {
    if (line.rfind("  ExtEscape 0x5003 in=4:01000000", 0) == 0) {
      inWatermark = true;
      copies.push_back(0);
    } else if (line.rfind("  ExtEscape 0x5003 in=4:00000000", 0) == 0) {
      inWatermark = false;
    } else if (inWatermark && line.rfind("  ExtEscape 0x5004 ", 0) == 0) {
      ++copies.back();
    }
  }
  ASSERT_EQ(copies.size(), 3u);
  const std::vector<std::vector<std::string>> pages = PageTexts(job);
  ASSERT_EQ(pages.size(), 3u);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(copies[i], 1u) << "a repeated watermark";
    std::vector<std::string> annotation;
    std::size_t watermarks = 0;
    for (const std::string& text : pages[i]) {
      if (text == "CONFIDENTIAL")
        ++watermarks;
      else
        annotation.push_back(text);
    }
    EXPECT_EQ(watermarks, copies[i]);
    EXPECT_EQ(annotation, (std::vector<std::string>{"User : User\\KESTHOST", "Overlay road",
                                                    PrintedPageNumber(static_cast<int>(i) + 1), "03/10/2026 : 09:30"}));
  }
  // At the document's end the last sheet is full: the query draws nothing.
  EXPECT_EQ(atEnd, (std::vector<std::string>{"ENDDOCPRE -> 1", "  ExtEscape 0x5001 in=4:01000000 out=44 -> 1",
                                             "ENDDOCPOST -> 0"}));
}

// Two pages a sheet, three pages, the watermark once a sheet: the second
// sheet holds one page when the document ends, so kestui adds a page of its
// own at ENDDOCPRE for the sheet's watermark and annotation. The printer DC
// raises STARTPAGE and ENDPAGE inside the event, and the job ends whole.
TEST_F(OverlayRoad, AnUnfilledTwoUpSheetGetsItsOverlaysOnAnAddedPage) {
  Print(OverlayDevmode({{kRoadNup, 2}, {OVERLAY_SET_WATERMARK_ON_PAGE, 1}}), 3);
  ASSERT_FALSE(HasFatalFailure());
  // Past the last page the sheet's query (phase 1) asks for the sheet's
  // watermark and annotation: kestui starts a page, whose STARTPAGE sends the
  // margins, draws both and ends the page, whose ENDPAGE queries again
  // (phase 0) and draws both once more, as the renderer answers for a page
  // end on that sheet.
  const std::vector<std::string> golden = {
      "ENDDOCPRE -> 1",
      "  ExtEscape 0x5001 in=4:01000000 out=44 -> 1",
      "  ExtEscape 0x5002 in=0 out=5456 -> 1",
      "  STARTPAGE -> 1",
      "    ExtEscape 0x5002 in=0 out=5456 -> 1",
      "    ExtEscape 0x5010 in=10:09002E002E002E002E00 out=0 -> 1",
      "  ExtEscape 0x5003 in=4:01000000 out=4 -> 1",
      "  ExtEscape 0x5004 in=8 out=0 -> 1 (x155)",
      "  ExtEscape 0x5003 in=4:00000000 out=4 -> 1",
      "  ExtEscape 0x5006 in=0 out=768 -> 1",
      "  ExtEscape 0x5008 in=4:01000000 out=4 -> 1",
      "  ExtEscape 0x5004 in=8 out=0 -> 1 (x4)",
      "  ExtEscape 0x5008 in=4:00000000 out=4 -> 1",
      "  ENDPAGE -> 1",
      "    ExtEscape 0x5001 in=4:00000000 out=44 -> 1",
      "    ExtEscape 0x5002 in=0 out=5456 -> 1",
      "    ExtEscape 0x5003 in=4:01000000 out=4 -> 1",
      "    ExtEscape 0x5004 in=8 out=0 -> 1 (x155)",
      "    ExtEscape 0x5003 in=4:00000000 out=4 -> 1",
      "    ExtEscape 0x5006 in=0 out=768 -> 1",
      "    ExtEscape 0x5008 in=4:01000000 out=4 -> 1",
      "    ExtEscape 0x5004 in=8 out=0 -> 1 (x4)",
      "    ExtEscape 0x5008 in=4:00000000 out=4 -> 1",
      "ENDDOCPOST -> 0",
  };
  EXPECT_EQ(Folded(atEnd), golden);
  const std::vector<std::vector<std::string>> sheets = PageTexts(job);
  ASSERT_EQ(sheets.size(), 2u);
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    SCOPED_TRACE(i);
    std::size_t watermarks = 0;
    for (const std::string& text : sheets[i]) watermarks += text == "CONFIDENTIAL" ? 1 : 0;
    EXPECT_GT(watermarks, 1u);
    EXPECT_NE(std::find(sheets[i].begin(), sheets[i].end(), "Overlay road"), sheets[i].end());
  }
}

// The document commit through the printer DC: between the two transfer
// escapes of STARTDOCPOST kestui pushes the record's blocks (the pre-built
// headers among them), and the renderer then holds exactly the settings and
// feature state pushed; a reset between two pages pushes again and the
// renderer holds the new settings. (The annotation fields kestgr keeps are
// the ones the overlay tests above find printed.)
TEST_F(OverlayRoad, TheRendererHoldsWhatKestuiPushedBetweenTheTransferEscapes) {
  const std::vector<BYTE> devmode = OwnDevmode({{kRoadPrebuilt, 1}});
  HDC dc = CreateDCW(nullptr, W(kPrinterName), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
  ASSERT_NE(dc, nullptr) << GetLastError();
  // The escapes of the last push in a record, by code: from the opening
  // transfer escape (0) to the closing one (1).
  auto lastPush = [](const std::vector<std::string>& record) {
    std::vector<std::string> push;
    bool open = false;
    for (const std::string& line : record) {
      if (line == "  ExtEscape 0x5021 in=2:0000 out=0 -> 1") {
        open = true;
        push.clear();
      } else if (line == "  ExtEscape 0x5021 in=2:0100 out=0 -> 1") {
        open = false;
      } else if (open) {
        push.push_back(line);
      }
    }
    EXPECT_FALSE(open) << "the transfer is closed";
    return push;
  };
  auto pushed = [](const std::vector<std::string>& push, const char* code) {
    for (const std::string& line : push)
      if (line.rfind(std::string("  ExtEscape ") + code + " ", 0) == 0) return RecordedInput(line);
    ADD_FAILURE() << code << " was not pushed";
    return std::string();
  };
  auto held = [dc](int code, std::size_t size) {
    std::vector<BYTE> out(size, 0);
    EXPECT_GT(ExtEscape(dc, code, 0, nullptr, static_cast<int>(size), reinterpret_cast<LPSTR>(out.data())), 0)
        << code;
    return out;
  };
  DOCINFOW info{sizeof(DOCINFOW), TEXT("Overlay road"), nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  const std::vector<std::string> startRecord = pt::TakePrinterDcRecord(dc);
  const std::vector<std::string> push = lastPush(startRecord);
  std::vector<std::string> codes;
  for (const std::string& line : push) codes.push_back(line.substr(12, 6));
  EXPECT_EQ(codes, (std::vector<std::string>{"0x5100", "0x5023", "0x5005", "0x500B", "0x5007", "0x5029", "0x5025",
                                             "0x502C"}));
  EXPECT_EQ(pushed(push, "0x5005"), RecordHash(held(DRVESC_GET_SETTINGS, 5456)));
  EXPECT_EQ(pushed(push, "0x5029"), RecordHex(held(DRVESC_GET_FEATURE_STATE, 12)));
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  const std::vector<BYTE> a4 = ForeignDevmode(DMPAPER_A4);
  ASSERT_NE(ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(a4.data())), nullptr) << GetLastError();
  const std::vector<std::string> again = lastPush(pt::TakePrinterDcRecord(dc));
  ASSERT_FALSE(again.empty()) << "the reset pushes again";
  EXPECT_EQ(pushed(again, "0x5005"), RecordHash(held(DRVESC_GET_SETTINGS, 5456)));
  EXPECT_EQ(pushed(again, "0x5029"), RecordHex(held(DRVESC_GET_FEATURE_STATE, 12)));
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs(W(kPrinterName));
  ASSERT_EQ(jobs.size(), 1u);
  const std::vector<std::uint8_t> bytes = CheckedJobBytes(jobs[0]);
  const std::string head(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 2048));
  EXPECT_NE(head.find("DNAME=Overlay road"), std::string::npos) << "the pre-built header";
}

}  // namespace
}  // namespace ui_entry_test
