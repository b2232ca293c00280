// A spooler world of one printer on LPT1: whose driver names a data file, for
// the tests of what the settings core asks the spooler.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <winspool.h>

#include <vector>

namespace kest_test {

// Configures the world, with these user forms after the built-in ones, and
// answers an open handle of the printer (null when it cannot be opened),
// opened with the access asked for (the spooler's default without). The
// driver is called "<printer> Driver". A stored default device mode is given
// whole (dmSize + dmDriverExtra bytes), or left out when empty.
inline HANDLE OpenOnePrinter(const WCHAR* pszPrinter, const WCHAR* pszDataFile,
                             const std::vector<platform::testing::SpoolerForm>& forms = {},
                             ACCESS_MASK access = 0, const std::vector<BYTE>& storedDevMode = {}) {
  namespace pt = platform::testing;
  pt::SpoolerDescription world =
      pt::OnePrinterWorld(pszPrinter, pt::SpoolerText(pszPrinter) + TEXT(" Driver"), pszDataFile);
  world.drivers[0].driverPath = TEXT("kestgr.dll");
  world.drivers[0].configFile = TEXT("kestui.dll");
  world.printers[0].defaultDevMode = storedDevMode;
  world.forms = forms;
  pt::ConfigureSpooler(world);
  HANDLE handle = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(pszPrinter), &handle, access != 0 ? &defaults : nullptr));
  return handle;
}

}  // namespace kest_test
