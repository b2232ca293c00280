// wsprintfW / wvsprintfW and their narrow forms, with Windows' rules: %s is a
// string of the function's own width and %S of the other; %c and %C alike; the
// h prefix names a narrow and the l or w prefix a wide string or character;
// %ld is 32-bit (Windows long) and %I64d 64-bit; no floating point; the
// result, terminator included, never exceeds 1,024 characters.
#include <windows.h>

#include <cstdarg>
#include <string>

#include "text.h"

namespace platform {
namespace {

// Expands printf-style format strings into text of one character width, for a wide and a narrow
// family of functions that share the same templates. The four exported functions hand their
// argument list to Format, which checks the pointers, has a Formatter build the whole text in a
// string, then cuts it to this limit and copies it out with its terminator. Formatter walks the
// format once from left to right, taking arguments in order as directives need them, and leans on
// ToOwn when an argument has the other width.
constexpr std::size_t kMaxOutput = 1024;  // characters, terminator included

// Maps each character type to the opposite width, so one template body can name the type of an
// argument that needs converting.
template <class Char>
struct Other;
template <>
struct Other<WCHAR> {
  using type = char;
};
template <>
struct Other<char> {
  using type = WCHAR;
};

// Text of the other width in the function's own width.
WideString ToOwn(const char* s, int n, WCHAR*) {
  return AnsiToWide(s, n);
}
std::string ToOwn(const WCHAR* s, int n, char*) {
  return WideToAnsi(s, n);
}

// Counts units up to the NUL or `max`, whichever comes first; a negative `max` means no limit. The
// limit is tested before the unit is read, so with a precision of 2 nothing past s[1] is touched
// and the text needs no terminator.
template <class Char>
std::size_t Length(const Char* s, int max) {
  std::size_t n = 0;
  while ((max < 0 || n < static_cast<std::size_t>(max)) && s[n] != 0) ++n;
  return n;
}

template <class Char>
class Formatter {
 public:
  using String = std::basic_string<Char>;

  // Each pass copies one literal character or handles one directive in the order flags, width,
  // precision, size prefix, type. The result may be longer than the limit; Format trims it.
  String Run(const Char* fmt, va_list args) {
    String out;
    while (*fmt != 0) {
      if (*fmt != '%') {
        out.push_back(*fmt++);
        continue;
      }
      const Char* start = fmt++;
      if (*fmt == '%') {
        out.push_back('%');
        ++fmt;
        continue;
      }
      bool left = false, zero = false, alt = false;
      // Flags may come in any order and repeat. A leading 0 is taken here, so "%08x" gives the
      // zero flag and a width of 8.
      for (;; ++fmt) {
        if (*fmt == '-')
          left = true;
        else if (*fmt == '0')
          zero = true;
        else if (*fmt == '#')
          alt = true;
        else
          break;
      }
      std::size_t width = 0;
      while (*fmt >= '0' && *fmt <= '9') width = width * 10 + static_cast<std::size_t>(*fmt++ - '0');
      // -1 means no precision was given, which differs from 0: "%.s" yields an empty string, "%s"
      // the whole one.
      int precision = -1;
      if (*fmt == '.') {
        ++fmt;
        precision = 0;
        while (*fmt >= '0' && *fmt <= '9') precision = precision * 10 + (*fmt++ - '0');
      }
      // Size prefixes: l and w mean wide text (and 32-bit numbers), h narrow
      // text (and 16-bit numbers), I64 64-bit numbers.
      enum class Size { Default, Narrow, Wide, Long64 } size = Size::Default;
      if (*fmt == 'l' || *fmt == 'w') {
        size = Size::Wide;
        ++fmt;
      } else if (*fmt == 'h') {
        size = Size::Narrow;
        ++fmt;
      } else if (*fmt == 'I' && fmt[1] == '6' && fmt[2] == '4') {
        size = Size::Long64;
        fmt += 3;
      } else if (*fmt == 'I' && fmt[1] == '3' && fmt[2] == '2') {
        // I32 leaves the size at Default, since plain numbers are already read as 32 bits.
        fmt += 3;
      }
      const Char type = *fmt;
      // Stops before the increment below, which would step past the terminator.
      if (type == 0) {
        out.append(start, fmt);  // an unfinished directive is copied as it is
        break;
      }
      ++fmt;
      String field;
      bool numeric = false;
      bool negative = false;
      switch (type) {
        case 'c':
        case 'C': {
          // Characters of either width are promoted to int when passed through the variable
          // arguments.
          const int c = va_arg(args, int);
          bool argOther = type == 'C';
          if (size == Size::Wide) argOther = sizeof(Char) == 1;
          if (size == Size::Narrow) argOther = sizeof(Char) == 2;
          if (argOther) {
            using O = typename Other<Char>::type;
            const O one = static_cast<O>(c);
            field = ToOwn(&one, 1, static_cast<Char*>(nullptr));
          } else {
            field.push_back(static_cast<Char>(c));
          }
          break;
        }
        case 's':
        case 'S': {
          const bool ownWideFn = sizeof(Char) == 2;
          // Which width the argument has: s is the function's own, S the other,
          // and a prefix names the width outright.
          bool argWide = type == 's' ? ownWideFn : !ownWideFn;
          if (size == Size::Wide) argWide = true;
          if (size == Size::Narrow) argWide = false;
          const void* p = va_arg(args, const void*);
          if (p == nullptr) {
            // A null string prints as text, still subject to precision: "%.3s" gives "(nu".
            for (const char* n = "(null)"; *n != 0; ++n) field.push_back(static_cast<Char>(*n));
            if (precision >= 0 && field.size() > static_cast<std::size_t>(precision)) field.resize(precision);
          } else if (argWide == ownWideFn) {
            const auto* s = static_cast<const Char*>(p);
            field.assign(s, Length(s, precision));
          } else {
            using O = typename Other<Char>::type;
            const auto* s = static_cast<const O*>(p);
            // Converted first and cut afterwards, so precision counts characters of the output
            // width.
            field = ToOwn(s, static_cast<int>(Length(s, -1)), static_cast<Char*>(nullptr));
            if (precision >= 0 && field.size() > static_cast<std::size_t>(precision)) field.resize(precision);
          }
          break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'p': {
          numeric = true;
          std::uint64_t magnitude;
          if (type == 'p') {
            magnitude = reinterpret_cast<std::uintptr_t>(va_arg(args, void*));
            // Pads pointers to full width, 16 digits where pointers have 8 bytes.
            if (precision < 0) precision = static_cast<int>(sizeof(void*) * 2);
          } else if (size == Size::Long64) {
            const std::int64_t v = va_arg(args, std::int64_t);
            negative = (type == 'd' || type == 'i') && v < 0;
            // Negating as unsigned keeps the lowest 64-bit value, whose magnitude has no signed
            // counterpart, from overflowing.
            magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
          } else {
            std::uint32_t v = va_arg(args, std::uint32_t);
            // Keeps the low 16 bits, sign-extended for d and i: 0xFFFF prints as -1 with "%hd" and
            // as 65535 with "%hu".
            if (size == Size::Narrow)
              v = (type == 'd' || type == 'i') ? static_cast<std::uint32_t>(static_cast<std::int16_t>(v))
                                               : static_cast<std::uint16_t>(v);
            const auto s = static_cast<std::int32_t>(v);
            negative = (type == 'd' || type == 'i') && s < 0;
            magnitude = negative ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(s)) : v;
          }
          const unsigned base = (type == 'x' || type == 'X' || type == 'p') ? 16 : 10;
          const char* digits = (type == 'x') ? "0123456789abcdef" : "0123456789ABCDEF";
          String body;
          // Digits come out lowest first, so each goes in front. The body runs at least once,
          // which makes 0 print as "0".
          do {
            body.insert(body.begin(), static_cast<Char>(digits[magnitude % base]));
            magnitude /= base;
          } while (magnitude != 0);
          // Precision counts digits without the sign: -42 with "%.5d" becomes "-00042".
          if (precision >= 0 && body.size() < static_cast<std::size_t>(precision)) {
            body.insert(body.begin(), precision - body.size(), static_cast<Char>('0'));
          }
          String prefix;
          if (negative) prefix.push_back('-');
          if (alt && (type == 'x' || type == 'X')) {
            prefix.push_back('0');
            prefix.push_back(static_cast<Char>(type));
          }
          // Zeros go between prefix and digits, so 255 with "%#08x" gives "0x0000ff". A precision
          // or left alignment turns this fill off.
          if (zero && !left && precision < 0 && prefix.size() + body.size() < width) {
            body.insert(body.begin(), width - prefix.size() - body.size(), static_cast<Char>('0'));
          }
          field = prefix + body;
          break;
        }
        // No argument is taken from the list here.
        default:
          // Unknown types print themselves, as on Windows.
          field.push_back(type);
          break;
      }
      // Width only ever widens a field: "%05s" turns "ab" into "000ab", while longer text stays
      // whole.
      if (field.size() < width) {
        // Numbers did their own zero fill above; other fields fill with zeros
        // only when asked and right-aligned.
        const Char fill = zero && !left && !numeric ? '0' : ' ';
        const String pad(width - field.size(), fill);
        field = left ? field + pad : pad + field;
      }
      out += field;
      // Whatever follows would be cut off by Format anyway.
      if (out.size() >= kMaxOutput) break;
    }
    return out;
  }
};

// Returns the length without the terminator, or 0 with the last error set when a pointer is null,
// leaving `out` untouched. No buffer size is passed, so `out` must have room for the result and
// its terminator.
template <class Char>
int Format(Char* out, const Char* fmt, va_list args) {
  if (out == nullptr || fmt == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::basic_string<Char> text = Formatter<Char>().Run(fmt, args);
  if (text.size() > kMaxOutput - 1) text.resize(kMaxOutput - 1);
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = 0;
  return static_cast<int>(text.size());
}

}  // namespace
}  // namespace platform

extern "C" {

int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist) {
  va_list copy;
  // Formatting consumes the list, and where va_list is an array type that would advance the
  // caller's own; the copy leaves `arglist` where it was.
  va_copy(copy, arglist);
  const int n = platform::Format<WCHAR>(lpOut, lpFmt, copy);
  va_end(copy);
  return n;
}

int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) {
  va_list copy;
  va_copy(copy, arglist);
  const int n = platform::Format<char>(lpOut, lpFmt, copy);
  va_end(copy);
  return n;
}

int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) {
  va_list args;
  // This list belongs to the call itself, so it is consumed directly without a copy.
  va_start(args, lpFmt);
  const int n = platform::Format<WCHAR>(lpOut, lpFmt, args);
  va_end(args);
  return n;
}

int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) {
  va_list args;
  va_start(args, lpFmt);
  const int n = platform::Format<char>(lpOut, lpFmt, args);
  va_end(args);
  return n;
}

}  // extern "C"
