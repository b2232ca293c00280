// The device-capability queries: a table of 25 indexes, each with the sources
// it needs, the fixed answer when one is missing, and its handler.

#include "devcaps/devcaps_internal.h"
#include "devmode/devmode_internal.h"
#include "item_table.h"
#include "item_values.h"
#include "setting_names.h"
#include "utilities.h"

namespace {

// Model database properties the queries read.
constexpr WORD kDcapColourKindProperty = 5;
constexpr WORD kDcapPrintRateProperty = 16;
// Colour kinds: 1 monochrome, 2 and 18 colour.
constexpr DWORD kDcapKindMonochrome = 1;
constexpr DWORD kDcapKindColour = 2;
constexpr DWORD kDcapKindColourOther = 18;

// Printer settings of the duplex unit and the stapler.
constexpr WORD kDcapDuplexUnitSetting = 4103;
constexpr WORD kDcapStaplerSetting = 4101;
constexpr WORD kDcapStapleSupportSetting = 5134;

// Fixed answers.
constexpr INT kDcapFieldsWithoutDatabase = 0x1FF13;
constexpr INT kDcapCopiesWithoutDatabase = 999;
constexpr INT kDcapSpecVersion = 0x0500;
constexpr INT kDcapDriverVersion = 0x2186;
constexpr INT kDcapPublicSize = 220;
constexpr INT kDcapPrivateSize = 1348;
constexpr INT kDcapTrueType = DCTT_DOWNLOAD | DCTT_SUBDEV;
constexpr INT kDcapLandscapeAngle = 90;

constexpr WORD kDcapContext = DCAP_SOURCE_CONTEXT;
constexpr WORD kDcapDevmode = DCAP_SOURCE_DEVMODE;
constexpr WORD kDcapPrinter = DCAP_SOURCE_PRINTER;
constexpr WORD kDcapAll = kDcapContext | kDcapDevmode | kDcapPrinter;

// Declared ahead because DcapHandler takes a DcapRow while DcapRow itself holds a DcapHandler.
struct DcapRow;
using DcapHandler = INT (*)(const DcapQuery& query, const DcapRow& row);

// One index: the sources it needs, the answer without them, and the handler
// (none: the fixed answer is the answer); wSetting is the handler's setting.
struct DcapRow {
  WORD wIndex;
  // DCAP_SOURCE_* bits that must all be present before the handler runs; 0 lets it run with no
  // source at all, so such a handler must check for itself what it uses.
  WORD wNeeds;
  INT nFallback;
  DcapHandler pfnHandler;
  // Read only by DcapHandleDevmodeSetting; rows with another handler, or none, leave it 0.
  WORD wSetting;
};

INT DcapHandleFields(const DcapQuery& query, const DcapRow&) {
  INT fields = 0;
  // The row names no needed source, so the choice is made here: the device mode's own field wins,
  // then a mask built from the model database, then the fixed mask. A device mode that cannot be
  // read is a failure and does not fall through to the database.
  if ((query.wSources & kDcapDevmode) != 0)
    return DcapReadNumber(query, SETID_FIELDS, &fields) ? fields : DCAP_FAILED;
  if ((query.wSources & kDcapContext) == 0) return kDcapFieldsWithoutDatabase;
  DWORD mask = 0;
  return ITEM_BuildFieldsMask(query.pContext, &mask, ITEM_FIELDS_SUPPORTED) == 1 ? static_cast<INT>(mask)
                                                                                 : DCAP_FAILED;
}

// A setting of the working device mode, as its public field holds it.
INT DcapHandleDevmodeSetting(const DcapQuery& query, const DcapRow& row) {
  INT value = 0;
  // One handler serves DC_VERSION, DC_DRIVER, DC_SIZE and DC_EXTRA, which differ only in
  // row.wSetting. The row's fixed answer covers a missing device mode, while a failed read gives
  // DCAP_FAILED.
  return DcapReadNumber(query, row.wSetting, &value) ? value : DCAP_FAILED;
}

INT DcapHandleCopies(const DcapQuery& query, const DcapRow&) {
  return DDD_GetMaxCopies(query.pContext);
}

INT DcapHandleDuplex(const DcapQuery& query, const DcapRow&) {
  INT unit = 0;
  if (!DcapReadNumber(query, kDcapDuplexUnitSetting, &unit)) return DCAP_FAILED;
  // Any nonzero unit value is reduced to 1, so the answer is a plain yes or no.
  return unit != 0 ? 1 : 0;
}

INT DcapHandleFileDependencies(const DcapQuery& query, const DcapRow&) {
  // Reports no dependent files: a count of 0 and, when there is an output, an empty string, which
  // needs room for one WCHAR.
  if (query.pOutput != nullptr) static_cast<WCHAR*>(query.pOutput)[0] = 0;
  return 0;
}

INT DcapHandleCollate(const DcapQuery&, const DcapRow&) {
  // Before Windows XP the answer is DCAP_FAILED, not 0, so the query counts as unanswered there.
  return UTIL_IsWinXPOrLater() ? 1 : DCAP_FAILED;
}

INT DcapHandleColourDevice(const DcapQuery& query, const DcapRow&) {
  // The row guarantees a context but not its main database, hence the extra check.
  if (query.pContext->main == nullptr) return DCAP_FAILED;
  const DWORD kind = DDD_GetPropertyValue(query.pContext->main, kDcapColourKindProperty, 1, 0);
  if (kind == kDcapKindMonochrome) return 0;
  if (kind == kDcapKindColour || kind == kDcapKindColourOther) return 1;
  // A kind outside the three known values is reported as a failure instead of being taken for
  // monochrome.
  return DCAP_FAILED;
}

INT DcapHandlePrintRate(const DcapQuery& query, const DcapRow&) {
  if (query.pContext->main == nullptr) return DCAP_FAILED;
  // Answers both DC_PRINTRATE and DC_PRINTRATEPPM, which is consistent with DC_PRINTRATEUNIT being
  // fixed at pages per minute. Only the low 16 bits of the property are kept, so the result cannot
  // be negative.
  return static_cast<WORD>(DDD_GetPropertyValue(query.pContext->main, kDcapPrintRateProperty, 2, 0));
}

INT DcapHandleStaple(const DcapQuery& query, const DcapRow&) {
  INT stapler = 0, support = 0;
  if (!DcapReadNumber(query, kDcapStaplerSetting, &stapler) ||
      !DcapReadNumber(query, kDcapStapleSupportSetting, &support))
    return DCAP_FAILED;
  // Both settings must be exactly 1. The support value is compared by its low word only, the
  // stapler value in full.
  return stapler == 1 && static_cast<WORD>(support) == 1 ? 1 : 0;
}

// The paper-size choices: their count, and their names with an output.
INT DcapHandleMediaReady(const DcapQuery& query, const DcapRow&) {
  const INT count = DcapChoiceCount(query.pContext, SETID_PAPER_SIZE);
  if (count < 0) return DCAP_FAILED;
  auto* names = static_cast<WCHAR*>(query.pOutput);
  // Without an output only the count is returned, so a caller can size its buffer at count *
  // DCAP_PAPER_NAME_CHARS characters and ask again.
  if (names == nullptr) return count;
  const BOOL read = DcapForEachChoice(
      query.pContext, SETID_PAPER_SIZE, static_cast<WORD>(count), [names](WORD i, const OptionInfo* pOption) {
        // Names sit at a fixed stride, entry i starting at i * DCAP_PAPER_NAME_CHARS. The limit
        // equals the field size, so a name that fills its field has no terminating null and must
        // be read by length.
        DcapCopyName(names + static_cast<SIZE_T>(i) * DCAP_PAPER_NAME_CHARS, DCAP_PAPER_NAME_CHARS,
                     DCAP_PAPER_NAME_CHARS, pOption->pszName);
        return TRUE;
      });
  return read ? count : DCAP_FAILED;
}

INT DcapHandleResolutions(const DcapQuery& query, const DcapRow&) {
  const INT count = DCAP_ReadResolutions(query.pContext, static_cast<DWORD*>(query.pOutput));
  // Having no resolutions is a failure here, although DCAP_ReadResolutions itself reports a
  // missing feature as 0.
  return count > 0 ? count : DCAP_FAILED;
}

INT DcapHandlePapersRow(const DcapQuery& query, const DcapRow&) {
  // Three indexes share this handler; the query carries wIndex along, so the callee can tell them
  // apart.
  return DcapAnswerPapers(query);
}
INT DcapHandleExtentRow(const DcapQuery& query, const DcapRow&) {
  return DcapAnswerExtent(query);
}
INT DcapHandleBinsRow(const DcapQuery& query, const DcapRow&) {
  return DcapAnswerBins(query);
}

// Searched in this order.
constexpr DcapRow kDcapRows[] = {
    {DC_PAPERNAMES, kDcapAll, DCAP_FAILED, DcapHandlePapersRow, 0},
    {DC_PAPERSIZE, kDcapAll, DCAP_FAILED, DcapHandlePapersRow, 0},
    {DC_PAPERS, kDcapAll, DCAP_FAILED, DcapHandlePapersRow, 0},
    {DC_BINS, kDcapAll, DCAP_FAILED, DcapHandleBinsRow, 0},
    {DC_BINNAMES, kDcapAll, DCAP_FAILED, DcapHandleBinsRow, 0},
    {DC_ENUMRESOLUTIONS, kDcapContext, DCAP_FAILED, DcapHandleResolutions, 0},
    {DC_TRUETYPE, 0, kDcapTrueType, nullptr, 0},
    {DC_VERSION, kDcapDevmode, kDcapSpecVersion, DcapHandleDevmodeSetting, SETID_SPEC_VERSION},
    {DC_DRIVER, kDcapDevmode, kDcapDriverVersion, DcapHandleDevmodeSetting, SETID_PRIVATE_DRIVER_VERSION},
    {DC_SIZE, kDcapDevmode, kDcapPublicSize, DcapHandleDevmodeSetting, SETID_DM_SIZE},
    {DC_EXTRA, kDcapDevmode, kDcapPrivateSize, DcapHandleDevmodeSetting, SETID_DRIVER_EXTRA},
    {DC_FIELDS, 0, 0, DcapHandleFields, 0},
    {DC_COPIES, kDcapContext, kDcapCopiesWithoutDatabase, DcapHandleCopies, 0},
    {DC_DUPLEX, kDcapDevmode | kDcapPrinter, DCAP_FAILED, DcapHandleDuplex, 0},
    {DC_ORIENTATION, 0, kDcapLandscapeAngle, nullptr, 0},
    {DC_FILEDEPENDENCIES, 0, 0, DcapHandleFileDependencies, 0},
    {DC_MINEXTENT, kDcapAll, DCAP_FAILED, DcapHandleExtentRow, 0},
    {DC_MAXEXTENT, kDcapAll, DCAP_FAILED, DcapHandleExtentRow, 0},
    {DC_COLORDEVICE, kDcapContext, DCAP_FAILED, DcapHandleColourDevice, 0},
    {DC_MEDIAREADY, kDcapContext, DCAP_FAILED, DcapHandleMediaReady, 0},
    {DC_PRINTRATE, kDcapContext, DCAP_FAILED, DcapHandlePrintRate, 0},
    {DC_PRINTRATEPPM, kDcapContext, DCAP_FAILED, DcapHandlePrintRate, 0},
    {DC_PRINTRATEUNIT, 0, PRINTRATEUNIT_PPM, nullptr, 0},
    {DC_STAPLE, kDcapContext | kDcapPrinter, DCAP_FAILED, DcapHandleStaple, 0},
    {DC_COLLATE, 0, 0, DcapHandleCollate, 0},
};
// Adding or removing a row breaks the build until this count is changed too.
static_assert(sizeof(kDcapRows) / sizeof(kDcapRows[0]) == 25);

}  // namespace

BOOL DcapReadNumber(const DcapQuery& query, WORD wSettingId, INT* pnValue) {
  // pPrinterSettings may be null here, since rows such as DC_VERSION need only the device mode.
  return DEVM_ReadNumber(wSettingId, query.pDevmode, query.pPrinterSettings, pnValue);
}

void DcapCopyName(LPWSTR pszField, int cchField, int cchMax, LPCWSTR pszName) {
  int i = 0;
  // Stops at the end of the name, at cchMax or at the end of the field, whichever comes first; a
  // null name gives an empty field. A terminator is written only if room remains: cchMax =
  // cchField - 1 always ends the text, cchMax = cchField lets a long name fill the field without
  // one.
  for (; pszName != nullptr && i < cchMax && i < cchField && pszName[i] != 0; ++i) pszField[i] = pszName[i];
  if (i < cchField) pszField[i] = 0;
}

INT DCAP_Dispatch(HANDLE hPrinter, WORD wIndex, LPVOID pOutput, WORD wSources, LPVOID pDevmode,
                  LPVOID pPrinterSettings, ModelContext* pContext) {
  // A source the caller names but does not hand over counts as missing.
  if (pContext == nullptr) wSources &= static_cast<WORD>(~kDcapContext);
  // Clearing the bits before the query is built means that a set bit implies a non-null pointer,
  // which lets handlers use the sources their row needs without testing them again.
  if (pDevmode == nullptr) wSources &= static_cast<WORD>(~kDcapDevmode);
  if (pPrinterSettings == nullptr) wSources &= static_cast<WORD>(~kDcapPrinter);
  const DcapQuery query{hPrinter, wIndex, pOutput, wSources, pDevmode, pPrinterSettings, pContext};
  for (const DcapRow& row : kDcapRows) {
    if (row.wIndex != wIndex) continue;
    // Every needed bit must be present: DC_STAPLE with a context but no printer settings gets its
    // fixed DCAP_FAILED. A row without a handler gives its fixed answer whatever the sources are.
    if ((wSources & row.wNeeds) != row.wNeeds || row.pfnHandler == nullptr) return row.nFallback;
    return row.pfnHandler(query, row);
  }
  return DCAP_FAILED;
}

INT DcapChoiceCount(ModelContext* pContext, WORD wSettingId) {
  WORD count = 0, status = 0;
  ModelRecord* feature = nullptr;
  // A setting the database does not describe is told apart from a failed lookup, because some
  // callers treat it as having no choices and not as an error.
  if (!DDD_GetFeature(pContext, wSettingId, nullptr, &count, nullptr, &feature, &status))
    return status == DDD_MAPPED_NOT_FOUND ? DCAP_NO_FEATURE : DCAP_FAILED;
  // The feature record is fetched only to obtain the count, so it is released at once.
  DDD_FreeRecord(&feature, -1);
  return count;
}

DWORD DcapChoiceValue(const OptionInfo* pOption) {
  return ITEM_ValueAsDword(pOption->pValue, static_cast<WORD>(pOption->nValueType));
}

INT DCAP_ReadResolutions(ModelContext* pContext, DWORD* pdwPairs) {
  const INT count = DcapChoiceCount(pContext, SETID_RESOLUTION);
  if (count == DCAP_NO_FEATURE) return 0;
  // Errors and count-only calls leave here, before anything is written.
  if (count < 0 || pdwPairs == nullptr) return count;
  const BOOL read = DcapForEachChoice(pContext, SETID_RESOLUTION, static_cast<WORD>(count),
                                      [pdwPairs](WORD i, const OptionInfo* pOption) {
                                        const DWORD value = DcapChoiceValue(pOption);
                                        // Each choice packs two numbers into one DWORD, the low
                                        // word first in the output: 0x04B00258 gives 600, then
                                        // 1200. The output must hold 2 * count DWORDs.
                                        pdwPairs[2 * i] = LOWORD(value);
                                        pdwPairs[2 * i + 1] = HIWORD(value);
                                        return TRUE;
                                      });
  return read ? count : DCAP_FAILED;
}

WORD DCAP_GetItemWord(LPVOID pDevmode, WORD wSettingId) {
  INT value = 0;
  // Keeps the low 16 bits, and a failed read also gives 0, so callers cannot tell it from a stored
  // 0. No printer settings are passed on.
  return DEVM_ReadNumber(wSettingId, pDevmode, nullptr, &value) ? static_cast<WORD>(value) : 0;
}
