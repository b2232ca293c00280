// What the escape tests share: kestgr played by the engine player on the
// default model's printer, with DrvEscape called through the driver's own
// table, null buffers included.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "entry/escape.h"
#include "job_world.h"
#include "le_bytes.h"

namespace kestgr_test {

constexpr WORD kSetPrebuiltHeaders = 1333;

class EscapeWorld : public JobWorld {
 protected:
  std::unique_ptr<pt::EnginePlayer> playerHolder = std::make_unique<pt::EnginePlayer>();
  pt::EnginePlayer& Player() { return *playerHolder; }

  // The player ends its device before the world it lives in goes.
  void TearDown() override {
    playerHolder.reset();
    JobWorld::TearDown();
  }

  // The device enabled on the usual monochrome page with `overrides`.
  void Enable(std::vector<std::pair<WORD, DWORD>> overrides = {}) {
    ASSERT_TRUE(Player().LoadDriver(u"kestgr.dll")) << Player().Error();
    ASSERT_TRUE(Player().EnableDevice(kPrinterName, MonoPage(std::move(overrides)))) << Player().Error();
  }

  // Enabled, document started (the PCL XL job not begun yet).
  void StartDocument(std::vector<std::pair<WORD, DWORD>> overrides = {}) {
    Enable(std::move(overrides));
    ASSERT_TRUE(Player().StartDoc(u"Report")) << Player().Error();
  }

  DeviceRecord* Pdev() { return reinterpret_cast<DeviceRecord*>(Player().Pdev()); }

  // DrvEscape as the engine calls it, with buffers that may be null.
  INT Raw(ULONG code, const void* in, ULONG cjIn, void* out, ULONG cjOut, SURFOBJ* surface = nullptr) {
    auto escape = Player().FunctionAs<PFN_DrvEscape>(INDEX_DrvEscape);
    EXPECT_NE(escape, nullptr);
    if (escape == nullptr) return 0;
    return static_cast<INT>(escape(surface != nullptr ? surface : Player().Surface(), code, cjIn,
                                   const_cast<void*>(in), cjOut, out));
  }

  INT Esc(ULONG code, const std::vector<BYTE>& in, std::vector<BYTE>* out = nullptr) {
    return Raw(code, in.empty() ? nullptr : in.data(), static_cast<ULONG>(in.size()),
               out != nullptr && !out->empty() ? out->data() : nullptr, out != nullptr ? static_cast<ULONG>(out->size()) : 0);
  }

  static std::vector<BYTE> Word(WORD value) {
    std::vector<BYTE> bytes(2);
    LE_WriteWord(bytes.data(), value);
    return bytes;
  }
  static std::vector<BYTE> Dword(DWORD value) {
    std::vector<BYTE> bytes(4);
    LE_WriteDword(bytes.data(), value);
    return bytes;
  }
  // The 8-byte request of the feature escapes 4209 and 4212.
  static std::vector<BYTE> Request(WORD sub, WORD value, DWORD size = 8) {
    std::vector<BYTE> bytes(8);
    LE_WriteDword(bytes.data(), size);
    LE_WriteWord(bytes.data() + 4, sub);
    LE_WriteWord(bytes.data() + 6, value);
    return bytes;
  }

  INT Transfer(WORD step) { return Esc(DRVESC_SETTINGS_TRANSFER, Word(step)); }

  void SetValues(const std::vector<std::pair<WORD, DWORD>>& values) { SetPrinterValues(Player(), values); }
};

}  // namespace kestgr_test
