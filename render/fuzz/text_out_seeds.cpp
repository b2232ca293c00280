// Writes the text fuzz target's seeds into the folder given: plain runs in
// each kind of font, turned and sheared transforms, runs without a position
// array, glyph handles outside the font, and a watermark overlay.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Seed = std::vector<std::uint8_t>;

// kind, accel, shape, [four transform bytes], count, x, y, then per glyph
// the character byte and the x step.
Seed Run(std::uint8_t kind, std::uint8_t accel, std::uint8_t shape, const std::vector<std::uint8_t>& transform,
         const std::string& text) {
  Seed s{kind, accel, shape};
  s.insert(s.end(), transform.begin(), transform.end());
  s.push_back(static_cast<std::uint8_t>(text.size()));
  s.insert(s.end(), {100, 0, 200, 0});
  for (char c : text) {
    s.push_back(static_cast<std::uint8_t>(c - 0x20));
    s.push_back(30);
  }
  s.insert(s.end(), {0, 10, 0, 20, 0, 90, 0, 60, 0, 13});
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  const std::vector<Seed> seeds = {
      Run(0x00, 0x01, 0x00, {}, "Hello"),                     // TrueType outlines
      Run(0x01, 0x01, 0x60, {}, "Resident"),                  // device font, opaque and extra
      Run(0x02, 0x01, 0x00, {}, "Bitmap"),                    // bitmap glyphs
      Run(0x30, 0x01, 0x01, {55, 32, 224, 55}, "Turned"),     // turned, bold italic
      Run(0x00, 0x11, 0x05, {64, 0, 32, 64}, "Sheared run"),  // sheared, runs, both directions
      Run(0x00, 0x05, 0x08, {}, "Index"),                     // glyph indices under a watermark
      Run(0x41, 0x09, 0x10, {}, "Outside"),                   // device face outside the list
  };
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream out(folder + "/seed" + std::to_string(i), std::ios::binary);
    out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
  }
  return 0;
}
