// The page's colour collector: reset and switch-off.
#include "color/color_collector.h"

INT CLR_InitColorCollector(ColorCollector* collector, INT enable, INT capacity, DWORD mode) {
  if (collector == nullptr || capacity < 0 || capacity > CLR_COLLECTOR_MAX_CAPACITY) {
    return -1;
  }
  collector->enabled = enable != 0 ? 1 : 0;
  collector->count = 0;
  collector->capacity = static_cast<WORD>(capacity);
  collector->mode = mode;
  for (DWORD& slot : collector->slots) {
    slot = CLR_COLLECTOR_FREE_SLOT;
  }
  return 0;
}

INT CLR_DisableColorCollector(ColorCollector* collector) {
  if (collector == nullptr) {
    return -1;
  }
  collector->enabled = 0;
  return 0;
}
