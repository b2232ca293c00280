// picturegen as the build runs it: the same bytes on every run, the layout a
// BMP reader expects, shapes drawn where the description puts them, the
// number coded in the top-left pixel only for the tests' marked copies, and
// one clear line with file and line for a description it cannot make.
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
  // Top-left pixel (first nibble of the last row) is table entry 0, the
  // fill: no picture carries a marker unless asked for one.
  const std::size_t topRow = 14 + 40 + 64 + 2 * 4;
  EXPECT_EQ(tiny[topRow] >> 4, 0);
  EXPECT_EQ(Le32(tiny, 14 + 40), 0x00FF00FFu);
  // --mark codes the number instead: 300 is RGB(1, 44, 0xA5), stored
  // {blue, green, red, 0}, in entry 0.
  ASSERT_EQ(Run(kTwoPictures, "--mark").exitCode, 0);
  const std::vector<std::uint8_t> marked = Read("tiny.bmp");
  EXPECT_EQ(marked[topRow] >> 4, 0);
  EXPECT_EQ(Le32(marked, 14 + 40), 0x00012CA5u);
  EXPECT_EQ(Le32(marked, 14 + 44), 0x00FF00FFu);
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
  // Both mask rows: magenta is transparent (1), the green columns 4 and 5
  // are opaque.
  const std::size_t mask = 22 + 40 + 2 * 48;
  EXPECT_EQ(ico[mask], 0xF3);
  EXPECT_EQ(ico[mask + 1], 0xFF);
  EXPECT_EQ(ico[mask + 4], 0xF3);
  // Transparent pixels are black in the colour rows.
  EXPECT_EQ(ico[22 + 40 + 3], 0);
  EXPECT_NE(tooltest::ReadWhole(dir_ / "out" / "i.rc").find("IDI_MARK ICON \""), std::string::npos);
  const tooltest::ToolRun wrong = Run("icon IDB_TINY 4 4 24\nend\n");
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_NE(wrong.err.find("IDB_TINY is no IDI_ name"), std::string::npos) << wrong.err;
}

TEST_F(PicturegenTest, ASeriesSharesItsCommonLinesAndDrawsEachMemberItsOwn) {
  const tooltest::ToolRun run = Run(
      "series IDB_TINY 3 5 3 24\n  fill #102030\n  member 1\n  rect 1 0 1 1 #AABBCC\n"
      "  member 2\n  rect 2 0 1 1 #DDEEFF\nend\nicon-series IDI_MARK 2 4 4 24\n  fill #FF00FF\nend\n",
      "--mark --rc '" + (dir_ / "out" / "s.rc").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // {blue, green, red} of the top row's pixels 1 and 2 for each member.
  const std::uint32_t second[3] = {0x102030, 0xAABBCC, 0x102030};
  const std::uint32_t third[3] = {0x102030, 0x102030, 0xDDEEFF};
  for (unsigned k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const std::vector<std::uint8_t> bmp = Read("tiny_" + std::to_string(k) + ".bmp");
    // 24 bits, rows of 16 bytes, bottom-up: the top row starts at row 2.
    ASSERT_EQ(bmp.size(), 14u + 40 + 3 * 16);
    const std::size_t top = 14 + 40 + 2 * 16;
    const unsigned number = 300 + k;
    EXPECT_EQ(bmp[top], 0xA5);
    EXPECT_EQ(bmp[top + 1], number & 0xFF);
    EXPECT_EQ(bmp[top + 2], number >> 8);
    EXPECT_EQ(Le32(bmp, top + 3) & 0xFFFFFF, second[k]);
    EXPECT_EQ(Le32(bmp, top + 6) & 0xFFFFFF, third[k]);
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

// The pixels of a 24-bit picture as text, one row a line, '.' for the fill
// and the letter of each other colour.
std::string Rows(const std::vector<std::uint8_t>& bmp, int width, int height,
                 const std::vector<std::pair<std::uint32_t, char>>& letters) {
  const std::size_t stride = ((static_cast<std::size_t>(width) * 24 + 31) / 32) * 4;
  std::string text;
  for (int y = 0; y < height; ++y) {
    const std::size_t row = 14 + 40 + static_cast<std::size_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = Le32(bmp, row + 3 * static_cast<std::size_t>(x)) & 0xFFFFFF;
      char letter = '?';
      for (const auto& [colour, mark] : letters)
        if (colour == c) letter = mark;
      text += letter;
    }
    text += '\n';
  }
  return text;
}

TEST_F(PicturegenTest, ShapesLandWhereTheDescriptionPutsThem) {
  struct Case {
    const char* body;
    const char* rows;
  };
  const Case cases[] = {
      {"  frame 1 1 5 4 #0000FF\n",
       ".......\n.AAAAA.\n.A...A.\n.A...A.\n.AAAAA.\n.......\n"},
      {"  line 0 0 6 3 #0000FF\n",
       "A......\n.AA....\n...AA..\n.....AA\n.......\n.......\n"},
      {"  poly #0000FF 1 1 6 1 1 6\n",
       ".......\n.AAAA..\n.AAA...\n.AA....\n.A.....\n.......\n"},
      {"  ring 3 3 2 #0000FF\n",
       ".......\n...A...\n..A.A..\n.A...A.\n..A.A..\n...A...\n"},
      // A drawing used twice, moved and given its colour; sums as numbers.
      {"define dot\n  rect 0 0 $1 1 $2\nend\n", nullptr},
      {"  use dot 1 1 2 #0000FF\n  use dot 3 4 6-2 #00FF00\n",
       ".......\n.AA....\n.......\n.......\n...BBBB\n.......\n"},
      {"  ramp 0 0 3 1 #000000 #0000FF\n",
       "CDA....\n.......\n.......\n.......\n.......\n.......\n"},
  };
  std::string drawings;
  for (const Case& c : cases) {
    if (c.rows == nullptr) {
      drawings += c.body;
      continue;
    }
    SCOPED_TRACE(c.body);
    const tooltest::ToolRun run =
        Run(drawings + "picture IDB_TINY 7 6 24\n  fill #FFFFFF\n" + c.body + "end\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Rows(Read("tiny.bmp"), 7, 6, {{0xFFFFFF, '.'}, {0x0000FF, 'A'}, {0x00FF00, 'B'}, {0x000000, 'C'}, {0x00007F, 'D'}}),
              c.rows);
  }
}

TEST_F(PicturegenTest, PagesRunThroughTheirCellsInReadingOrder) {
  // Two by two pages of 3 x 3 with a gap of 2 in a 9 x 9 picture: the path
  // colour P joins the centres, the square F (3 x 3, the whole first page
  // here) marks page 1, T is the tint of a page.
  struct Case {
    const char* order;
    const char* rows;
  };
  const Case cases[] = {
      {"across",
       "FFF..TTT.\nFFFPPPPT.\nFFF..PTT.\n....P....\n...P.....\nTTP..TTT.\nTPPPPPPT.\nTTT..TTT.\n.........\n"},
      {"down",
       "FFF..TTT.\nFFF..TPT.\nFFF..PPT.\n.P..P.P..\n.P.P..P..\nTPP..TPT.\nTPT..TPT.\nTTT..TTT.\n.........\n"},
      {"none", "TTT..TTT.\nTTT..TTT.\nTTT..TTT.\n.........\n.........\nTTT..TTT.\nTTT..TTT.\nTTT..TTT.\n.........\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    const tooltest::ToolRun run = Run(std::string("picture IDB_TINY 9 9 24\n  fill #FFFFFF\n  pages 0 0 8 8 2 2 ") +
                                      c.order + " 0 #00FF00 #000000 #808080 #0000FF #FF0000\nend\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Rows(Read("tiny.bmp"), 9, 9, {{0xFFFFFF, '.'}, {0x00FF00, 'T'}, {0x0000FF, 'P'}, {0xFF0000, 'F'}}),
              c.rows);
  }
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
      {"picture IDB_TINY 4 4 24\n  label #FFFFFF\nend\n", "pictures.txt:2: unknown word \"label\""},
      {"picture IDB_TINY 4 4 24\n  use sheet 0 0\nend\n", "pictures.txt:2: no drawing \"sheet\" is defined above"},
      {"define dot\n  rect 0 0 1 1 $2\nend\npicture IDB_TINY 4 4 24\n  use dot 0 0 #FFFFFF\nend\n",
       "no argument $2 given"},
      {"define loop\n  use loop 0 0\nend\npicture IDB_TINY 4 4 24\n  use loop 0 0\nend\n", "drawings used 8 deep"},
      {"picture IDB_TINY 4 4 24\n  member 0\nend\n", "pictures.txt:2: \"member\" outside a series"},
      {"series IDB_TINY 2 4 4 24\n  member 2\nend\n", "pictures.txt:2: member out of range"},
      {"picture IDB_TINY 4 4 24\n  rect 0 0 2+ 2 #000000\nend\n", "pictures.txt:2: expected the width, not \"2+\""},
      {"picture IDB_TINY 4 4 24\n  rect 0 0 2/0 2 #000000\nend\n", "pictures.txt:2: division by zero"},
      {"picture IDB_TINY 4 4 24\n  poly #000000 0 0 3 3\nend\n", "pictures.txt:2: a polygon has at least three points"},
      {"picture IDB_TINY 4 4 24\n  pages 0 0 4 4 2 2 sideways 0 #000000 #000000 #000000 #000000 #000000\nend\n",
       "pictures.txt:2: the order is across, down"},
      {"picture IDB_TINY 4 4 24\n  entry #000000\nend\n", "only 4- and 8-bit pictures have table entries"},
      {"picture IDB_TINY 4 1 4\n  entry #000000 #000000\nend\n", "IDB_TINY: table entry #000000 is named twice"},
      {"define open\n  rect 0 0 1 1 #000000\n", "pictures.txt:1: drawing \"open\" has no end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    const tooltest::ToolRun run = Run(c.description);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

TEST_F(PicturegenTest, NamedEntriesComeFirstInTheColourTable) {
  ASSERT_EQ(Run("picture IDB_TINY 4 1 8 colours 4\n  entry #F0F0F0 #4A5562\n  fill #123456\nend\n").exitCode, 0);
  const std::vector<std::uint8_t> bmp = Read("tiny.bmp");
  EXPECT_EQ(Le32(bmp, 14 + 32), 4u);
  EXPECT_EQ(Le32(bmp, 14 + 40), 0xF0F0F0u);
  EXPECT_EQ(Le32(bmp, 14 + 44), 0x4A5562u);
  EXPECT_EQ(Le32(bmp, 14 + 48), 0x123456u);
  EXPECT_EQ(bmp[14 + 40 + 16], 2);  // the fill's index
}

}  // namespace
