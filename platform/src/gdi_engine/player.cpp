// The engine player: drives a rendering driver through its life as the
// graphics engine does (enable the driver, enable a device for a printer, a
// job of pages, escapes, disable), with the spooler taking the output.
#include <windows.h>

#include <winddi.h>
#include <winspool.h>

#include <memory>

#include <platform/testing_engine.h>
#include "../kernel_objects.h"
#include "engine_objects.h"

namespace platform::testing {

// Takes a printer driver through load, device, document, page and shutdown, pairing the driver's
// calls with the matching spooler calls. The state records how far that has got: handles stay null
// and flags false until their step succeeds, and the destructor undoes just what they show.
// LoadDriver must come first, since it fills the function table the other steps look in, then
// EnableDevice, whose surface the document, page and escape calls pass to the driver. Steps are
// logged as they happen, and the first failure is kept as the error.
struct EnginePlayer::State {
  HMODULE library = nullptr;
  bool driverEnabled = false;
  std::vector<PFN> functions;
  HANDLE printer = nullptr;
  std::u16string printerName;
  std::vector<BYTE> devmode;
  HDEV hdev = nullptr;
  DHPDEV dhpdev = nullptr;
  HSURF hsurf = nullptr;
  SURFOBJ* surface = nullptr;
  GDIINFO gdiInfo{};
  DEVINFO devInfo{};
  DWORD jobId = 0;
  bool inDoc = false;
  bool inPage = false;
  std::vector<std::string> steps;
  std::string error;

  bool Fail(const std::string& what) {
    steps.push_back(what + " failed");
    // Later failures, such as those of an abort during cleanup, reach the steps but do not replace
    // the first cause.
    if (error.empty()) error = what + " failed (last error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  bool Done(const std::string& what) {
    steps.push_back(what);
    return true;
  }
  template <class F>
  F Fn(ULONG index) const {
    // Yields null both for an index past the table and for a gap within it, so callers need one
    // test only.
    return index < functions.size() ? platform::engine::FunctionAs<F>(functions[index]) : nullptr;
  }
};

EnginePlayer::EnginePlayer() : state_(new State) {}

EnginePlayer::~EnginePlayer() {
  State& s = *state_;
  // Teardown runs in reverse order of setup. The document goes first because ending it needs the
  // surface, the printer and the driver.
  if (s.inDoc) EndDoc(ED_ABORTDOC);
  if (s.hsurf != nullptr) {
    if (auto disable = s.Fn<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)) disable(s.dhpdev);
  }
  if (s.dhpdev != nullptr) {
    if (auto disable = s.Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) disable(s.dhpdev);
  }
  // The device stays registered until the driver has dropped its own device record, since the
  // driver may still use the HDEV while disabling.
  if (s.hdev != nullptr) platform::engine::Unregister(s.hdev);
  if (s.printer != nullptr) ClosePrinter(s.printer);
  if (s.driverEnabled) {
    if (auto disable = s.Fn<PFN_DrvDisableDriver>(INDEX_DrvDisableDriver)) disable();
  }
  // The function table points into this library, so it is unloaded after the last driver call.
  if (s.library != nullptr) FreeLibrary(s.library);
  delete state_;
}

bool EnginePlayer::LoadDriver(const std::u16string& fileName) {
  State& s = *state_;
  s.library = LoadLibraryW(reinterpret_cast<LPCWSTR>(fileName.c_str()));
  if (s.library == nullptr) return s.Fail("LoadLibraryW");
  auto enable =
      platform::engine::FunctionAs<PFN_DrvEnableDriver>(GetProcAddress(s.library, "DrvEnableDriver"));
  if (enable == nullptr) return s.Fail("GetProcAddress DrvEnableDriver");
  DRVENABLEDATA ded{};
  if (!enable(DDI_DRIVER_VERSION_NT5_01, sizeof ded, &ded)) return s.Fail("DrvEnableDriver");
  // Set before the table is checked, so that the destructor can still disable the driver after a
  // bad entry, provided its disable function was already filed.
  s.driverEnabled = true;
  // The table lists the driver's functions in any order; the engine files them by index.
  if (ded.c > 0 && ded.pdrvfn == nullptr) return s.Fail("DrvEnableDriver table");
  for (ULONG i = 0; i < ded.c; ++i) {
    const ULONG index = ded.pdrvfn[i].iFunc;
    // Bounds the table at 256 entries, whatever index the driver reports.
    if (index > 0xFF) return s.Fail("DrvEnableDriver function index " + std::to_string(index));
    // If index 8 comes first, the table grows to 9 entries with 0 to 7 null; index 3 then fits
    // without growing. A repeated index overwrites the earlier function.
    if (s.functions.size() <= index) s.functions.resize(index + 1, nullptr);
    s.functions[index] = ded.pdrvfn[i].pfn;
  }
  return s.Done("DrvEnableDriver version=" + std::to_string(ded.iDriverVersion) +
                " functions=" + std::to_string(ded.c));
}

bool EnginePlayer::EnableDevice(const std::u16string& printerName, const std::vector<BYTE>& devmode) {
  State& s = *state_;
  auto enablePdev = s.Fn<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  auto complete = s.Fn<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV);
  auto enableSurface = s.Fn<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface);
  if (enablePdev == nullptr || complete == nullptr || enableSurface == nullptr)
    return s.Fail("the driver's device functions");
  s.printerName = printerName;
  if (!OpenPrinterW(reinterpret_cast<LPWSTR>(s.printerName.data()), &s.printer, nullptr))
    return s.Fail("OpenPrinterW");
  s.devmode = devmode;
  // An empty device mode is allowed and reaches the driver as null. Any other must hold the fields
  // before dmFields, 72 bytes, which include the dmSize and dmDriverExtra that tell its real
  // length.
  if (!s.devmode.empty() && s.devmode.size() < offsetof(DEVMODEW, dmFields))
    return s.Fail("device mode size");
  auto device = std::make_unique<platform::engine::Device>();
  device->printer = s.printer;
  device->functions = s.functions;
  s.hdev = reinterpret_cast<HDEV>(platform::NewObjectHandle());
  // Registered before the driver is called, because DrvEnablePDEV receives this handle and may
  // already pass it to engine services.
  platform::engine::Register(s.hdev, std::move(device));
  auto* dm = s.devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(s.devmode.data());
  s.dhpdev = enablePdev(dm, nullptr, 0, nullptr, sizeof(GDIINFO), reinterpret_cast<ULONG*>(&s.gdiInfo),
                        sizeof(DEVINFO), &s.devInfo, s.hdev, reinterpret_cast<LPWSTR>(s.printerName.data()),
                        s.printer);
  if (s.dhpdev == nullptr) return s.Fail("DrvEnablePDEV");
  // The local pointer was moved into the registry, so the device is looked up again. Its record is
  // stored before the next driver calls, which may call back and need it.
  platform::engine::DeviceFromHandle(s.hdev)->dhpdev = s.dhpdev;
  s.steps.push_back("DrvEnablePDEV");
  complete(s.dhpdev, s.hdev);
  s.steps.push_back("DrvCompletePDEV");
  s.hsurf = enableSurface(s.dhpdev);
  if (s.hsurf == nullptr) return s.Fail("DrvEnableSurface");
  // The driver must have made the surface with the engine and associated it with this device.
  s.surface = EngLockSurface(s.hsurf);
  if (s.surface == nullptr) return s.Fail("DrvEnableSurface gave no engine surface");
  // Only the lock is given back; the pointer is kept for the later driver calls.
  EngUnlockSurface(s.surface);
  if (s.surface->hdev != s.hdev) return s.Fail("EngAssociateSurface with the device");
  return s.Done("DrvEnableSurface");
}

bool EnginePlayer::StartDoc(const std::u16string& document) {
  State& s = *state_;
  auto start = s.Fn<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
  if (s.surface == nullptr || start == nullptr) return s.Fail("StartDoc without an enabled device");
  // The structure and the driver take non-const strings, so both get this local copy instead of
  // the caller's text.
  std::u16string name = document;
  std::u16string raw = u"RAW";
  DOC_INFO_1W info{reinterpret_cast<LPWSTR>(name.data()), nullptr, reinterpret_cast<LPWSTR>(raw.data())};
  s.jobId = StartDocPrinterW(s.printer, 1, reinterpret_cast<LPBYTE>(&info));
  if (s.jobId == 0) return s.Fail("StartDocPrinterW");
  // Set as soon as the spooler has a job, so that a failing DrvStartDoc still leaves a document
  // for EndDoc to abort.
  s.inDoc = true;
  if (!start(s.surface, reinterpret_cast<LPWSTR>(name.data()), s.jobId)) return s.Fail("DrvStartDoc");
  return s.Done("DrvStartDoc job=" + std::to_string(s.jobId));
}

bool EnginePlayer::StartPage() {
  State& s = *state_;
  auto start = s.Fn<PFN_DrvStartPage>(INDEX_DrvStartPage);
  if (!s.inDoc || start == nullptr) return s.Fail("StartPage outside a document");
  if (!StartPagePrinter(s.printer)) return s.Fail("StartPagePrinter");
  // Set before the driver's call, so that EndDoc closes the spooler's page even if DrvStartPage
  // fails.
  s.inPage = true;
  if (!start(s.surface)) return s.Fail("DrvStartPage");
  return s.Done("DrvStartPage");
}

bool EnginePlayer::SendPage() {
  State& s = *state_;
  auto send = s.Fn<PFN_DrvSendPage>(INDEX_DrvSendPage);
  if (!s.inPage || send == nullptr) return s.Fail("SendPage outside a page");
  // The result is held back so that the spooler's page ends even when the driver fails.
  const BOOL sent = send(s.surface);
  s.inPage = false;
  if (!EndPagePrinter(s.printer)) return s.Fail("EndPagePrinter");
  if (!sent) return s.Fail("DrvSendPage");
  return s.Done("DrvSendPage");
}

bool EnginePlayer::EndDoc(FLONG fl) {
  State& s = *state_;
  auto end = s.Fn<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
  if (!s.inDoc || end == nullptr) return s.Fail("EndDoc outside a document");
  // A page still open here is closed at the spooler without DrvSendPage.
  if (s.inPage) {
    EndPagePrinter(s.printer);
    s.inPage = false;
  }
  // The driver ends first, while the job can still take its closing output.
  const BOOL ended = end(s.surface, fl);
  // Cleared before either result is examined, so the destructor does not end the document a second
  // time.
  s.inDoc = false;
  const BOOL closed = (fl & ED_ABORTDOC) ? AbortPrinter(s.printer) : EndDocPrinter(s.printer);
  if (!ended) return s.Fail("DrvEndDoc");
  if (!closed) return s.Fail((fl & ED_ABORTDOC) ? "AbortPrinter" : "EndDocPrinter");
  return s.Done((fl & ED_ABORTDOC) ? "DrvEndDoc abort" : "DrvEndDoc");
}

ULONG EnginePlayer::Escape(ULONG code, const std::vector<BYTE>& input, std::vector<BYTE>* output) {
  State& s = *state_;
  auto escape = s.Fn<PFN_DrvEscape>(INDEX_DrvEscape);
  if (s.surface == nullptr || escape == nullptr) {
    s.Fail("DrvEscape");
    // Zero can also be the driver's own answer; the steps tell them apart, with "DrvEscape failed"
    // here and "-> 0" there.
    return 0;
  }
  std::vector<BYTE> in = input;
  // The output vector's present size is the room the driver gets. It is not resized afterwards, so
  // the caller must size it beforehand.
  const ULONG result = escape(
      s.surface, code, static_cast<ULONG>(in.size()), in.empty() ? nullptr : in.data(),
      output ? static_cast<ULONG>(output->size()) : 0, output && !output->empty() ? output->data() : nullptr);
  s.steps.push_back("DrvEscape " + std::to_string(code) + " -> " + std::to_string(result));
  return result;
}

SURFOBJ* EnginePlayer::Surface() const {
  return state_->surface;
}
HDEV EnginePlayer::Device() const {
  return state_->hdev;
}
DHPDEV EnginePlayer::Pdev() const {
  return state_->dhpdev;
}
DWORD EnginePlayer::JobId() const {
  return state_->jobId;
}
const GDIINFO& EnginePlayer::GdiInfo() const {
  return state_->gdiInfo;
}
const DEVINFO& EnginePlayer::DevInfo() const {
  return state_->devInfo;
}
PFN EnginePlayer::Function(ULONG index) const {
  return index < state_->functions.size() ? state_->functions[index] : nullptr;
}
const std::vector<std::string>& EnginePlayer::Steps() const {
  return state_->steps;
}
const std::string& EnginePlayer::Error() const {
  return state_->error;
}

bool PlayJob(EnginePlayer& player, const JobScript& script) {
  // If the driver refused after the spooler had started the job, the document stays open until
  // EndDoc or the destructor aborts it.
  if (!player.StartDoc(script.document)) return false;
  for (std::size_t i = 0; i < script.pages.size(); ++i) {
    // Stops at the first step that fails. A page script that returns false aborts the job as well,
    // though that alone sets no error text.
    const bool drawn = player.StartPage() && script.pages[i](player) && player.SendPage();
    if (!drawn) {
      player.EndDoc(ED_ABORTDOC);
      return false;
    }
  }
  // A script without pages still starts and ends a document.
  return player.EndDoc(0);
}

}  // namespace platform::testing
