// picturegen as the build runs it: the same bytes on every run, the layout a
// BMP reader expects, the number coded in the top-left pixel, and one clear
// line with file and line for a description it cannot make.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

namespace fs = std::filesystem;

class PicturegenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("picturegen_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
    Write("ids.h", "#define IDB_TINY 300\n#define IDB_DEEP 4660\n#define IDS_TEXT 7\n#define IDI_MARK 859\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

  tooltest::ToolRun Run(const std::string& description, const std::string& extra = "") {
    Write("pictures.txt", description);
    return tooltest::RunTool(std::string(KEST_PICTUREGEN) + " --ids '" + (dir_ / "ids.h").string() + "' --out '" +
                                 (dir_ / "out").string() + "' " + extra + " '" + (dir_ / "pictures.txt").string() + "'",
                             dir_ / "err.txt");
  }

  std::vector<std::uint8_t> Read(const std::string& name) {
    const std::string bytes = tooltest::ReadWhole(dir_ / "out" / name);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }

  fs::path dir_;
};

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

const char kTwoPictures[] =
    "# two pictures\n"
    "picture IDB_TINY 5 3 4\n"
    "  fill #FF00FF\n"
    "  rect 1 1 3 1 #008000\n"
    "end\n"
    "picture IDB_DEEP 40 20 8 colours 256\n"
    "  fill #102030\n"
    "  disc 10 10 4 #F0E0D0\n"
    "  label #FFFFFF\n"
    "end\n";

TEST_F(PicturegenTest, SameBytesEveryRunInTheLayoutOfABmpFile) {
  const tooltest::ToolRun first = Run(kTwoPictures, "--dib --rc '" + (dir_ / "out" / "p.rc").string() + "'");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::vector<std::uint8_t> tiny = Read("tiny.bmp"), deep = Read("deep.bmp");
  ASSERT_EQ(Run(kTwoPictures, "--dib").exitCode, 0);
  EXPECT_EQ(Read("tiny.bmp"), tiny);
  EXPECT_EQ(Read("deep.bmp"), deep);

  // 4 bits: 16 table entries, rows of 4 bytes, bottom-up.
  ASSERT_EQ(tiny.size(), 14u + 40 + 16 * 4 + 3 * 4);
  EXPECT_EQ(tiny[0], 'B');
  EXPECT_EQ(tiny[1], 'M');
  EXPECT_EQ(Le32(tiny, 2), tiny.size());
  EXPECT_EQ(Le32(tiny, 10), 14u + 40 + 16 * 4);
  EXPECT_EQ(Le32(tiny, 14 + 32), 16u);  // biClrUsed
  // Top-left pixel (first nibble of the last row) is table entry 0: the code
  // of 300, RGB(1, 44, 0xA5), stored {blue, green, red, 0}.
  const std::size_t topRow = 14 + 40 + 64 + 2 * 4;
  EXPECT_EQ(tiny[topRow] >> 4, 0);
  EXPECT_EQ(Le32(tiny, 14 + 40), 0x00012CA5u);
  EXPECT_EQ(Le32(deep, 14 + 32), 256u);
  EXPECT_EQ(Read("deep.dib"), std::vector<std::uint8_t>(deep.begin() + 14, deep.end()));
  const std::string rc = tooltest::ReadWhole(dir_ / "out" / "p.rc");
  EXPECT_NE(rc.find("IDB_TINY BITMAP \""), std::string::npos);
  EXPECT_NE(rc.find("IDB_DEEP BITMAP \""), std::string::npos);
}

TEST_F(PicturegenTest, AnIconIsOneImageWithItsMaskAfterTheColourRows) {
  const tooltest::ToolRun run = Run(
      "icon IDI_MARK 16 2 24\n  fill #FF00FF\n  rect 4 0 2 2 #008000\nend\n",
      "--rc '" + (dir_ / "out" / "i.rc").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::uint8_t> ico = Read("mark.ico");
  // Directory (6), one entry (16), header (40), 2 colour rows of 48 bytes,
  // 2 mask rows of 4 bytes.
  ASSERT_EQ(ico.size(), 6u + 16 + 40 + 2 * 48 + 2 * 4);
  EXPECT_EQ(ico[2], 1);  // an icon
  EXPECT_EQ(ico[4], 1);  // one image
  EXPECT_EQ(ico[6], 16);
  EXPECT_EQ(ico[7], 2);
  EXPECT_EQ(Le32(ico, 6 + 8), ico.size() - 22);  // bytes of the image
  EXPECT_EQ(Le32(ico, 6 + 12), 22u);             // where it starts
  EXPECT_EQ(Le32(ico, 22 + 8), 4u);               // colour and mask rows
  // Bottom mask row: magenta is transparent (1), the code pixel only sits
  // in the top row; the green columns 4 and 5 are opaque.
  const std::size_t mask = 22 + 40 + 2 * 48;
  EXPECT_EQ(ico[mask], 0xF3);
  EXPECT_EQ(ico[mask + 1], 0xFF);
  // Top mask row: the code pixel (0, 0) is opaque too.
  EXPECT_EQ(ico[mask + 4], 0x73);
  // Transparent pixels are black in the colour rows.
  EXPECT_EQ(ico[22 + 40 + 3], 0);
  EXPECT_NE(tooltest::ReadWhole(dir_ / "out" / "i.rc").find("IDI_MARK ICON \""), std::string::npos);
  const tooltest::ToolRun wrong = Run("icon IDB_TINY 4 4 24\nend\n");
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_NE(wrong.err.find("IDB_TINY is no IDI_ name"), std::string::npos) << wrong.err;
}

TEST_F(PicturegenTest, ASeriesDrawsItsPicturesAlikeEachWithItsOwnNumber) {
  const tooltest::ToolRun run = Run(
      "series IDB_TINY 3 5 3 24\n  fill #102030\nend\nicon-series IDI_MARK 2 4 4 24\n  fill #FF00FF\nend\n",
      "--rc '" + (dir_ / "out" / "s.rc").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (unsigned k = 0; k < 3; ++k) {
    const std::vector<std::uint8_t> bmp = Read("tiny_" + std::to_string(k) + ".bmp");
    // 24 bits, rows of 16 bytes, bottom-up: the top row starts at row 2.
    ASSERT_EQ(bmp.size(), 14u + 40 + 3 * 16);
    const std::size_t top = 14 + 40 + 2 * 16;
    const unsigned number = 300 + k;
    EXPECT_EQ(bmp[top], 0xA5);
    EXPECT_EQ(bmp[top + 1], number & 0xFF);
    EXPECT_EQ(bmp[top + 2], number >> 8);
    EXPECT_EQ(bmp[top + 3], 0x30);  // the fill beside it
  }
  const std::string rc = tooltest::ReadWhole(dir_ / "out" / "s.rc");
  EXPECT_NE(rc.find("302 BITMAP \""), std::string::npos) << rc;
  EXPECT_NE(rc.find("860 ICON \""), std::string::npos) << rc;
  EXPECT_EQ(rc.find("303 BITMAP"), std::string::npos);
  const tooltest::ToolRun empty = Run("series IDB_TINY 0 4 4 24\nend\n");
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_NE(empty.err.find("pictures.txt:1: a series holds at least one picture"), std::string::npos)
      << empty.err;
  const tooltest::ToolRun late = Run("series IDB_TINY 2 4 4 24\n  rect 0 0 1 1 #12345\nend\n");
  EXPECT_NE(late.err.find("pictures.txt:2: a colour is #RRGGBB"), std::string::npos) << late.err;
}

TEST_F(PicturegenTest, DescriptionsItCannotMakeFailWithTheirLine) {
  struct Case {
    const char* description;
    const char* message;
  };
  const Case cases[] = {
      {"picture IDB_MISSING 4 4 24\nend\n", "pictures.txt:1: IDB_MISSING is no IDB_ name"},
      {"picture IDS_TEXT 4 4 24\nend\n", "pictures.txt:1: IDS_TEXT is no IDB_ name"},
      {"picture IDB_TINY 4 4 7\nend\n", "pictures.txt:1: bits are 4, 8, 16, 24 or 32"},
      {"picture IDB_TINY 0 4 24\nend\n", "pictures.txt:1: size out of range"},
      {"picture IDB_TINY 4 4 24\n  rect 0 0 2 2 red\nend\n", "pictures.txt:2: a colour is #RRGGBB"},
      {"picture IDB_TINY 4 4 24\n  blur 3\nend\n", "pictures.txt:2: unknown word \"blur\""},
      {"picture IDB_TINY 4 4 24\n", "picture IDB_TINY has no end"},
      {"picture IDB_TINY 4 1 4 colours 2\n  rect 1 0 1 1 #000001\n  rect 2 0 1 1 #000002\nend\n",
       "IDB_TINY: more colours than its table of 2 holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    const tooltest::ToolRun run = Run(c.description);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
