// The text reader over any bytes: UTF-8 decoding and the refusal of what is
// not text, and the face each decoded character is drawn with.
#include <cstddef>
#include <cstdint>
#include <string>

#include "documents.h"
#include "host_failure.h"
#include "text_faces.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace printhost;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    MakeTextDocument("fuzz.txt", bytes);
  } catch (const HostFailure&) {
    return 0;
  }
  // Only text the reader took reaches the faces: one code point per
  // three bytes is plenty to reach every branch.
  static TextFaces faces;
  for (std::size_t i = 0; i + 2 < size; i += 3) {
    const char32_t code = (static_cast<char32_t>(data[i]) << 16 | data[i + 1] << 8 | data[i + 2]) % 0x110000;
    faces.FamilyOf(code);
    ColumnsOf(code);
  }
  MissingGlyphWarning(faces.Missing(), faces.MissingCount());
  return 0;
}
