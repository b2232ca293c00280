// Packed DIBs of any shape into the icon maker of the choice lists: an icon
// or a refusal, and no GDI object, handle or heap block left behind.
#include <windows.h>

#include <platform/testing.h>

#include <cstdint>
#include <cstdlib>

#include "choice_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace pt = platform::testing;
  const std::size_t gdi = pt::LiveGdiObjectCount();
  const std::size_t handles = pt::LiveHandleCount();
  HICON icon = nullptr;
  HPALETTE palette = nullptr;
  const INT made = CTL_CreateIconFromDib(nullptr, data, static_cast<DWORD>(size), &icon, &palette);
  if ((made == 1) != (icon != nullptr)) std::abort();
  if (icon != nullptr) DestroyIcon(icon);
  if (palette != nullptr) DeleteObject(palette);
  if (pt::LiveGdiObjectCount() != gdi || pt::LiveHandleCount() != handles) std::abort();
  return 0;
}
