// Installing the package into the layer's spooler and making the
// application's device modes.
#include "printer_setup.h"

#include <platform/testing.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "devcaps/device_caps.h"
#include "devmode/devmode.h"
#include "devmode/devmode_internal.h"
#include "dm_client.h"
#include "host_failure.h"
#include "item_table.h"
#include "model_db/model_queries.h"
#include "module_paths.h"
#include "paper/form_match.h"
#include "settings_ids.h"

namespace printhost {
namespace {

namespace pt = platform::testing;

// Settings the host reads for its choices and defaults, and the options
// without a public device-mode field, which it writes by identifier.
enum : WORD {
  kHostSetOrientation = 7,
  kHostSetPaperSize = 8,
  kHostSetCopies = 12,
  kHostSetDefaultSource = 13,
  kHostSetDuplex = 16,
  kHostSetCollate = 18,
  kHostSetPrintQuality = 20,
  kHostSetYResolution = 21,
  kHostSetCustomPaper = 262,  // the output paper; its custom-size record limits custom sizes
  kHostSetNupOrder = 264,
  kHostSetColorMode = 270,
  kHostSetNumberUp = 295,
  kHostSetPosterSize = 296,
  kHostSetPosterBooklet = 321,
  kHostSetReverseOrder = 1312,
};

// The N-up order (setting 264) the driver's own N-up escape sets with each
// N-up: one page alone, two side by side, more left to right, then down.
WORD NupOrderOf(WORD numberUp) {
  return numberUp <= 1 ? 0 : numberUp == 2 ? 1 : 3;
}

// Setting 321: 1 a poster, 2 a booklet.
constexpr DWORD kHostPoster = 1;
constexpr DWORD kHostBooklet = 2;

// At the end the layer's clock runs this much faster: the language monitor
// closing its port waits up to two minutes of it for its job queue to empty,
// which only the status-monitor application (not the host) empties.
constexpr double kShutdownClockSpeed = 1000;

const WCHAR* Wz(const char16_t* text) {
  return reinterpret_cast<const WCHAR*>(text);
}

// Reads a number setting of a settings buffer; false when it cannot be read.
bool ReadNumber(std::vector<BYTE>& settings, std::vector<BYTE>& printer, WORD id, DWORD* value) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR read = 0;
  if (DMAC_GetValue(id, settings.data(), printer.data(), &type, &size, &read) != DMA_OK) return false;
  *value = static_cast<DWORD>(read);
  return true;
}

// The values of a document feature's choices in the model database, in
// choice order; empty when the model has no such feature.
std::vector<DWORD> FeatureValues(ModelContext* context, WORD id) {
  std::vector<DWORD> values;
  WORD attribute = 0, count = 0, status = 0;
  LPCWSTR featureName = nullptr;
  ModelRecord* record = nullptr;
  if (!DDD_GetFeature(context, id, &attribute, &count, &featureName, &record, &status)) return values;
  for (WORD choice = 1; choice <= count; ++choice) {
    OptionInfo* info = nullptr;
    if (!DDD_GetOption(context, id, choice, &info, &status)) continue;
    LPCVOID value = nullptr;
    LPCWSTR optionName = nullptr;
    SHORT type = 0;
    const DddPictureCell* picture = nullptr;
    if (DDD_GetOptionInfoFields(info, &value, &optionName, &type, &picture) && value != nullptr &&
        info->cbValue >= 1 && info->cbValue <= 4) {
      DWORD number = 0;
      for (int k = info->cbValue - 1; k >= 0; --k)
        number = (number << 8) | static_cast<const BYTE*>(value)[k];
      values.push_back(number);
    }
    DDD_FreeOptionInfo(&info);
  }
  return values;
}

// The model database's default of a number setting; 0 without one.
DWORD FeatureDefault(ModelContext* context, WORD id) {
  ULONG_PTR value = 0;
  WORD type = 0, status = 0;
  if (!DDD_GetDefaultValue(context, id, &value, &type, &status)) return 0;
  if (type == DMA_TYPE_TEXT) {
    DDD_FreeDefaultValue(value, type);
    return 0;
  }
  return static_cast<DWORD>(value);
}

void CopyFileInto(const std::filesystem::path& from, const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::copy_file(from, folder / from.filename(),
                             std::filesystem::copy_options::overwrite_existing, error);
  if (error) FailPrint("cannot install " + from.string() + ": " + error.message());
}

// A Standard TCP/IP port to the network printer, its key under the port
// monitor's "Ports" key as an installer writes it ("IPAddress" for an address,
// "HostName" for a name, "PortNumber"), and the package's language monitor
// named by the driver.
void InstallNetworkPort(const NetworkPrinter& network, pt::SpoolerDriver& driver, pt::SpoolerPort& port,
                        pt::SpoolerDescription& world) {
  port.name = Wide(network.PortName());
  port.monitorName = Wz(kTcpMonitorName);
  port.description = TEXT("Standard TCP/IP Port");
  port.type = PORT_TYPE_WRITE | PORT_TYPE_READ;
  driver.monitorName = Wz(kLanguageMonitorName);
  world.monitors = {{Wz(kTcpMonitorName), Wz(kTcpMonitorFile)}, {Wz(kLanguageMonitorName), Wz(kLanguageMonitorFile)}};
  const bool address = network.host.find_first_not_of("0123456789.") == std::string::npos ||
                       network.host.find(':') != std::string::npos;
  const WString key =
      WString(TEXT("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\")) +
      port.name;
  HKEY h = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) !=
      ERROR_SUCCESS)
    FailPrint("cannot write the port's settings (last error " + std::to_string(GetLastError()) + ")");
  const auto text = [h](const WCHAR* name, const WString& value) {
    return RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
  };
  const DWORD number = network.port;
  const bool written = text(TEXT("IPAddress"), address ? Wide(network.host) : WString()) &&
                       text(TEXT("HostName"), address ? WString() : Wide(network.host)) &&
                       RegSetValueExW(h, TEXT("PortNumber"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                      sizeof number) == ERROR_SUCCESS;
  RegCloseKey(h);
  if (!written) FailPrint("cannot write the port's settings");
}

}  // namespace

WString Wide(const std::string& text) {
  if (text.empty()) return WString();
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return WString();
  WString out(static_cast<std::size_t>(n), 0);
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Narrow(const WString& text) {
  if (text.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<std::size_t>(n), 0);
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

// The file name of a driver file the spooler names by its path.
static std::string FileNameOf(const WCHAR* path) {
  if (path == nullptr) return std::string();
  const WCHAR* name = path;
  for (const WCHAR* at = path; *at != 0; ++at)
    if (*at == '\\' || *at == '/') name = at + 1;
  return Narrow(WString(name));
}

InstalledPrinter::InstalledPrinter(const std::string& libraryFolder, const std::string& outputFolder,
                                   const NetworkPrinter* network) {
  const std::filesystem::path library(libraryFolder);
  std::vector<const char*> files = {"libkestgr.so", "libkestui.so", "libkestdm.so",
                                    "kestres.xrs",  "ZQM5530P.DDD", "ZQM5530P.DAT"};
  if (network != nullptr) files.push_back("libkestlmb.so");
  for (const char* needed : files) {
    if (!std::filesystem::exists(library / needed))
      FailPrint("the package is not built: " + (library / needed).string() + " is missing");
  }
  // The driver folder of the spooler holds the model database; the layer
  // loads the libraries and the resource file from the library folder.
  pt::SpoolerDescription world;
  pt::SetDriverDirectory(world.driverDirectory.c_str());
  pt::SetLibraryDirectory(libraryFolder);
  const std::filesystem::path driverFolder(pt::LinuxPathOf(world.driverDirectory.c_str()));
  std::error_code error;
  std::filesystem::create_directories(driverFolder, error);
  CopyFileInto(library / "ZQM5530P.DDD", driverFolder);
  CopyFileInto(library / "ZQM5530P.DAT", driverFolder);
  pt::MapDrive('O', outputFolder);

  pt::SpoolerDriver driver;
  driver.name = Wz(kDriverName);
  driver.driverPath = Wz(kRendererFile);
  driver.configFile = Wz(kUserInterfaceFile);
  driver.dataFile = TEXT("ZQM5530P.DDD");
  driver.dependentFiles = {TEXT("kestdm.dll"), TEXT("kestres.xrs"), TEXT("ZQM5530P.DAT")};
  pt::SpoolerPort port;
  port.name = TEXT("FILE:");
  if (network != nullptr) InstallNetworkPort(*network, driver, port, world);
  port_ = port.name;
  world.drivers = {driver};
  world.ports = {port};
  pt::ConfigureSpooler(world);
  // The printer is added as an installer adds it: the user-interface
  // driver's PRINTER_EVENT_INITIALIZE stores its identifier, its settings
  // and the model's forms.
  PRINTER_INFO_2W added{};
  added.pPrinterName = const_cast<LPWSTR>(Wz(kPrinterName));
  added.pPortName = const_cast<LPWSTR>(port.name.c_str());
  added.pDriverName = const_cast<LPWSTR>(Wz(kDriverName));
  added.pPrintProcessor = const_cast<LPWSTR>(TEXT("winprint"));
  if (network != nullptr) added.Attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI;
  HANDLE addedHandle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&added));
  if (addedHandle == nullptr)
    FailPrint("cannot add the printer (last error " + std::to_string(GetLastError()) + ")");
  ClosePrinter(addedHandle);

  // The user-interface driver reads settings through the data manager that
  // the driver's own strings name; the host does the same with the
  // renderer's.
  renderer_ = LoadLibraryW(Wz(kRendererFile));
  if (renderer_ == nullptr)
    FailPrint("cannot load the rendering driver kestgr.dll (last error " + std::to_string(GetLastError()) +
              ")");
  UTIL_InitModulePaths(renderer_, nullptr);
  if (!DMAC_LoadDataManager(renderer_)) FailPrint("cannot load the data manager kestdm.dll");
  dataManager_ = true;
  if (!OpenPrinterW(const_cast<LPWSTR>(Wz(kPrinterName)), &printer_, nullptr)) {
    printer_ = nullptr;
    FailPrint("cannot open the installed printer (last error " + std::to_string(GetLastError()) + ")");
  }
  context_ = DDD_OpenModelContext(printer_);
  if (context_ == nullptr) FailPrint("cannot open the model database ZQM5530P.DDD");
  ReadChoices();
}

InstalledPrinter::~InstalledPrinter() {
  if (context_ != nullptr) DDD_CloseModelContext(context_);
  if (printer_ != nullptr) ClosePrinter(printer_);
  // The spooler is taken down in order before the process ends: each port's
  // despooling thread stops after the block it writes (a write the printer
  // holds back is given up) and is joined, the ports are closed and the
  // monitors shut down and unloaded, so no thread of the spooler or of the
  // language monitor runs while the process frees what they use.
  pt::SetClockSpeed(kShutdownClockSpeed);
  pt::ResetSpooler();
  pt::ResetClock();
  if (dataManager_) DMAC_UnloadDataManager();
  UTIL_UnloadResourceModule();
  if (renderer_ != nullptr) FreeLibrary(renderer_);
}

const WCHAR* InstalledPrinter::name() const {
  return Wz(kPrinterName);
}

void InstalledPrinter::ReadChoices() {
  std::vector<BYTE> settings(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printer(DMA_PRINTER_SETTINGS_SIZE, 0);
  if (ITEM_BuildDefaults(context_, settings.data(), printer.data(), name()) != 1)
    FailPrint("the model database gives no default settings");
  const WORD sources = DCAP_SOURCE_CONTEXT | DCAP_SOURCE_DEVMODE | DCAP_SOURCE_PRINTER;
  const auto ask = [&](WORD index, LPVOID out) {
    return DCAP_Dispatch(printer_, index, out, sources, settings.data(), printer.data(), context_);
  };
  const INT papers = ask(DC_PAPERS, nullptr);
  if (papers <= 0 || ask(DC_PAPERNAMES, nullptr) != papers) FailPrint("the model database lists no papers");
  std::vector<WORD> codes(static_cast<std::size_t>(papers));
  std::vector<WCHAR> names(static_cast<std::size_t>(papers) * DCAP_PAPER_NAME_CHARS);
  if (ask(DC_PAPERS, codes.data()) != papers || ask(DC_PAPERNAMES, names.data()) != papers)
    FailPrint("the model database's papers cannot be read");
  for (INT i = 0; i < papers; ++i) {
    const WCHAR* at = names.data() + static_cast<std::size_t>(i) * DCAP_PAPER_NAME_CHARS;
    std::size_t n = 0;
    while (n < static_cast<std::size_t>(DCAP_PAPER_NAME_CHARS) && at[n] != 0) ++n;
    choices_.papers.push_back(
        {static_cast<SHORT>(codes[static_cast<std::size_t>(i)]), Narrow(WString(at, n))});
  }
  // Custom sizes within the model's custom-size range of the paper (262).
  DWORD range[4] = {};
  if (PAPER_GetCustomSizeRange(context_, kHostSetCustomPaper, &range[0], &range[1], &range[2], &range[3])) {
    choices_.customMinWidth = range[0];
    choices_.customMinLength = range[1];
    choices_.customMaxWidth = range[2];
    choices_.customMaxLength = range[3];
  }
  // The resolution and the sides are the choices of their features.
  for (DWORD dpi : FeatureValues(context_, kHostSetPrintQuality))
    choices_.resolutions.push_back(static_cast<LONG>(dpi));
  defaultResolution_ = static_cast<SHORT>(FeatureDefault(context_, kHostSetPrintQuality));
  if (defaultResolution_ <= 0 && !choices_.resolutions.empty())
    defaultResolution_ = static_cast<SHORT>(choices_.resolutions.front());
  if (defaultResolution_ <= 0) FailPrint("the model database names no resolution");
  const std::vector<DWORD> sides = FeatureValues(context_, kHostSetDuplex);
  choices_.duplex =
      std::find(sides.begin(), sides.end(), static_cast<DWORD>(DMDUP_VERTICAL)) != sides.end() &&
      std::find(sides.begin(), sides.end(), static_cast<DWORD>(DMDUP_HORIZONTAL)) != sides.end();
  // Pages per sheet and poster sizes: the model's choices where its
  // database lists them, else every value the renderer imposes (N-up grids
  // of 1, 2, 4, 8, 16 and 32 cells; posters of 2, 3 or 4 tiles each way).
  choices_.numberUps.clear();
  for (DWORD n : FeatureValues(context_, kHostSetNumberUp)) choices_.numberUps.push_back(static_cast<WORD>(n));
  if (choices_.numberUps.empty()) choices_.numberUps = {1, 2, 4, 8, 16, 32};
  choices_.posterSizes.clear();
  for (DWORD size : FeatureValues(context_, kHostSetPosterSize))
    if (size != 0) choices_.posterSizes.push_back(static_cast<WORD>(size));
  if (choices_.posterSizes.empty()) choices_.posterSizes = {0x0202, 0x0303, 0x0404};
  choices_.maxCopies = std::max<INT>(1, ask(DC_COPIES, nullptr));
  choices_.colorDevice = ask(DC_COLORDEVICE, nullptr) == 1;

  // The defaults, read back from the default settings.
  const auto number = [&](WORD id) {
    DWORD value = 0;
    return ReadNumber(settings, printer, id, &value) ? value : 0;
  };
  const auto onOff = [](DWORD v) { return std::string(v != 0 ? "true" : "false"); };
  std::string media = "-";
  for (const ModelPaper& p : choices_.papers)
    if (static_cast<DWORD>(static_cast<WORD>(p.code)) == number(kHostSetPaperSize)) media = p.name;
  const DWORD duplex = number(kHostSetDuplex);
  const DWORD colorMode = number(kHostSetColorMode);
  const DWORD posterBooklet = number(kHostSetPosterBooklet);
  const DWORD posterSize = number(kHostSetPosterSize);
  choices_.defaults = {
      {"copies", std::to_string(number(kHostSetCopies))},
      {"collate", onOff(number(kHostSetCollate) == DMCOLLATE_TRUE)},
      {"sides", duplex == DMDUP_VERTICAL     ? "two-sided-long-edge"
                : duplex == DMDUP_HORIZONTAL ? "two-sided-short-edge"
                                             : "one-sided"},
      {"number-up", std::to_string(std::max<DWORD>(1, number(kHostSetNumberUp)))},
      {"orientation", number(kHostSetOrientation) == DMORIENT_LANDSCAPE ? "landscape" : "portrait"},
      {"media", media},
      {"color", colorMode == 0   ? "auto"
                : colorMode == 1 ? "mono"
                                 : "color"},
      {"resolution", std::to_string(defaultResolution_) + "dpi"},
      {"reverse", onOff(number(kHostSetReverseOrder))},
      {"booklet", onOff(posterBooklet == kHostBooklet)},
      {"poster", posterBooklet == kHostPoster
                     ? std::to_string(posterSize >> 8) + "x" + std::to_string(posterSize & 0xFF)
                     : std::string("none")},
      {"document-name", "the file's name"},
  };
}

DEVMODEW InstalledPrinter::ApplicationDevMode(const JobOptions& options, SHORT orientation) const {
  DEVMODEW dm{};
  const WString printerName = name();
  for (std::size_t i = 0; i < printerName.size() && i + 1 < CCHDEVICENAME; ++i)
    dm.dmDeviceName[i] = printerName[i];
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmSize = sizeof(DEVMODEW);
  if (options.copies) {
    dm.dmCopies = *options.copies;
    dm.dmFields |= DM_COPIES;
  }
  if (options.collate) {
    dm.dmCollate = *options.collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    dm.dmFields |= DM_COLLATE;
  }
  if (options.duplex) {
    dm.dmDuplex = *options.duplex;
    dm.dmFields |= DM_DUPLEX;
  }
  if (orientation != 0 || options.orientation) {
    dm.dmOrientation = orientation != 0 ? orientation : *options.orientation;
    dm.dmFields |= DM_ORIENTATION;
  }
  if (options.paperCode) {
    dm.dmPaperSize = *options.paperCode;
    dm.dmFields |= DM_PAPERSIZE;
  }
  if (options.customSize) {
    dm.dmPaperSize = DMPAPER_USER;
    dm.dmPaperWidth = static_cast<SHORT>(options.customSize->first);
    dm.dmPaperLength = static_cast<SHORT>(options.customSize->second);
    dm.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
  }
  if (options.colorMode) {
    dm.dmColor = *options.colorMode == 1 ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    dm.dmFields |= DM_COLOR;
  }
  if (options.resolution) {
    dm.dmPrintQuality = *options.resolution;
    dm.dmYResolution = *options.resolution;
    dm.dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
  }
  return dm;
}

std::vector<BYTE> InstalledPrinter::ConvertedDevMode(const JobOptions& options, SHORT orientation) const {
  std::vector<BYTE> settings(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printer(DMA_PRINTER_SETTINGS_SIZE, 0);
  if (ITEM_BuildDefaults(context_, settings.data(), printer.data(), name()) != 1)
    FailPrint("the model database gives no default settings");
  const DEVMODEW application = ApplicationDevMode(options, orientation);
  if (DEVM_MergeDevMode(context_, settings.data(), &application, printer.data(), printer_,
                        DEVM_CHECK_SHEET) != 1)
    FailPrint("the settings core refused the job's device mode");

  // The options without a public field go in by setting identifier; the
  // rest keep the model's defaults.
  std::vector<std::pair<WORD, DWORD>> written;
  if (options.numberUp) {
    written.push_back({kHostSetNumberUp, *options.numberUp});
    written.push_back({kHostSetNupOrder, NupOrderOf(*options.numberUp)});
  }
  if (options.reverse) written.push_back({kHostSetReverseOrder, *options.reverse ? 1u : 0u});
  if (options.booklet && *options.booklet) {
    written.push_back({kHostSetPosterBooklet, kHostBooklet});
  } else if (options.posterSize && *options.posterSize != 0) {
    written.push_back({kHostSetPosterBooklet, kHostPoster});
    written.push_back({kHostSetPosterSize, *options.posterSize});
  } else if ((options.booklet && !*options.booklet) || (options.posterSize && *options.posterSize == 0)) {
    written.push_back({kHostSetPosterBooklet, 0});
  }
  if (options.colorMode) written.push_back({kHostSetColorMode, *options.colorMode});
  for (const auto& [id, value] : written)
    if (!DEVM_WriteNumber(id, settings.data(), printer.data(), static_cast<INT>(value)))
      FailPrint("the settings core refused a job option (setting " + std::to_string(id) + ")");
  if (options.colorMode) DEVM_SyncColor(settings.data(), printer.data());

  // The application holds the device mode block alone: the public part and
  // the driver's private settings behind it.
  const auto* devmode = reinterpret_cast<const DEVMODEW*>(settings.data());
  if (static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra != DMA_DEVMODE_SIZE)
    FailPrint("the model's default device mode is " + std::to_string(devmode->dmSize) + " + " +
              std::to_string(devmode->dmDriverExtra) + " bytes, not " + std::to_string(DMA_DEVMODE_SIZE));
  return std::vector<BYTE>(settings.begin(), settings.begin() + DMA_DEVMODE_SIZE);
}

std::string InstalledPrinter::Road() const {
  DWORD needed = 0;
  GetPrinterW(printer_, 2, nullptr, 0, &needed);
  std::vector<BYTE> printerInfo(needed);
  if (needed == 0 || !GetPrinterW(printer_, 2, printerInfo.data(), needed, &needed))
    FailPrint("cannot read the printer's information (last error " + std::to_string(GetLastError()) + ")");
  needed = 0;
  GetPrinterDriverW(printer_, nullptr, 3, nullptr, 0, &needed);
  std::vector<BYTE> driverInfo(needed);
  if (needed == 0 || !GetPrinterDriverW(printer_, nullptr, 3, driverInfo.data(), needed, &needed))
    FailPrint("cannot read the printer's driver information (last error " + std::to_string(GetLastError()) + ")");
  const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(printerInfo.data());
  const auto* d = reinterpret_cast<const DRIVER_INFO_3W*>(driverInfo.data());
  const std::string events = FileNameOf(d->pConfigFile);
  const std::string monitor = d->pMonitorName != nullptr ? Narrow(WString(d->pMonitorName)) : std::string();
  const std::string port = p->pPortName != nullptr ? Narrow(WString(p->pPortName)) : std::string();
  const std::string road =
      "GDI -> " + (events.empty() ? std::string("no document events") : events + " document events") + " -> " +
      FileNameOf(d->pDriverPath) + " -> ";
  if (monitor.empty()) return road + "no language monitor -> port " + port;
  // The monitors by their libraries, as the spooler loads them.
  std::string languageFile = monitor, portFile = "the port's monitor";
  for (const pt::SpoolerMonitor& m : pt::DescribeSpooler().monitors) {
    if (Narrow(m.name) == monitor) languageFile = FileNameOf(m.dll.c_str());
    if (m.name == Wz(kTcpMonitorName)) portFile = FileNameOf(m.dll.c_str());
  }
  return road + "spooler -> language monitor " + languageFile + " -> Standard TCP/IP port monitor " + portFile +
         ", port " + port;
}

}  // namespace printhost
