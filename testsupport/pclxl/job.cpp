// Splits a job file into its PJL lines and the PCL XL streams they frame. A
// stream starts with its header line (the binding byte, then " HP-PCL XL;...")
// and ends at the ESC of the next universal exit or at the end of the file.
#include <algorithm>
#include <cstring>

#include "pclxl_decoder.h"

namespace pclxl {
namespace {

constexpr std::string_view kHeaderMark = " HP-PCL XL";
constexpr std::string_view kUel = "\x1b%-12345X";

// The binding byte of a stream header line: ASCII, binary high byte first,
// binary low byte first.
constexpr std::uint8_t kBindingAscii = 0x27;
constexpr std::uint8_t kBindingBigEndian = 0x28;
constexpr std::uint8_t kBindingLittleEndian = 0x29;

bool StartsWith(JobBytes& bytes, std::size_t pos, std::string_view text) {
  if (pos > bytes.size() || bytes.size() - pos < text.size()) return false;
  const std::uint8_t* at = bytes.At(pos, text.size());
  return at != nullptr && std::memcmp(at, text.data(), text.size()) == 0;
}

bool StartsStreamHeader(JobBytes& bytes, std::size_t pos) {
  if (pos >= bytes.size()) return false;
  const std::uint8_t* at = bytes.At(pos, 1);
  if (at == nullptr) return false;
  const std::uint8_t b = *at;
  if (b < kBindingAscii || b > kBindingLittleEndian) return false;
  return StartsWith(bytes, pos + 1, kHeaderMark);
}

// The line that starts at pos, without CR LF; *next is the offset after its LF
// (or the end of the input).
std::string LineAt(JobBytes& bytes, std::size_t pos, std::size_t* next, bool* ended) {
  // Looked for a piece at a time, so that a file's window stays small.
  constexpr std::size_t kPiece = 4096;
  std::string text;
  *ended = false;
  while (pos < bytes.size()) {
    const std::size_t n = std::min(kPiece, bytes.size() - pos);
    const std::uint8_t* at = bytes.At(pos, n);
    if (at == nullptr) break;
    const std::uint8_t* lf = std::find(at, at + n, static_cast<std::uint8_t>('\n'));
    text.append(reinterpret_cast<const char*>(at), static_cast<std::size_t>(lf - at));
    pos += static_cast<std::size_t>(lf - at);
    if (lf != at + n) {
      *ended = true;
      ++pos;
      break;
    }
  }
  *next = pos;
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

// Splits and decodes a job; with `each`, operators are handed over, not kept.
Job DecodeJobWith(JobBytes& bytes, bool allowWhitespace,
                  const std::function<bool(std::size_t stream, const Operator&)>& each);

}  // namespace

std::vector<const Operator*> Job::Operators() const {
  std::vector<const Operator*> out;
  for (const StreamPart& s : streams) {
    for (const Operator& op : s.body.operators) out.push_back(&op);
  }
  return out;
}

Job DecodeJob(std::span<const std::uint8_t> bytes, bool allowWhitespace) {
  JobBytes source(bytes);
  return DecodeJobWith(source, allowWhitespace, {});
}

Job DecodeJobEach(std::span<const std::uint8_t> bytes,
                  const std::function<bool(std::size_t stream, const Operator&)>& each) {
  JobBytes source(bytes);
  return DecodeJobWith(source, false, each);
}

Job DecodeJob(JobBytes& bytes, bool allowWhitespace) {
  return DecodeJobWith(bytes, allowWhitespace, {});
}

Job DecodeJobEach(JobBytes& bytes, const std::function<bool(std::size_t stream, const Operator&)>& each) {
  return DecodeJobWith(bytes, false, each);
}

namespace {

Job DecodeJobWith(JobBytes& bytes, bool allowWhitespace,
                  const std::function<bool(std::size_t stream, const Operator&)>& each) {
  Job job;
  std::size_t pos = 0;
  while (true) {
    if (!bytes.Problem().empty()) {
      job.ok = false;
      job.errorOffset = pos;
      job.error = "the job file " + bytes.Problem();
      return job;
    }
    if (pos >= bytes.size()) break;
    std::size_t next = 0;
    bool ended = false;
    if (StartsWith(bytes, pos, kUel) && StartsStreamHeader(bytes, pos + kUel.size())) {
      // A universal exit straight before a stream header line stands alone.
      job.pjl.push_back({pos, std::string(kUel)});
      job.order.push_back({JobItem::Kind::kPjl, job.pjl.size() - 1});
      pos += kUel.size();
      continue;
    }
    if (!StartsStreamHeader(bytes, pos)) {
      job.pjl.push_back({pos, LineAt(bytes, pos, &next, &ended)});
      job.order.push_back({JobItem::Kind::kPjl, job.pjl.size() - 1});
      pos = next;
      continue;
    }
    StreamPart part;
    part.header = {pos, LineAt(bytes, pos, &next, &ended)};
    const std::uint8_t* bindingAt = bytes.At(pos, 1);
    if (bindingAt == nullptr) continue;  // the file failed to read: said above
    const std::uint8_t binding = *bindingAt;
    job.streams.push_back(std::move(part));
    job.order.push_back({JobItem::Kind::kStream, job.streams.size() - 1});
    StreamPart& stream = job.streams.back();
    if (!ended || binding == kBindingAscii) {
      job.ok = false;
      job.errorOffset = pos;
      job.error = ended ? "the ASCII binding is not supported" : "stream header line has no line end";
      stream.body.ok = false;
      stream.body.errorOffset = pos;
      stream.body.error = job.error;
      return job;
    }
    DecodeOptions options;
    options.order = binding == kBindingBigEndian ? ByteOrder::kBigEndian : ByteOrder::kLittleEndian;
    options.allowWhitespace = allowWhitespace;
    options.baseOffset = next;
    if (each) {
      const std::size_t index = job.streams.size() - 1;
      options.each = [&each, index](const Operator& op) { return each(index, op); };
    }
    stream.order = options.order;
    stream.body = Decode(bytes, next, options);
    if (!stream.body.ok) {
      job.ok = false;
      job.errorOffset = stream.body.errorOffset;
      job.error = stream.body.error;
      return job;
    }
    pos = stream.body.end;
  }
  return job;
}

}  // namespace

}  // namespace pclxl
