// Answers of a file dialog of any content through the check and store of the
// file buttons, with the records of the package's five file buttons, and any
// text through the placeholder expansion. Every stored text must end within
// its setting's limit, and a refused answer may change nothing.
//
// Input: a byte choosing the button record, the file-name offset and the
// extension offset (either may point past the text), then the path as UTF-16
// (little-endian), cut to the dialog's 261-character buffer.
#include <windows.h>

#include <platform/testing.h>
#include <platform/testing_shell.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dm_client.h"
#include "fuzz_linked_dm.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "page_engine/button_actions.h"
#include "settings_ids.h"

namespace {

namespace pt = platform::testing;

BOOL AcceptEvenSecond(ControlContext*, LPCWSTR pszPath, INT nNameOffset, INT nExtOffset) {
  // Reads the whole path and both offsets as a real check routine would.
  const INT length = lstrlenW(pszPath);
  if (nNameOffset > length || nExtOffset > length) std::abort();
  return (length & 1) == 0;
}

// The package's five file buttons: favourites import and export, the
// watermark picture's form file, the two colour profiles.
const FileDialogSpec kSpecs[] = {
    {4707, 4708, 1, 128, 128, 128, 4716, PG_NONE, 0, PG_NONE, PG_SHARED_FOLDER_ITEM, 4709, -1, 4711,
     &AcceptEvenSecond, 0, 0, 0, 0x0C, nullptr, nullptr},
    {4707, 4708, 1, 128, 128, 128, PG_NONE, PG_NONE, 375, PG_NONE, PG_SHARED_FOLDER_ITEM, 4710, -1, 4711, nullptr,
     0, 0, 375, 0x0C, nullptr, nullptr},
    {449, 450, 1, 8, 127, 0, 448, PG_NONE, 0, PG_NONE, 0, 726, -1, 451, nullptr, 1829, 338, 0, 0x2C, nullptr,
     nullptr},
    {467, 468, 1, 0, 0, 128, 380, 0, 0, 470, 0, 386, -1, 469, &AcceptEvenSecond, 0, 0, 1832, 0x10, nullptr, nullptr},
    {467, 468, 1, 0, 0, 128, 380, 0, 0, 470, 0, 386, -1, 469, &AcceptEvenSecond, 0, 0, 1833, 0x10, nullptr, nullptr},
};

struct World {
  ModelContext* context = nullptr;
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printer = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
};

World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});
    FUZZ_OpenDriverWorld(u"kestuifilefuzz.dll", KEST_MODEL_DIR);
    w->context = DDD_OpenModelContextFromPath(TEXT("L:\\ZQM5530P.DDD"));
    if (w->context == nullptr ||
        ITEM_BuildDefaults(w->context, w->settings.data(), w->printer.data(), TEXT("Fuzz Printer")) != 1)
      std::abort();
    return w;
  }();
  return *world;
}

// A stored text of the setting: a text that ends within nLimit characters.
bool StoredWithin(BYTE* settings, BYTE* printer, WORD wId, INT nLimit) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wId, settings, printer, &type, &size, &value) != DMA_OK || type != DMA_TYPE_TEXT || value == 0)
    return false;
  const auto* text = reinterpret_cast<LPCWSTR>(value);
  for (INT i = 0; i <= nLimit; ++i)
    if (text[i] == 0) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = TheWorld();
  if (size < 3) return 0;
  const FileDialogSpec& spec = kSpecs[data[0] % (sizeof(kSpecs) / sizeof(kSpecs[0]))];
  auto* area = static_cast<FileDialogArea*>(std::calloc(1, sizeof(FileDialogArea)));
  const std::size_t chars = std::min<std::size_t>((size - 3) / 2, PG_FILE_BUFFER_CHARS);
  std::memcpy(area->szFile, data + 3, chars * sizeof(WCHAR));
  area->request.nFileOffset = data[1];
  area->request.nFileExtension = data[2];

  // The same text as an initial folder with placeholders.
  WCHAR text[PG_FILE_BUFFER_CHARS + 1] = {};
  std::memcpy(text, area->szFile, chars * sizeof(WCHAR));
  LPWSTR expanded = nullptr;
  if (CTL_ExpandPathPlaceholder(text, &expanded)) {
    if (expanded == nullptr) std::abort();
    GlobalFree(expanded);
  } else if (expanded != nullptr) {
    std::abort();
  }

  auto* settings = static_cast<BYTE*>(std::malloc(DMA_SETTINGS_BUFFER_SIZE));
  auto* printer = static_cast<BYTE*>(std::malloc(DMA_PRINTER_SETTINGS_SIZE));
  std::memcpy(settings, w.settings.data(), DMA_SETTINGS_BUFFER_SIZE);
  std::memcpy(printer, w.printer.data(), DMA_PRINTER_SETTINGS_SIZE);
  ControlContext context{};
  context.pSettings = settings;
  context.pPrinterSettings = printer;
  context.pModel = w.context;
  context.nWindow = data[0] & 0x80 ? 17 : 36;
  const INT result = CTL_AcceptFileDialogResult(nullptr, &context, nullptr, &spec, area);
  if (result != 0 && result != 1 && result != -1) std::abort();
  // A refused answer writes nothing.
  if (result == 1 && (std::memcmp(settings, w.settings.data(), DMA_SETTINGS_BUFFER_SIZE) != 0 ||
                      std::memcmp(printer, w.printer.data(), DMA_PRINTER_SETTINGS_SIZE) != 0))
    std::abort();
  if (result == 0) {
    if (spec.wNameSettingId != 0 && !StoredWithin(settings, printer, spec.wNameSettingId, spec.nMaxNameChars))
      std::abort();
    if (spec.wJoinedSettingId != 0 && !StoredWithin(settings, printer, spec.wJoinedSettingId, spec.nMaxDirBytes))
      std::abort();
    if (spec.wPathSettingId != 0 && !StoredWithin(settings, printer, spec.wPathSettingId, spec.nMaxPathBytes))
      std::abort();
  }
  std::free(area);
  std::free(settings);
  std::free(printer);
  return 0;
}
