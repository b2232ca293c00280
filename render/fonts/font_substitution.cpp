// Font substitution: the printer's list, the alias groups and the scoring of
// device-font records.

#include "fonts/font_substitution.h"

#include "device_record.h"
#include "fonts/device_fonts.h"
#include "setting_names.h"
#include "stores/font_substitution.h"

namespace {

// One alias group: names ended by a null entry.
using AliasGroup = const WCHAR* const*;

// The Japanese face names are written as escapes, so every compiler reads
// them alike whatever source code page it assumes.
const WCHAR* const kAliasMincho[] = {TEXT("ZQ \u30EA\u30E7\u30FC\u30D3 \u672C\u660E\u671D-L"), TEXT("\u5E73\u6210\u660E\u671D"), TEXT("\uFF2D\uFF33 \u660E\u671D"), nullptr};
const WCHAR* const kAliasPMincho[] = {TEXT("ZQ \u30EA\u30E7\u30FC\u30D3 P\u672C\u660E\u671D-L"), TEXT("\uFF2D\uFF33 \uFF30\u660E\u671D"), nullptr};
// Names starting with '@' are vertical faces. They have groups of their own because names are
// compared from the first character, so "@X" does not match "X".
const WCHAR* const kAliasVMincho[] = {TEXT("@ZQ \u30EA\u30E7\u30FC\u30D3 \u672C\u660E\u671D-L"), TEXT("@\u5E73\u6210\u660E\u671D"), TEXT("@\uFF2D\uFF33 \u660E\u671D"), nullptr};
const WCHAR* const kAliasVPMincho[] = {TEXT("@ZQ \u30EA\u30E7\u30FC\u30D3 P\u672C\u660E\u671D-L"), TEXT("@\uFF2D\uFF33 \uFF30\u660E\u671D"), nullptr};
const WCHAR* const kAliasGothic[] = {TEXT("ZQ \u30EA\u30E7\u30FC\u30D3 \u30B4\u30B7\u30C3\u30AF-B"), TEXT("\u5E73\u6210\u89D2\u30B4\u30B7\u30C3\u30AF"), TEXT("\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"),
                                     nullptr};
const WCHAR* const kAliasPGothic[] = {TEXT("ZQ \u30EA\u30E7\u30FC\u30D3 P\u30B4\u30B7\u30C3\u30AF-B"), TEXT("\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"), nullptr};
const WCHAR* const kAliasVGothic[] = {TEXT("@ZQ \u30EA\u30E7\u30FC\u30D3 \u30B4\u30B7\u30C3\u30AF-B"), TEXT("@\u5E73\u6210\u89D2\u30B4\u30B7\u30C3\u30AF"),
                                      TEXT("@\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"), nullptr};
const WCHAR* const kAliasVPGothic[] = {TEXT("@ZQ \u30EA\u30E7\u30FC\u30D3 P\u30B4\u30B7\u30C3\u30AF-B"), TEXT("@\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"), nullptr};
// Matching covers only the shorter name, so a short entry such as "Helv" also accepts longer names
// that begin with it.
const WCHAR* const kAliasSwiss[] = {TEXT("Arial"), TEXT("CS Triumvirate"), TEXT("Helv"), TEXT("Helvetica"),
                                    TEXT("Swiss"), nullptr};
const WCHAR* const kAliasCourier[] = {TEXT("Courier New"), TEXT("CS Courier"), TEXT("Courier"), nullptr};
const WCHAR* const kAliasTimes[] = {TEXT("Times New Roman"), TEXT("CS Times Roman"), TEXT("Tms Rmn"),
                                    TEXT("Times Roman"), TEXT("TimesRoman"), TEXT("Times"), TEXT("TmsRmn"),
                                    TEXT("Varitimes"), TEXT("Dutch"), TEXT("TimesNewRomanPS"), nullptr};
const WCHAR* const kAliasBookman[] = {TEXT("Bookman Old Style"), TEXT("ITC Bookman"), TEXT("Bookman"), nullptr};
const WCHAR* const kAliasCentury[] = {TEXT("Century"), TEXT("Classic"), nullptr};
const WCHAR* const kAliasSchoolbook[] = {TEXT("Century Schoolbook"), TEXT("NewCenturySchlbk"),
                                         TEXT("NewCenturySchoolBook"), TEXT("New Century SchoolBook"),
                                         TEXT("CenturySchoolBook"), nullptr};
const WCHAR* const kAliasAntiqua[] = {TEXT("Book Antiqua"), TEXT("Modern"), TEXT("Bookman Antiqua"),
                                      TEXT("Zapf Calligraphic"), TEXT("ZapfCalligraphic"), TEXT("Paratino"),
                                      nullptr};

// The search takes the first group with a matching name, so the order here decides between groups
// whose names begin alike. The initial value of g_aliasTable repeats the number of groups as a
// literal and must change along with this list.
const AliasGroup kAliasTableAll[] = {kAliasMincho,  kAliasPMincho, kAliasVMincho,  kAliasVPMincho, kAliasGothic,
                                     kAliasPGothic, kAliasVGothic, kAliasVPGothic, kAliasSwiss,    kAliasCourier,
                                     kAliasTimes,   kAliasBookman, kAliasCentury,  kAliasSchoolbook, kAliasAntiqua};
const AliasGroup kAliasTableJapanese[] = {kAliasMincho, kAliasVMincho, kAliasGothic, kAliasVGothic,
                                          kAliasSwiss,  kAliasCourier, kAliasTimes};
const AliasGroup kAliasTableLatin[] = {kAliasSwiss, kAliasCourier, kAliasTimes};

// Points at one of the constant tables above and owns nothing. The groups have no end marker of
// their own, so count is the only limit of the search.
struct AliasTable {
  const AliasGroup* groups;
  INT count;
};

// The process-wide selection; replaced at every document start.
AliasTable g_aliasTable = {kAliasTableAll, 15};

// Faces of the swiss family whose resident substitutes are of another family.
const WCHAR* const kSwissFacesRoman[] = {TEXT("Century"), TEXT("Century Gothic"), TEXT("Colonna MT"),
                                         TEXT("Footlight MT Light"), TEXT("Garamond"), nullptr};
const WCHAR* const kSwissFacesModern[] = {TEXT("Arial"), TEXT("Arial Black"), TEXT("Arial Narrow"),
                                          TEXT("Arial Rounded MT Bold"), TEXT("Kino MT"), nullptr};

// Score array on the stack up to this many records.
constexpr DWORD kSubstituteStackScores = 80;

// Case-insensitive comparison over the shorter of the two lengths.
bool SubPrefixMatch(LPCWSTR a, LPCWSTR b) {
  const INT na = lstrlenW(a);
  const INT nb = lstrlenW(b);
  // Either name may be the longer one: "Arial" and "Arial Narrow" are compared over five
  // characters and match.
  const INT n = na < nb ? na : nb;
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, n, b, n) == CSTR_EQUAL;
}

bool SubEqualIgnoringCase(LPCWSTR a, LPCWSTR b) { return lstrcmpiW(a, b) == 0; }

// Case matters here, unlike in the other comparisons. The loop stops at the first difference or at
// the end of a, so the last test holds only when both strings end together.
bool SubEqualExact(LPCWSTR a, LPCWSTR b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// The list must end with a null entry, which is what stops the loop.
bool SubInList(const WCHAR* const* names, LPCWSTR face) {
  for (; *names != nullptr; ++names) {
    if (SubEqualIgnoringCase(*names, face)) return true;
  }
  return false;
}

LPCWSTR SubFaceOf(IFIMETRICS* ifi) {
  // dpwszFaceName is a byte offset from the start of the metrics, not a pointer.
  return reinterpret_cast<LPCWSTR>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
}

// A score array of one byte per record: on the stack when small enough.
class SubScores {
 public:
  // Members are initialized in declaration order, so heap_ is set before scores_ reads it. Both
  // kinds of storage start zeroed, which the scoring relies on. If the allocation fails, get()
  // returns null and callers must test for it.
  explicit SubScores(DWORD count)
      : heap_(count > kSubstituteStackScores ? static_cast<BYTE*>(GlobalAlloc(GPTR, count)) : nullptr),
        scores_(count > kSubstituteStackScores ? heap_ : stack_) {}
  ~SubScores() {
    if (heap_ != nullptr) GlobalFree(heap_);
  }
  // A copy would point into the other object's stack_ or free the same heap block twice.
  SubScores(const SubScores&) = delete;
  SubScores& operator=(const SubScores&) = delete;
  BYTE* get() { return scores_; }

 private:
  BYTE stack_[kSubstituteStackScores]{};
  BYTE* heap_;
  BYTE* scores_;
};

BYTE SubBest(const BYTE* scores, DWORD count) {
  BYTE best = 0;
  for (DWORD i = 0; i < count; ++i) {
    if (scores[i] > best) best = scores[i];
  }
  return best;
}

// Italic and weight points for the records holding the best score, then the
// first record with the highest score.
INT SubItalicWeightAndPick(const FontRecordEntry* records, DWORD count, BYTE* scores, FONTOBJ* pfo,
                           IFIMETRICS* ifi) {
  // A face counts as italic when the engine simulates the slant or when its own metrics say so.
  const bool wantItalic = (pfo->flFontType & FO_SIM_ITALIC) != 0 || (ifi->fsSelection & FM_SEL_ITALIC) != 0;
  const BYTE best = SubBest(scores, count);
  for (DWORD i = 0; i < count; ++i) {
    // Only the leaders of the earlier steps gain points, so for ordinary weights up to 1000
    // italics and weight settle ties but do not lift a record past a better name or character set.
    if (scores[i] != best) continue;
    const bool italic = records[i].italic != 0;
    // A matching slant earns 57. An upright record for an italic face still earns 45, while an
    // italic record for an upright face earns nothing.
    INT points = italic == wantItalic ? 57 : (wantItalic ? 45 : 0);
    // Records no heavier than the face get 30, and each full 100 of weight difference costs one
    // point. For an upright face of weight 400, an upright record of 400 gets 57 + 30 + 10 = 97
    // and one of 700 gets 57 - 3 + 10 = 64.
    if (records[i].weight <= ifi->usWinWeight) points += 30;
    const INT difference = static_cast<INT>(records[i].weight) - static_cast<INT>(ifi->usWinWeight);
    points -= (difference < 0 ? -difference : difference) / 100;
    points += 10;
    // The sum fits a byte: at most 97 points are added here, to no more than 18 from the list or
    // 41 from the scoring.
    scores[i] = static_cast<BYTE>(scores[i] + points);
  }
  const BYTE top = SubBest(scores, count);
  for (DWORD i = 0; i < count; ++i) {
    // Equal scores go to the lowest index, so the order of the records breaks ties.
    if (scores[i] == top) return static_cast<INT>(i);
  }
  return 0;
}

bool SubHasRecords(DeviceRecord* pdev) { return pdev->fontRecords != nullptr && pdev->fontRecordCount != 0; }

}  // namespace

// The counts come from the array sizes, so a group added to a table is picked up here without
// further change.
INT FONT_SelectSubstitutionTable(INT type) {
  switch (type) {
    case FONT_ALIAS_TABLE_JAPANESE:
      g_aliasTable = {kAliasTableJapanese, static_cast<INT>(sizeof kAliasTableJapanese / sizeof(AliasGroup))};
      return 1;
    case FONT_ALIAS_TABLE_ALL:
      g_aliasTable = {kAliasTableAll, static_cast<INT>(sizeof kAliasTableAll / sizeof(AliasGroup))};
      return 1;
    case FONT_ALIAS_TABLE_LATIN:
      g_aliasTable = {kAliasTableLatin, static_cast<INT>(sizeof kAliasTableLatin / sizeof(AliasGroup))};
      return 1;
    default:
      return 0;
  }
}

// Looks the face up in the printer's list, marks the records bearing the substitute's name, keeps
// those with a fitting character set and lets SubItalicWeightAndPick choose among them. *index is
// written only with FONT_SUB_FOUND.
INT FONT_SubstituteByTable(DeviceRecord* pdev, FONTOBJ* pfo, IFIMETRICS* ifi, INT* index) {
  if (pdev == nullptr || pfo == nullptr || index == nullptr || !SubHasRecords(pdev)) return FONT_SUB_BAD_INPUT;
  if (ifi == nullptr) return FONT_SUB_NO_METRICS;
  const LPCWSTR face = SubFaceOf(ifi);
  if (face[0] == 0) return FONT_SUB_NONE;
  // The list is kept in the device record for later calls. A failed read leaves the pointer null,
  // so the next call tries again.
  if (pdev->fontSubstitutionTable == nullptr) pdev->fontSubstitutionTable = PRND_GetFontSubstitutionTable(pdev->printer);
  if (pdev->fontSubstitutionTable == nullptr) return FONT_SUB_NONE;
  const LPCWSTR substitute = UTIL_FindFontSubstitute(pdev->fontSubstitutionTable, face);
  if (substitute == nullptr) return FONT_SUB_NONE;

  const DWORD count = pdev->fontRecordCount;
  const FontRecordEntry* records = pdev->fontRecords;
  SubScores holder(count);
  BYTE* scores = holder.get();
  if (scores == nullptr) return FONT_SUB_NO_MEMORY;
  bool named = false;
  for (DWORD i = 0; i < count; ++i) {
    // Several records may bear the same name, for instance in different weights, so the loop marks
    // them all instead of stopping at the first.
    if (SubEqualExact(records[i].faceName, substitute)) {
      scores[i] = 2;
      named = true;
    }
  }
  if (!named) return FONT_SUB_NONE;

  const BYTE fontCharset = ifi->jWinCharSet;
  bool bonus = false;
  for (DWORD i = 0; i < count; ++i) {
    if (scores[i] != 2) continue;
    const BYTE charset = records[i].charset;
    // ANSI, default and symbol character sets (0 to 2) count as interchangeable; from 3 upwards
    // the two must be equal. A fitting record rises from 2 to 18 and so leads those that match by
    // name alone.
    if ((charset < 3 && fontCharset < 3) || (charset >= 3 && fontCharset >= 3 && charset == fontCharset)) {
      scores[i] = static_cast<BYTE>(scores[i] + 16);
      bonus = true;
    }
  }
  // The right name without a fitting character set counts as no substitute, which lets the caller
  // go on to scoring.
  if (!bonus) return FONT_SUB_NONE;
  *index = SubItalicWeightAndPick(records, count, scores, pfo, ifi);
  return FONT_SUB_FOUND;
}

// Adds points for character set, name, pitch and family, then for slant and weight. There is no
// minimum score, so valid input with at least one record ends in FONT_SUB_FOUND, however poor the
// likeness.
INT FONT_SubstituteByScore(DeviceRecord* pdev, FONTOBJ* pfo, IFIMETRICS* ifi, INT* index) {
  if (pdev == nullptr || pfo == nullptr || index == nullptr || !SubHasRecords(pdev)) return FONT_SUB_BAD_INPUT;
  if (ifi == nullptr) return FONT_SUB_NO_METRICS;
  const DWORD count = pdev->fontRecordCount;
  const FontRecordEntry* records = pdev->fontRecords;
  SubScores holder(count);
  BYTE* scores = holder.get();
  if (scores == nullptr) return FONT_SUB_NO_MEMORY;

  for (DWORD i = 0; i < count; ++i) scores[i] = records[i].charset == ifi->jWinCharSet ? 16 : 0;
  // Kept from before the name points so that the test after them can tell whether a name made a
  // difference.
  const BYTE startBest = SubBest(scores, count);

  const LPCWSTR face = SubFaceOf(ifi);
  bool skipPitch = false;
  if (face[0] != 0) {
    AliasGroup group = nullptr;
    // The loop ends as soon as a group is set, so later groups are not tried.
    for (INT g = 0; g < g_aliasTable.count && group == nullptr; ++g) {
      for (const WCHAR* const* name = g_aliasTable.groups[g]; *name != nullptr; ++name) {
        if (SubPrefixMatch(*name, face)) {
          group = g_aliasTable.groups[g];
          break;
        }
      }
    }
    const bool faceVertical = face[0] == '@';
    for (DWORD i = 0; i < count; ++i) {
      const LPCWSTR name = records[i].faceName;
      // Vertical and horizontal faces do not mix. A record of the other kind gets no name points
      // at all but keeps its character set points and stays in the running.
      if (name[0] == 0 || (name[0] == '@') != faceVertical) continue;
      // One point is for matching orientation alone, 2 for a name in the face's alias group and 4
      // for the face's own name.
      BYTE points = 1;
      if (SubEqualIgnoringCase(name, face)) {
        points = 4;
      } else if (group != nullptr) {
        for (const WCHAR* const* alias = group; *alias != nullptr; ++alias) {
          if (SubPrefixMatch(name, *alias)) {
            points = 2;
            break;
          }
        }
      }
      scores[i] = static_cast<BYTE>(scores[i] + points);
    }
    // A gain of more than one point over the starting best means a real name match leads, and
    // pitch and family are then left out. With a start of 16, an exact name gives 20 and skips
    // them; orientation alone gives 17 and does not.
    skipPitch = SubBest(scores, count) > startBest + 1;
  }

  if (!skipPitch) {
    const BYTE best = SubBest(scores, count);
    const BYTE fontPitch = static_cast<BYTE>(ifi->jWinPitchAndFamily & 0x03);
    const BYTE fontFamily = static_cast<BYTE>(ifi->jWinPitchAndFamily & 0xF0);
    for (DWORD i = 0; i < count; ++i) {
      // Only the current leaders are compared by pitch and family, so a record with a lesser
      // character set cannot overtake them.
      if (scores[i] != best) continue;
      const BYTE recordPitch = records[i].pitchAndFamily;
      const BYTE recordFamily = static_cast<BYTE>(recordPitch & 0xF0);
      INT points = 0;
      // Bit 0 of the record has the TEXTMETRIC sense, where a set bit means variable pitch, while
      // the face's metrics use the FIXED_PITCH and VARIABLE_PITCH values. A direct comparison of
      // the two would therefore be wrong.
      if (((recordPitch & 1) != 0 && fontPitch == VARIABLE_PITCH) ||
          ((recordPitch & 1) == 0 && fontPitch == FIXED_PITCH)) {
        points += 16;
      }
      if (recordFamily == fontFamily) points += 8;
      // For the listed swiss faces a roman or modern record earns 4, half of what a record of the
      // same family gets. It wins over unrelated families but not over a swiss record of equal
      // pitch.
      if (fontFamily == FF_SWISS) {
        if (recordFamily == FF_ROMAN && SubInList(kSwissFacesRoman, face)) points += 4;
        if (recordFamily == FF_MODERN && SubInList(kSwissFacesModern, face)) points += 4;
      }
      scores[i] = static_cast<BYTE>(scores[i] + points);
    }
  }
  *index = SubItalicWeightAndPick(records, count, scores, pfo, ifi);
  return FONT_SUB_FOUND;
}

INT FONT_ChooseSubstitute(DeviceRecord* pdev, FONTOBJ* pfo, INT* index) {
  if (index == nullptr) return -1;
  *index = -1;
  if (!PDEV_IsValid(pdev) || pfo == nullptr) return -1;
  // Having no records, or a font that is not TrueType, is no error: the answer is 0 and *index
  // stays -1.
  if (!SubHasRecords(pdev) || (pfo->flFontType & TRUETYPE_FONTTYPE) == 0) return 0;
  IFIMETRICS* ifi = FONTOBJ_pifi(pfo);
  if (ifi == nullptr) return -1;
  const INT method = PDEV_GetSettingInt(pdev, SETID_FONT_SUBSTITUTION);
  // Method 0 tries the list and then the scoring, method 2 the list alone. Other methods are left
  // to the caller with a 1.
  if (method != 0 && method != 2) return 1;
  // The inner steps write to a local, so the caller's *index stays -1 unless a font is really
  // found.
  INT found = -1;
  INT answer = FONT_SubstituteByTable(pdev, pfo, ifi, &found);
  // Only "no substitute" leads on to scoring. A lack of memory or bad input in the first step ends
  // the choice with -1.
  if (answer == FONT_SUB_NONE && method == 0) answer = FONT_SubstituteByScore(pdev, pfo, ifi, &found);
  if (answer == FONT_SUB_FOUND) {
    *index = found;
    return 0;
  }
  // With method 2, a face without a usable list entry is a normal outcome: 0 with *index at -1, so
  // no resident font is taken.
  return answer == FONT_SUB_NONE && method == 2 ? 0 : -1;
}
