// The box filter of PictureShrinker: shrunk row r covers source rows
// [FirstOf(r), FirstOf(r + 1)), and likewise for columns, so every source
// pixel counts towards exactly one shrunk pixel.
#include "picture_shrink.h"

#include <cstring>
#include <utility>

namespace printhost {

std::uint32_t PictureShrinker::FirstOf(std::uint32_t i, std::uint32_t from, std::uint32_t to) {
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(i) * from + to - 1) / to);
}

PictureShrinker::PictureShrinker(std::uint32_t fromW, std::uint32_t fromH, std::uint32_t toW, std::uint32_t toH,
                                 BandSink sink)
    : fromW_(fromW), fromH_(fromH), toW_(toW), toH_(toH), sink_(std::move(sink)) {
  columnOf_.resize(fromW_);
  columnSpan_.resize(toW_);
  for (std::uint32_t c = 0; c < toW_; ++c) {
    const std::uint32_t first = FirstOf(c, fromW_, toW_), end = FirstOf(c + 1, fromW_, toW_);
    columnSpan_[c] = end - first;
    for (std::uint32_t x = first; x < end; ++x) columnOf_[x] = c;
  }
}

bool PictureShrinker::Take(std::uint32_t top, const BITMAPINFO& info, const BYTE* bits) {
  const std::uint32_t rows = static_cast<std::uint32_t>(info.bmiHeader.biHeight);
  const std::size_t stride = StrideOf(fromW_);
  for (std::uint32_t i = 0; i < rows; ++i) {
    const std::uint32_t y = top + i;
    // Shrunk row r holds source row y when FirstOf(r) <= y < FirstOf(r + 1).
    const std::uint32_t r = static_cast<std::uint32_t>(static_cast<std::uint64_t>(y) * toH_ / fromH_);
    Row& row = open_[r];
    if (row.sums.empty()) row.sums.assign(static_cast<std::size_t>(toW_) * 3, 0);
    // The band is bottom-up: its first row is the last in memory.
    const BYTE* from = bits + stride * (rows - 1 - i);
    std::uint64_t* sums = row.sums.data();
    for (std::uint32_t x = 0; x < fromW_; ++x) {
      std::uint64_t* to = sums + static_cast<std::size_t>(columnOf_[x]) * 3;
      to[0] += from[3 * x];
      to[1] += from[3 * x + 1];
      to[2] += from[3 * x + 2];
    }
    if (++row.rows < FirstOf(r + 1, fromH_, toH_) - FirstOf(r, fromH_, toH_)) continue;
    // The row is complete: its means, one byte per channel, rounded.
    std::vector<BYTE> pixels(StrideOf(toW_), 0);
    for (std::uint32_t c = 0; c < toW_; ++c) {
      const std::uint64_t n = static_cast<std::uint64_t>(columnSpan_[c]) * row.rows;
      for (int k = 0; k < 3; ++k) pixels[3 * c + k] = static_cast<BYTE>((sums[3 * c + k] + n / 2) / n);
    }
    open_.erase(r);
    done_.emplace(r, std::move(pixels));
  }
  // Hand on each run of neighbouring finished rows as one band.
  while (!done_.empty()) {
    const std::uint32_t first = done_.begin()->first;
    std::uint32_t count = 0;
    for (auto it = done_.begin(); it != done_.end() && it->first == first + count; ++it) ++count;
    if (!Hand(first, count)) return false;
  }
  return true;
}

bool PictureShrinker::Hand(std::uint32_t first, std::uint32_t count) {
  const std::size_t stride = StrideOf(toW_);
  out_.resize(stride * count);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto it = done_.find(first + i);
    std::memcpy(out_.data() + stride * (count - 1 - i), it->second.data(), stride);
    done_.erase(it);
  }
  BITMAPINFO info;
  FillHeader(&info, toW_, count);
  return sink_(first, info, out_.data());
}

}  // namespace printhost
