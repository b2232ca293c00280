// Every export writes its exit line to the trace log; the conversion's last
// error survives it; a process of the user "system" writes its own file.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include "ui_entry_env.h"

namespace ui_entry_test {
namespace {

// Calls the UI library's exports one after another and compares the newest "OUT>>" line in the
// trace log with the text expected for that call. The log setting goes into the driver's
// configuration before the library is loaded, since attaching already writes a line. Loading and
// unloading count as calls too, so the library handle is shared by the whole sequence and the rows
// can't be reordered freely.
class EntryTrace : public UiEntryEnv {
 protected:
  std::string Log(const char16_t* file = u"DDI_PRNUI_TRACE_LOG.txt") {
    return driver_env::ReadText(WText(TEXT("C:\\DEBUG_LOG\\WIN2000\\")) + W(file));
  }
};

TEST_F(EntryTrace, EachExportWritesItsExitLine) {
  World(kPlainVariant);
  WriteDriverConfig("Log=3\r\n");
  WText name(W(kPrinterName));
  HANDLE printer = OpenPrinter(PRINTER_ACCESS_USE);
  LONG size = 100;
  ULONG cb = 0, flags = 0;
  DEVMODEW devmode{};
  devmode.dmSize = sizeof devmode;
  DRIVER_UPGRADE_INFO_1 upgrade{name.data(), nullptr};
  DEVQUERYPRINT_INFO query{sizeof query, 1, printer, nullptr, nullptr, 0, 0};
  // The first row loads the library the export rows look their functions up in, and the last row
  // unloads it. The lambdas capture by reference, so they work on the locals above.
  struct Row {
    const char* exitLine;
    std::function<void()> call;
  } rows[] = {
      {"OUT>>DllInitialize_ATTACH", [&] { LoadUi(); }},
      {"OUT>>DrvPrinterEvent", [&] { Fn<BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM)>("DrvPrinterEvent")(name.data(), 4, 0, 0); }},
      {"OUT>>DrvUpgradePrinter RetValue = 1",
       [&] { Fn<BOOL(WINAPI*)(DWORD, LPBYTE)>("DrvUpgradePrinter")(1, reinterpret_cast<LPBYTE>(&upgrade)); }},
      {"OUT>>DrvQueryColorProfile RetValue = 0",
       [&] {
         Fn<BOOL(WINAPI*)(HANDLE, PDEVMODEW, ULONG, VOID*, ULONG*, ULONG*)>("DrvQueryColorProfile")(
             printer, &devmode, 0, &devmode, &cb, &flags);
       }},
      {"OUT>>DrvDeviceCapabilities RetValue = 0x000000DC",
       [&] {
         Fn<DWORD(WINAPI*)(HANDLE, PWSTR, WORD, VOID*, PDEVMODEW)>("DrvDeviceCapabilities")(printer, name.data(),
                                                                                           DC_SIZE, nullptr, nullptr);
       }},
      {"OUT>>DrvConvertDevMode RetValue = 0",
       [&] {
         Fn<BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD)>("DrvConvertDevMode")(name.data(), nullptr,
                                                                                          nullptr, &size, 1);
       }},
      {"OUT>>DevQueryPrintEx RetValue = 1", [&] { Fn<BOOL(WINAPI*)(PDEVQUERYPRINT_INFO)>("DevQueryPrintEx")(&query); }},
      {"OUT>>DllInitialize_DETACH",
       [&] {
         FreeLibrary(kestui);
         kestui = nullptr;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.exitLine);
    SetLastError(ERROR_SUCCESS);
    row.call();
    const std::string log = Log();
    // The log still holds the lines of earlier rows, so the search runs from the end. The compared
    // text stops before the line break and includes any return value.
    const auto line = log.rfind("OUT>>");
    ASSERT_NE(line, std::string::npos);
    EXPECT_EQ(log.substr(line, log.find("\r\n", line) - line), row.exitLine);
  }
  // The conversion's last error survives its exit line.
  LoadUi();
  // The conversion takes the size by pointer and may have changed it in the loop, so the too small
  // 100 is set again.
  size = 100;
  SetLastError(ERROR_SUCCESS);
  Fn<BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD)>("DrvConvertDevMode")(name.data(), nullptr, nullptr,
                                                                                   &size, 1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ClosePrinter(printer);
}

TEST_F(EntryTrace, SystemProcessWritesItsOwnFile) {
  World(kDefaultDatabase);
  WriteDriverConfig("Log=3\r\n");
  // The name stays SYSTEM until the library is freed, because the detach line has to land in the
  // same file as the attach line.
  pt::SetUserName(u"SYSTEM");
  LoadUi();
  FreeLibrary(kestui);
  kestui = nullptr;
  pt::SetUserName(u"User");
  const std::string system = Log(u"DDI_PRNUI_SYSTEM_TRACE_LOG.txt");
  EXPECT_NE(system.find("OUT>>DllInitialize_ATTACH"), std::string::npos);
  EXPECT_NE(system.find("OUT>>DllInitialize_DETACH"), std::string::npos);
}

}  // namespace
}  // namespace ui_entry_test
