// Text services of the pages: wide and ANSI conversions (a strict one
// without best-fit characters), DBCS-aware cutting and character removal,
// small text helpers, fixed-point formatting and integer parsing, and
// formatted resource strings and message boxes. Texts handed out are
// zero-filled global memory that the receiver frees.
#pragma once

#include <windows.h>

// ---- conversions ------------------------------------------------------------------

// ANSI code page conversions into new buffers; *pcbLength is the byte count
// without the terminator, *pcchLength the character count with it.
BOOL PG_WideToAnsi(LPCWSTR pszText, LPSTR* ppszOut, INT* pcbLength);
BOOL PG_AnsiToWide(LPCSTR pszText, LPWSTR* ppszOut, INT* pcchLength);
// The same without best-fit characters: FALSE, nothing handed out, when any
// character has no ANSI form. *pcbLength excludes the terminator.
BOOL PG_WideToAnsiStrict(LPCWSTR pszText, LPSTR* ppszOut, INT* pcbLength);
// Bytes of the strict ANSI form (a double-byte character counts 2); 0 when
// there is none.
INT PG_GetAnsiLength(LPCWSTR pszText);
// Cuts the text so that its ANSI form has at most cbLimit bytes, never
// inside a double-byte character. FALSE (unchanged) when it has no ANSI form.
BOOL PG_TruncateAnsiBytes(INT cbLimit, LPWSTR pszText);
// Removes every single-byte character of pszSet from the text, compared in
// the ANSI form; double-byte characters stay. FALSE (unchanged) when either
// text has no ANSI form.
BOOL PG_RemoveCharacters(LPWSTR pszText, LPCWSTR pszSet);

// ---- small text helpers -------------------------------------------------------------

// The text between the first chStart and the last chEnd after it, as a new
// text with its length. FALSE for a text of at most one character or
// without both characters in that order.
BOOL PG_ExtractDelimitedText(LPWSTR* ppszOut, INT* pcchOut, LPCWSTR pszText, WCHAR chStart, WCHAR chEnd);
// Appends pszText to the buffer of cchCapacity characters, as much as fits.
void PG_AppendTextBounded(LPWSTR pszBuffer, LPCWSTR pszText, INT cchCapacity);
// The part after the last backslash; the whole text when there is none.
LPCWSTR PG_GetFileNamePart(LPCWSTR pszPath);

// ---- numbers -----------------------------------------------------------------------

// Flags of the number texts.
enum : DWORD { CTL_NUMBER_DECIMAL = 0x40, CTL_NUMBER_DROP_ZERO_FRACTION = 0x100 };

// nValue with nPlaces decimal places as a new text ("-1.50"); a sign only
// when fSigned. With CTL_NUMBER_DROP_ZERO_FRACTION a zero fraction is left
// out. FALSE without CTL_NUMBER_DECIMAL.
BOOL CTL_FormatDecimal(LPWSTR* ppszOut, INT nPlaces, BOOL fSigned, DWORD dwFlags, INT nValue);
// With decimal places CTL_FormatDecimal, else the value as text by its type
// (CTL_FormatTypedValue), as a new text.
BOOL CTL_FormatNumberText(LPWSTR* ppszOut, INT nPlaces, BOOL fSigned, WORD wType, LPCVOID pValue);
// An optional sign and 1 to 10 digits within -2147483648 .. 4294967295,
// accumulated as an unsigned 32-bit number and negated for "-".
BOOL CTL_ParseInteger(LPCSTR pszText, DWORD* pdwValue);

// ---- resource texts -----------------------------------------------------------------

// String uId of the resource file formatted with the arguments into a new
// text of cchCapacity characters (256 when 0 or less). FALSE, no text, when
// the string is missing or the result has cchCapacity - 1 characters or more.
BOOL PG_FormatResourceString(HWND hWnd, LPWSTR* ppszOut, INT cchCapacity, UINT uId, ...);
// MessageBoxW with the caption and text from the resource file (at most 128
// and 256 characters) or as given (id PG_NONE). -1 when the caption string is
// missing or there is no text.
INT PG_ShowResourceMessage(HWND hOwner, INT nCaptionId, LPCWSTR pszCaption, UINT uStyle, INT nTextId,
                           LPCWSTR pszText);
