// The model's papers the spooler does not know become printer forms, so that
// applications can choose them and the renderer finds them by name.
#include "entry/ui_entry.h"

#include <winspool.h>

#include "custom_paper.h"
#include "model_db/model_db.h"
#include "paper/paper_list.h"
#include "utilities.h"

namespace {

// Characters of a custom slot's name (PAPER_GetCustomPaperName).
constexpr int kSlotNameChars = 40;

// Whether the spooler knows a form of that name.
bool FormExists(HANDLE hPrinter, LPWSTR pszName) {
  DWORD needed = 0;
  if (GetFormW(hPrinter, pszName, 1, nullptr, 0, &needed)) return true;
  return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

// The form of a paper record: its size (a custom slot's the fixed one), less
// the record's margins. Lengths in tenths of a millimetre become micrometres.
FORM_INFO_1W FormOfPaper(const ModelRecord* pRecord, LPWSTR pszName, bool slot) {
  FORM_INFO_1W form{};
  form.Flags = FORM_PRINTER;
  form.pName = pszName;
  const DddPair* size = DDD_GetPaperSize(pRecord);
  form.Size.cx = slot || size == nullptr ? UIDRV_SLOT_FORM_WIDTH : static_cast<LONG>(size->wFirst) * 100;
  form.Size.cy = slot || size == nullptr ? UIDRV_SLOT_FORM_LENGTH : static_cast<LONG>(size->wSecond) * 100;
  DddPair leftBottom{}, rightTop{};
  if (DDD_GetPaperAdjustments(pRecord, &leftBottom, &rightTop) != DDD_OK) leftBottom = rightTop = DddPair{};
  form.ImageableArea.left = static_cast<LONG>(leftBottom.wFirst) * 100;
  form.ImageableArea.top = static_cast<LONG>(rightTop.wSecond) * 100;
  form.ImageableArea.right = form.Size.cx - static_cast<LONG>(rightTop.wFirst) * 100;
  form.ImageableArea.bottom = form.Size.cy - static_cast<LONG>(leftBottom.wSecond) * 100;
  return form;
}

}  // namespace

INT UIDRV_AddMissingForms(HANDLE hPrinter, ModelContext* pContext) {
  if (hPrinter == nullptr || pContext == nullptr || pContext->main == nullptr) return 0;
  INT result = 1;
  const WORD count = DDD_GetRecordCount(pContext->main, DDD_REC_PAPER);
  // Records are read by their 1-based position.
  for (WORD position = 1; position <= count; ++position) {
    ModelRecord* record = nullptr;
    if (DDD_ReadRecordByIndex(FALSE, pContext->main, pContext->companion, DDD_REC_PAPER, position, &record) !=
        DDD_OK) {
      result = 0;
      continue;
    }
    const WORD code = record->wId;
    const bool slot = PAPER_IsCustomPaperCode(code) != FALSE;
    WCHAR slotName[kSlotNameChars + 1] = {};
    LPWSTR name = nullptr;
    if (slot) {
      if (PAPER_GetCustomPaperName(PAPER_CustomSlotOfCode(code), slotName)) name = slotName;
    } else {
      name = const_cast<LPWSTR>(DDD_GetRecordName(record));
    }
    if (code != PAPER_USER_DEFINED && !PAPER_IsBuiltinForm(hPrinter, code) && name != nullptr && name[0] != 0 &&
        !FormExists(hPrinter, name)) {
      FORM_INFO_1W form = FormOfPaper(record, name, slot);
      if (!AddFormW(hPrinter, 1, reinterpret_cast<LPBYTE>(&form))) result = 0;
    }
    DDD_ReleaseRecord(record);
  }
  return result;
}
