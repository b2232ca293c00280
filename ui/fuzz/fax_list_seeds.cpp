// Writes the seeds of the fax-list fuzz target into the folder given: records
// of 0, 1 and 3 recipients, one with a wrong signature and one cut short.
#include <fstream>
#include <string>
#include <vector>

#include "fax_list_fixture.h"

namespace {

void WriteSeed(const std::string& folder, const char* name, const std::vector<BYTE>& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  WriteSeed(folder, "empty", MakeFaxList(0));
  WriteSeed(folder, "one", MakeFaxList(1));
  WriteSeed(folder, "three", MakeFaxList(3));
  std::vector<BYTE> bad = MakeFaxList(1);
  bad[0] = 'X';
  WriteSeed(folder, "bad_signature", bad);
  std::vector<BYTE> cut = MakeFaxList(2);
  cut.resize(cut.size() - 5);
  WriteSeed(folder, "cut", cut);
  return 0;
}
