// Reading the colour layer's settings: effective values from the document's
// settings buffer, without the printer settings.
#include "color/color_settings.h"

#include "dm_client.h"

// Both readers take the answer from one pointer-sized word filled by DMAC_GetEffectiveValue. On
// failure they return false and leave the caller's output untouched, so a default set beforehand
// survives.
bool CLR_ReadSettingNumber(LPVOID settings, WORD id, DWORD* value) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR word = 0;
  if (value == nullptr || DMAC_GetEffectiveValue(id, settings, nullptr, &type, &size, &word) != 0) {
    return false;
  }
  // Narrow values are not sign-extended: a two-byte 0xFFFF comes out as 65535, so a caller wanting
  // -1 must cast to SHORT.
  switch (size) {
    case 1: *value = static_cast<DWORD>(word & 0xFF); break;
    case 2: *value = static_cast<DWORD>(word & 0xFFFF); break;
    default: *value = static_cast<DWORD>(word & 0xFFFFFFFFu); break;
  }
  return true;
}

bool CLR_ReadSettingText(LPVOID settings, WORD id, LPCWSTR* text) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR word = 0;
  if (text == nullptr || DMAC_GetEffectiveValue(id, settings, nullptr, &type, &size, &word) != 0) {
    return false;
  }
  *text = reinterpret_cast<LPCWSTR>(word);
  return true;
}
