// A spooler world for the fixture drivers: printer "Kest DC Printer" of driver
// "Kest DC Driver" (kestdcgr.dll renders, kestdcui.dll is its user interface)
// on one port, its driver naming a language monitor or none.
#pragma once

#include <platform/testing.h>

#include <string>
#include <utility>
#include <vector>

inline platform::testing::SpoolerDescription FixtureWorld(const std::u16string& port,
                                                          const std::u16string& languageMonitor = u"") {
  platform::testing::SpoolerDescription world;
  platform::testing::SpoolerDriver driver;
  driver.name = u"Kest DC Driver";
  driver.driverPath = u"kestdcgr.dll";
  driver.configFile = u"kestdcui.dll";
  driver.dataFile = u"kestdc.xrs";
  driver.monitorName = languageMonitor;
  world.drivers.push_back(driver);
  platform::testing::SpoolerPort spoolerPort;
  spoolerPort.name = port;
  world.ports.push_back(spoolerPort);
  platform::testing::SpoolerPrinter printer;
  printer.name = u"Kest DC Printer";
  printer.port = port;
  printer.driver = u"Kest DC Driver";
  world.printers.push_back(printer);
  return world;
}
