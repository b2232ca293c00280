// Favourites files of any content through the import, on a printer of the
// package's default model whose slot 1 holds the model's defaults and whose
// manage list uses slots 1 and 3. The file is read only through the profile
// functions and the new settings lie in a block of exactly the settings
// buffer's size, so any read or write past them stops the run (ASan). A
// refused file must leave the registry exactly as it was; an accepted one
// goes to slot 2 with a name, and the index is never written.
//
// Input: the file's bytes, as they lie on the disk.
#include <windows.h>

#include <platform/testing.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "favorites/favorites_file.h"
#include "fuzz_linked_dm.h"
#include "item_table.h"
#include "manage_window.h"
#include "model_db/model_db.h"
#include "settings_ids.h"
#include "stores/user_store.h"

namespace {

namespace pt = platform::testing;

constexpr WCHAR kPrinter[] = TEXT("Fuzz Printer");
constexpr WCHAR kFile[] = TEXT("C:\\fuzz.kfv");
constexpr INT kSlotCount = 28;

struct World {
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printerSettings = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  HANDLE printer = nullptr;
  ModelContext* context = nullptr;
  manage_window::ManageWindow manage;
};

World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    FUZZ_OpenDriverWorld(u"kestuifavfuzz.dll", KEST_MODEL_DIR);
    pt::SpoolerDescription spooler = pt::OnePrinterWorld(kPrinter, TEXT("Fuzz Driver"), TEXT("L:\\ZQM5530P.DDD"));
    pt::ConfigureSpooler(spooler);
    // The per-user store keeps the printer's identifier in its data.
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &w->printer, &access)) std::abort();
    w->context = DDD_OpenModelContext(w->printer);
    const DWORD builtIn = 0;
    if (w->context == nullptr) std::abort();
    if (ITEM_BuildDefaults(w->context, w->settings.data(), w->printerSettings.data(), kPrinter) != 1) std::abort();
    if (!USTORE_WriteFavorite(w->printer, w->context, 1, w->settings.data(), TEXT("Standard"), TEXT(""), &builtIn))
      std::abort();
    if (!manage_window::Open(&w->manage, w->printer, w->context, w->settings.data(), w->printerSettings.data(),
                             w->settings.data(), kSlotCount))
      std::abort();
    manage_window::AddLine(&w->manage, TEXT("Standard"), 1, 0);
    manage_window::AddLine(&w->manage, TEXT("Mine"), 3, 1);
    return w;
  }();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  World& w = TheWorld();
  HANDLE file = CreateFileW(kFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) std::abort();
  DWORD written = 0;
  if (size > 0 && !WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr)) std::abort();
  CloseHandle(file);

  const std::string before = pt::SnapshotRegistry();
  auto* settings = static_cast<BYTE*>(std::malloc(DMA_SETTINGS_BUFFER_SIZE));
  if (settings == nullptr) std::abort();
  WCHAR name[FAV_NAME_CHARS + 1];
  name[FAV_NAME_CHARS] = 0x5A5A;  // the import writes at most 33 characters
  LPWSTR comment = nullptr;
  WORD slot = 0;
  const BOOL ok = FAV_ImportFavorite(w.manage.window, kFile, settings, name, &comment, &slot);
  std::free(settings);
  if (name[FAV_NAME_CHARS] != 0x5A5A) std::abort();
  if (!ok) {
    if (comment != nullptr || pt::SnapshotRegistry() != before) std::abort();
    return 0;
  }
  if (slot != 2 || name[0] == 0 || comment == nullptr) std::abort();
  GlobalFree(comment);
  WORD index[kSlotCount] = {};
  if (USTORE_ReadFavoriteIndex(w.printer, w.context, index, kSlotCount)) std::abort();  // never written
  // The next input starts from the same store.
  USTORE_DeleteFavoriteMargins(w.printer, w.context, 2);
  USTORE_DeleteUserSubkey(w.printer, w.context, TEXT("Favorite\\UserSel02"));
  if (pt::SnapshotRegistry() != before) std::abort();
  return 0;
}
