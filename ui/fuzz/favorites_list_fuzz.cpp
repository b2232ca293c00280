// Random favourites stores through the list's start-up: "UserIndex",
// "SelPosition", "DriverVersion" and the slots' values as the input makes
// them (favorites_list_fuzz_input.h), over a model with four built-ins. Every
// input ends with no more entries than slots, each name terminated, and
// nothing left allocated or open once the state is freed.
#include <windows.h>
#include <winspool.h>

#include <platform/testing.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "favorites/favorites.h"
#include "favorites_list_fuzz_input.h"
#include "fuzz_linked_dm.h"
#include "item_values.h"
#include "model_db/model_db.h"
#include "page_engine/keyed_list.h"
#include "settings_ids.h"
#include "stores/user_store.h"

namespace {

namespace pt = platform::testing;

constexpr WCHAR kPrinter[] = TEXT("Fuzz Printer");

// The printer handle and model context are opened once and stay open for the whole process, so
// each input finds them already there. The two buffers keep the model's defaults, which a run
// copies rather than hands over.
struct World {
  HANDLE printer = nullptr;
  ModelContext* model = nullptr;
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE);
  std::vector<BYTE> printerSettings = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE);
};

World& TheWorld() {
  static World world = [] {
    World made;
    FUZZ_OpenDriverWorld(u"kestuifuzz.dll", KEST_FAVORITES_MODEL_DIR);
    pt::ConfigureSpooler(pt::OnePrinterWorld(kPrinter, TEXT("Fuzz Driver"), TEXT("L:\\FAVMODEL.DDD")));
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &made.printer, &access)) std::abort();
    made.model = DDD_OpenModelContext(made.printer);
    if (made.model == nullptr ||
        ITEM_BuildDefaults(made.model, made.settings.data(), made.printerSettings.data(), kPrinter) == 0)
      std::abort();
    return made;
  }();
  return world;
}

// Slot 0 stands for the "Favorite" key itself, where the index, position and version lie; other
// slots get their own subkey. The number is padded to at least two digits: slot 5 gives
// "Favorite\UserSel05", slot 255 "Favorite\UserSel255", whose 19 characters fit the 40-character
// buffer.
void WriteValue(World& world, std::uint8_t slot, LPCWSTR name, DWORD type, const BYTE* data, DWORD cb) {
  WCHAR key[40];
  wsprintfW(key, TEXT("Favorite\\UserSel%02u"), static_cast<UINT>(slot));
  USTORE_WriteUserValue(world.printer, world.model, data, cb, type, slot == 0 ? TEXT("Favorite") : key, name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > 4096) return 0;
  World& world = TheWorld();
  // Values written for the previous input would otherwise still be there, and a result would
  // depend on the order of inputs.
  pt::ResetRegistry();
  // A record needs its three header bytes; one or two bytes left at the end are ignored.
  for (size_t at = 0; at + 3 <= size;) {
    const std::uint8_t kind = bytes[at] % FAVFUZZ_KINDS;
    const std::uint8_t slot = bytes[at + 1];
    size_t length = bytes[at + 2];
    at += 3;
    // A record cut short by the end of the input keeps what is there: with 10 bytes in all, a
    // first record claiming 255 gets 7.
    if (length > size - at) length = size - at;
    const BYTE* data = bytes + at;
    const DWORD cb = static_cast<DWORD>(length);
    at += length;
    switch (kind) {
      case FAVFUZZ_USER_INDEX:
        WriteValue(world, 0, TEXT("UserIndex"), REG_BINARY, data, cb);
        break;
      case FAVFUZZ_SEL_POSITION:
        WriteValue(world, 0, TEXT("SelPosition"), REG_BINARY, data, cb);
        break;
      case FAVFUZZ_DRIVER_VERSION:
        WriteValue(world, 0, TEXT("DriverVersion"), REG_BINARY, data, cb);
        break;
      case FAVFUZZ_NAME:
        WriteValue(world, slot, TEXT("Name"), REG_SZ, data, cb);
        break;
      case FAVFUZZ_COMMENT:
        WriteValue(world, slot, TEXT("Comment"), REG_SZ, data, cb);
        break;
      case FAVFUZZ_FLAG:
        WriteValue(world, slot, TEXT("Flag"), REG_DWORD, data, cb);
        break;
      // The record's own bytes are skipped here: its length byte allows 255 at most, and the value
      // comes from the prepared defaults instead.
      case FAVFUZZ_WHOLE_DEVMODE:
        WriteValue(world, slot, TEXT("DEVMODE"), REG_BINARY, world.settings.data(), DMA_SETTINGS_BUFFER_SIZE);
        break;
      // The modulo leaves 0 to 7, so only FAVFUZZ_RAW_DEVMODE arrives here.
      default:
        WriteValue(world, slot, TEXT("DEVMODE"), REG_BINARY, data, cb);
        break;
    }
  }
  // Fresh copies keep changes made by the start-up out of later inputs. They are made before the
  // heap baseline and outlive the final check, so they cannot tip the comparison.
  std::vector<BYTE> settings = world.settings;
  std::vector<BYTE> printerSettings = world.printerSettings;
  SheetState state{};
  state.hPrinter = world.printer;
  state.pModelContext = world.model;
  const std::size_t blocks = pt::LiveHeapBlockCount();
  const std::size_t keys = pt::OpenRegistryKeyCount();
  if (!FAV_CreateState(&state)) std::abort();
  FAV_InitFavoriteList(&state, settings.data(), printerSettings.data());
  const FavoritesState* favorites = FAV_GetState(&state);
  const INT count = PG_GetListCount(favorites->pEntries);
  if (count > favorites->nSlotCount) std::abort();
  for (INT i = 0; i < count; ++i) {
    const auto* entry = static_cast<const FavoriteEntry*>(PG_GetListDataAt(favorites->pEntries, i));
    if (entry == nullptr || entry->pszComment == nullptr) std::abort();
    bool terminated = false;
    // The loop stays within the array, so a name without a terminator is caught without reading
    // past it.
    for (WCHAR c : entry->szName) terminated = terminated || c == 0;
    if (!terminated) std::abort();
  }
  FAV_FreeState(&state);
  // The entries checked above belong to the state, so the counts are compared only after it is
  // freed.
  if (pt::LiveHeapBlockCount() != blocks || pt::OpenRegistryKeyCount() != keys) std::abort();
  return 0;
}
