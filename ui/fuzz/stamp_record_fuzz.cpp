// Random stored stamp records into a document's settings and back: every
// record is applied or refused at a write, never read past its fields, and
// what comes back has each text ended inside its field and equal to the
// record's text cut to that field.
#include <windows.h>

#include <platform/testing.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_linked_dm.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "watermark_fuzz_input.h"
#include "watermarks/stamp_sync.h"

namespace {

struct World {
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printerSettings = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  ModelContext* model = nullptr;
};

World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    FUZZ_OpenDriverWorld(u"kestuistampfuzz.dll", KEST_MODEL_DIR, true);
    w->model = DDD_OpenModelContextFromPath(TEXT("L:\\ZQM5530P.DDD"));
    if (w->model == nullptr ||
        ITEM_BuildDefaults(w->model, w->settings.data(), w->printerSettings.data(), TEXT("Fuzz Printer")) == 0)
      std::abort();
    return w;
  }();
  return *world;
}

// The field's text up to its end or the field's last character.
template <std::size_t N>
bool SameCut(const WCHAR (&field)[N], const BYTE* pSource) {
  for (std::size_t i = 0; i + 1 < N; ++i) {
    WCHAR c;
    std::memcpy(&c, pSource + 2 * i, sizeof(c));
    if (field[i] != c) return false;
    if (c == 0) return true;
  }
  return field[N - 1] == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  World& world = TheWorld();
  std::vector<BYTE> input(WMFUZZ_RECORD_BYTES, 0);
  std::memcpy(input.data(), bytes, size < input.size() ? size : input.size());
  // The record lies in a block of exactly its size.
  auto* record = static_cast<StampRecord*>(std::malloc(sizeof(StampRecord)));
  std::memcpy(record, input.data(), sizeof(StampRecord));
  const INT applied = STAMP_ApplyRecord(record, world.settings.data(), world.printerSettings.data());
  if (applied != STAMP_APPLIED && applied != STAMP_WRITE_FAILED) std::abort();
  StampRecord back{};
  if (!STAMP_RecordFromSettings(nullptr, world.model, world.settings.data(), world.printerSettings.data(), &back))
    std::abort();
  // Every text ends inside its field.
  WCHAR path[STAMP_PATH_CHARS];
  STAMP_GetRecordPath(&back, path);
  if (back.szName[STAMP_NAME_CHARS - 1] != 0 || back.szText[STAMP_TEXT_CHARS - 1] != 0 ||
      path[STAMP_PATH_CHARS - 1] != 0)
    std::abort();
  if (applied == STAMP_APPLIED) {
    if (!SameCut(back.szName, input.data() + offsetof(StampRecord, szName)) ||
        !SameCut(back.szText, input.data() + offsetof(StampRecord, szText)) ||
        !SameCut(path, input.data() + STAMP_PATH_OFFSET) ||
        std::memcmp(&back.font, input.data() + offsetof(StampRecord, font), sizeof(LOGFONTW)) != 0)
      std::abort();
  }
  std::free(record);
  return 0;
}
