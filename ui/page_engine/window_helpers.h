// Small window services of the pages: the driver module's manifest context
// around common-control calls, a picture static made at a control's place,
// and lengths scaled to the screen's resolution.
#pragma once

#include <windows.h>

#include "activation_context.h"
#include "page_engine/control_context.h"

// The driver module's manifest context, entered for the life of the scope.
class ManifestContextScope {
 public:
  ManifestContextScope();
  ~ManifestContextScope();
  ManifestContextScope(const ManifestContextScope&) = delete;
  ManifestContextScope& operator=(const ManifestContextScope&) = delete;

 private:
  ActxEntered entered_{};
};

// A visible picture static (SS_BITMAP, centred, real size) of the resource
// module with id nNewId, at the normal position of control nReferenceId, or
// with no reference at *pPosition and *pSize; on top of its siblings. FALSE
// when the reference or the position is missing or the window cannot be made.
BOOL CTL_CreateStaticAt(HWND hParent, INT nNewId, INT nReferenceId, const POINT* pPosition, const SIZE* pSize,
                        DWORD dwExStyle);
// nValue at the device context's resolution: horizontal for axis 88
// (LOGPIXELSX), vertical otherwise.
INT PG_ScaleToDpi(HDC hDc, INT nValue, INT nAxis);

// Shows and enables each of the cIds controls of hWindow when fShow, else
// disables and hides them; a missing control is passed over.
void PG_ShowControls(HWND hWindow, const INT* pnIds, INT cIds, BOOL fShow);
// At PSN_SETACTIVE, and at the refresh (2524) when the context's buffer names
// wSettingId: the controls are shown while the setting's value, masked with
// dwMask, is dwShownValue, else hidden (PG_ShowControls). A setting that
// cannot be read, or another message, changes nothing.
void PG_ShowControlsForSetting(ControlContext* pContext, UINT uMessage, LPARAM lParam, WORD wSettingId,
                               DWORD dwMask, DWORD dwShownValue, const INT* pnIds, INT cIds);
