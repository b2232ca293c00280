// Paper sizes, printable areas, output extents, fit scale and zoom.
#include "page_engine/paper_geometry.h"

#include <climits>
#include <cstdint>

#include "custom_paper.h"
#include "devmode/devmode_internal.h"
#include "dm_client.h"
#include "page_engine/setting_values.h"
#include "paper/paper_list.h"
#include "setting_names.h"
#include "settings_ids.h"

namespace {

// Codes from here up are looked up in the model's paper list when it has one. Without a list they
// go through the paper record like any lower code.
constexpr WORD kFirstListPaper = 512;
constexpr WORD kTurnedTwoUp = 258;  // two pages across, the sheet turned

// Limits a 64-bit result to what an INT extent can hold: -5 becomes 0 and 3000000000 becomes
// 2147483647.
INT ClampExtent(int64_t nValue) {
  return static_cast<INT>(nValue < 0 ? 0 : (nValue > INT_MAX ? INT_MAX : nValue));
}

// The size of a user paper: the user size, or a custom slot's.
BOOL UserPaperSize(LPVOID pSettings, LPVOID pPrinterSettings, WORD wPaperId, WORD wType, INT* pnWidth,
                   INT* pnLength) {
  if (wPaperId == PAPER_USER_DEFINED)
    return DEVM_ReadNumber(SETID_CUSTOM_WIDTH, pSettings, pPrinterSettings, pnWidth) &&
           DEVM_ReadNumber(SETID_CUSTOM_LENGTH, pSettings, pPrinterSettings, pnLength);
  return PG_GetCustomSlotExtent(pSettings, pPrinterSettings, wPaperId, pnWidth, pnLength, wType);
}

}  // namespace

// For a paper of fixed size the record's minimum is itself the printable area. For a user paper
// the area is the paper's size less the margins on both sides, held between the record's minimum
// and maximum.
BOOL PG_GetPrintableExtent(LPVOID pSettings, LPVOID pPrinterSettings, const ModelRecord* pRecord,
                           WORD wPaperId, WORD wType, INT* pnWidth, INT* pnLength) {
  if (pRecord == nullptr || pnWidth == nullptr || pnLength == nullptr) return FALSE;
  const DddPair* lower = DDD_GetPaperMinimum(pRecord);
  const DddPair* upper = DDD_GetPaperMaximum(pRecord);
  // A missing maximum is not refused yet, because a paper of fixed size does not need one.
  if (lower == nullptr) return FALSE;
  if (!PAPER_IsUserPaperCode(wPaperId)) {
    *pnWidth = lower->wFirst;
    *pnLength = lower->wSecond;
    return TRUE;
  }
  INT width = 0;
  INT length = 0;
  DddPair leftBottom{};
  DddPair rightTop{};
  if (upper == nullptr || !UserPaperSize(pSettings, pPrinterSettings, wPaperId, wType, &width, &length) ||
      DDD_GetPaperAdjustments(pRecord, &leftBottom, &rightTop) != DDD_OK)
    return FALSE;
  // A width of 1000 with margins of 40 on each side leaves 920. A width of 50 gives -30, which is
  // still correct in INT arithmetic and is raised to the minimum below.
  INT w = width - leftBottom.wFirst - rightTop.wFirst;
  INT l = length - leftBottom.wSecond - rightTop.wSecond;
  if (w > upper->wFirst) w = upper->wFirst;
  if (l > upper->wSecond) l = upper->wSecond;
  // The minimum is applied last, so it wins if a record's limits should contradict each other.
  if (w < lower->wFirst) w = lower->wFirst;
  if (l < lower->wSecond) l = lower->wSecond;
  *pnWidth = w;
  *pnLength = l;
  return TRUE;
}

// Each output may be null, and none is written until every value has been read, so a failed call
// leaves the caller's variables as they were.
BOOL PG_GetPaperDimensions(ModelContext* pModelContext, LPVOID pSettings, LPVOID pPrinterSettings,
                           WORD wPaperId, WORD wType, SIZEL* pSize, SIZEL* pPrintable, POINTL* pLeftBottom,
                           POINTL* pRightTop) {
  if (pModelContext == nullptr) return FALSE;
  if (wPaperId >= kFirstListPaper && PAPER_HasPaperList(pModelContext)) {
    SIZEL size{}, printable{};
    POINTL leftBottom{}, rightTop{};
    // A paper the list cannot describe fails here; there is no second try through the paper
    // record.
    if (PAPER_GetPaperGeometry(pModelContext, wPaperId, &size, &printable, &leftBottom, &rightTop) != 1)
      return FALSE;
    if (pSize != nullptr) *pSize = size;
    if (pPrintable != nullptr) *pPrintable = printable;
    if (pLeftBottom != nullptr) *pLeftBottom = leftBottom;
    if (pRightTop != nullptr) *pRightTop = rightTop;
    return TRUE;
  }
  ModelRecord* record = nullptr;
  if (DDD_ReadRecord(FALSE, pModelContext->main, pModelContext->companion, DDD_REC_PAPER, wPaperId, 0,
                     &record) != DDD_OK ||
      record == nullptr)
    return FALSE;
  INT width = 0, length = 0, printableWidth = 0, printableLength = 0;
  DddPair leftBottom{};
  DddPair rightTop{};
  BOOL ok = TRUE;
  if (PAPER_IsUserPaperCode(wPaperId)) {
    // A user paper's size comes from the settings, while its margins and limits still come from
    // the record.
    ok = UserPaperSize(pSettings, pPrinterSettings, wPaperId, wType, &width, &length);
  } else if (const DddPair* size = DDD_GetPaperSize(record)) {
    width = size->wFirst;
    length = size->wSecond;
  } else {
    ok = FALSE;
  }
  ok = ok &&
       PG_GetPrintableExtent(pSettings, pPrinterSettings, record, wPaperId, wType, &printableWidth,
                             &printableLength) &&
       DDD_GetPaperAdjustments(record, &leftBottom, &rightTop) == DDD_OK;
  // The values needed are in local variables by now, so the record is released before the result
  // is tested and no path leaks it.
  DDD_ReleaseRecord(record);
  if (!ok) return FALSE;
  if (pSize != nullptr) *pSize = SIZEL{width, length};
  if (pPrintable != nullptr) *pPrintable = SIZEL{printableWidth, printableLength};
  if (pLeftBottom != nullptr) *pLeftBottom = POINTL{leftBottom.wFirst, leftBottom.wSecond};
  if (pRightTop != nullptr) *pRightTop = POINTL{rightTop.wFirst, rightTop.wSecond};
  return TRUE;
}

BOOL PG_GetPaperExtent(ModelContext* pModelContext, LPVOID pSettings, LPVOID pPrinterSettings, WORD wPaperId,
                       WORD wType, BOOL fWholePaper, INT* pnWidth, INT* pnLength) {
  if (pnWidth == nullptr || pnLength == nullptr) return FALSE;
  SIZEL size{};
  SIZEL printable{};
  if (!PG_GetPaperDimensions(pModelContext, pSettings, pPrinterSettings, wPaperId, wType, &size, &printable,
                             nullptr, nullptr))
    return FALSE;
  const SIZEL& extent = fWholePaper ? size : printable;
  *pnWidth = extent.cx;
  *pnLength = extent.cy;
  return TRUE;
}

// Works in three steps whose order matters: take the sheet's extent, take off the binding margin,
// then multiply by the pages per sheet. Multiplying first would take off the margin once for the
// whole poster instead of once for each sheet.
BOOL PG_GetOutputExtent(ModelContext* pModelContext, LPVOID pSettings, LPVOID pPrinterSettings,
                        WORD wOutputPaperId, WORD wType, BOOL fWholePaper, INT* pnAcross, INT* pnAlong) {
  if (pnAcross == nullptr || pnAlong == nullptr) return FALSE;
  SIZEL size{}, printable{};
  POINTL a{}, b{};
  INT bindingOn = 0, edge = 0, margin = 0, layout = 0, pages = 0;
  if (!PG_GetPaperDimensions(pModelContext, pSettings, pPrinterSettings, wOutputPaperId, wType, &size,
                             &printable, &a, &b) ||
      !DEVM_ReadNumber(PG_SETTING_BINDING_ON, pSettings, pPrinterSettings, &bindingOn) ||
      !DEVM_ReadNumber(PG_SETTING_BINDING_EDGE, pSettings, pPrinterSettings, &edge) ||
      !DEVM_ReadNumber(PG_SETTING_BINDING_MARGIN, pSettings, pPrinterSettings, &margin) ||
      !DEVM_ReadNumber(PG_SETTING_LAYOUT, pSettings, pPrinterSettings, &layout) ||
      !DEVM_ReadNumber(PG_SETTING_PAGES_PER_SHEET, pSettings, pPrinterSettings, &pages))
    return FALSE;
  int64_t width = fWholePaper ? size.cx : printable.cx;
  int64_t length = fWholePaper ? size.cy : printable.cy;
  // Whole-paper output has no unprintable border, so any binding margin above zero then narrows
  // the sheet.
  if (fWholePaper) a = b = POINTL{0, 0};
  if (bindingOn != 0 && edge != 0) {
    const int64_t m = margin;
    switch (edge) {
      case 1:
      case 3:
        // The margin replaces the border on the bound side when it is the wider of the two, rather
        // than adding to it. With a size of 2100 and borders of 50, the printable width is 2000; a
        // margin of 100 gives 2100 - 50 - 100 = 1950, and one of 30 leaves 2000.
        if (a.x < m) width = static_cast<int64_t>(size.cx) - b.x - m;
        break;
      case 2:
      case 7:
        if (b.x < m) width = static_cast<int64_t>(size.cx) - a.x - m;
        break;
      case 4:
      case 8:
        if (a.y < m) length = static_cast<int64_t>(size.cy) - b.y - m;
        break;
      case 5:
      case 6:
        if (b.y < m) length = static_cast<int64_t>(size.cy) - a.y - m;
        break;
      default:
        break;
    }
  }
  // A margin wider than the paper makes the extent negative. It becomes 0 here, which
  // PG_ComputeFitScale refuses. The limit also keeps the products below well within 64 bits.
  width = ClampExtent(width);
  length = ClampExtent(length);
  if (layout == 1) {
    const WORD code = static_cast<WORD>(pages);
    // 258 is 0x0102, which the general rule would read as one sheet across and two along. It is
    // caught first to swap the sides: 2000 by 2900 becomes 2900 across and 4000 along.
    if (code == kTurnedTwoUp) {
      const int64_t turned = length;
      length = 2 * width;
      width = turned;
    } else {
      // The low byte counts sheets along and the high byte sheets across: 0x0204 makes the length
      // four times and the width twice as large. A zero byte gives an extent of 0, so no scale can
      // be computed.
      length *= code & 0xFF;
      width *= code >> 8;
    }
  }
  *pnAcross = ClampExtent(width);
  *pnAlong = ClampExtent(length);
  return TRUE;
}

BOOL PG_ComputeFitScale(ModelContext* pModelContext, LPVOID pSettings, LPVOID pPrinterSettings, WORD wPaperId,
                        WORD wOutputPaperId, WORD wType, INT* pnPercent) {
  if (pnPercent == nullptr) return FALSE;
  *pnPercent = 0;
  INT whole = 0;
  INT sourceWidth = 0, sourceLength = 0, outWidth = 0, outLength = 0;
  // One whole-paper setting governs both extents; comparing a whole page with a printable area
  // would give a wrong scale.
  if (!DEVM_ReadNumber(PG_SETTING_WHOLE_PAPER, pSettings, pPrinterSettings, &whole) ||
      !PG_GetPaperExtent(pModelContext, pSettings, pPrinterSettings, wPaperId, wType, whole == 1,
                         &sourceWidth, &sourceLength) ||
      !PG_GetOutputExtent(pModelContext, pSettings, pPrinterSettings, wOutputPaperId, wType, whole == 1,
                          &outWidth, &outLength))
    return FALSE;
  // A paper or output without extent has no scale: no division by zero.
  if (sourceWidth <= 0 || sourceLength <= 0 || outWidth <= 0 || outLength <= 0) return FALSE;
  // The division keeps one extra digit for rounding: 2100 over 2970 gives 707, and (707 + 5) / 10
  // is 71 percent. The 64-bit product keeps large extents from overflowing.
  const int64_t across = (static_cast<int64_t>(outWidth) * 1000 / sourceWidth + 5) / 10;
  const int64_t along = (static_cast<int64_t>(outLength) * 1000 / sourceLength + 5) / 10;
  *pnPercent = ClampExtent(across < along ? across : along);
  return TRUE;
}

BOOL PG_GetZoomPercent(const ControlContext* pContext, INT* pnPercent) {
  if (pnPercent == nullptr) return FALSE;
  *pnPercent = 0;
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr) return FALSE;
  INT ownScale = 0;
  if (!DEVM_ReadNumber(PG_SETTING_OWN_SCALE, settings, printer, &ownScale)) return FALSE;
  // With an own scale set, the stored percentage is the answer and no paper is looked up.
  // Otherwise the zoom is worked out from the paper and output sizes.
  if (ownScale != 0) {
    INT scale = 0;
    if (!DEVM_ReadNumber(PG_SETTING_SCALE, settings, printer, &scale)) return FALSE;
    // A scale a damaged device mode made negative reads as none.
    *pnPercent = scale < 0 ? 0 : scale;
    return TRUE;
  }
  INT paper = 0;
  INT output = 0;
  if (!DEVM_ReadNumber(SETID_PAPER_SIZE, settings, printer, &paper) ||
      !DEVM_ReadNumber(PG_SETTING_OUTPUT_PAPER, settings, printer, &output))
    return FALSE;
  // This value means that the output uses the document's paper. It must be replaced before the
  // call below, which would otherwise look it up as a paper code.
  if (output == PG_OUTPUT_AS_PAPER) output = paper;
  return PG_ComputeFitScale(PG_GetContextModel(pContext), settings, printer, static_cast<WORD>(paper),
                            static_cast<WORD>(output), DMA_TYPE_WORD, pnPercent);
}
