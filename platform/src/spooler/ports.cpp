// Ports: EnumPortsW, and SetPortW with the status a monitor reports.
#include <cstddef>
#include <cstring>

#include "info_packer.h"
#include "spooler_world.h"

using namespace platform::spooler;

extern "C" {

// Both entries check their arguments before taking the world's lock, then hold it until they
// return. Enumeration turns each port into a record of the asked level and leaves DeliverList to
// settle the caller's buffer and counts. Setting a status leaves the port itself unchanged: it
// appends a record to w.setPortCalls, which SetPortCalls later reads under the same lock.
BOOL WINAPI EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                       LPDWORD pcReturned) {
  if (!EnumOutputsValid(pcbNeeded, pcReturned) || !LevelKnown(Level == 1 || Level == 2)) return FALSE;
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  if (!ServerIsThisMachine(w, pName)) return FALSE;
  InfoPacker packer;
  for (const SpoolerPort& port : w.ports) {
    if (Level == 1) {
      InfoRecord r(sizeof(PORT_INFO_1W));
      r.Text(offsetof(PORT_INFO_1W, pName), port.name);
      packer.Add(std::move(r));
    } else {
      InfoRecord r(sizeof(PORT_INFO_2W));
      r.Text(offsetof(PORT_INFO_2W, pPortName), port.name)
          .Text(offsetof(PORT_INFO_2W, pMonitorName), port.monitorName)
          .Text(offsetof(PORT_INFO_2W, pDescription), port.description)
          .Dword(offsetof(PORT_INFO_2W, fPortType), port.type);
      packer.Add(std::move(r));
    }
  }
  return DeliverList(packer, pPorts, cbBuf, pcbNeeded, pcReturned);
}

// Only level 3 (the port status) can be set; the spooler keeps each accepted
// call so that tests see what a monitor reported, in order.
BOOL WINAPI SetPortW(LPWSTR pName, LPWSTR pPortName, DWORD dwLevel, LPBYTE pPortInfo) {
  if (pPortName == nullptr || pPortInfo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dwLevel != 3) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  if (!ServerIsThisMachine(w, pName)) return FALSE;
  const SpoolerPort* port = nullptr;
  for (const SpoolerPort& p : w.ports) {
    // The scan does not stop at a match, so with two matching names the last port in the list is
    // taken.
    if (SameName(p.name, pPortName)) port = &p;
  }
  if (port == nullptr) {
    SetLastError(ERROR_UNKNOWN_PORT);
    return FALSE;
  }
  PORT_INFO_3W info;
  // The byte pointer promises no alignment, hence the copy into a local; with no size argument,
  // the caller must supply a whole PORT_INFO_3W.
  std::memcpy(&info, pPortInfo, sizeof(info));
  // The port's name is recorded as the world spells it, and a null pszStatus leaves the text
  // unset.
  platform::testing::SetPortCall call{port->name, info.dwStatus, info.dwSeverity, std::nullopt};
  if (info.pszStatus != nullptr) call.text = TextOf(info.pszStatus);
  w.setPortCalls.push_back(std::move(call));
  return TRUE;
}

}  // extern "C"

namespace platform::testing {

std::vector<SetPortCall> SetPortCalls() {
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  return w.setPortCalls;
}

}  // namespace platform::testing
