// dmColor from the colour mode settings.
#include "devmode_color.h"

#include "item_table.h"
#include "item_values.h"
#include "setting_names.h"
#include "settings_ids.h"

namespace {

// The default of a setting as a number; 0 when there is none.
DWORD DefaultNumber(ModelContext* pContext, WORD wId, WORD* pwType, ULONG_PTR* pValue) {
  INT size = 0;
  *pValue = 0;
  *pwType = 0;
  if (ITEM_GetDefault(pContext, wId, pwType, &size, pValue) != 1) return 0;
  // The number is taken before ITEM_FreeDefault, since a value that refers to allocated storage
  // could not be read afterwards.
  const DWORD number = ITEM_ValueAsDword(pValue, *pwType);
  ITEM_FreeDefault(wId, *pValue, *pwType);
  return number;
}

}  // namespace

// Mode 270 at 1 with choice 345 at 0 is still colour, and so is mode 2 with choice 1. A null
// pnColor is allowed and also returns 1.
INT DEVM_ColorFromItems(WORD wType345, ULONG_PTR value345, WORD wType270, ULONG_PTR value270,
                        SHORT* pnColor) {
  const bool mono =
      ITEM_ValueAsDword(&value270, wType270) == 1 && ITEM_ValueAsDword(&value345, wType345) == 1;
  if (pnColor != nullptr) *pnColor = mono ? DEVM_COLOR_MONOCHROME : DEVM_COLOR_COLOR;
  return 1;
}

INT DEVM_ColorItemHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs) {
  (void)wId;
  if (pArgs == nullptr) return 0;
  switch (wMode) {
    case ITEM_MODE_DEFAULT: {
      auto* args = static_cast<ItemDefaultArgs*>(pArgs);
      WORD type270 = 0, type345 = 0;
      ULONG_PTR value270 = 0, value345 = 0;
      // The returned number is not needed here: the type and value go on to DEVM_ColorFromItems,
      // which converts them itself. A setting without a default would pass on the zeros that
      // DefaultNumber stores first.
      DefaultNumber(pContext, SETID_COLOR_MODE, &type270, &value270);
      DefaultNumber(pContext, SETID_MONOCHROME_CHOICE, &type345, &value345);
      SHORT color = 0;
      DEVM_ColorFromItems(type345, value345, type270, value270, &color);
      *args->pwType = DMA_TYPE_SHORT;
      *args->pValue = static_cast<WORD>(color);
      *args->pnSize = 2;
      return 1;
    }
    // Both check modes apply the same test; a colour of 0 or 3, for example, is refused with 0.
    case ITEM_MODE_CHECK:
    case ITEM_MODE_CHECK_OUTSIDE: {
      const SHORT color = ITEM_ValueAsShort(static_cast<ItemCheckArgs*>(pArgs)->pValue, DMA_TYPE_SHORT);
      return color == DEVM_COLOR_MONOCHROME || color == DEVM_COLOR_COLOR ? 1 : 0;
    }
    default:
      return 0;
  }
}
