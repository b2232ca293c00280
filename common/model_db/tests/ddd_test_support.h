// What the model database tests share: the fixture folder as drive F:, the
// driver folder whose resource libraries references load, files written into
// drive C:, and a context that closes itself.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model_db.h"
#include "module_paths.h"

namespace ddd_test {

namespace pt = platform::testing;

using Bytes = std::vector<BYTE>;
using WText = std::basic_string<WCHAR>;

// The query fixtures, as the tests' printers name their data files.
constexpr const WCHAR* kCaps = TEXT("F:\\queries\\QCAPS.DDD");
constexpr const WCHAR* kPlain = TEXT("F:\\queries\\QPLAIN.DDD");

inline WText W(const char16_t* text) {
  return WText(reinterpret_cast<const WCHAR*>(text));
}

inline std::string FixtureFile(const std::string& relative) {
  return std::string(KEST_DDD_FIXTURES) + "/" + relative;
}

inline Bytes ReadLinuxFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes bytes to a Windows path of drive C:.
inline void WriteWindowsFile(const WCHAR* windowsPath, const Bytes& bytes) {
  std::ofstream out(pt::LinuxPathOf(windowsPath), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Drive F: holds the compiled fixtures, L: the driver folder of the build.
class DddTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pt::MapDrive('F', KEST_DDD_FIXTURES);
    pt::MapDrive('L', KEST_LIBRARY_DIR);
    pt::SetDriverDirectory(TEXT("C:\\Drivers\\"));
    pt::SetLibraryDirectory(KEST_LIBRARY_DIR);
    UTIL_InitModulePaths(nullptr, TEXT("C:\\Drivers\\kestgr.dll"));
    blocksAtStart = pt::LiveHeapBlockCount();
  }
  void TearDown() override {
    UTIL_ReleaseResourceModule();
    pt::ClearFakeModules();
    pt::ClearFailures();
  }

  std::size_t blocksAtStart = 0;
};

// A context opened from a path, closed when it goes out of scope.
struct OpenContext {
  explicit OpenContext(const WCHAR* path) : context(DDD_OpenModelContextFromPath(path)) {}
  ~OpenContext() {
    if (context != nullptr) DDD_CloseModelContext(context);
  }
  OpenContext(const OpenContext&) = delete;
  OpenContext& operator=(const OpenContext&) = delete;
  ModelDatabase* main() const { return context->main; }
  ModelDatabase* companion() const { return context->companion; }
  ModelContext* context;
};

// A record released when it goes out of scope.
struct Record {
  ~Record() { DDD_ReleaseRecord(p); }
  template <typename T>
  T* as() const {
    return reinterpret_cast<T*>(p);
  }
  ModelRecord* p = nullptr;
};

inline WText TextOf(LPCWSTR text) {
  return text == nullptr ? WText() : WText(text);
}

// A property text, freed after reading.
inline WText PropertyText(ModelDatabase* db, WORD id, WORD index = 0) {
  LPWSTR text = DDD_GetPropertyText(db, id, index);
  WText out = TextOf(text);
  DDD_FreeMemory(text);
  return out;
}

}  // namespace ddd_test
