// Writes the seeds of the printer-option fuzzer into the folder its first
// argument names, from the compiled printer-option fixture (main file and
// companion, the second and third arguments): the library's and the
// monitor's answers for every device-option record and three trays, a tray
// count past the model's trays, and answers of the wrong size.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "installed_options_fuzz_input.h"

namespace {

using options_fuzz::Answer;
using options_fuzz::Le32;
using options_fuzz::Library;

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Tray(std::uint32_t number, std::uint32_t media, std::uint32_t feed, std::uint32_t across,
                 std::uint32_t direction) {
  std::string bytes;
  for (std::uint32_t word : {number, 0u, 0u, media, 0u, feed, across, direction}) bytes += Le32(word);
  return bytes;
}

std::string Text(const std::string& text) { return text + '\0'; }

std::string Wide(const std::string& text, std::size_t bytes) {
  std::string out;
  for (char c : text) out += std::string{c, '\0'};
  out.resize(bytes, '\0');
  return out;
}

void Write(const std::string& folder, const char* name, const std::string& bytes) {
  std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FOLDER MAIN COMPANION\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const std::string main = ReadFile(argv[2]), companion = ReadFile(argv[3]);
  if (main.empty() || companion.empty()) {
    std::fprintf(stderr, "cannot read the fixture\n");
    return 1;
  }
  const std::string files = Le32(static_cast<std::uint32_t>(main.size())) + main +
                            Le32(static_cast<std::uint32_t>(companion.size())) + companion;
  // Library answers: options and three trays.
  std::string network = Answer(Library(7, 0), Le32(200)) + Answer(Library(8, 0), std::string("\1\0", 2)) +
                        Answer(Library(9, 0), Le32(1)) + Answer(Library(10, 0), Le32(2)) +
                        Answer(Library(11, 0), Le32(0)) + Answer(Library(12, 0), std::string("\1\0", 2)) +
                        Answer(Library(13, 0), std::string("\0\0", 2)) + Answer(Library(14, 0), Text("ZQ123")) +
                        Answer(Library(15, 0), Le32(9)) + Answer(Library(16, 0), Le32(20)) +
                        Answer(Library(17, 2), Le32(500)) + Answer(Library(18, 0), Text("public")) +
                        Answer(Library(1, 0), Le32(3));
  const std::uint32_t trays[3][4] = {{1, 297000, 210000, 1}, {2, 279400, 215900, 1}, {3, 297000, 210000, 2}};
  const char* keywords[3] = {"stationery", "heavyWeight(reverse)", "userType1(My paper)"};
  for (std::size_t i = 0; i < 3; ++i) {
    network += Answer(Library(2, i), Le32(trays[i][0])) + Answer(Library(3, i), Le32(trays[i][3])) +
               Answer(Library(4, i), Le32(trays[i][1])) + Answer(Library(5, i), Le32(trays[i][2])) +
               Answer(Library(6, i), Text(keywords[i]));
  }
  Write(folder, "network", files + network);
  // Monitor answers: the tray table and a few options.
  const std::string table = Le32(3) + Tray(1, 1, 2970, 2100, 1) + Tray(2, 20, 2794, 2159, 1) + Tray(3, 13, 2970, 2100, 2);
  Write(folder, "monitor",
        files + Answer(0, table) + Answer(7, Le32(512)) + Answer(8, std::string("\1\0", 2)) +
            Answer(14, Wide("ZQ9", 512)));
  // Seventeen trays, and numbers of the wrong size.
  Write(folder, "too_many_trays", files + Answer(Library(1, 0), Le32(17)) + Answer(0, Le32(17)));
  Write(folder, "wrong_sizes",
        files + Answer(Library(7, 0), std::string(3, '\x7F')) + Answer(Library(6, 0), std::string(300, 'k')) +
            Answer(0, Le32(2) + Tray(1, 1, 2970, 2100, 1)));
  return 0;
}
