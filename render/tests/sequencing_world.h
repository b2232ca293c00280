// What the page-sequencing tests share: the sequencing model (covers,
// inserts, driver collation, manual duplex, trays with back-side bytes),
// documents whose pages can be told apart by their job-log times, and the
// decoded job read back as a list of pages.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "job_world.h"
#include "pjl/pjl_header.h"

namespace kestgr_test {

constexpr WORD kSetCollate = 18;
constexpr WORD kSetDefaultSource = 13;
constexpr WORD kSetMediaType = 266;
constexpr WORD kSetManualFeedMedia = 388;  // the manual feed's media type
constexpr WORD kSetSourceMode = 457;
constexpr WORD kSetCoverTray = 333;
constexpr WORD kSetBackCoverOn = 405;
constexpr WORD kSetInsertsOn = 406;
constexpr WORD kSetBackCoverTray = 408;
constexpr WORD kSetInsertTray = 409;
constexpr WORD kSetReverseOrder = 1312;
constexpr WORD kSetCollateMode = 1344;
constexpr WORD kSetFirstInsert = 1834;
// Media source values of the sequencing model and their MediaSource codes.
constexpr DWORD kTray1 = 1;   // code 3, feeds back sides
constexpr DWORD kTray2 = 3;   // code 4, does not
constexpr DWORD kManualFeed = 4;  // code 2
constexpr std::int64_t kCodeTray1 = 3;
constexpr std::int64_t kCodeTray2 = 4;
constexpr std::int64_t kCodeManual = 2;
constexpr std::int64_t kCodeAutomatic = 1;

// One physical page of a decoded job.
struct SeqPage {
  std::string label;         // "p<n>" for document page n, "blank" for an added one
  std::int64_t source = -1;  // its BeginPage's MediaSource
  std::vector<std::string> comments;
  std::vector<std::string> operators;  // between BeginPage and EndPage
};

class SequencingWorld : public JobWorld {
 protected:
  // The sequencing model, or its copy with manual duplex, or with the tray
  // taken from dmDefaultSource.
  enum class SeqModel { kPlain, kManualDuplex, kSourceFromDevmode };

  void UseSequencingModel(SeqModel model = SeqModel::kPlain) {
    const char* dir = model == SeqModel::kManualDuplex        ? KEST_SEQUENCING_MANUAL_DIR
                      : model == SeqModel::kSourceFromDevmode ? KEST_SEQUENCING_DEVMODE_DIR
                                                              : KEST_SEQUENCING_DIR;
    pt::MapDrive('S', dir);
    Open(u"S:\\ZQM5530P.DDD");
    World(TEXT("S:\\ZQM5530P.DDD"));
  }

  void SetUp() override {
    JobWorld::SetUp();
    UseSequencingModel();
  }

  // A document of `pages` empty pages; page n is drawn at (n + 1) x 10 ms,
  // which its "StartPage" comment tells. `beforePage` runs before each
  // page's DrvStartPage with the page's index.
  template <class Before>
  bool PlayTimed(pt::EnginePlayer& player, const std::vector<BYTE>& devmode, int pages,
                 const std::vector<std::pair<WORD, DWORD>>& values, Before beforePage) {
    if (!player.LoadDriver(u"kestgr.dll") || !player.EnableDevice(kPrinterName, devmode)) return false;
    SetPrinterValues(player, values);
    if (!player.StartDoc(u"Report")) return false;
    for (int i = 0; i < pages; ++i) {
      beforePage(i);
      pt::AdvanceClock(10);
      if (!player.StartPage() || !player.SendPage()) return false;
    }
    return player.EndDoc();
  }
  bool PlayTimed(pt::EnginePlayer& player, const std::vector<BYTE>& devmode, int pages,
                 const std::vector<std::pair<WORD, DWORD>>& values) {
    return PlayTimed(player, devmode, pages, values, [](int) {});
  }

  // "p<n>" for the job-log comment of document page n's start ("[<ms>ms]
  // StartPage", page n drawn at (n + 1) x 10 ms); empty for any other text.
  static std::string StartPageLabel(const std::string& comment) {
    const std::size_t end = comment.find("ms]StartPage");
    if (end == std::string::npos || comment.size() <= 2) return {};
    return "p" + std::to_string(std::stoi(comment.substr(2, end - 2)) / 10 - 1);
  }

  // The job's physical pages in the order the printer gets them.
  static std::vector<SeqPage> PagesOf(const pclxl::Job& job) {
    std::vector<SeqPage> pages;
    bool open = false;
    for (const pclxl::Operator* op : job.Operators()) {
      if (op->name == "BeginPage") {
        pages.emplace_back();
        pages.back().source = op->Has("MediaSource") ? op->At("MediaSource").Integer() : -1;
        open = true;
        continue;
      }
      if (!open) continue;
      if (op->name == "EndPage") {
        open = false;
        continue;
      }
      SeqPage& page = pages.back();
      page.operators.emplace_back(op->name);
      if (op->name != "Comment") continue;
      const std::string text = op->At("CommentData").Text();
      page.comments.push_back(text);
      if (page.label.empty()) page.label = StartPageLabel(text);
      if (text == "ZQCC=00") page.label = "blank";
    }
    return pages;
  }

  static std::vector<std::string> Labels(const std::vector<SeqPage>& pages) {
    std::vector<std::string> out;
    for (const SeqPage& page : pages) out.push_back(page.label);
    return out;
  }

  static std::vector<std::int64_t> Sources(const std::vector<SeqPage>& pages) {
    std::vector<std::int64_t> out;
    for (const SeqPage& page : pages) out.push_back(page.source);
    return out;
  }

  // A pre-built header table of escape 0x5025 with one entry, `text`, whose
  // booklet placeholder lies at `bookletAt` and second-side line at
  // `side2At` (0: nothing to patch), as the record keeps it (GlobalAlloc).
  static BYTE* OneEntryHeaderTable(const std::string& text, DWORD bookletAt, DWORD side2At) {
    const DWORD entrySize = static_cast<DWORD>(sizeof(DWORD) + text.size());
    const DWORD p1 = sizeof(JobHeaderTable) + entrySize;
    BYTE* block = static_cast<BYTE*>(GlobalAlloc(GPTR, p1 + 2 * sizeof(DWORD)));
    if (block == nullptr) return nullptr;
    const DWORD head[] = {1, entrySize, sizeof(JobHeaderTable), p1, p1 + static_cast<DWORD>(sizeof(DWORD))};
    std::memcpy(block, head, sizeof head);
    const DWORD length = static_cast<DWORD>(text.size());
    std::memcpy(block + sizeof(JobHeaderTable), &length, sizeof length);
    std::memcpy(block + sizeof(JobHeaderTable) + sizeof(DWORD), text.data(), text.size());
    std::memcpy(block + p1, &bookletAt, sizeof bookletAt);
    std::memcpy(block + p1 + sizeof(DWORD), &side2At, sizeof side2At);
    return block;
  }

  // The job's PJL lines (header and trailer).
  static std::vector<std::string> PjlLines(const pclxl::Job& job) {
    std::vector<std::string> out;
    for (const auto& line : job.pjl) out.push_back(line.text);
    return out;
  }

  static bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }

  // A document played with `values`, decoded and checked, as its pages.
  std::vector<SeqPage> PlayAndRead(const std::vector<BYTE>& devmode, int pages,
                                   const std::vector<std::pair<WORD, DWORD>>& values, pclxl::Job* whole = nullptr) {
    pt::EnginePlayer player;
    EXPECT_TRUE(PlayTimed(player, devmode, pages, values)) << player.Error();
    const std::vector<BYTE> bytes = JobBytes();
    ExpectValidJob(bytes);
    pclxl::Job job = Decode(bytes);
    std::vector<SeqPage> out = PagesOf(job);
    if (whole != nullptr) *whole = std::move(job);
    return out;
  }
};

}  // namespace kestgr_test
