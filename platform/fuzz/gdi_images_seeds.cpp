// Writes the seed corpus of gdi_images_fuzzer into the folder named by its
// argument: a packed 8-bit DIB, a 16-bit bit-fields DIB, a core-header DIB,
// an icon group and a 32-bit icon image.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "dib_seed_writer.h"

using namespace dib_seeds;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  // Mode byte 0 picks the fuzzer's DIB reader. Three 8-bit pixels pad to a 4-byte row, so two rows
  // take 8 bytes, and the indices stay within the 4 colours.
  std::vector<BYTE> dib8 = InfoHeader(0, 3, 2, 8, BI_RGB, 4);
  for (int i = 0; i < 4; ++i) Put32(dib8, 0x00102030u * static_cast<DWORD>(i));
  for (int i = 0; i < 8; ++i) dib8.push_back(static_cast<BYTE>(i & 3));
  // The negative height means top-down rows. The three masks after the header split each pixel
  // 5-6-5.
  std::vector<BYTE> dib16 = InfoHeader(0, 2, -2, 16, BI_BITFIELDS, 0);
  Put32(dib16, 0xF800);
  Put32(dib16, 0x07E0);
  Put32(dib16, 0x001F);
  for (int i = 0; i < 8; ++i) dib16.push_back(static_cast<BYTE>(0x5A + i));
  // A 12-byte core header for 2 x 1 pixels at 1 bit: two 3-byte colours, then one row padded to 4
  // bytes.
  std::vector<BYTE> core{0};
  Put32(core, 12);
  Put16(core, 2);
  Put16(core, 1);
  Put16(core, 1);
  Put16(core, 1);
  for (int i = 0; i < 6; ++i) core.push_back(static_cast<BYTE>(i * 40));
  for (int i = 0; i < 4; ++i) core.push_back(0x80);
  std::vector<BYTE> group{1};
  Put16(group, 0);
  Put16(group, 1);
  Put16(group, 2);
  // Two 14-byte entries, 16 x 16 and 32 x 32, each ending in its image's id.
  for (int id : {1, 2}) {
    group.insert(group.end(), {static_cast<BYTE>(16 * id), static_cast<BYTE>(16 * id), 0, 0});
    Put16(group, 1);
    Put16(group, 32);
    Put32(group, 0x468);
    Put16(group, static_cast<WORD>(id));
  }
  // The height of 4 counts the colour rows and the mask rows of a 2 x 2 icon: 16 bytes of pixels,
  // then two 4-byte mask rows.
  std::vector<BYTE> icon = InfoHeader(2, 2, 4, 32, BI_RGB, 0);
  icon.erase(icon.begin());
  icon.insert(icon.begin(), 2);
  for (int i = 0; i < 16; ++i) icon.push_back(static_cast<BYTE>(i * 16));
  for (int i = 0; i < 8; ++i) icon.push_back(i == 4 ? 0x40 : 0);
  const bool ok = Write(folder, "dib8", dib8) && Write(folder, "dib16_bitfields", dib16) &&
                  Write(folder, "dib_core", core) && Write(folder, "icon_group", group) &&
                  Write(folder, "icon_image", icon);
  return ok ? 0 : 1;
}
