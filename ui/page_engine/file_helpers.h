// File-system and registry tests of the pages, and the work block of the
// restore-defaults button.
#pragma once

#include <windows.h>

#include "devmode/devmode.h"

// Paths of this many characters or more are not created.
constexpr INT PG_DIRECTORY_PATH_CHARS = 268;

// Whether the current directory can be changed to the path; the current
// directory is restored.
BOOL PG_IsDirectory(LPCWSTR pszPath);
// Creates each directory of the path, parents first from the level after
// the first backslash, then the path itself; existing ones are left as they
// are. FALSE (nothing created) for a path of 268 characters or more.
BOOL PG_CreateDirectoryPath(LPCWSTR pszPath);
// The administrator test: whether the value "WriteCheck" can be written
// under HKEY_LOCAL_MACHINE\SOFTWARE (it is deleted again).
BOOL PG_CanWriteMachineRegistry();
// The zero-filled work block of the restore-defaults button: one
// DefaultSetSlot per default set.
DefaultSetSlot* PG_AllocDefaultsWork();
