// ChooseColorW over a script of answers, and the extended error that every
// common dialog leaves for CommDlgExtendedError.
#include <commdlg.h>
#include <platform/testing_comctl.h>
#include <windows.h>

#include <deque>
#include <mutex>

#include "../user/window_internal.h"
#include "common_dialogs.h"

namespace platform::comdlg {
namespace {

using testing::ColorDialogAnswer;
using testing::ColorDialogRecord;

thread_local DWORD extendedError = 0;

struct ColorDialogs {
  std::mutex lock;
  std::deque<ColorDialogAnswer> answers;
  std::vector<ColorDialogRecord> shown;
};

ColorDialogs& TheColorDialogs() {
  static ColorDialogs* d = new ColorDialogs;
  return *d;
}

std::optional<ColorDialogAnswer> NextAnswer() {
  ColorDialogs& d = TheColorDialogs();
  std::lock_guard<std::mutex> guard(d.lock);
  if (d.answers.empty()) return std::nullopt;
  ColorDialogAnswer a = d.answers.front();
  d.answers.pop_front();
  return a;
}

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

  ColorDialogRecord record;
  record.owner = cc->hwndOwner;
  record.flags = cc->Flags;
  record.initialColor = cc->rgbResult;
  record.hasCustomColors = true;
  for (std::size_t i = 0; i < record.customColors.size(); ++i) record.customColors[i] = cc->lpCustColors[i];

  const user::ModalFrame frame = user::EnterModal(cc->hwndOwner);
  BOOL result = FALSE;
  if ((cc->Flags & (CC_ENABLEHOOK | CC_ENABLETEMPLATE | CC_ENABLETEMPLATEHANDLE)) != 0) {
    // Hooks and custom templates need a real dialog window; the package
    // asks for neither.
    user::ReportUiFailure("colour dialog: hooks and templates are not supported");
    SetExtendedError(CDERR_DIALOGFAILURE);
  } else if (std::optional<ColorDialogAnswer> answer = NextAnswer(); !answer) {
    user::ReportUiFailure("colour dialog opened with no scripted answer");
  } else if (answer->color) {
    cc->rgbResult = *answer->color & 0x00FFFFFF;
    if (answer->customColors) {
      for (std::size_t i = 0; i < answer->customColors->size(); ++i)
        cc->lpCustColors[i] = (*answer->customColors)[i];
    }
    result = TRUE;
  }
  user::LeaveModal(frame);

  record.result = result;
  ColorDialogs& d = TheColorDialogs();
  std::lock_guard<std::mutex> guard(d.lock);
  d.shown.push_back(record);
  return result;
}

}  // namespace

void SetExtendedError(DWORD error) {
  extendedError = error;
}

void ResetColorDialogs() {
  ColorDialogs& d = TheColorDialogs();
  std::lock_guard<std::mutex> guard(d.lock);
  d.answers.clear();
  d.shown.clear();
}

}  // namespace platform::comdlg

extern "C" {

BOOL WINAPI ChooseColorW(LPCHOOSECOLORW lpcc) {
  return platform::comdlg::RunColorDialog(lpcc);
}

DWORD WINAPI CommDlgExtendedError(void) {
  return platform::comdlg::extendedError;
}

}  // extern "C"

namespace platform::testing {

void AnswerColorDialog(const ColorDialogAnswer& answer) {
  auto& d = platform::comdlg::TheColorDialogs();
  std::lock_guard<std::mutex> guard(d.lock);
  d.answers.push_back(answer);
}

std::vector<ColorDialogRecord> ShownColorDialogs() {
  auto& d = platform::comdlg::TheColorDialogs();
  std::lock_guard<std::mutex> guard(d.lock);
  return d.shown;
}

std::size_t PendingColorDialogAnswers() {
  auto& d = platform::comdlg::TheColorDialogs();
  std::lock_guard<std::mutex> guard(d.lock);
  return d.answers.size();
}

void ResetCommonDialogs() {
  platform::comdlg::ResetFileDialogs();
  platform::comdlg::ResetColorDialogs();
}

}  // namespace platform::testing
