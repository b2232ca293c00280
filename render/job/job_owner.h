// The job owner that the PJL job header names: the user the job is rendered
// for, also when the renderer runs in a service as "SYSTEM".
#pragma once

#include <windows.h>

// Characters of an owner name, terminator included: at most 64 and a NUL.
constexpr DWORD RJOB_OWNER_CHARS = 65;

// The document's owner context, kept in the device record.
struct RenderOwnerContext {
  LPVOID pData;   // cleared when the context is set up
  DWORD dwValue;  // the value the document code gives it
};

// Stores `value` in the context (written) and clears its pointer. 0, or -1
// for a null context.
INT RJOB_InitOwnerContext(RenderOwnerContext* context, LPVOID reserved, DWORD value);

// The job owner into `owner` (written, RJOB_OWNER_CHARS characters): the
// process's user name, unless that is exactly "SYSTEM" or cannot be read (a
// name of more than 64 characters cannot); then the first 64 characters of
// Winlogon's "DefaultUserName". 0, or -1 with an empty owner when neither
// gives a name.
INT RJOB_GetJobOwnerName(RenderOwnerContext* context, HANDLE printer, LPWSTR owner);
