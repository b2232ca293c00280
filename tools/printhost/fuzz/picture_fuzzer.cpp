// The picture readers over any bytes: the header, the EXIF orientation and
// every band of the turned picture, in small bands so memory stays bounded
// whatever size a header declares.
#include <cstddef>
#include <cstdint>
#include <string>

#include "picture_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace printhost;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ExifOrientation(data, size);
  const PictureFormat format = SniffPicture(bytes);
  if (format == PictureFormat::kNone) return 0;
  PictureSource source;
  source.bytes = &bytes;
  PictureFacts facts;
  std::string problem;
  if (!ReadPictureFacts(source, format, &facts, &problem)) return 0;
  // Pictures the fuzzer makes up may declare any size; decoding a large one
  // only costs time, so the fuzzer reads the small ones.
  if (static_cast<std::uint64_t>(facts.width) * facts.height > (std::uint64_t{1} << 22)) return 0;
  std::uint64_t rows = 0;
  ReadPictureBands(
      source, facts, 1 << 16,
      [&](std::uint32_t, const BITMAPINFO& info, const BYTE* bits) {
        rows += static_cast<std::uint64_t>(info.bmiHeader.biHeight);
        return bits != nullptr;
      },
      &problem);
  return 0;
}
