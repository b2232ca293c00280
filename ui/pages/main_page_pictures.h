// The main page's pictures: the product image that opens the model's
// document, the printer picture that starts the status monitor, and the
// status-link indicator (bitmap 5651), which shows only while the printer
// answers the monitor and is checked again every five seconds.
#pragma once

#include <windows.h>

#include "illustrations/picture_engine.h"
#include "page_engine/control_context.h"
#include "pages/main_page_items.h"


// The status-link indicator's bitmap and its timer on the picture control.
constexpr DWORD MAINP_STATUS_LINK_BITMAP = 5651;
constexpr UINT_PTR MAINP_STATUS_LINK_TIMER = 1;
constexpr UINT MAINP_STATUS_LINK_PERIOD_MS = 5000;
// The model feature (bit 50) of models whose indicator needs no timer.
constexpr DWORD MAINP_FEATURE_NO_LINK_TIMER = 0xFFFF0032;

// Model-database properties of the product image: the document it opens
// (a string) and the record whose two 16-bit values size the control.
constexpr WORD MAINP_PROPERTY_DOCUMENT = 29;
constexpr WORD MAINP_PROPERTY_PRODUCT_IMAGE = 40;

// The picture records of the three controls (kind 14 kind data).
extern const PictureSpec PG_ProductImageSpec;   // 3852
extern const PictureSpec PG_StatusPictureSpec;  // 1187
extern const PictureSpec PG_StatusLinkSpec;     // 3856

// Shows control nControlId of hPage when the sheet's printer is linked to
// the status monitor and its monitor value "BidiLink" is 1; hides it
// otherwise (also when the value cannot be read).
void PG_UpdateStatusLinkVisibility(HWND hPage, INT nControlId);

// Item handler of the indicator (3856): entering the page starts the
// five-second timer on the picture (unless the model has feature bit 50) and
// checks the link; leaving it stops the timer; a refresh checks again. Every
// message then goes on along the chain.
INT_PTR SMON_HandleStatusLinkPicture(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                     const CtrlInfo* pItem, LPCVOID pKindData);
// The indicator's window procedure: each timer tick checks the link; a click
// starts the status monitor (" -u") while the link is on and is taken either
// way; everything else goes to ILL_PictureWndProc.
LRESULT SMON_StatusLinkWndProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem);

// The printer picture (1187): a click starts the status monitor while the
// link is on and is taken either way; while the link is off the cursor stays
// the normal one (WM_SETCURSOR answered 0).
LRESULT PG_StatusPictureProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem);

// The product image (3852): a click opens the model's document (property
// 29) through the shell when it is a web address; nothing without one.
LRESULT PG_ProductImageProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem);
// Item handler of the product image: at WM_INITDIALOG the control takes the
// width and height stored with property 40's record; then the chain runs.
INT_PTR PG_HandleProductImage(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData);

// Whether a document address read from the model database may be handed to
// the shell: an http or https address of printable characters only, no
// longer than MAINP_MAX_DOCUMENT_LINK. Anything else (a program, a path, a
// command line) is refused.
constexpr INT MAINP_MAX_DOCUMENT_LINK = 2048;
BOOL PG_IsOpenableDocumentLink(LPCWSTR pszLink);
