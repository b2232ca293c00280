// The bounded text formatter of the entry points: a few wsprintf directives
// and resource strings, never writing past the caller's buffer, always
// telling how much the whole text needs.
#include "entry/ui_entry.h"

namespace {

// Appends to a bounded buffer and counts every character offered.
class FormatSink {
 public:
  FormatSink(LPWSTR out, DWORD capacity) : out_(out), capacity_(out != nullptr ? capacity : 0) {}

  void Put(WCHAR c) {
    if (needed_ + 1 < capacity_) out_[needed_] = c;
    ++needed_;
  }
  void Put(LPCWSTR text, int length) {
    for (int i = 0; i < length; ++i) Put(text[i]);
  }
  void Put(LPCWSTR text) {
    for (; *text != 0; ++text) Put(*text);
  }

  // Terminates the buffer; answers the characters written.
  INT Finish() {
    if (capacity_ == 0) return 0;
    const DWORD written = needed_ < capacity_ ? needed_ : capacity_ - 1;
    out_[written] = 0;
    return static_cast<INT>(written);
  }
  DWORD Needed() const { return needed_ + 1; }

 private:
  LPWSTR out_;
  DWORD capacity_;
  DWORD needed_ = 0;
};

// A 32-bit number in base 10 or 16, with a minus sign for a negative signed one.
void PutNumber(FormatSink& sink, UINT value, bool negative, UINT base, bool upper) {
  WCHAR digits[12];
  int count = 0;
  const char* table = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  do {
    digits[count++] = static_cast<WCHAR>(table[value % base]);
    value /= base;
  } while (value != 0);
  if (negative) sink.Put(TEXT('-'));
  while (count > 0) sink.Put(digits[--count]);
}

}  // namespace

INT UIDRV_FormatTextArgs(HMODULE hModule, LPWSTR pszOut, DWORD cchOut, DWORD* pcchNeeded, LPCWSTR pszTemplate,
                         va_list args) {
  FormatSink sink(pszOut, cchOut);
  for (LPCWSTR p = pszTemplate; p != nullptr && *p != 0; ++p) {
    if (*p != TEXT('%') || p[1] == 0) {
      sink.Put(*p);
      continue;
    }
    const WCHAR directive = *++p;
    switch (directive) {
      case TEXT('s'): {
        LPCWSTR text = va_arg(args, LPCWSTR);
        sink.Put(text != nullptr ? text : TEXT("(null)"));
        break;
      }
      case TEXT('c'):
        sink.Put(static_cast<WCHAR>(va_arg(args, int)));
        break;
      case TEXT('d'): {
        const INT value = va_arg(args, INT);
        const UINT magnitude = value < 0 ? 0u - static_cast<UINT>(value) : static_cast<UINT>(value);
        PutNumber(sink, magnitude, value < 0, 10, false);
        break;
      }
      case TEXT('u'):
        PutNumber(sink, va_arg(args, UINT), false, 10, false);
        break;
      case TEXT('x'):
      case TEXT('X'):
        PutNumber(sink, va_arg(args, UINT), false, 16, directive == TEXT('X'));
        break;
      case TEXT('!'): {
        const UINT id = va_arg(args, UINT);
        // A zero-length buffer asks for the text in the module itself.
        LPCWSTR text = nullptr;
        const int length = hModule != nullptr ? LoadStringW(hModule, id, reinterpret_cast<LPWSTR>(&text), 0) : 0;
        if (length > 0 && text != nullptr) sink.Put(text, length);
        break;
      }
      default:
        sink.Put(TEXT('%'));
        sink.Put(directive);
        break;
    }
  }
  const INT written = sink.Finish();
  if (pcchNeeded != nullptr) *pcchNeeded = sink.Needed();
  return written;
}

INT UIDRV_FormatText(HMODULE hModule, LPWSTR pszOut, DWORD cchOut, DWORD* pcchNeeded, LPCWSTR pszTemplate, ...) {
  va_list args;
  va_start(args, pszTemplate);
  const INT written = UIDRV_FormatTextArgs(hModule, pszOut, cchOut, pcchNeeded, pszTemplate, args);
  va_end(args);
  return written;
}
