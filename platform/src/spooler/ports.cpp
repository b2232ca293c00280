// Port enumeration: EnumPortsW.
#include <cstddef>

#include "info_packer.h"
#include "spooler_world.h"

using namespace platform::spooler;

extern "C" {

BOOL WINAPI EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                       LPDWORD pcReturned) {
  if (!EnumOutputsValid(pcbNeeded, pcReturned) || !LevelKnown(Level == 1 || Level == 2)) return FALSE;
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  if (pName != nullptr && pName[0] != 0 && !SameName(pName, w.machineName)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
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

}  // extern "C"
