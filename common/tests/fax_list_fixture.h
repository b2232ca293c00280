// A fax list as the stored extension block keeps it beside the block: the
// signature, the count, and patterned entries.
#pragma once

#include <windows.h>

#include <vector>

#include "stores/fax_list_layout.h"

// A fax list of n entries with its signature and count.
inline std::vector<BYTE> MakeFaxList(WORD count) {
  std::vector<BYTE> list(FAXR_ListSize(count));
  for (std::size_t i = 0; i < list.size(); ++i) list[i] = static_cast<BYTE>(3 + i * 7);
  const char* sig = "QRLN001";
  for (int i = 0; i < 8; ++i) {
    list[2 * i] = static_cast<BYTE>(sig[i]);
    list[2 * i + 1] = 0;
  }
  list[16] = static_cast<BYTE>(count);
  list[17] = static_cast<BYTE>(count >> 8);
  return list;
}
