// The layer's file-name space: Windows paths (drive letters, UNC shares) mapped
// onto Linux folders. Each mount binds a Windows root ("C:" or "\\server\share")
// to a Linux folder; names below it compare without regard to case, as on
// Windows, and resolve to the spelling that exists on disk.
#pragma once

#include <optional>
#include <string>

#include "text.h"

namespace platform::storage {

// A Windows path made absolute and canonical: backslashes only, no "." or ".."
// components, no trailing backslash except after a drive ("C:\").
struct WindowsPath {
  WString root;          // "C:" or "\\server\share"
  WString rest;          // components joined by '\', empty for the root itself
  WString Full() const;  // root + '\' + rest
  WString Parent() const;
  WString LastComponent() const;
};

// Parses a path given to a Win32 function; relative paths are taken from the
// current directory. Fails (ERROR_INVALID_NAME / ERROR_PATH_NOT_FOUND set in
// `error`) for empty names, bad characters or an unknown UNC form.
std::optional<WindowsPath> ParseWindowsPath(WStringView path, DWORD* error);

// The Linux path of a Windows path: the mount's folder followed by each
// component in its on-disk spelling when one exists (compared without case),
// else as given. Fails with ERROR_PATH_NOT_FOUND when no mount covers the root.
std::optional<std::string> ToLinux(const WindowsPath& path, DWORD* error);

// Both steps at once; `error` gets the Windows error on failure.
std::optional<std::string> MapPath(const WCHAR* path, DWORD* error);

// The Windows spelling of a Linux path below a mount, or nothing.
std::optional<WString> ToWindows(const std::string& linuxPath);

// The well-known folders as Windows paths (no trailing backslash).
WString WindowsDirectory();
WString SystemDirectory();
WString TempDirectory();
WString DriverDirectory();
WString CurrentDirectory();
void SetCurrentDirectoryPath(const WString& path);
WString CommonDocumentsDirectory();
WString AppDataDirectory();
WString LocalAppDataDirectory();
WString CommonAppDataDirectory();
WString PersonalDirectory();
WString ProgramFilesDirectory();

// The Linux folders that hold the package's libraries and data files answered
// for names in the driver folder.
std::string LibraryDirectory();

// Copies `text` and a terminator into a caller's buffer of `size` characters by
// the convention of the folder functions: the length without terminator when
// it fits, else the size needed with the terminator.
DWORD CopyOutPath(const WString& text, WCHAR* buffer, DWORD size);

}  // namespace platform::storage
