// The built-in stamp font of new watermarks, made from numbers and a face name
// in the driver's resource file.
#pragma once

#include <windows.h>

// Resource strings of the default stamp font.
constexpr UINT USTORE_IDS_STAMP_HEIGHT = 5156;
constexpr UINT USTORE_IDS_STAMP_ESCAPEMENT = 5172;
constexpr UINT USTORE_IDS_STAMP_ORIENTATION = 5173;
constexpr UINT USTORE_IDS_STAMP_CHARSET = 1790;
constexpr UINT USTORE_IDS_STAMP_FACE = 1812;
constexpr LONG USTORE_DEFAULT_STAMP_WEIGHT = 400;

// A string of the stamp resources into a buffer of cch characters; "Undefined"
// (cut to the buffer) when it cannot be loaded. A string the file holds empty
// reads empty.
void UTIL_LoadStampString(HMODULE hResource, UINT uId, LPWSTR pszText, int cch);

// Fills a stamp font: height, escapement, orientation and character set are
// the decimal numbers of the named strings, the face the text of its string;
// width 0, no italic, underline or strike-out, precisions 0, quality 2, pitch
// and family 0. A string that cannot be loaded reads "Undefined" (a number 0).
void UTIL_BuildStampFont(HMODULE hResource, UINT uHeightId, UINT uEscapementId, UINT uOrientationId,
                         LONG lWeight, UINT uCharsetId, UINT uFaceId, LOGFONTW* pFont);

// The default stamp font from the driver's resource file. FALSE for a null out.
BOOL USTORE_GetDefaultStampFont(LOGFONTW* pFont);
