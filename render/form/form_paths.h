// Where a job's form file lives: the name of setting 1829 resolved against
// the default shared folder, with the form file extension; and the opening of
// that file as the output of a form-creation job.
#pragma once

#include <windows.h>

struct DeviceRecord;

// The form's path with "." and the form file extension (resource string 451,
// at most 3 characters), in its short form: new zero-filled global memory the
// caller frees with GlobalFree, holding an empty text when the file does not
// exist. Null when setting 1829 is empty, its name is refused or the path
// does not fit MAX_PATH.
LPWSTR FORM_GetOverlayPath(DeviceRecord* pdev);

// The form path without extension into `path` (written, MAX_PATH units): a
// name holding "\\" or whose first backslash follows a ":" is used as it
// stands; any other name goes behind the default shared folder, and is
// refused when one of its components is "." or "..". FALSE when setting 1829
// is empty, the name is refused or the path does not fit.
BOOL FORM_ResolvePath(DeviceRecord* pdev, LPWSTR path);

// Names the form file of a form-creation job and directs the record's output
// channel into it: the folder chain of the form path is created, the file
// (created afresh) is the folder's short form, the name, "." and the
// extension. Its path goes to `opened` (written, MAX_PATH units, may be null).
// 0, or -1 (the output left as it was) when the path has no folder part, a
// folder cannot be created (whichever button the warning was answered with),
// or the file cannot be opened.
INT FORM_OpenRegistrationFile(DeviceRecord* pdev, LPWSTR opened);
