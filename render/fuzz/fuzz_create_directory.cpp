// Feeds folder paths of any shape (separator mixes, drive and network
// prefixes, paths past 260 characters) through UTIL_CreateDirectoryPath over a
// scratch tree: drive C: and the share \\srv\share are folders of their own,
// and the run stops when a folder appears anywhere else. Some inputs refuse a
// level on the way.
#include <windows.h>

#include <platform/testing.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "output/create_directory.h"

namespace {

namespace fs = std::filesystem;
using WText = std::basic_string<WCHAR>;

struct Scratch {
  fs::path root;
  fs::path drive;
  fs::path share;
};

const Scratch& TheScratch() {
  static const Scratch scratch = [] {
    Scratch s;
    s.root = fs::path(platform::testing::ResetFileSystem()) / "fuzz_folders";
    s.drive = s.root / "c";
    s.share = s.root / "share";
    fs::create_directories(s.drive);
    fs::create_directories(s.share);
    platform::testing::MapDrive('C', s.drive.string());
    platform::testing::MapUncShare("srv", "share", s.share.string());
    SetCurrentDirectoryW(TEXT("C:\\"));
    return s;
  }();
  return scratch;
}

// Empties the scratch tree's two folders and checks that nothing else grew.
void CheckAndEmpty(const Scratch& s) {
  for (const auto& entry : fs::directory_iterator(s.root)) {
    if (entry.path() != s.drive && entry.path() != s.share) std::abort();
  }
  for (const fs::path& top : {s.drive, s.share}) {
    for (const auto& entry : fs::directory_iterator(top)) fs::remove_all(entry.path());
  }
}

// The path an input names: its bytes as characters of the first 256 code
// points (0xA5 is the yen sign). A drive prefix is always C:; dots, colons
// elsewhere and control characters become "_", so no path leaves its prefix.
WText PathOf(const std::uint8_t* data, std::size_t size) {
  WText path;
  for (std::size_t i = 0; i < size && i < 300; ++i) {
    WCHAR c = data[i];
    if (i == 1 && c == TEXT(':')) {
      path[0] = TEXT('C');
    } else if (c == TEXT('.') || c == TEXT(':') || c < 0x20 || c == 0x7F || c == TEXT('*') || c == TEXT('?') ||
               c == TEXT('"') || c == TEXT('<') || c == TEXT('>') || c == TEXT('|')) {
      c = TEXT('_');
    }
    path.push_back(c);
  }
  // A network path names only the one share there is.
  if (path.size() >= 2 && (path[0] == TEXT('\\') || path[0] == TEXT('/')) &&
      (path[1] == TEXT('\\') || path[1] == TEXT('/'))) {
    path = WText(TEXT("\\\\srv\\share\\")) + path.substr(2);
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Scratch& scratch = TheScratch();
  if (size == 0) return 0;
  // The first byte may plan a refused level.
  const unsigned refuse = data[0] < 0x10 ? data[0] : 0;
  platform::testing::ClearFailures();
  if (refuse != 0) platform::testing::FailNthCall("CreateDirectoryW", refuse);
  const WText path = PathOf(data + (refuse != 0 ? 1 : 0), size - (refuse != 0 ? 1 : 0));
  const INT answer = UTIL_CreateDirectoryPath(nullptr, path.c_str());
  if (answer != 0 && answer != UTIL_FOLDER_REFUSED_CANCEL) std::abort();
  platform::testing::ClearFailures();
  CheckAndEmpty(scratch);
  return 0;
}
