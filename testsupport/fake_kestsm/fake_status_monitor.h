// A stand-in for the status-monitor application's library kestsm: registered
// with the layer's loader under "kestsm.dll", it keeps a store of status
// variables per printer, records every update the monitor pushes, sets the
// notification events of variables the test changes, can hold an update
// until the test lets it go, and lets entries disappear as when the
// application forgets a printer.
#pragma once

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

struct StatusUpdate {
  std::u16string printer;
  std::string name;
  std::vector<BYTE> data;
};

// The arguments of one OpenManagerExW call.
struct ManagerOpen {
  std::u16string printer;
  std::u16string client;
  DWORD flags;
};

class FakeStatusMonitor {
 public:
  // Registers the fake under "kestsm.dll" with an empty store; the entry
  // points named in `missing` are left out of its exports.
  static void Install(const std::set<std::string>& missing = {});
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
  // Every OpenManagerExW call, in order.
  static std::vector<ManagerOpen> Opens();
  // From now on OpenManagerExW answers `answer`; with `nullHandle` a 0 answer
  // hands back a null manager. Install restores 0 with a real handle.
  static void ScriptOpen(DWORD answer, bool nullHandle = false);
  // From now on UpdatePrinterStatusA of this printer answers `answer` (0
  // again stores and records as usual); a refused update is not recorded.
  static void ScriptUpdateAnswer(const std::u16string& printer, DWORD answer);
  // While held, UpdatePrinterStatusA blocks until the hold is lifted.
  static void HoldUpdates(bool hold);

  // While held, GetPrinterStatusW blocks until the hold is lifted, as a slow
  // application would; WideReadsHeld counts the calls blocked now.
  static void HoldWideReads(bool hold);
  static unsigned WideReadsHeld();

  // Managers open now and notification registrations not yet killed.
  static unsigned OpenManagers();
  static unsigned Registrations();
};

}  // namespace testsupport
