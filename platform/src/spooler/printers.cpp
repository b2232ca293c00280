// Printer handles and printer information: OpenPrinterW, ClosePrinter,
// GetPrinterW, SetPrinterW and EnumPrintersW.
#include <cstddef>
#include <cstring>

#include "../failure_injection.h"
#include "../kernel/text.h"
#include "info_packer.h"
#include "monitor_side.h"
#include "spooler_world.h"
#include "ui_driver.h"

namespace platform::spooler {
namespace {

// The default device mode as the printer stores it: only a block whose own
// sizes fit what is stored is handed out.
std::vector<BYTE> StoredDevMode(const SpoolerPrinter& p) {
  // This check comes first so that copying the fixed head cannot run past the stored bytes. An
  // empty vector means that there is no usable device mode.
  if (p.defaultDevMode.size() < sizeof(DEVMODEW)) return {};
  DEVMODEW head;
  std::memcpy(&head, p.defaultDevMode.data(), sizeof(head));
  // Both sizes are 16-bit fields, so the widened sum cannot overflow. With dmSize 220 and
  // dmDriverExtra 100, whole is 320: a stored block of 400 bytes yields its first 320, and one of
  // 300 yields nothing.
  const std::size_t whole = static_cast<std::size_t>(head.dmSize) + head.dmDriverExtra;
  // dmSize and dmDriverExtra lie before dmFields, so a dmSize that ends earlier would not even
  // cover the two sizes just read.
  if (head.dmSize < offsetof(DEVMODEW, dmFields) || whole > p.defaultDevMode.size()) return {};
  return std::vector<BYTE>(p.defaultDevMode.begin(), p.defaultDevMode.begin() + whole);
}

// Counts by name under the caller's lock. A job marked JOB_STATUS_DELETING still counts until its
// removed flag is set.
DWORD JobCount(const World& w, const Text& printer) {
  DWORD n = 0;
  for (const auto& j : w.jobs) {
    if (!j->removed && SameName(j->printer, printer)) ++n;
  }
  return n;
}

// One information record of a printer at a level; false for a level the
// spooler does not know.
bool DescribePrinter(const World& w, const SpoolerPrinter& p, DWORD level, InfoPacker& out) {
  // Callers hold the world's lock, since level 2 walks the job list. Each case fills a record
  // sized for its structure, placing values by field offset, and hands it to the packer.
  switch (level) {
    case 1: {
      // The description joins name, driver and location with commas even when one is empty:
      // "Office", "PS" and no location give "Office,PS,".
      InfoRecord r(sizeof(PRINTER_INFO_1W));
      r.Dword(offsetof(PRINTER_INFO_1W, Flags), PRINTER_ENUM_ICON8)
          .Text(offsetof(PRINTER_INFO_1W, pDescription),
                p.name + TEXT(",") + p.driver + TEXT(",") + p.location)
          .Text(offsetof(PRINTER_INFO_1W, pName), p.name)
          .Text(offsetof(PRINTER_INFO_1W, pComment), p.comment);
      out.Add(std::move(r));
      return true;
    }
    case 2: {
      // The separator file, print processor, data type, parameters and priority are constants
      // here, not printer state, and SetPrinterW does not store them. The job count is worked out
      // afresh on each query.
      InfoRecord r(sizeof(PRINTER_INFO_2W));
      r.Text(offsetof(PRINTER_INFO_2W, pServerName), Text(), false)
          .Text(offsetof(PRINTER_INFO_2W, pPrinterName), p.name)
          .Text(offsetof(PRINTER_INFO_2W, pShareName), p.shareName)
          .Text(offsetof(PRINTER_INFO_2W, pPortName), p.port)
          .Text(offsetof(PRINTER_INFO_2W, pDriverName), p.driver)
          .Text(offsetof(PRINTER_INFO_2W, pComment), p.comment)
          .Text(offsetof(PRINTER_INFO_2W, pLocation), p.location)
          .Bytes(offsetof(PRINTER_INFO_2W, pDevMode), StoredDevMode(p))
          .Text(offsetof(PRINTER_INFO_2W, pSepFile), Text())
          .Text(offsetof(PRINTER_INFO_2W, pPrintProcessor), TEXT("winprint"))
          .Text(offsetof(PRINTER_INFO_2W, pDatatype), TEXT("RAW"))
          .Text(offsetof(PRINTER_INFO_2W, pParameters), Text())
          .Dword(offsetof(PRINTER_INFO_2W, Attributes), p.attributes)
          .Dword(offsetof(PRINTER_INFO_2W, Priority), 1)
          .Dword(offsetof(PRINTER_INFO_2W, Status), p.status)
          .Dword(offsetof(PRINTER_INFO_2W, cJobs), JobCount(w, p.name));
      out.Add(std::move(r));
      return true;
    }
    case 4: {
      InfoRecord r(sizeof(PRINTER_INFO_4W));
      r.Text(offsetof(PRINTER_INFO_4W, pPrinterName), p.name)
          .Text(offsetof(PRINTER_INFO_4W, pServerName), Text(), false)
          .Dword(offsetof(PRINTER_INFO_4W, Attributes), p.attributes);
      out.Add(std::move(r));
      return true;
    }
    case 5: {
      // The two timeouts are fixed at 15 and 45 seconds, in milliseconds. SetPrinterW at level 5
      // ignores whatever the caller puts there.
      InfoRecord r(sizeof(PRINTER_INFO_5W));
      r.Text(offsetof(PRINTER_INFO_5W, pPrinterName), p.name)
          .Text(offsetof(PRINTER_INFO_5W, pPortName), p.port)
          .Dword(offsetof(PRINTER_INFO_5W, Attributes), p.attributes)
          .Dword(offsetof(PRINTER_INFO_5W, DeviceNotSelectedTimeout), 15000)
          .Dword(offsetof(PRINTER_INFO_5W, TransmissionRetryTimeout), 45000);
      out.Add(std::move(r));
      return true;
    }
    // Nothing has been added to the packer at this point. Both callers check the level beforehand
    // and ignore this result, so a new case here also needs its level added to the checks in
    // GetPrinterW and EnumPrintersW.
    default:
      return false;
  }
}

}  // namespace
}  // namespace platform::spooler

using namespace platform::spooler;

extern "C" {

// The handle object is filled completely before it enters the handle table. On an early return the
// shared pointer frees it, and once the output pointer is checked a failure leaves *phPrinter
// null.
BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault) {
  if (platform::ShouldFail("OpenPrinterW")) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  if (phPrinter == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *phPrinter = nullptr;
  const Text name = TextOf(pPrinterName);
  // A missing access request opens for use, as Windows does.
  ACCESS_MASK access = PRINTER_ACCESS_USE;
  // A DesiredAccess of 0 counts as no request and keeps PRINTER_ACCESS_USE.
  if (pDefault != nullptr && pDefault->DesiredAccess != 0) access = pDefault->DesiredAccess;
  auto handle = std::make_shared<PrinterHandle>();
  const Text xcvPrefix = TEXT(",XcvPort ");
  // ",XcvPort LPT1:" passes "LPT1:" to the monitor. The size must exceed the prefix, so a bare
  // prefix without a port goes to the ordinary printer lookup instead. The prefix is compared with
  // regard to case, and this branch never takes the world's lock.
  if (name.size() > xcvPrefix.size() && name.compare(0, xcvPrefix.size(), xcvPrefix) == 0) {
    // The port monitor's configuration face of one port.
    if (!monitors::OpenXcvPort(name.substr(xcvPrefix.size()), access, &handle->xcv, &handle->xcvTable)) {
      return FALSE;
    }
    handle->access = access;
    *phPrinter = platform::InsertHandle(std::move(handle));
    return TRUE;
  }
  World& w = TheWorld();
  {
    // The lock covers the lookup and the copying, because p points into the world's printer list,
    // which ConfigureSpooler can replace.
    std::lock_guard<std::mutex> guard(w.lock);
    const SpoolerPrinter* p = FindPrinter(w, name);
    if (p == nullptr) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return FALSE;
    }
    // Only requests that include the administer bit are refused, so PRINTER_ALL_ACCESS fails on
    // such a printer while PRINTER_ACCESS_USE opens.
    if ((access & PRINTER_ACCESS_ADMINISTER) && p->refuseAdministerAccess) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // The printer's own name is kept, not the one asked for. A handle opened through a connection
    // or share name therefore matches the same jobs as one opened by the plain name.
    handle->printer = p->name;
    handle->access = access;
  }
  *phPrinter = platform::InsertHandle(std::move(handle));
  return TRUE;
}

BOOL WINAPI XcvDataW(HANDLE hXcv, PCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
                     DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus) {
  auto handle = HandleOf(hXcv);
  if (!handle) return FALSE;
  // A plain printer handle has no xcv, and that error wins when an output pointer is null as well.
  // The dereferences below rely on this check.
  if (handle->xcv == nullptr || pcbOutputNeeded == nullptr || pdwStatus == nullptr) {
    SetLastError(handle->xcv == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The monitor's own answer is the status; the call itself succeeded.
  *pdwStatus = handle->xcvTable->pfnXcvDataPort(handle->xcv, pszDataName, pInputData, cbInputData, pOutputData,
                                                cbOutputData, pcbOutputNeeded);
  return TRUE;
}

BOOL WINAPI OpenPrinterA(LPSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSA pDefault) {
  // The name and data type come in the ANSI code page; a device mode in the
  // defaults is not converted, since the package never passes one.
  Text name = pPrinterName != nullptr ? platform::AnsiToWide(pPrinterName) : Text();
  // Declared outside the block because wide.pDatatype points into its buffer, which must last
  // until OpenPrinterW returns.
  Text datatype;
  PRINTER_DEFAULTSW wide{nullptr, nullptr, 0};
  if (pDefault != nullptr) {
    if (pDefault->pDatatype != nullptr) {
      datatype = platform::AnsiToWide(pDefault->pDatatype);
      wide.pDatatype = datatype.data();
    }
    wide.DesiredAccess = pDefault->DesiredAccess;
  }
  // Null arguments stay null, so OpenPrinterW applies its own handling of a missing name or
  // missing defaults. It also sets the last error for both variants.
  return OpenPrinterW(pPrinterName != nullptr ? name.data() : nullptr, phPrinter,
                      pDefault != nullptr ? &wide : nullptr);
}

BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
  auto handle = HandleOf(hPrinter);
  if (!handle) return FALSE;
  // The close function is optional in a monitor's table, so it is tested before the call. The
  // world's lock is not held while the monitor runs.
  if (handle->xcv != nullptr && handle->xcvTable->pfnXcvClosePort != nullptr) {
    handle->xcvTable->pfnXcvClosePort(handle->xcv);
  }
  if (handle->jobId != 0) {
    // A document left open is ended as it stands, as the spooler does when a
    // handle goes away.
    EndDocumentOnClose(hPrinter);
  }
  // The table entry goes last, because EndDocumentOnClose is given the raw handle and not the
  // object. The local shared pointer keeps the object alive until this function returns.
  platform::RemoveHandle(hPrinter);
  return TRUE;
}

BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  // The level list must match the cases of DescribePrinter, whose result is not looked at below.
  auto handle = QueryHandle(hPrinter, pcbNeeded, Level == 1 || Level == 2 || Level == 4 || Level == 5);
  if (!handle) return FALSE;
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  // The handle holds only a name, so the printer is looked up again on each call. If the world was
  // reconfigured without it, the call fails with ERROR_INVALID_HANDLE.
  const SpoolerPrinter* p = PrinterOf(w, *handle);
  if (p == nullptr) return FALSE;
  InfoPacker packer;
  DescribePrinter(w, *p, Level, packer);
  return packer.Deliver(pPrinter, cbBuf, pcbNeeded);
}

BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  auto handle = HandleOf(hPrinter);
  if (!handle) return FALSE;
  if (!(handle->access & PRINTER_ACCESS_ADMINISTER)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // A new default device mode is made the driver's own before it is stored.
  std::vector<BYTE> devmode;
  // These conditions are the ones under which the level 2 case below is reached, so devmode is
  // filled whenever that case stores it. The work is done before locking because std::mutex is not
  // recursive: a callee that reached for the world would deadlock.
  if (Level == 2 && pPrinter != nullptr && Command == 0) {
    PRINTER_INFO_2W info;
    std::memcpy(&info, pPrinter, sizeof(info));
    if (info.pDevMode != nullptr) {
      devmode = DevModeForDriver(hPrinter, info.pDevMode);
      // Failing here leaves the printer wholly unchanged, since no field has been written yet.
      if (devmode.empty()) return FALSE;
    }
  }
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  SpoolerPrinter* p = PrinterOf(w, *handle);
  if (p == nullptr) return FALSE;
  if (Level == 0) {
    switch (Command) {
      case PRINTER_CONTROL_PAUSE:
        p->status |= PRINTER_STATUS_PAUSED;
        return TRUE;
      case PRINTER_CONTROL_RESUME:
        p->status &= ~static_cast<DWORD>(PRINTER_STATUS_PAUSED);
        return TRUE;
      case PRINTER_CONTROL_PURGE:
        // Purging only marks the jobs. They stay in the list, and in JobCount, until they are
        // marked removed.
        for (auto& j : w.jobs) {
          if (SameName(j->printer, p->name)) j->status |= JOB_STATUS_DELETING;
        }
        return TRUE;
      case PRINTER_CONTROL_SET_STATUS:
        if (pPrinter == nullptr) break;
        // The whole status is replaced, the paused bit included: a paused printer stays paused
        // only if the new value carries PRINTER_STATUS_PAUSED.
        std::memcpy(&p->status, pPrinter, sizeof(DWORD));
        return TRUE;
      default:
        break;
    }
    SetLastError(ERROR_INVALID_PRINTER_COMMAND);
    return FALSE;
  }
  // This precedes the level check, so an unknown level with a null buffer reports
  // ERROR_INVALID_PARAMETER, not ERROR_INVALID_LEVEL.
  if (pPrinter == nullptr || Command != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (Level) {
    case 2: {
      PRINTER_INFO_2W info;
      std::memcpy(&info, pPrinter, sizeof(info));
      // A null pointer keeps the stored value, while an empty string clears it. Attributes have no
      // such "unchanged" form and are always overwritten, so a caller should start from what
      // GetPrinterW returned.
      if (info.pPortName != nullptr) p->port = info.pPortName;
      if (info.pShareName != nullptr) p->shareName = info.pShareName;
      if (info.pComment != nullptr) p->comment = info.pComment;
      if (info.pLocation != nullptr) p->location = info.pLocation;
      if (info.pDevMode != nullptr) p->defaultDevMode = std::move(devmode);
      p->attributes = info.Attributes;
      return TRUE;
    }
    case 4: {
      PRINTER_INFO_4W info;
      std::memcpy(&info, pPrinter, sizeof(info));
      p->attributes = info.Attributes;
      return TRUE;
    }
    case 5: {
      PRINTER_INFO_5W info;
      std::memcpy(&info, pPrinter, sizeof(info));
      if (info.pPortName != nullptr) p->port = info.pPortName;
      p->attributes = info.Attributes;
      return TRUE;
    }
    default:
      SetLastError(ERROR_INVALID_LEVEL);
      return FALSE;
  }
}

BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                          LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (!EnumOutputsValid(pcbNeeded, pcReturned) ||
      !LevelKnown(Level == 1 || Level == 2 || Level == 4 || Level == 5)) {
    return FALSE;
  }
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  // A server name other than this machine's names printers this world lacks.
  if ((Flags & PRINTER_ENUM_NAME) && Name != nullptr && Name[0] != 0 && !SameName(Name, w.machineName)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  // PRINTER_ENUM_NAME lists the same printers as PRINTER_ENUM_LOCAL once the server name is
  // accepted.
  const bool local = (Flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_NAME)) != 0;
  const bool connections = (Flags & PRINTER_ENUM_CONNECTIONS) != 0;
  InfoPacker packer;
  for (const SpoolerPrinter& p : w.printers) {
    const bool network = (p.attributes & PRINTER_ATTRIBUTE_NETWORK) != 0;
    // With PRINTER_ENUM_LOCAL alone, network printers are left out; with PRINTER_ENUM_CONNECTIONS
    // alone, only they are listed; with both, every printer is. With none of these flags the list
    // is empty, which is not treated as an error here.
    if ((network && connections) || (!network && local)) DescribePrinter(w, p, Level, packer);
  }
  return DeliverList(packer, pPrinterEnum, cbBuf, pcbNeeded, pcReturned);
}

}  // extern "C"
