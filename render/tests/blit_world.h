// What the blit tests share: kestgr played by the engine player on the
// default model's printer, one page open for the test's drawing calls made
// through the exports, and the operators the page drew, decoded from the
// job the spooler received.
#pragma once

#include <platform/testing_engine.h>

#include <memory>
#include <string>
#include <vector>

#include "brush_objects.h"
#include "engine_bitmaps.h"
#include "job_world.h"

namespace blit_world {

namespace pt = platform::testing;
using engine_bitmaps::PackedRows;
using engine_bitmaps::Pixels;
using engine_bitmaps::TestBitmap;

// Rows of `width` x `height` blue-green-red pixels, every one the same.
inline std::vector<Pixels> SolidRows(LONG width, LONG height, BYTE blue, BYTE green, BYTE red) {
  return PackedRows(width, height, 24, [&](LONG, LONG) {
    return static_cast<ULONG>(blue) | static_cast<ULONG>(green) << 8 | static_cast<ULONG>(red) << 16;
  });
}

class BlitWorld : public kestgr_test::JobWorld {
 protected:
  void SetUp() override {
    JobWorld::SetUp();
    pt::ResetSpooler();
    UseModel(Model::kPlainTrailer);
    playerHolder = std::make_unique<pt::EnginePlayer>();
  }

  void TearDown() override {
    brushes.reset();
    playerHolder.reset();
    for (XLATEOBJ* x : xlates) pt::DeleteXlate(x);
    for (CLIPOBJ* c : clips) EngDeleteClip(c);
    JobWorld::TearDown();
  }

  // The driver enabled for a colour page with `overrides`, the document
  // started and a page open; `printerValues` go into the record first.
  void OpenPage(std::vector<std::pair<WORD, DWORD>> overrides = {},
                const std::vector<std::pair<WORD, DWORD>>& printerValues = {}) {
    overrides.insert(overrides.begin(), {kestgr_test::kSetColorMode, 2});
    ASSERT_TRUE(Player().LoadDriver(u"kestgr.dll")) << Player().Error();
    ASSERT_TRUE(Player().EnableDevice(kestgr_test::kPrinterName, MonoPage(overrides))) << Player().Error();
    SetPrinterValues(Player(), printerValues);
    ASSERT_TRUE(Player().StartDoc(u"Report")) << Player().Error();
    ASSERT_TRUE(Player().StartPage()) << Player().Error();
    pt::TakeEngineCalls();
  }

  // Ends the page and the document; the whole job's bytes.
  std::vector<BYTE> ClosePage() {
    EXPECT_TRUE(Player().SendPage()) << Player().Error();
    EXPECT_TRUE(Player().EndDoc()) << Player().Error();
    return JobBytes();
  }

  // The operators the pages drew: after each page's transformation, before
  // its EndPage, comments left out. The job must pass the job check.
  std::vector<pclxl::Operator> Drawn() {
    const std::vector<BYTE> bytes = ClosePage();
    ExpectValidJob(bytes);
    job = Decode(bytes);
    EXPECT_TRUE(job.ok) << job.error;
    std::vector<pclxl::Operator> drawn;
    bool inPage = false;
    bool skipRotation = false;
    for (const pclxl::Operator* op : job.Operators()) {
      if (op->name == "SetPageScale") {
        inPage = true;
        skipRotation = true;
        continue;
      }
      if (!inPage) continue;
      if (op->name == "EndPage") {
        inPage = false;
        continue;
      }
      if (skipRotation && op->name == "SetPageRotation") {
        skipRotation = false;
        continue;
      }
      skipRotation = false;
      if (op->name != "Comment") drawn.push_back(*op);
    }
    return drawn;
  }

  static std::vector<std::string> NamesOf(const std::vector<pclxl::Operator>& ops) {
    std::vector<std::string> names;
    for (const pclxl::Operator& op : ops) names.emplace_back(op.name);
    return names;
  }
  // The first operator of that name, or null.
  static const pclxl::Operator* First(const std::vector<pclxl::Operator>& ops, std::string_view name) {
    for (const pclxl::Operator& op : ops) {
      if (op.name == name) return &op;
    }
    return nullptr;
  }
  static std::size_t Count(const std::vector<pclxl::Operator>& ops, std::string_view name) {
    std::size_t n = 0;
    for (const pclxl::Operator& op : ops) n += op.name == name ? 1 : 0;
    return n;
  }

  DeviceRecord* Pdev() { return reinterpret_cast<DeviceRecord*>(Player().Pdev()); }
  SURFOBJ* Device() { return Player().Surface(); }

  BOOL BitBlt(SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL dest, POINTL* sourcePoint,
              POINTL* maskPoint, BRUSHOBJ* brush, ROP4 rop4, SURFOBJ* target = nullptr) {
    auto fn = Player().FunctionAs<PFN_DrvBitBlt>(INDEX_DrvBitBlt);
    return fn(target != nullptr ? target : Device(), source, mask, clip, xlate, &dest, sourcePoint, maskPoint, brush,
              nullptr, rop4);
  }
  BOOL Fill(RECTL dest, ROP4 rop4, CLIPOBJ* clip = nullptr, BRUSHOBJ* brush = nullptr) {
    return BitBlt(nullptr, nullptr, clip, nullptr, dest, nullptr, nullptr, brush, rop4);
  }
  BOOL StretchBlt(SURFOBJ* source, XLATEOBJ* xlate, RECTL dest, RECTL from) {
    auto fn = Player().FunctionAs<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt);
    return fn(Device(), source, nullptr, nullptr, xlate, nullptr, nullptr, &dest, &from, nullptr, COLORONCOLOR);
  }
  BOOL CopyBits(SURFOBJ* target, SURFOBJ* source, RECTL dest, POINTL from) {
    auto fn = Player().FunctionAs<PFN_DrvCopyBits>(INDEX_DrvCopyBits);
    return fn(target, source, nullptr, nullptr, &dest, &from);
  }

  XLATEOBJ* KeepXlate(XLATEOBJ* x) {
    xlates.push_back(x);
    return x;
  }
  XLATEOBJ* BlackWhite() { return KeepXlate(pt::BuildTableXlate({0, 1}, {0x000000, 0xFFFFFF})); }
  CLIPOBJ* RectClip(RECTL r) {
    clips.push_back(pt::BuildRectClip(r));
    return clips.back();
  }

  // The player of the test, made once the printer's world is set up.
  pt::EnginePlayer& Player() { return *playerHolder; }
  std::unique_ptr<pt::EnginePlayer> playerHolder;
  pclxl::Job job;
  // Brushes of the test, made on first use.
  BrushObjects& Brushes() {
    if (!brushes) brushes = std::make_unique<BrushObjects>(Pdev());
    return *brushes;
  }
  std::unique_ptr<BrushObjects> brushes;
  std::vector<XLATEOBJ*> xlates;
  std::vector<CLIPOBJ*> clips;
};

}  // namespace blit_world
