// The item handlers of the public device-mode fields, the version and model
// settings, the watermark texts and fonts, and the custom-paper slots.
#include "item_handlers.h"

#include <cstring>

#include "choice_label.h"
#include "dma_api.h"
#include "item_values.h"
#include "model_db/model_queries.h"
#include "paper/paper_list.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "stamp_font.h"
#include "utilities.h"

namespace {

// Answers what the item table asks about a setting: its default, whether a stored value is
// acceptable, or the layout and entries of its choice list. wMode decides which structure pArgs
// points to, ItemDefaultArgs, ItemCheckArgs or ChoiceListRequest, so a handler must settle the
// mode before it casts. Number and text defaults go out through DeliverNumber and DeliverText,
// which set type, value word and size together. A list is asked for in two stages, first kind and
// count, then one call per index. Text and font defaults leave as new GlobalAlloc blocks that the
// receiver takes over, while names fetched from the model database are freed here.
constexpr WORD kDmSpecVersion = 0x0401;  // DM_SPECVERSION
constexpr WORD kPublicSize = sizeof(DEVMODEW);
// DEVMODEW has 220 bytes and ends with two DWORD panning fields, so 220 - 8 = 212.
constexpr WORD kOldPublicSize = 212;  // the device mode without its last two fields
constexpr WORD kPrivateSize = DMA_DEVMODE_SIZE - sizeof(DEVMODEW);
// The private part of the converted device mode the renderer receives (5,480
// bytes in all).
constexpr WORD kConvertedPrivateSize = 5480 - sizeof(DEVMODEW);
constexpr WORD kCopiesDefault = 1;
constexpr DWORD kIcmMethodDefault = 1;  // DMICMMETHOD_NONE
constexpr WORD kSlotPaperValue = 9;     // the paper of setting 8 that custom slots start from
constexpr UINT kNoWatermarkLabel = 426;
constexpr int kCustomNameChars = 40;

// Null for any other mode, so a handler can use the result both as its arguments and as its test
// for the default mode.
ItemDefaultArgs* DefaultArgs(WORD wMode, LPVOID pArgs) {
  return wMode == ITEM_MODE_DEFAULT ? static_cast<ItemDefaultArgs*>(pArgs) : nullptr;
}

// Handlers that judge both check modes alike use this; the copies, default source and duplex
// handlers tell the two apart.
bool IsJudging(WORD wMode) {
  return wMode == ITEM_MODE_CHECK || wMode == ITEM_MODE_CHECK_OUTSIDE;
}

// The checked value word read as a value of its setting's stored type.
DWORD CheckedNumber(LPVOID pArgs, WORD wType) {
  return ITEM_ValueAsDword(static_cast<ItemCheckArgs*>(pArgs)->pValue, wType);
}

// Valid only in a check mode, because pArgs is read as ItemCheckArgs without a test.
SHORT CheckedShort(LPVOID pArgs) {
  return ITEM_ValueAsShort(static_cast<ItemCheckArgs*>(pArgs)->pValue, DMA_TYPE_SHORT);
}

// The value word is written before ITEM_ValueSize measures it, so the order of the assignments
// matters.
INT DeliverNumber(ItemDefaultArgs* args, WORD wType, DWORD dwValue) {
  *args->pwType = wType;
  *args->pValue = dwValue;
  *args->pnSize = ITEM_ValueSize(args->pValue, wType, -1);
  return 1;
}

// A new zero-filled text of the field's capacity holding as much of the text
// as fits with its terminator.
INT DeliverText(ItemDefaultArgs* args, LPCWSTR pszText, DWORD cbCapacity) {
  // GPTR zeroes the block, so the copy is terminated wherever the loop below stops. On success the
  // block belongs to whoever receives the value word.
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, cbCapacity));
  if (copy == nullptr) return 0;
  // The capacity is in bytes and one character is kept for the terminator: 64 bytes give 64 / 2 -
  // 1 = 31 characters.
  const DWORD maxChars = cbCapacity / 2 - 1;
  // A null text copies nothing and so delivers an empty string, which the watermark and face-name
  // handlers rely on for their defaults.
  for (DWORD i = 0; pszText != nullptr && i < maxChars && pszText[i] != 0; ++i) copy[i] = pszText[i];
  *args->pwType = DMA_TYPE_TEXT;
  *args->pValue = reinterpret_cast<ULONG_PTR>(copy);
  *args->pnSize = static_cast<INT>(cbCapacity);
  return 1;
}

// Looks the setting up in the id ranges and returns its field size in bytes, not characters.
DWORD FieldCapacity(WORD wId) {
  const DmaIdEntry* row = nullptr;
  WORD block = 0;
  return SETID_FindSetting(g_DmaIdRanges, wId, &row, &block) == DMA_OK ? row->dwCapacity : 0;
}

// The model name as the model-name setting holds it: cut to its field.
LPWSTR FieldModelName(ModelContext* pContext) {
  WORD status = 0;
  // The name is a block the caller must release with DDD_FreeMemory.
  LPWSTR name = DDD_GetModelName(pContext, &status);
  if (name == nullptr) return nullptr;
  const DWORD maxChars = FieldCapacity(SETID_MODEL_NAME) / 2 - 1;
  // DeliverText stores at most this many characters. Cutting the name at the same place lets a
  // long model name still equal its stored copy when ITEM_ModelNameHandler compares them.
  if (static_cast<DWORD>(lstrlenW(name)) > maxChars) name[maxChars] = 0;
  return name;
}

// The n-th (1-based) text of a sequence of terminated texts holding cNames.
LPCWSTR NthOfSequence(LPCWSTR pszSequence, WORD cNames, WORD n) {
  // n counts from 1, so 0 is refused along with numbers past cNames.
  if (pszSequence == nullptr || n == 0 || n > cNames) return nullptr;
  LPCWSTR text = pszSequence;
  // Each step skips one text and its terminator; for n = 3 the loop runs twice and stops at the
  // start of the third text. cNames is the only bound, so the sequence must really hold that many
  // texts.
  for (WORD i = 1; i < n; ++i) text += lstrlenW(text) + 1;
  return text;
}

// The list answers of the face-name settings: the faces the page passes.
INT FaceList(WORD wMode, ChoiceListRequest* request) {
  if (wMode == ITEM_MODE_LIST_LAYOUT) {
    // Without faces there is no list to show, so the layout request fails instead of reporting a
    // count of 0.
    if (request->cNames == 0) return 0;
    request->wKind = CHOICE_KIND_LIST;
    request->wCount = request->cNames;
    return 1;
  }
  if (request->ppszNames == nullptr || request->wIndex >= request->cNames) return 0;
  LPCWSTR face = request->ppszNames[request->wIndex];
  // The face name is both the label and the value, so choosing an entry stores the name itself.
  return CTL_LoadChoiceLabel(0, face, face, DMA_TYPE_TEXT, request);
}

bool IsListMode(WORD wMode) {
  return wMode == ITEM_MODE_LIST_LAYOUT || wMode == ITEM_MODE_LIST_ENTRY;
}

}  // namespace

INT ITEM_DeviceNameHandler(ModelContext*, WORD wMode, WORD wId, LPVOID pArgs) {
  ItemDefaultArgs* args = DefaultArgs(wMode, pArgs);
  // The default is the printer's name as the caller supplies it; without one there is no default.
  if (args == nullptr || args->pszPrinterName == nullptr) return 0;
  return DeliverText(args, args->pszPrinterName, FieldCapacity(wId));
}

INT ITEM_SpecVersionHandler(ModelContext*, WORD wMode, WORD, LPVOID pArgs) {
  if (pArgs == nullptr) return 0;
  if (ItemDefaultArgs* args = DefaultArgs(wMode, pArgs))
    return DeliverNumber(args, DMA_TYPE_WORD, kDmSpecVersion);
  // The mode is tested first, so a list request is not read as ItemCheckArgs. Only the exact
  // version passes.
  return IsJudging(wMode) && CheckedNumber(pArgs, DMA_TYPE_WORD) == kDmSpecVersion ? 1 : 0;
}

INT ITEM_DmSizeHandler(ModelContext*, WORD wMode, WORD, LPVOID pArgs) {
  if (pArgs == nullptr) return 0;
  if (ItemDefaultArgs* args = DefaultArgs(wMode, pArgs))
    return DeliverNumber(args, DMA_TYPE_WORD, kPublicSize);
  if (!IsJudging(wMode)) return 0;
  const DWORD size = CheckedNumber(pArgs, DMA_TYPE_WORD);
  // Three sizes pass: the public structure, the whole device mode with its private part, and the
  // shorter public structure.
  return size == kPublicSize || size == DMA_DEVMODE_SIZE || size == kOldPublicSize ? 1 : 0;
}

INT ITEM_DriverExtraHandler(ModelContext*, WORD wMode, WORD, LPVOID pArgs) {
  if (pArgs == nullptr) return 0;
  if (ItemDefaultArgs* args = DefaultArgs(wMode, pArgs))
    return DeliverNumber(args, DMA_TYPE_WORD, kPrivateSize);
  if (!IsJudging(wMode)) return 0;
  const DWORD extra = CheckedNumber(pArgs, DMA_TYPE_WORD);
  // The private part may be the driver's own or that of the converted device mode; both are total
  // size minus the public structure.
  return extra == kPrivateSize || extra == kConvertedPrivateSize ? 1 : 0;
}

INT ITEM_FieldsHandler(ModelContext* pContext, WORD wMode, WORD, LPVOID pArgs) {
  ItemDefaultArgs* args = DefaultArgs(wMode, pArgs);
  if (args == nullptr) return 0;
  DWORD mask = 0;
  // The default is computed for the running platform and model, so it fails when the platform or
  // its level cannot be determined.
  if (!ITEM_BuildFieldsMask(pContext, &mask, ITEM_FIELDS_NEW)) return 0;
  return DeliverNumber(args, DMA_TYPE_DWORD, mask);
}

INT ITEM_OrientationHandler(ModelContext*, WORD wMode, WORD, LPVOID pArgs) {
  if (pArgs == nullptr || !IsJudging(wMode)) return 0;
  const SHORT orientation = CheckedShort(pArgs);
  return orientation == DMORIENT_PORTRAIT || orientation == DMORIENT_LANDSCAPE ? 1 : 0;
}

INT ITEM_PaperSizeHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs) {
  if (pArgs == nullptr || !IsListMode(wMode)) return 0;
  auto* request = static_cast<ChoiceListRequest*>(pArgs);
  if (wMode == ITEM_MODE_LIST_LAYOUT) {
    WORD attribute = 0, count = 0, status = 0;
    LPCWSTR name = nullptr;
    ModelRecord* record = nullptr;
    // The database feature supplies kind, count and title; the record it returns must be freed
    // after the title is copied.
    if (!DDD_GetFeature(pContext, wId, &attribute, &count, &name, &record, &status)) return 0;
    request->wKind = attribute;
    request->wCount = count;
    // With a paper list its papers are the choices.
    if (PAPER_HasPaperList(pContext) && PAPER_GetPaperCount(pContext, &count, PAPER_COUNT_ALL) == PAPER_OK)
      request->wCount = count;
    // The title outlives the record only as a copy.
    CTL_CopyChoiceLabel(name, nullptr, DMA_TYPE_NONE, request);
    request->pszTitle = request->pszLabel;
    DDD_FreeRecord(&record, -1);
    return 1;
  }
  // The entries must come from the same source as the count in the layout answer, so this repeats
  // the paper-list test made there.
  if (PAPER_HasPaperList(pContext)) {
    LPCWSTR name = nullptr;
    WORD code = 0;
    if (PAPER_GetPaperEntryAt(pContext, request->wIndex, PAPER_FIELD_NAME, &name) != PAPER_OK ||
        PAPER_GetPaperEntryAt(pContext, request->wIndex, PAPER_FIELD_CODE, &code) != PAPER_OK)
      return 0;
    return CTL_CopyChoiceLabel(name, &code, DMA_TYPE_SHORT, request);
  }
  OptionInfo* info = nullptr;
  WORD status = 0;
  // Database options count from 1 and list entries from 0, so entry 0 asks for option 1.
  if (!DDD_GetOption(pContext, wId, static_cast<WORD>(request->wIndex + 1), &info, &status)) return 0;
  LPCVOID value = nullptr;
  LPCWSTR name = nullptr;
  SHORT type = 0;
  INT answer = 0;
  // The option is released before the page reads the answer: the label is
  // copied, and only numbers are taken as values.
  if (DDD_GetOptionInfoFields(info, &value, &name, &type, nullptr) && type != DMA_TYPE_TEXT &&
      value != nullptr)
    answer = CTL_CopyChoiceLabel(name, value, static_cast<WORD>(type), request);
  // Reached whether or not a label was made, so the option is released on both paths.
  DDD_FreeOptionInfo(&info);
  return answer;
}

INT ITEM_PaperExtentHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs) {
  ItemDefaultArgs* args = DefaultArgs(wMode, pArgs);
  if (args == nullptr) return 0;
  WORD width = 0, length = 0, status = 0;
  // The size is looked up under the paper-size setting whatever wId is; wId only picks which side
  // is delivered.
  if (!DDD_GetDefaultPaperSize(pContext, SETID_PAPER_SIZE, &width, &length, &status)) return 0;
  return DeliverNumber(args, DMA_TYPE_SHORT, wId == SETID_PAPER_LENGTH ? length : width);
}

INT ITEM_ScaleHandler(ModelContext*, WORD wMode, WORD, LPVOID pArgs) {
  // Any positive scale passes; no upper limit is applied here.
  return pArgs != nullptr && IsJudging(wMode) && CheckedShort(pArgs) > 0 ? 1 : 0;
}

INT ITEM_CopiesHandler(ModelContext* pContext, WORD wMode, WORD, LPVOID pArgs) {
  if (pArgs == nullptr) return 0;
  switch (wMode) {
    case ITEM_MODE_DEFAULT:
      return DeliverNumber(static_cast<ItemDefaultArgs*>(pArgs), DMA_TYPE_SHORT, kCopiesDefault);
    case ITEM_MODE_CHECK: {
      const SHORT copies = CheckedShort(pArgs);
      // This check is bounded by the model: with a maximum of 99, 1 and 99 pass while 0 and 100
      // fail. The outside check below only asks for a positive count.
      return copies >= 1 && copies <= static_cast<INT>(DDD_GetMaxCopies(pContext)) ? 1 : 0;
    }
    case ITEM_MODE_CHECK_OUTSIDE:
      return CheckedShort(pArgs) > 0 ? 1 : 0;
    case ITEM_MODE_LIST_LAYOUT: {
      auto* request = static_cast<ChoiceListRequest*>(pArgs);
      request->wKind = CHOICE_KIND_RANGE;
      // A range is described by three entries rather than one per value; ITEM_MODE_LIST_ENTRY
      // below supplies them.
      request->wCount = 3;
      return 1;
    }
    case ITEM_MODE_LIST_ENTRY: {
      auto* request = static_cast<ChoiceListRequest*>(pArgs);
      // Minimum, maximum, step.
      const SHORT entries[3] = {1, static_cast<SHORT>(DDD_GetMaxCopies(pContext)), 1};
      if (request->wIndex >= 3) return 0;
      return CTL_LoadChoiceLabel(0, nullptr, &entries[request->wIndex], DMA_TYPE_SHORT, request);
    }
    default:
      return 0;
  }
}

INT ITEM_DefaultSourceHandler(ModelContext*, WORD wMode, WORD, LPVOID pArgs) {
  // Answers the outside check alone; the ordinary check gets 0 here, as do default and list
  // requests.
  return pArgs != nullptr && wMode == ITEM_MODE_CHECK_OUTSIDE && CheckedShort(pArgs) > 0 ? 1 : 0;
}

INT ITEM_DuplexHandler(ModelContext*, WORD wMode, WORD, LPVOID pArgs) {
  if (pArgs == nullptr || wMode != ITEM_MODE_CHECK_OUTSIDE) return 0;
  const SHORT duplex = CheckedShort(pArgs);
  // The DMDUP values run from 1 to 3, simplex, vertical and horizontal, so a range test covers
  // them.
  return duplex >= DMDUP_SIMPLEX && duplex <= DMDUP_HORIZONTAL ? 1 : 0;
}

INT ITEM_TTOptionHandler(ModelContext*, WORD wMode, WORD, LPVOID pArgs) {
  if (pArgs == nullptr || !IsJudging(wMode)) return 0;
  const SHORT option = CheckedShort(pArgs);
  // 1 to 4 are the DMTT values from DMTT_BITMAP to DMTT_DOWNLOAD_OUTLINE.
  return option >= 1 && option <= 4 ? 1 : 0;
}

INT ITEM_CollateHandler(ModelContext*, WORD wMode, WORD, LPVOID pArgs) {
  if (pArgs == nullptr || !IsJudging(wMode)) return 0;
  const SHORT collate = CheckedShort(pArgs);
  // The two values are DMCOLLATE_FALSE and DMCOLLATE_TRUE.
  return collate == 0 || collate == 1 ? 1 : 0;
}

INT ITEM_FormNameHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs) {
  ItemDefaultArgs* args = DefaultArgs(wMode, pArgs);
  if (args == nullptr) return 0;
  WORD status = 0;
  LPWSTR name = DDD_GetDefaultTargetName(pContext, SETID_PAPER_SIZE, &status);
  if (name == nullptr) return 0;
  // DeliverText makes its own copy, so the database name is freed next even when the delivery
  // fails.
  const INT answer = DeliverText(args, name, FieldCapacity(wId));
  DDD_FreeMemory(name);
  return answer;
}

INT ITEM_IcmHandler(ModelContext*, WORD wMode, WORD, LPVOID pArgs) {
  if (pArgs == nullptr) return 0;
  if (ItemDefaultArgs* args = DefaultArgs(wMode, pArgs))
    return DeliverNumber(args, DMA_TYPE_DWORD, kIcmMethodDefault);
  if (!IsJudging(wMode)) return 0;
  // Windows 95 and NT 4 take any value.
  WORD platform = 0;
  // When the platform cannot be read, control falls through to the range test. A value of 0
  // therefore passes on NT 4 but fails on Windows 98.
  if (UTIL_GetPlatformCode(&platform) == 1 &&
      (platform == UTIL_PLATFORM_WIN95_4 || platform == UTIL_PLATFORM_NT4))
    return 1;
  const DWORD value = CheckedNumber(pArgs, DMA_TYPE_DWORD);
  return value >= 1 && value <= 4 ? 1 : 0;
}

INT ITEM_AnyValueHandler(ModelContext*, WORD wMode, WORD, LPVOID pArgs) {
  // Accepts whatever is stored but offers no default, so a default request gets 0.
  return pArgs != nullptr && IsJudging(wMode) ? 1 : 0;
}

INT ITEM_DriverVersionHandler(ModelContext*, WORD wMode, WORD, LPVOID pArgs) {
  if (pArgs == nullptr) return 0;
  if (ItemDefaultArgs* args = DefaultArgs(wMode, pArgs))
    return DeliverNumber(args, DMA_TYPE_WORD, DMA_DRIVER_VERSION);
  // A device mode stored with a different driver version fails the check.
  return IsJudging(wMode) && CheckedNumber(pArgs, DMA_TYPE_WORD) == DMA_DRIVER_VERSION ? 1 : 0;
}

INT ITEM_ModelNameHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs) {
  // Unasked modes are turned away before the name is fetched, which also leaves only the judging
  // modes for the else branch below.
  if (pArgs == nullptr || !(wMode == ITEM_MODE_DEFAULT || IsJudging(wMode))) return 0;
  LPWSTR name = FieldModelName(pContext);
  if (name == nullptr) return 0;
  INT answer = 0;
  if (ItemDefaultArgs* args = DefaultArgs(wMode, pArgs)) {
    answer = DeliverText(args, name, FieldCapacity(wId));
  } else {
    // For a text the value word holds the address of the string. A null address fails, and the
    // comparison is case-sensitive.
    const auto* stored = reinterpret_cast<LPCWSTR>(*static_cast<ItemCheckArgs*>(pArgs)->pValue);
    answer = stored != nullptr && lstrcmpW(stored, name) == 0 ? 1 : 0;
  }
  DDD_FreeMemory(name);
  return answer;
}

INT ITEM_WatermarkNameHandler(ModelContext*, WORD wMode, WORD wId, LPVOID pArgs) {
  if (pArgs == nullptr) return 0;
  if (ItemDefaultArgs* args = DefaultArgs(wMode, pArgs))
    return DeliverText(args, nullptr, FieldCapacity(wId));
  if (!IsListMode(wMode)) return 0;
  auto* request = static_cast<ChoiceListRequest*>(pArgs);
  if (wMode == ITEM_MODE_LIST_LAYOUT) {
    // The entry "none" before the page's names.
    request->wKind = CHOICE_KIND_LIST;
    // Three names give four entries: index 0 is "none" and indexes 1 to 3 are the names.
    request->wCount = static_cast<WORD>(request->cNames + 1);
    return 1;
  }
  static const WCHAR kEmpty[1] = {0};
  if (request->wIndex == 0)
    return CTL_LoadChoiceLabel(kNoWatermarkLabel, nullptr, kEmpty, DMA_TYPE_TEXT, request);
  // The leading "none" entry makes the list index equal to the 1-based number NthOfSequence
  // expects, so no adjustment is needed.
  LPCWSTR name = NthOfSequence(request->pszNameSequence, request->cNames, request->wIndex);
  if (name == nullptr) return 0;
  return CTL_LoadChoiceLabel(0, name, name, DMA_TYPE_TEXT, request);
}

INT ITEM_FaceNameHandler(ModelContext*, WORD wMode, WORD wId, LPVOID pArgs) {
  if (pArgs == nullptr) return 0;
  if (ItemDefaultArgs* args = DefaultArgs(wMode, pArgs))
    return DeliverText(args, nullptr, FieldCapacity(wId));
  // The list comes from the faces in the request, not from the model database.
  return IsListMode(wMode) ? FaceList(wMode, static_cast<ChoiceListRequest*>(pArgs)) : 0;
}

INT ITEM_SecondFontHandler(ModelContext*, WORD wMode, WORD wId, LPVOID pArgs) {
  if (pArgs == nullptr) return 0;
  if (ItemDefaultArgs* args = DefaultArgs(wMode, pArgs)) {
    LOGFONTW font;
    if (!USTORE_GetDefaultStampFont(&font)) return 0;
    // One default font serves both settings: the face setting gets only its name as text, while
    // any other id gets the whole record below.
    if (wId == SETID_SECOND_FACE) return DeliverText(args, font.lfFaceName, FieldCapacity(wId));
    auto* copy = static_cast<LOGFONTW*>(GlobalAlloc(GPTR, sizeof(LOGFONTW)));
    if (copy == nullptr) return 0;
    std::memcpy(copy, &font, sizeof(font));
    *args->pwType = DMA_TYPE_FONT;
    *args->pValue = reinterpret_cast<ULONG_PTR>(copy);
    *args->pnSize = static_cast<INT>(DMA_FONT_RECORD_SIZE);
    return 1;
  }
  // Only the face name has a list; the font record answers the default mode alone.
  if (wId == SETID_SECOND_FACE && IsListMode(wMode))
    return FaceList(wMode, static_cast<ChoiceListRequest*>(pArgs));
  return 0;
}

INT ITEM_SlotPaperHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs) {
  ItemDefaultArgs* args = DefaultArgs(wMode, pArgs);
  if (args == nullptr) return 0;
  // The ids are told apart by range, highest first: slot names, then lengths, then widths. Testing
  // for lengths first would catch the names too.
  if (wId >= SETID_SLOT_NAME_FIRST) {
    WCHAR name[kCustomNameChars + 1] = {};
    // Subtracting the first name id turns the setting id into a slot index that starts at 0.
    if (!PAPER_GetCustomPaperName(static_cast<WORD>(wId - SETID_SLOT_NAME_FIRST), name)) return 0;
    return DeliverText(args, name, FieldCapacity(wId));
  }
  const DWORD paper = kSlotPaperValue;
  WORD width = 0, length = 0, status = 0;
  // The slot number plays no part here, so all slots start with the dimensions of the same paper.
  if (!DDD_GetValuePaperSize(pContext, SETID_PAPER_SIZE, &paper, &width, &length, nullptr, nullptr, &status))
    return 0;
  return DeliverNumber(args, DMA_TYPE_WORD, wId >= SETID_SLOT_LENGTH_FIRST ? length : width);
}
