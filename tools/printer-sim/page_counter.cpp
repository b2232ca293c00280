// Page events of a stream arriving in pieces, from the test decoder.
#include "page_counter.h"

#include <pclxl_decoder.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

namespace printer_sim {
namespace {

// The stream header line is short; anything longer is not one.
constexpr std::size_t kLongestHeader = 256;
// Embedded data blocks of real jobs are far below this; a stream that stays
// unreadable for this long is malformed, not cut.
constexpr std::size_t kLongestUnreadable = 64u << 20;

// Whether the decoder stopped because the bytes ran out (the rest of the
// token comes with a later piece) rather than at a malformed token.
bool Truncated(const std::string& error) {
  return error.rfind("truncated", 0) == 0 || error == "stream ends inside an operator's attribute list";
}

}  // namespace

void PageCounter::Begin() {
  headerRead_ = bigEndian_ = done_ = lost_ = false;
  tail_.clear();
  dataLeft_ = 0;
}

std::vector<PageCounter::Page> PageCounter::Take(const char* bytes, std::size_t count) {
  std::vector<Page> pages;
  if (done_ || lost_ || count == 0) return pages;
  if (dataLeft_ > 0) {
    const std::size_t skipped = count < dataLeft_ ? count : dataLeft_;
    dataLeft_ -= skipped;
    bytes += skipped;
    count -= skipped;
    if (count == 0) return pages;
  }
  tail_.insert(tail_.end(), reinterpret_cast<const std::uint8_t*>(bytes),
               reinterpret_cast<const std::uint8_t*>(bytes) + count);
  if (!headerRead_) {
    std::size_t end = 0;
    while (end < tail_.size() && tail_[end] != '\n') ++end;
    if (end == tail_.size()) {
      if (tail_.size() > kLongestHeader) lost_ = true;
      return pages;
    }
    // ")" opens a little-endian stream, "(" a big-endian one.
    const std::string_view header(reinterpret_cast<const char*>(tail_.data()), end);
    if (header.size() < 2 || (header[0] != ')' && header[0] != '(') ||
        header.find("HP-PCL XL") == std::string_view::npos) {
      lost_ = true;
      tail_.clear();
      return pages;
    }
    bigEndian_ = header[0] == '(';
    headerRead_ = true;
    tail_.erase(tail_.begin(), tail_.begin() + static_cast<std::ptrdiff_t>(end + 1));
  }

  // Each operator handed over is whole (its data came before the next
  // operator), or its data is cut by the end of the piece: then the rest of
  // its data is stepped over as it comes. The last one of an input that
  // simply ran out may still miss its data, so it is taken again with the
  // next piece.
  struct Seen {
    bool begins = false;
    bool ends = false;
    std::size_t start = 0;  // of its first attribute
    std::size_t end = 0;    // after its tag or its data
  };
  std::vector<Seen> seen;
  pclxl::DecodeOptions options;
  options.order = bigEndian_ ? pclxl::ByteOrder::kBigEndian : pclxl::ByteOrder::kLittleEndian;
  options.keepData = false;
  options.cutDataEnds = true;
  options.each = [&seen, this](const pclxl::Operator& op) {
    Seen s;
    s.begins = op.name == "BeginPage";
    s.ends = op.name == "EndPage";
    s.start = seen.empty() ? 0 : seen.back().end;
    s.end = op.hasData ? std::min(op.dataOffset + op.dataLength, tail_.size()) : op.offset + 1;
    seen.push_back(s);
    return true;
  };
  const pclxl::DecodeResult result =
      pclxl::Decode(std::span<const std::uint8_t>(tail_.data(), tail_.size()), options);
  if (!result.ok && !Truncated(result.error)) {
    // Not a cut token but a malformed one: no more data makes it readable.
    lost_ = true;
    tail_.clear();
    return pages;
  }
  // An operator whose data the piece cut is whole but for data, which is
  // stepped over; otherwise the last operator may yet get data.
  dataLeft_ = result.ok ? result.dataLeft : 0;
  if (result.ok && !result.endedAtEscape && dataLeft_ == 0 && !seen.empty()) seen.pop_back();
  if (result.endedAtEscape) done_ = true;
  for (const Seen& s : seen) {
    if (s.begins) pages.push_back(Page::kBegins);
    if (s.ends) pages.push_back(Page::kEnds);
  }
  const std::size_t taken = seen.empty() ? 0 : seen.back().end;
  tail_.erase(tail_.begin(), tail_.begin() + static_cast<std::ptrdiff_t>(taken));
  if (done_) tail_.clear();
  if (tail_.size() > kLongestUnreadable) {
    lost_ = true;
    tail_.clear();
  }
  return pages;
}

}  // namespace printer_sim
