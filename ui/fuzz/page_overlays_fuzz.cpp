// The page overlays' outside inputs: the renderer's overlay flags (areas of
// any float, NaN and infinities included), its annotation block (texts
// without NULs, any positions and page number) and the watermark's font and
// text settings, through the whole page end on a recording device context.
// Every run must answer 1 or -1 and leave the device context clean (every
// state restored, every object deleted); the annotation block lies in a
// buffer of exactly its size, so a read past a field runs into the next
// field, never past the block, and the drawn texts must stay within their
// fields' lengths.
//
// Input: 44 bytes of flags, 768 bytes of annotation block, then a byte of
// switches (bit 0: phase 1; bit 1: setting 1288; bits 2-3: frame kind), a
// u16 position, an i16 font height in points, an i16 escapement, a byte of
// italic, an i16 weight, then the watermark text (UTF-16LE, at most 64
// characters).
#include <windows.h>

#include <platform/testing.h>
#include <platform/testing_gdi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "devmode/devmode_internal.h"
#include "dm_client.h"
#include "escape_protocol.h"
#include "fuzz_linked_dm.h"
#include "item_table.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "overlays/page_overlays.h"
#include "settings_ids.h"

namespace {

namespace pt = platform::testing;

constexpr WCHAR kPrinter[] = TEXT("Fuzz Printer");
constexpr size_t kFixedBytes = sizeof(EscOverlayFlags) + sizeof(EscAnnotationBlock) + 10;
// The longest line the annotation can make: every field at one position.
constexpr size_t kLongestLine = ESC_ANNOTATION_USER_CHARS + ESC_ANNOTATION_HOST_CHARS +
                                ESC_ANNOTATION_DOCUMENT_CHARS + 40 + ESC_ANNOTATION_DATE_CHARS +
                                ESC_ANNOTATION_TIME_CHARS + 5 * 3;

struct World {
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printerSettings = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
};

World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    FUZZ_OpenDriverWorld(u"kestuioverlayfuzz.dll", KEST_MODEL_DIR, true);
    ModelContext* context = DDD_OpenModelContextFromPath(TEXT("L:\\ZQM5530P.DDD"));
    if (context == nullptr ||
        ITEM_BuildDefaults(context, w->settings.data(), w->printerSettings.data(), kPrinter) != 1)
      std::abort();
    DDD_CloseModelContext(context);
    return w;
  }();
  return *world;
}

void SetNumber(std::vector<BYTE>& settings, WORD id, INT value) {
  if (!DEVM_WriteNumber(id, settings.data(), nullptr, value)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kFixedBytes) return 0;
  World& world = TheWorld();
  EscOverlayFlags flags;
  std::memcpy(&flags, data, sizeof flags);
  // The annotation block in a buffer of exactly its size.
  auto* block = static_cast<EscAnnotationBlock*>(std::malloc(sizeof(EscAnnotationBlock)));
  std::memcpy(block, data + sizeof flags, sizeof *block);
  const uint8_t* p = data + sizeof flags + sizeof *block;
  const BYTE switches = p[0];
  const WORD position = LE_ReadWord(p + 1);
  LOGFONTW font{};
  font.lfHeight = static_cast<SHORT>(LE_ReadWord(p + 3));
  font.lfEscapement = static_cast<SHORT>(LE_ReadWord(p + 5));
  font.lfOrientation = font.lfEscapement;
  font.lfItalic = p[7];
  font.lfWeight = static_cast<SHORT>(LE_ReadWord(p + 8));
  std::u16string text;
  for (size_t i = kFixedBytes; i + 1 < size && text.size() < 64; i += 2)
    text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  while (!text.empty() && text.back() == 0) text.pop_back();
  std::replace(text.begin(), text.end(), u'\0', u' ');
  // A repeated watermark covers its area with copies: a page-sized area keeps
  // a run short (huge areas are fed with a position).
  const bool repeatedLine =
      std::find(std::begin(block->switches), std::end(block->switches), 0) != std::end(block->switches);
  if (((position == 0 || (switches & 2) != 0) && (flags.pageWatermark != 0 || flags.sheetWatermark != 0)) ||
      (repeatedLine && flags.annotation != 0)) {
    auto pageSized = [](FLOAT v) {
      return std::isnan(v) ? v : std::isfinite(v) ? std::fmod(v, 5000.0f) : 5000.0f;
    };
    for (FLOAT& v : flags.drawingArea) v = pageSized(v);
    for (FLOAT& v : flags.paperArea) v = pageSized(v);
    font.lfHeight = 12 + std::abs(font.lfHeight % 200);
  }

  std::vector<BYTE> settings = world.settings;
  SetNumber(settings, OVERLAY_SET_RESOLUTION, 600);
  SetNumber(settings, OVERLAY_SET_WATERMARK_ON_PAGE, (switches & 2) != 0 ? 1 : 0);
  SetNumber(settings, OVERLAY_SET_WATERMARK_POSITION, position);
  SetNumber(settings, OVERLAY_SET_WATERMARK_FRAME, (switches >> 2) & 3);
  const WCHAR* value = reinterpret_cast<const WCHAR*>(text.c_str());
  DMAC_SetValue(OVERLAY_SET_WATERMARK_TEXT, settings.data(), nullptr, DMA_TYPE_TEXT,
                static_cast<INT>((text.size() + 1) * sizeof(WCHAR)), &value);
  const LOGFONTW* fontValue = &font;
  DMAC_SetValue(OVERLAY_SET_WATERMARK_FONT, settings.data(), nullptr, DMA_TYPE_FONT, sizeof font, &fontValue);
  DMAC_SetValue(OVERLAY_SET_ANNOTATION_FONT, settings.data(), nullptr, DMA_TYPE_FONT, sizeof font,
                &fontValue);

  HDC dc = pt::CreateRecordingDC([&](int code, const std::vector<BYTE>&, BYTE* output, int outputSize) {
    if (output == nullptr) return 1;
    if (code == DRVESC_QUERY_PAGE_OVERLAY && outputSize == sizeof flags)
      std::memcpy(output, &flags, sizeof flags);
    if (code == DRVESC_GET_SETTINGS && outputSize == static_cast<int>(settings.size()))
      std::memcpy(output, settings.data(), settings.size());
    if (code == DRVESC_GET_ANNOTATION && outputSize == sizeof *block)
      std::memcpy(output, block, sizeof *block);
    return 1;
  });
  const INT answer = DOCEV_DrawPageOverlays(dc, (switches & 1) != 0 ? 1 : 0);
  if (answer != 1 && answer != -1) std::abort();
  for (const std::string& line : pt::TakeDcRecord(dc)) {
    if (line.rfind("TextOutW ", 0) != 0) continue;
    // The shown text lies between the first quote and " font="; escapes
    // widen it at most six times.
    const size_t open = line.find('"');
    const size_t close = line.rfind("\" font=");
    if (open == std::string::npos || close == std::string::npos || close - open - 1 > 6 * kLongestLine)
      std::abort();
  }
  if (!pt::FinishRecordingDC(dc).empty()) std::abort();
  std::free(block);
  return 0;
}
