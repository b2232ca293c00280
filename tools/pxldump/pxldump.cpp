// pxldump: prints a job file as a person reads it: each PJL line, each PCL XL
// stream header, and every operator with its attributes and embedded data.
// A malformed stream is listed up to the bad byte, whose offset ends the listing.
//
//   pxldump [--full] [--whitespace] file
//     --full        print every array element and every embedded byte
//     --whitespace  accept the format's white-space bytes between tokens
// Exit status: 0 listed, 1 the job holds a malformed stream, 2 usage or read error.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "pclxl_decoder.h"

int main(int argc, char** argv) {
  bool full = false;
  bool whitespace = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--full") == 0) {
      full = true;
    } else if (std::strcmp(argv[i], "--whitespace") == 0) {
      whitespace = true;
    } else if (path == nullptr && argv[i][0] != '-') {
      path = argv[i];
    } else {
      path = nullptr;
      break;
    }
  }
  if (path == nullptr) {
    std::fprintf(stderr, "usage: pxldump [--full] [--whitespace] file\n");
    return 2;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pxldump: cannot open %s\n", path);
    return 2;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  if (in.bad()) {
    std::fprintf(stderr, "pxldump: cannot read %s\n", path);
    return 2;
  }
  const pclxl::Job job = pclxl::DecodeJob(bytes, whitespace);
  const std::string listing = pclxl::FormatJob(job, full);
  std::fwrite(listing.data(), 1, listing.size(), stdout);
  return job.ok ? 0 : 1;
}
