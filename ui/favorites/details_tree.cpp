// The details tree of the manage dialog, filled from static tables: headings
// from the resource file, sub-headings and labels from the model database,
// each setting's value as the pages show it, marked "*" when it differs from
// the model's default.
#include "favorites/details_tree.h"

#include <commctrl.h>

#include <cstddef>
#include <string>

#include "choice_list.h"
#include "custom_paper.h"
#include "devmode/paper_resolve.h"
#include "dm_client.h"
#include "dma_api.h"
#include "favorites/favorites_state.h"
#include "settings_ids.h"
#include "item_values.h"
#include "model_db/model_db.h"
#include "page_engine/page_lists.h"
#include "page_engine/sheet_state.h"
#include "page_engine/text_services.h"
#include "page_engine/unit_values.h"
#include "page_parts/settings_summary.h"
#include "stores/paper_margin_entry.h"
#include "stores/user_store.h"
#include "utilities.h"

namespace {

using WText = std::basic_string<WCHAR>;

// A plain setting row. The walk in FAV_AddDetailRows recognises it by a zero heading and null
// children, and hands it to AddSettingRow, which looks up the label and the value when the tree is
// filled.
constexpr FavoriteDetailNode S(WORD wSetting) {
  return FavoriteDetailNode{0, wSetting, nullptr};
}
// A group labelled with the model database's name of wSetting; that setting's value is not read
// for the group row. With null children the entry equals S(wSetting), so the walk has to test for
// kItemSetGroup by its id to treat it as a group.
constexpr FavoriteDetailNode F(WORD wSetting, const FavoriteDetailNode* pChildren) {
  return FavoriteDetailNode{0, wSetting, pChildren};
}
// A group labelled with resource string nHeading. The number must be neither 0, which marks a
// setting or feature row, nor FAV_DETAIL_END. Null children stand for a table chosen during the
// walk, or for the margin rows.
constexpr FavoriteDetailNode H(INT nHeading, const FavoriteDetailNode* pChildren) {
  return FavoriteDetailNode{nHeading, 0, pChildren};
}
// Closes a table. The tables carry no length and the walk stops at this heading alone, so a table
// without it would be read past its end.
constexpr FavoriteDetailNode END{FAV_DETAIL_END, 0, nullptr};

// Rows whose children are chosen while the tree is filled.
constexpr WORD kJobType = 334;
// Like the job type, this row gets its children from its own current value, through ValueChildren,
// so it is written as a plain S() row in the tables.
constexpr WORD kPageLayout = 321;
// The group's label comes from this feature, but its children come from the item set that the
// sheet shows, so the tables give it null children.
constexpr WORD kItemSetGroup = 36874;

// Settings with a way of their own.
enum : WORD {
  kPaper = 8,
  kPunch = 341,
  kPunchEdge = 445,
  kOrientation = 7,
  kScale = 11,
  kScaleOn = 1324,
  kPlatformOnly = 23,
  kCustomPaper = 262,
  kLengthA = 268,
  kLengthB = 269,
  kLengthC = 324,
  kLengthD = 460,
  kLengthE = 461,
  kNumberA = 306,
  kNumberB = 359,
  kOneDecimal = 385,
  kMarginsOn = 387,
  kBoxPassword = 436,
  kBoxPasswordAlt = 1858,
  kPassword = 5130,
  kPasswordAlt = 5159,
  kProfileText = 1832,
  kPrinterProfileText = 1833,
  kProfileOn = 1303,
  kPrinterProfileOn = 1304,
  kPrinterProfileUsed = 1305,
  kPageNumbers = 1834,
  kNameOnly = 1854,
  kMarginLeft = 1825,
};

constexpr DWORD kAltPasswordFeature = 0x40000000;
// The page-number row stands for this many consecutive settings counted from kPageNumbers: 1834 to
// 1853.
constexpr INT kPageNumberCount = 20;
constexpr INT kTextChars = 512;
constexpr WCHAR kSeparator[] = TEXT(" : ");

// ---- the tables ----------------------------------------------------------------------

constexpr FavoriteDetailNode kFolding[] = {S(388), S(438), END};
constexpr FavoriteDetailNode kOutput[] = {S(453), END};
constexpr FavoriteDetailNode kFinishing[] = {S(1313), S(441), S(389), S(388), END};
// Rows appear in table order, because InsertRow appends at the end of the parent. Moving an entry
// here moves it in the tree.
constexpr FavoriteDetailNode kPaperSettings[] = {S(8),       S(265), F(36898, kFolding), F(36899, kOutput),
                                                 F(kItemSetGroup, nullptr), F(36882, kFinishing), END};
constexpr FavoriteDetailNode kPaperPair[] = {S(8), S(7), END};
constexpr FavoriteDetailNode kSecondPair[] = {S(327), S(328), END};
constexpr FavoriteDetailNode kSpecialPages[] = {H(5147, kPaperPair), H(5148, kSecondPair), S(437), S(342), S(343),
                                                S(445), S(1329), END};
constexpr FavoriteDetailNode kLayoutOne[] = {S(kJobType), H(5319, kPaperSettings), S(16), S(320), S(18), S(341),
                                             S(445), F(36868, kSpecialPages), S(444), S(331), S(270), S(12), END};
constexpr FavoriteDetailNode kFinisher[] = {S(320),  S(18),  S(341),  S(445), F(36868, kSpecialPages),
                                            S(448),  S(449), S(450), END};
constexpr FavoriteDetailNode kLayoutTwo[] = {S(kJobType), H(5319, kPaperSettings), S(16), H(9447, kFinisher),
                                             S(444),      S(331),                  S(270), S(12), END};
constexpr FavoriteDetailNode kLayoutThree[] = {S(kJobType), S(16),  S(270),
                                               S(12),       S(18),  S(1349),
                                               S(8),        S(265), S(388),
                                               S(438),      F(kItemSetGroup, nullptr),
                                               F(36882, kFinishing), F(36899, kOutput), END};

constexpr FavoriteDetailNode kItemSetZero[] = {S(332), S(333), S(388), END};
constexpr FavoriteDetailNode kFrontCover[] = {S(410), S(414), S(412), END};
constexpr FavoriteDetailNode kBackCover[] = {S(411), S(447), S(413), END};
constexpr FavoriteDetailNode kItemSetOne[] = {S(404),  S(407), S(405), S(408), S(406), S(409), S(kPageNumbers),
                                              H(5136, kFrontCover), H(5137, kBackCover), END};
constexpr FavoriteDetailNode kItemSetTwo[] = {S(404), S(1340), S(407), S(405), S(408),
                                              S(406), S(409),  S(kPageNumbers), END};

constexpr FavoriteDetailNode kJobTypeOne[] = {S(5129), S(kPassword), S(335), S(1831), END};
constexpr FavoriteDetailNode kJobTypeTwo[] = {S(5129), S(335), S(1831), END};
constexpr FavoriteDetailNode kJobTypeThree[] = {S(435), S(kBoxPassword), S(335), S(1831), END};
constexpr FavoriteDetailNode kJobTypeFour[] = {S(451), S(452), S(335), S(1831), END};

constexpr FavoriteDetailNode kCyan[] = {S(274), S(282), S(278), END};
constexpr FavoriteDetailNode kMagenta[] = {S(275), S(283), S(279), END};
constexpr FavoriteDetailNode kYellow[] = {S(276), S(284), S(280), END};
constexpr FavoriteDetailNode kBlack[] = {S(277), S(285), S(281), END};
constexpr FavoriteDetailNode kBalance[] = {S(1314), H(5130, kCyan), H(5127, kMagenta), H(5128, kYellow),
                                           H(5129, kBlack), END};
constexpr FavoriteDetailNode kLevelsOne[] = {S(401), S(402), S(403), END};
constexpr FavoriteDetailNode kLevelsTwo[] = {S(392), S(393), S(394), END};
constexpr FavoriteDetailNode kLevelsThree[] = {S(395), S(396), S(397), END};
constexpr FavoriteDetailNode kLevelsFour[] = {S(398), S(399), S(400), END};
constexpr FavoriteDetailNode kLevels[] = {S(1315), H(5123, kLevelsOne), H(5124, kLevelsTwo),
                                          H(5125, kLevelsThree), H(5126, kLevelsFour), END};
constexpr FavoriteDetailNode kProfiles[] = {S(286), S(287), S(288), S(kProfileText), S(kPrinterProfileText), END};
constexpr FavoriteDetailNode kColourModel[] = {S(270),  S(1289), S(271),  S(293),
                                               S(390),  S(kPlatformOnly), S(291), S(1346),
                                               H(5117, kBalance), H(5118, kLevels), H(5119, kProfiles), END};
constexpr FavoriteDetailNode kMonochromeModel[] = {S(271),           S(1314),           S(1346),
                                                   H(5130, kCyan),   H(5127, kMagenta), H(5128, kYellow),
                                                   H(5129, kBlack), END};

constexpr FavoriteDetailNode kPageLayoutOne[] = {S(296), S(1285), END};
constexpr FavoriteDetailNode kPageLayoutTwo[] = {S(322), S(446),  S(323),  S(1291), S(1292),
                                                 S(324), S(1328), S(465), END};
// The kPageLayout row can open a further level of its own: value 1 adds kPageLayoutOne below it
// and value 2 adds kPageLayoutTwo.
constexpr FavoriteDetailNode kPagesPerSheet[] = {S(kPageLayout), S(437), S(294), S(1330), END};
constexpr FavoriteDetailNode kOverlay[] = {S(267), S(1283), S(kLengthA), S(kLengthB), END};
constexpr FavoriteDetailNode kShift[] = {S(382), S(459), S(kLengthD), S(kLengthE), END};
// The FAV_IDS_MARGINS entry produces no heading row: the walk replaces it with one row per paper,
// placed directly under this group, beside the kMarginsOn row.
constexpr FavoriteDetailNode kMargins[] = {S(kMarginsOn), H(FAV_IDS_MARGINS, nullptr), END};
constexpr FavoriteDetailNode kBinding[] = {S(383), END};
// Settings 267 and 383 serve twice, as the name of a group and as a row inside it. The group row
// shows the name alone, so the value is visible through the inner row.
constexpr FavoriteDetailNode kPlacement[] = {F(267, kOverlay), F(36881, kShift), H(5110, kMargins),
                                             F(383, kBinding), END};
constexpr FavoriteDetailNode kPageSettings[] = {S(7),   S(295),  S(264), S(1337), F(36891, kPagesPerSheet),
                                                S(262), S(1281), S(263), F(36880, kPlacement), END};

constexpr FavoriteDetailNode kMoreSettings[] = {
    S(457),  S(1332), S(1324), S(11),   S(1333), S(440),  S(1331), S(1336), S(1344), S(1341), S(1350), S(1357),
    S(1854), S(1318), S(1307), S(1310), S(1316), S(454),  S(455),  S(1293), S(1294), S(1302), S(330),  S(1319),
    S(443),  S(345),  S(1325), S(386),  S(1342), S(464),  S(1343), S(1861), S(1348), S(1345), S(1862), S(1351),
    END};
constexpr FavoriteDetailNode kFonts[] = {S(292), S(1335), S(384), S(385), END};
constexpr FavoriteDetailNode kOtherSettings[] = {S(1334), S(1320), S(458),  S(5146), S(5147),
                                                 S(456),  H(5177, kMoreSettings), H(5106, kFonts), END};
constexpr FavoriteDetailNode kDeviceSettings[] = {S(1803), S(1860), S(1859), END};

// ---- reading settings ------------------------------------------------------------------

struct Value {
  // The type decides how word is read: for DMA_TYPE_TEXT it holds a pointer to the text, otherwise
  // the number itself. The two must be passed on together; AsInt and AsText do the reading.
  WORD type = 0;
  ULONG_PTR word = 0;
};

// Reads from the favourite's settings and the printer settings of the walk. Any result but DMA_OK
// gives FALSE, which callers take as "leave the row out" or as "off", not as an error of the whole
// walk.
BOOL ReadValue(const FavoriteDetailWalk& walk, WORD wId, Value* pValue) {
  INT size = 0;
  return DMAC_GetValue(wId, walk.pSettings, walk.pPrinterSettings, &pValue->type, &size, &pValue->word) == DMA_OK;
}

INT AsInt(const Value& value) {
  return ITEM_ValueAsInt(&value.word, value.type);
}

// Null for a value that is not text, so a number is never followed as a pointer. Callers must
// handle null, usually by showing an empty text.
LPCWSTR AsText(const Value& value) {
  return value.type == DMA_TYPE_TEXT ? reinterpret_cast<LPCWSTR>(value.word) : nullptr;
}

// Whether the setting's value differs from the model database's default; a
// setting without a default is never marked.
BOOL DiffersFromDefault(const FavoriteDetailWalk& walk, WORD wId, const Value& value) {
  ULONG_PTR fallback = 0;
  WORD type = 0;
  WORD status = 0;
  if (!DDD_GetDefaultValue(walk.pModel, wId, &fallback, &type, &status)) return FALSE;
  BOOL differs = FALSE;
  // If either side is text, both are compared as texts and a side that is not text, or is null,
  // counts as empty. A missing text therefore equals an empty default and gets no mark.
  if (value.type == DMA_TYPE_TEXT || type == DMA_TYPE_TEXT) {
    const LPCWSTR mine = AsText(value) != nullptr ? AsText(value) : TEXT("");
    const LPCWSTR theirs = type == DMA_TYPE_TEXT && fallback != 0 ? reinterpret_cast<LPCWSTR>(fallback) : TEXT("");
    differs = lstrcmpW(mine, theirs) != 0;
  } else {
    // Results 0 and 2 both leave the row unmarked; any other result marks it.
    const INT compared = ITEM_CompareValues(value.type, &value.word, &fallback);
    differs = compared != 0 && compared != 2;
  }
  // Released after the comparison, because a text default is compared in place through this
  // pointer.
  DDD_FreeDefaultValue(fallback, type);
  return differs;
}

// A switch that cannot be read counts as off.
BOOL IsOn(const FavoriteDetailWalk& walk, WORD wId) {
  Value value;
  return ReadValue(walk, wId, &value) && AsInt(value) != 0;
}

// A missing string gives an empty text, and one longer than 511 characters is cut, since the
// buffer includes the terminator.
WText LoadText(UINT uId) {
  WCHAR text[kTextChars] = {};
  const INT length = LoadStringW(UTIL_ResourceModule(), uId, text, kTextChars);
  return length > 0 ? WText(text, static_cast<std::size_t>(length)) : WText();
}

// The model database's name of a feature; FALSE when it has none.
BOOL FeatureName(const FavoriteDetailWalk& walk, WORD wId, WText* pName) {
  LPCWSTR name = nullptr;
  ModelRecord* record = nullptr;
  WORD status = 0;
  // The name is copied before the record is released, so the caller's text does not depend on the
  // record. The record is released on the failure path too, whenever one was handed out.
  BOOL found = DDD_GetFeature(walk.pModel, wId, nullptr, nullptr, &name, &record, &status) && name != nullptr;
  if (found) *pName = name;
  if (record != nullptr) DDD_FreeRecord(&record, -1);
  return found;
}

// The kind of a setting's choice list in the model database (its feature's
// attribute); 0 without a feature.
WORD FeatureKind(const FavoriteDetailWalk& walk, WORD wId) {
  WORD attribute = 0;
  ModelRecord* record = nullptr;
  WORD status = 0;
  if (!DDD_GetFeature(walk.pModel, wId, &attribute, nullptr, nullptr, &record, &status)) attribute = 0;
  if (record != nullptr) DDD_FreeRecord(&record, -1);
  return attribute;
}

// An option's text cut at its last carriage return.
WText OptionText(LPCWSTR pszName) {
  WText text = pszName != nullptr ? WText(pszName) : WText();
  // The search runs from the end, so "A\rB\rC" becomes "A\rB". A text without a carriage return
  // stays whole, and a null name gives an empty text.
  const std::size_t cut = text.rfind(u'\r');
  if (cut != WText::npos) text.resize(cut);
  return text;
}

// A length as the pages show it: as stored with the millimetre places, or
// in hundredths of an inch with the inch places when the sheet shows inches.
WText LengthText(const FavoriteDetailWalk& walk, WORD wId, INT nStored) {
  // The number of places depends on both the setting and the unit. If it stays 0 the value is
  // written as a whole number. A failed formatting gives an empty text, so the row still appears,
  // with nothing after the separator.
  INT places = 0;
  const INT shown = walk.fInch ? CTL_ToInchHundredths(nStored, wId) : nStored;
  CTL_GetDecimalPlaces(wId, walk.fInch ? PG_UNITS_INCH : PG_UNITS_MM, &places);
  LPWSTR text = nullptr;
  WText out;
  const BOOL made = places > 0 ? CTL_FormatDecimal(&text, places, TRUE, CTL_NUMBER_DECIMAL, shown)
                               : CTL_FormatNumberText(&text, 0, TRUE, DMA_TYPE_LONG, &shown);
  if (made && text != nullptr) out = text;
  if (text != nullptr) GlobalFree(text);
  return out;
}

BOOL IsLength(WORD wId) {
  return wId == kLengthA || wId == kLengthB || wId == kLengthC || wId == kLengthD || wId == kLengthE;
}

// A number in the form the pages show it.
WText NumberText(const FavoriteDetailWalk& walk, WORD wId, const Value& value) {
  if (IsLength(wId)) return LengthText(walk, wId, AsInt(value));
  INT shown = AsInt(value);
  // Scaling turns the stored number into the displayed one. Settings 392 to 403 and 1856 go
  // through the INT variables, the others through the SHORT ones, so the pointers passed must
  // match the id. When scaling returns FALSE the unscaled number is shown. kOneDecimal skips this
  // step and gets one decimal place instead.
  if (wId != kOneDecimal) {
    SHORT narrow = static_cast<SHORT>(shown);
    SHORT scaled = narrow;
    INT wide = shown;
    const BOOL isWide = (wId >= 392 && wId <= 403) || wId == 1856;
    if (isWide ? CTL_ScaleItemValue(2, wId, value.type, &shown, &wide)
               : CTL_ScaleItemValue(2, wId, value.type, &narrow, &scaled))
      shown = isWide ? wide : scaled;
  }
  INT places = 0;
  if (wId == kOneDecimal) places = 1;
  LPWSTR text = nullptr;
  WText out;
  const BOOL made = places > 0 ? CTL_FormatDecimal(&text, places, TRUE, CTL_NUMBER_DECIMAL, shown)
                               : CTL_FormatNumberText(&text, 0, TRUE, DMA_TYPE_LONG, &shown);
  if (made && text != nullptr) out = text;
  if (text != nullptr) GlobalFree(text);
  return out;
}

// A custom paper by its caption in the sheet's unit; FALSE for other papers.
BOOL CustomPaperText(const FavoriteDetailWalk& walk, const Value& value, WText* pText) {
  // Text values are turned away first, because the code test needs a number. FALSE is an ordinary
  // answer here: ValueText then goes on to the option names, and AddMarginGroup to the paper's own
  // option text.
  if (value.type == DMA_TYPE_TEXT || !PAPER_IsCustomPaperCode(static_cast<WORD>(AsInt(value)))) return FALSE;
  PaperSizeRecord paper{};
  WCHAR name[DEVM_CUSTOM_NAME_CHARS] = {};
  if (!DEVM_GetCustomPaperSize(walk.pSettings, walk.pPrinterSettings, value.word, value.type, &paper, name))
    return FALSE;
  ChoiceUnitMode units{};
  units.fInch = walk.fInch ? 1 : 0;
  LPWSTR caption = CTL_FormatPaperCaption(UTIL_ResourceModule(), walk.pSettings, walk.pPrinterSettings, &paper,
                                          &units);
  if (caption == nullptr) return FALSE;
  *pText = caption;
  GlobalFree(caption);
  return TRUE;
}

// The value of an option-described setting: the option whose value it holds.
BOOL OptionValueText(const FavoriteDetailWalk& walk, WORD wId, const Value& value, WText* pText) {
  LPWSTR name = nullptr;
  // The lookup takes a text by its own pointer but a number by the address of the word that holds
  // it.
  const LPCVOID probe = value.type == DMA_TYPE_TEXT ? reinterpret_cast<LPCVOID>(value.word) : &value.word;
  if (DDD_GetItemValueName(walk.pModel->main, walk.pModel->companion, wId, probe, &name) != DDD_OK ||
      name == nullptr)
    return FALSE;
  *pText = OptionText(name);
  DDD_FreeMemory(name);
  return TRUE;
}

// The text of a setting's first option, whatever the value.
BOOL FirstOptionText(const FavoriteDetailWalk& walk, WORD wId, WText* pText) {
  OptionInfo* info = nullptr;
  WORD status = 0;
  // Options are counted from 1, so this is the first one. An option without a name still succeeds
  // and gives an empty text; a model without the option gives FALSE, which hides the row.
  if (!DDD_GetOption(walk.pModel, wId, 1, &info, &status) || info == nullptr) return FALSE;
  LPCWSTR name = nullptr;
  DDD_GetOptionInfoFields(info, nullptr, &name, nullptr, nullptr);
  *pText = OptionText(name);
  DDD_FreeOptionInfo(&info);
  return TRUE;
}

// One asterisk per character of a password; on models that keep it coded
// in another setting the text is read there and decoded first.
WText MaskedText(const FavoriteDetailWalk& walk, WORD wId, const Value& value) {
  INT length = AsText(value) != nullptr ? lstrlenW(AsText(value)) : 0;
  // The count starts again from 0 here, so if the coded text is missing, empty or cannot be
  // decoded, no asterisks are shown instead of a count taken from the other setting. A decoded
  // text of four characters gives "****".
  if (PG_HasModelFeature(walk.pState, kAltPasswordFeature)) {
    length = 0;
    Value coded;
    const WORD source = wId == kPassword ? kPasswordAlt : kBoxPasswordAlt;
    LPWSTR plain = nullptr;
    if (ReadValue(walk, source, &coded) && AsText(coded) != nullptr && AsText(coded)[0] != 0 &&
        CODEC_TransformText(CODEC_TRANSFORM_DECODE, AsText(coded), &plain) && plain != nullptr)
      length = lstrlenW(plain);
    if (plain != nullptr) GlobalFree(plain);
  }
  return WText(static_cast<std::size_t>(length), u'*');
}

// The value part of a setting row; FALSE hides the row.
BOOL ValueText(const FavoriteDetailWalk& walk, WORD wId, const Value& value, WText* pText) {
  // The choice is made in three steps: settings with a way of their own, then the kind of the
  // feature's choice list, then the type of the value. A case that ends in break passes the value
  // on to the next step; one that returns has decided the row.
  switch (wId) {
    case kPaper:
    case kCustomPaper:
      if (CustomPaperText(walk, value, pText)) return TRUE;
      break;
    case kScale:
      // While the scale switch is off, the row shows the model's default scale in place of the
      // stored one. Without a default there is nothing to show and the row is hidden. The default
      // is formatted before it is released.
      if (!IsOn(walk, kScaleOn)) {
        ULONG_PTR fallback = 0;
        WORD type = 0;
        WORD status = 0;
        if (!DDD_GetDefaultValue(walk.pModel, kScale, &fallback, &type, &status)) return FALSE;
        const Value shown{type, fallback};
        *pText = NumberText(walk, wId, shown);
        DDD_FreeDefaultValue(fallback, type);
        return TRUE;
      }
      break;
    // These must be caught before the general steps below, which would write a text value out as
    // it is.
    case kPassword:
    case kBoxPassword:
      *pText = MaskedText(walk, wId, value);
      return TRUE;
    case kProfileText:
      if (!IsOn(walk, kProfileOn)) {
        *pText = LoadText(FAV_IDS_NO_PROFILE);
        return TRUE;
      }
      *pText = AsText(value) != nullptr ? AsText(value) : TEXT("");
      return TRUE;
    case kPrinterProfileText:
      // The order matters: when the printer's profile is in use its fixed text wins, even if a
      // named profile is switched on as well. The stored name appears only when the first switch
      // is off and the second on.
      if (IsOn(walk, kPrinterProfileUsed)) {
        *pText = LoadText(FAV_IDS_PRINTER_PROFILE);
      } else if (IsOn(walk, kPrinterProfileOn)) {
        *pText = AsText(value) != nullptr ? AsText(value) : TEXT("");
      } else {
        *pText = LoadText(FAV_IDS_NO_PROFILE);
      }
      return TRUE;
    case kPageNumbers: {
      // The ids are built as a run from kPageNumbers, and one call makes a single text of the
      // whole set. The size passed is in bytes, not characters: 1024 for the 512 characters of the
      // list.
      WORD ids[kPageNumberCount];
      for (INT i = 0; i < kPageNumberCount; ++i) ids[i] = static_cast<WORD>(kPageNumbers + i);
      WCHAR list[kTextChars] = {};
      if (!CTL_SetLinkedItemsText(list, static_cast<INT>(sizeof list), walk.pSettings, ids, kPageNumberCount))
        return FALSE;
      *pText = list;
      return TRUE;
    }
    // Shown as numbers whatever kind the model database gives their features.
    case kNumberA:
    case kNumberB:
    case kOneDecimal:
      *pText = NumberText(walk, wId, value);
      return TRUE;
  }
  // Kinds 1 and 2 look for an option with this value and fall back to the number or text when none
  // matches. Kind 3 shows its first option or hides the row. Kind 4 shows a number. A text value
  // under kinds 1, 2 or 4 reaches the plain text case at the end.
  switch (FeatureKind(walk, wId)) {
    case 1:
    case 2:
      if (value.type != DMA_TYPE_TEXT && OptionValueText(walk, wId, value, pText)) return TRUE;
      break;
    case 3:
      return FirstOptionText(walk, wId, pText);
    case 4:
      if (value.type != DMA_TYPE_TEXT) {
        *pText = NumberText(walk, wId, value);
        return TRUE;
      }
      break;
  }
  if (value.type == DMA_TYPE_TEXT) {
    *pText = AsText(value) != nullptr ? AsText(value) : TEXT("");
    return TRUE;
  }
  *pText = NumberText(walk, wId, value);
  return TRUE;
}

// Returns null when the control refuses the item. The cast drops const because the structure's
// field also serves for reading items back; inserting does not write to the text.
HTREEITEM InsertRow(const FavoriteDetailWalk& walk, HTREEITEM hParent, const WText& text) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = hParent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<LPWSTR>(text.c_str());
  return reinterpret_cast<HTREEITEM>(
      SendMessageW(walk.hTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// A marked row reads "*Label : Value", an unmarked one "Label : Value".
WText RowText(BOOL fMarked, const WText& label, const WText& value) {
  return WText(fMarked ? TEXT("*") : TEXT("")) + label + kSeparator + value;
}

// Adds a group row with its children: expanded when a descendant is marked,
// gone again when no child was added.
BOOL AddGroup(const FavoriteDetailWalk& walk, HTREEITEM hParent, const WText& text,
              const FavoriteDetailNode* pChildren, BOOL* pfMarked) {
  // The row has to exist before its children, since they need its handle as their parent. Whether
  // it should stay is known only afterwards.
  HTREEITEM group = InsertRow(walk, hParent, text);
  if (group == nullptr) return FALSE;
  BOOL marked = FALSE;
  const BOOL added = FAV_AddDetailRows(&walk, pChildren, group, &marked);
  // Deleting the row also removes whatever was added below it. An empty group returns TRUE so the
  // walk goes on with the next entry; a failure below returns FALSE and ends the walk.
  if (!added || SendMessageW(walk.hTree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(group)) == 0) {
    SendMessageW(walk.hTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(group));
    return added;
  }
  // Expanding comes after the children are in place, because an item without children cannot
  // expand. The caller's flag is set but never cleared here, so one marked group keeps the parents
  // above it open whatever its later siblings report.
  if (marked) {
    SendMessageW(walk.hTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(group));
    *pfMarked = TRUE;
  }
  return TRUE;
}

// ---- the margin group --------------------------------------------------------------------

BOOL ReadStoredMargins(HKEY hKey, WORD wPaperId, LONG* pStored) {
  if (hKey == nullptr) return FALSE;
  WCHAR name[16];
  // The registry value is named after the paper's number in decimal, so paper 8 is read from "8".
  // A WORD needs at most five digits, which the buffer holds with room to spare.
  wsprintfW(name, TEXT("%u"), static_cast<UINT>(wPaperId));
  BYTE bytes[16] = {};
  DWORD type = 0;
  DWORD cb = sizeof bytes;
  // The four margins take exactly 16 bytes. A value of any other size is refused, and the caller
  // then uses the default margins.
  if (RegQueryValueExW(hKey, name, nullptr, &type, bytes, &cb) != ERROR_SUCCESS || cb != sizeof bytes) return FALSE;
  for (INT i = 0; i < 4; ++i) {
    DWORD side = 0;
    // Each side is put together from four bytes, lowest first: 10 27 00 00 gives 0x2710, which is
    // 10000. The sides keep their stored order; the caller converts them.
    for (INT b = 0; b < 4; ++b) side |= static_cast<DWORD>(bytes[4 * i + b]) << (8 * b);
    pStored[i] = static_cast<LONG>(side);
  }
  return TRUE;
}

// One row per paper of the model, each with its four margins; a paper
// without stored margins shows the defaults.
BOOL AddMarginGroup(const FavoriteDetailWalk& walk, HTREEITEM hParent, BOOL* pfMarked) {
  Value margins;
  // The papers are listed only if the margin switch differs from the model's default. Every exit
  // of this function returns TRUE, so a margin that cannot be read shortens the list but does not
  // stop the rest of the tree.
  if (!ReadValue(walk, kMarginsOn, &margins) || !DiffersFromDefault(walk, kMarginsOn, margins)) return TRUE;
  WORD options = 0;
  ModelRecord* record = nullptr;
  WORD status = 0;
  if (!DDD_GetFeature(walk.pModel, kPaper, nullptr, &options, nullptr, &record, &status)) return TRUE;
  // Just the number of options is needed, so the record can go at once.
  if (record != nullptr) DDD_FreeRecord(&record, -1);
  Value orientation;
  // An orientation that cannot be read counts as portrait. The kind chosen here steers both the
  // conversion of stored margins and the defaults, so the two stay comparable.
  const INT layoutKind =
      ReadValue(walk, kOrientation, &orientation) && AsInt(orientation) == DMORIENT_LANDSCAPE
          ? USTORE_LAYOUT_LANDSCAPE
          : USTORE_LAYOUT_PORTRAIT;
  // The four margins are labelled by their features; without them there
  // is nothing to show.
  WText labels[4];
  // The labels are collected before the registry key is opened, so the early return has nothing to
  // close. Side 0 uses setting 1825 and side 3 uses 1828.
  for (INT side = 0; side < 4; ++side) {
    WText name;
    WCHAR clean[kTextChars];
    if (!FeatureName(walk, static_cast<WORD>(kMarginLeft + side), &name) ||
        !FAV_CleanFeatureName(name.c_str(), TRUE, clean, kTextChars))
      return TRUE;
    labels[side] = clean;
  }
  HKEY key = nullptr;
  // On failure the key is put back to null. ReadStoredMargins then answers FALSE for each paper,
  // so the defaults are shown, and the closing step at the end is skipped.
  if (walk.pState == nullptr ||
      !USTORE_OpenFavoriteMarginKey(walk.pState->hPrinter, walk.pModel, walk.wSlot, &key))
    key = nullptr;
  for (WORD choice = 1; choice <= options; ++choice) {
    OptionInfo* info = nullptr;
    if (!DDD_GetOption(walk.pModel, kPaper, choice, &info, &status) || info == nullptr) continue;
    LPCVOID valuePointer = nullptr;
    LPCWSTR optionName = nullptr;
    SHORT valueType = 0;
    DDD_GetOptionInfoFields(info, &valuePointer, &optionName, &valueType, nullptr);
    // The option's value is wrapped as a setting value so that CustomPaperText can treat it like a
    // paper read from the settings. Everything taken from the option info must be used or copied
    // before it is released below.
    const Value paper{static_cast<WORD>(valueType), ITEM_ValueAsDword(valuePointer, static_cast<WORD>(valueType))};
    WText paperText;
    if (!CustomPaperText(walk, paper, &paperText)) paperText = OptionText(optionName);
    DDD_FreeOptionInfo(&info);
    LONG stored[4] = {};
    LONG caller[4] = {};
    if (ReadStoredMargins(key, static_cast<WORD>(paper.word), stored)) {
      USTORE_ConvertMargins(USTORE_MARGINS_TO_CALLER, layoutKind, stored, caller);
    } else {
      USTORE_GetDefaultCallerMargins(caller, layoutKind);
    }
    HTREEITEM row = InsertRow(walk, hParent, paperText);
    if (row == nullptr) continue;
    BOOL marked = FALSE;
    for (INT side = 0; side < 4; ++side) {
      const WORD id = static_cast<WORD>(kMarginLeft + side);
      // The cast through DWORD leaves the upper half of a 64-bit word at zero. A side of -1 is
      // held as 0xFFFFFFFF and is read back by the type given with it.
      const Value margin{DMA_TYPE_LONG, static_cast<ULONG_PTR>(static_cast<DWORD>(caller[side]))};
      const BOOL differs = DiffersFromDefault(walk, id, margin);
      InsertRow(walk, row, RowText(differs, labels[side], LengthText(walk, id, caller[side])));
      marked = marked || differs;
    }
    // A paper with a changed margin is opened and reports upwards, so the groups above it open as
    // well. The other papers stay closed.
    if (marked) {
      SendMessageW(walk.hTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(row));
      *pfMarked = TRUE;
    }
  }
  if (key != nullptr) RegCloseKey(key);
  return TRUE;
}

// ---- rows ----------------------------------------------------------------------------------

// The children of a setting row whose table follows its value.
const FavoriteDetailNode* ValueChildren(WORD wId, const Value& value) {
  if (wId == kJobType) return FAV_GetJobTypeTable(AsInt(value));
  if (wId == kPageLayout) return FAV_GetPageLayoutTable(AsInt(value));
  return nullptr;
}

// Adds one setting with its label, value and mark. A row that has nothing to show is left out and
// still returns TRUE; FALSE means that the tree refused the row or that adding the rows below it
// failed, and it ends the whole walk.
BOOL AddSettingRow(const FavoriteDetailWalk& walk, const FavoriteDetailNode& row, HTREEITEM hParent,
                   BOOL* pfMarked) {
  const WORD id = row.wSetting;
  // This setting is listed only where the platform check answers exactly 1.
  if (id == kPlatformOnly) {
    SHORT level = 0;
    if (UTIL_CheckPlatformLevel(&level) != 1) return TRUE;
  }
  // The profile texts are labelled by the switches that choose them.
  WORD labelId = id;
  // Only the label changes: value and mark still come from the setting itself. Setting 1832 is
  // labelled by 1303, and 1833 by 1304.
  if (id == kProfileText) labelId = kProfileOn;
  if (id == kPrinterProfileText) labelId = kPrinterProfileOn;
  // The punch edge says where the punch goes: a favourite that punches
  // nothing lists no edge under its "Punch : Off".
  if (id == kPunchEdge) {
    Value punch;
    if (!ReadValue(walk, kPunch, &punch) || AsInt(punch) == 0) return TRUE;
  }
  WText name;
  if (!FeatureName(walk, labelId, &name)) return TRUE;
  WCHAR label[kTextChars];
  if (!FAV_CleanFeatureName(name.c_str(), TRUE, label, kTextChars)) return TRUE;
  // This row is the bare label. It is added before the value is read, so it appears even if the
  // setting cannot be read, and it is never marked.
  if (id == kNameOnly) {
    InsertRow(walk, hParent, label);
    return TRUE;
  }
  Value value;
  if (!ReadValue(walk, id, &value)) return TRUE;
  WText shown;
  if (!ValueText(walk, id, value, &shown)) return TRUE;
  const BOOL marked = DiffersFromDefault(walk, id, value);
  const WText text = RowText(marked, label, shown);
  const FavoriteDetailNode* children = ValueChildren(id, value);
  // Most settings end here as a single row. A job type or page layout whose value has no table
  // takes this path too.
  if (children == nullptr) {
    if (InsertRow(walk, hParent, text) == nullptr) return FALSE;
    if (marked) *pfMarked = TRUE;
    return TRUE;
  }
  // Unlike a group, this row stays when nothing was added below it, because it carries a value of
  // its own.
  HTREEITEM item = InsertRow(walk, hParent, text);
  if (item == nullptr) return FALSE;
  BOOL below = FALSE;
  if (!FAV_AddDetailRows(&walk, children, item, &below)) return FALSE;
  // The row opens for a marked row below it, not for its own mark, which is already visible.
  // Either of the two is reported to the parent.
  if (below) SendMessageW(walk.hTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
  if (marked || below) *pfMarked = TRUE;
  return TRUE;
}

}  // namespace

// ---- the table choices -----------------------------------------------------------------------

namespace {

// The table of a value counted from nFirst; null for a value without one.
template <std::size_t N>
const FavoriteDetailNode* PickTable(const FavoriteDetailNode* const (&tables)[N], INT nFirst, INT nValue) {
  // With the job types, counted from 1, value 3 gives index 2 and so kJobTypeThree. Value 0 gives
  // -1 and value 5 gives 4, both outside the four entries, so the answer is null.
  const INT at = nValue - nFirst;
  return at >= 0 && at < static_cast<INT>(N) ? tables[at] : nullptr;
}

// The position in each of these arrays is the value less its first number, so reordering or
// inserting an entry changes which table a stored value selects.
constexpr const FavoriteDetailNode* kMainLayouts[] = {kLayoutOne, kLayoutTwo, kLayoutThree};
constexpr const FavoriteDetailNode* kItemSets[] = {kItemSetZero, kItemSetOne, kItemSetTwo};
constexpr const FavoriteDetailNode* kJobTypes[] = {kJobTypeOne, kJobTypeTwo, kJobTypeThree, kJobTypeFour};
constexpr const FavoriteDetailNode* kPageLayouts[] = {kPageLayoutOne, kPageLayoutTwo};
constexpr const FavoriteDetailNode* kColourKinds[] = {kColourModel, kMonochromeModel};

}  // namespace

const FavoriteDetailNode* FAV_GetMainLayoutTable(INT nLayout) {
  return PickTable(kMainLayouts, 1, nLayout);
}

// Item sets count from 0, unlike the other choices. That 0 is also what FAV_ShowFavoriteDetails
// uses when no item set can be determined.
const FavoriteDetailNode* FAV_GetItemSetTable(INT nItemSet) {
  return PickTable(kItemSets, 0, nItemSet);
}

const FavoriteDetailNode* FAV_GetJobTypeTable(INT nJobType) {
  return PickTable(kJobTypes, 1, nJobType);
}

const FavoriteDetailNode* FAV_GetPageLayoutTable(INT nValue) {
  return PickTable(kPageLayouts, 1, nValue);
}

const FavoriteDetailNode* FAV_GetColourTable(INT nColourKind) {
  return PickTable(kColourKinds, 1, nColourKind);
}

// The first two headings have null children because their tables depend on the sheet's layout and
// the model's colour kind. The walk puts the tables in when it reaches them.
constexpr FavoriteDetailNode g_aFavoriteDetailRoot[] = {
    H(FAV_IDS_MAIN_SETTINGS, nullptr), H(FAV_IDS_COLOUR, nullptr), H(5318, kPageSettings),
    H(5120, kOtherSettings), H(FAV_IDS_DEVICE_SETTINGS, kDeviceSettings), END};

// A name that starts with "!" is not for display, and FALSE makes callers leave the row out. With
// a null buffer the call just answers whether the name may be shown. An empty name passes and
// gives an empty text.
BOOL FAV_CleanFeatureName(LPCWSTR pszName, BOOL fFirstLine, LPWSTR pszOut, INT cchOut) {
  if (pszName == nullptr || pszName[0] == u'!') return FALSE;
  if (pszOut == nullptr) return TRUE;
  if (cchOut <= 0) return FALSE;
  INT out = 0;
  // Stops one short of the buffer so the terminator always fits; a longer name is cut without an
  // error. For "Paper\nSize" the first-line form gives "Paper" and the other form "PaperSize",
  // since the break is dropped and not replaced by a space.
  for (const WCHAR* p = pszName; *p != 0 && out < cchOut - 1; ++p) {
    if (*p == u'\n') {
      if (fFirstLine) break;
      continue;
    }
    pszOut[out++] = *p;
  }
  pszOut[out] = 0;
  return TRUE;
}

// Works recursively: groups and rows with children call back here with their own table and handle.
// The flag is only ever set, so the caller must start it at FALSE. A null table is an empty one
// and succeeds.
BOOL FAV_AddDetailRows(const FavoriteDetailWalk* pWalk, const FavoriteDetailNode* pTable, HTREEITEM hParent,
                       BOOL* pfMarked) {
  if (pWalk == nullptr || pfMarked == nullptr) return FALSE;
  if (pTable == nullptr) return TRUE;
  const FavoriteDetailWalk& walk = *pWalk;
  for (const FavoriteDetailNode* row = pTable; row->nHeading != FAV_DETAIL_END; ++row) {
    if (row->nHeading != 0) {
      const FavoriteDetailNode* children = row->pChildren;
      // Headings not named in this switch keep the children written in the table.
      switch (row->nHeading) {
        case FAV_IDS_MAIN_SETTINGS:
          children = FAV_GetMainLayoutTable(walk.nLayout);
          if (children == nullptr) continue;
          break;
        // A colour kind without a table leaves children null. AddGroup then adds the heading,
        // finds nothing below it and removes it again.
        case FAV_IDS_COLOUR:
          children = FAV_GetColourTable(walk.nColourKind);
          break;
        case FAV_IDS_DEVICE_SETTINGS:
          if (walk.wDeviceKind != 4) continue;
          break;
        // Must not reach AddGroup: its children are null, so the group would be removed as empty.
        // The paper rows go straight under the current parent.
        case FAV_IDS_MARGINS:
          if (!AddMarginGroup(walk, hParent, pfMarked)) return FALSE;
          continue;
      }
      if (!AddGroup(walk, hParent, LoadText(static_cast<UINT>(row->nHeading)), children, pfMarked)) return FALSE;
      continue;
    }
    // Setting rows have null children, so the item set group is recognised by its id. Group names
    // are cleaned with their lines joined, while setting rows keep the first line only.
    if (row->pChildren != nullptr || row->wSetting == kItemSetGroup) {
      WText name;
      WCHAR clean[kTextChars];
      if (!FeatureName(walk, row->wSetting, &name) || !FAV_CleanFeatureName(name.c_str(), FALSE, clean, kTextChars))
        continue;
      const FavoriteDetailNode* children =
          row->wSetting == kItemSetGroup ? FAV_GetItemSetTable(walk.nItemSet) : row->pChildren;
      if (!AddGroup(walk, hParent, clean, children, pfMarked)) return FALSE;
      continue;
    }
    if (!AddSettingRow(walk, *row, hParent, pfMarked)) return FALSE;
  }
  return TRUE;
}

BOOL FAV_ShowFavoriteDetails(ControlContext* pContext, HWND hWindow, ModelContext* pModel, WORD wSlot,
                             HWND hTree) {
  if (hTree == nullptr || pModel == nullptr) return FALSE;
  // The tree is emptied before anything can fail, so after a failed read it does not go on showing
  // the previous favourite.
  SendMessageW(hTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  SheetState* state = PG_GetSheetState(hWindow);
  FavoritesState* favorites = FAV_GetState(state);
  LPVOID current = nullptr;
  LPVOID printer = nullptr;
  if (state == nullptr || favorites == nullptr || !PG_GetContextSettings(pContext, &current, &printer) ||
      current == nullptr)
    return FALSE;
  // The buffer is allocated on first use and kept in the favourites state, so later calls reuse
  // it. It is not released here.
  if (favorites->pScratchSettings == nullptr) {
    favorites->pScratchSettings = ITEM_AllocSettingsBuffer(ITEM_BUFFER_SETTINGS);
    if (favorites->pScratchSettings == nullptr) return FALSE;
  }
  // The favourite is read into the scratch buffer, which keeps the sheet's current settings out of
  // the way. They are passed as input to the read.
  FavoriteReadRequest request{};
  request.wNumber = wSlot;
  request.pSettings = favorites->pScratchSettings;
  request.wIndexCapacity = static_cast<WORD>(favorites->nSlotCount);
  if (!USTORE_ReadFavorite(state->hPrinter, pModel, current, printer, &request)) return FALSE;

  // Everything the rows need travels in this record: the settings come from the favourite, the
  // printer settings from the sheet's context. It must be complete before the walk starts, because
  // the table choices depend on it.
  FavoriteDetailWalk walk{};
  walk.hTree = hTree;
  walk.pState = state;
  walk.pModel = pModel;
  walk.pSettings = favorites->pScratchSettings;
  walk.pPrinterSettings = printer;
  walk.wSlot = wSlot;
  walk.wDeviceKind = DDD_GetDeviceKind(pModel->main);
  const BOOL kind3Or4 = DDD_IsDeviceKind3Or4(pModel->main);
  // The main settings are those of the main page the sheet shows: a printer
  // of another kind than 3 or 4 shows the first layout's page.
  walk.nLayout = PG_ShownMainPageLayout(PG_SelectMainPageLayout(kind3Or4, walk.pSettings, printer, state));
  if (!PG_SelectMainPageItemSet(state, &walk.nItemSet)) walk.nItemSet = 0;
  walk.nColourKind = PG_GetColorModelKind(pModel);
  walk.fInch = state->nUnitSystem == 1;
  // Required by the walk, which refuses a null flag. The result is not used, since there is no row
  // above the top level to expand.
  BOOL marked = FALSE;
  const BOOL filled = FAV_AddDetailRows(&walk, g_aFavoriteDetailRoot, TVI_ROOT, &marked);
  // Expanding marked groups can scroll the tree, so the first row is brought back into view. This
  // also happens after an incomplete walk, whose rows stay in the tree while FALSE is returned.
  const LPARAM first = SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
  if (first != 0) SendMessageW(hTree, TVM_ENSUREVISIBLE, 0, first);
  return filled;
}
