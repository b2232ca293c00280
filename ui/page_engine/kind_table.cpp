// The kind table: one row per item kind with a generic behaviour. A kind
// without a row behaves as kind 0: only an item's own handler runs. The
// kinds whose code lives above the engine (the pictures) have their rows in
// the window catalogue's table.
#include "page_engine/kind_table.h"

#include "page_engine/bars.h"
#include "page_engine/button_actions.h"
#include "page_engine/check_radio.h"
#include "page_engine/choice_icon.h"
#include "page_engine/edit_box.h"
#include "page_engine/list_box.h"
#include "page_engine/statics.h"

namespace {

constexpr KindHandlerRow kKindRows[] = {
    {PG_KIND_EDIT, &CTL_HandleNumericEdit},
    // check boxes, radio groups, bars, statics, choice icons and the conflict state
    {PG_KIND_RADIO, &CTL_HandleRadioGroup},
    {PG_KIND_CHECK, &CTL_HandleCheckBox},
    {PG_KIND_SCROLL, &CTL_HandleScrollBar},
    {PG_KIND_UPDOWN, &CTL_HandleUpDown},
    {PG_KIND_STATIC, &CTL_HandleStatic},
    {PG_KIND_DESCRIPTION, &CTL_HandleChoiceDescription},
    {PG_KIND_TRACKBAR, &CTL_HandleTrackbar},
    {PG_KIND_ICON, &CTL_HandleChoiceIcon},
    {PG_KIND_STATE, &CTL_HandleConflictState},
    // push buttons
    {PG_KIND_BUTTON, &CTL_HandleDefault},
    // list and combo boxes
    {PG_KIND_COMBO, &CTL_HandleComboBox},
    {PG_KIND_LIST, &CTL_HandleListBox},
    {PG_KIND_NONE, nullptr},  // end of the table
};

}  // namespace

namespace {

// The handler of nKind in a table ended by a row without handler; null when
// the table has no row of it.
PG_ItemHandler FindKindHandler(const KindHandlerRow* pRows, SHORT nKind) {
  for (const KindHandlerRow* row = pRows; row != nullptr && row->pfnHandler != nullptr; ++row)
    if (row->nKind == nKind) return row->pfnHandler;
  return nullptr;
}

}  // namespace

PG_ItemHandler CTL_GetKindHandler(SHORT nKind) {
  const PG_ItemHandler own = FindKindHandler(kKindRows, nKind);
  return own != nullptr ? own : FindKindHandler(PG_GetCatalogueKindRows(), nKind);
}
