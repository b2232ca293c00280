// Random watermark settings through a paint of the preview into a memory
// DC: texts, angles, sizes, widths, frames, positions, repeat, scale and
// resolution, and a fixture bitmap. Every paint ends (a tile under a pixel,
// a resolution of 0 and an angle without a box draw nothing), and leaves no
// memory block and no GDI object behind.
#include <windows.h>

#include <platform/testing.h>
#include <platform/testing_pixels.h>
#include <platform/testing_shell.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bmp_builder.h"
#include "dm_client.h"
#include "fuzz_linked_dm.h"
#include "item_table.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "settings_ids.h"
#include "watermark_fuzz_input.h"
#include "watermarks/stamp_sync.h"
#include "watermarks/watermark_preview.h"

namespace {

namespace pt = platform::testing;

// TheWorld writes this file once, and inputs with the bitmap switch name it as their bitmap path.
constexpr WCHAR kFixtureBitmap[] = TEXT("C:\\fuzz.bmp");
constexpr WORD kSetOrientation = 7;
constexpr WORD kSetResolution = 20;
constexpr WORD kSetColourMode = 270;
constexpr LONG kClientWidth = 180;
constexpr LONG kClientHeight = 200;

// One document lasts for the whole run and is not reset between inputs. What an input writes stays
// until a later one overwrites it, so a paint is reached only after every setting the input covers
// has been written anew.
struct World {
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printerSettings = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  SheetState state{};
  HDC dc = nullptr;
};

// Built on the first call and never freed. The fuzz entry calls it before taking its heap and GDI
// counts, so these lasting objects are part of the baseline and don't look like leaks.
World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    FUZZ_OpenDriverWorld(u"kestuiwmfuzz.dll", KEST_MODEL_DIR, true);
    w->state.pModelContext = DDD_OpenModelContextFromPath(TEXT("L:\\ZQM5530P.DDD"));
    if (w->state.pModelContext == nullptr ||
        ITEM_BuildDefaults(w->state.pModelContext, w->settings.data(), w->printerSettings.data(),
                           TEXT("Fuzz Printer")) == 0)
      std::abort();
    // A 40 x 20 bitmap of two colours.
    bmp_builder::BmpSpec spec;
    spec.width = 40;
    spec.height = 20;
    // A row of 40 pixels at three bytes each takes 120 bytes, already a multiple of four, so no
    // row padding is needed; 20 rows make 2,400 bytes.
    spec.pixels.assign(120 * 20, 0x80);
    const std::vector<BYTE> file = bmp_builder::BuildBmp(spec);
    HANDLE handle = CreateFileW(kFixtureBitmap, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    if (handle == INVALID_HANDLE_VALUE || !WriteFile(handle, file.data(), static_cast<DWORD>(file.size()), &written,
                                                     nullptr))
      std::abort();
    // This handle shares nothing, so as long as it stayed open, another open of the fixture, such
    // as the one in STAMP_LoadBitmapFile, would fail.
    CloseHandle(handle);
    // A missing file's box is answered and the paint goes on.
    pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});
    HDC screen = GetDC(nullptr);
    w->dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC because a new memory DC holds a 1 x 1 monochrome
    // bitmap, and one compatible with that would be monochrome too.
    SelectObject(w->dc, CreateCompatibleBitmap(screen, kClientWidth, kClientHeight));
    ReleaseDC(nullptr, screen);
    return w;
  }();
  return *world;
}

// The read serves only to learn the setting's type and size, which the write hands back unchanged;
// the current value is dropped. False if either call fails.
bool PutNumber(World& world, WORD wId, DWORD value) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR current = 0;
  if (DMAC_GetValue(wId, world.settings.data(), world.printerSettings.data(), &type, &size, &current) != DMA_OK)
    return false;
  return DMAC_SetValue(wId, world.settings.data(), world.printerSettings.data(), type, size, &value) == DMA_OK;
}

// The size counts bytes with the closing zero: "Fuzz" gives (4 + 1) x 2 = 10. The setter gets the
// address of the pointer, not the text itself.
bool PutText(World& world, WORD wId, LPCWSTR text) {
  const INT size = (lstrlenW(text) + 1) * static_cast<INT>(sizeof(WCHAR));
  return DMAC_SetValue(wId, world.settings.data(), world.printerSettings.data(), DMA_TYPE_TEXT, size, &text) ==
         DMA_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < WMFUZZ_PREVIEW_FIXED_BYTES) return 0;
  World& world = TheWorld();
  const BYTE switches = bytes[0];
  // One element more than the longest text, all zero, so 64 characters still end in a zero.
  WCHAR text[WMFUZZ_TEXT_CHARS + 1] = {};
  // An odd last byte is dropped: 20 bytes of input leave 5 behind the fixed part, which make 2
  // characters.
  const std::size_t chars = std::min<std::size_t>((size - WMFUZZ_PREVIEW_FIXED_BYTES) / 2, WMFUZZ_TEXT_CHARS);
  for (std::size_t i = 0; i < chars; ++i) {
    text[i] = static_cast<WCHAR>(LE_ReadWord(bytes + WMFUZZ_PREVIEW_FIXED_BYTES + 2 * i));
    if (text[i] == 0) break;
  }
  const bool bitmap = (switches & WMFUZZ_BITMAP) != 0;
  // The chain stops at the first refused write. Text and bitmap path exclude each other: one of
  // them is always written empty. Angle, font size and width pass through SHORT so that their sign
  // survives the widening: 0xFE3E is -450 and becomes 0xFFFFFE3E.
  const bool set =
      PutText(world, STAMP_SET_NAME, TEXT("Fuzz")) && PutText(world, STAMP_SET_TEXT, bitmap ? TEXT("") : text) &&
      PutText(world, STAMP_SET_BITMAP_PATH, bitmap ? kFixtureBitmap : TEXT("")) &&
      PutNumber(world, STAMP_SET_REPEAT, switches & WMFUZZ_REPEAT) &&
      PutNumber(world, STAMP_SET_FRAME, (switches & WMFUZZ_FRAME_MASK) >> WMFUZZ_FRAME_SHIFT) &&
      PutNumber(world, kSetOrientation, (switches & WMFUZZ_LANDSCAPE) != 0 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT) &&
      PutNumber(world, STAMP_SET_LIGHT, (switches & WMFUZZ_LIGHT) != 0 ? 1 : 0) &&
      PutNumber(world, kSetColourMode, (switches & WMFUZZ_MONOCHROME) != 0 ? 1 : 0) &&
      PutNumber(world, STAMP_SET_POSITION, LE_ReadWord(bytes + 1)) &&
      PutNumber(world, STAMP_SET_ANGLE, static_cast<DWORD>(static_cast<SHORT>(LE_ReadWord(bytes + 3)))) &&
      PutNumber(world, STAMP_SET_FONT_SIZE, static_cast<DWORD>(static_cast<SHORT>(LE_ReadWord(bytes + 5)))) &&
      PutNumber(world, STAMP_SET_FONT_WIDTH, static_cast<DWORD>(static_cast<SHORT>(LE_ReadWord(bytes + 7)))) &&
      PutNumber(world, STAMP_SET_BITMAP_SCALE, LE_ReadWord(bytes + 9)) &&
      PutNumber(world, kSetResolution, LE_ReadDword(bytes + 11));
  if (!set) return 0;
  // Counted after the settings are written, so only what the paint itself allocates or frees can
  // change the numbers.
  const std::size_t blocks = pt::LiveHeapBlockCount();
  const std::size_t objects = pt::LiveGdiObjectCount();
  const RECT client{0, 0, kClientWidth, kClientHeight};
  STAMP_PaintPreviewOf(&world.state, nullptr, nullptr, world.dc, &client, world.settings.data(),
                       world.printerSettings.data());
  // Compared for equality, so a paint that frees something it didn't create stops the run just as
  // a leak does.
  if (pt::LiveHeapBlockCount() != blocks || pt::LiveGdiObjectCount() != objects) std::abort();
  return 0;
}
