// Compile-time checks of the common controls, property sheets, compstui and
// the common dialogs: x64 record layouts and the message and flag values the
// package relies on. The mingw build compiles this file against the real
// Windows headers, so each line holds for both.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <compstui.h>
#include <prsht.h>

#include <cstddef>

#if defined(_WIN64) || defined(__x86_64__)

// Property sheets: the package builds 96-byte pages and headers.
static_assert(offsetof(PROPSHEETPAGEW, hActCtx) + sizeof(HANDLE) == 96);
// The 96 above comes from the end of hActCtx (88 + 8) and not from sizeof, because headers
// targeting Vista or later append hbmHeader and make the whole structure larger.
static_assert(offsetof(PROPSHEETPAGEW, hActCtx) == 88 && offsetof(PROPSHEETPAGEW, pszHeaderTitle) == 72);
// Two 4-byte fields, dwSize and dwFlags, fill the first 8 bytes, so hInstance follows at 8 without
// padding.
static_assert(offsetof(PROPSHEETPAGEW, dwFlags) == 4 && offsetof(PROPSHEETPAGEW, hInstance) == 8);
static_assert(offsetof(PROPSHEETPAGEW, pszTemplate) == 16 && offsetof(PROPSHEETPAGEW, pszTitle) == 32);
static_assert(offsetof(PROPSHEETPAGEW, pfnDlgProc) == 40 && offsetof(PROPSHEETPAGEW, lParam) == 48);
static_assert(offsetof(PROPSHEETPAGEW, pfnCallback) == 56 && offsetof(PROPSHEETPAGEW, hActCtx) == 88);
// hbmWatermark at 72 starts three 8-byte handles (watermark, palette, header bitmap), which end at
// 72 + 24 = 96.
static_assert(sizeof(PROPSHEETHEADERW) == 96 && offsetof(PROPSHEETHEADERW, hbmWatermark) == 72);
static_assert(offsetof(PROPSHEETHEADERW, hwndParent) == 8 && offsetof(PROPSHEETHEADERW, pszCaption) == 32);
// nPages takes 4 bytes at 40, but nStartPage shares a union with a string pointer and needs 8-byte
// alignment, so bytes 44 to 47 are padding.
static_assert(offsetof(PROPSHEETHEADERW, nPages) == 40 && offsetof(PROPSHEETHEADERW, nStartPage) == 48);
static_assert(offsetof(PROPSHEETHEADERW, ppsp) == 56 && offsetof(PROPSHEETHEADERW, pfnCallback) == 64);
// NMHDR is 24 bytes on x64: two 8-byte fields, a 4-byte code and 4 bytes of tail padding. That
// puts lParam at 24.
static_assert(sizeof(PSHNOTIFY) == 32 && offsetof(PSHNOTIFY, lParam) == 24);

// Tooltips: the package's tools are 64-byte records.
static_assert(offsetof(TTTOOLINFOW, lpReserved) == 64 && offsetof(TTTOOLINFOW, lParam) == 56);
// Leaving out lpReserved is what makes a 64-byte tool: lParam at 56 is the last field inside it. A
// size taken from sizeof(TTTOOLINFOW) would be 72.
static_assert(offsetof(TTTOOLINFOW, uId) == 16 && offsetof(TTTOOLINFOW, rect) == 24);
static_assert(offsetof(TTTOOLINFOW, hinst) == 40 && offsetof(TTTOOLINFOW, lpszText) == 48);

// Tree view.
static_assert(sizeof(TVITEMW) == 56 && offsetof(TVITEMW, pszText) == 24 && offsetof(TVITEMW, lParam) == 48);
// The extended item keeps the 56 bytes of TVITEMW as its prefix and adds 24 bytes after lParam.
static_assert(sizeof(TVITEMEXW) == 80);
// The item is a union with TVITEMEXW, so the size is 16 for the two handles plus 80 for the larger
// member, not 16 + 56.
static_assert(sizeof(TVINSERTSTRUCTW) == 96 && offsetof(TVINSERTSTRUCTW, item) == 16);
// The 4-byte action after the 24-byte header is padded to 32. Two 56-byte items then run to 144,
// and the 8-byte drag point ends the record at 152.
static_assert(sizeof(NMTREEVIEWW) == 152 && offsetof(NMTREEVIEWW, itemOld) == 32 &&
              offsetof(NMTREEVIEWW, itemNew) == 88);
static_assert(sizeof(NMUPDOWN) == 32 && offsetof(NMUPDOWN, iDelta) == 28);

// compstui.
static_assert(sizeof(PROPSHEETUI_INFO) == 48 && offsetof(PROPSHEETUI_INFO, hComPropSheet) == 8);
// Four WORD fields fill the first 8 bytes, and from there on the members are 8 bytes wide, which
// gives 24 for lParamInit and 40 for Result.
static_assert(offsetof(PROPSHEETUI_INFO, lParamInit) == 24 && offsetof(PROPSHEETUI_INFO, Result) == 40);
// Only two WORD fields come before pTitle here, so 4 bytes of padding are needed to bring the
// pointer to 8.
static_assert(sizeof(PROPSHEETUI_INFO_HEADER) == 40 && offsetof(PROPSHEETUI_INFO_HEADER, pTitle) == 8);
static_assert(offsetof(PROPSHEETUI_INFO_HEADER, hInst) == 24 &&
              offsetof(PROPSHEETUI_INFO_HEADER, IconID) == 32);
static_assert(sizeof(SETRESULT_INFO) == 24 && offsetof(SETRESULT_INFO, hSetResult) == 8);

// Common dialogs.
static_assert(sizeof(OPENFILENAMEW) == 152 && offsetof(OPENFILENAMEW, pvReserved) == 136);
// nMaxFile is a DWORD followed by a pointer, so 4 bytes of padding come after it. The same happens
// after nMaxFileTitle, which moves lpstrInitialDir to 80.
static_assert(offsetof(OPENFILENAMEW, lpstrFile) == 48 && offsetof(OPENFILENAMEW, nMaxFile) == 56);
static_assert(offsetof(OPENFILENAMEW, lpstrInitialDir) == 80 && offsetof(OPENFILENAMEW, Flags) == 96);
// The two offsets are WORDs packed behind Flags: 96 + 4 = 100, then 102, so lpstrDefExt lands on
// 104 with no gap.
static_assert(offsetof(OPENFILENAMEW, nFileOffset) == 100 && offsetof(OPENFILENAMEW, nFileExtension) == 102);
static_assert(offsetof(OPENFILENAMEW, lpstrDefExt) == 104 && offsetof(OPENFILENAMEW, FlagsEx) == 148);
static_assert(sizeof(CHOOSECOLORW) == 72 && offsetof(CHOOSECOLORW, rgbResult) == 24);
static_assert(offsetof(CHOOSECOLORW, lpCustColors) == 32 && offsetof(CHOOSECOLORW, Flags) == 40);

#endif

// Two DWORDs and no pointer give 8 bytes on 32-bit and 64-bit targets alike, so this check stays
// outside the x64 guard.
static_assert(sizeof(INITCOMMONCONTROLSEX) == 8);

// Messages, notifications and flags.
static_assert(PSM_CHANGED == 1128 && PSM_SETCURSEL == 1125 && PSM_PRESSBUTTON == 1137);
static_assert(PSM_GETCURRENTPAGEHWND == 1142 && PSM_UNCHANGED == 1133 && PSM_APPLY == 1134);
// Notification codes count down from zero as unsigned numbers. The cast turns -200 into
// 4294967096, the value a UINT code field holds, and keeps the comparison unsigned on both sides.
static_assert(PSN_SETACTIVE == static_cast<UINT>(-200) && PSN_KILLACTIVE == static_cast<UINT>(-201));
static_assert(PSN_APPLY == static_cast<UINT>(-202) && PSN_RESET == static_cast<UINT>(-203));
static_assert(PSN_HELP == static_cast<UINT>(-205) && PSN_QUERYCANCEL == static_cast<UINT>(-209));
static_assert(TCN_SELCHANGE == static_cast<UINT>(-551));
static_assert(PSNRET_INVALID_NOCHANGEPAGE == 2 && PSNRET_INVALID == 1);
// The combined value is 0x08 | 0x80 = 0x88. Checking the union pins both flags as long as neither
// takes over the other's bit.
static_assert((PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW) == 0x88 && PSH_USECALLBACK == 0x100 && PSH_PROPTITLE == 1);
static_assert(PSP_USECALLBACK == 0x80 && PSP_HASHELP == 0x20 && PSP_USETITLE == 0x8 && PSP_DLGINDIRECT == 1);
static_assert(PSPCB_CREATE == 2 && PSPCB_RELEASE == 1 && PSBTN_OK == 3 && PSBTN_CANCEL == 5 &&
              PSBTN_APPLYNOW == 4);

// Trackbar messages start at WM_USER (0x400) itself, so TBM_GETPOS equals that base and the others
// are small offsets from it.
static_assert(TBM_GETPOS == 0x400 && TBM_SETPOS == 0x405 && TBM_SETRANGE == 0x406);
static_assert(TBM_SETTICFREQ == 0x414 && TBM_SETPAGESIZE == 0x415 && TBM_SETLINESIZE == 0x417);
// These are not messages: they arrive as the request code in the low word of WM_HSCROLL or
// WM_VSCROLL.
static_assert(TB_THUMBTRACK == 5 && TB_ENDTRACK == 8 && TB_THUMBPOSITION == 4 && TB_PAGEDOWN == 3);
static_assert(TBS_VERT == 2 && TBS_AUTOTICKS == 1);
static_assert(UDM_SETRANGE == 0x465 && UDM_SETPOS == 0x467 && UDM_GETPOS == 0x468 && UDM_SETBUDDY == 0x469);
// The 32-bit variants have their own numbers, because UDM_SETRANGE packs both limits into one
// lParam as 16-bit values.
static_assert(UDM_SETRANGE32 == 0x46F && UDM_GETPOS32 == 0x472);
static_assert(UDN_DELTAPOS == static_cast<UINT>(-722));
static_assert(UDS_SETBUDDYINT == 2 && UDS_ALIGNRIGHT == 4 && UDS_ARROWKEYS == 0x20 &&
              UDS_NOTHOUSANDS == 0x80);
// Text-carrying tooltip messages have separate ANSI and Unicode numbers, so the W forms are named
// explicitly and do not depend on whether UNICODE is defined.
static_assert(TTM_ADDTOOLW == 0x432 && TTM_NEWTOOLRECTW == 0x434 && TTM_UPDATETIPTEXTW == 0x439);
static_assert(TTM_SETMAXTIPWIDTH == 0x418 && TTM_GETTOOLCOUNT == 0x40D && TTM_ENUMTOOLSW == 0x43A);
static_assert(TTM_DELTOOLW == 0x433 && TTM_GETTOOLINFOW == 0x435 && TTM_GETTEXTW == 0x438);
// TTF_IDISHWND (1) makes uId a window handle. Joined with TTF_SUBCLASS (16) it gives 17.
static_assert(TTS_ALWAYSTIP == 1 && TTF_SUBCLASS == 16 && (TTF_IDISHWND | TTF_SUBCLASS) == 17);
static_assert(TVM_INSERTITEMW == 0x1132 && TVM_DELETEITEM == 0x1101 && TVM_EXPAND == 0x1102);
static_assert(TVM_GETNEXTITEM == 0x110A && TVM_SELECTITEM == 0x110B && TVM_ENSUREVISIBLE == 0x1114);
static_assert(TVM_GETITEMW == 0x113E && TVM_SETITEMW == 0x113F && TVM_GETCOUNT == 0x1105);
static_assert(TVN_SELCHANGEDW == static_cast<UINT>(-451) && TVN_ITEMEXPANDEDW == static_cast<UINT>(-455));
static_assert(TVN_DELETEITEMW == static_cast<UINT>(-458) && TVN_ITEMEXPANDINGW == static_cast<UINT>(-454));
static_assert(TVE_EXPAND == 2 && TVGN_CHILD == 4 && TVGN_CARET == 9 && TVIS_EXPANDED == 0x20);
static_assert(TVIS_EXPANDEDONCE == 0x40 && TVIF_TEXT == 1 && TVIF_PARAM == 4 && TVIF_STATE == 8);
static_assert(ICC_BAR_CLASSES == 4 && ICC_UPDOWN_CLASS == 0x10 && ICC_TREEVIEW_CLASSES == 2 &&
              ICC_WIN95_CLASSES == 0xFF);

static_assert(PROPSHEETUI_REASON_INIT == 0 && PROPSHEETUI_REASON_GET_INFO_HEADER == 1);
static_assert(PROPSHEETUI_REASON_DESTROY == 2 && PROPSHEETUI_REASON_SET_RESULT == 3);
static_assert(CPSFUNC_ADD_HPROPSHEETPAGE == 0 && CPSFUNC_ADD_PROPSHEETPAGEW == 1 && CPSFUNC_SET_RESULT == 9);
static_assert(CPSFUNC_ADD_PFNPROPSHEETUIW == 5 && CPSFUNC_DELETE_HCOMPROPSHEET == 6);
static_assert(CPSFUNC_SET_HSTARTPAGE == 7 && CPSFUNC_GET_PAGECOUNT == 8 && CPSFUNC_GET_HPSUIPAGES == 10);
static_assert(CPSUI_OK == 1 && CPSUI_CANCEL == 0 && PROPSHEETUI_INFO_VERSION == 0x100 &&
              PSUIINFO_UNICODE == 1);
static_assert((PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW) == 6 && PSUIHDRF_USEHICON == 8);
// The compstui errors are plain negative integers, so they are compared without the UINT cast that
// the notification codes need.
static_assert(ERR_CPSUI_GETLASTERROR == -1 && ERR_CPSUI_ALLOCMEM_FAILED == -2);
static_assert(ERR_CPSUI_NO_PROPSHEETPAGE == -8 && ERR_CPSUI_TOO_MANY_PROPSHEETPAGES == -9);
static_assert(ERR_CPSUI_CREATEPROPPAGE_FAILED == -10);

// The sum is 0x1 + 0x4 + 0x800 + 0x20000 = 0x20805.
static_assert((OFN_READONLY | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NONETWORKBUTTON) == 0x20805);
static_assert(OFN_FILEMUSTEXIST == 0x1000 && OFN_NOCHANGEDIR == 8 && OFN_OVERWRITEPROMPT == 2);
static_assert(OFN_EXTENSIONDIFFERENT == 0x400 && OFN_ENABLEHOOK == 0x20 && OFN_ALLOWMULTISELECT == 0x200);
static_assert(FNERR_BUFFERTOOSMALL == 0x3003 && FNERR_INVALIDFILENAME == 0x3002 && CDERR_STRUCTSIZE == 1);
static_assert(CDERR_INITIALIZATION == 2 && CDERR_DIALOGFAILURE == 0xFFFF);
static_assert(CC_FULLOPEN == 2 && CC_RGBINIT == 1 && CC_PREVENTFULLOPEN == 4 && CC_ANYCOLOR == 0x100);
