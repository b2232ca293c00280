// Writes the seeds of the favourites-list fuzz target into the folder given:
// a first start, a store after a driver update with a dropped built-in and a
// user favourite, a slot with a broken flag and an index longer than the
// slots.
#include <fstream>
#include <string>

#include "favorites_list_fuzz_input.h"

namespace {

void WriteSeed(const std::string& folder, const char* name, const std::string& input) {
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(input.data(), static_cast<std::streamsize>(input.size()));
}

std::string Wide(const std::string& text) {
  std::string bytes;
  for (char c : text) {
    bytes.push_back(c);
    bytes.push_back(0);
  }
  return bytes + std::string(2, '\0');
}

std::string Index(std::initializer_list<int> numbers) {
  std::string bytes;
  for (int n : numbers) {
    bytes.push_back(static_cast<char>(n & 0xFF));
    bytes.push_back(static_cast<char>(n >> 8));
  }
  return bytes;
}

// A readable slot: its settings, name and flag.
void Slot(std::string& input, int slot, const std::string& name, char flag) {
  FavFuzzAppend(input, FAVFUZZ_WHOLE_DEVMODE, static_cast<std::uint8_t>(slot), "");
  FavFuzzAppend(input, FAVFUZZ_NAME, static_cast<std::uint8_t>(slot), Wide(name));
  FavFuzzAppend(input, FAVFUZZ_COMMENT, static_cast<std::uint8_t>(slot), Wide("note"));
  FavFuzzAppend(input, FAVFUZZ_FLAG, static_cast<std::uint8_t>(slot), std::string(1, flag) + std::string(3, '\0'));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  WriteSeed(folder, "first_start", "");
  std::string update;
  FavFuzzAppend(update, FAVFUZZ_USER_INDEX, 0, Index({1, 2, 3, 5}));
  FavFuzzAppend(update, FAVFUZZ_DRIVER_VERSION, 0, Index({1}));
  FavFuzzAppend(update, FAVFUZZ_SEL_POSITION, 0, std::string(1, '\3'));
  Slot(update, 1, "Standard", 0);
  Slot(update, 2, "Last used", 0);
  Slot(update, 3, "Old draft", 0);
  Slot(update, 5, "Mine", 1);
  WriteSeed(folder, "driver_update", update);
  std::string broken;
  FavFuzzAppend(broken, FAVFUZZ_USER_INDEX, 0, Index({1, 2}));
  FavFuzzAppend(broken, FAVFUZZ_DRIVER_VERSION, 0, Index({0xFFFF}));
  Slot(broken, 1, "Standard", 0);
  FavFuzzAppend(broken, FAVFUZZ_RAW_DEVMODE, 2, std::string(40, '\x7f'));
  FavFuzzAppend(broken, FAVFUZZ_FLAG, 2, std::string(2, '\1'));
  WriteSeed(folder, "broken_slot", broken);
  std::string longIndex;
  std::string numbers;
  for (int i = 1; i <= 60; ++i) numbers += Index({i});
  FavFuzzAppend(longIndex, FAVFUZZ_USER_INDEX, 0, numbers);
  WriteSeed(folder, "long_index", longIndex);
  return 0;
}
