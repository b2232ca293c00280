// The TrueType faces offered for watermarks, and the administrator test.
#pragma once

#include <windows.h>

struct WatermarkFontNode {
  WatermarkFontNode* pNext;
  LPWSTR pszFace;
};

// A page's list of faces, each once; fFailed when a node could not be made.
struct WatermarkFontList {
  HDC hdc;  // the device context enumerated (the caller's)
  WatermarkFontNode* pHead;
  DWORD dwCount;
  DWORD cbNames;  // each name's characters x 2 + 2
  BOOL fFailed;
};

// EnumFontFamiliesW callbacks; lParam is the WatermarkFontList. The family
// callback enumerates the faces of every TrueType family with the face
// callback, which appends each TrueType face's full name not yet in the list.
int CALLBACK USTORE_FontFamilyEnumProc(const LOGFONTW* pFont, const TEXTMETRICW* pMetric, DWORD dwType,
                                       LPARAM lParam);
int CALLBACK USTORE_EnumFontFaces(const LOGFONTW* pFont, const TEXTMETRICW* pMetric, DWORD dwType,
                                  LPARAM lParam);

// Frees the nodes and their names and empties the list.
void USTORE_FreeFontList(WatermarkFontList* pList);

// TRUE when the process token's groups hold the built-in Administrators group
// (S-1-5-32-544), enabled or not; FALSE when the token cannot be read.
BOOL UTIL_IsUserAdmin();
