// The entries of a list box (also the list of a combo box): texts or, for
// owner-drawn lists without strings, caller values; item data; selection;
// sorted insertion and the case-insensitive searches of LB_/CB_ messages.
#pragma once

#include <windows.h>

#include <vector>

#include "../window_internal.h"

namespace platform::user::controls {

struct ListEntry {
  WString text;
  ULONG_PTR data = 0;
  bool selected = false;
  UINT height = 0;
};

class ListModel {
 public:
  std::vector<ListEntry> entries;
  int current = -1;  // the selection of a single-selection list, the caret otherwise
  int top = 0;

  int Count() const { return static_cast<int>(entries.size()); }
  bool Valid(int i) const { return i >= 0 && i < Count(); }

  // Where a new text goes: at the end, or in order when sorted (after equal
  // texts, so entries of one text keep their order).
  int SortedPosition(const WString& text) const;
  // Inserts at `index` (-1 = end); answers the index, -1 when it is out of range.
  int Insert(int index, ListEntry entry);
  // Removes entry `index`; false when out of range.
  bool Remove(int index);

  // First entry after `start` (-1 = from the top), wrapping round, whose text
  // starts with `prefix` (exact: equals it), without case; -1 when none.
  int Find(int start, const WString& prefix, bool exact) const;
};

}  // namespace platform::user::controls
