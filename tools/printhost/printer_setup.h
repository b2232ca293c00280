// The printer the host prints on: the package installed into the layer's
// spooler (the drivers in the driver folder, the default model database, the
// resource file, a printer added on a file port, so that the user-interface
// driver sets it up as an installer's does), and the device mode an
// application hands to CreateDCW and ResetDCW.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "host_options.h"
#include "model_db/model_db.h"
#include "network_printer.h"

namespace printhost {

// The names the host installs the package under.
inline constexpr const char16_t* kPrinterName = u"ZQ Lumora M5530";
inline constexpr const char16_t* kDriverName = u"ZQ Lumora M5530 PCL 6";
inline constexpr const char16_t* kRendererFile = u"kestgr.dll";
inline constexpr const char16_t* kUserInterfaceFile = u"kestui.dll";
// The language monitor and the port monitor of a printer on a network port.
inline constexpr const char16_t* kLanguageMonitorName = u"Tallyview Language Monitor for ZQ Lumora M5530";
inline constexpr const char16_t* kLanguageMonitorFile = u"kestlmb.dll";
inline constexpr const char16_t* kTcpMonitorName = u"TCPMON.DLL";
inline constexpr const char16_t* kTcpMonitorFile = u"tcpmon.dll";

using WString = std::basic_string<WCHAR>;

// UTF-8 to UTF-16 and back, for names the user gives.
WString Wide(const std::string& text);
std::string Narrow(const WString& text);

class InstalledPrinter {
 public:
  // Installs the package from the build's library folder (read) and maps the
  // folder the job goes to (a Linux folder) as drive O:. With a network
  // printer the printer's port is a Standard TCP/IP port to it (its key
  // written as the port monitor keeps it), with the package's language
  // monitor in front; else the port is FILE:. Fails the print with a line
  // naming what is missing.
  InstalledPrinter(const std::string& libraryFolder, const std::string& outputFolder,
                   const NetworkPrinter* network = nullptr);
  ~InstalledPrinter();
  InstalledPrinter(const InstalledPrinter&) = delete;
  InstalledPrinter& operator=(const InstalledPrinter&) = delete;

  const WCHAR* name() const;
  // The printer's port ("FILE:", "IP_127.0.0.1").
  const WString& port() const { return port_; }
  // What the model offers, and its defaults.
  const ModelChoices& choices() const { return choices_; }
  // The application's device mode for the job's options: the driver's own
  // 1,568 bytes (public part and private settings), the model's defaults
  // with the options written over them, and the orientation given instead
  // of the job's when it is not 0. The user-interface driver converts it
  // when the device context is made or reset.
  std::vector<BYTE> ConvertedDevMode(const JobOptions& options, SHORT orientation = 0) const;
  // The road a job takes, from the printer's driver information and port:
  // "GDI -> kestui.dll document events -> kestgr.dll -> no language monitor
  // -> port FILE:".
  std::string Road() const;
  // The application's public device mode for the options (what it would
  // hand to CreateDCW before the conversion).
  DEVMODEW ApplicationDevMode(const JobOptions& options, SHORT orientation = 0) const;

 private:
  void ReadChoices();

  HMODULE renderer_ = nullptr;  // loaded for the strings naming its data manager
  bool dataManager_ = false;
  HANDLE printer_ = nullptr;
  ModelContext* context_ = nullptr;
  ModelChoices choices_;
  SHORT defaultResolution_ = 0;  // dots per inch
  WString port_;
};

}  // namespace printhost
