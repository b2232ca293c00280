// Optional features whose form depends on the driver: the user-interface
// driver probes the optional COM component, the renderer never does, and the
// optional printer query never succeeds in the renderer. Each driver links its
// role's source (the renderer's as objects ahead of the common library), so a
// driver calling the other role's function fails to link.
#pragma once

#include <windows.h>

struct ModelDatabase;

// The probe the constraint checks run: UTIL_ProbeComComponent in the
// user-interface driver, UTIL_ProbeComComponentStub in the renderer.
BOOL UTIL_ProbeComComponentForRole(ModelDatabase* pDatabase, BOOL* pfPresent);

// ---- the renderer's role ----------------------------------------------------

// Reports the component absent: *pfPresent = FALSE and TRUE; FALSE for a null
// argument.
BOOL UTIL_ProbeComComponentStub(ModelDatabase* pDatabase, BOOL* pfPresent);

// The status of the optional query, which never succeeds here: -1 for a
// missing argument; -7 when phHolder holds a handle and the mode is 1, -9 when
// it holds one and the mode is another; -10 when it holds none.
INT UTIL_OptionalQueryStatus(const HANDLE* phHolder, INT nMode, LPCVOID pArgument);
