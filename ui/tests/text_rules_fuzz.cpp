// Random typed text through the character rules, the number step, integer
// and decimal parsing and the ANSI cut, under code pages 1252 and 932.
// Input: a code page byte, a flags byte, a max-digits byte, a rule-selection
// byte, then the text as UTF-16LE. Checked: no crash; a text the digit rules
// accept (sign stripped, at most nine digits) parses; a decimal number with
// 0 to 4 places is read as a 64-bit reference reads it and fits 32 bits; a
// cut text is a prefix whose ANSI form fits the limit and ends on a
// character boundary.
#include <platform/testing.h>
#include <platform/testing_kernel.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "module_paths.h"
#include "page_engine/decimal_parse.h"
#include "page_engine/text_rules.h"
#include "page_engine/text_services.h"

namespace {

using FuzzText = std::basic_string<WCHAR>;
namespace pt = platform::testing;

constexpr UINT kDigits[] = {61001, 0};
constexpr UINT kPrintable[] = {61002, 0};
constexpr UINT kDoubleRange[] = {61003, 0};
constexpr UINT kForbidden[] = {61004, 0};
constexpr UINT kForbiddenDouble[] = {61005, 0};
constexpr UINT kNoDouble[] = {61006, 0};

// A stand-in driver whose resource file is a fake module with the rule
// strings, made once.
void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  pt::FakeModule resources;
  resources.strings[9236] = u"81,40";
  resources.strings[9239] = u"-";
  resources.strings[9240] = u"+";
  resources.strings[9241] = u".";
  resources.strings[61001] = u"30,39";
  resources.strings[61002] = u"20,7E";
  resources.strings[61003] = u"81,40,84,BE";
  resources.strings[61004] = u"22,2A";
  resources.strings[61005] = u"82,A0";
  resources.strings[61006] = u"";
  pt::RegisterFakeModule(u"kestfuzzres.xrs", resources);
  pt::FakeModule driver;
  driver.strings[32766] = u"kestdm.dll";
  driver.strings[32767] = u"kestfuzzres.xrs";
  pt::RegisterFakeModule(u"kestfuzzdrv.dll", driver);
  HMODULE module = LoadLibraryW(reinterpret_cast<LPCWSTR>(u"kestfuzzdrv.dll"));
  if (module == nullptr) std::abort();
  UTIL_InitModulePaths(module, nullptr);
}

std::string Ansi(const FuzzText& text) {
  LPSTR bytes = nullptr;
  INT cb = 0;
  if (!PG_WideToAnsiStrict(text.c_str(), &bytes, &cb)) return std::string();
  std::string out(bytes, static_cast<std::size_t>(cb));
  GlobalFree(bytes);
  return out;
}

// A decimal number as a person reads it, in 64 bits: an optional sign,
// digits (at most ten in each part, each part at most 4294967295), at most
// one point; surplus places dropped under 0x200; under 0x1000 the first
// place lowered to 0 or 5. False when refused or outside the signed 32 bits.
bool ReferenceDecimal(const std::string& text, int places, DWORD flags, int64_t* value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::string whole;
  std::string fraction;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (c >= '0' && c <= '9') {
      (point ? fraction : whole) += c;
    } else {
      return false;
    }
  }
  if (whole.empty() || whole.size() > 10 || fraction.size() > 10) return false;
  if (std::stoull(whole) > 4294967295ull || (!fraction.empty() && std::stoull(fraction) > 4294967295ull)) return false;
  if (static_cast<int>(fraction.size()) > places) {
    if ((flags & 0x200) == 0) return false;
    fraction.resize(static_cast<std::size_t>(places));
  }
  fraction.append(static_cast<std::size_t>(places) - fraction.size(), '0');
  if ((flags & 0x1000) != 0 && places >= 1) {
    if (fraction[0] >= '1' && fraction[0] <= '4') fraction[0] = '0';
    if (fraction[0] >= '6' && fraction[0] <= '9') fraction[0] = '5';
  }
  int64_t result = static_cast<int64_t>(std::stoull(whole));
  for (char c : fraction) result = result * 10 + (c - '0');
  if (negative) result = -result;
  if (result < INT32_MIN || result > INT32_MAX) return false;
  *value = result;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  if (size < 4) return 0;
  pt::SetAnsiCodePage((data[0] & 1) != 0 ? 932 : 1252);
  static const DWORD kFlagBits[] = {0x1, 0x10, 0x20, 0x40, 0x100, 0x200};
  DWORD flags = 0;
  for (int i = 0; i < 6; ++i)
    if ((data[1] >> i & 1) != 0) flags |= kFlagBits[i];
  const INT maxDigits = data[2] % 10;
  const BYTE rules = data[3];
  FuzzText text;
  for (size_t i = 4; i + 1 < size && text.size() < 300; i += 2) {
    const WCHAR c = static_cast<WCHAR>(data[i] | data[i + 1] << 8);
    if (c == 0) break;
    text.push_back(c);
  }

  CTL_ValidateText(text.c_str(), (rules & 1) != 0 ? kDigits : (rules & 2) != 0 ? kPrintable : nullptr,
                   (rules & 4) != 0 ? kDoubleRange : (rules & 8) != 0 ? kNoDouble : nullptr,
                   (rules & 16) != 0 ? kForbidden : nullptr, (rules & 32) != 0 ? kForbiddenDouble : nullptr, flags,
                   maxDigits);

  // Digit rules with the sign stripped: what is accepted is a number.
  const std::string ansi = Ansi(text);
  if (text.size() <= 9 && CTL_ValidateText(text.c_str(), kDigits, kNoDouble, nullptr, nullptr, 0x11, 0)) {
    DWORD value = 0;
    if (!CTL_ParseInteger(ansi.c_str(), &value)) std::abort();
  }

  // The number step hands out a non-empty text or nothing.
  LPSTR prepared = nullptr;
  INT cb = 0;
  if (CTL_PrepareNumberText(flags, maxDigits, ansi.c_str(), &cb, &prepared)) {
    if (prepared == nullptr || cb <= 0 || std::strlen(prepared) != static_cast<size_t>(cb)) std::abort();
    GlobalFree(prepared);
  }
  DWORD parsed = 0;
  CTL_ParseInteger(ansi.c_str(), &parsed);

  // Decimal numbers of 0 to 4 places against the reference.
  for (int places = 0; places <= 4; ++places) {
    for (DWORD decimalFlags : {0x0u, 0x200u, 0x1000u, 0x1200u}) {
      INT parsed = 0;
      int64_t expected = 0;
      const bool accepted = CTL_ParseDecimal(ansi.c_str(), &parsed, places, decimalFlags) != FALSE;
      const bool reference = !ansi.empty() && ReferenceDecimal(ansi, places, decimalFlags, &expected);
      if (accepted != reference || (accepted && parsed != expected)) std::abort();
    }
  }

  // The cut: a prefix whose ANSI form is a prefix of the whole one, within the limit.
  const INT limit = static_cast<INT>(data[2]);
  FuzzText cut = text;
  if (PG_TruncateAnsiBytes(limit, cut.data())) {
    const FuzzText kept(cut.c_str());
    if (text.compare(0, kept.size(), kept) != 0) std::abort();
    const std::string keptAnsi = Ansi(kept);
    if (static_cast<INT>(keptAnsi.size()) > limit || ansi.compare(0, keptAnsi.size(), keptAnsi) != 0) std::abort();
    // Nothing that still fitted was dropped.
    if (kept.size() < text.size()) {
      const std::string longer = Ansi(text.substr(0, kept.size() + 1));
      if (static_cast<INT>(longer.size()) <= limit) std::abort();
    }
  }
  return 0;
}
