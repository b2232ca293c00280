// What the booklet and poster job tests share: the sequencing models with
// booklet settings, and the decoded job read back as sheet sides, each with
// the document pages ("p<n>" by their "StartPage" comments) it carries in the
// order they were written, its MediaSource and its page origins.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sequencing_world.h"

namespace kestgr_test {

constexpr WORD kSetBookletBinding = 322;
constexpr WORD kSetSheetsSplit2 = 323;
constexpr WORD kSetSheetsSplit1 = 4364;
constexpr WORD kSetBookletInHeader = 1328;
constexpr WORD kSetPosterMarks = 1285;
constexpr DWORD kPosterTwoByTwo = 514;

// One physical page of a decoded imposed job.
struct ImposedSide {
  std::vector<std::string> pages;  // "p<n>" per StartPage, "blank" for an added page
  std::int64_t source = -1;
  std::vector<std::pair<double, double>> origins;  // the page origin of each matrix written
  std::size_t paths = 0;                           // PaintPath operators
};

class ImpositionJobWorld : public SequencingWorld {
 protected:
  // The sequencing model with capability bit 26 (the booklet attribute of
  // the header), written quoted (bit 18) or bare.
  enum class BookletModel { kQuoted, kBare };

  void UseBookletModel(BookletModel model) {
    const char* dir = model == BookletModel::kQuoted ? KEST_BOOKLET_QUOTED_DIR : KEST_BOOKLET_BARE_DIR;
    pt::MapDrive('B', dir);
    Open(u"B:\\ZQM5530P.DDD");
    World(TEXT("B:\\ZQM5530P.DDD"));
  }

  static std::vector<ImposedSide> SidesOf(const pclxl::Job& job) {
    std::vector<ImposedSide> sides;
    bool open = false;
    std::pair<double, double> origin{0, 0};
    for (const pclxl::Operator* op : job.Operators()) {
      if (op->name == "BeginPage") {
        sides.emplace_back();
        sides.back().source = op->Has("MediaSource") ? op->At("MediaSource").Integer() : -1;
        open = true;
        continue;
      }
      if (!open) continue;
      ImposedSide& side = sides.back();
      if (op->name == "EndPage") {
        open = false;
      } else if (op->name == "SetPageDefaultCTM") {
        origin = {0, 0};
      } else if (op->name == "SetPageOrigin") {
        const pclxl::Value& value = op->At("PageOrigin");
        origin.first += value.Number(0);
        origin.second += value.Number(1);
      } else if (op->name == "SetPageScale") {
        side.origins.push_back(origin);
      } else if (op->name == "PaintPath") {
        ++side.paths;
      } else if (op->name == "Comment") {
        const std::string text = op->At("CommentData").Text();
        const std::string label = StartPageLabel(text);
        if (!label.empty()) side.pages.push_back(label);
        if (text == "ZQCC=00") side.pages.push_back("blank");
      }
    }
    return sides;
  }

  static std::vector<std::vector<std::string>> PagesPerSide(const std::vector<ImposedSide>& sides) {
    std::vector<std::vector<std::string>> out;
    for (const ImposedSide& side : sides) out.push_back(side.pages);
    return out;
  }

  // A document played with `values`, decoded and checked, as its sides.
  std::vector<ImposedSide> PlayImposed(const std::vector<BYTE>& devmode, int pages,
                                       const std::vector<std::pair<WORD, DWORD>>& values, pclxl::Job* whole = nullptr) {
    pt::EnginePlayer player;
    EXPECT_TRUE(PlayTimed(player, devmode, pages, values)) << player.Error();
    const std::vector<BYTE> bytes = JobBytes();
    ExpectValidJob(bytes);
    pclxl::Job job = Decode(bytes);
    std::vector<ImposedSide> out = SidesOf(job);
    if (whole != nullptr) *whole = std::move(job);
    return out;
  }
};

}  // namespace kestgr_test
