// The form file of a form-creation job.
#include "form/form_creation.h"

#include <cstdio>

#include "device_record.h"
#include "form/form_file.h"
#include "form/form_paths.h"
#include "job/job_sequence.h"
#include "job/page_replay.h"
#include "output/output_channel.h"
#include "output/page_recording.h"
#include "pclxl/xl_operators.h"

namespace {

constexpr BYTE kCreationCodeMask = 0x0F;

// One "<prefix><number>" comment. 0 or -1.
INT CreationComment(DeviceRecord* pdev, const char* prefix, DWORD number) {
  // Room for the 10-character prefixes used here, ten digits and the terminator.
  char text[32];
  std::snprintf(text, sizeof text, "%s%u", prefix, static_cast<unsigned>(number));
  return XL_Comment(pdev, text);
}

}  // namespace

INT FORM_WriteRegistrationComments(DeviceRecord* pdev, BYTE colorCode) {
  if (pdev == nullptr) return 0;
  const BYTE low = colorCode & kCreationCodeMask;
  // Only the low four bits choose the mode, and values other than the two named become 0.
  const DWORD mode = low == FORM_COLOR_MONO || low == FORM_COLOR_COLOR ? low : 0;
  INT result = CreationComment(pdev, "FormResoX=", pdev->layout.xResolution);
  // Results are OR-ed, so later comments are still attempted after a failure and any failure turns
  // the answer to 0.
  result |= CreationComment(pdev, "FormResoY=", pdev->layout.yResolution);
  result |= CreationComment(pdev, "ColorMode=", mode);
  return result == 0 ? 1 : 0;
}

INT FORM_WriteCreationJob(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  RenderJobState& state = pdev->jobState;
  INT result = RJOB_EndRecordedPage(pdev, static_cast<WORD>(state.groupFirstPage + state.groupPageCount));
  const bool toFile = pdev->jobSettings.formDataValue == 0;
  WCHAR formFile[MAX_PATH] = {};
  // Opened only once the page record has ended, so a failure there creates no form file.
  if (result == 0 && toFile) result = FORM_OpenRegistrationFile(pdev, formFile);
  if (result != 0) return -1;
  result = RJOB_WriteJobHeader(pdev, 0);
  // Only the group's first page is replayed, and each step runs only if those before it succeeded.
  if (result == 0) result = RJOB_ReplaySide(pdev, state.groupFirstPage, 0);
  if (result == 0) result = RJOB_WriteJobTrailer(pdev);
  if (toFile) {
    // Runs after a failed step too, so that later output does not land in the form file, and
    // before the delete, which needs the file closed.
    if (OUT_SwitchToPrinter(pdev->outputChannel) != 0) result = -1;
    // Half a form would print as a broken overlay under every later job.
    if (result != 0) DeleteFileW(formFile);
  }
  return result != 0 ? -1 : 0;
}
