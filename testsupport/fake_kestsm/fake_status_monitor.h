// A stand-in for the status-monitor application's library kestsm: registered
// with the layer's loader under "kestsm.dll", it keeps a store of status
// variables per printer, records every update the monitor pushes, sets the
// notification events of variables the test changes, can hold an update
// until the test lets it go, and lets entries disappear as when the
// application forgets a printer.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct StatusUpdate {
  std::u16string printer;
  std::string name;
  std::vector<BYTE> data;
};

class FakeStatusMonitor {
 public:
  // Registers the fake under "kestsm.dll" with an empty store.
  static void Install();
  static void Uninstall();

  // A printer the application knows: OpenManagerExW links only these.
  static void AddPrinter(const std::u16string& printer);
  // Forgets a printer: later opens fail, open managers read nothing.
  static void RemovePrinter(const std::u16string& printer);

  // Sets a variable as the application would, and signals the event a
  // notification registration gave for it.
  static void SetVariable(const std::u16string& printer, const std::string& name, const std::vector<BYTE>& data);
  // The variable as stored now (empty when none).
  static std::vector<BYTE> Variable(const std::u16string& printer, const std::string& name);

  // Every UpdatePrinterStatusA call, in order.
  static std::vector<StatusUpdate> Updates();
  // While held, UpdatePrinterStatusA blocks until the hold is lifted.
  static void HoldUpdates(bool hold);

  // Managers open now and notification registrations not yet killed.
  static unsigned OpenManagers();
  static unsigned Registrations();
};

}  // namespace testsupport
