// Shrinking a picture to the printer's resolution before it is drawn, as an
// application does: a picture with more pixels than the page area it fills
// is averaged down to one pixel per device pixel, so the job carries what
// the printer can print and no more.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <vector>

#include "picture_reader.h"

namespace printhost {

// Takes the bands of a picture of `fromW` x `fromH` and hands on bands of
// the same picture at `toW` x `toH` (each no larger than its source side),
// every pixel the mean of the source pixels it covers. Source bands may come
// in any order; a shrunk row is handed on once all its source rows arrived,
// in runs of neighbouring rows.
class PictureShrinker {
 public:
  PictureShrinker(std::uint32_t fromW, std::uint32_t fromH, std::uint32_t toW, std::uint32_t toH, BandSink sink);

  // One source band, as ReadPictureBands hands it; false when the sink
  // answered false.
  bool Take(std::uint32_t top, const BITMAPINFO& info, const BYTE* bits);

 private:
  struct Row {
    std::vector<std::uint64_t> sums;  // B, G, R per shrunk column
    std::uint32_t rows = 0;           // source rows added so far
  };
  // The first source row of shrunk row (or column) `i` of `to` out of `from`.
  static std::uint32_t FirstOf(std::uint32_t i, std::uint32_t from, std::uint32_t to);
  bool Hand(std::uint32_t first, std::uint32_t count);

  std::uint32_t fromW_, fromH_, toW_, toH_;
  BandSink sink_;
  std::vector<std::uint32_t> columnOf_;    // shrunk column of each source column
  std::vector<std::uint32_t> columnSpan_;  // source columns of each shrunk column
  std::map<std::uint32_t, Row> open_;      // shrunk rows still waiting for source rows
  std::map<std::uint32_t, std::vector<BYTE>> done_;  // finished rows of the current source band
  std::vector<BYTE> out_;
};

}  // namespace printhost
