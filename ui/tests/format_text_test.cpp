// The bounded formatter: each directive, truncation at every size, the needed count.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include "entry/ui_entry.h"

namespace {

using WText = std::basic_string<WCHAR>;

// Registers a fake module that holds only string 77, so any other id has no text there. The caller
// frees the returned handle and clears the fake modules.
HMODULE FormatStrings() {
  platform::testing::FakeModule module;
  module.strings[77] = u"from the table";
  platform::testing::RegisterFakeModule(u"kestfmtstrings.dll", module);
  return LoadLibraryW(TEXT("kestfmtstrings.dll"));
}

TEST(FormatText, EachDirective) {
  HMODULE strings = FormatStrings();
  ASSERT_NE(strings, nullptr);
  WCHAR out[128];
  DWORD needed = 0;
  // Holds only while the whole result fits in 128 characters: then the needed count is the written
  // length plus the terminator.
  auto run = [&](auto... args) {
    const INT written = UIDRV_FormatText(strings, out, 128, &needed, args...);
    EXPECT_EQ(needed, static_cast<DWORD>(written + 1));
    return WText(out);
  };
  EXPECT_EQ(run(TEXT("a %s b"), TEXT("text")), TEXT("a text b"));
  EXPECT_EQ(run(TEXT("%s"), static_cast<LPCWSTR>(nullptr)), TEXT("(null)"));
  EXPECT_EQ(run(TEXT("[%c]"), static_cast<int>(TEXT('Z'))), TEXT("[Z]"));
  // The minimum is spelled as a subtraction because 2147483648 does not fit an int, and the
  // argument must be passed as one.
  EXPECT_EQ(run(TEXT("%d %d %d"), 0, -2147483647 - 1, 42), TEXT("0 -2147483648 42"));
  EXPECT_EQ(run(TEXT("%u"), 4294967295u), TEXT("4294967295"));
  EXPECT_EQ(run(TEXT("%x %X"), 0xBEEFu, 0xBEEFu), TEXT("beef BEEF"));
  EXPECT_EQ(run(TEXT("<%!>"), 77u), TEXT("<from the table>"));
  EXPECT_EQ(run(TEXT("<%!>"), 78u), TEXT("<>"));
  // An unknown directive, a doubled percent and a trailing percent all come out unchanged.
  EXPECT_EQ(run(TEXT("%q %% 100%")), TEXT("%q %% 100%"));
  // Without a module a resource string is empty.
  EXPECT_EQ(UIDRV_FormatText(nullptr, out, 128, &needed, TEXT("a%!b"), 77u), 2);
  EXPECT_EQ(WText(out), TEXT("ab"));
  FreeLibrary(strings);
  platform::testing::ClearFakeModules();
}

TEST(FormatText, TruncatesAtEverySizeAndCountsTheWhole) {
  const WText whole = TEXT("Invalid DEVMODE structure.");
  // The text has 26 characters, so size 27 is the first that holds it whole and 28 leaves one
  // spare.
  for (DWORD size = 0; size <= whole.size() + 2; ++size) {
    SCOPED_TRACE(size);
    // The extra element is a guard past the size passed in, and keeps the buffer non-empty at size
    // 0.
    std::vector<WCHAR> out(size + 1, TEXT('#'));
    DWORD needed = 0;
    const INT written = UIDRV_FormatText(nullptr, out.data(), size, &needed, TEXT("Invalid %s structure."),
                                         TEXT("DEVMODE"));
    EXPECT_EQ(needed, whole.size() + 1);
    // One place goes to the terminator: size 10 yields 9 characters, "Invalid D".
    const DWORD expected = size == 0 ? 0 : std::min<DWORD>(size - 1, static_cast<DWORD>(whole.size()));
    EXPECT_EQ(written, static_cast<INT>(expected));
    if (size > 0) {
      EXPECT_EQ(WText(out.data()), whole.substr(0, expected));
    }
    EXPECT_EQ(out[size], TEXT('#')) << "written past the buffer";
  }
  // A null buffer counts only.
  DWORD needed = 0;
  EXPECT_EQ(UIDRV_FormatText(nullptr, nullptr, 40, &needed, TEXT("%d"), 12345), 0);
  // Five digits and the terminator.
  EXPECT_EQ(needed, 6u);
}

}  // namespace
