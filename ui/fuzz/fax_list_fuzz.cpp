// Random records through the unpacking of a sheet's fax recipients. The
// record lies in a block of exactly its bytes, so a read past them stops the
// run (ASan); an accepted record packed again gives its recipients, count and
// header texts back; every recipient is freed (LeakSanitizer).
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fax/fax_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x20000) return 0;
  const std::vector<BYTE> record(data, data + size);
  SheetFaxList list{};
  list.pEntries = PG_CreateList();
  if (list.pEntries == nullptr) std::abort();
  if (FAXL_UnpackList(record.data(), static_cast<DWORD>(record.size()), &list)) {
    const INT count = PG_GetListCount(list.pEntries);
    if (record.size() != FAXR_ListSize(static_cast<DWORD>(count))) std::abort();
    std::vector<BYTE> packed(record.size());
    if (!FAXL_PackList(count, &list, packed.data(), static_cast<DWORD>(packed.size()))) std::abort();
    // The recipients and the count as they came; the texts up to their end.
    if (std::memcmp(packed.data(), record.data(), 18) != 0 ||
        std::memcmp(packed.data() + FAXR_HEADER_SIZE, record.data() + FAXR_HEADER_SIZE,
                    record.size() - FAXR_HEADER_SIZE) != 0)
      std::abort();
    const auto* in = reinterpret_cast<const FaxListHeader*>(record.data());
    const auto* out = reinterpret_cast<const FaxListHeader*>(packed.data());
    for (int i = 0; i < 40 && (in->szFirstText[i] != 0 || out->szFirstText[i] != 0); ++i)
      if (in->szFirstText[i] != out->szFirstText[i]) std::abort();
    for (int i = 0; i < 670 && (in->szSecondText[i] != 0 || out->szSecondText[i] != 0); ++i)
      if (in->szSecondText[i] != out->szSecondText[i]) std::abort();
  } else if (PG_GetListCount(list.pEntries) != 0) {
    std::abort();  // a refused record adds nothing
  }
  FAXL_FreeEntries(&list);
  PG_DestroyList(&list.pEntries);
  return 0;
}
