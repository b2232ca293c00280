// The token reader of the binary binding: data-type tags with their values,
// attribute identifiers, operator tags and embedded data lengths. Every read
// checks the bytes left first; the first token that cannot be read ends the
// stream with its offset.
#include <bit>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "pclxl_decoder.h"

namespace pclxl {
namespace {

// Groups a run of binary tokens into operators: values come first, each is named by the identifier
// after it, and an operator tag closes the group. Reader::Run takes one tag per turn and passes it
// to the method for that kind of token. These methods share the read position, the value still
// without a name, the attributes gathered so far and a flag that says whether data may follow. A
// file source shows a moving window, so Need has to come before Unsigned or Element. With a
// callback set, an operator is handed over once the next operator tag or the end shows that it is
// complete, then dropped.
constexpr std::uint8_t kAttrUbyte = 0xF8;
constexpr std::uint8_t kAttrUint16 = 0xF9;
constexpr std::uint8_t kDataLength = 0xFA;
constexpr std::uint8_t kDataLengthByte = 0xFB;
constexpr std::uint8_t kEscape = 0x1B;

std::size_t ElementSize(ElementType type) {
  switch (type) {
    case ElementType::kUbyte:
      return 1;
    case ElementType::kUint16:
    case ElementType::kSint16:
      return 2;
    case ElementType::kUint32:
    case ElementType::kSint32:
    case ElementType::kReal32:
      return 4;
  }
  // Reached only by a value outside the enumerators.
  return 1;
}

// A data-type tag splits into the shape (high nibble) and the element type
// (low nibble); the format leaves 0xC6, 0xC7, 0xCE.. unassigned.
bool ParseTypeTag(std::uint8_t tag, ElementType* type, Shape* shape) {
  // The low nibble counts from 0 for single values, pairs and boxes and from 8 for arrays. The
  // cast below needs the enumerators in tag order, the order TypeName also indexes by: 0xC9 has
  // low nibble 9, so it is an array of type 1, uint16.
  const std::uint8_t low = tag & 0x0F;
  switch (tag & 0xF0) {
    case 0xC0:
      if (low <= 5) {
        *shape = Shape::kScalar;
      } else if (low >= 8 && low <= 0xD) {
        *shape = Shape::kArray;
      } else {
        return false;
      }
      break;
    case 0xD0:
      if (low > 5) return false;
      *shape = Shape::kXy;
      break;
    case 0xE0:
      if (low > 5) return false;
      *shape = Shape::kBox;
      break;
    default:
      return false;
  }
  *type = static_cast<ElementType>(low >= 8 ? low - 8 : low);
  return true;
}

// NUL, tab to carriage return, and space. Run asks this only when the options allow whitespace
// between tokens.
bool IsWhitespace(std::uint8_t b) {
  return b == 0x00 || (b >= 0x09 && b <= 0x0D) || b == 0x20;
}

class Reader {
 public:
  // Reads from `start` of `bytes`; offsets are reported as
  // options.baseOffset + (position - start).
  Reader(JobBytes& bytes, std::size_t start, const DecodeOptions& options)
      : bytes_(bytes), options_(options), start_(start), pos_(start) {}

  // To be called once per Reader, because it moves the result out.
  DecodeResult Run();

 private:
  // pos_ must not be past the end here, or the unsigned subtraction wraps; Run's loop condition
  // and the Need checks keep it so.
  std::size_t Left() const { return bytes_.size() - pos_; }
  // With a base of 7 and a start of 0, position 5 is reported as 12. Positions inside the class
  // are plain indexes into bytes_ and pass through here on their way into the result.
  std::size_t At(std::size_t pos) const { return options_.baseOffset + (pos - start_); }

  // Reads an unsigned number of n bytes in the binding's byte order; the caller
  // has checked that n bytes are left.
  std::uint32_t Unsigned(std::size_t n) {
    // The pointer is used up before the next call of At, which may move a file's window.
    const std::uint8_t* p = bytes_.At(pos_, n);
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t b = p[i];
      if (options_.order == ByteOrder::kLittleEndian) {
        // The bytes 0x34 0x12 give 0x1234 in this branch and 0x3412 in the other one.
        v |= b << (8 * i);
      } else {
        v = (v << 8) | b;
      }
    }
    pos_ += n;
    return v;
  }

  void Element(ElementType type, Value* value) {
    // Moves pos_ past the element, so ReadValue can call this in a plain loop after one Need for
    // the whole value.
    const std::uint32_t raw = Unsigned(ElementSize(type));
    switch (type) {
      case ElementType::kUbyte:
      case ElementType::kUint16:
      case ElementType::kUint32:
        value->integers.push_back(raw);
        break;
      case ElementType::kSint16:
        // The narrowing cast brings back the sign before the value is widened: raw 0xFFFE is
        // stored as -2 here, but as 65534 for a uint16.
        value->integers.push_back(static_cast<std::int16_t>(raw));
        break;
      case ElementType::kSint32:
        value->integers.push_back(static_cast<std::int32_t>(raw));
        break;
      case ElementType::kReal32:
        // The bits are taken over as they are, not converted: raw 0x3F800000 becomes 1.0.
        value->reals.push_back(std::bit_cast<float>(raw));
        break;
    }
  }

  // Returns false in every case so that a caller can fail and return in one statement. The
  // operators already in the result stay there, and the end is set to the place of the error.
  bool Fail(std::size_t pos, std::string message) {
    result_.ok = false;
    result_.errorOffset = At(pos);
    result_.error = std::move(message);
    result_.end = At(pos);
    return false;
  }

  // Checks that n bytes are left and brings them in: reads up to pos_ + n
  // need no further check.
  bool Need(std::size_t tokenPos, std::size_t n, const char* what) {
    // The length test comes first, so a null pointer from At below means that the file could not
    // be read, not that the input is short. The error points at the token's tag, not at the byte
    // where the input ran out.
    if (Left() < n) {
      return Fail(tokenPos, std::string("truncated ") + what + ": needs " + std::to_string(n) + " bytes, " +
                                std::to_string(Left()) + " left");
    }
    if (bytes_.At(pos_, n) == nullptr) return Fail(tokenPos, "the job file " + bytes_.Problem());
    return true;
  }

  // Hands the last complete operator to options_.each and forgets it;
  // false when the caller wants no more.
  bool HandOver();
  bool ReadValue(std::uint8_t tag, std::size_t tokenPos);
  bool ReadAttributeId(std::uint8_t tag, std::size_t tokenPos);
  bool ReadData(std::uint8_t tag, std::size_t tokenPos);

  JobBytes& bytes_;
  const DecodeOptions& options_;
  std::size_t start_;
  std::size_t pos_;
  DecodeResult result_;
  std::optional<Attribute> pendingValue_;  // a value waiting for its identifier
  std::vector<Attribute> pendingAttributes_;
  bool dataAllowed_ = false;  // right after an operator that has no data yet
};

bool Reader::ReadValue(std::uint8_t tag, std::size_t tokenPos) {
  // An identifier names exactly one value, so two values in a row would leave the first without a
  // name.
  if (pendingValue_) return Fail(tokenPos, "a second value before the attribute identifier of the first");
  ElementType type{};
  Shape shape{};
  // The return value can be ignored, since Run calls this method only for tags that ParseTypeTag
  // has accepted.
  ParseTypeTag(tag, &type, &shape);
  Attribute attribute;
  attribute.offset = At(tokenPos);
  Value& value = attribute.value;
  value.type = type;
  value.shape = shape;
  std::size_t count = 1;
  if (shape == Shape::kXy) count = 2;
  if (shape == Shape::kBox) count = 4;
  if (shape == Shape::kArray) {
    // The element count is itself a ubyte or uint16 value.
    const std::size_t countPos = pos_;
    if (!Need(tokenPos, 1, "array length")) return false;
    // The tag 0xC8 followed by 0xC0 0x03 announces three ubyte elements; 0xC1 in place of 0xC0
    // would mean a two-byte count in the stream's byte order.
    const std::uint8_t countTag = *bytes_.At(pos_++, 1);
    if (countTag == 0xC0) {
      if (!Need(tokenPos, 1, "array length")) return false;
      count = Unsigned(1);
    } else if (countTag == 0xC1) {
      if (!Need(tokenPos, 2, "array length")) return false;
      count = Unsigned(2);
    } else {
      // Points at the count's own tag, unlike the other errors here, which point at the start of
      // the value.
      return Fail(countPos, "array length is not a ubyte or uint16 value");
    }
  }
  // The count is at most 65535 and the size at most 4, so the product stays within 262140 and
  // cannot overflow.
  const std::size_t size = ElementSize(type);
  // The value's name is spelt out only when it is cut.
  if (Left() < count * size && !Need(tokenPos, count * size, (value.TypeName() + " value").c_str())) return false;
  if (!Need(tokenPos, count * size, "value")) return false;
  // One allocation for the value's elements, not one per doubling.
  if (type == ElementType::kReal32) {
    value.reals.reserve(count);
  } else {
    value.integers.reserve(count);
  }
  for (std::size_t i = 0; i < count; ++i) Element(type, &value);
  pendingValue_ = std::move(attribute);
  return true;
}

bool Reader::ReadAttributeId(std::uint8_t tag, std::size_t tokenPos) {
  if (!pendingValue_) return Fail(tokenPos, "attribute identifier without a value");
  // The tag 0xF8 is followed by a one-byte identifier, 0xF9 by a two-byte one.
  const std::size_t n = tag == kAttrUbyte ? 1 : 2;
  if (!Need(tokenPos, n, "attribute identifier")) return false;
  Attribute attribute = std::move(*pendingValue_);
  // Moving out of an optional leaves it engaged, so without the reset the next value would be
  // refused as a second one.
  pendingValue_.reset();
  attribute.id = static_cast<std::uint16_t>(Unsigned(n));
  attribute.longId = tag == kAttrUint16;
  // An identifier without a known name is no error here; the attribute is kept and can still be
  // found by its number.
  attribute.name = AttributeName(attribute.id);
  pendingAttributes_.push_back(std::move(attribute));
  return true;
}

bool Reader::ReadData(std::uint8_t tag, std::size_t tokenPos) {
  // Data must come straight after its operator, and one operator takes one run of data, because
  // the flag is cleared below.
  if (!dataAllowed_ || pendingValue_ || !pendingAttributes_.empty()) {
    return Fail(tokenPos, "embedded data that follows no operator");
  }
  const std::size_t n = tag == kDataLengthByte ? 1 : 4;
  if (!Need(tokenPos, n, "data length")) return false;
  const std::size_t length = Unsigned(n);
  // With a length of 100 and 60 bytes left the data is cut. If the options accept that, dataLength
  // is still 100, dataLeft becomes 40 and op.data stays empty.
  const bool cut = Left() < length;
  if (cut && !options_.cutDataEnds) {
    return Fail(tokenPos, "truncated embedded data: needs " + std::to_string(length) + " bytes, " +
                              std::to_string(Left()) + " left");
  }
  const std::uint8_t* data = nullptr;
  if (!cut && options_.keepData) {
    // Asked for only when the bytes are to be kept, so that data stepped over need not be brought
    // into a file's window.
    data = bytes_.At(pos_, length);
    if (data == nullptr) return Fail(tokenPos, "the job file " + bytes_.Problem());
  }
  // The list cannot be empty: dataAllowed_ is set right after an operator is pushed, and that
  // operator is not handed over before the next operator tag or the end.
  Operator& op = result_.operators.back();
  op.hasData = true;
  op.longDataLength = tag == kDataLength;
  op.dataOffset = At(pos_);
  op.dataLength = length;
  if (data != nullptr) op.data.assign(data, data + length);
  dataAllowed_ = false;
  if (cut) {
    // The rest of the data comes after this input.
    result_.dataLeft = length - Left();
    pos_ = bytes_.size();
    return true;
  }
  pos_ += length;
  return true;
}

DecodeResult Reader::Run() {
  while (pos_ < bytes_.size()) {
    const std::size_t tokenPos = pos_;
    // One byte is surely left here, so this fails only when the file cannot be read.
    if (!Need(tokenPos, 1, "token")) return std::move(result_);
    const std::uint8_t tag = *bytes_.At(pos_, 1);
    // The escape byte is not consumed, so the reported end is its own offset and DecodeJobWith
    // goes on from there with the universal exit.
    if (tag == kEscape) {
      if (pendingValue_ || !pendingAttributes_.empty()) {
        Fail(tokenPos, "stream ends inside an operator's attribute list");
        return std::move(result_);
      }
      result_.endedAtEscape = true;
      break;
    }
    ++pos_;
    ElementType type;
    Shape shape;
    bool read = true;
    if (ParseTypeTag(tag, &type, &shape)) {
      read = ReadValue(tag, tokenPos);
      dataAllowed_ = false;
    } else if (tag == kAttrUbyte || tag == kAttrUint16) {
      read = ReadAttributeId(tag, tokenPos);
      dataAllowed_ = false;
    } else if (tag == kDataLength || tag == kDataLengthByte) {
      // ReadData clears the flag itself, after testing it.
      read = ReadData(tag, tokenPos);
    } else if (!OperatorName(tag).empty()) {
      if (pendingValue_) {
        read = Fail(tokenPos, "operator after a value that has no attribute identifier");
      } else {
        Operator op;
        op.tag = tag;
        op.name = OperatorName(tag);
        op.offset = At(tokenPos);
        op.attributes = std::move(pendingAttributes_);
        // A moved-from vector has unspecified contents; clearing it makes sure that the next
        // operator starts without attributes.
        pendingAttributes_.clear();
        // The operator before this one is complete: its data came before.
        if (!HandOver()) return std::move(result_);
        result_.operators.push_back(std::move(op));
        // The next value or identifier takes this permission away again; whitespace leaves it in
        // place.
        dataAllowed_ = true;
      }
    } else if (options_.allowWhitespace && IsWhitespace(tag)) {
      // Separates tokens and belongs to none of them.
    } else {
      char text[48];
      std::snprintf(text, sizeof text, "unknown tag 0x%02X", tag);
      read = Fail(tokenPos, text);
    }
    if (!read) return std::move(result_);
  }
  if (pendingValue_ || !pendingAttributes_.empty()) {
    // The operator that was cut starts with its first attribute.
    const std::size_t start =
        pendingAttributes_.empty() ? pendingValue_->offset : pendingAttributes_.front().offset;
    // The stored offset already includes the base, and Fail adds it again through At, so it is
    // first turned back into a position: 12 with a base of 7 and a start of 0 gives 5, reported as
    // 12.
    Fail(start - options_.baseOffset + start_, "stream ends inside an operator's attribute list");
    return std::move(result_);
  }
  result_.end = At(pos_);
  // No further operator tag will push out the last operator, so it is handed over here.
  HandOver();
  return std::move(result_);
}

bool Reader::HandOver() {
  // Without a callback the operators pile up in the result instead.
  if (!options_.each || result_.operators.empty()) return true;
  const bool more = options_.each(result_.operators.back());
  // The callback's reference ends here, so a callback must copy what it wants to keep.
  result_.operators.clear();
  // Stopping at the caller's wish is not a failure: ok and the error text are left alone.
  if (!more) result_.end = At(pos_);
  return more;
}

}  // namespace

std::size_t Value::Count() const {
  return IsReal() ? reals.size() : integers.size();
}

std::string Value::TypeName() const {
  static constexpr const char* kTypes[] = {"ubyte", "uint16", "uint32", "sint16", "sint32", "real32"};
  // Both tables are indexed by enumerator value and must follow the enumerators' order. A uint16
  // pair gives "uint16_xy", the spelling that the job check's type table compares with.
  static constexpr const char* kShapes[] = {"", "_array", "_xy", "_box"};
  return std::string(kTypes[static_cast<int>(type)]) + kShapes[static_cast<int>(shape)];
}

double Value::Number(std::size_t i) const {
  // An index past the last element throws std::out_of_range, for integers as well.
  if (IsReal()) return reals.at(i);
  return static_cast<double>(integers.at(i));
}

std::int64_t Value::Integer(std::size_t i) const {
  if (IsReal()) throw std::logic_error("real32 value read as an integer");
  return integers.at(i);
}

std::vector<std::uint8_t> Value::Bytes() const {
  std::vector<std::uint8_t> out;
  // Keeps the low eight bits of each element, so 0x1FF gives 0xFF. A real32 value has no integers
  // and gives an empty result, in Text too.
  for (std::int64_t v : integers) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

std::string Value::Text() const {
  std::string out;
  for (std::int64_t v : integers) out.push_back(static_cast<char>(v));
  return out;
}

const Attribute* Operator::Find(std::string_view attributeName) const {
  for (const Attribute& a : attributes) {
    // Unnamed attributes are passed over, so a search for an empty name finds nothing. Of several
    // attributes with one name the first is returned.
    if (!a.name.empty() && a.name == attributeName) return &a;
  }
  return nullptr;
}

const Attribute* Operator::Find(std::uint16_t attributeId) const {
  for (const Attribute& a : attributes) {
    if (a.id == attributeId) return &a;
  }
  return nullptr;
}

// For attributes that must be there: throws where Find would return null.
const Value& Operator::At(std::string_view attributeName) const {
  const Attribute* a = Find(attributeName);
  if (a == nullptr) {
    throw std::out_of_range(std::string(name) + " has no attribute " + std::string(attributeName));
  }
  return a->value;
}

std::vector<std::string_view> DecodeResult::Names() const {
  std::vector<std::string_view> names;
  for (const Operator& op : operators) names.push_back(op.name);
  return names;
}

// The pointer leads into this result's own list and is good only as long as that list is
// unchanged. After a successful decode with a callback the list is empty, and nothing is found.
const Operator* DecodeResult::First(std::string_view operatorName) const {
  for (const Operator& op : operators) {
    if (op.name == operatorName) return &op;
  }
  return nullptr;
}

std::vector<const Operator*> DecodeResult::All(std::string_view operatorName) const {
  std::vector<const Operator*> out;
  for (const Operator& op : operators) {
    if (op.name == operatorName) out.push_back(&op);
  }
  return out;
}

DecodeResult Decode(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
  // The local source may go away on return, because operator data is copied into the result.
  JobBytes source(bytes);
  return Reader(source, 0, options).Run();
}

// Reading begins at start, but offsets count from options.baseOffset; a caller that wants offsets
// within the source passes the same number for both, as DecodeJobWith does.
DecodeResult Decode(JobBytes& bytes, std::size_t start, const DecodeOptions& options) {
  return Reader(bytes, start, options).Run();
}

}  // namespace pclxl
