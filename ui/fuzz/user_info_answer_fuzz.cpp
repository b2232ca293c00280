// Answers of the user-information object of any content through the store
// that reads them: the answer lies in a block of exactly 1,024 bytes and the
// settings in blocks of exactly their sizes, so any read or write past them
// stops the run (ASan). The store may change only the bytes of its three
// text fields, and answers 1 only when all three texts were written.
//
// Input: a flags byte (bit 0: the model has capability 0x40000000, so the
// secret is scrambled), then the answer (cut or padded with zeros to 1,024
// bytes).
#include <windows.h>

#include <platform/testing.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dm_client.h"
#include "events/user_info/user_info.h"
#include "fuzz_linked_dm.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "settings_ids.h"

namespace {

namespace pt = platform::testing;

constexpr WORD kTexts[] = {5174, 5176, 5175};

struct World {
  ModelContext* context = nullptr;
  ModelContext* scrambling = nullptr;  // the same model with capability 0x40000000
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printer = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  // The byte ranges of the three fields in the printer settings.
  std::vector<std::pair<std::size_t, std::size_t>> fields;
};

World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    FUZZ_OpenDriverWorld(u"kestuiinfofuzz.dll", KEST_MODEL_DIR);
    pt::MapDrive('S', KEST_SCRAMBLE_MODEL_DIR);
    w->context = DDD_OpenModelContextFromPath(TEXT("L:\\ZQM5530P.DDD"));
    w->scrambling = DDD_OpenModelContextFromPath(TEXT("S:\\UIFZSCR.DDD"));
    if (w->context == nullptr || w->scrambling == nullptr ||
        ITEM_BuildDefaults(w->context, w->settings.data(), w->printer.data(), TEXT("Fuzz Printer")) != 1)
      std::abort();
    for (WORD id : kTexts) {
      const DmaIdEntry* entry = nullptr;
      WORD block = 0;
      if (SETID_FindSetting(g_DmaIdRanges, id, &entry, &block) != 0 || entry == nullptr) std::abort();
      w->fields.emplace_back(entry->uOffset, entry->uOffset + entry->dwCapacity);
    }
    return w;
  }();
  return *world;
}

bool InAField(const World& w, std::size_t offset) {
  for (const auto& [first, end] : w.fields)
    if (offset >= first && offset < end) return true;
  return false;
}

// Whether text setting wId holds a terminated text within its field.
bool Written(BYTE* settings, BYTE* printer, WORD wId) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  return DMAC_GetValue(wId, settings, printer, &type, &size, &value) == DMA_OK && type == DMA_TYPE_TEXT;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = TheWorld();
  if (size < 1) return 0;
  const bool scramble = (data[0] & 1) != 0;
  auto* answer = static_cast<char*>(std::malloc(DOCEV_USER_INFO_ANSWER_SIZE));
  std::memset(answer, 0, DOCEV_USER_INFO_ANSWER_SIZE);
  std::memcpy(answer, data + 1, std::min<std::size_t>(size - 1, DOCEV_USER_INFO_ANSWER_SIZE));
  auto* settings = static_cast<BYTE*>(std::malloc(DMA_SETTINGS_BUFFER_SIZE));
  auto* printer = static_cast<BYTE*>(std::malloc(DMA_PRINTER_SETTINGS_SIZE));
  std::memcpy(settings, w.settings.data(), DMA_SETTINGS_BUFFER_SIZE);
  std::memcpy(printer, w.printer.data(), DMA_PRINTER_SETTINGS_SIZE);
  const INT result = DOCEV_StoreUserInfoAnswer(answer, DOCEV_USER_INFO_ANSWER_SIZE, settings, printer,
                                               (scramble ? w.scrambling : w.context)->main);
  if (result != 1 && result != -1) std::abort();
  if (std::memcmp(settings, w.settings.data(), DMA_SETTINGS_BUFFER_SIZE) != 0) std::abort();
  for (std::size_t i = 0; i < DMA_PRINTER_SETTINGS_SIZE; ++i)
    if (printer[i] != w.printer[i] && !InAField(w, i)) std::abort();
  if (result == 1) {
    // All three were written: three '=' texts, each field holding a text.
    const char* p = answer;
    const char* end = answer + DOCEV_USER_INFO_ANSWER_SIZE;
    for (int i = 0; i < 3; ++i) {
      if (p >= end) std::abort();
      const char* nul = static_cast<const char*>(std::memchr(p, 0, static_cast<std::size_t>(end - p)));
      const char* textEnd = nul != nullptr ? nul : end;
      if (std::memchr(p, '=', static_cast<std::size_t>(textEnd - p)) == nullptr) std::abort();
      if (!Written(settings, printer, kTexts[i])) std::abort();
      p = textEnd + 1;
    }
  }
  std::free(answer);
  std::free(settings);
  std::free(printer);
  return 0;
}
