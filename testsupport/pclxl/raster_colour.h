// The job check's look at the pixels of images and raster patterns: whether
// a block of direct RGB pixels holds a colour that is not grey. It decodes
// each compression the format defines for such blocks (none, run-length,
// JPEG, delta row) from the format's description, never from the encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pclxl {

struct Operator;

// One image or raster pattern being read: what its Begin operator said and
// the delta-row seed its blocks share.
class RasterColour {
 public:
  // From BeginImage or BeginRastPattern under the colour space in force:
  // only direct 8-bit pixels of an RGB space without a palette are looked
  // at (a palette is judged by its entries, a grey space holds no colour).
  void Begin(const Operator& begin, bool rgbDirect);
  void End() { active_ = false; }
  // A ReadImage or ReadRastPattern block: true when one of its pixels is not
  // grey (its three components differ). A block that cannot be decoded is
  // the format check's concern and counts as grey here.
  bool BlockHasColour(const Operator& read);

 private:
  bool RowsHaveColour(const std::uint8_t* rows, std::size_t count, std::size_t padded) const;

  bool active_ = false;
  std::size_t width_ = 0;
  std::vector<std::uint8_t> seed_;
};

}  // namespace pclxl
