// Any byte string must decode without reading outside the input, and whatever
// the decoder reports must lie inside it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "pclxl_decoder.h"

namespace {

void CheckInside(const pclxl::DecodeResult& result, std::size_t base, std::size_t size) {
  for (const pclxl::Operator& op : result.operators) {
    if (op.offset < base || op.offset >= base + size) __builtin_trap();
    if (op.hasData && op.dataOffset + op.data.size() > base + size) __builtin_trap();
    if (op.hasData && !op.data.empty() && op.data.size() != op.dataLength) __builtin_trap();
  }
  if (!result.ok && (result.errorOffset < base || result.errorOffset > base + size)) __builtin_trap();
  if (result.end > base + size) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (const auto order : {pclxl::ByteOrder::kLittleEndian, pclxl::ByteOrder::kBigEndian}) {
    pclxl::DecodeOptions options;
    options.order = order;
    options.allowWhitespace = order == pclxl::ByteOrder::kBigEndian;
    options.baseOffset = 7;
    CheckInside(pclxl::Decode(bytes, options), 7, size);
  }
  // The form of a reader that takes a stream in pieces: embedded data is
  // stepped over, and input that ends inside it is a cut piece.
  pclxl::DecodeOptions piece;
  piece.keepData = false;
  piece.cutDataEnds = true;
  const pclxl::DecodeResult cut = pclxl::Decode(bytes, piece);
  CheckInside(cut, 0, size);
  for (const pclxl::Operator& op : cut.operators) {
    if (!op.data.empty()) __builtin_trap();
    if (op.hasData && op.dataOffset + op.dataLength > size + cut.dataLeft) __builtin_trap();
  }
  if (cut.dataLeft > 0 && (!cut.ok || cut.end != size || cut.operators.empty())) __builtin_trap();
  const pclxl::Job job = pclxl::DecodeJob(bytes, size % 2 == 0);
  for (const pclxl::StreamPart& stream : job.streams) {
    if (stream.body.ok) CheckInside(stream.body, 0, size);
  }
  (void)pclxl::FormatJob(job, size % 3 == 0);
  return 0;
}
