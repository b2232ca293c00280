// Writes the ICC profile fuzz seeds into the folder named on the command line.
#include <cstdio>

#include "icc_fixture_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icc_seed_writer <folder>\n");
    return 2;
  }
  return icc_fixture::WriteSeeds(argv[1]) > 0 ? 0 : 1;
}
