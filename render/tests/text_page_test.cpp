// A page of text through the engine player: a resident font, a downloaded
// TrueType font and bitmap glyphs, as the printer receives them.
#include <gtest/gtest.h>

#include <platform/testing_engine.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "job_world.h"

namespace kestgr_test {
namespace {

using TextPageTest = JobWorld;

constexpr WORD kSetBitmapTrueType = 1335;

// One run of `text` in `font` from (x, y), 30 device units a character.
bool DrawTextRun(pt::EnginePlayer& player, FONTOBJ* font, const std::u16string& text, LONG x, LONG y) {
  pt::StringSpec spec;
  spec.font = font;
  spec.text = text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    spec.glyphs.push_back({pt::GlyphOf(font, text[i]), POINTL{x + static_cast<LONG>(30 * i), y}});
  }
  STROBJ* string = pt::BuildString(spec);
  pt::BrushSpec ink;
  ink.solidColor = 0;
  BRUSHOBJ* brush = pt::BuildBrush(ink);
  CLIPOBJ* clip = pt::BuildTrivialClip(RECTL{0, 0, 4960, 7016});
  POINTL origin{0, 0};
  auto textOut = player.FunctionAs<PFN_DrvTextOut>(INDEX_DrvTextOut);
  const BOOL ok = textOut != nullptr && textOut(player.Surface(), string, font, clip, nullptr, nullptr, brush,
                                                nullptr, &origin, R2_COPYPEN | (R2_COPYPEN << 8));
  EngDeleteClip(clip);
  pt::DeleteBrush(brush);
  pt::DeleteString(string);
  return ok == TRUE;
}

TEST_F(TextPageTest, ResidentTrueTypeAndBitmapTextOnOnePage) {
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestgr.dll")) << player.Error();
  ASSERT_TRUE(player.EnableDevice(kPrinterName, MonoPage())) << player.Error();
  ASSERT_TRUE(player.StartDoc(u"Letters")) << player.Error();
  ASSERT_TRUE(player.StartPage()) << player.Error();

  pt::FontSpec resident;
  resident.path = pt::DejaVuSansPath();
  resident.flFontType = FO_TYPE_DEVICE;
  resident.iFace = 1;  // the default model's first device font: Courier
  FONTOBJ* courier = pt::BuildFont(resident);
  pt::FontSpec outline;
  outline.path = pt::DejaVuSansPath();
  FONTOBJ* dejaVu = pt::BuildFont(outline);
  ASSERT_NE(courier, nullptr);
  ASSERT_NE(dejaVu, nullptr);

  EXPECT_TRUE(DrawTextRun(player, courier, u"Resident", 300, 400));
  EXPECT_TRUE(DrawTextRun(player, dejaVu, u"Outline", 300, 600));
  SetPrinterValues(player, {{kSetBitmapTrueType, 1}});
  EXPECT_TRUE(DrawTextRun(player, dejaVu, u"Bitmap", 300, 800));
  pt::DeleteFont(courier);
  pt::DeleteFont(dejaVu);
  ASSERT_TRUE(player.SendPage()) << player.Error();
  ASSERT_TRUE(player.EndDoc()) << player.Error();

  const std::vector<BYTE> bytes = JobBytes();
  ExpectValidJob(bytes);
  const pclxl::Job job = Decode(bytes);
  ASSERT_TRUE(job.ok) << job.error;
  std::vector<std::string> fonts;
  std::vector<std::string> headers;
  std::vector<std::vector<std::int64_t>> texts;
  for (const pclxl::Operator* op : job.Operators()) {
    if (op->name == "SetFont") fonts.push_back(op->At("FontName").Text());
    if (op->name == "BeginFontHeader") headers.push_back(op->At("FontName").Text());
    if (op->name == "Text") texts.push_back(op->At("TextData").integers);
  }
  ASSERT_EQ(fonts.size(), 3u);
  EXPECT_EQ(fonts[0], "Courier         ");
  EXPECT_EQ(fonts[1], "DejaVu Sans:OL");
  EXPECT_EQ(fonts[2].substr(0, 12), "DejaVu Sans:");
  EXPECT_EQ(fonts[2].substr(fonts[2].size() - 3), ":BM");
  EXPECT_EQ(headers, (std::vector<std::string>{fonts[1], fonts[2]}));
  ASSERT_EQ(texts.size(), 3u);
  // Resident text is the characters; downloaded text the codes given to
  // glyphs in order of first use ("Outline" repeats none, "Bitmap" none).
  EXPECT_EQ(texts[0], (std::vector<std::int64_t>{'R', 'e', 's', 'i', 'd', 'e', 'n', 't'}));
  EXPECT_EQ(texts[1], (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(texts[2], (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5}));
  // The dump tool lists the page and its job check passes.
  const std::string path = pt::LinuxPathOf(TEXT("C:\\Windows\\Temp\\text_page.prn"));
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  FILE* pipe = popen((std::string(KEST_PXLDUMP) + " --check '" + path + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char chunk[4096];
  for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) listing.append(chunk, n);
  pclose(pipe);
  // The tool stops at the job's closing "@EOJO" line, which is no PJL line it
  // knows; the page before it is listed and checked.
  EXPECT_NE(listing.find("job check: passed"), std::string::npos) << listing;
  std::size_t from = 0;
  for (const char* name : {"SetFont", "Text", "BeginFontHeader", "ReadChar", "SetFont", "Text", "BeginFontHeader",
                           "ReadChar", "SetFont", "Text", "RemoveFont", "EndPage"}) {
    const std::size_t at = listing.find(name, from);
    ASSERT_NE(at, std::string::npos) << name << " missing after offset " << from;
    from = at + std::string(name).size();
  }
  // Both soft fonts leave with the page.
  std::size_t removed = 0;
  for (const pclxl::Operator* op : job.Operators()) removed += op->name == "RemoveFont" ? 1 : 0;
  EXPECT_EQ(removed, 2u);
}

}  // namespace
}  // namespace kestgr_test
