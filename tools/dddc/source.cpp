// Reading a model database source: a line-oriented text whose keywords are
// described in README.md.
#include "source.h"

#include <cstdint>
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace dddc {
namespace {

// The largest 32-bit value can't collide with the other numbers in the third column of the field
// tables, which run from 0 to 1280, so it can mark a field as a special case.
constexpr std::uint32_t kAuxiliary = std::numeric_limits<std::uint32_t>::max();  // read by another field

// The quoted flag keeps apart forms that have the same characters. A bare - means no string, while
// "-" in quotes is a one-character text. An empty quoted text still makes a token, whereas a bare
// token holds at least one character.
struct Token {
  std::string text;
  bool quoted = false;
};

// Types that share a layout share their fields.
const std::vector<FieldSchema> kFeatureFields = {
    {"name", Kind::kString, 0},      {"attribute", Kind::kU8, 0},     {"default", Kind::kU16, 0},
    {"number", Kind::kU16, 0},       {"options", Kind::kWordList, 0}, {"forward", Kind::kWordList, 0},
    {"reverse", Kind::kWordList, 0}, {"picture", Kind::kU16, 0},      {"second", Kind::kString, 1024}};
// 'limits' and 'number' take one value and may appear once in a record, while 'values' and 'codes'
// are word lists that may run over several lines.
const std::vector<FieldSchema> kRangeFields = {{"name", Kind::kString, 0},     {"limits", Kind::kU16, 0},
                                               {"number", Kind::kU16, 0},      {"values", Kind::kWordList, 0},
                                               {"codes", Kind::kWordList, 0},  {"byte", Kind::kU8, 512},
                                               {"second", Kind::kString, 1024}};
// An element is written as three numbers and a typed value. 'setting' takes one of these, while
// 'change' may be repeated, each line adding another element.
const std::vector<FieldSchema> kConstraintFields = {{"setting", Kind::kElement, 0},
                                                    {"mode", Kind::kU16, 0},
                                                    {"text", Kind::kString, 0},
                                                    {"when", Kind::kConditionList, 0},
                                                    {"change", Kind::kElementList, 0}};
// Here 'setting' is a plain typed value, a type and its value, whereas in a constraint the same
// keyword needs three numbers before that. The kind in the table decides the form, not the
// keyword.
const std::vector<FieldSchema> kOptionFields = {
    {"name", Kind::kString, 0},      {"refers", Kind::kPair, 0},      {"number", Kind::kU16, 0},
    {"forward", Kind::kWordList, 0}, {"reverse", Kind::kWordList, 0}, {"setting", Kind::kTyped, 0},
    {"picture", Kind::kU16, 0}};

// Maps each record keyword to its type number and to the fields it accepts. The shared field lists
// must stay above this table, because objects at namespace scope in one file are initialised in
// the order they are defined. Keywords, and field names within one record, must be unique, since
// the lookups in ParseSource keep the last match.
const std::vector<RecordSchema> kSchemas = {
    {3, "printer-feature", kFeatureFields},
    {4, "document-feature", kFeatureFields},
    {5, "range", kRangeFields},
    {6, "range2", kRangeFields},
    {7, "constraint", kConstraintFields},
    {8, "constraint2", kConstraintFields},
    {9,
     "image",
     {{"when", Kind::kConditionList, 0},
      {"width", Kind::kU16, 0},
      {"height", Kind::kU16, 0},
      {"data-id", Kind::kU16, 0}}},
    {10,
     "paper",
     {{"name", Kind::kString, 0},
      {"byte", Kind::kU8, 0},
      {"size", Kind::kU16, 0},
      {"limits", Kind::kU16, 0},
      {"margins", Kind::kU16, 0},
      {"number", Kind::kU16, 0},
      {"number2", Kind::kU16, 0},
      {"byte2", Kind::kU8, 512},
      {"fourth", Kind::kU16, 512},
      {"extra", Kind::kU16, 1280}}},
    {11,
     "font",
     {{"name", Kind::kString, 0},
      {"second", Kind::kString, 0},
      {"face", Kind::kCountedStrings, 0},
      {"other", Kind::kCountedStrings, 0},
      {"skipped", Kind::kBlob16, 0},
      {"attributes", Kind::kBlob32, 0},
      {"extra", Kind::kU16, 0},
      {"value", Kind::kBareValues, 1024},
      {"attributes-length", Kind::kU32, kAuxiliary},
      // The attribute block by name, laid out by the writer in place of
      // 'attributes'.
      {"aspect", Kind::kPair, kAuxiliary},
      {"ascender", Kind::kU16, kAuxiliary},
      {"descender-base", Kind::kU16, kAuxiliary},
      {"line-gap-base", Kind::kU16, kAuxiliary},
      {"italic", Kind::kU8, kAuxiliary},
      {"underscored", Kind::kU8, kAuxiliary},
      {"struck-out", Kind::kU8, kAuxiliary},
      {"weight", Kind::kU16, kAuxiliary},
      {"charset", Kind::kU8, kAuxiliary},
      {"pitch-family", Kind::kU8, kAuxiliary},
      {"average-width", Kind::kU16, kAuxiliary},
      {"maximum-width", Kind::kU16, kAuxiliary},
      {"codes", Kind::kPair, kAuxiliary},
      {"default-char", Kind::kU8, kAuxiliary},
      {"break-char", Kind::kU8, kAuxiliary},
      {"face-name", Kind::kAnsiText, kAuxiliary},
      {"family-name", Kind::kAnsiText, kAuxiliary},
      {"metric", Kind::kMetric, kAuxiliary},
      {"widths", Kind::kWordList, kAuxiliary},
      {"kern", Kind::kNumberRow, kAuxiliary},
      {"font-id", Kind::kAnsiText, kAuxiliary},
      {"width-range", Kind::kNumberRow, kAuxiliary},
      {"width-array", Kind::kNumberRow, kAuxiliary},
      {"width-pair", Kind::kNumberRow, kAuxiliary}}},
    {12,
     "data",
     {{"form", Kind::kU8, 0},
      {"first", Kind::kU16, 0},
      {"second", Kind::kU16, 0},
      {"skipped", Kind::kBlob16, 0},
      {"payload", Kind::kDataPayload, 0},
      {"header", Kind::kHex, kAuxiliary}}},
    {13, "printer-option", kOptionFields},
    {14, "document-option", kOptionFields},
    {15,
     "command",
     {{"number", Kind::kU16, 0},
      {"when", Kind::kConditionList, 0},
      {"command", Kind::kString, 0},
      {"text", Kind::kString, 0},
      {"extra", Kind::kU16, 1280}}},
    {16,
     "bytes",
     {{"when", Kind::kConditionList, 0},
      {"first", Kind::kU8, 0},
      {"second", Kind::kU8, 0},
      {"bytes", Kind::kBlob16, 0}}},
    {17, "pairs", {{"first", Kind::kPair, 0}, {"second", Kind::kPair, 0}}},
    {18, "picture", {{"bytes", Kind::kBlob16, 0}}},
    {19,
     "flagged-name",
     {{"name", Kind::kString, 0}, {"flag", Kind::kU8, 0}, {"second", Kind::kString, 1024}}},
    {20,
     "value-list",
     {{"head", Kind::kU16, 0},
      {"type", Kind::kU8, 0},
      {"size", Kind::kU16, 0},
      {"reserved", Kind::kU32, 0},
      {"items", Kind::kItems, 0}}},
    {21,
     "preset",
     {{"name", Kind::kString, 0}, {"reserved", Kind::kU32, 0}, {"entry", Kind::kPresetEntries, 0}}},
    {22,
     "text-list",
     {{"first", Kind::kU16, 0},
      {"second", Kind::kU16, 0},
      {"type", Kind::kU8, 0},
      {"length", Kind::kU16, 0},
      {"byte", Kind::kU8, 0},
      {"extra", Kind::kU16, 0},
      {"third", Kind::kU16, 0},
      {"text", Kind::kTextList, 0},
      {"value", Kind::kValueList, 0}}},
    {23, "triples", {{"when", Kind::kConditionList, 0}, {"triple", Kind::kTripleList, 0}}},
};

// Tells ParseSource whether a field may be written on more than one line of the same record. A
// kind that falls to the default is refused the second time, so a new repeatable kind has to be
// added here.
bool IsListKind(Kind kind) {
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
    case Kind::kNumberRow:
    case Kind::kMetric:
      return true;
    default:
      return false;
  }
}

// Turns one source line into tokens and then into values, reporting problems at that line. It
// holds a reference to the Source, so it must not outlive it, and it encodes text in whatever code
// page the Source has at the moment of the call.
class LineParser {
 public:
  LineParser(const Source& source, Location where) : source_(source), where_(std::move(where)) {}

  // The result is always false, so a caller can report and leave in one statement. It overwrites
  // whatever the error held before.
  bool Fail(const std::string& message, SourceError* error) const {
    error->where = where_;
    error->message = message;
    return false;
  }

  // Splits a line into tokens; '#' outside quotes starts a comment.
  bool Tokenize(const std::string& line, std::vector<Token>* tokens, SourceError* error) const {
    // A # starts a comment only where a new token would begin: 12 # x yields the token 12, but
    // 12#x is one bare token with the # inside it.
    std::size_t i = 0;
    while (i < line.size()) {
      const char c = line[i];
      // Carriage returns count as blanks, so a source with Windows line ends reads the same as one
      // without.
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
      } else if (c == '#') {
        break;
      } else if (c == '"') {
        Token t;
        t.quoted = true;
        ++i;
        bool closed = false;
        while (i < line.size()) {
          char d = line[i++];
          if (d == '"') {
            closed = true;
            break;
          }
          // A backslash before n, r or t gives the control character, and before anything else it
          // gives that character itself, which is how a quote or a backslash gets into a text. A
          // backslash that ends the line is kept as it is, and the text then fails as not closed.
          if (d == '\\' && i < line.size()) {
            const char e = line[i++];
            d = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
          }
          t.text.push_back(d);
        }
        // Each call sees a single line, so a quoted text can't continue on the next one.
        if (!closed) return Fail("a quoted text is not closed", error);
        tokens->push_back(std::move(t));
      } else {
        Token t;
        // A quote ends a bare token without any blank between them, so ab"cd" gives the bare token
        // ab and then the quoted token cd.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"') {
          t.text.push_back(line[i++]);
        }
        tokens->push_back(std::move(t));
      }
    }
    return true;
  }

  // Reads a whole number in base 0, so 0x10 is 16 and a leading zero means octal: 010 is 8. Both
  // bounds are inclusive, and the result is written only on success.
  bool Number(const Token& t, std::int64_t low, std::int64_t high, std::int64_t* out,
              SourceError* error) const {
    // The empty text has to be caught here, because strtoll would stop at once on its terminating
    // zero, pass the check on *end and return 0. StoredString can pass one, from @:5 for example.
    if (t.quoted || t.text.empty()) return Fail("a number is expected, not \"" + t.text + "\"", error);
    // strtoll sets errno when a value overflows but never clears it, so a leftover error from an
    // earlier call would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.text.c_str(), &end, 0);
    if (errno != 0 || *end != 0) return Fail("'" + t.text + "' is not a number", error);
    if (v < low || v > high) {
      return Fail("the number " + t.text + " is outside " + std::to_string(low) + ".." + std::to_string(high),
                  error);
    }
    *out = v;
    return true;
  }

  // Appends the bytes to the output without clearing it first. A bare hex: is accepted and adds
  // nothing, and hex:0A1B adds 0A and 1B. After a failure the pairs before the bad one are already
  // in the output.
  bool Hex(const Token& t, Bytes* out, SourceError* error) const {
    std::string text = t.text;
    if (t.quoted || text.rfind("hex:", 0) != 0)
      return Fail("hex:<bytes> is expected, not '" + text + "'", error);
    text = text.substr(4);
    // The loop below takes two digits at a time, so an odd count would leave half a byte at the
    // end.
    if (text.size() % 2 != 0) return Fail("hex:" + text + " has an odd number of digits", error);
    for (std::size_t i = 0; i < text.size(); i += 2) {
      char* end = nullptr;
      const std::string pair = text.substr(i, 2);
      const std::int64_t v = std::strtoll(pair.c_str(), &end, 16);
      if (*end != 0) return Fail("'" + pair + "' is not a hex byte", error);
      out->push_back(static_cast<std::uint8_t>(v));
    }
    return true;
  }

  // Unlike Hex, this replaces what the output held, since EncodeAnsi clears it first.
  bool Text(const std::string& utf8, Bytes* out, SourceError* error) const {
    if (!EncodeAnsi(utf8, source_.codePage, out)) {
      return Fail("\"" + utf8 + "\" cannot be written in code page " + std::to_string(source_.codePage),
                  error);
    }
    return true;
  }

  // A stored string: "-" (none), "text", @library:identifier ["fallback"], or hex:bytes.
  bool StoredString(const std::vector<Token>& tokens, std::size_t* i, std::optional<Bytes>* out,
                    SourceError* error) const {
    if (*i >= tokens.size()) return Fail("a string is expected", error);
    // The index moves past what is consumed, so the caller can go on with the next token or notice
    // that something is left over.
    const Token& t = tokens[(*i)++];
    // An output without a value stands for no string at all. That differs from the empty text "",
    // which is stored as the single byte FF.
    out->reset();
    if (!t.quoted && t.text == "-") return true;
    Bytes stored;
    if (!t.quoted && t.text.rfind("hex:", 0) == 0) {
      if (!Hex(t, &stored, error)) return false;
    } else if (!t.quoted && t.text.rfind("@", 0) == 0) {
      // A reference is stored as the inverted fallback text, FF, the library and the identifier
      // with their low bytes first, and a closing zero. For example, @3:258 "A" becomes BE FF 03
      // 00 02 01 00.
      const std::size_t colon = t.text.find(':');
      if (colon == std::string::npos) return Fail("a reference is written @library:identifier", error);
      std::int64_t library = 0, id = 0;
      if (!Number(Token{t.text.substr(1, colon - 1)}, 0, 65535, &library, error) ||
          !Number(Token{t.text.substr(colon + 1)}, 0, 65535, &id, error))
        return false;
      std::string fallback;
      // The fallback is optional and is taken only if the next token is quoted. Without one, the
      // empty text is used and the stored bytes begin with FF.
      if (*i < tokens.size() && tokens[*i].quoted) fallback = tokens[(*i)++].text;
      Bytes ansi;
      if (!Text(fallback, &ansi, error)) return false;
      for (std::uint8_t b : ansi) stored.push_back(static_cast<std::uint8_t>(~b));
      stored.push_back(0xFF);
      stored.push_back(static_cast<std::uint8_t>(library));
      stored.push_back(static_cast<std::uint8_t>(library >> 8));
      stored.push_back(static_cast<std::uint8_t>(id));
      stored.push_back(static_cast<std::uint8_t>(id >> 8));
      stored.push_back(0);
    } else if (t.quoted) {
      Bytes ansi;
      if (!Text(t.text, &ansi, error)) return false;
      // Text is stored with its bits inverted, so A, 41 in hex, becomes BE. The FF that follows is
      // what a zero byte turns into under the same inversion.
      for (std::uint8_t b : ansi) stored.push_back(static_cast<std::uint8_t>(~b));
      stored.push_back(0xFF);
    } else {
      return Fail("a string is written \"text\", @library:identifier \"text\", hex:bytes or -", error);
    }
    // The limit counts the stored form, so a plain text may have 65534 encoded bytes beside its
    // FF, and the fallback of a reference 65529 beside the six bytes that follow it.
    if (stored.size() > 65535) {
      return Fail("a string of " + std::to_string(stored.size()) + " bytes is longer than 65535", error);
    }
    *out = std::move(stored);
    return true;
  }

  // A typed value: type, then none, hex:bytes, or a value in the type's form.
  bool TypedValue(const std::vector<Token>& tokens, std::size_t* i, Typed* out, SourceError* error) const {
    std::int64_t type = 0;
    // Both the type and at least one token after it must be there, because the value token is
    // looked at below without another check.
    if (*i + 1 >= tokens.size()) return Fail("a typed value is written <type> <value>", error);
    if (!Number(tokens[(*i)++], 0, 255, &type, error)) return false;
    out->type = static_cast<std::uint8_t>(type);
    out->bytes.clear();
    // The index still points at the value here. Each form that succeeds has to move it on, or
    // FieldItems would report the value as unexpected.
    const Token& t = tokens[*i];
    // none and hex: come before the switch and work for every type from 0 to 255, including those
    // that have no form of their own below. none leaves the bytes empty.
    if (!t.quoted && t.text == "none") {
      ++*i;
      return true;
    }
    if (!t.quoted && t.text.rfind("hex:", 0) == 0) {
      ++*i;
      if (!Hex(t, &out->bytes, error)) return false;
      if (out->bytes.size() > 65535) return Fail("a typed value is longer than 65535 bytes", error);
      return true;
    }
    // Writes the low byte first. A negative number wraps when cast to unsigned, so its low bytes
    // are in two's complement: -2 in two bytes is FE FF.
    auto little = [&](std::uint64_t v, int width) {
      for (int k = 0; k < width; ++k) out->bytes.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    };
    std::int64_t v = 0;
    // The type alone fixes the width and the form. The integer ranges span both the signed and the
    // unsigned reading of a width, so -1 and 255 both give the byte FF for type 1.
    switch (type) {
      case 1:
      case 8:
        if (!Number(tokens[(*i)++], -128, 255, &v, error)) return false;
        little(static_cast<std::uint64_t>(v), 1);
        return true;
      case 2:
      case 3:
      case 128:
        if (!Number(tokens[(*i)++], -32768, 65535, &v, error)) return false;
        little(static_cast<std::uint64_t>(v), 2);
        return true;
      case 4:
      case 5:
      case 10:
        if (!Number(tokens[(*i)++], std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::uint32_t>::max(), &v, error))
          return false;
        little(static_cast<std::uint64_t>(v), 4);
        return true;
      // The bits of the float are copied into an integer and then written low byte first: 1.5 is
      // 3FC00000 in hex and is stored as 00 00 C0 3F. The copy goes through memcpy because reading
      // a float through an integer pointer is undefined.
      case 7: {
        const Token& f = tokens[(*i)++];
        char* end = nullptr;
        const float value = std::strtof(f.text.c_str(), &end);
        if (f.quoted || *end != 0) return Fail("'" + f.text + "' is not a number", error);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        little(bits, 4);
        return true;
      }
      // The bytes are those StoredString builds, its length limit included. A bare - leaves them
      // empty, the same result as none.
      case 6: {
        std::optional<Bytes> stored;
        if (!StoredString(tokens, i, &stored, error)) return false;
        if (stored) out->bytes = *stored;
        return true;
      }
      default:
        return Fail("a value of type " + std::to_string(type) + " is written none or hex:<bytes>", error);
    }
  }

  // Parses the tokens after a field name into one or more items.
  bool FieldItems(Kind kind, const std::vector<Token>& tokens, std::vector<Item>* items,
                  SourceError* error) const {
    // Token 0 is the field name, which ParseSource has already matched, so the values start at 1.
    std::size_t i = 1;
    Item item;
    item.where = where_;
    // Takes the next tokens and appends them to the one item being built. Calls can be chained
    // with &&, which keeps them in token order and stops at the first failure, so the first
    // problem is the one reported.
    auto numbers = [&](int count, std::int64_t low, std::int64_t high) {
      for (int k = 0; k < count; ++k) {
        std::int64_t v = 0;
        if (i >= tokens.size()) return Fail("too few values for '" + tokens[0].text + "'", error);
        if (!Number(tokens[i++], low, high, &v, error)) return false;
        item.numbers.push_back(v);
      }
      return true;
    };
    bool ok = true;
    // A new Kind needs a case here as well as a decision in IsListKind. Without a case its values
    // would be refused as unexpected, and a line with no values would add an empty item.
    switch (kind) {
      case Kind::kString:
      case Kind::kTextList:
      case Kind::kCountedStrings:
        ok = StoredString(tokens, &i, &item.stored, error);
        break;
      case Kind::kU8:
        ok = numbers(1, -128, 255);
        break;
      case Kind::kU16:
        ok = numbers(1, -32768, 65535);
        break;
      case Kind::kU32:
        ok = numbers(1, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::uint32_t>::max());
        break;
      case Kind::kPair:
        ok = numbers(2, -32768, 65535);
        break;
      case Kind::kTripleList:
        ok = numbers(3, -32768, 65535);
        break;
      // Each number becomes an item of its own, so 'options 1 2 3' adds three items. The loop uses
      // up the whole line, which is why this case can return without the leftover check below.
      case Kind::kWordList:
      case Kind::kItems:
        if (tokens.size() < 2) return Fail("'" + tokens[0].text + "' needs at least one number", error);
        while (i < tokens.size()) {
          Item one;
          one.where = where_;
          std::int64_t v = 0;
          if (!Number(tokens[i++], std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::uint32_t>::max(), &v, error))
            return false;
          one.numbers.push_back(v);
          items->push_back(std::move(one));
        }
        return true;
      // Three numbers with different ranges come first, then a typed value. With 'setting 5 0 12 1
      // 200' the item holds the numbers 5, 0 and 12 and a value of type 1 with the byte C8.
      case Kind::kElement:
      case Kind::kElementList:
        ok = numbers(1, -32768, 65535) && numbers(1, 0, 255) && numbers(1, 0, 65535);
        if (ok) {
          item.typed.emplace();
          ok = TypedValue(tokens, &i, &*item.typed, error);
        }
        break;
      // The same as an element but with a fourth number, 0 to 255, before the typed value.
      case Kind::kConditionList:
        ok = numbers(1, -32768, 65535) && numbers(1, 0, 255) && numbers(1, 0, 65535) && numbers(1, 0, 255);
        if (ok) {
          item.typed.emplace();
          ok = TypedValue(tokens, &i, &*item.typed, error);
        }
        break;
      case Kind::kTyped:
      case Kind::kValueList:
      case Kind::kBareValues:
        item.typed.emplace();
        ok = TypedValue(tokens, &i, &*item.typed, error);
        break;
      case Kind::kPresetEntries:
        ok = numbers(1, 0, 65535);
        if (ok) {
          item.typed.emplace();
          ok = TypedValue(tokens, &i, &*item.typed, error);
        }
        break;
      // Unlike a word list, the whole line stays together as one item: 'kern 1 2 -50' gives one
      // item with three numbers, so the writer can tell the rows apart.
      case Kind::kNumberRow:
        if (tokens.size() < 2) return Fail("'" + tokens[0].text + "' needs at least one number", error);
        ok = numbers(static_cast<int>(tokens.size() - 1), -32768, 65535);
        break;
      case Kind::kAnsiText:
        if (tokens.size() != 2 || !tokens[1].quoted) return Fail("'" + tokens[0].text + "' takes one quoted text", error);
        ok = Text(tokens[i++].text, &item.blob, error);
        break;
      // The name is replaced by its offset from MetricNames, which goes first in the item,
      // followed by the value. 'metric x-height 500' gives 16 and 500. Only the signed 16-bit
      // range is allowed, so 40000 is refused here though a kU16 field would take it.
      case Kind::kMetric: {
        if (tokens.size() != 3) return Fail("'metric' is written metric <name> <value>", error);
        const MetricName* found = nullptr;
        for (const MetricName& m : MetricNames()) {
          if (tokens[1].text == m.name) found = &m;
        }
        if (found == nullptr) return Fail("unknown metric '" + tokens[1].text + "'", error);
        ++i;
        item.numbers.push_back(found->offset);
        ok = numbers(1, -32768, 32767);
        break;
      }
      case Kind::kBlob16:
      case Kind::kBlob32:
      case Kind::kDataPayload:
      case Kind::kHex:
        if (i >= tokens.size()) return Fail("'" + tokens[0].text + "' needs hex:<bytes>", error);
        ok = Hex(tokens[i++], &item.blob, error);
        // Only kBlob16 has an upper bound here. The other byte kinds are accepted at any length.
        if (ok && kind == Kind::kBlob16 && item.blob.size() > 65535) {
          return Fail("'" + tokens[0].text + "' holds more than 65535 bytes", error);
        }
        break;
    }
    // This comes before the leftover check, because after a failure unread tokens may remain and
    // would replace the real message with a misleading one.
    if (!ok) return false;
    if (i != tokens.size())
      return Fail("unexpected '" + tokens[i].text + "' after '" + tokens[0].text + "'", error);
    items->push_back(std::move(item));
    return true;
  }

 private:
  const Source& source_;
  Location where_;
};

// Checks the length in encoded bytes but hands back the text as UTF-8. In code page 932 a kanji
// takes two bytes, so a limit of 23 leaves room for 11 of them. The output is untouched on
// failure.
bool HeaderText(const LineParser& p, const std::vector<Token>& tokens, unsigned codePage, std::size_t limit,
                std::string* out, SourceError* error) {
  if (tokens.size() != 2 || !tokens[1].quoted)
    return p.Fail("'" + tokens[0].text + "' takes one quoted text", error);
  Bytes ansi;
  if (!EncodeAnsi(tokens[1].text, codePage, &ansi))
    return p.Fail("the text cannot be written in the code page", error);
  if (ansi.size() > limit) {
    return p.Fail("the " + tokens[0].text + " text is " + std::to_string(ansi.size()) +
                      " bytes, longer than " + std::to_string(limit),
                  error);
  }
  *out = tokens[1].text;
  return true;
}

// The property shapes: element size 0 means strings; fixed properties hold
// exactly one element.
const PropertyShape kPropertyShapes[42] = {
    {1, 4}, {1, 2}, {1, 4}, {0, 2}, {1, 2}, {1, 1}, {1, 4}, {1, 1}, {1, 4}, {1, 4}, {1, 2},
    {1, 4}, {1, 4}, {1, 0}, {0, 1}, {1, 4}, {1, 2}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},
    {1, 0}, {1, 1}, {1, 2}, {1, 2}, {1, 4}, {0, 2}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},
    {1, 0}, {0, 2}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 4}, {1, 2}, {1, 2},
};

// Reads one property into the map it is given. Main and companion properties go into separate
// maps, so the same number may appear once in each, and both follow the same shapes.
bool PropertyLine(const LineParser& p, const std::vector<Token>& tokens, std::map<int, Property>* properties,
                  const Location& where, SourceError* error) {
  std::int64_t id = 0;
  if (tokens.size() < 3) return p.Fail("'property' is written property <1-41> <values>", error);
  if (!p.Number(tokens[1], 1, 41, &id, error)) return false;
  if (properties->count(static_cast<int>(id)) != 0) {
    return p.Fail("property " + std::to_string(id) + " is given twice", error);
  }
  // The range check above keeps the index within the 42 entries. Entry 0 can't be reached from a
  // property line.
  const PropertyShape shape = kPropertyShapes[id];
  Property property;
  property.where = where;
  std::size_t i = 2;
  while (i < tokens.size()) {
    Item item;
    item.where = where;
    if (shape.size == 0) {
      // One string may use two tokens: a reference takes a quoted text right after it as its
      // fallback, so @1:2 "x" is a single value and not two.
      if (!p.StoredString(tokens, &i, &item.stored, error)) return false;
    } else {
      std::int64_t v = 0;
      // As with typed values, each width accepts its signed and its unsigned range, so a one-byte
      // element runs from -128 to 255.
      const std::int64_t high = shape.size == 1 ? 255 : shape.size == 2 ? 65535 : 0xFFFFFFFFll;
      const std::int64_t low = shape.size == 1 ? -128 : shape.size == 2 ? -32768 : -2147483648ll;
      if (!p.Number(tokens[i++], low, high, &v, error)) return false;
      item.numbers.push_back(v);
    }
    property.values.push_back(std::move(item));
  }
  // The values can be counted only after parsing, since the number of tokens and the number of
  // values may differ for strings.
  if (shape.count == 1 && property.values.size() != 1) {
    return p.Fail("property " + std::to_string(id) + " holds exactly one value", error);
  }
  (*properties)[static_cast<int>(id)] = std::move(property);
  return true;
}

}  // namespace

// FieldItems stores the offset, not the name, so changing one here changes what a 'metric' line
// hands to the writer. The list is built on the first call and lives until the program ends, so
// the reference stays valid.
const std::vector<MetricName>& MetricNames() {
  static const std::vector<MetricName> names = {
      {"lowest-size", 8},       {"cap-height", 14},        {"x-height", 16},
      {"strikeout-base", 18},   {"italic-angle", 22},      {"superscript-y", 24},
      {"subscript-y", 26},      {"superscript-size", 28},  {"subscript-size", 30},
      {"underscore-size", 34},  {"strikeout-size", 46},
  };
  return names;
}

// There is no range check, so the caller has to pass 0 to 41. Numbers read by PropertyLine already
// meet this.
PropertyShape PropertyShapeOf(int id) {
  return kPropertyShapes[id];
}

const std::vector<RecordSchema>& RecordSchemas() {
  return kSchemas;
}

// Answers null for a type outside the table, which covers 3 to 23. Types that ParseSource puts
// into records come from the table itself, so it uses the result without a check.
const RecordSchema* SchemaOfType(int type) {
  for (const RecordSchema& s : kSchemas) {
    if (s.type == type) return &s;
  }
  return nullptr;
}

// Converts the whole text in one step and answers false both when iconv doesn't offer the code
// page and when the text can't be converted. The output is cleared first, so it is empty after a
// failure.
bool EncodeAnsi(const std::string& utf8, unsigned codePage, Bytes* out) {
  out->clear();
  if (utf8.empty()) return true;
  const std::string target = "CP" + std::to_string(codePage);
  iconv_t cd = iconv_open(target.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // iconv takes a pointer to non-const characters and moves it along, so it works on a copy.
  std::string input = utf8;
  char* in = input.data();
  std::size_t inLeft = input.size();
  // The buffer has four bytes for each input byte and eight more, so a 10-byte text gets 48.
  // Neither code page a source may name needs more bytes than UTF-8 does, so one call is enough.
  std::vector<char> buffer(input.size() * 4 + 8);
  char* outPtr = buffer.data();
  std::size_t outLeft = buffer.size();
  const std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1) || inLeft != 0) return false;
  out->assign(buffer.data(), outPtr);
  return true;
}

// Reads the file line by line and stops at the first error. A record line opens a record and the
// field lines after it fill it. Records are appended and nothing is reset, so the Source and the
// error should be new, as they are in main.
bool ParseSource(const std::string& path, Source* source, SourceError* error) {
  // A folder opens as a stream on Linux and then reads as nothing at all.
  std::error_code kindError;
  // This form reports problems through the error code instead of throwing. For a missing path it
  // answers false, and the failure to open below reports it.
  if (std::filesystem::is_directory(path, kindError)) {
    error->where = Location{path, 0};
    error->message = "cannot be read: it is a folder";
    return false;
  }
  std::ifstream in(path);
  if (!in) {
    error->where = Location{path, 0};
    error->message = "cannot be read";
    return false;
  }
  std::string line;
  int number = 0;
  // Points to the record that takes the field lines, or is null when none is open.
  Record* current = nullptr;
  bool sawContent = false;
  while (std::getline(in, line)) {
    ++number;
    const Location where{path, number};
    // A new parser for each line carries that line's number into its messages, and through the
    // reference to the Source it sees the settings made by earlier lines.
    LineParser p(*source, where);
    std::vector<Token> tokens;
    if (!p.Tokenize(line, &tokens, error)) return false;
    // Blank and comment lines leave the open record open, so they may stand between its fields.
    // They are still counted, which keeps the line numbers in messages right.
    if (tokens.empty()) continue;
    const Token& key = tokens[0];
    if (key.quoted) return p.Fail("a line starts with a keyword, not a quoted text", error);
    const std::string& k = key.text;
    // Settings that change how later lines are written come first.
    if ((k == "codepage" || k == "level") && sawContent) {
      return p.Fail("'" + k + "' must come before properties and records", error);
    }
    if (k == "level" || k == "codepage") {
      std::int64_t v = 0;
      if (tokens.size() != 2 || !p.Number(tokens[1], 0, 0xFFFFFFFFll, &v, error)) {
        // With the wrong number of tokens Number isn't called and the message is still empty, so
        // it is filled in here. Otherwise the more exact message from Number is kept. This relies
        // on the error starting out empty.
        if (error->message.empty()) p.Fail("'" + k + "' takes one number", error);
        return false;
      }
      if (k == "level") {
        source->level = static_cast<std::uint32_t>(v);
        // A separate flag is needed because 0 is accepted as a level and so can't mean that the
        // line is absent.
        source->levelGiven = true;
      } else {
        if (v != 1252 && v != 932) return p.Fail("the code page is 1252 or 932", error);
        source->codePage = static_cast<unsigned>(v);
      }
      // A setting closes the open record. A field line after it is refused as an unknown keyword
      // until another record line comes.
      current = nullptr;
    } else if (k == "version") {
      if (!HeaderText(p, tokens, source->codePage, 23, &source->version, error)) return false;
      source->versionWhere = where;
      current = nullptr;
    } else if (k == "identification") {
      if (!HeaderText(p, tokens, source->codePage, 63, &source->identification, error)) return false;
      source->identificationWhere = where;
      current = nullptr;
    } else if (k == "model") {
      if (!HeaderText(p, tokens, source->codePage, 63, &source->model, error)) return false;
      source->modelWhere = where;
      current = nullptr;
    } else if (k == "companion") {
      if (!HeaderText(p, tokens, source->codePage, 63, &source->companion, error)) return false;
      source->companionWhere = where;
      current = nullptr;
    } else if (k == "keep-inconsistent") {
      if (tokens.size() != 1) return p.Fail("'keep-inconsistent' takes no value", error);
      source->keepInconsistent = true;
      current = nullptr;
    } else if (k == "property" || k == "companion-property") {
      sawContent = true;
      if (!PropertyLine(p, tokens, k == "property" ? &source->properties : &source->companionProperties,
                        where, error))
        return false;
      current = nullptr;
    } else if (k == "record") {
      sawContent = true;
      if (tokens.size() < 3 || tokens.size() > 4) {
        return p.Fail("a record starts with record <kind> <identifier> [companion]", error);
      }
      const RecordSchema* schema = nullptr;
      for (const RecordSchema& s : kSchemas) {
        if (tokens[1].text == s.keyword) schema = &s;
      }
      if (schema == nullptr) return p.Fail("unknown record kind '" + tokens[1].text + "'", error);
      std::int64_t id = 0;
      if (!p.Number(tokens[2], 0, 65535, &id, error)) return false;
      Record record;
      record.type = schema->type;
      record.id = static_cast<std::uint16_t>(id);
      record.where = where;
      if (tokens.size() == 4) {
        if (tokens[3].text != "companion")
          return p.Fail("'" + tokens[3].text + "' after a record; companion?", error);
        record.inCompanion = true;
      }
      // Adding to the vector may move the earlier records, which would leave an old pointer
      // dangling. The pointer is therefore taken again right after, and nothing else here adds
      // records.
      source->records.push_back(std::move(record));
      current = &source->records.back();
    } else if (current != nullptr) {
      const RecordSchema* schema = SchemaOfType(current->type);
      const FieldSchema* field = nullptr;
      for (const FieldSchema& f : schema->fields) {
        if (k == f.name) field = &f;
      }
      if (field == nullptr) {
        return p.Fail("unknown keyword '" + k + "' in a " + std::string(schema->keyword) + " record", error);
      }
      Field& f = current->fields[k];
      // A list kind may go on over several lines, so 'options 1 2' followed by 'options 3' gives
      // the items 1, 2 and 3. Other kinds are refused once they hold an item.
      if (!f.items.empty() && !IsListKind(field->kind)) return p.Fail("'" + k + "' is given twice", error);
      // The field keeps the line where it first appeared, while each item keeps its own.
      if (f.items.empty()) f.where = where;
      if (!p.FieldItems(field->kind, tokens, &f.items, error)) return false;
    } else {
      return p.Fail("unknown keyword '" + k + "'", error);
    }
  }
  // The loop ends in the same way at the end of the file and on a read error. Only bad() tells
  // them apart, and without it a source that was cut short could pass as complete.
  if (in.bad()) {
    error->where = Location{path, number};
    error->message = "cannot be read past this line";
    return false;
  }
  // The 'level' line is required even when main is given --level, which replaces the value only
  // after parsing. Both this and the version check report the last line read.
  if (!source->levelGiven) return LineParser(*source, Location{path, number}).Fail("no 'level' line", error);
  // A version written as "" passes HeaderText but counts as missing here.
  if (source->version.empty())
    return LineParser(*source, Location{path, number}).Fail("no 'version' line", error);
  return true;
}

}  // namespace dddc
