// Test controls of the layer's stand-ins for the desktop around a driver:
// scripted message boxes, recorded program starts, shell executions and help
// requests, and a registry of in-process COM objects. Only tests and tools
// include this header.
#pragma once

#include <objbase.h>
#include <windows.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace platform::testing {

using ShellText = std::basic_string<WCHAR>;

// ---- Message boxes --------------------------------------------------------

// A box as MessageBoxW showed it, with the answer it gave.
struct MessageBoxRecord {
  HWND owner = nullptr;
  ShellText text;
  ShellText caption;  // null caption: empty
  UINT style = 0;
  int answer = 0;
};

// One box a test expects, in order. The optional parts must match when given:
// the text must contain `textContains`, the caption and style must be equal.
struct ExpectedMessageBox {
  int answer = IDOK;
  std::optional<ShellText> textContains;
  std::optional<ShellText> caption;
  std::optional<UINT> style;
};

// Appends a box to the script. `whileShown` runs while the box is up, before
// it answers: what the user does meanwhile (frees disk space, closes a file).
void ExpectMessageBox(const ExpectedMessageBox& box);
void ExpectMessageBox(const ExpectedMessageBox& box, std::function<void()> whileShown);
// Boxes shown so far, oldest first.
std::vector<MessageBoxRecord> ShownMessageBoxes();
// Scripted boxes not shown yet.
std::size_t PendingMessageBoxes();
// Clears the script and the record of shown boxes.
void ResetMessageBoxes();

// Called for a box that no script entry expects (or that does not match the
// next entry); MessageBoxW then answers 0. Without a handler the process stops
// with the box's caption and text on the standard error, which fails the test
// that showed it. An empty function restores that.
using UnexpectedMessageBoxHandler = std::function<void(const MessageBoxRecord& box)>;
void SetUnexpectedMessageBoxHandler(UnexpectedMessageBoxHandler handler);

// ---- Programs, shell executions and help ----------------------------------

struct ProcessLaunch {
  ShellText application;  // lpApplicationName, empty when null
  ShellText commandLine;  // exactly as passed
  ShellText currentDirectory;
  DWORD creationFlags = 0;
  BOOL inheritHandles = FALSE;
};

struct ShellExecution {
  HWND owner = nullptr;
  ShellText verb;  // empty when null
  ShellText file;
  ShellText parameters;
  ShellText directory;
  INT show = 0;
};

struct HelpRequest {
  enum Kind { kWinHelp, kHtmlHelp } kind = kWinHelp;
  HWND owner = nullptr;
  ShellText file;
  UINT command = 0;
  ULONG_PTR data = 0;
};

// CreateProcessW answers `ok`; a failure sets `error`. Succeeds by default.
void SetProcessLaunchResult(BOOL ok, DWORD error = ERROR_FILE_NOT_FOUND);
// ShellExecuteW answers `result` (above 32 is success). 42 by default.
void SetShellExecuteResult(INT_PTR result);
std::vector<ProcessLaunch> LaunchedProcesses();
std::vector<ShellExecution> ShellExecutions();
std::vector<HelpRequest> HelpRequests();
// Forgets every record and restores the default results.
void ResetLaunches();

// ---- COM ------------------------------------------------------------------

// Makes a new object for one interface of a class: stores the interface
// pointer (a C-style object whose first member points to its table of
// functions) in *ppv with one reference and answers S_OK, or an error.
using ComObjectFactory = std::function<HRESULT(void** ppv)>;

// The table of functions of a C-style test object that callers use through
// the C++ interface `Interface`. On Linux the functions are preceded by the two
// words the C++ ABI keeps in front of every table of virtual functions (the
// offset to the object's start and the type's identity), so a caller's checks
// of the dynamic type see an object of that interface. The object's first
// member points to Table().
template <class Interface, class Functions>
struct ComObjectTable {
  std::ptrdiff_t offsetToTop = 0;
  const std::type_info* type = &typeid(Interface);
  Functions functions;

  const Functions* Table() const { return &functions; }
};

// Registers the object of (class, interface); a later registration of the same
// pair replaces the earlier one.
void RegisterComObject(REFCLSID clsid, REFIID iid, ComObjectFactory factory);
// Removes every registration.
void ResetComObjects();
// How many CoInitialize(Ex) calls of the calling thread are not yet balanced.
int ComInitializationDepth();
// Makes every CoCreateGuid answer this GUID; null goes back to random ones.
void SetFixedGuid(const GUID* guid);

}  // namespace platform::testing
