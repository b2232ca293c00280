// List entries shared by list boxes and combo boxes.
#include "list_model.h"

#include "control_base.h"

namespace platform::user::controls {

int ListModel::SortedPosition(const WString& text) const {
  int i = 0;
  while (i < Count() && CompareNoCase(entries[static_cast<std::size_t>(i)].text, text) <= 0) ++i;
  return i;
}

int ListModel::Insert(int index, ListEntry entry) {
  if (index == -1) index = Count();
  if (index < 0 || index > Count()) return -1;
  entries.insert(entries.begin() + index, std::move(entry));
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
  if (top >= Count()) top = Count() > 0 ? Count() - 1 : 0;
  return true;
}

int ListModel::Find(int start, const WString& prefix, bool exact) const {
  const int n = Count();
  if (n == 0) return -1;
  const int first = start < 0 || start >= n ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    const WString& text = entries[static_cast<std::size_t>(i)].text;
    if (exact ? CompareNoCase(text, prefix) == 0 : StartsWithNoCase(text, prefix)) return i;
  }
  return -1;
}

}  // namespace platform::user::controls
