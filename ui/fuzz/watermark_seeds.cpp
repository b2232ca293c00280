// Writes the seeds of the watermark fuzz targets into the folder given: a
// text stamp record, a bitmap stamp record, and preview settings of a framed
// text, a turned circle, a tiled text and a tiled bitmap.
#include <fstream>
#include <string>
#include <vector>

#include "le_bytes.h"
#include "watermark_fuzz_input.h"

namespace {

void WriteSeed(const std::string& folder, const char* name, const std::vector<BYTE>& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PutText(std::vector<BYTE>& bytes, std::size_t at, const char* text) {
  for (std::size_t i = 0; text[i] != 0; ++i) LE_WriteWord(&bytes[at + 2 * i], static_cast<BYTE>(text[i]));
}

// Name at 0, text at 66, colour at 196, frame at 208, position at 210, the
// font at 216 (height, escapement, weight, face at 216 + 28), scale at 308,
// path at 310.
std::vector<BYTE> Record(const char* name, const char* text, const char* path) {
  std::vector<BYTE> bytes(WMFUZZ_RECORD_BYTES, 0);
  PutText(bytes, 0, name);
  PutText(bytes, 66, text);
  LE_WriteDword(&bytes[196], 0x0000FF);
  LE_WriteWord(&bytes[208], 1);
  LE_WriteWord(&bytes[210], 0x0202);
  LE_WriteDword(&bytes[216], 72);
  LE_WriteDword(&bytes[224], 450);
  LE_WriteDword(&bytes[232], 700);
  PutText(bytes, 216 + 28, "Arial");
  LE_WriteWord(&bytes[308], 1000);
  PutText(bytes, 310, path);
  return bytes;
}

std::vector<BYTE> Preview(BYTE switches, WORD position, SHORT angle, SHORT size, WORD scale, INT resolution,
                          const char* text) {
  std::vector<BYTE> bytes(WMFUZZ_PREVIEW_FIXED_BYTES, 0);
  bytes[0] = switches;
  LE_WriteWord(&bytes[1], position);
  LE_WriteWord(&bytes[3], static_cast<WORD>(angle));
  LE_WriteWord(&bytes[5], static_cast<WORD>(size));
  LE_WriteWord(&bytes[7], 0);
  LE_WriteWord(&bytes[9], scale);
  LE_WriteDword(&bytes[11], static_cast<DWORD>(resolution));
  for (std::size_t i = 0; text[i] != 0; ++i) {
    bytes.push_back(static_cast<BYTE>(text[i]));
    bytes.push_back(0);
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  WriteSeed(folder, "record_text", Record("DRAFT", "DRAFT", ""));
  WriteSeed(folder, "record_bitmap", Record("Logo", "", "C:\\fuzz.bmp"));
  WriteSeed(folder, "preview_framed", Preview(1 << WMFUZZ_FRAME_SHIFT, 0x0101, 0, 60, 1000, 600, "SAMPLE"));
  WriteSeed(folder, "preview_circle", Preview(2 << WMFUZZ_FRAME_SHIFT, 0x0202, 300, 72, 1000, 600, "COPY"));
  WriteSeed(folder, "preview_tiled", Preview(WMFUZZ_REPEAT | (1 << WMFUZZ_FRAME_SHIFT), 0, -450, 36, 1000, 600, "X"));
  WriteSeed(folder, "preview_bitmap", Preview(WMFUZZ_REPEAT | WMFUZZ_BITMAP | WMFUZZ_LANDSCAPE, 0x0303, 0, 0, 500,
                                              600, ""));
  return 0;
}
