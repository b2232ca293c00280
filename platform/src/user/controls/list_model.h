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

// Asks the parent of `control` (a list box, ODT_LISTBOX, or combo box,
// ODT_COMBOBOX) the height of entry `index` with WM_MEASUREITEM; answers
// the height it set, `height` when it set none.
UINT MeasureListEntry(HWND control, UINT type, int index, ULONG_PTR data, UINT height);

// Tells the parent with WM_DELETEITEM that entry `index` went, when the list
// is owner-drawn or the entry carries data.
void NotifyEntryDeleted(HWND control, UINT type, bool ownerDraw, int index, const ListEntry& entry);

// Empties `list` (LB_RESETCONTENT, CB_RESETCONTENT, and at destruction), then
// tells the parent of each entry that went, the list already empty when it
// hears of them. `list` is not touched after it is emptied, so the parent
// may destroy the control meanwhile.
void ClearEntries(HWND control, UINT type, bool ownerDraw, ListModel& list);

// LB_GETTEXT / CB_GETLBTEXT and their length messages: copies the entry's
// text (its data, for a list without strings) to `out` when it is not 0;
// answers the length in characters (bytes of the data).
LRESULT CopyEntryText(const ListEntry& entry, bool hasStrings, LPARAM out);

}  // namespace platform::user::controls
