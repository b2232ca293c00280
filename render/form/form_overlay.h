// The form under the pages of a form-overlay job (setting 339 neither 0 nor
// 1): the form file sent once as the PCL XL stream "MACRO" and run, between
// PushGS and PopGS, right after each page's BeginPage.
#pragma once

#include <windows.h>

#include "form/form_file.h"

struct DeviceRecord;

// The job's form as measured at a page start.
struct FormOverlay {
  LONG active;      // 1 for a form-overlay job
  LONG usable;      // 1 when the form file was read to its end and is not empty
  FormFacts facts;
  WCHAR path[MAX_PATH];  // its short path, empty when it does not exist
};

// Measures the form of a form-overlay job into `overlay` (written; inactive
// for any other job). Always 0.
INT FORM_MeasureOverlay(DeviceRecord* pdev, FormOverlay* overlay);

// Sends the measured form as the stream "MACRO": BeginStream, ReadStream with
// its size, the data length, the form's bytes rewritten for the job's
// resolution, EndStream. -1 when a write fails or the form read now is not
// the form measured (then EndStream is left out and the job cannot go on).
INT FORM_DownloadMacro(DeviceRecord* pdev, const FormOverlay* overlay);

// PushGS, ExecStream "MACRO", PopGS. 0 or -1.
INT FORM_ExecMacro(DeviceRecord* pdev);

// The form steps around a page start written now. Before it: the form is
// measured and, for a job that is no booklet, sent before its first page; a
// job whose pages wait in the page store for the end-of-job replay gets it
// when the replay begins instead. After it: the form runs on the page unless
// the job is a booklet or the page a blank one. 0 or -1.
INT FORM_BeforePageStart(DeviceRecord* pdev, FormOverlay* overlay);
INT FORM_AfterPageStart(DeviceRecord* pdev, const FormOverlay* overlay);

// Before the end-of-job replay of the pages in the page store: the form sent
// once, so that it is defined before whichever page goes out first. 0 or -1.
INT FORM_DownloadForStoredPages(DeviceRecord* pdev);

// The form steps around a page start replayed from its record. Before it: a
// booklet sends the form again before each page. The colour code: a colour
// form raises a monochrome page to colour. After it: a booklet runs the form
// on each page but a blank one. 0 or -1.
INT FORM_BeforeReplayedPageStart(DeviceRecord* pdev, FormOverlay* overlay);
BYTE FORM_ReplayColorCode(const FormOverlay* overlay, BYTE colorCode);
INT FORM_AfterReplayedPageStart(DeviceRecord* pdev, const FormOverlay* overlay);
