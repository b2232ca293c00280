// ChooseColorW over a script of answers, and the extended error that every
// common dialog leaves for CommDlgExtendedError.
#include <commdlg.h>
#include <platform/testing_comctl.h>
#include <windows.h>

#include "../user/window_internal.h"
#include "common_dialogs.h"

namespace platform::comdlg {
namespace {

using testing::ColorDialogAnswer;
using testing::ColorDialogRecord;

// One value per thread, so a dialog failing on one thread leaves the error another thread reads
// untouched. The file dialogs write it too, through SetExtendedError.
thread_local DWORD extendedError = 0;

using ColorDialogs = Script<ColorDialogAnswer, ColorDialogRecord>;

ColorDialogs& TheColorDialogs() {
  // Allocated once and not deleted, so the script stays usable while other static objects are
  // destroyed at exit.
  static ColorDialogs* d = new ColorDialogs;
  return *d;
}

// A call that fails the checks on its structure returns before the script is touched: it uses up
// no answer and leaves no record.
BOOL RunColorDialog(CHOOSECOLORW* cc) {
  SetExtendedError(0);
  if (cc == nullptr) {
    SetExtendedError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if (cc->lStructSize != sizeof(CHOOSECOLORW)) {
    SetExtendedError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  // The dialog keeps 16 custom colours in the caller's array; it needs one.
  if (cc->lpCustColors == nullptr) {
    SetExtendedError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if ((cc->Flags & CC_ENABLEHOOK) != 0 && cc->lpfnHook == nullptr) {
    SetExtendedError(CDERR_NOHOOK);
    return FALSE;
  }

  // The request is copied before an answer is applied, because rgbResult and the custom colours
  // are overwritten in place below.
  ColorDialogRecord record;
  record.owner = cc->hwndOwner;
  record.flags = cc->Flags;
  record.initialColor = cc->rgbResult;
  record.hasCustomColors = true;
  for (std::size_t i = 0; i < record.customColors.size(); ++i) record.customColors[i] = cc->lpCustColors[i];

  // Every branch from here must reach LeaveModal with this frame, so none of them returns early.
  const user::ModalFrame frame = user::EnterModal(cc->hwndOwner);
  BOOL result = FALSE;
  // Tested before Next(), so an unsupported request leaves the queued answer for the following
  // dialog.
  if ((cc->Flags & (CC_ENABLEHOOK | CC_ENABLETEMPLATE | CC_ENABLETEMPLATEHANDLE)) != 0) {
    // Hooks and custom templates need a real dialog window; the package
    // asks for neither.
    user::ReportUiFailure("colour dialog: hooks and templates are not supported");
    SetExtendedError(CDERR_DIALOGFAILURE);
  } else if (std::optional<ColorDialogAnswer> answer = TheColorDialogs().Next(); !answer) {
    user::ReportUiFailure("colour dialog opened with no scripted answer");
  } else if (answer->color) {
    // Keeps the three colour bytes and clears the top one: 0xFF123456 becomes 0x00123456. An
    // answer without a colour is a cancel: FALSE, with the extended error still 0.
    cc->rgbResult = *answer->color & 0x00FFFFFF;
    if (answer->customColors) {
      for (std::size_t i = 0; i < answer->customColors->size(); ++i)
        cc->lpCustColors[i] = (*answer->customColors)[i];
    }
    result = TRUE;
  }
  user::LeaveModal(frame);

  record.result = result;
  TheColorDialogs().Record(record);
  return result;
}

}  // namespace

void SetExtendedError(DWORD error) {
  extendedError = error;
}

void ResetColorDialogs() {
  TheColorDialogs().Reset();
}

}  // namespace platform::comdlg

extern "C" {

BOOL WINAPI ChooseColorW(LPCHOOSECOLORW lpcc) {
  return platform::comdlg::RunColorDialog(lpcc);
}

// Reading does not clear the value; the next dialog on this thread does, as its first step.
DWORD WINAPI CommDlgExtendedError(void) {
  return platform::comdlg::extendedError;
}

}  // extern "C"

namespace platform::testing {

void AnswerColorDialog(const ColorDialogAnswer& answer) {
  platform::comdlg::TheColorDialogs().Push(answer);
}

std::vector<ColorDialogRecord> ShownColorDialogs() {
  return platform::comdlg::TheColorDialogs().Shown();
}

std::size_t PendingColorDialogAnswers() {
  return platform::comdlg::TheColorDialogs().Pending();
}

void ResetCommonDialogs() {
  platform::comdlg::ResetFileDialogs();
  platform::comdlg::ResetColorDialogs();
}

}  // namespace platform::testing
