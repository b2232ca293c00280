// A form-creation job (setting 339 = 1): its pages are recorded, and when the
// document ends its first page goes, without PJL, session or page framing,
// into the form file behind the stream header and three comments that tell
// the form's resolution and colour mode.
#pragma once

#include <windows.h>

struct DeviceRecord;

// The comments that open a form file: "FormResoX=" and "FormResoY=" with the
// job's resolution and "ColorMode=" 1 when the low bits of `colorCode` are 1,
// 2 when they are 2, else 0. 1, or 0 when a write failed.
INT FORM_WriteRegistrationComments(DeviceRecord* pdev, BYTE colorCode);

// The end of a form-creation job with its recording group open: the page
// record ended; unless escape 0x502B's value is set (the form then goes to
// the printer), the form file opened as the output; the stream header, the
// first recorded page (the comments above in place of its BeginPage) and the
// job's closing comment; the file closed and the output back on the printer.
// 0, or -1 with a partly written form file deleted.
INT FORM_WriteCreationJob(DeviceRecord* pdev);
