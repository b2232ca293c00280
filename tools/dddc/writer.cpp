// Laying out the binary pair: header, property block, section directory,
// sections and records, every offset and length computed here.
#include "writer.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "ddd_format.h"
#include "fonts/device_font_block_writer.h"

namespace dddc {
namespace {

// Turns a parsed Source into the bytes of the main file and its companion. Compile drives it:
// Checker tests the references between records, EncodeRecord turns each record into bytes by
// walking its schema through EncodeField, and a first pass over the sizes gives each record its
// offset before a second pass writes the files. Both passes must use the same order and sizes, or
// the offsets point at the wrong bytes. The small helpers append little-endian values to a buffer.
// Steps that can fail fill the SourceError and return false, and the caller stops there.
void U8(Bytes& b, std::uint64_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
}
// Low byte first: 1280 (0x0500) becomes 00 05. Higher bits are dropped without notice, so 65537
// would be stored as 1; counts are therefore checked before they get here. A negative number keeps
// its two's complement bits.
void U16(Bytes& b, std::uint64_t v) {
  U8(b, v);
  U8(b, v >> 8);
}
void U32(Bytes& b, std::uint64_t v) {
  U16(b, v);
  U16(b, v >> 16);
}
// `more` must be another buffer than `b`, because a vector cannot insert a range of itself.
void Append(Bytes& b, const Bytes& more) {
  b.insert(b.end(), more.begin(), more.end());
}

// The length counts bytes, not characters. An absent string and an empty one both come out as two
// zero bytes.
void StoredString(Bytes& b, const std::optional<Bytes>& stored) {
  if (!stored) {
    U16(b, 0);
    return;
  }
  U16(b, stored->size());
  Append(b, *stored);
}

// An absent value still takes three bytes, type 0 and length 0, so that whatever follows keeps its
// place.
void TypedValue(Bytes& b, const std::optional<Typed>& typed) {
  if (!typed) {
    U8(b, 0);
    U16(b, 0);
    return;
  }
  U8(b, typed->type);
  U16(b, typed->bytes.size());
  Append(b, typed->bytes);
}

// The leading length covers the 16-bit count and the elements but not itself: three words give
// length 8, count 3 and six bytes. The count is passed in because elements can differ in size.
void List(Bytes& b, const Bytes& elements, std::size_t count) {
  U32(b, elements.size() + 2);
  U16(b, count);
  Append(b, elements);
}

// Looks only at the field's first item. A field left out and a field written as 0 give the same
// result; callers that must tell them apart look into r.fields.
std::int64_t Number(const Record& r, const char* name, std::size_t index = 0) {
  auto it = r.fields.find(name);
  if (it == r.fields.end() || it->second.items.empty() || it->second.items[0].numbers.size() <= index)
    return 0;
  return it->second.items[0].numbers[index];
}

// The result refers to the record itself or to one shared empty list, so it can be used directly
// in a loop but must not outlive the record.
const std::vector<Item>& Items(const Record& r, const char* name) {
  static const std::vector<Item> kNone;
  auto it = r.fields.find(name);
  return it == r.fields.end() ? kNone : it->second.items;
}

// A field left out has no line of its own, so an error about it names the line of the record.
Location FieldWhere(const Record& r, const char* name) {
  auto it = r.fields.find(name);
  return it == r.fields.end() ? r.where : it->second.where;
}

constexpr int kDeviceFontType = 11;

// The fields that lay out a device font's attribute block by name.
constexpr const char* kFontBlockFields[] = {
    "aspect",   "ascender",      "descender-base", "line-gap-base", "italic",        "underscored",
    "struck-out", "weight",      "charset",        "pitch-family",  "average-width", "maximum-width",
    "codes",    "default-char",  "break-char",     "face-name",     "family-name",   "metric",
    "widths",   "kern",          "font-id",        "width-range",   "width-array",   "width-pair"};

// One of these fields is enough to have the block composed, and EncodeField then refuses a hex
// block beside it. A new named field belongs in the list too: a record that gives only that field
// would otherwise get no composed block.
bool HasNamedFontBlock(const Record& r) {
  for (const char* name : kFontBlockFields) {
    if (r.fields.count(name) != 0) return true;
  }
  return false;
}

std::string AnsiField(const Record& r, const char* name) {
  const std::vector<Item>& items = Items(r, name);
  return items.empty() ? std::string() : std::string(items[0].blob.begin(), items[0].blob.end());
}

// Lays out the attribute block from the record's named fields; fields left
// out are 0, empty or absent.
bool ComposeFontBlock(const Record& r, Bytes* out, SourceError* error) {
  // Returns false so that a check can report and leave in one statement; the error points at the
  // field, not at the single item.
  auto fail = [&](const char* field, const std::string& message) {
    error->where = FieldWhere(r, field);
    error->message = message;
    return false;
  };
  // The kerning and extended width tables are counted in 16 bits, and their
  // codes and widths are 16-bit fields: a source that outgrows one is
  // refused rather than written cut short.
  constexpr std::int64_t kWordLimit = 0xFFFF;
  for (const char* table : {"kern", "width-range", "width-array", "width-pair"}) {
    const std::size_t count = Items(r, table).size();
    if (count > static_cast<std::size_t>(kWordLimit))
      return fail(table, "font " + std::to_string(r.id) + ": '" + table + "' holds " + std::to_string(count) +
                             " entries; its 16-bit count holds at most " + std::to_string(kWordLimit));
  }
  // This has to come before the casts to 16 bits further down, which would turn a width of -5 into
  // 65531. 'kern' is not in this list because its amounts may be negative; its codes are checked
  // where they are read.
  for (const char* table : {"widths", "width-range", "width-array", "width-pair"}) {
    for (const Item& i : Items(r, table)) {
      for (const std::int64_t n : i.numbers) {
        if (n < 0 || n > kWordLimit)
          return fail(table, "font " + std::to_string(r.id) + ": '" + table + "' holds " + std::to_string(n) +
                                 "; its 16-bit fields hold 0..65535");
      }
      // The numbers are the first code and then the widths, so the last code is first + size - 2.
      // From 65534 with 3 widths there are 4 numbers and the end is 65536, which is refused; with
      // 2 widths it ends at 65535 and fits.
      if (std::string_view(table) == "width-array" && !i.numbers.empty() &&
          i.numbers[0] + static_cast<std::int64_t>(i.numbers.size()) - 2 > kWordLimit)
        return fail(table, "font " + std::to_string(r.id) + ": a 'width-array' from " + std::to_string(i.numbers[0]) +
                               " with " + std::to_string(i.numbers.size() - 1) +
                               " widths ends past code 65535, its 16-bit last code");
    }
  }
  auto number = [&](const char* name, std::size_t index = 0) {
    return r.fields.count(name) != 0 ? Number(r, name, index) : 0;
  };
  font_block::Spec s;
  // The aspect line gives Y first and X second.
  s.aspectY = static_cast<std::uint16_t>(number("aspect", 0));
  s.aspectX = static_cast<std::uint16_t>(number("aspect", 1));
  s.ascender = static_cast<std::int16_t>(number("ascender"));
  s.descenderBase = static_cast<std::int16_t>(number("descender-base"));
  s.lineGapBase = static_cast<std::int16_t>(number("line-gap-base"));
  s.italic = static_cast<std::uint8_t>(number("italic"));
  s.underscored = static_cast<std::uint8_t>(number("underscored"));
  s.struckOut = static_cast<std::uint8_t>(number("struck-out"));
  s.weight = static_cast<std::uint16_t>(number("weight"));
  s.charset = static_cast<std::uint8_t>(number("charset"));
  s.pitchFamily = static_cast<std::uint8_t>(number("pitch-family"));
  s.averageWidth = static_cast<std::uint16_t>(number("average-width"));
  s.maximumWidth = static_cast<std::uint16_t>(number("maximum-width"));
  // Kept in 64 bits until the range check is done; after a cast to a byte, 256 would look like a
  // valid 0.
  const std::int64_t firstCode = number("codes", 0);
  const std::int64_t lastCode = number("codes", 1);
  if (firstCode < 0 || firstCode > 255 || lastCode < 0 || lastCode > 255)
    return fail("codes", "'codes' are two byte codes 0..255");
  s.firstCode = static_cast<std::uint8_t>(firstCode);
  s.lastCode = static_cast<std::uint8_t>(lastCode);
  s.defaultChar = static_cast<std::uint8_t>(number("default-char"));
  s.breakChar = static_cast<std::uint8_t>(number("break-char"));
  s.faceName = AnsiField(r, "face-name");
  s.familyName = AnsiField(r, "family-name");
  s.fontId = AnsiField(r, "font-id");
  // The first number is the key and the second its value, so a later line with the same key
  // replaces the earlier one.
  for (const Item& i : Items(r, "metric")) s.metrics[static_cast<std::uint32_t>(i.numbers[0])] =
      static_cast<std::int16_t>(i.numbers[1]);
  for (const Item& i : Items(r, "widths")) s.directWidths.push_back(static_cast<std::uint16_t>(i.numbers[0]));
  // Direct widths are all or nothing. Codes 32 to 126 ask for 126 - 32 + 1 = 95 of them, and
  // leaving the field out is allowed.
  if (!s.directWidths.empty() && s.directWidths.size() != static_cast<std::size_t>(lastCode - firstCode + 1)) {
    return fail("widths", "'widths' holds " + std::to_string(s.directWidths.size()) +
                              " widths; 'codes' asks for one per code, " +
                              std::to_string(lastCode - firstCode + 1));
  }
  for (const Item& i : Items(r, "kern")) {
    // The size is tested first, since the tests after it index into the numbers.
    if (i.numbers.size() != 3 || i.numbers[0] < 0 || i.numbers[0] > 255 || i.numbers[1] < 0 || i.numbers[1] > 255)
      return fail("kern", "'kern' is written kern <code> <code> <amount> with byte codes");
    s.kerning.push_back({static_cast<std::uint8_t>(i.numbers[0]), static_cast<std::uint8_t>(i.numbers[1]),
                         static_cast<std::int16_t>(i.numbers[2])});
  }
  for (const Item& i : Items(r, "width-range")) {
    if (i.numbers.size() != 3) return fail("width-range", "'width-range' is written width-range <first> <last> <width>");
    s.ranges.push_back({static_cast<std::uint16_t>(i.numbers[0]), static_cast<std::uint16_t>(i.numbers[1]),
                        static_cast<std::uint16_t>(i.numbers[2])});
  }
  for (const Item& i : Items(r, "width-array")) {
    if (i.numbers.size() < 2) return fail("width-array", "'width-array' is written width-array <first> <widths...>");
    font_block::WidthArray a;
    a.first = static_cast<std::uint16_t>(i.numbers[0]);
    for (std::size_t k = 1; k < i.numbers.size(); ++k) a.widths.push_back(static_cast<std::uint16_t>(i.numbers[k]));
    s.arrays.push_back(std::move(a));
  }
  for (const Item& i : Items(r, "width-pair")) {
    if (i.numbers.size() != 2) return fail("width-pair", "'width-pair' is written width-pair <code> <width>");
    s.pairs.push_back({static_cast<std::uint16_t>(i.numbers[0]), static_cast<std::uint16_t>(i.numbers[1])});
  }
  // The source may list the pairs in any order; the block gets them by ascending code.
  std::sort(s.pairs.begin(), s.pairs.end(),
            [](const font_block::WidthPair& a, const font_block::WidthPair& b) { return a.code < b.code; });
  // One table of any of the three kinds makes the block extended; direct widths and kerning alone
  // do not.
  s.extended = !s.ranges.empty() || !s.arrays.empty() || !s.pairs.empty();
  const std::vector<std::uint8_t> block = font_block::Write(s);
  // Tested only after writing, when the size of the block is known, and only blocks with extended
  // tables are held to this limit.
  if (block.size() - 6 > 0xFFFF && s.extended)
    return fail("width-pair", "the extended width tables lie beyond a 16-bit offset");
  out->assign(block.begin(), block.end());
  return true;
}

// Field kinds stored behind a 16-bit count of their entries.
bool HasWordCount(Kind kind) {
  // These are the kinds for which EncodeField writes items.size() in 16 bits, directly or through
  // List. A new counted kind must be added here, or a list of 65537 entries would be written with
  // the count 1.
  switch (kind) {
    case Kind::kWordList:
    case Kind::kElementList:
    case Kind::kConditionList:
    case Kind::kTripleList:
    case Kind::kTextList:
    case Kind::kValueList:
    case Kind::kCountedStrings:
    case Kind::kBareValues:
    case Kind::kItems:
    case Kind::kPresetEntries:
      return true;
    default:
      return false;
  }
}

// The same limit holds for the entries of a field, the values of a counted property and the
// records of a section.
constexpr std::size_t kMaxWordCount = 0xFFFF;

// Encodes one field of a record.
bool EncodeField(const Record& r, const FieldSchema& f, Bytes& b, SourceError* error) {
  const std::vector<Item>& items = Items(r, f.name);
  if (HasWordCount(f.kind) && items.size() > kMaxWordCount) {
    error->where = FieldWhere(r, f.name);
    error->message = std::string(SchemaOfType(r.type)->keyword) + " " + std::to_string(r.id) + ": '" + f.name +
                     "' holds " + std::to_string(items.size()) + " entries; its 16-bit count holds at most " +
                     std::to_string(kMaxWordCount);
    return false;
  }
  // A field the source leaves out is still written, as zeros or an empty value. Fields have no
  // names in the file, so skipping one would shift all that follow it.
  const Item* first = items.empty() ? nullptr : &items[0];
  // An item needs three numbers here and a fourth when `trail` is set. The trailing byte comes
  // after the typed value, although its number stands in the same list as the others.
  auto element = [&](Bytes& out, const Item& item, bool trail) {
    U16(out, item.numbers[0]);
    U8(out, item.numbers[1]);
    U16(out, item.numbers[2]);
    TypedValue(out, item.typed);
    if (trail) U8(out, item.numbers[3]);
  };
  // List elements are collected here first, because their length in bytes goes in front of them.
  Bytes elements;
  switch (f.kind) {
    case Kind::kString:
      StoredString(b, first ? first->stored : std::nullopt);
      return true;
    case Kind::kU8:
      U8(b, first ? first->numbers[0] : 0);
      return true;
    case Kind::kU16:
      U16(b, first ? first->numbers[0] : 0);
      return true;
    case Kind::kU32:
      U32(b, first ? first->numbers[0] : 0);
      return true;
    case Kind::kPair:
      U16(b, first ? first->numbers[0] : 0);
      U16(b, first ? first->numbers[1] : 0);
      return true;
    case Kind::kWordList:
      for (const Item& i : items) U16(elements, i.numbers[0]);
      List(b, elements, items.size());
      return true;
    case Kind::kElement:
      if (first != nullptr) {
        element(b, *first, false);
      } else {
        // An empty element is eight zero bytes: setting, type, value and an empty typed value.
        U16(b, 0);
        U8(b, 0);
        U16(b, 0);
        TypedValue(b, std::nullopt);
      }
      return true;
    case Kind::kElementList:
    case Kind::kConditionList:
      for (const Item& i : items) element(elements, i, f.kind == Kind::kConditionList);
      List(b, elements, items.size());
      return true;
    case Kind::kTripleList:
      for (const Item& i : items) {
        // Six bytes for a triple, so two triples give a list length of 14 and a count of 2.
        for (int k = 0; k < 3; ++k) U16(elements, i.numbers[k]);
      }
      List(b, elements, items.size());
      return true;
    case Kind::kTextList:
      for (const Item& i : items) StoredString(elements, i.stored);
      List(b, elements, items.size());
      return true;
    case Kind::kValueList:
      for (const Item& i : items) TypedValue(elements, i.typed);
      List(b, elements, items.size());
      return true;
    case Kind::kTyped:
      TypedValue(b, first ? first->typed : std::nullopt);
      return true;
    case Kind::kCountedStrings:
      U16(b, items.size());
      // All lengths come before the first string, hence the two loops. An absent string keeps its
      // zero length, so the strings after it keep their numbers.
      for (const Item& i : items) U16(b, i.stored ? i.stored->size() : 0);
      for (const Item& i : items) {
        if (i.stored) Append(b, *i.stored);
      }
      return true;
    case Kind::kBlob16:
      U16(b, first ? first->blob.size() : 0);
      if (first) Append(b, first->blob);
      return true;
    case Kind::kBlob32: {
      Bytes composed;
      // Only a device font can have its block composed from named fields; any other record of this
      // kind takes its bytes from the source or is written as length 0.
      if (r.type == kDeviceFontType && HasNamedFontBlock(r)) {
        if (first != nullptr) {
          error->where = FieldWhere(r, f.name);
          error->message = "a font record gives its attributes either as hex: or by name, not both";
          return false;
        }
        if (!ComposeFontBlock(r, &composed, error)) return false;
        first = nullptr;
      }
      const Bytes& blob = first ? first->blob : composed;
      // A stated length (kept only by sources that keep inconsistencies)
      // replaces the computed one, for readers that must refuse it.
      U32(b, r.fields.count(std::string(f.name) + "-length") != 0
                 ? Number(r, (std::string(f.name) + "-length").c_str())
                 : blob.size());
      // A stated length changes only the number above. The real bytes follow in full, and the
      // record's own length is still computed from what was written.
      Append(b, blob);
      return true;
    }
    case Kind::kNumberRow:
    case Kind::kAnsiText:
    case Kind::kMetric:
      return true;  // parts of a font record's attribute block
    case Kind::kBareValues:
      U16(b, items.size());
      for (const Item& i : items) TypedValue(b, i.typed);
      return true;
    case Kind::kItems: {
      const std::int64_t size = Number(r, "size");
      // The size matters only when there are items. The upper limit of 8 also keeps the shift
      // below under 64 bits.
      if (!items.empty() && (size < 1 || size > 8)) {
        error->where = FieldWhere(r, "items");
        error->message = "value-list items need a 'size' of 1 to 8 bytes";
        return false;
      }
      U16(b, items.size());
      for (const Item& i : items) {
        // Low byte first and cut to the size: 300 becomes 2C 01 with size 2 and 2C with size 1.
        for (std::int64_t k = 0; k < size; ++k) U8(b, static_cast<std::uint64_t>(i.numbers[0]) >> (8 * k));
      }
      return true;
    }
    case Kind::kPresetEntries:
      U16(b, items.size());
      for (const Item& i : items) {
        U16(b, i.numbers[0]);
        TypedValue(b, i.typed);
      }
      return true;
    case Kind::kDataPayload: {
      const std::vector<Item>& header = Items(r, "header");
      // A header left out becomes zeros of the fixed size, so the payload starts at the same place
      // either way. The length written next covers both parts: 14 header bytes and 10 payload
      // bytes give 24.
      Bytes head = header.empty() ? Bytes(DDD_DATA_HEADER_SIZE, 0) : header[0].blob;
      U32(b, head.size() + (first ? first->blob.size() : 0));
      Append(b, head);
      if (first) Append(b, first->blob);
      return true;
    }
    case Kind::kHex:
      // Writes nothing here; these bytes go out with the field that uses them.
      return true;
  }
  return true;
}

bool EncodeRecord(const Record& r, std::uint32_t level, Bytes* out, SourceError* error) {
  const RecordSchema* schema = SchemaOfType(r.type);
  Bytes body;
  U16(body, r.id);
  // The schema decides the order in the file. The record keeps its fields in a map sorted by name,
  // so the order in the source has no effect.
  for (const FieldSchema& f : schema->fields) {
    // A field above the level is dropped without an error, even if the source gives it. One with
    // minLevel 512 is written at 512 and left out at 511.
    if (f.minLevel > level) continue;  // this level does not store it
    if (!EncodeField(r, f, body, error)) return false;
  }
  out->clear();
  // The body is built first because its length leads the record, and that length counts the length
  // field as well.
  U32(*out, body.size() + DDD_LENGTH_FIELD_SIZE);  // the record's own length, which readers skip
  Append(*out, body);
  return true;
}

// The header's texts in the code page the file declares, each with room for
// its terminating zero.
struct HeaderTexts {
  Bytes identification;
  Bytes version;
  Bytes model;
  Bytes companion;
};

// A version text as readers take it apart: "X:a.b.c", a and b at most 255,
// c at most 65535.
bool IsVersionText(const std::string& text) {
  // Whatever stands before the first colon is accepted; only the three numbers behind it are
  // tested.
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  std::size_t at = colon + 1;
  for (int part = 0; part < 3; ++part) {
    const std::uint32_t limit = part < 2 ? 255u : 65535u;
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return false;
      ++at;
    }
    const std::size_t first = at;
    std::uint32_t value = 0;
    // Six digits are enough to go past 65535 and too few to overflow 32 bits. A seventh digit ends
    // the loop and is then refused, because neither a dot nor the end of the text follows.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < 6) {
      value = value * 10 + static_cast<std::uint32_t>(text[at] - '0');
      ++at;
    }
    // A part without digits is refused as well, as in "T:1..0".
    if (at == first || value > limit) return false;
  }
  return at == text.size();
}

// The code page may be set after a text was read, so every text is checked
// here, against the code page that writes it.
bool EncodeHeaderTexts(const Source& s, HeaderTexts* texts, SourceError* error) {
  struct Text {
    const char* name;
    const std::string& utf8;
    const Location& where;
    // Size of the whole field with its terminating zero, so the text itself may take one byte
    // less.
    std::uint32_t fieldSize;
    Bytes* out;
  };
  const Text all[] = {
      {"identification", s.identification, s.identificationWhere, DDD_HEADER_IDENT_SIZE, &texts->identification},
      {"version", s.version, s.versionWhere, DDD_HEADER_VERSION_SIZE, &texts->version},
      {"model", s.model, s.modelWhere, DDD_HEADER_MODEL_SIZE, &texts->model},
      {"companion", s.companion, s.companionWhere, DDD_HEADER_COMPANION_SIZE, &texts->companion},
  };
  // Keeping inconsistencies lifts only this rule on the form of the version; the checks in the
  // loop below still apply to all four texts.
  if (!s.keepInconsistent && !IsVersionText(s.version)) {
    error->where = s.versionWhere;
    error->message = "the version text \"" + s.version + "\" is not written X:a.b.c (a and b up to 255, c up to 65535)";
    return false;
  }
  for (const Text& t : all) {
    // Set before the checks so that each of them only has to add a message. It stays set after
    // success too, so callers must go by the return value.
    error->where = t.where;
    if (!EncodeAnsi(t.utf8, s.codePage, t.out)) {
      error->message = std::string("the ") + t.name + " text cannot be written in code page " +
                       std::to_string(s.codePage);
      return false;
    }
    if (std::find(t.out->begin(), t.out->end(), 0) != t.out->end()) {
      error->message = std::string("the ") + t.name + " text holds a zero byte, which would end it early";
      return false;
    }
    // Measured in encoded bytes: 40 characters of two bytes each are 80 and do not fit a field
    // that has room for 63.
    if (t.out->size() > t.fieldSize - 1) {
      error->message = std::string("the ") + t.name + " text is " + std::to_string(t.out->size()) +
                       " bytes in code page " + std::to_string(s.codePage) + ", longer than " +
                       std::to_string(t.fieldSize - 1);
      return false;
    }
  }
  return true;
}

Bytes Header(const HeaderTexts& texts, std::uint32_t level, bool companion) {
  // Starting from zeros gives each text its terminator and padding without writing them.
  Bytes h(DDD_HEADER_SIZE, 0);
  auto put = [&](std::size_t at, std::size_t size, const Bytes& ansi) {
    const std::size_t n = std::min(ansi.size(), size - 1);  // measured by EncodeHeaderTexts
    std::copy_n(ansi.begin(), n, h.begin() + static_cast<std::ptrdiff_t>(at));
  };
  put(DDD_HEADER_IDENT_OFFSET, DDD_HEADER_IDENT_SIZE, texts.identification);
  put(DDD_HEADER_VERSION_OFFSET, DDD_HEADER_VERSION_SIZE, texts.version);
  for (std::uint32_t k = 0; k < 4; ++k) {  // the one big-endian field
    // The highest byte goes first, so level 1280 is stored as 00 00 05 00.
    h[DDD_HEADER_LEVEL_OFFSET + k] = static_cast<std::uint8_t>(level >> (24 - 8 * k));
  }
  put(DDD_HEADER_MODEL_OFFSET, DDD_HEADER_MODEL_SIZE, texts.model);
  // The companion's own header leaves this field zero, so only the main file names a companion.
  if (!companion) put(DDD_HEADER_COMPANION_OFFSET, DDD_HEADER_COMPANION_SIZE, texts.companion);
  return h;
}

bool PropertyBlock(const std::map<int, Property>& properties, std::uint32_t level, Bytes* out,
                   SourceError* error) {
  Bytes block;
  // Properties are stored by position, so all 41 are written in this order whether the source
  // gives them or not.
  for (int id = 1; id <= 41; ++id) {
    const PropertyShape shape = PropertyShapeOf(id);
    auto it = properties.find(id);
    // A copy, because the next lines may clear it or add a default while the source stays as it
    // was.
    std::vector<Item> values = it == properties.end() ? std::vector<Item>{} : it->second.values;
    // Emptied rather than skipped, so that properties 40 and 41 keep their places.
    if (id == 39 && level < 5632) values.clear();  // the second capability word needs level 5632
    if (shape.count == 0 && values.size() > kMaxWordCount) {
      error->where = it->second.where;
      error->message = "property " + std::to_string(id) + " holds " + std::to_string(values.size()) +
                       " values; its 16-bit count holds at most " + std::to_string(kMaxWordCount);
      return false;
    }
    if (shape.count == 0) U16(block, values.size());
    // A single-element property that is left out gets one empty item, which the loop below writes
    // as zero or as an empty string. A counted one has just written the count 0 and needs nothing
    // more.
    if (shape.count == 1 && values.empty()) values.emplace_back();
    for (const Item& v : values) {
      if (shape.size == 0) {
        StoredString(block, v.stored);
      } else {
        const std::uint64_t n = v.numbers.empty() ? 0 : static_cast<std::uint64_t>(v.numbers[0]);
        for (int k = 0; k < shape.size; ++k) U8(block, n >> (8 * k));
      }
    }
  }
  out->clear();
  // Unlike a record's length, this one does not count its own four bytes.
  U32(*out, block.size());
  Append(*out, block);
  return true;
}

// ---- consistency --------------------------------------------------------------

class Checker {
 public:
  // All identifiers are collected before anything is checked, so a record may refer to one that
  // stands later in the source. The checker keeps references to the source and the error, and both
  // must outlive it.
  Checker(const Source& s, std::uint32_t level, SourceError* error) : s_(s), level_(level), error_(error) {
    for (const Record& r : s.records) {
      ids_[r.type].insert(r.id);
      ++counts_[r.type];
    }
  }

  bool Fail(const Location& where, const std::string& message) {
    error_->where = where;
    error_->message = message;
    return false;
  }

  // Compares the identifier in the 16 bits in which U16 stores it. Looking up a type without
  // records adds an empty set, so the method cannot be const.
  bool Exists(int type, std::int64_t id) { return ids_[type].count(static_cast<std::uint16_t>(id)) != 0; }

  // With zeroMeansNone, 0 stands for no reference; otherwise 0 is an ordinary identifier, and a
  // record 0 must exist. The type needs a schema, because the message uses its keyword.
  bool NeedRecord(const Record& r, const char* field, int type, std::int64_t id, bool zeroMeansNone) {
    if (zeroMeansNone && id == 0) return true;
    if (Exists(type, id)) return true;
    const RecordSchema* target = SchemaOfType(type);
    return Fail(FieldWhere(r, field), std::string(SchemaOfType(r.type)->keyword) + " " +
                                          std::to_string(r.id) + " names " + target->keyword + " record " +
                                          std::to_string(id) + ", which does not exist");
  }

  // Positions count from 1: with three records of the type, 1 to 3 are valid. An empty or missing
  // field passes. The error names the line of the item, which in a list can differ from that of
  // the field.
  bool Positions(const Record& r, const char* field, int type) {
    for (const Item& i : Items(r, field)) {
      if (i.numbers[0] < 1 || i.numbers[0] > counts_[type]) {
        return Fail(i.where, std::string("'") + field + "' position " + std::to_string(i.numbers[0]) +
                                 " is not one of the " + std::to_string(counts_[type]) + " " +
                                 SchemaOfType(type)->keyword + " records");
      }
    }
    return true;
  }

  bool Check() {
    std::map<int, std::set<std::uint16_t>> seen;
    std::map<int, int> position;
    for (const Record& r : s_.records) {
      if (!seen[r.type].insert(r.id).second) {
        return Fail(r.where, std::string(SchemaOfType(r.type)->keyword) + " " + std::to_string(r.id) +
                                 " is defined twice");
      }
      // Counted per type in source order, the same order in which Compile fills the section index,
      // and without regard to which of the two files holds the record.
      const int at = ++position[r.type];
      // Options with identifiers 1 and 3 fail at the second record, because identifier 3 stands at
      // position 2.
      if ((r.type == 13 || r.type == 14) && r.id != at) {
        return Fail(r.where, "option identifier " + std::to_string(r.id) + " stands at position " +
                                 std::to_string(at) + " of its section; option numbers are also positions");
      }
      // Features name constraint records by position, fired records are
      // applied by identifier: both must name one record.
      if ((r.type == 7 || r.type == 8) && r.id != at) {
        return Fail(r.where, std::string(SchemaOfType(r.type)->keyword) + " identifier " + std::to_string(r.id) +
                                 " stands at position " + std::to_string(at) +
                                 " of its section; constraint numbers are also positions");
      }
      if (!CheckRecord(r)) return false;
    }
    // Both properties name a data record, and 0 means none.
    for (int id : {1, 40}) {
      auto it = s_.properties.find(id);
      if (it != s_.properties.end() && it->second.values[0].numbers[0] != 0 &&
          !Exists(12, it->second.values[0].numbers[0])) {
        return Fail(it->second.where, "property " + std::to_string(id) + " names data record " +
                                          std::to_string(it->second.values[0].numbers[0]) +
                                          ", which does not exist");
      }
    }
    return true;
  }

  bool CheckRecord(const Record& r) {
    switch (r.type) {
      case 3:
      case 4: {
        // The two feature types have separate option sections, so an identifier is looked up only
        // in the one that belongs to the record's type.
        const int optionType = r.type == 3 ? 13 : 14;
        const std::vector<Item>& options = Items(r, "options");
        for (const Item& i : options) {
          if (!NeedRecord(r, "options", optionType, i.numbers[0], false)) return false;
        }
        const std::int64_t def = Number(r, "default");
        // The default is a position in the feature's own list, counted from 1, not an option's
        // identifier. A feature without options needs no default.
        if (!options.empty() && (def < 1 || def > static_cast<std::int64_t>(options.size()))) {
          return Fail(FieldWhere(r, "default"), "default option " + std::to_string(def) +
                                                    " is not one of the " + std::to_string(options.size()) +
                                                    " options");
        }
        // The chain stops at the first failure, so the error it filled in is not overwritten by a
        // later one.
        return Positions(r, "forward", 7) && Positions(r, "reverse", 8) &&
               NeedRecord(r, "picture", 18, Number(r, "picture"), true);
      }
      case 5:
      case 6:
        // A reference left out reads as 0, and 0 does not mean none here, so it is refused unless
        // a record 0 of that type exists.
        return NeedRecord(r, "limits", 17, Number(r, "limits"), false);
      case 9:
        return NeedRecord(r, "data-id", 12, Number(r, "data-id"), false);
      case 10:
        // The fourth reference is looked at only from level 512 on, and there 0 means none; the
        // other three are required at any level.
        return NeedRecord(r, "size", 17, Number(r, "size"), false) &&
               NeedRecord(r, "limits", 17, Number(r, "limits"), false) &&
               NeedRecord(r, "margins", 17, Number(r, "margins"), false) &&
               (level_ < 512 || NeedRecord(r, "fourth", 17, Number(r, "fourth"), true));
      case 13:
      case 14: {
        const std::int64_t type = Number(r, "refers", 0);
        if (type != 0) {
          // This must come before NeedRecord, which reads the keyword from the schema of the type.
          if (SchemaOfType(static_cast<int>(type)) == nullptr) {
            return Fail(FieldWhere(r, "refers"), "record type " + std::to_string(type) + " does not exist");
          }
          if (!NeedRecord(r, "refers", static_cast<int>(type), Number(r, "refers", 1), false)) return false;
        }
        return Positions(r, "forward", 7) && Positions(r, "reverse", 8) &&
               NeedRecord(r, "picture", 18, Number(r, "picture"), true);
      }
      default:
        return true;
    }
  }

 private:
  const Source& s_;
  std::uint32_t level_;
  SourceError* error_;
  // Identifiers and record counts by type. A duplicate raises the count but not the set; Check
  // refuses duplicates itself.
  std::map<int, std::set<std::uint16_t>> ids_;
  std::map<int, std::int64_t> counts_;
};

}  // namespace

bool IsPlainFileName(const std::string& name) {
  // No folder part, and no character Windows refuses in a file name: the
  // reader opens the companion by this name beside the main file. Windows
  // drops a trailing dot or blank, so such a name would open another file
  // than the one written.
  for (const char c : name) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and names with
    // non-ASCII letters would be refused.
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  // An empty name passes, since it means that there is no companion.
  if (!name.empty() && (name.back() == '.' || name.back() == ' ')) return false;
  return name.find_first_of("\\/:<>\"|?*") == std::string::npos && name.find("..") == std::string::npos;
}

// The level is a separate argument, so a caller can compile for another level than the one in the
// source. `output` is not touched before the last check has passed, so a refusal leaves it as it
// was.
bool Compile(const Source& source, std::uint32_t level, Output* output, SourceError* error) {
  for (const Record& r : source.records) {
    // A source that keeps inconsistencies may index companion records without
    // a companion: their entries then point into a file that is not there.
    if (r.inCompanion && source.companion.empty() && !source.keepInconsistent) {
      error->where = r.where;
      error->message = "a record is placed in the companion, but no 'companion' file is named";
      return false;
    }
  }
  if (!source.keepInconsistent && !IsPlainFileName(source.companion)) {
    error->where = source.companionWhere;
    error->message =
        "the companion \"" + source.companion + "\" must be a plain file name in the database's folder";
    return false;
  }
  // References are checked before any record is encoded, so a source with both kinds of error
  // reports the broken reference first.
  if (!source.keepInconsistent && !Checker(source, level, error).Check()) return false;
  for (const Record& r : source.records) {
    const std::string length = "attributes-length";
    if (r.fields.count(length) != 0 && !source.keepInconsistent) {
      error->where = r.fields.at(length).where;
      error->message =
          "'attributes-length' contradicts the attributes; only a source that keeps inconsistencies may "
          "state it";
      return false;
    }
  }

  // Records by file, sections by type in source order.
  struct Placed {
    // Points into the source's record list, which does not change during the compile. The offset
    // counts from the start of the file that holds the record, main or companion.
    const Record* record;
    Bytes bytes;
    std::uint32_t offset = 0;
  };
  std::vector<Placed> placed;
  for (const Record& r : source.records) {
    Placed p{&r, {}, 0};
    if (!EncodeRecord(r, level, &p.bytes, error)) return false;
    placed.push_back(std::move(p));
  }

  HeaderTexts texts;
  if (!EncodeHeaderTexts(source, &texts, error)) return false;
  const Bytes header = Header(texts, level, false);
  Bytes properties;
  if (!PropertyBlock(source.properties, level, &properties, error)) return false;
  const std::size_t directorySize = DDD_DIRECTORY_HEAD_SIZE + DDD_DIRECTORY_ENTRY_SIZE * DDD_SECTION_COUNT;
  std::size_t sectionsSize = 0;
  // Holds pointers into `placed`, so nothing may be added to that list from here on.
  std::map<int, std::vector<Placed*>> byType;
  for (Placed& p : placed) byType[p.record->type].push_back(&p);
  for (const auto& [type, records] : byType) {
    if (records.size() > kMaxWordCount) {
      // Index 65535 is the 65536th record, the first one that does not fit, and the error names
      // its line.
      error->where = records[kMaxWordCount]->record->where;
      error->message = std::to_string(records.size()) + " " + SchemaOfType(type)->keyword +
                       " records; a section's 16-bit count holds at most " + std::to_string(kMaxWordCount);
      return false;
    }
  }
  // A type without records gets an empty list here, so its section is still written, as a head
  // with no entries.
  auto sectionSize = [&](int type) { return DDD_SECTION_HEAD_SIZE + DDD_INDEX_ENTRY_SIZE * byType[type].size(); };
  for (int type : DDD_SECTION_ORDER) sectionsSize += sectionSize(type);

  const Bytes companionHeader = Header(texts, level, true);
  Bytes companionProperties;
  if (!PropertyBlock(source.companionProperties, level, &companionProperties, error)) return false;
  // Records in the main file start after the header, properties, directory and all sections; in
  // the companion they follow the properties directly.
  std::size_t mainOffset = header.size() + properties.size() + directorySize + sectionsSize;
  std::size_t companionOffset = companionHeader.size() + companionProperties.size();
  for (Placed& p : placed) {
    // Each file has its own running offset. Records of 20 bytes in main, 30 in the companion and
    // 10 in main put the third 20 bytes after the first, whatever the companion holds.
    std::size_t& at = p.record->inCompanion ? companionOffset : mainOffset;
    p.offset = static_cast<std::uint32_t>(at);
    at += p.bytes.size();
  }
  // The casts above may already have cut an offset by now, but the pair is refused here before a
  // byte of it is written.
  if (mainOffset > 0xFFFFFFFFu || companionOffset > 0xFFFFFFFFu) {
    error->where = Location{source.records.empty() ? std::string() : source.records[0].where.file, 0};
    error->message = "the database is larger than 4 GiB";
    return false;
  }

  Bytes& main = output->main;
  main = header;
  Append(main, properties);
  // The head and entry sizes used in the sums above must equal the bytes written here, 6 for the
  // head and 7 for an entry; otherwise the section and record offsets are wrong.
  U32(main, directorySize);
  U16(main, DDD_SECTION_COUNT);
  std::size_t section = header.size() + properties.size() + directorySize;
  for (int type : DDD_SECTION_ORDER) {
    U16(main, type);
    U8(main, 2);
    U32(main, section);
    section += sectionSize(type);
  }
  // Sections follow in the order of the directory entries above, which is what makes the offsets
  // there right.
  for (int type : DDD_SECTION_ORDER) {
    U32(main, sectionSize(type));
    U16(main, byType[type].size());
    for (const Placed* p : byType[type]) {
      // Tells which file the offset belongs to: 1 for the companion, 2 for the main file.
      U8(main, p->record->inCompanion ? 1 : 2);
      U16(main, p->record->id);
      U32(main, p->offset);
    }
  }
  // Appends in the same source order in which the offsets were given out.
  for (const Placed& p : placed) {
    if (!p.record->inCompanion) Append(main, p.bytes);
  }
  // Cleared first, so that an Output used before does not keep an old companion when this source
  // names none.
  output->companion.clear();
  if (!source.companion.empty()) {
    output->companion = companionHeader;
    Append(output->companion, companionProperties);
    for (const Placed& p : placed) {
      if (p.record->inCompanion) Append(output->companion, p.bytes);
    }
  }
  return true;
}

}  // namespace dddc
