// The bytes of a job held in memory, or read from its file a piece at a
// time: a window of the file that moves forward as the decoder asks for
// bytes past it.
#include <algorithm>

#include "pclxl_decoder.h"

namespace pclxl {
namespace {

// How much of a file one read brings in: enough that reading costs little
// beside decoding, little beside any picture's data.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

}  // namespace

JobBytes::JobBytes(std::span<const std::uint8_t> bytes)
    : size_(bytes.size()), windowStart_(0), windowEnd_(bytes.size()), windowData_(bytes.data()) {}

JobBytes::JobBytes(const std::string& path) : file_(std::make_unique<std::ifstream>(path, std::ios::binary)) {
  if (!*file_ || !file_->seekg(0, std::ios::end)) {
    problem_ = "cannot be read";
    return;
  }
  const std::streamoff end = file_->tellg();
  if (end < 0) {
    problem_ = "cannot be read";
    return;
  }
  size_ = static_cast<std::size_t>(end);
}

JobBytes::~JobBytes() = default;

const std::uint8_t* JobBytes::Fill(std::size_t pos, std::size_t n) {
  // Only a file's window moves; memory holds every byte already.
  if (!file_ || pos > size_ || n > size_ - pos) return nullptr;
  const std::size_t want = std::min(std::max(n, kPieceBytes), size_ - pos);
  // A window far larger than wanted (after a long picture) is given back.
  if (buffer_.size() < want || buffer_.size() > 4 * std::max(want, kPieceBytes)) buffer_.resize(want);
  file_->clear();
  if (!file_->seekg(static_cast<std::streamoff>(pos)) ||
      !file_->read(reinterpret_cast<char*>(buffer_.data()), static_cast<std::streamsize>(want))) {
    problem_ = "changed while it was read";
    return nullptr;
  }
  windowStart_ = pos;
  windowEnd_ = pos + want;
  windowData_ = buffer_.data();
  return windowData_;
}

}  // namespace pclxl
