// The kind table: one row per item kind with a generic behaviour. A kind
// without a row behaves as kind 0: only an item's own handler runs.
#include "page_engine/kind_table.h"

#include "page_engine/edit_box.h"

namespace {

constexpr KindHandlerRow kKindRows[] = {
    {PG_KIND_EDIT, &CTL_HandleNumericEdit},
    {PG_KIND_NONE, nullptr},  // end of the table
};

}  // namespace

PG_ItemHandler CTL_GetKindHandler(SHORT nKind) {
  for (const KindHandlerRow& row : kKindRows) {
    if (row.pfnHandler == nullptr) break;
    if (row.nKind == nKind) return row.pfnHandler;
  }
  return nullptr;
}
