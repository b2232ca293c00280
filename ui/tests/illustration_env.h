// What the illustration tests share: the layer's file system with the
// tests' resource file pagetest.xrs of the build (the resource file's pictures,
// each marked with its number, and the engine's sample pictures), message boxes that are recorded
// rather than scripted (`boxes`), and the layer's counters of live objects.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_shell.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "resource_file.h"
#include "utilities.h"

namespace illustration_env {

namespace pt = platform::testing;
using WText = std::basic_string<WCHAR>;

inline WText W(const char16_t* text) {
  return WText(reinterpret_cast<const WCHAR*>(text));
}

// Live GDI objects, DCs, heap blocks and handles at one moment.
struct Counters {
  std::size_t gdi = pt::LiveGdiObjectCount();
  std::size_t dcs = pt::LiveDcCount();
  std::size_t heap = pt::LiveHeapBlockCount();
  std::size_t handles = pt::LiveHandleCount();
  bool operator==(const Counters&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Counters& c) {
  return out << "gdi " << c.gdi << ", dcs " << c.dcs << ", heap " << c.heap << ", handles " << c.handles;
}

class IllustrationEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    pt::ResetFileSystem();
    pt::ResetMessageBoxes();
    // Boxes are not scripted: each one shown is recorded and answered at once.
    pt::SetUnexpectedMessageBoxHandler([this](const pt::MessageBoxRecord& box) { boxes.push_back(box); });
    resources_ = std::make_unique<kest_test::ScopedResourceFile>(u"pagetest.xrs");
    module = UTIL_ResourceModule();
    ASSERT_NE(module, nullptr);
  }

  void TearDown() override {
    pt::ClearFailures();
    pt::SetUnexpectedMessageBoxHandler({});
    pt::ResetMessageBoxes();
    pt::SetDisplay(96, 32);
    resources_.reset();
  }

  // Writes bytes to C:\<name> and answers that Windows path.
  WText WriteFile(const std::string& name, const std::vector<BYTE>& bytes) {
    const WText path = W(u"C:\\") + WText(name.begin(), name.end());
    std::ofstream out(pt::LinuxPathOf(path.c_str()), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // A string of the resource file.
  WText ResourceText(UINT id) {
    WCHAR text[512] = {};
    const int n = LoadStringW(module, id, text, 512);
    return WText(text, n > 0 ? static_cast<std::size_t>(n) : 0);
  }

  HMODULE module = nullptr;
  std::vector<pt::MessageBoxRecord> boxes;

 private:
  std::unique_ptr<kest_test::ScopedResourceFile> resources_;
};

// A memory DC on a fresh bitmap of the display's depth filled with `fill`.
struct Canvas {
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  Canvas(int cx, int cy, COLORREF fill) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, cx, cy);
    ReleaseDC(nullptr, screen);
    previous = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all{0, 0, cx, cy};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  ~Canvas() {
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

// Where pictures for a person go.
inline std::string PicturePath(const std::string& name) {
  return std::string(KEST_UI_PICTURES) + "/" + name;
}

}  // namespace illustration_env
