// Arbitrary bytes as the model database of a page's pictures: the image
// records of the installed-options pictures (both pages), the model picture
// and the product image, chosen for the fixture model's default settings. Seeds are the
// picture fixture model and its variants, so that mutations land in image
// records, their conditions and data records. Every chooser must answer a
// status and hand out a layer list only with status 0; nothing may be read
// outside a record and nothing may leak.
#include <windows.h>
#include <winspool.h>

#include <platform/testing.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_linked_dm.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "picture_page.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

namespace pt = platform::testing;

struct World {
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printerSettings = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
};

// The real data manager with the picture fixture model's defaults; that
// model's companion lies beside the input.
World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    pt::ResetFileSystem();
    pt::ResetRegistry();
    pt::SetDriverDirectory(TEXT("C:\\Drivers\\"));
    pt::SetLibraryDirectory(KEST_MODEL_DIR);
    pt::MapDrive('L', KEST_PICTURE_SEEDS);
    FUZZ_LoadLinkedDataManager(u"kestuipicturefuzz.dll");
    pt::ConfigureSpooler(pt::OnePrinterWorld(TEXT("Default"), TEXT("Fuzz Driver"), TEXT("L:\\PICTFUZZ.DDD")));
    HANDLE defaults = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(TEXT("Default")), &defaults, nullptr)) std::abort();
    ModelContext* model = DDD_OpenModelContext(defaults);
    if (model == nullptr ||
        ITEM_BuildDefaults(model, w->settings.data(), w->printerSettings.data(), TEXT("Fuzz")) != 1)
      std::abort();
    DDD_CloseModelContext(model);
    ClosePrinter(defaults);
    for (LPCWSTR name : {TEXT("PICTFUZZ.DAT"), TEXT("PICTFZBD.DAT")}) {
      const std::basic_string<WCHAR> from = std::basic_string<WCHAR>(TEXT("L:\\")) + name;
      const std::basic_string<WCHAR> to = std::basic_string<WCHAR>(TEXT("C:\\")) + name;
      std::filesystem::copy_file(pt::LinuxPathOf(from.c_str()), pt::LinuxPathOf(to.c_str()),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    return w;
  }();
  return *world;
}

void Check(bool fHolds) {
  if (!fHolds) std::abort();
}

// One chooser: a status of the engine's, a list only with status 0, and
// every GDI object it made freed with the list and the palette. Its memory
// is counted over the whole input: the database's string buffers grow as
// records need them and go with the model context.
void Choose(ILL_PictureChooser pfnChooser, HWND hwndPage, INT nControlId) {
  const std::size_t gdi = pt::LiveGdiObjectCount();
  PictureLayer* layers = nullptr;
  HPALETTE palette = nullptr;
  const WORD status = pfnChooser(UTIL_ResourceModule(), hwndPage, nControlId, &layers, &palette);
  Check(status <= ILL_STATUS_FAILED);
  Check((status == ILL_STATUS_OK) == (layers != nullptr));
  if (palette != nullptr) DeleteObject(palette);
  if (layers != nullptr) ILL_FreeGdiObjects(layers);
  Check(pt::LiveGdiObjectCount() == gdi);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = TheWorld();
  const std::size_t heap = pt::LiveHeapBlockCount();
  static const std::string path = pt::LinuxPathOf(TEXT("C:\\FUZZ.DDD"));
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ModelContext* context = DDD_OpenModelContextFromPath(TEXT("C:\\FUZZ.DDD"));
  if (context == nullptr) return 0;
  picture_page::PicturePage page;
  if (picture_page::OpenPicturePage(&page, context, w.settings.data(), w.printerSettings.data())) {
    Choose(&ILL_ChooseOptionsPicture, page.page, ILL_OPTIONS_PICTURE_CONTROL);
    Choose(&ILL_ChooseOptionsPicture, page.page, ILL_MAIN_OPTIONS_PICTURE_CONTROL);
    Choose(&ILL_ChooseModelPicture, page.page, ILL_MODEL_PICTURE_CONTROL);
    // The product image has no control of its own on this page.
    Choose(&ILL_ChooseModelImagePicture, page.page, ILL_MODEL_PICTURE_CONTROL);
    picture_page::ClosePicturePage(&page);
  }
  DDD_CloseModelContext(context);
  Check(pt::LiveHeapBlockCount() == heap);
  return 0;
}
