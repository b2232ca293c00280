// Win32 layer for Linux: the text drawing that winuser.h declares on Windows.
// Included from winuser.h.
#pragma once

#include <windef.h>

// DT_TOP and DT_LEFT are 0: they are the defaults and cannot be tested with a bitwise and.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// Vertical placement needs DT_SINGLELINE; centring both ways is 0x1 | 0x4 | 0x20 = 0x25.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Measures without drawing: the size is written back to the rectangle.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_WORD_ELLIPSIS 0x00040000

// A cchText of -1 means that the string is terminated.
extern "C" int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);

#ifdef UNICODE
#define DrawText DrawTextW
#endif
