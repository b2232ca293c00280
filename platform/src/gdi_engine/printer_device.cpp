// A printer device's life: the printer handle, the user-interface driver's
// document events, enabling the rendering driver (DrvEnableDriver,
// DrvEnablePDEV, DrvCompletePDEV, DrvEnableSurface) and tearing it down in
// the reverse order, and the document calls in Windows' order of events,
// DDI calls and spooler calls.
#include "printer_device.h"

#include <winspool.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "../failure_injection.h"
#include "../kernel/text.h"
#include "../kernel_objects.h"
#include "engine_objects.h"

namespace platform::engine {
namespace {

// The driver files of a printer (level 2 driver information): the rendering
// driver and the user-interface driver.
bool DriverFiles(HANDLE printer, Text16* renderer, Text16* ui) {
  // The first call passes no buffer and is there for the size it puts in needed; zero means it
  // failed in some other way. Both names are copied out because the structure's string pointers
  // lead into the local buffer, which goes on return.
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return false;
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  if (info->pDriverPath == nullptr) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return false;
  }
  *renderer = info->pDriverPath;
  // With no configuration file *ui stays empty, so Create loads no user-interface driver and Event
  // answers DOCUMENTEVENT_UNSUPPORTED throughout.
  if (info->pConfigFile != nullptr) *ui = info->pConfigFile;
  return true;
}

// The printer's stored default device mode, whole; empty when it has none.
std::vector<BYTE> StoredDevMode(HANDLE printer) {
  // Asks for the size first, then for the data. The device mode lies inside the returned block, so
  // a checked copy is handed back instead of a pointer. Create takes an empty result as "no device
  // mode" and passes null on.
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  if (info->pDevMode == nullptr) return {};
  return CopyCheckedDevMode(info->pDevMode);
}

// Keeps the thread's last error across clean-up calls that may change it.
class KeepLastError {
 public:
  KeepLastError() : error_(GetLastError()) {}
  // Runs when the enclosing scope ends, after a return expression has been worked out, so failing
  // clean-up calls cannot replace the error that caused the clean-up.
  ~KeepLastError() { SetLastError(error_); }

 private:
  DWORD error_;
};

const char* EventName(int event) {
  static const char* const kNames[] = {"CREATEDCPRE", "CREATEDCPOST", "RESETDCPRE",  "RESETDCPOST", "STARTDOCPRE",
                                       "STARTPAGE",   "ENDPAGE",      "ENDDOCPRE",   "ABORTDOC",    "DELETEDC",
                                       "ESCAPE",      "ENDDOCPOST",   "STARTDOCPOST", "QUERYFILTER"};
  // Event numbers count from 1 and the table from 0: event 1 gives CREATEDCPRE, 14 gives
  // QUERYFILTER, while 0 or 15 falls back to "EVENT". The order of the names therefore has to
  // follow the numbers.
  const int n = static_cast<int>(sizeof kNames / sizeof kNames[0]);
  return event >= 1 && event <= n ? kNames[event - 1] : "EVENT";
}

// An escape's record line up to its answer: the code, the input's size and
// its bytes in hex (up to 16) or their FNV-1a hash, the output's size.
std::string EscapeHead(int code, int cbIn, const void* in, int cbOut) {
  // Code 0x11 with the two input bytes 01 FF and room for four bytes out gives "ExtEscape 0x11
  // in=2:01FF out=4". A null or empty input leaves out the part after the colon.
  char part[64];
  std::snprintf(part, sizeof part, "ExtEscape 0x%X in=%d", static_cast<unsigned>(code), cbIn);
  std::string head = part;
  const auto* bytes = static_cast<const BYTE*>(in);
  if (cbIn > 0 && bytes != nullptr) {
    if (cbIn <= 16) {
      head += ':';
      for (int i = 0; i < cbIn; ++i) {
        std::snprintf(part, sizeof part, "%02X", bytes[i]);
        head += part;
      }
    } else {
      // The unsigned 32-bit product is meant to wrap round. Hashing keeps the line short for large
      // inputs while equal inputs still give equal lines.
      std::uint32_t hash = 2166136261u;
      for (int i = 0; i < cbIn; ++i) hash = (hash ^ bytes[i]) * 16777619u;
      std::snprintf(part, sizeof part, ":fnv=%08X", static_cast<unsigned>(hash));
      head += part;
    }
  }
  std::snprintf(part, sizeof part, " out=%d", cbOut);
  return head + part;
}

}  // namespace

std::vector<BYTE> CopyCheckedDevMode(const DEVMODEW* devmode) {
  // The fixed head up to and including dmFields holds dmSize and dmDriverExtra, so it must be
  // readable before either size is used. Null is refused here too, which is how Reset turns down a
  // missing device mode.
  if (devmode == nullptr || IsBadReadPtr(devmode, offsetof(DEVMODEW, dmFields) + sizeof(DWORD))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return {};
  }
  // Older device modes end earlier; none is shorter than the form name's start.
  const std::size_t size = devmode->dmSize;
  // Both sizes are 16-bit fields added as size_t, so the sum cannot overflow. A dmSize of 220 with
  // 1000 driver bytes gives 1220 bytes to check and copy; a dmSize of 100 is refused below, as the
  // form name starts at 102.
  const std::size_t whole = size + devmode->dmDriverExtra;
  if (size < offsetof(DEVMODEW, dmFormName) || size > sizeof(DEVMODEW) || IsBadReadPtr(devmode, whole)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return {};
  }
  const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
  return std::vector<BYTE>(bytes, bytes + whole);
}

// Indents by two spaces for each event in progress, so a line noted inside one event's handling
// starts two columns in. Once the record is full, lines are only counted, and the count comes out
// as the last line of TakeRecord.
bool PrinterDevice::Note(std::string line) {
  if (record_.size() >= kMaxRecordLines) {
    ++droppedLines_;
    return false;
  }
  record_.push_back(std::string(static_cast<std::size_t>(eventDepth_) * 2, ' ') + std::move(line));
  return true;
}

std::vector<std::string> PrinterDevice::TakeRecord() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  std::vector<std::string> out;
  // The swap empties the record in the same step, and clearing the count lets Note start afresh
  // with the full allowance.
  out.swap(record_);
  if (droppedLines_ != 0) out.push_back("(" + std::to_string(droppedLines_) + " more lines not kept)");
  droppedLines_ = 0;
  return out;
}

int PrinterDevice::Event(int event, ULONG cbIn, PVOID in, ULONG cbOut, PVOID out) {
  // Callers compare the answer with DOCUMENTEVENT_FAILURE only, so a missing user-interface
  // driver, or one without the entry point, never stops a document call.
  if (documentEvent_ == nullptr) return DOCUMENTEVENT_UNSUPPORTED;
  // The DC is not there yet while it is being made.
  const HDC hdc = event == DOCUMENTEVENT_CREATEDCPRE ? nullptr : hdc_;
  // An escape's event is noted with the escape itself.
  if (event == DOCUMENTEVENT_ESCAPE) return documentEvent_(printer_, hdc, event, cbIn, in, cbOut, out);
  // The line's index is kept because the driver may raise further events before it answers, adding
  // lines after this one and perhaps moving the vector's storage. The answer is then appended to
  // the event's own line, as in "STARTPAGE -> 1". When Note kept no line there is nothing to
  // append to.
  const std::size_t line = record_.size();
  const bool noted = Note(EventName(event));
  ++eventDepth_;
  const int answer = documentEvent_(printer_, hdc, event, cbIn, in, cbOut, out);
  --eventDepth_;
  if (noted) record_[line] += " -> " + std::to_string(answer);
  return answer;
}

std::shared_ptr<PrinterDevice> PrinterDevice::Create(const Text16& printer, const DEVMODEW* devmode,
                                                     bool infoContext) {
  // The constructor is private, which rules out make_shared. An early return drops the only
  // reference, and the destructor then undoes whatever had been set up so far.
  std::shared_ptr<PrinterDevice> d(new PrinterDevice);
  d->printerName_ = printer;
  d->infoContext_ = infoContext;
  if (!OpenPrinterW(d->printerName_.data(), &d->printer_, nullptr)) {
    // The destructor closes any handle that is not null, so a failed open must leave null here.
    d->printer_ = nullptr;
    return nullptr;
  }
  Text16 rendererFile, uiFile;
  if (!DriverFiles(d->printer_, &rendererFile, &uiFile)) return nullptr;
  if (!uiFile.empty()) {
    d->ui_ = LoadLibraryW(uiFile.c_str());
    if (d->ui_ == nullptr) return nullptr;
    d->documentEvent_ = FunctionAs<DocumentEventFn>(GetProcAddress(d->ui_, "DrvDocumentEvent"));
  }
  std::vector<BYTE> chosen = devmode != nullptr ? CopyCheckedDevMode(devmode) : StoredDevMode(d->printer_);
  // The user-interface driver may hand back the device mode the device is
  // made with; it keeps that block until CREATEDCPOST.
  Text16 driverName = d->printerName_;
  DOCEVENT_CREATEDCPRE pre{driverName.data(), d->printerName_.data(),
                           chosen.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(chosen.data()),
                           infoContext ? TRUE : FALSE};
  PDEVMODEW handedOut = nullptr;
  if (d->Event(DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof handedOut, &handedOut) ==
      DOCUMENTEVENT_FAILURE) {
    // A driver can refuse without setting an error; callers are still given one to report.
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Stored before the block is checked or used, so that Created can give it back to the driver on
  // the success path and the failure path alike.
  d->createdOut_ = handedOut;
  bool ok = true;
  if (handedOut != nullptr) {
    // The device works from its own copy, since the driver's block goes back with CREATEDCPOST. A
    // block that fails the check still reaches that event through the failure path below.
    chosen = CopyCheckedDevMode(handedOut);
    ok = !chosen.empty();
  }
  // The order matters: EnablePdev calls three driver functions without testing them, relying on
  // LoadRenderer having found them in the table.
  ok = ok && d->LoadRenderer(rendererFile) && d->EnablePdev(std::move(chosen), &d->pdev_);
  if (!ok) {
    // The renderer goes first; the user-interface driver still hears that
    // no DC came of it, so it can free its block.
    KeepLastError keep;
    d->Disable();
    d->Created(nullptr);
    return nullptr;
  }
  return d;
}

bool PrinterDevice::LoadRenderer(const Text16& rendererFile) {
  renderer_ = LoadLibraryW(rendererFile.c_str());
  if (renderer_ == nullptr) return false;
  // Only a driver that declares itself a user-mode one runs in the process;
  // one without the query is taken as such.
  if (auto query = FunctionAs<PFN_DrvQueryDriverInfo>(GetProcAddress(renderer_, "DrvQueryDriverInfo"))) {
    DWORD userMode = 0, needed = 0;
    if (!query(DRVQUERY_USERMODE, &userMode, sizeof userMode, &needed) || userMode == 0) {
      SetLastError(ERROR_KM_DRIVER_BLOCKED);
      return false;
    }
  }
  auto enable = FunctionAs<PFN_DrvEnableDriver>(GetProcAddress(renderer_, "DrvEnableDriver"));
  if (enable == nullptr) return false;
  DRVENABLEDATA ded{};
  if (!enable(DDI_DRIVER_VERSION_NT5_01, sizeof ded, &ded)) return false;
  // Set straight after the driver agrees, before its table is checked, so a failure further down
  // still makes Disable call DrvDisableDriver if the table has it.
  driverEnabled_ = true;
  if (ded.c > 0 && ded.pdrvfn == nullptr) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return false;
  }
  // The driver may list its functions in any order and with gaps. Entries for indexes 0 and 4 give
  // a table of five, with 1 to 3 null, and Fn answers null for those and for anything past the
  // end. The limit on the index bounds the table at 256 entries.
  for (ULONG i = 0; i < ded.c; ++i) {
    const ULONG index = ded.pdrvfn[i].iFunc;
    if (index > 0xFF) {
      SetLastError(ERROR_BAD_DRIVER_LEVEL);
      return false;
    }
    if (functions_.size() <= index) functions_.resize(index + 1, nullptr);
    functions_[index] = ded.pdrvfn[i].pfn;
  }
  // These three are called without a test when a PDEV is made. The other driver functions are
  // looked up and tested for null where they are used.
  if (Fn<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV) == nullptr || Fn<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV) == nullptr ||
      Fn<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface) == nullptr) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return false;
  }
  return true;
}

bool PrinterDevice::EnablePdev(std::vector<BYTE> devmode, EnabledPdev* pdev) {
  // The device mode is moved into the PDEV's own record first, so the pointer given to the driver
  // stays good for as long as the PDEV does.
  pdev->devmode = std::move(devmode);
  auto device = std::make_unique<Device>();
  device->printer = printer_;
  device->functions = functions_;
  // The callback holds a bare pointer to this object, so the registration must end before the
  // object does; the destructor sees to that through Disable and DisablePdev.
  device->checkAbort = [this] { return AbortRequested(); };
  pdev->hdev = reinterpret_cast<HDEV>(platform::NewObjectHandle());
  // Registered before the driver is called, because the driver receives this handle and may use it
  // in engine calls while it is still enabling.
  Register(pdev->hdev, std::move(device));
  auto* dm = pdev->devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(pdev->devmode.data());
  // Fills in an error if the driver left none, then undoes whatever part was made. DisablePdev
  // keeps the error set here.
  const auto fail = [&] {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
    DisablePdev(pdev);
    return false;
  };
  pdev->dhpdev = Fn<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV)(
      dm, nullptr, 0, nullptr, sizeof(GDIINFO), reinterpret_cast<ULONG*>(&pdev->gdiInfo), sizeof(DEVINFO),
      &pdev->devInfo, pdev->hdev, printerName_.data(), printer_);
  if (pdev->dhpdev == nullptr) return fail();
  // The engine's device learns the driver's handle before DrvCompletePDEV and DrvEnableSurface
  // run, as either may call back into the engine.
  DeviceFromHandle(pdev->hdev)->dhpdev = pdev->dhpdev;
  Fn<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(pdev->dhpdev, pdev->hdev);
  pdev->hsurf = Fn<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(pdev->dhpdev);
  if (pdev->hsurf == nullptr) return fail();
  Surface* surface = SurfaceFromHandle(pdev->hsurf);
  if (surface == nullptr || surface->so.hdev != pdev->hdev) {
    // The driver must make its surface with the engine and associate it.
    SetLastError(ERROR_INVALID_PARAMETER);
    return fail();
  }
  pdev->surface = &surface->so;
  // Hooked reads these flags to tell which drawing calls the driver takes itself.
  pdev->hooks = surface->hooks;
  return true;
}

// Works on a half-made PDEV: each handle is tested, so only the stages that were reached are
// undone, surface first, then PDEV, then the engine's registration. Emptying the record at the end
// makes a second call do nothing.
void PrinterDevice::DisablePdev(EnabledPdev* pdev) {
  KeepLastError keep;
  if (pdev->hsurf != nullptr) {
    if (auto disable = Fn<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)) disable(pdev->dhpdev);
  }
  if (pdev->dhpdev != nullptr) {
    if (auto disable = Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) disable(pdev->dhpdev);
  }
  if (pdev->hdev != nullptr) Unregister(pdev->hdev);
  *pdev = EnabledPdev{};
}

// Can run twice, as it does when Delete is followed by the destructor. The function table points
// into the renderer's module, so it is used for the last calls, cleared, and only then is the
// library freed. The user-interface driver and the printer handle stay, since Create still raises
// CREATEDCPOST after this.
void PrinterDevice::Disable() {
  KeepLastError keep;
  FreeRealizedFonts();
  DisablePdev(&pdev_);
  if (driverEnabled_) {
    if (auto disable = Fn<PFN_DrvDisableDriver>(INDEX_DrvDisableDriver)) disable();
    driverEnabled_ = false;
  }
  functions_.clear();
  if (renderer_ != nullptr) {
    FreeLibrary(renderer_);
    renderer_ = nullptr;
  }
}

// Raises no document events; Delete does that while the DC still exists. The printer handle is
// closed last because both drivers were given it.
PrinterDevice::~PrinterDevice() {
  Disable();
  KeepLastError keep;
  if (ui_ != nullptr) FreeLibrary(ui_);
  if (printer_ != nullptr) ClosePrinter(printer_);
}

void PrinterDevice::Created(HDC hdc) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Set before the event is raised, so the driver hears of the new DC, or of null when none was
  // made.
  hdc_ = hdc;
  PDEVMODEW handedOut = createdOut_;
  // The block is the driver's to free during the event, so the pointer must not be kept past this
  // point.
  createdOut_ = nullptr;
  Event(DOCUMENTEVENT_CREATEDCPOST, sizeof handedOut, &handedOut, 0, nullptr);
}

void PrinterDevice::Delete() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The abort needs the driver and its surface still enabled, so it comes before Disable.
  // Afterwards the surface is null, which makes Reset and StartDoc refuse.
  if (inDoc_) AbortDoc();
  Event(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
  Disable();
}

bool PrinterDevice::Reset(const DEVMODEW* devmode) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // A page is drawn on one device; the new one takes over between pages.
  if (inPage_ || pdev_.surface == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::vector<BYTE> chosen = CopyCheckedDevMode(devmode);
  if (chosen.empty()) return false;
  PDEVMODEW callers = reinterpret_cast<PDEVMODEW>(chosen.data());
  PDEVMODEW handedOut = nullptr;
  if (Event(DOCUMENTEVENT_RESETDCPRE, sizeof callers, &callers, sizeof handedOut, &handedOut) ==
      DOCUMENTEVENT_FAILURE) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  bool ok = true;
  if (handedOut != nullptr) {
    chosen = CopyCheckedDevMode(handedOut);
    ok = !chosen.empty();
  }
  // The new PDEV is built beside the old one, so both are enabled for a while and a failure leaves
  // the old one untouched. EnabledPdev has no destructor that frees its handles; each path must
  // disable or move it explicitly.
  EnabledPdev fresh;
  ok = ok && EnablePdev(std::move(chosen), &fresh);
  if (ok) {
    // The driver carries its document state over to the new PDEV.
    auto reset = Fn<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
    // DrvResetPDEV is optional, and a driver without it simply gets no hand-over. When it refuses,
    // only the new PDEV is undone.
    if (reset != nullptr && !reset(pdev_.dhpdev, fresh.dhpdev)) {
      if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
      DisablePdev(&fresh);
      ok = false;
    }
  }
  if (ok) {
    // The old PDEV can go only now, as DrvResetPDEV had to read its state.
    DisablePdev(&pdev_);
    pdev_ = std::move(fresh);
    infoContext_ = false;
  }
  // The user-interface driver frees its block whatever came of it.
  KeepLastError keep;
  Event(DOCUMENTEVENT_RESETDCPOST, sizeof handedOut, &handedOut, 0, nullptr);
  return ok;
}

void PrinterDevice::SetAbortProc(ABORTPROC proc) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  abortProc_ = proc;
}

bool PrinterDevice::AbortRequested() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (aborted_) return true;
  // The answer sticks: once the procedure has returned FALSE it is not asked again, and StartDoc
  // clears the flag for the next job. Outside a document it is not asked at all. The driver can
  // get here through checkAbort in the middle of a call such as DrvSendPage, which the recursive
  // lock allows on the same thread.
  if (abortProc_ != nullptr && inDoc_ && !abortProc_(hdc_, 0)) aborted_ = true;
  return aborted_;
}

int PrinterDevice::StartDoc(const Text16& document, const Text16& output, const Text16& datatype) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto start = Fn<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
  if (inDoc_ || infoContext_ || pdev_.surface == nullptr || start == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // The event sees the application's document information by reference.
  Text16 name = document, file = output, type = datatype;
  // An empty output or datatype is passed as null, so it reads as "not given" and not as an empty
  // name.
  DOCINFOW info{sizeof(DOCINFOW), name.c_str(), file.empty() ? nullptr : file.c_str(),
                type.empty() ? nullptr : type.c_str(), 0};
  DOCINFOW* infoPointer = &info;
  if (Event(DOCUMENTEVENT_STARTDOCPRE, sizeof infoPointer, &infoPointer, 0, nullptr) == DOCUMENTEVENT_FAILURE) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_CANCELLED);
    return SP_ERROR;
  }
  DOC_INFO_1W job{name.data(), file.empty() ? nullptr : file.data(), type.empty() ? nullptr : type.data()};
  // The spooler's job comes before DrvStartDoc because the driver is told the job's number.
  const DWORD jobId = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&job));
  if (jobId == 0) return SP_ERROR;
  jobId_ = jobId;
  // Both flags are set before the driver starts: the abort procedure is then consulted if the
  // driver asks during DrvStartDoc, and a stop from an earlier job does not carry over.
  inDoc_ = true;
  aborted_ = false;
  // A driver that refuses has no document to end, so the spooler's job is dropped directly and not
  // through AbortDoc, which would call DrvEndDoc.
  if (!start(pdev_.surface, name.data(), jobId)) {
    KeepLastError keep;
    AbortPrinter(printer_);
    inDoc_ = false;
    return SP_ERROR;
  }
  DWORD id = jobId;
  // By now the driver has started its document, so a refusal needs the full AbortDoc.
  if (Event(DOCUMENTEVENT_STARTDOCPOST, sizeof id, &id, 0, nullptr) == DOCUMENTEVENT_FAILURE) {
    KeepLastError keep;
    AbortDoc();
    return SP_ERROR;
  }
  return static_cast<int>(jobId);
}

int PrinterDevice::StartPage() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto start = Fn<PFN_DrvStartPage>(INDEX_DrvStartPage);
  if (!inDoc_ || inPage_ || start == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // A refusal here leaves the document open with no page begun; the failure of DrvStartPage below
  // aborts the whole job.
  if (Event(DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr) == DOCUMENTEVENT_FAILURE) return SP_ERROR;
  if (!StartPagePrinter(printer_)) return SP_ERROR;
  inPage_ = true;
  if (!start(pdev_.surface)) {
    KeepLastError keep;
    AbortDoc();
    return SP_ERROR;
  }
  return 1;
}

int PrinterDevice::EndPage() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto send = Fn<PFN_DrvSendPage>(INDEX_DrvSendPage);
  if (!inPage_ || send == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  if (Event(DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr) == DOCUMENTEVENT_FAILURE) return SP_ERROR;
  const BOOL sent = send(pdev_.surface);
  // The page counts as over whether or not it was sent, and EndPagePrinter still runs after a
  // failed send to match the earlier StartPagePrinter.
  inPage_ = false;
  const BOOL ejected = EndPagePrinter(printer_);
  if (!sent || !ejected) {
    // A page the driver could not send ends the job, as Windows aborts it.
    KeepLastError keep;
    AbortDoc();
    return SP_ERROR;
  }
  if (AbortRequested()) {
    AbortDoc();
    // Set after AbortDoc, whose driver and spooler calls may change the last error.
    SetLastError(ERROR_PRINT_CANCELLED);
    return SP_APPABORT;
  }
  return 1;
}

int PrinterDevice::EndDoc() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto end = Fn<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
  if (!inDoc_ || end == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // Closes a page the application left open. The test is for zero or less because EndPage can
  // answer SP_APPABORT as well as SP_ERROR, both negative.
  if (inPage_ && EndPage() <= 0) return SP_ERROR;
  if (Event(DOCUMENTEVENT_ENDDOCPRE, 0, nullptr, 0, nullptr) == DOCUMENTEVENT_FAILURE) {
    KeepLastError keep;
    AbortDoc();
    return SP_ERROR;
  }
  const BOOL ended = end(pdev_.surface, 0);
  inDoc_ = false;
  // If the driver fails to finish, the spooler's job is thrown away and not printed in part.
  // ENDDOCPOST follows in either case, and success needs both steps.
  const BOOL closed = ended ? EndDocPrinter(printer_) : AbortPrinter(printer_);
  Event(DOCUMENTEVENT_ENDDOCPOST, 0, nullptr, 0, nullptr);
  return ended && closed ? 1 : SP_ERROR;
}

int PrinterDevice::AbortDoc() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto end = Fn<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
  if (!inDoc_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  Event(DOCUMENTEVENT_ABORTDOC, 0, nullptr, 0, nullptr);
  // Unlike EndDoc, this goes on without DrvEndDoc, so a job can be dropped even when the driver
  // lacks it. ED_ABORTDOC tells the driver this is no normal end, for which EndDoc passes 0.
  if (end != nullptr) end(pdev_.surface, ED_ABORTDOC);
  inPage_ = false;
  inDoc_ = false;
  return AbortPrinter(printer_) ? 1 : SP_ERROR;
}

int PrinterDevice::Escape(int code, int cbIn, const void* in, int cbOut, void* out) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  DOCEVENT_ESCAPE escape{code, cbIn, const_cast<void*>(in)};
  // Built before the event and the driver see the input, so the record shows the bytes as the
  // caller passed them.
  const std::string head = EscapeHead(code, cbIn, in, cbOut);
  if (Event(DOCUMENTEVENT_ESCAPE, sizeof escape, &escape, static_cast<ULONG>(cbOut), out) ==
      DOCUMENTEVENT_FAILURE) {
    Note(std::string(head) + " refused by the event");
    // The answers differ by cause: -1 when the event refuses, 0 when there is no driver function
    // or surface to take the escape, otherwise the driver's own value. No open document is needed.
    return -1;
  }
  auto drvEscape = Fn<PFN_DrvEscape>(INDEX_DrvEscape);
  if (drvEscape == nullptr || pdev_.surface == nullptr) {
    Note(std::string(head) + " no driver");
    return 0;
  }
  const int answer = static_cast<int>(drvEscape(pdev_.surface, static_cast<ULONG>(code), static_cast<ULONG>(cbIn),
                                                const_cast<void*>(in), static_cast<ULONG>(cbOut), out));
  Note(std::string(head) + " -> " + std::to_string(answer));
  return answer;
}

}  // namespace platform::engine
