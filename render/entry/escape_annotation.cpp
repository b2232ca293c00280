// The annotation escapes: the user-interface driver hands over the texts of
// the annotation it draws at each page end (0x5007) and reads them back with
// the job's field switches and the page number (0x5006).
#include "entry/escape.h"

#include <cstring>

#include "le_bytes.h"
#include "model_db/model_db.h"
#include "utilities.h"

namespace {

// Capability mask of the account-based user name rules.
constexpr DWORD kAnnotAccountCapability = 0x2000000;
constexpr SHORT kAnnotAccountKind = 7;
enum : WORD {
  kAnnotSetAccountName = 5121,
  kAnnotSetAccountKind = 5127,
  kAnnotSetLoginName = 5150,
  kAnnotSetAccountOn = 5163,
  kAnnotSetPlainLogin = 5164,
  kAnnotSetAccountLogin = 5165,
  kAnnotSetLoginText = 5174,
  kAnnotSetAccountKind2 = 5178,
};
constexpr SHORT kAnnotFieldOff = -1;
// These index the job's six pageOverrides switches, which ESC_GetAnnotation copies out in the same
// order, so reordering them would test the wrong switch for a text. No text depends on kAnnotPage;
// it holds the place between document and date.
enum { kAnnotUser, kAnnotHost, kAnnotDocument, kAnnotPage, kAnnotDate, kAnnotTime };

// Copies a received field of `chars` characters (little-endian at `source`)
// into `target` when its first character is not zero, always terminated
// inside the field.
void AnnotCopyField(WCHAR* target, const BYTE* source, int chars) {
  // At most chars - 1 characters are taken, so a source without a zero loses its last character to
  // the terminator. An empty source leaves an empty string.
  for (int i = 0; i < chars - 1; ++i) {
    target[i] = static_cast<WCHAR>(LE_ReadWord(source + i * sizeof(WCHAR)));
    if (target[i] == 0) return;
  }
  target[chars - 1] = 0;
}

// The printer setting whose text replaces the received user-and-host text,
// or 0 to keep the received one.
WORD AnnotHostSetting(DeviceRecord* pdev) {
  const SHORT accountOn = PDEV_GetSettingShort(pdev, kAnnotSetAccountOn);
  if (!DDD_HasCapability(pdev->mainDatabase, kAnnotAccountCapability)) {
    // The on switch picks which kind setting counts: 5178 when it is nonzero, 5127 when it is 0.
    const SHORT kind = PDEV_GetSettingShort(pdev, accountOn != 0 ? kAnnotSetAccountKind2 : kAnnotSetAccountKind);
    if (kind != kAnnotAccountKind) return 0;
    if (accountOn == 0) return kAnnotSetAccountName;
    // Without the capability only the value 1 gives the login name. A switch of 2 with kind 7
    // keeps the received text, while the branch below takes any nonzero value as on.
    return accountOn == 1 ? kAnnotSetLoginName : 0;
  }
  // With the capability a login switch of 1 wins over the kind: 5165 is asked when the account
  // switch is on, 5164 when it is off. Only then is the matching kind compared with 7.
  if (accountOn != 0) {
    if (PDEV_GetSettingShort(pdev, kAnnotSetAccountLogin) == 1) return kAnnotSetLoginText;
    return PDEV_GetSettingShort(pdev, kAnnotSetAccountKind2) == kAnnotAccountKind ? kAnnotSetLoginName : 0;
  }
  if (PDEV_GetSettingShort(pdev, kAnnotSetPlainLogin) == 1) return kAnnotSetLoginText;
  return PDEV_GetSettingShort(pdev, kAnnotSetAccountKind) == kAnnotAccountKind ? kAnnotSetAccountName : 0;
}

// `text` (read, may be null) into a field of `chars` characters of `out`.
void AnnotPutText(BYTE* out, LPCWSTR text, int chars) {
  // Writes no terminator: the caller must have zeroed the field, and stopping at chars - 1 keeps
  // its last character zero.
  for (int i = 0; text != nullptr && i < chars - 1 && text[i] != 0; ++i)
    LE_WriteWord(out + i * sizeof(WCHAR), static_cast<WORD>(text[i]));
}

}  // namespace

// An ignored transfer answers 1 before the block is even looked at, and the copy kept earlier
// stays. Otherwise the size must match exactly, and a refused block also leaves the earlier copy
// alone.
INT ESC_SetAnnotation(DeviceRecord* pdev, ULONG cjIn, const void* pvIn) {
  if (ESC_IsTransferIgnored(pdev)) return 1;
  if (pvIn == nullptr || cjIn != sizeof(EscAnnotationBlock)) return -1;
  // The old copy goes first, so when the allocation fails the record holds null, not a freed
  // pointer, and ESC_GetAnnotation then finds no copy.
  if (pdev->annotation != nullptr) GlobalFree(pdev->annotation);
  pdev->annotation = GlobalAlloc(GPTR, sizeof(EscAnnotationCopy));
  if (pdev->annotation == nullptr) return -1;
  auto* copy = static_cast<EscAnnotationCopy*>(pdev->annotation);
  const BYTE* in = static_cast<const BYTE*>(pvIn);
  AnnotCopyField(copy->userName, in + offsetof(EscAnnotationBlock, userName), ESC_ANNOTATION_USER_CHARS);
  AnnotCopyField(copy->userAndHost, in + offsetof(EscAnnotationBlock, userAndHost), ESC_ANNOTATION_HOST_CHARS);
  AnnotCopyField(copy->documentName, in + offsetof(EscAnnotationBlock, documentName),
                 ESC_ANNOTATION_DOCUMENT_CHARS);
  AnnotCopyField(copy->date, in + offsetof(EscAnnotationBlock, date), ESC_ANNOTATION_DATE_CHARS);
  AnnotCopyField(copy->time, in + offsetof(EscAnnotationBlock, time), ESC_ANNOTATION_TIME_CHARS);
  // Runs after the received text is in place, so a setting of 0 or a null string simply keeps that
  // text. A longer replacement is cut to fit the field with its terminator.
  const WORD hostSetting = AnnotHostSetting(pdev);
  LPCWSTR replacement = hostSetting != 0 ? PDEV_GetSettingString(pdev, hostSetting) : nullptr;
  if (replacement != nullptr) lstrcpynW(copy->userAndHost, replacement, ESC_ANNOTATION_HOST_CHARS);
  return 1;
}

INT ESC_GetAnnotation(DeviceRecord* pdev, ULONG cjOut, void* pvOut) {
  if (pvOut == nullptr || cjOut != sizeof(EscAnnotationBlock)) return -1;
  BYTE* out = static_cast<BYTE*>(pvOut);
  // Clearing the whole block terminates the texts AnnotPutText writes and makes switched-off
  // fields read as empty.
  std::memset(out, 0, sizeof(EscAnnotationBlock));
  const JobSettings& job = pdev->jobSettings;
  LE_WriteDword(out, job.pageOverridesPresent != 0 ? 1 : 0);
  for (int i = 0; i < 6; ++i)
    LE_WriteWord(out + offsetof(EscAnnotationBlock, switches) + i * sizeof(SHORT),
                 static_cast<WORD>(job.pageOverrides[i]));
  const WORD pageIndex = pdev->jobState.logicalPageCount;
  const auto* copy = static_cast<const EscAnnotationCopy*>(pdev->annotation);
  // Without a kept copy the answer is -1, yet the block already carries the switches and the page
  // count, not raised by one.
  if (copy == nullptr) {
    LE_WriteWord(out + offsetof(EscAnnotationBlock, pageNumber), pageIndex);
    return -1;
  }
  // Only -1 turns a field off; 0 and every other value leave it on.
  auto on = [&](int field) { return job.pageOverrides[field] != kAnnotFieldOff; };
  if (on(kAnnotUser)) AnnotPutText(out + offsetof(EscAnnotationBlock, userName), copy->userName, ESC_ANNOTATION_USER_CHARS);
  if (on(kAnnotHost))
    AnnotPutText(out + offsetof(EscAnnotationBlock, userAndHost), copy->userAndHost, ESC_ANNOTATION_HOST_CHARS);
  // This text comes from the job settings, not from the documentName kept in the copy.
  if (on(kAnnotDocument))
    AnnotPutText(out + offsetof(EscAnnotationBlock, documentName), job.documentName, ESC_ANNOTATION_DOCUMENT_CHARS);
  if (on(kAnnotDate)) AnnotPutText(out + offsetof(EscAnnotationBlock, date), copy->date, ESC_ANNOTATION_DATE_CHARS);
  if (on(kAnnotTime)) AnnotPutText(out + offsetof(EscAnnotationBlock, time), copy->time, ESC_ANNOTATION_TIME_CHARS);
  // Written whatever the page switch says: a logicalPageCount of 0 gives page 1.
  LE_WriteWord(out + offsetof(EscAnnotationBlock, pageNumber), static_cast<WORD>(pageIndex + 1));
  return 1;
}
