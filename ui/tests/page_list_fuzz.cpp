// Random typed text through the page-number list's parse, for both item
// sets, with and without the list's character rules, under code pages 1252
// and 932. Input: a mode byte (bit 0 code page 932, bit 1 item set 2
// instead of 1, bit 2 no character rules, bit 3 the range unknown), the
// range's minimum and maximum (16 bits each, little-endian), then the text
// as UTF-16LE. Checked: only the parse's own answers; at most 20 numbers,
// each within the range; nothing written past the 20; item set 1 never
// accepts a number twice and item set 2 answers its numbers sorted; a
// failure other than a refusal only when the range is unknown or the rules
// are off.
#include <platform/testing.h>
#include <platform/testing_kernel.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialogs/page_lists.h"
#include "module_paths.h"

namespace {

using FuzzText = std::basic_string<WCHAR>;
namespace pt = platform::testing;

constexpr WORD kGuard = 0xA5A5;

// A stand-in driver whose resource file is a fake module with the list's
// rule strings, made once.
void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  pt::FakeModule resources;
  resources.strings[9236] = u"81,40";
  resources.strings[9219] = u"30,39";
  resources.strings[9234] = u"2C,2C";
  resources.strings[9233] = u"00";
  pt::RegisterFakeModule(u"kestfuzzres.xrs", resources);
  pt::FakeModule driver;
  driver.strings[32766] = u"kestdm.dll";
  driver.strings[32767] = u"kestfuzzres.xrs";
  pt::RegisterFakeModule(u"kestfuzzdrv.dll", driver);
  HMODULE module = LoadLibraryW(reinterpret_cast<LPCWSTR>(u"kestfuzzdrv.dll"));
  if (module == nullptr) std::abort();
  UTIL_InitModulePaths(module, nullptr);
}

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  if (size < 5) return 0;
  const BYTE mode = data[0];
  pt::SetAnsiCodePage((mode & 1) != 0 ? 932 : 1252);
  PageListLimits limits{};
  limits.nItemSet = (mode & 2) != 0 ? 2 : 1;
  limits.fRangeKnown = (mode & 8) == 0;
  limits.nMin = data[1] | data[2] << 8;
  limits.nMax = data[3] | data[4] << 8;
  const bool withRules = (mode & 4) == 0;
  EditSpec spec = PLIST_EditSpec;
  if (!withRules) spec.pRules = nullptr;
  FuzzText text;
  for (size_t i = 5; i + 1 < size && text.size() < 400; i += 2) {
    const WCHAR c = static_cast<WCHAR>(data[i] | data[i + 1] << 8);
    if (c == 0) break;
    text.push_back(c);
  }

  WORD numbers[PLIST_CAPACITY + 4];
  for (WORD& n : numbers) n = kGuard;
  INT count = -1;
  const INT answer = PG_ParsePageListText(text.c_str(), &spec, &limits, numbers, PLIST_CAPACITY, &count);
  Check(answer == PLIST_GOOD || answer == PLIST_BAD_CHARACTER || answer == PLIST_OUT_OF_RANGE ||
        answer == PLIST_DUPLICATE || answer == PLIST_TOO_MANY || answer == PLIST_FAILED);
  Check(count >= 0 && count <= PLIST_CAPACITY);
  for (INT i = PLIST_CAPACITY; i < PLIST_CAPACITY + 4; ++i) Check(numbers[i] == kGuard);
  for (INT i = count; i < PLIST_CAPACITY; ++i) Check(numbers[i] == kGuard);
  for (INT i = 0; i < count; ++i) Check(numbers[i] >= limits.nMin && numbers[i] <= limits.nMax);
  // Under the rules only digits and commas reach the number parse, and they
  // always parse: any other failure needs a range that cannot be read or the
  // rules off.
  if (answer == PLIST_FAILED) Check(!limits.fRangeKnown || !withRules);
  if (answer == PLIST_GOOD && text.empty()) Check(count == 0);
  if (answer == PLIST_GOOD && !text.empty()) Check(count > 0);
  if (answer == PLIST_GOOD && limits.nItemSet == 2)
    for (INT i = 1; i < count; ++i) Check(numbers[i - 1] <= numbers[i]);
  if (answer == PLIST_GOOD && limits.nItemSet == 1)
    for (INT i = 0; i < count; ++i)
      for (INT j = i + 1; j < count; ++j) Check(numbers[i] != numbers[j]);
  return 0;
}
