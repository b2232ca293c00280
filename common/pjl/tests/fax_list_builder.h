// Builds a job's fax recipient list in its stored layout: the "QRLN001"
// header and entries whose numbers are 5550000 + index, sent quoted and alone.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "stores/fax_list_layout.h"

namespace pjl_test {

inline void PutWideText(BYTE* pAt, const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    pAt[2 * i] = static_cast<BYTE>(text[i] & 0xFF);
    pAt[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
  }
}

inline std::vector<BYTE> MakeFaxList(WORD wCount) {
  std::vector<BYTE> list(FAXR_ListSize(wCount), 0);
  PutWideText(list.data() + offsetof(FaxListHeader, szSignature), u"QRLN001");
  list[offsetof(FaxListHeader, wCount)] = static_cast<BYTE>(wCount & 0xFF);
  list[offsetof(FaxListHeader, wCount) + 1] = static_cast<BYTE>(wCount >> 8);
  for (WORD i = 0; i < wCount; ++i) {
    BYTE* entry = list.data() + FAXR_HEADER_SIZE + static_cast<size_t>(FAXR_ENTRY_SIZE) * i;
    entry[offsetof(FaxListEntry, wKind)] = 1;
    const std::string digits = std::to_string(5550000 + i);
    PutWideText(entry + offsetof(FaxListEntry, szNumber), std::u16string(digits.begin(), digits.end()));
  }
  return list;
}

}  // namespace pjl_test
