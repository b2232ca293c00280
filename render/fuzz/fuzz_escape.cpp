// DrvEscape's body under libFuzzer: escapes of any code, sizes and contents
// sent to a record enabled on the default model, in one of four job states,
// through a real document on the simulated spooler. Every buffer is a heap
// block of exactly its size, so a read or write past one is caught.
//
// Input: byte 0 picks the state (0 enabled only, 1 document set up, 2 page
// open in a begun job, 3 begun job between pages); then escapes, each a u16
// code (below 0x100: an index into the codes the renderer answers), a u16
// input size, a u16 output size and the input's bytes (what is left when
// fewer remain). A 0x5024 block of at least 18 bytes gets the list signature,
// and when its first byte is even a count that matches its length (the block
// cut to that length), so that kept lists reach the cover layout.
#include <windows.h>

#include <platform/testing.h>
#include <winddi.h>
#include <winspool.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "device_record.h"
#include "entry/driver_entry.h"
#include "entry/escape.h"
#include "fuzz_linked_dm.h"
#include "job/fax_cover.h"
#include "job/job_sequence.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "settings/event_settings_block.h"

namespace {

namespace pt = platform::testing;

constexpr const WCHAR* kEscFuzzPrinter = TEXT("Escape Fuzz");
constexpr ULONG kEscFuzzCodes[] = {
    ESC_QUERYESCSUPPORT, ESC_SETCOPYCOUNT, ESC_GETTECHNOLOGY, 0x5001, 0x5002, 0x5003, 0x5004, 0x5005, 0x5006,
    0x5007, 0x5008, 0x5009, 0x500A, 0x500B, 0x5010, 0x5020, 0x5021, 0x5023, 0x5024, 0x5025, 0x5028, 0x5029,
    0x502A, 0x502B, 0x502C, 0x502D, 0x502E, 0x502F, 0x5030, 0x5031, 0x5100, 4209, 4210, 4211, 4212, 4216};
constexpr std::size_t kEscFuzzOutputMax = 70000;
// The JPEG total length is capped: an image dropped at the page end is
// filled up to its announced length.
constexpr DWORD kEscFuzzJpegTotalMax = 1 << 20;

struct EscFuzzWorld {
  HANDLE printer = nullptr;
  std::vector<BYTE> block;
};

EscFuzzWorld& EscFuzzFixture() {
  static EscFuzzWorld world = [] {
    EscFuzzWorld made;
    pt::MapDrive('F', KEST_ESCAPE_FUZZ_MODEL_DIR);
    // The resource file beside the data manager: the document set-up reads it.
    pt::SetLibraryDirectory(KEST_ESCAPE_FUZZ_MODEL_DIR);
    pt::ConfigureSpooler(pt::OnePrinterWorld(kEscFuzzPrinter, TEXT("Escape Fuzz Driver"), TEXT("F:\\ZQM5530P.DDD")));
    if (!OpenPrinterW(const_cast<LPWSTR>(kEscFuzzPrinter), &made.printer, nullptr)) std::abort();
    FUZZ_LoadLinkedDataManager(u"kestescapefuzz.dll");
    ModelContext* context = DDD_OpenModelContextFromPath(TEXT("F:\\ZQM5530P.DDD"));
    if (context == nullptr) std::abort();
    kest_test::EventSettingsSpec spec;
    // The usual monochrome A4 page of the job tests, with the first device font.
    spec.overrides = {{7, 1},   {8, 9},   {20, 600},   {15, 2},  {11, 100}, {384, 1},
                      {385, 120}, {270, 1}, {295, 1}, {16, 1}, {265, 7}, {21, 600}};
    spec.texts = {{19, TEXT("A4")}};
    spec.printerName = kEscFuzzPrinter;
    made.block = kest_test::BuildEventSettingsBlock(context, spec);
    DDD_CloseModelContext(context);
    if (made.block.size() != PDEV_EVENT_BLOCK_SIZE) std::abort();
    return made;
  }();
  return world;
}

// Every recipient of a kept list laid out and measured as its cover would be.
void EscFuzzFaxLayout(DeviceRecord* pdev) {
  FaxCoverSettings cover{};
  FaxDialSettings dial{};
  FAX_GetCoverSettings(pdev, &cover);
  FAX_GetDialSettings(pdev, &dial);
  const WORD count = FAX_GetRecipientCount(pdev);
  for (WORD i = 0; i <= count; ++i) {
    FaxRecipientRecord recipient{};
    if (FAX_GetRecipient(pdev, i, &recipient) != 0) {
      if (i < count) std::abort();
      continue;
    }
    cover.wCoverType = i & 1;
    FaxTextItem items[FAX_MAX_ITEMS];
    const INT placed = FAX_LayoutCoverText(&recipient, &cover, &dial, items);
    if (placed < 0 || placed > FAX_MAX_ITEMS || FAX_MeasureCoverText(&recipient, &cover, &dial) < 0) std::abort();
  }
}

void EscFuzzOne(DeviceRecord* pdev, ULONG code, const std::uint8_t* bytes, std::size_t cjIn, std::size_t cjOut) {
  std::unique_ptr<BYTE[]> in(cjIn != 0 ? new BYTE[cjIn] : nullptr);
  if (cjIn != 0) std::memcpy(in.get(), bytes, cjIn);
  if (code == 4210 && cjIn >= 16 && LE_ReadDword(in.get() + 12) > kEscFuzzJpegTotalMax)
    LE_WriteDword(in.get() + 12, kEscFuzzJpegTotalMax);
  if (code == DRVESC_SET_FAX_DATA && cjIn >= sizeof(FaxListHeader::szSignature) + sizeof(WORD)) {
    const char16_t signature[] = u"QRLN001";
    std::memcpy(in.get(), signature, sizeof signature);
    if ((bytes[0] & 1) == 0 && cjIn >= FAXR_HEADER_SIZE) {
      const DWORD count = static_cast<DWORD>((cjIn - FAXR_HEADER_SIZE) / FAXR_ENTRY_SIZE);
      LE_WriteWord(in.get() + offsetof(FaxListHeader, wCount), static_cast<WORD>(count));
      cjIn = FAXR_ListSize(count);
    }
  }
  std::unique_ptr<BYTE[]> out(cjOut != 0 ? new BYTE[cjOut] : nullptr);
  if (cjOut != 0) std::memset(out.get(), 0xA5, cjOut);
  PDEV_Escape(pdev, code, static_cast<ULONG>(cjIn), in.get(), static_cast<ULONG>(cjOut), out.get());
  if (code == DRVESC_SET_FAX_DATA) EscFuzzFaxLayout(pdev);
}

}  // namespace

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EscFuzzWorld& world = EscFuzzFixture();
  if (size < 1) return 0;
  static int fakeDevice;
  GDIINFO gdi{};
  DEVINFO dev{};
  std::vector<BYTE> block = world.block;
  DeviceRecord* pdev = PDEV_Enable(reinterpret_cast<DEVMODEW*>(block.data()), 0, nullptr, sizeof gdi,
                                   reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev,
                                   reinterpret_cast<HDEV>(&fakeDevice), world.printer);
  if (pdev == nullptr) std::abort();
  const BYTE state = data[0] & 3;
  DWORD jobId = 0;
  bool pageOpen = false;
  if (state >= 1) {
    WCHAR name[] = TEXT("Fuzz");
    WCHAR raw[] = TEXT("RAW");
    DOC_INFO_1W info{name, nullptr, raw};
    jobId = StartDocPrinterW(world.printer, 1, reinterpret_cast<LPBYTE>(&info));
    if (jobId == 0) std::abort();
    if (!PDEV_StartDoc(pdev, name, jobId)) std::abort();
  }
  if (state >= 2) {
    if (!StartPagePrinter(world.printer) || !PDEV_StartPage(pdev)) std::abort();
    pageOpen = true;
    RJOB_EnsurePageStarted(pdev);
  }
  if (state == 3) {
    PDEV_SendPage(pdev);
    EndPagePrinter(world.printer);
    pageOpen = false;
  }
  for (std::size_t at = 1; at + 6 <= size;) {
    const WORD selector = LE_ReadWord(data + at);
    const ULONG code = selector < 0x100 ? kEscFuzzCodes[selector % std::size(kEscFuzzCodes)] : selector;
    std::size_t cjIn = LE_ReadWord(data + at + 2);
    const std::size_t cjOut = std::min<std::size_t>(LE_ReadWord(data + at + 4), kEscFuzzOutputMax);
    at += 6;
    cjIn = std::min(cjIn, size - at);
    EscFuzzOne(pdev, code, data + at, cjIn, cjOut);
    at += cjIn;
  }
  if (pageOpen) {
    PDEV_SendPage(pdev);
    EndPagePrinter(world.printer);
  }
  if (state >= 1) {
    PDEV_EndDoc(pdev, ED_ABORTDOC);
    AbortPrinter(world.printer);
    SetJobW(world.printer, jobId, 0, nullptr, JOB_CONTROL_DELETE);
  }
  PDEV_Disable(pdev);
  return 0;
}
