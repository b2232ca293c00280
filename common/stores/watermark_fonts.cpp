// The watermark face list and the administrator test.
#include "stores/watermark_fonts.h"

#include <cstring>

namespace {

// Collects the full names of TrueType faces into a linked list and tests the process token for the
// Administrators group. The outer enumeration calls the family callback, which starts an inner
// enumeration for that family and hands the same list on through lParam. The face callback drops
// duplicates and appends the rest. A callback result of 0 stops an enumeration and 1 continues it,
// so a failed allocation is carried outward in fFailed. The administrator test shares nothing with
// the list.
BOOL HasFace(const WatermarkFontList* pList, LPCWSTR pszFace) {
  for (const WatermarkFontNode* node = pList->pHead; node != nullptr; node = node->pNext)
    if (lstrcmpW(node->pszFace, pszFace) == 0) return TRUE;
  return FALSE;
}

}  // namespace

int CALLBACK USTORE_EnumFontFaces(const LOGFONTW* pFont, const TEXTMETRICW* /*pMetric*/, DWORD dwType,
                                  LPARAM lParam) {
  auto* list = reinterpret_cast<WatermarkFontList*>(lParam);
  if (list == nullptr || pFont == nullptr) return 0;
  // Answering 1 skips a raster or vector face but keeps the enumeration going.
  if ((dwType & TRUETYPE_FONTTYPE) == 0) return 1;
  // The face callback receives the whole ENUMLOGFONTW.
  const auto* full = reinterpret_cast<const ENUMLOGFONTW*>(pFont);
  WCHAR face[LF_FULLFACESIZE + 1] = {};
  lstrcpynW(face, full->elfFullName, LF_FULLFACESIZE);
  if (HasFace(list, face)) return 1;
  // Size in bytes with the terminator: "Arial" takes (5 + 1) x 2 = 12, which is also what cbNames
  // grows by.
  const DWORD cb = static_cast<DWORD>(lstrlenW(face) + 1) * sizeof(WCHAR);
  auto* node = static_cast<WatermarkFontNode*>(GlobalAlloc(GPTR, sizeof(WatermarkFontNode)));
  LPWSTR name = static_cast<LPWSTR>(GlobalAlloc(GPTR, cb));
  // Nothing is linked yet, so a half-made node is released here and the list keeps the faces
  // gathered so far.
  if (node == nullptr || name == nullptr) {
    if (node != nullptr) GlobalFree(node);
    if (name != nullptr) GlobalFree(name);
    list->fFailed = TRUE;
    return 0;
  }
  std::memcpy(name, face, cb);
  node->pszFace = name;
  // Walking to the end keeps the faces in the order they were enumerated.
  WatermarkFontNode** tail = &list->pHead;
  while (*tail != nullptr) tail = &(*tail)->pNext;
  *tail = node;
  ++list->dwCount;
  list->cbNames += cb;
  return 1;
}

int CALLBACK USTORE_FontFamilyEnumProc(const LOGFONTW* pFont, const TEXTMETRICW* /*pMetric*/, DWORD dwType,
                                       LPARAM lParam) {
  auto* list = reinterpret_cast<WatermarkFontList*>(lParam);
  if (list == nullptr || pFont == nullptr) return 0;
  if ((dwType & TRUETYPE_FONTTYPE) == 0) return 1;
  EnumFontFamiliesW(list->hdc, pFont->lfFaceName, USTORE_EnumFontFaces, lParam);
  // The inner enumeration's 0 ends that enumeration alone; fFailed is what stops the outer one
  // too.
  return list->fFailed ? 0 : 1;
}

void USTORE_FreeFontList(WatermarkFontList* pList) {
  if (pList == nullptr) return;
  WatermarkFontNode* node = pList->pHead;
  while (node != nullptr) {
    // The link is read before its node is freed. The hdc is left alone because it belongs to the
    // caller.
    WatermarkFontNode* next = node->pNext;
    if (node->pszFace != nullptr) GlobalFree(node->pszFace);
    GlobalFree(node);
    node = next;
  }
  pList->pHead = nullptr;
  pList->dwCount = 0;
  pList->cbNames = 0;
  pList->fFailed = FALSE;
}

BOOL UTIL_IsUserAdmin() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return FALSE;
  DWORD needed = 0;
  // This first call has no buffer and is expected to fail; it is made for the size it leaves in
  // needed. If that stays 0, no buffer is allocated and the answer is FALSE.
  GetTokenInformation(token, TokenGroups, nullptr, 0, &needed);
  BOOL admin = FALSE;
  auto* groups = needed != 0 ? static_cast<TOKEN_GROUPS*>(GlobalAlloc(GPTR, needed)) : nullptr;
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (groups != nullptr && GetTokenInformation(token, TokenGroups, groups, needed, &needed) &&
      AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                               0, 0, &administrators)) {
    // Enabled or deny-only: the group's presence is what counts.
    for (DWORD i = 0; i < groups->GroupCount && !admin; ++i)
      admin = EqualSid(groups->Groups[i].Sid, administrators);
    FreeSid(administrators);
  }
  if (groups != nullptr) GlobalFree(groups);
  CloseHandle(token);
  return admin;
}
