// List entries shared by list boxes and combo boxes.
#include "list_model.h"

#include <algorithm>
#include <cstring>

#include "control_base.h"

namespace platform::user::controls {

// Walks up from the first entry while texts compare less or equal, so the entries must already be
// in order; a text put in by index can break that. With "apple", "pear" and "plum", a new "Pear"
// gets 2.
int ListModel::SortedPosition(const WString& text) const {
  int i = 0;
  while (i < Count() && CompareNoCase(entries[static_cast<std::size_t>(i)].text, text) <= 0) ++i;
  return i;
}

int ListModel::Insert(int index, ListEntry entry) {
  if (index == -1) index = Count();
  if (index < 0 || index > Count()) return -1;
  entries.insert(entries.begin() + index, std::move(entry));
  // An insertion at or before the current entry pushes it down by one, so the number must follow
  // it. With nothing selected current is -1, below each index, and stays.
  if (current >= index) ++current;
  return index;
}

bool ListModel::Remove(int index) {
  if (!Valid(index)) return false;
  entries.erase(entries.begin() + index);
  if (current == index) {
    current = -1;
  } else if (current > index) {
    --current;
  }
  // Removing the last entries may leave top past the end; it goes back to the last entry, or to 0
  // in an empty list.
  if (top >= Count()) top = Count() > 0 ? Count() - 1 : 0;
  return true;
}

int ListModel::Find(int start, const WString& prefix, bool exact) const {
  const int n = Count();
  if (n == 0) return -1;
  // The search begins after start and ends with start itself: with 4 entries and start 2 the order
  // is 3, 0, 1, 2. A start of 3 gives first 4, which the modulo turns into 0.
  const int first = start < 0 || start >= n ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    const WString& text = entries[static_cast<std::size_t>(i)].text;
    if (exact ? CompareNoCase(text, prefix) == 0 : StartsWithNoCase(text, prefix)) return i;
  }
  return -1;
}

UINT MeasureListEntry(HWND control, UINT type, int index, ULONG_PTR data, UINT height) {
  MEASUREITEMSTRUCT mi{};
  mi.CtlType = type;
  mi.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
  mi.itemID = static_cast<UINT>(index);
  RECT client{};
  GetClientRect(control, &client);
  mi.itemWidth = static_cast<UINT>(client.right);
  mi.itemHeight = height;
  mi.itemData = data;
  HWND parent = GetParent(control);
  if (parent != nullptr) SendMessageW(parent, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
  return mi.itemHeight;
}

void NotifyEntryDeleted(HWND control, UINT type, bool ownerDraw, int index, const ListEntry& entry) {
  if (!ownerDraw && entry.data == 0) return;
  DELETEITEMSTRUCT di{};
  di.CtlType = type;
  di.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
  di.itemID = static_cast<UINT>(index);
  di.hwndItem = control;
  di.itemData = entry.data;
  HWND parent = GetParent(control);
  if (parent != nullptr) SendMessageW(parent, WM_DELETEITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
}

void ClearEntries(HWND control, UINT type, bool ownerDraw, ListModel& list) {
  const std::vector<ListEntry> gone = std::move(list.entries);
  list = ListModel();
  for (std::size_t i = 0; i < gone.size(); ++i)
    NotifyEntryDeleted(control, type, ownerDraw, static_cast<int>(i), gone[i]);
}

LRESULT CopyEntryText(const ListEntry& entry, bool hasStrings, LPARAM out) {
  if (!hasStrings) {
    if (out != 0) std::memcpy(reinterpret_cast<void*>(out), &entry.data, sizeof(entry.data));
    return sizeof(ULONG_PTR);
  }
  if (out != 0) {
    auto* text = reinterpret_cast<WCHAR*>(out);
    std::copy(entry.text.begin(), entry.text.end(), text);
    // The zero is not in the answered length, so the buffer needs one character more than that: 3
    // is answered for "abc", and 4 characters are written.
    text[entry.text.size()] = 0;
  }
  return static_cast<LRESULT>(entry.text.size());
}

}  // namespace platform::user::controls
