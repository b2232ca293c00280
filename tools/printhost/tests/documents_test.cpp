// The documents' readers: pictures decoded into the DIB that StretchDIBits
// takes, refused with the problem named, fitted and centred; text refused
// when it is not UTF-8 text, from memory and from a file read in pieces, and
// its pages made as they are drawn.
#include <gmock/gmock.h>

#include <array>

#include "documents.h"
#include "host_failure.h"
#include "picture_document.h"
#include "picture_reader.h"
#include "printer_setup.h"
#include "printhost_world.h"

namespace printhost_test {
namespace {

using printhost::Picture;
using printhost::PictureFormat;

// The blue, green, red bytes of picture pixel (x, y), y counted from the top.
std::array<int, 3> PixelAt(const Picture& p, std::uint32_t x, std::uint32_t y) {
  const std::size_t stride = (static_cast<std::size_t>(p.width) * 3 + 3) & ~static_cast<std::size_t>(3);
  const BYTE* at = p.bits.data() + stride * (p.height - 1 - y) + x * 3;
  return {at[0], at[1], at[2]};
}

TEST(HostPictures, PngAndJpegDecodeIntoABottomUpDib) {
  Picture png;
  std::string problem;
  const std::string pngBytes = MakePng(33, 20);
  ASSERT_EQ(printhost::SniffPicture(pngBytes), PictureFormat::kPng);
  ASSERT_TRUE(printhost::DecodePicture(pngBytes, PictureFormat::kPng, &png, &problem)) << problem;
  EXPECT_EQ(png.width, 33u);
  EXPECT_EQ(png.height, 20u);
  EXPECT_EQ(png.bits.size(), 100u * 20u);  // 99 bytes a row padded to 100
  EXPECT_EQ(png.info.bmiHeader.biHeight, 20);
  EXPECT_EQ(png.info.bmiHeader.biBitCount, 24);
  // The fixture's red grows along x, green along y, blue stays 128.
  EXPECT_EQ(PixelAt(png, 0, 0), (std::array<int, 3>{128, 0, 0}));
  EXPECT_EQ(PixelAt(png, 32, 19), (std::array<int, 3>{128, 19 * 255 / 20, 32 * 255 / 33}));

  Picture jpeg;
  const std::string jpegBytes = MakeJpeg(40, 30);
  ASSERT_EQ(printhost::SniffPicture(jpegBytes), PictureFormat::kJpeg);
  ASSERT_TRUE(printhost::DecodePicture(jpegBytes, PictureFormat::kJpeg, &jpeg, &problem)) << problem;
  EXPECT_EQ(jpeg.width, 40u);
  EXPECT_EQ(jpeg.height, 30u);
  const std::array<int, 3> corner = PixelAt(jpeg, 39, 29);
  EXPECT_NEAR(corner[2], 39 * 255 / 40, 12);  // red, within the codec's loss
  EXPECT_NEAR(corner[0], 60, 12);             // blue
  EXPECT_EQ(printhost::SniffPicture("plain text"), PictureFormat::kNone);
}

TEST(HostPictures, DamagedAndOversizedPicturesAreRefusedBeforeTheyAreRead) {
  const std::string png = MakePng(64, 64);
  const std::string jpeg = MakeJpeg(64, 64);
  std::string corrupt = png;
  corrupt[45] = static_cast<char>(corrupt[45] ^ 0x55);  // inside the image data
  struct Case {
    const char* what;
    std::string bytes;
    PictureFormat format;
    const char* problem;
  };
  const Case cases[] = {
      {"PNG cut in its data", png.substr(0, png.size() / 2), PictureFormat::kPng,
       "damaged PNG: the file ends early"},
      {"PNG cut in its header", png.substr(0, 20), PictureFormat::kPng, "damaged PNG"},
      {"PNG with a bad checksum", corrupt, PictureFormat::kPng, "damaged PNG"},
      {"PNG of 100000 x 100000", MakePng(100000, 100000, false), PictureFormat::kPng,
       "a picture of 100000 x 100000 pixels is too large to print"},
      {"PNG of 65536 x 1", MakePng(65536, 1, false), PictureFormat::kPng, "too large to print"},
      {"JPEG cut in its data", jpeg.substr(0, jpeg.size() / 2), PictureFormat::kJpeg, "damaged JPEG"},
      {"JPEG cut in its header", jpeg.substr(0, 30), PictureFormat::kJpeg, "damaged JPEG"},
  };
  for (const Case& c : cases) {
    Picture picture;
    std::string problem;
    EXPECT_FALSE(printhost::DecodePicture(c.bytes, c.format, &picture, &problem)) << c.what;
    EXPECT_THAT(problem, testing::HasSubstr(c.problem)) << c.what;
    EXPECT_TRUE(picture.bits.empty()) << c.what;
  }
}

TEST(HostPictures, FitKeepsTheAspectAndCentres) {
  struct Case {
    std::uint32_t w, h;
    int areaW, areaH;
    RECT expected;
  };
  const Case cases[] = {
      {100, 50, 1000, 1000, {0, 250, 1000, 750}},     // wide: as wide as the area
      {50, 100, 1000, 1000, {250, 0, 750, 1000}},     // tall: as tall as the area
      {4960, 7016, 4760, 6816, {0, 41, 4760, 6774}},  // a page-sized photo on A4's printable area
      {1, 1, 300, 200, {50, 0, 250, 200}},
      {100000, 1, 400, 400, {0, 199, 400, 200}},  // never thinner than one pixel
  };
  for (const Case& c : cases) {
    const RECT r = printhost::FitPicture(c.w, c.h, c.areaW, c.areaH);
    EXPECT_EQ(r.left, c.expected.left) << c.w << "x" << c.h;
    EXPECT_EQ(r.top, c.expected.top) << c.w << "x" << c.h;
    EXPECT_EQ(r.right, c.expected.right) << c.w << "x" << c.h;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.w << "x" << c.h;
  }
}

TEST(HostText, WhatIsNotUtf8TextIsRefusedAtItsByte) {
  struct Case {
    std::string bytes;
    const char* problem;  // empty: accepted
  };
  const Case cases[] = {
      {"plain ASCII\n", ""},
      {"\xEF\xBB\xBFwith a byte-order mark\n", ""},
      {"Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC \xF0\x9F\x98\x80\n",
       ""},
      {"tab\tform feed\f\r\n", ""},
      {"over\xC0\xAFlong", "not UTF-8 text (byte 4)"},
      {"surrogate \xED\xA0\x80", "not UTF-8 text (byte 10)"},
      {"cut \xE2\x82", "not UTF-8 text (byte 4)"},
      {"bad \xE2\x28\xA1", "not UTF-8 text (byte 4)"},
      {"past U+10FFFF \xF4\x90\x80\x80", "not UTF-8 text (byte 14)"},
      {std::string("nul\0byte", 8), "binary data, not text (control byte 0x00 at byte 3)"},
      {"bell\x07", "binary data, not text (control byte 0x07 at byte 4)"},
      {"delete\x7F", "binary data, not text (byte 6)"},
  };
  for (const Case& c : cases) {
    std::string problem;
    try {
      printhost::MakeTextDocument("f.txt", c.bytes);
    } catch (const printhost::HostFailure& failure) {
      EXPECT_EQ(failure.status(), printhost::kExitFailed);
      problem = failure.what();
    }
    if (*c.problem == 0) {
      EXPECT_EQ(problem, "") << c.bytes;
    } else {
      EXPECT_EQ(problem, std::string("f.txt: ") + c.problem) << c.bytes;
    }
  }
}

// The problem a text gives, "" when it is taken: from memory, and from a file
// that is read a piece at a time (the two must agree).
std::string TextProblem(const ScratchFolder& folder, const std::string& bytes) {
  const std::string path = (folder / "f.txt").string();
  folder.Write("f.txt", bytes);
  std::string fromMemory, fromFile;
  try {
    printhost::MakeTextDocument(path, bytes);
  } catch (const printhost::HostFailure& failure) {
    fromMemory = failure.what();
  }
  try {
    printhost::OpenTextDocument(path);
  } catch (const printhost::HostFailure& failure) {
    fromFile = failure.what();
  }
  EXPECT_EQ(fromFile, fromMemory);
  return fromFile.empty() ? fromFile : fromFile.substr(path.size() + 2);
}

// The file is read through a 64 KiB window: characters cut by its edge are
// put together, and what is wrong is named at its byte in the whole file.
TEST(HostText, AFileReadInPiecesIsJudgedAtTheSameBytesAsInMemory) {
  ScratchFolder folder;
  constexpr std::size_t kEdge = 64 * 1024;
  // Text whose byte `at` starts `tail`: ASCII lines before it.
  auto textAt = [](std::size_t at, const std::string& tail) {
    std::string text;
    while (text.size() + 40 <= at) text += std::string(39, 'a') + "\n";
    text += std::string(at - text.size(), 'b');
    return text + tail;
  };
  struct Case {
    std::size_t at;
    std::string tail;
    std::string problem;
  };
  const Case cases[] = {
      {kEdge - 1, "\xE2\x82\xAC euro across the edge\n", ""},
      {kEdge - 2, "\xF0\x9F\x98\x80 four bytes across it", ""},
      {kEdge - 3, "\xF0\x9F\x98\x80", ""},
      {kEdge, "\xC3\xBC just after it", ""},
      {kEdge - 1, "\xE2\x28\xA1", "not UTF-8 text (byte 65535)"},
      {kEdge - 2, "\xF0\x9F\x98", "not UTF-8 text (byte 65534)"},
      {3 * kEdge + 5, "\x01", "binary data, not text (control byte 0x01 at byte 196613)"},
      {kEdge + 1, "\xED\xA0\x80", "not UTF-8 text (byte 65537)"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextProblem(folder, textAt(c.at, c.tail)), c.problem) << c.at;
  // A byte-order mark is skipped in a file as in memory; one later is text.
  EXPECT_EQ(TextProblem(folder, "\xEF\xBB\xBFmark\n"), "");
  EXPECT_EQ(TextProblem(folder, "x\xEF\xBB\xBF\x02"), "binary data, not text (control byte 0x02 at byte 4)");
}

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Pages are made from the text as they are needed, never all held: the
// count is that of the lines, form feeds and line ends, the same from a file
// as from memory, and a file that changed after it was counted is named.
TEST(HostText, PagesFollowTheLinesFormFeedsAndLineEnds) {
  ScratchFolder folder;
  printhost::InstalledPrinter printer(KEST_PRINTHOST_LIBRARY_DIR, folder.path().string());
  const std::vector<BYTE> devmode = printer.ConvertedDevMode(printhost::JobOptions{});
  HDC dc = CreateDCW(nullptr, printer.name(), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
  ASSERT_NE(dc, nullptr) << GetLastError();
  const std::string path = (folder / "t.txt").string();
  auto pagesOf = [&](const std::string& text) {
    std::unique_ptr<printhost::Document> inMemory = printhost::MakeTextDocument(path, text);
    inMemory->Layout(dc);
    folder.Write("t.txt", text);
    std::unique_ptr<printhost::Document> inFile = printhost::OpenTextDocument(path);
    inFile->Layout(dc);
    EXPECT_EQ(inFile->PageCount(), inMemory->PageCount()) << text.substr(0, 80);
    return inMemory->PageCount();
  };
  // The last count in [1, 2000] for which `fits` holds.
  auto largest = [](const auto& fits) {
    std::size_t low = 1, high = 2000;
    while (low < high) {
      const std::size_t mid = (low + high + 1) / 2;
      if (fits(mid)) low = mid; else high = mid - 1;
    }
    return low;
  };
  const std::size_t rows = largest([&](std::size_t n) { return pagesOf(Repeat("x\n", n)) == 1; });
  const std::size_t columns = largest([&](std::size_t n) { return pagesOf(Repeat("x\n", rows - 1) + std::string(n, 'y')) == 1; });
  ASSERT_GT(rows, 20u);
  ASSERT_GT(columns, 40u);
  const std::string wide = "\xE4\xB8\xAD";  // two columns
  const std::string astral = "\xF0\x9F\x98\x80";  // two columns, a surrogate pair
  struct Case {
    const char* what;
    std::string text;
    int pages;
  };
  const Case cases[] = {
      {"empty", "", 1},
      {"a full page", Repeat("x\n", rows), 1},
      {"one line more", Repeat("x\n", rows) + "x", 2},
      {"a form feed at the end starts no page", Repeat("x\n", rows) + "\f", 1},
      {"a form feed after a full page", Repeat("x\n", rows) + "\fx", 2},
      {"form feeds alone", "\f\f", 2},
      {"an empty page between form feeds", "a\f\fb", 3},
      {"CR LF ends one line", Repeat("x\r\n", rows) + "x", 2},
      {"a lone CR ends a line", Repeat("x\r", rows) + "x", 2},
      {"CR before a form feed", "a\r\fb", 2},
      {"a long line wraps", std::string(columns * rows, 'y'), 1},
      {"into the next page", std::string(columns * rows + 1, 'y'), 2},
      {"wide characters take two columns", Repeat(wide, columns / 2 * rows), 1},
      {"one more wraps onto a page", Repeat(wide, columns / 2 * rows + 1), 2},
      {"a tab stops at the line's end", Repeat(std::string(columns - 1, 'y') + "\t\n", rows), 1},
      {"lines across the file's pieces", Repeat(Repeat(astral, 9) + "\n", 64 * rows + 1), 65},
  };
  for (const Case& c : cases) EXPECT_EQ(pagesOf(c.text), c.pages) << c.what;

  folder.Write("t.txt", Repeat("x\n", rows) + "\fsecond page");
  std::unique_ptr<printhost::Document> changing = printhost::OpenTextDocument(path);
  changing->Layout(dc);
  ASSERT_EQ(changing->PageCount(), 2);
  std::filesystem::resize_file(folder / "t.txt", 2 * rows);
  std::string problem;
  try {
    changing->DrawPage(dc, 1);
  } catch (const printhost::HostFailure& failure) {
    problem = failure.what();
  }
  EXPECT_EQ(problem, path + ": the file changed while it was printed");
  DeleteDC(dc);
}

}  // namespace
}  // namespace printhost_test
