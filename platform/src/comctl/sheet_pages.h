// Property sheet pages as CreatePropertySheetPageW makes them: a copy of the
// caller's record, named by an HPROPSHEETPAGE in the layer's handle table, so
// that a page nobody destroys shows in the live-handle counters.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <memory>
#include <vector>

#include "../kernel_objects.h"

namespace platform::comctl {

class SheetPage : public KernelObject {
 public:
  const char* Kind() const override { return "property sheet page"; }
  // The caller's record as it came in, with whatever it carried behind the
  // fields we know (dwSize bytes; at least a full PROPSHEETPAGEW).
  PROPSHEETPAGEW* Record() { return reinterpret_cast<PROPSHEETPAGEW*>(bytes.data()); }
  std::vector<LONG_PTR> bytes;  // LONG_PTR keeps the copy aligned for its pointers
};

// The page an HPROPSHEETPAGE names; null for anything else.
std::shared_ptr<SheetPage> LookupPage(HPROPSHEETPAGE page);

}  // namespace platform::comctl
