// The kept recipient list and the cover records read from the job's settings.
#include <cstring>

#include "device_record.h"
#include "job/fax_cover.h"
#include "model_db/model_db.h"

namespace {

enum : WORD {
  kFaxDataSetCoverType = 1804,
  kFaxDataSetTitle = 1805,
  kFaxDataSetSenderAsRecipient = 379,
  kFaxDataSetRecipients = 380,
  kFaxDataSetRecipientName = 1806,
  kFaxDataSetUrgency = 1807,
  kFaxDataSetReply = 1808,
  kFaxDataSetWithPrefix = 1809,
  kFaxDataSetSenderName = 1820,
  kFaxDataSetSenderAddress = 1821,
  kFaxDataSetSenderFax = 1822,
  kFaxDataSetSenderPhone = 1823,
  kFaxDataSetDial = 4111,
  kFaxDataSetFirstPrefix = 5141,
  kFaxDataSetFirstFlag = 5142,
  kFaxDataSetSecondPrefix = 5143,
  kFaxDataSetSecondFlag = 5144,
  kFaxDataSetNoPrefixFlag = 5145,
};
constexpr WORD kFaxDataCoverPaper = 9;

// Copies a text setting into a field of `chars` units, always terminated.
template <size_t N>
void FaxDataText(DeviceRecord* pdev, WORD id, WCHAR (&field)[N]) {
  // Cleared first, so a setting without a text leaves an empty field. N is deduced from the array
  // itself, and lstrcpynW cuts to N - 1 characters: the title field of 6 units keeps 5.
  field[0] = 0;
  LPCWSTR text = PDEV_GetSettingString(pdev, id);
  if (text != nullptr) lstrcpynW(field, text, static_cast<int>(N));
}

// The cast keeps the low 16 bits, so a setting of 65537 would arrive as 1.
WORD FaxDataWord(DeviceRecord* pdev, WORD id) {
  return static_cast<WORD>(PDEV_GetSettingInt(pdev, id));
}

}  // namespace

INT FAX_SetFaxData(DeviceRecord* pdev, DWORD length, const void* block) {
  if (pdev == nullptr) return -1;
  // The earlier list goes before the new block is looked at, so a refused block leaves the job
  // with no list rather than the old one.
  FAX_FreeFaxData(pdev);
  if (block == nullptr) return -1;
  BYTE* list = FAXR_GetFaxList(pdev->jobSettings.printerHandle, length, static_cast<const BYTE*>(block), nullptr);
  if (list == nullptr) return -1;
  // From here the record owns the list, and it has to be given back with FAXR_FreeFaxList, as the
  // two functions below do.
  pdev->faxData = list;
  return 1;
}

void FAX_FreeFaxData(DeviceRecord* pdev) {
  if (pdev == nullptr) return;
  if (pdev->faxData != nullptr) FAXR_FreeFaxList(static_cast<BYTE*>(pdev->faxData));
  pdev->faxData = nullptr;
}

// Does the work of FAX_FreeFaxData but reports the outcome. Having no list counts as success, and
// the pointer is cleared even when freeing fails, so a second call answers 0 and does not free the
// same block twice.
INT FAX_ReleaseFaxData(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  const BOOL freed = pdev->faxData == nullptr || FAXR_FreeFaxList(static_cast<BYTE*>(pdev->faxData));
  pdev->faxData = nullptr;
  return freed ? 0 : -1;
}

// Valid indexes for FAX_GetRecipient run from 0 to this count less one.
WORD FAX_GetRecipientCount(const DeviceRecord* pdev) {
  if (pdev == nullptr || pdev->faxData == nullptr) return 0;
  return FAXR_ListCount(static_cast<const BYTE*>(pdev->faxData));
}

INT FAX_GetRecipient(const DeviceRecord* pdev, WORD index, FaxRecipientRecord* recipient) {
  if (pdev == nullptr || recipient == nullptr || pdev->faxData == nullptr) return -1;
  const BYTE* list = static_cast<const BYTE*>(pdev->faxData);
  // The kept list's length was checked against its count when it was kept.
  BYTE header[FAXR_HEADER_SIZE];
  // The header goes through a local byte array, and its texts are copied out by offset, so the
  // list block needs no particular alignment. On failure the entry may already have been written,
  // so the caller should not use the record after -1.
  if (!FAXR_CopyEntry(list, index, reinterpret_cast<BYTE*>(&recipient->entry)) || !FAXR_CopyHeader(list, header))
    return -1;
  std::memcpy(recipient->szFirstText, header + offsetof(FaxListHeader, szFirstText), sizeof recipient->szFirstText);
  std::memcpy(recipient->szSecondText, header + offsetof(FaxListHeader, szSecondText),
              sizeof recipient->szSecondText);
  // Terminated whatever the application sent.
  recipient->szFirstText[40] = 0;
  recipient->szSecondText[670] = 0;
  return 0;
}

// The zeroing comes first, so no stale data stays in the text fields behind their terminators.
INT FAX_GetCoverSettings(DeviceRecord* pdev, FaxCoverSettings* cover) {
  if (pdev == nullptr || cover == nullptr) return -1;
  std::memset(cover, 0, sizeof *cover);
  cover->wCoverType = FaxDataWord(pdev, kFaxDataSetCoverType);
  FaxDataText(pdev, kFaxDataSetTitle, cover->szTitle);
  // With setting 380 at 0 or 1 the sender option is ignored even if 379 is 1, and FaxRowText then
  // prints the entry's own name, company and number. With 380 at 3 and 379 at 1 the page shows
  // szRecipientName instead.
  cover->wSenderAsRecipient =
      FaxDataWord(pdev, kFaxDataSetRecipients) < 2 ? 0 : FaxDataWord(pdev, kFaxDataSetSenderAsRecipient);
  FaxDataText(pdev, kFaxDataSetRecipientName, cover->szRecipientName);
  cover->wUrgency = FaxDataWord(pdev, kFaxDataSetUrgency);
  cover->wReply = FaxDataWord(pdev, kFaxDataSetReply);
  cover->wWithPrefix = FaxDataWord(pdev, kFaxDataSetWithPrefix);
  FaxDataText(pdev, kFaxDataSetSenderName, cover->szSenderName);
  FaxDataText(pdev, kFaxDataSetSenderAddress, cover->szSenderAddress);
  FaxDataText(pdev, kFaxDataSetSenderPhone, cover->szSenderPhone);
  FaxDataText(pdev, kFaxDataSetSenderFax, cover->szSenderFax);
  return 0;
}

// The two prefix texts read here are the ones FaxRowText may put before a recipient's number; each
// keeps at most its field's length less the terminator.
INT FAX_GetDialSettings(DeviceRecord* pdev, FaxDialSettings* dial) {
  if (pdev == nullptr || dial == nullptr) return -1;
  std::memset(dial, 0, sizeof *dial);
  dial->wSetting4111 = FaxDataWord(pdev, kFaxDataSetDial);
  FaxDataText(pdev, kFaxDataSetFirstPrefix, dial->szFirstPrefix);
  dial->wFirstPrefixFlag = FaxDataWord(pdev, kFaxDataSetFirstFlag);
  FaxDataText(pdev, kFaxDataSetSecondPrefix, dial->szSecondPrefix);
  dial->wSecondPrefixFlag = FaxDataWord(pdev, kFaxDataSetSecondFlag);
  dial->wNoPrefixFlag = FaxDataWord(pdev, kFaxDataSetNoPrefixFlag);
  return 0;
}

INT FAX_GetCoverPaper(DeviceRecord* pdev, PaperGeometry* paper, WORD* mediaSize, FLOAT* customSize) {
  if (pdev == nullptr || paper == nullptr) return -1;
  ModelRecord* record = nullptr;
  if (DDD_ReadRecord(TRUE, pdev->mainDatabase, pdev->companionDatabase, DDD_REC_PAPER, kFaxDataCoverPaper, 0,
                     &record) != DDD_OK ||
      record == nullptr)
    return -1;
  // This view of the record rests on the read above having asked for DDD_REC_PAPER; another record
  // type would need another structure.
  const auto* model = reinterpret_cast<const DddPaperRecord*>(record);
  // Fields of the geometry not set below stay 0.
  std::memset(paper, 0, sizeof *paper);
  paper->paperValue = static_cast<SHORT>(kFaxDataCoverPaper);
  paper->width = static_cast<SHORT>(model->size.wFirst);
  paper->height = static_cast<SHORT>(model->size.wSecond);
  paper->printableWidth = static_cast<SHORT>(model->minimum.wFirst);
  paper->printableHeight = static_cast<SHORT>(model->minimum.wSecond);
  // Half the unprintable rest, rounded up for an odd difference: width 2100 with 2015 printable
  // leaves 85, and (85 + 1) / 2 gives 43. The top offset is worked out in the same way.
  paper->leftOffset = static_cast<SHORT>((paper->width - paper->printableWidth + 1) / 2);
  paper->topOffset = static_cast<SHORT>((paper->height - paper->printableHeight + 1) / 2);
  paper->leftMargin = static_cast<SHORT>(model->leftBottom.wFirst);
  paper->bottomMargin = static_cast<SHORT>(model->leftBottom.wSecond);
  paper->rightMargin = static_cast<SHORT>(model->rightTop.wFirst);
  paper->topMargin = static_cast<SHORT>(model->rightTop.wSecond);
  paper->knownPaper = 1;
  // Read while the record still exists; the values of the geometry are likewise copied before
  // DDD_FreeRecord, so the caller has nothing to free.
  if (mediaSize != nullptr) *mediaSize = DDD_GetPaperSizeValue(record);
  if (customSize != nullptr) customSize[0] = customSize[1] = 0.0f;
  DDD_FreeRecord(&record, -1);
  return 0;
}
