// The readable listing of a decoded job: one line per PJL line, the stream
// header, each operator with its attributes and embedded data, and the error
// that stopped the decoding.
#include <charconv>
#include <cstdio>

#include "pclxl_decoder.h"

namespace pclxl {
namespace {

constexpr std::size_t kArrayShown = 64;  // elements of an array before "..."
constexpr std::size_t kDataShown = 32;   // embedded bytes before "..."

// The width is a minimum: short values are zero-padded and longer ones keep all their digits, so
// 0x1b at width 2 gives "1b" and 0x1234 gives "1234".
std::string Hex(std::size_t v, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*zx", width, v);
  return text;
}

std::string Offset(std::size_t v) {
  return Hex(v, 8);
}

// Control bytes of a PJL line are shown escaped, ESC by its name.
std::string Printable(std::string_view text) {
  std::string out;
  // Reading each byte as unsigned keeps those from 0x80 up positive, so 0xE9 comes out as \xe9 and
  // not as a sign-extended number.
  for (unsigned char c : text) {
    if (c == 0x1B) {
      out += "<ESC>";
    } else if (c < 0x20 || c > 0x7E) {
      out += "\\x" + Hex(c, 2);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// Without a precision, to_chars writes the shortest text that reads back as the same float, so
// 0.1f shows as 0.1.
std::string RealText(float v) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}

// Decides whether a byte array can be shown in quotes. A double quote inside rules it out, because
// ValueText adds the quotes without escaping; such arrays, and empty ones, are listed as numbers.
bool IsText(const Value& value) {
  if (value.type != ElementType::kUbyte || value.shape != Shape::kArray || value.integers.empty())
    return false;
  for (std::int64_t v : value.integers) {
    if (v < 0x20 || v > 0x7E || v == '"') return false;
  }
  return true;
}

// Text returns early and is shown whole whatever its length; the kArrayShown limit applies to
// numbers only, and full lifts it. An array of 100 numbers shows its count, the first 64 and then
// " ...".
std::string ValueText(const Value& value, bool full) {
  std::string out = value.TypeName();
  if (value.shape == Shape::kArray) out += "[" + std::to_string(value.Count()) + "]";
  if (IsText(value)) return out + " \"" + value.Text() + "\"";
  const std::size_t shown = full ? value.Count() : std::min(value.Count(), kArrayShown);
  for (std::size_t i = 0; i < shown; ++i) {
    out += ' ';
    out += value.IsReal() ? RealText(value.reals[i]) : std::to_string(value.integers[i]);
  }
  if (shown < value.Count()) out += " ...";
  return out;
}

void FormatOperator(const Operator& op, bool full, std::string* out) {
  *out += Offset(op.offset) + "  " + std::string(op.name) + " (0x" + Hex(op.tag, 2) + ")\n";
  for (const Attribute& a : op.attributes) {
    // An attribute without a name is still identifiable by the id printed behind it.
    const std::string name = a.name.empty() ? "Attribute" : std::string(a.name);
    *out += "            " + name + " (" + std::to_string(a.id) + (a.longId ? ", attr_uint16" : "") +
            ") = " + ValueText(a.value, full) + "\n";
  }
  if (!op.hasData) return;
  *out += "            data " + std::to_string(op.data.size()) + " bytes at " + Offset(op.dataOffset) +
          (op.longDataLength ? " (dataLength)" : " (dataLengthByte)");
  const std::size_t shown = full ? op.data.size() : std::min(op.data.size(), kDataShown);
  // A new row starts at every sixteenth byte, the first included, so the 32 bytes of a shortened
  // listing fill two rows.
  for (std::size_t i = 0; i < shown; ++i) {
    *out += (i % 16 == 0) ? "\n              " : " ";
    *out += Hex(op.data[i], 2);
  }
  if (shown < op.data.size()) *out += " ...";
  *out += "\n";
}

}  // namespace

std::string FormatJob(const Job& job, bool fullData) {
  std::string out;
  // The order list interleaves PJL lines and streams; an item's kind tells which of the two
  // vectors its index belongs to.
  for (const JobItem& item : job.order) {
    if (item.kind == JobItem::Kind::kPjl) {
      const TextLine& line = job.pjl[item.index];
      out += Offset(line.offset) + "  PJL " + Printable(line.text) + "\n";
      continue;
    }
    const StreamPart& stream = job.streams[item.index];
    out += Offset(stream.header.offset) + "  STREAM " + Printable(stream.header.text) + "\n";
    for (const Operator& op : stream.body.operators) FormatOperator(op, fullData, &out);
  }
  // The error goes last, so whatever was decoded before it is still listed.
  if (!job.ok) out += Offset(job.errorOffset) + "  ERROR " + job.error + "\n";
  return out;
}

}  // namespace pclxl
