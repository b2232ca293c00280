// Fuzzes the PE resource reader: any input either fails cleanly or yields
// entries whose bytes lie inside the input, and string blocks decode within
// their bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../src/storage/pe_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::storage::ResourceSet set;
  if (!platform::storage::ReadPeResources(data, size, set).ok) return 0;
  unsigned sum = 0;
  for (const auto& [type, names] : set.entries()) {
    for (const auto& [name, langs] : names) {
      for (const auto& entry : langs) {
        if (entry.size > 0 && (entry.data < data || entry.data + entry.size > data + size)) std::abort();
        for (DWORD i = 0; i < entry.size; ++i) sum += entry.data[i];
        if (type.name.empty() && type.id == 6) {
          for (UINT id = 0; id < 16; ++id) {
            if (auto text = platform::storage::StringFromBlock(entry.data, entry.size, id)) {
              for (std::size_t k = 0; k < text->length; ++k) sum += text->At(k);
            }
          }
        }
      }
    }
  }
  return sum == 0xFFFFFFFFu ? 1 : 0;
}
