// The fax information file of a fax job: a temporary file whose text goes
// into the job header and which is deleted once read. Its path comes from the
// settings, which a document can set, so only a file this driver (or, for the
// one-time file, a caller of the data manager) made in a temporary folder is
// ever read or deleted.
#pragma once

#include <windows.h>

#include "pjl/pjl_header.h"

// At most this many bytes of the file go into the header.
constexpr DWORD PJL_FAX_FILE_LIMIT = 9600;

// Whether a path has the form of a temporary file this driver makes with the
// prefix ("ZQF" for the fax files): a local drive path into one of the folders
// UTIL_MakeTempFileName tries, named prefix, one to four hexadecimal digits
// and ".tmp", without parent parts. The file itself is not looked at.
BOOL PJL_IsDriverTempPath(LPCWSTR pszPath, LPCWSTR pszPrefix);

// Whether a path is a local drive path inside the system's or the user's
// temporary folder, without parent parts.
BOOL PJL_IsTemporaryFolderPath(LPCWSTR pszPath);

// Whether the path names an existing regular file: not a folder, a link
// (a reparse point), a device or a pipe.
BOOL PJL_IsRegularFile(LPCWSTR pszPath);

// Opens a regular file (PJL_IsRegularFile) for CreateFileW's access, sharing
// and flags, and checks that the handle is a disk file's, so a name swapped
// for something else between the check and the open is refused too.
// INVALID_HANDLE_VALUE when the name is not a regular file or does not open.
HANDLE PJL_OpenRegularFile(LPCWSTR pszPath, DWORD dwAccess, DWORD dwShare, DWORD dwFlags);

// The fax information file of the job (setting 375 when it is not empty, else
// 1799), appended as ANSI text, then deleted. A path outside its rule, or a
// missing file, adds nothing and is left alone.
INT PJL_AppendFaxInfoFile(const PjlHeaderContext* pJob, char* pOut, INT cbRoom);
