// The layout-fit rule: whether tiles of one paper, at the chosen scale, fit
// on the output paper, with the warning the pages show and the text the
// sheet's change messages carry.
#include <cstdint>
#include <cstring>

#include "constraints/conflict_resolution.h"
#include "constraints/page_services.h"
#include "constraints/page_settings.h"
#include "constraints/constraint_values.h"
#include "custom_paper.h"
#include "setting_names.h"

namespace {

constexpr WORD kSettingOutputSameAsPaper = 267;
// The high byte is the count across and the low byte the count down, so 0x0102 is one across and
// two down. CNF_CheckLayoutFit compares this layout with the output paper turned.
constexpr WORD kTilesAcrossTwoByOne = 258;  // 0x0102

// The settings a misfit names, in the order they are listed.
constexpr WORD kLayoutIds[] = {SETID_PAPER_SIZE, CNF_SETTING_OUTPUT_SIZE, CNF_SETTING_TILES,
                               CNF_SETTING_SCALE_ON, CNF_SETTING_SCALE};

// Paper-message kinds.
constexpr WORD kPaperAskTooLarge = 0x11;
constexpr WORD kPaperWarnTooSmall = 0x10;
constexpr WORD kPaperTextTooLarge = 0x13;
constexpr WORD kPaperTextTooSmall = 0x12;

// The text block of the paper-size message: 1,024 bytes, 511 characters.
constexpr SIZE_T kPaperTextBytes = 1024;

// A new zero-terminated list of the layout settings without wLeftOut.
WORD* NewLayoutIdList(WORD wLeftOut) {
  // One slot more than the table has entries: GPTR zeroes it, and it ends the list even when
  // nothing is left out. The caller frees the list.
  auto* ids = static_cast<WORD*>(GlobalAlloc(GPTR, (std::size(kLayoutIds) + 1) * sizeof(WORD)));
  if (ids == nullptr) return nullptr;
  WORD count = 0;
  for (WORD id : kLayoutIds)
    if (id != wLeftOut) ids[count++] = id;
  return ids;
}

}  // namespace

// The two sizes are written only on success, and the paper record is released on both outcomes.
BOOL CNF_GetPrintableSize(const ConflictContext* pContext, WORD wPaperCode, DWORD* pdwWidth,
                          DWORD* pdwLength) {
  if (pContext == nullptr || pContext->pModelContext == nullptr || pdwWidth == nullptr ||
      pdwLength == nullptr)
    return FALSE;
  const ModelContext* model = pContext->pModelContext;
  ModelRecord* paper = nullptr;
  if (DDD_ReadRecord(FALSE, model->main, model->companion, DDD_REC_PAPER, wPaperCode, 0, &paper) != DDD_OK ||
      paper == nullptr)
    return FALSE;
  INT width = 0;
  INT length = 0;
  const BOOL ok = PG_GetPrintableExtent(pContext->pSettings, pContext->pPrinterSettings, paper, wPaperCode,
                                        DMA_TYPE_WORD, &width, &length);
  DDD_ReleaseRecord(paper);
  if (!ok) return FALSE;
  *pdwWidth = static_cast<DWORD>(width);
  *pdwLength = static_cast<DWORD>(length);
  return TRUE;
}

// Checks the paper at its scale against the output paper times the tile count. With 200 x 280 for
// both papers and tiles 0x0202, a scale of 200 leaves x and y at 0 and fits, 250 makes x -14000
// and is too large, and 100 leaves a whole output sheet both ways and is too small. *ppwIds is set
// only for the two misfit answers, and the caller then owns it.
WORD CNF_CheckLayoutFit(const ConflictContext* pContext, const ChangedSetting* pChanged, WORD** ppwIds) {
  if (pContext == nullptr || ppwIds == nullptr) return CNF_FAILED;
  *ppwIds = nullptr;
  DWORD tiles = 0;
  DWORD tiling = 0;
  DWORD scaleOn = 0;
  if (!CnfSettingNumber(pContext, pChanged, CNF_SETTING_TILES, &tiles) ||
      !CnfSettingNumber(pContext, pChanged, CNF_SETTING_TILING, &tiling) ||
      !CnfSettingNumber(pContext, pChanged, CNF_SETTING_SCALE_ON, &scaleOn))
    return CNF_FAILED;
  tiles &= 0xFFFF;
  if (tiling != 1 || scaleOn == 0) return CNF_GO_ON;
  // The factor 100 cancels the scale, which is in percent. The products need 64 bits: an extent of
  // 200000 times 25500 is 5100000000, which does not fit in 32, and the differences must be able
  // to go negative.
  const int64_t across = static_cast<int64_t>(tiles >> 8) * 100;
  const int64_t down = static_cast<int64_t>(tiles & 0xFF) * 100;
  DWORD paper = 0;
  DWORD output = 0;
  DWORD scale = 0;
  if (!CnfSettingNumber(pContext, pChanged, SETID_PAPER_SIZE, &paper) ||
      !CnfSettingNumber(pContext, pChanged, CNF_SETTING_OUTPUT_SIZE, &output) ||
      !CnfSettingNumber(pContext, pChanged, CNF_SETTING_SCALE, &scale))
    return CNF_FAILED;
  // Must come before the size lookup, because 267 stands for the chosen paper and is not looked up
  // as a paper of its own.
  if (output == kSettingOutputSameAsPaper) output = paper;
  DWORD wP = 0, lP = 0, wQ = 0, lQ = 0;
  if (!CNF_GetPrintableSize(pContext, static_cast<WORD>(paper), &wP, &lP) ||
      !CNF_GetPrintableSize(pContext, static_cast<WORD>(output), &wQ, &lQ))
    return CNF_FAILED;
  const int64_t s = scale;
  int64_t x;
  int64_t y;
  if (tiles == kTilesAcrossTwoByOne) {
    // The paper's length runs along the output's width here. With 200 x 280 for both papers, a
    // scale of 140 gives x = 800 and y = 0 and fits, 141 makes y -200 and is too large, and 70
    // gives x = 20400, above 20000, and is too small.
    x = static_cast<int64_t>(wQ) * down - static_cast<int64_t>(lP) * s;
    y = static_cast<int64_t>(lQ) * across - static_cast<int64_t>(wP) * s;
  } else {
    x = static_cast<int64_t>(lQ) * down - static_cast<int64_t>(lP) * s;
    y = static_cast<int64_t>(wQ) * across - static_cast<int64_t>(wP) * s;
  }
  WORD answer = CNF_GO_ON;
  if (x < 0 || y < 0) {
    answer = CNF_LAYOUT_TOO_LARGE;
  } else if (tiles == kTilesAcrossTwoByOne) {
    if (x > static_cast<int64_t>(wQ) * 100) answer = CNF_LAYOUT_TOO_SMALL;
  } else if (y >= static_cast<int64_t>(wQ) * 100 && x >= static_cast<int64_t>(lQ) * 100) {
    answer = CNF_LAYOUT_TOO_SMALL;
  }
  if (answer == CNF_GO_ON) return answer;
  *ppwIds = NewLayoutIdList(pChanged != nullptr ? pChanged->wSettingId : WORD{0});
  return *ppwIds != nullptr ? answer : WORD{CNF_FAILED};
}

WORD CNF_CheckPaperSizeRule(HWND hWnd, const ConflictContext* pContext, const ChangedSetting* pChanged) {
  WORD* ids = nullptr;
  const WORD fit = CNF_CheckLayoutFit(pContext, pChanged, &ids);
  if (fit == CNF_GO_ON) return CNF_ACCEPT;
  // No list was handed over for these other answers, so there is nothing to free before returning.
  if (fit != CNF_LAYOUT_TOO_LARGE && fit != CNF_LAYOUT_TOO_SMALL) return CNF_FAILED;
  const WORD flags = fit == CNF_LAYOUT_TOO_LARGE ? kPaperAskTooLarge : kPaperWarnTooSmall;
  const WORD shown = CNF_AskPaperQuestion(hWnd, pContext, flags, pChanged, ids, CNF_ZERO_TERMINATED);
  GlobalFree(ids);
  // Only the OK answer keeps the change; every other result of the box takes it back, for the
  // too-small warning as well.
  return shown == CNF_BOX_OK ? CNF_ACCEPT : CNF_REVERT;
}

WORD CNF_BuildPaperSizeMessage(HMODULE hResource, HANDLE /*hPrinter*/, ModelContext* pModelContext,
                               LPVOID pSettings, LPVOID pPrinterSettings, const ChoiceUnitMode* pUnits,
                               LPWSTR* ppszText) {
  if (ppszText == nullptr) return CNF_FAILED;
  *ppszText = nullptr;
  if (hResource == nullptr || pModelContext == nullptr || pSettings == nullptr || pPrinterSettings == nullptr)
    return CNF_FAILED;
  const ConflictContext context{pModelContext, pSettings, pPrinterSettings};
  WORD* ids = nullptr;
  // No change is passed, so the settings are judged as they stand. CNF_PAPER_FITS is therefore
  // also the answer when tiling or scaling is off.
  const WORD fit = CNF_CheckLayoutFit(&context, nullptr, &ids);
  if (fit == CNF_GO_ON) return CNF_PAPER_FITS;
  if (fit != CNF_LAYOUT_TOO_LARGE && fit != CNF_LAYOUT_TOO_SMALL) return CNF_FAILED;
  const WORD flags = fit == CNF_LAYOUT_TOO_LARGE ? kPaperTextTooLarge : kPaperTextTooSmall;
  const ConflictSubject subject{nullptr, nullptr, nullptr};
  LPWSTR built = nullptr;
  const BOOL ok = CNF_BuildPaperMessage(hResource, &context, flags, &subject, ids, CNF_ZERO_TERMINATED,
                                        pUnits, 0, &built);
  GlobalFree(ids);
  if (!ok || built == nullptr) {
    if (built != nullptr) GlobalFree(built);
    return CNF_FAILED;
  }
  auto* text = static_cast<LPWSTR>(GlobalAlloc(GPTR, kPaperTextBytes));
  // The built text is copied into a block of fixed size, and a longer one is cut, not refused. The
  // caller owns the new block; built is freed here either way.
  if (text != nullptr) lstrcpynW(text, built, static_cast<int>(kPaperTextBytes / sizeof(WCHAR)));
  GlobalFree(built);
  if (text == nullptr) return CNF_FAILED;
  *ppszText = text;
  return CNF_MESSAGE_DUE;
}
