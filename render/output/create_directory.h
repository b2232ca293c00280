// Creation of the folders a form file goes into, level by level, with a box
// that tells the user when a level cannot be made.
#pragma once

#include <windows.h>

// Resource strings of the box shown when a folder cannot be made.
constexpr UINT UTIL_IDS_FOLDER_FAILED_TEXT = 2;
constexpr UINT UTIL_IDS_FOLDER_FAILED_CAPTION = 6;

// Answers of a refused level: bit 0 tells the user's choice.
constexpr INT UTIL_FOLDER_REFUSED_OK = 1;
constexpr INT UTIL_FOLDER_REFUSED_CANCEL = 2;

// Creates the folder `path` (read). 0 when it was made or already exists.
// Otherwise a warning box (texts from `module`, read) tells the user, and the
// answer is UTIL_FOLDER_REFUSED_OK or UTIL_FOLDER_REFUSED_CANCEL by the
// button chosen; without loadable texts there is no box and the answer is
// UTIL_FOLDER_REFUSED_CANCEL.
INT UTIL_CreateDirectory(HMODULE module, LPCWSTR path);

// Creates every folder level of `path` (read) from the top down: the path up
// to each separator ("\", "/" or the yen sign U+00A5), then the whole path
// when it does not end with a separator. A leading separator, a drive prefix
// "X:" with the separator behind it, and the server and share of a network
// path ("\\server\share") are no levels. The first level refused ends the
// walk with its answer (UTIL_CreateDirectory); otherwise 0. An empty or null
// path answers 0.
INT UTIL_CreateDirectoryPath(HMODULE module, LPCWSTR path);
