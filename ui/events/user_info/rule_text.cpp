// The character-rule text handed to the user-information object: the
// resource rule strings of a field turned into hexadecimal ranges.
#include <cstdlib>
#include <string>

#include "events/user_info/user_info.h"
#include "events/user_info/user_info_fields.h"
#include "page_engine/text_services.h"

namespace {

constexpr UINT kIdsRulePrefix = 9266;
constexpr INT kStringChars = 257;

// The list's strings joined with commas.
bool JoinList(HMODULE hResource, const UINT* puList, std::string& out) {
  out.clear();
  for (const UINT* id = puList; id != nullptr && *id != 0; ++id) {
    std::string text;
    if (!user_info::LoadAnsiString(hResource, *id, text)) return false;
    if (id != puList) out += ',';
    out += text;
  }
  return true;
}

// Double-byte ranges {low lead, low trail, high lead, high trail} become
// lead-byte pairs: the first comma and every second one after it go with
// the two characters that follow them.
std::string DropTrailBytes(const std::string& text) {
  std::string out;
  unsigned commas = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ',' && commas++ % 2 == 0) {
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

std::size_t HexValue(const std::string& text) {
  return static_cast<std::size_t>(std::strtoul(text.c_str(), nullptr, 16));
}

// Pairs of values become "low-high"; a reversed pair is dropped, an equal
// one keeps its single value. A value of 0 ends the list, as it ends a rule
// list in the typed-text check (string 9233, "no double-byte characters").
std::string FormRanges(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t comma = text.find(',', at);
    const std::string low = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (HexValue(low) == 0) break;
    std::string range = low;
    at = comma == std::string::npos ? text.size() : comma + 1;
    if (comma != std::string::npos) {
      comma = text.find(',', at);
      const std::string high = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      at = comma == std::string::npos ? text.size() : comma + 1;
      if (HexValue(high) < HexValue(low)) continue;
      if (HexValue(high) != HexValue(low)) range += '-' + high;
    }
    if (!out.empty()) out += ',';
    out += range;
  }
  return out;
}

}  // namespace

bool user_info::LoadAnsiString(HMODULE hResource, UINT uId, std::string& out) {
  WCHAR wide[kStringChars] = {};
  if (LoadStringW(hResource, uId, wide, kStringChars) <= 0) return false;
  LPSTR ansi = nullptr;
  INT length = 0;
  if (!PG_WideToAnsi(wide, &ansi, &length)) return false;
  out.assign(ansi, static_cast<std::size_t>(length));
  GlobalFree(ansi);
  return true;
}

LPSTR DOCEV_BuildRuleText(HMODULE hResource, const UINT* puListA, const UINT* puListB) {
  std::string prefix, listA, listB;
  if (!user_info::LoadAnsiString(hResource, kIdsRulePrefix, prefix) || !JoinList(hResource, puListA, listA) ||
      !JoinList(hResource, puListB, listB))
    return nullptr;
  const std::string partA = FormRanges(listA);
  const std::string partB = FormRanges(DropTrailBytes(listB));
  std::string text = prefix + partA;
  if (!partA.empty() && !partB.empty()) text += ',';
  text += partB;
  auto* out = static_cast<LPSTR>(GlobalAlloc(GPTR, text.size() + 1));
  if (out != nullptr) text.copy(out, text.size());
  return out;
}
