// Writes the form reader's fuzz seeds into the folder named by the one
// argument: hand-made forms behind two target resolutions, good ones and
// ones that break off.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "form_fixture.h"

namespace {

// Each seed starts with the target x and y resolutions as two little-endian 16-bit values, and the
// form's bytes follow from offset 4. An x of 1200 (0x04B0) is stored as B0 04.
void WriteSeed(const std::string& folder, const char* name, WORD x, WORD y, const form_test::Bytes& form) {
  std::ofstream file(folder + "/" + name, std::ios::binary);
  const BYTE head[4] = {static_cast<BYTE>(x), static_cast<BYTE>(x >> 8), static_cast<BYTE>(y),
                        static_cast<BYTE>(y >> 8)};
  file.write(reinterpret_cast<const char*>(head), sizeof head);
  file.write(reinterpret_cast<const char*>(form.data()), static_cast<std::streamsize>(form.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: form_seed_writer <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  form_test::FormBytes small;
  // The odd -2001 halves to -1000.5 at 300 dpi, so this origin exercises the rounding of a
  // negative value.
  small.Header().Facts(600, 600, 1).Op(form_test::kOpPushGs).Origin(1000, -2001).Scale(2.0f, 3.0f);
  small.Box(10, 20, 300, 400).Data(20).Origin(7, 9).Comment("Letterhead").Op(form_test::kOpPopGs);
  WriteSeed(folder, "small_600_to_300", 300, 300, small.bytes);
  // From 600 dpi, only x changes here: it doubles while y keeps its factor of one.
  WriteSeed(folder, "small_600_to_1200x600", 1200, 600, small.bytes);
  form_test::FormBytes large;
  // Both data blocks are 256 bytes or longer, so they use the 4-byte length form, and the origin
  // lies more than 4000 bytes into the form.
  large.Header().Facts(300, 600, 2).Data(4000).Origin(-5, 5).Scale(0.25f, 8.0f).Data(300).Comment(std::string(33, 'z'));
  WriteSeed(folder, "across_blocks", 600, 600, large.bytes);
  form_test::Bytes cut = small.bytes;
  // The five bytes removed are PopGS, the three-byte comment ending and the final "d", leaving
  // nine of the ten characters the comment's length promises.
  cut.resize(cut.size() - 5);
  WriteSeed(folder, "cut_short", 300, 300, cut);
  form_test::Bytes lineOnly = {')', ' ', 'H', 'P'};
  WriteSeed(folder, "header_without_lf", 300, 300, lineOnly);
  form_test::FormBytes numbers;
  // 65536 is one past a WORD, and the origin holds both limits of a SHORT.
  numbers.Comment("FormResoX=65536").Comment("FormResoY=-1").Comment("ColorMode=2x").Origin(32767, -32768);
  WriteSeed(folder, "bad_numbers", 65535, 1, numbers.bytes);
  return 0;
}
