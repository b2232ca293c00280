// Writes the seeds of the device-value fuzzer into the folder its argument
// names: a printer with two trays and its memory, a table whose count its
// bytes do not hold, size answers that disagree, and the library's answers
// of a network printer.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "device_values_fuzz_input.h"

namespace {

using device_fuzz::Answer;

// Composes four fuzzer inputs in memory and writes each to its own file. Le32 and Trays build
// little-endian payloads, Library builds target bytes for the device library, and Answer frames
// each payload with its target and length. Joined answers form one input, which the fuzzer reads
// in order.
std::string Le32(std::int32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
  return bytes;
}

// The count is written as given and not taken from the rows, so a seed can claim 5 trays and hold
// one.
std::string Trays(std::int32_t count, const std::vector<std::vector<std::int32_t>>& trays) {
  std::string bytes = Le32(count);
  for (const auto& tray : trays)
    for (std::int32_t word : tray) bytes += Le32(word);
  return bytes;
}

// Inverse of the fuzzer's split: name 2, index 1 gives 1 * 8 + 2 = 10, or 0x8A with the target
// bit; 10 % 8 and 10 / 8 give both back.
std::uint8_t Library(std::size_t name, std::size_t index) {
  return static_cast<std::uint8_t>(device_fuzz::kLibraryTarget | (index * device_fuzz::kLibraryNameCount + name));
}

void Write(const std::string& folder, const char* name, const std::string& bytes) {
  std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<std::int32_t> first = {1, 3, 1, 1, 9, 2970, 2100, 1};
  const std::vector<std::int32_t> second = {2, 4, 0, 0x10003, 9, 2100, 2970, 3};
  Write(folder, "two_trays",
        Answer(0, Trays(2, {first, second})) + Answer(2, Le32(128)) +
            Answer(1, std::string("Lumora M5530") + std::string(20, '\0')) + Answer(6, std::string("\1\0", 2)));
  Write(folder, "count_past_bytes", Answer(0, Trays(5, {first})));
  // Answers for one name are given in turn: 68 bytes of trays, then 36; 512 bytes of text, then 3.
  Write(folder, "sizes_disagree", Answer(0, Trays(2, {first, second})) + Answer(0, Trays(1, {first})) +
                                      Answer(1, std::string(512, 'x')) + Answer(1, std::string(3, 'y')));
  Write(folder, "network",
        Answer(Library(0, 0), Le32(3)) + Answer(Library(1, 0), Le32(250)) +
            Answer(Library(2, 0), std::string("PF-250 (L)") + '\0') + Answer(Library(1, 1), Le32(500)) +
            Answer(Library(2, 1), std::string(300, 'm') + '\0') +
            Answer(Library(3, 0), std::string("10.0.0.5") + '\0') + Answer(Library(4, 0), std::string(4096, 'c')) +
            Answer(Library(5, 0), Le32(64), true));
  return 0;
}
