// A device record for the drawing calls: the colour world's settings and
// colour object, a detection cell, an output channel writing into a file and
// the engine objects of brushes, with the written operators read back.
#pragma once

#include <gtest/gtest.h>

#include <platform/testing_engine.h>

#include <memory>
#include <vector>

#include "brush_objects.h"
#include "color/color_detect.h"
#include "color_world.h"
#include "output/output_channel.h"
#include "pclxl/xl_state_cache.h"
#include "pclxl_decoder.h"
#include "xl_fixture.h"

namespace drawing_world {

class DrawingWorld : public color_world::ColorWorld {
 protected:
  static constexpr const WCHAR* kDrawingPath = TEXT("C:\\Windows\\Temp\\drawing.bin");

  void SetUp() override {
    ColorWorld::SetUp();
    SetMany({{20, 600}, {386, 0}, {348, 600}, {301, 0x102030}});
    ASSERT_EQ(Create(), 0);
    BindSettings();
    pdev->printerSettings = printer.data();
    pdev->colorObject = object;
    ASSERT_EQ(CLR_CreateDetectResult(reinterpret_cast<INT**>(&pdev->colorDetect)), 0);
    channel = OUT_CreateChannel(nullptr);
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(OUT_OpenFile(channel, kDrawingPath, nullptr, 1), 0);
    pdev->outputChannel = channel;
    XL_MarkStateUnknown(pdev.get());
    engine = std::make_unique<BrushObjects>(pdev.get());
  }

  void TearDown() override {
    engine.reset();
    OUT_Destroy(channel);
    GlobalFree(pdev->colorDetect);
    pdev->colorDetect = nullptr;
    pdev->colorObject = nullptr;
    ColorWorld::TearDown();
  }

  // The settings changed after the record took its copy.
  void Rebind() { BindSettings(); }

  // The operators written since the last call, decoded.
  pclxl::DecodeResult Written() {
    EXPECT_EQ(OUT_Flush(channel), 0);
    return DecodeWrittenSince(kDrawingPath, &taken);
  }

  // Their names only.
  std::vector<std::string> WrittenNames() {
    std::vector<std::string> names;
    for (std::string_view n : Written().Names()) names.emplace_back(n);
    return names;
  }

  BRUSHOBJ* Solid(ULONG color) { return engine->Solid(color); }

  // A pattern brush over a bitmap of `rows`, realized by the driver's code.
  BRUSHOBJ* Pattern(LONG width, LONG height, ULONG format, const std::vector<std::vector<BYTE>>& rows,
                    XLATEOBJ* xlate, ULONG hatch = RAS_FIRST_PATTERN_INDEX) {
    return engine->Pattern(engine->Bitmap(width, height, format, 0, rows), xlate, hatch);
  }

  OutputChannel* channel = nullptr;
  std::size_t taken = 0;
  std::unique_ptr<BrushObjects> engine;
};

}  // namespace drawing_world
