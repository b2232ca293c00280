// What the document life-cycle tests share: kestgr played by the engine
// player on the default model's printer with a fixed clock, and the job the
// spooler received, decoded and checked by the test decoder.
#pragma once

#include <platform/testing_kernel.h>
#include <platform/testing_spooler.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kestgr_world.h"
#include "pclxl_decoder.h"

namespace kestgr_test {

constexpr WORD kSetColorMode = 270;
constexpr WORD kSetPclXlVersion = 8205;
constexpr WORD kSetNup = 295;
constexpr WORD kSetDuplex = 16;
constexpr WORD kSetPaperSource = 265;
constexpr WORD kSetYResolution = 21;
constexpr WORD kSetSkipBlank = 1334;
constexpr WORD kSetPosterBooklet = 321;
constexpr WORD kSetPosterSize = 296;
constexpr WORD kSetBookletSplit = 446;
constexpr WORD kSetCoverMode = 332;
constexpr WORD kSetColorCountSetup = 5126;
constexpr WORD kSetNoTransform = 336;
constexpr WORD kSetErrorReport = 1336;
constexpr WORD kSetInformOrientation = 5149;
constexpr DWORD kSourceAutomatic = 7;  // MediaSource code 1 in the default model

class JobWorld : public KestgrWorld {
 protected:
  // The printer's model: the default one has the job-information capability;
  // the plain-trailer one is the same model without it.
  enum class Model { kPlainTrailer, kJobInfo };

  void UseModel(Model model) {
    if (model == Model::kJobInfo) {
      Open();
      World();
    } else {
      Open(u"M:\\ZQM5530P.DDD");
      World(TEXT("M:\\ZQM5530P.DDD"));
    }
  }

  void SetUp() override {
    KestgrWorld::SetUp();
    pt::MapDrive('M', KEST_PLAIN_TRAILER_DIR);
    UseModel(Model::kPlainTrailer);
    SYSTEMTIME when{};
    when.wYear = 2024;
    when.wMonth = 1;
    when.wDay = 3;
    when.wHour = 9;
    when.wMinute = 5;
    when.wSecond = 7;
    pt::SetLocalTime(when);
    // The clock barely moves: every job-log time is "[0ms]" unless a test
    // advances it.
    pt::SetClockSpeed(1e-6);
    pt::SetTickCount(100000);
    pt::SetWindowsVersion(pt::WindowsVersion::XP);
  }

  void TearDown() override {
    pt::ClearFailures();
    pt::ResetClock();
    KestgrWorld::TearDown();
  }

  // The usual monochrome page at protocol 2.0 with `overrides` after it.
  std::vector<BYTE> MonoPage(std::vector<std::pair<WORD, DWORD>> overrides = {}) {
    std::vector<std::pair<WORD, DWORD>> all = {{kSetColorMode, 1}, {kSetNup, 1}, {kSetDuplex, 1}, {kSetPaperSource, kSourceAutomatic}, {kSetYResolution, 600}};
    all.insert(all.end(), overrides.begin(), overrides.end());
    return Block(Page(all));
  }

  // Plays a document of `pages` empty pages on a device enabled with
  // `devmode` into `player`; false (with the player's error) on a failed step.
  // `printerValues` go into the record's printer settings (where settings
  // such as 8205, 5126 and 5149 live) before the document starts.
  bool PlayPages(pt::EnginePlayer& player, const std::vector<BYTE>& devmode, int pages,
                 const std::vector<std::pair<WORD, DWORD>>& printerValues = {},
                 const std::u16string& document = u"Report") {
    if (!player.LoadDriver(u"kestgr.dll") || !player.EnableDevice(kPrinterName, devmode)) return false;
    SetPrinterValues(player, printerValues);
    if (!player.StartDoc(document)) return false;
    for (int i = 0; i < pages; ++i) {
      if (!player.StartPage() || !player.SendPage()) return false;
    }
    return player.EndDoc();
  }

  static void SetPrinterValues(pt::EnginePlayer& player, const std::vector<std::pair<WORD, DWORD>>& values) {
    auto* pdev = reinterpret_cast<DeviceRecord*>(player.Pdev());
    for (const auto& [id, value] : values)
      EXPECT_TRUE(kest_test::SetSettingNumber(pdev->settings, pdev->printerSettings, id, value)) << id;
  }

  // The names of the job's operators, in order.
  static std::vector<std::string> Names(const pclxl::Job& job) {
    std::vector<std::string> out;
    for (const pclxl::Operator* op : job.Operators()) out.emplace_back(op->name);
    return out;
  }

  static std::size_t CountOf(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
  }

  // The bytes of the one job the spooler holds (empty without one).
  std::vector<BYTE> JobBytes() {
    const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs(W(kPrinterName));
    if (jobs.size() != 1) {
      ADD_FAILURE() << jobs.size() << " spooler jobs";
      return {};
    }
    return jobs[0].Bytes();
  }

  static pclxl::Job Decode(const std::vector<BYTE>& bytes) {
    return pclxl::DecodeJob(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
  }

  // Every job a test writes passes the decoder's job check.
  static void ExpectValidJob(const std::vector<BYTE>& bytes) {
    const pclxl::JobCheck check = pclxl::CheckJob(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    EXPECT_TRUE(check.ok) << check.error << " at " << check.offset;
  }

  // The comment texts of the job, in order.
  static std::vector<std::string> Comments(const pclxl::Job& job) {
    std::vector<std::string> out;
    for (const pclxl::Operator* op : job.Operators()) {
      if (op->name == "Comment") out.push_back(op->At("CommentData").Text());
    }
    return out;
  }
};

}  // namespace kestgr_test
