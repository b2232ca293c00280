// The form file reader: a PCL XL token walk over a file read in 4,096-byte
// blocks, bounded by the file's own size.
#include "form/form_file.h"

#include <cstring>

#include "device_record.h"
#include "le_bytes.h"
#include "output/output_channel.h"

namespace {

constexpr DWORD kFormBlockBytes = 4096;
// The most bytes a token head is examined at once: a 32-byte comment with its
// length value and attribute.
constexpr DWORD kFormLookahead = 64;
// Comments this long or shorter are read for the form's facts.
constexpr DWORD kFormCommentMax = 32;
constexpr DWORD kFormFactMax = 65535;
constexpr ULONGLONG kFormLargestSize = 0xFFFFFFFFull;

// Token classes by first byte.
constexpr BYTE kFormOperatorFirst = 0x41;
constexpr BYTE kFormOperatorLast = 0xB9;
constexpr BYTE kFormOperatorEscape = 0xFF;
constexpr BYTE kFormHeaderFirst = 0x27;
constexpr BYTE kFormHeaderLast = 0x29;
constexpr BYTE kFormSingleFirst = 0xC0;
constexpr BYTE kFormArrayFirst = 0xC8;
constexpr BYTE kFormArrayLast = 0xCD;
constexpr BYTE kFormPairFirst = 0xD0;
constexpr BYTE kFormBoxFirst = 0xE0;
constexpr BYTE kFormTypeSpan = 5;  // each value class runs over six tags
constexpr BYTE kFormUbyteArray = 0xC8;
constexpr BYTE kFormSint16Pair = 0xD3;
constexpr BYTE kFormReal32Pair = 0xD5;
constexpr BYTE kFormAttribute = 0xF8;
constexpr BYTE kFormDataLong = 0xFA;
constexpr BYTE kFormDataShort = 0xFB;
constexpr BYTE kFormLineFeed = 0x0A;

constexpr BYTE kFormIdPageOrigin = 0x2A;
constexpr BYTE kFormIdPageScale = 0x2B;
constexpr BYTE kFormIdCommentData = 0x81;

// Bytes of one element of the value or array whose tag ends in `low` (0-5):
// ubyte 1; uint16 and sint16 2; uint32, sint32 and real32 4.
DWORD FormElementBytes(BYTE low) {
  static constexpr DWORD kBytes[6] = {1, 2, 4, 2, 4, 4};
  return kBytes[low];
}

// The form file as it is read: a window of the current block with a few
// bytes of the previous one kept in front of it. Consumed bytes go to the
// output channel (when there is one) in runs, as they stand in the window,
// so a value rewritten in place goes out rewritten.
class FormFileWindow {
 public:
  FormFileWindow(HANDLE file, OutputChannel* out) : file_(file), out_(out) {}

  bool Failed() const { return failed_; }
  ULONGLONG BytesRead() const { return read_; }
  BYTE* Here() { return window_ + at_; }
  void Skip(DWORD count) { at_ += count; }

  // `count` (at most kFormLookahead) bytes from Here() in the window; false
  // when the file ends before them or a read or write fails.
  bool Ensure(DWORD count) {
    while (len_ - at_ < count) {
      if (!Refill()) return false;
    }
    return true;
  }

  // True at the file's end with every byte consumed; false while bytes remain
  // (or after a failure, which Failed() tells).
  bool AtEnd() {
    if (at_ < len_) return false;
    return !Refill() && !failed_;
  }

  // Passes `count` bytes on as they are; false when the file ends first.
  bool Pass(ULONGLONG count) {
    while (count > 0) {
      if (at_ == len_ && !Refill()) return false;
      const DWORD available = len_ - at_;
      const DWORD step = count < available ? static_cast<DWORD>(count) : available;
      at_ += step;
      count -= step;
    }
    return true;
  }

  // Passes on a text line up to and with its LF; false when no LF comes.
  bool PassLine() {
    for (;;) {
      if (at_ == len_ && !Refill()) return false;
      const void* lf = std::memchr(window_ + at_, kFormLineFeed, len_ - at_);
      if (lf != nullptr) {
        at_ = static_cast<DWORD>(static_cast<const BYTE*>(lf) - window_) + 1;
        return true;
      }
      at_ = len_;
    }
  }

  // Hands the consumed bytes not yet written to the output.
  bool Flush() {
    if (out_ != nullptr && at_ > written_) {
      const DWORD length = at_ - written_;
      if (OUT_Write(out_, length, window_ + written_) != static_cast<INT>(length)) failed_ = true;
    }
    written_ = at_;
    return !failed_;
  }

 private:
  // Writes what was consumed, keeps the unconsumed tail and reads the next block.
  bool Refill() {
    if (eof_ || failed_ || !Flush()) return false;
    const DWORD keep = len_ - at_;
    std::memmove(window_, window_ + at_, keep);
    at_ = 0;
    written_ = 0;
    len_ = keep;
    DWORD got = 0;
    if (!ReadFile(file_, window_ + len_, kFormBlockBytes, &got, nullptr) || got > kFormBlockBytes) {
      failed_ = true;
      return false;
    }
    if (got == 0) {
      eof_ = true;
      return false;
    }
    len_ += got;
    read_ += got;
    return true;
  }

  HANDLE file_;
  OutputChannel* out_;
  BYTE window_[kFormBlockBytes + kFormLookahead];
  DWORD at_ = 0;       // next byte to examine
  DWORD len_ = 0;      // bytes in the window
  DWORD written_ = 0;  // first consumed byte not yet written
  ULONGLONG read_ = 0;
  bool eof_ = false;
  bool failed_ = false;
};

// The number after a fact's prefix: plain decimal digits up to 65,535, else 0.
DWORD FormFactNumber(const BYTE* text, DWORD length) {
  if (length == 0) return 0;
  DWORD value = 0;
  for (DWORD i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + static_cast<DWORD>(text[i] - '0');
    if (value > kFormFactMax) return 0;
  }
  return value;
}

// A short comment's text: the form's facts when it names one.
void FormReadComment(const BYTE* text, DWORD length, FormFacts* facts) {
  struct Fact {
    const char* prefix;
    DWORD FormFacts::*field;
  };
  static constexpr Fact kFacts[] = {{"FormResoX=", &FormFacts::resolutionX},
                                    {"FormResoY=", &FormFacts::resolutionY},
                                    {"ColorMode=", &FormFacts::colorMode}};
  for (const Fact& fact : kFacts) {
    const DWORD prefix = static_cast<DWORD>(std::strlen(fact.prefix));
    if (length >= prefix && std::memcmp(text, fact.prefix, prefix) == 0) {
      facts->*fact.field = FormFactNumber(text + prefix, length - prefix);
      return;
    }
  }
}

SHORT FormSaturate16(INT value) {
  if (value > 32767) return 32767;
  if (value < -32768) return -32768;
  return static_cast<SHORT>(value);
}

// A PageOrigin's two sint16 numbers at `p`, brought to the target resolution.
void FormScaleOrigin(BYTE* p, const FormFacts& facts, DWORD targetX, DWORD targetY) {
  const DWORD from[2] = {facts.resolutionX, facts.resolutionY};
  const DWORD to[2] = {targetX, targetY};
  for (int axis = 0; axis < 2; ++axis) {
    if (from[axis] == 0 || to[axis] == 0) continue;
    BYTE* value = p + 2 * axis;
    const SHORT old = static_cast<SHORT>(LE_ReadWord(value));
    const INT scaled = MulDiv(old, static_cast<INT>(to[axis]), static_cast<INT>(from[axis]));
    LE_WriteWord(value, static_cast<WORD>(FormSaturate16(scaled)));
  }
}

// A PageScale's two real32 numbers at `p`, brought to the target resolution.
void FormScaleScale(BYTE* p, const FormFacts& facts, DWORD targetX, DWORD targetY) {
  const DWORD from[2] = {facts.resolutionX, facts.resolutionY};
  const DWORD to[2] = {targetX, targetY};
  for (int axis = 0; axis < 2; ++axis) {
    if (from[axis] == 0 || to[axis] == 0) continue;
    BYTE* value = p + 4 * axis;
    DWORD bits = LE_ReadDword(value);
    FLOAT number = 0;
    std::memcpy(&number, &bits, sizeof number);
    number = static_cast<FLOAT>(to[axis]) * number / static_cast<FLOAT>(from[axis]);
    std::memcpy(&bits, &number, sizeof bits);
    LE_WriteDword(value, bits);
  }
}

// A single value of `elements` elements with its attribute; page origins and
// scales rewritten. False when it breaks off or no attribute follows.
bool FormValue(FormFileWindow& in, BYTE tag, DWORD elements, FormFacts* facts, DWORD targetX, DWORD targetY) {
  const DWORD bytes = elements * FormElementBytes(static_cast<BYTE>(tag & 0x0F));
  if (!in.Ensure(1 + bytes + 2)) return false;
  const BYTE* attribute = in.Here() + 1 + bytes;
  if (attribute[0] != kFormAttribute) return false;
  if (attribute[1] == kFormIdPageOrigin && tag == kFormSint16Pair) FormScaleOrigin(in.Here() + 1, *facts, targetX, targetY);
  if (attribute[1] == kFormIdPageScale && tag == kFormReal32Pair) FormScaleScale(in.Here() + 1, *facts, targetX, targetY);
  in.Skip(1 + bytes + 2);
  return true;
}

// An array: its length value, its elements and its attribute; a short
// CommentData is read for the facts. False when it breaks off, the length is
// not an unsigned integer or no attribute follows.
bool FormArray(FormFileWindow& in, BYTE tag, FormFacts* facts) {
  if (!in.Ensure(2)) return false;
  const BYTE lengthTag = in.Here()[1];
  if (lengthTag < kFormSingleFirst || lengthTag > kFormSingleFirst + 2) return false;
  const DWORD lengthBytes = FormElementBytes(static_cast<BYTE>(lengthTag - kFormSingleFirst));
  if (!in.Ensure(2 + lengthBytes)) return false;
  const ULONGLONG count = LE_ReadBytes(in.Here() + 2, lengthBytes);
  in.Skip(2 + lengthBytes);
  const ULONGLONG bytes = count * FormElementBytes(static_cast<BYTE>(tag - kFormArrayFirst));
  if (tag == kFormUbyteArray && bytes <= kFormCommentMax) {
    const DWORD length = static_cast<DWORD>(bytes);
    if (!in.Ensure(length + 2)) return false;
    const BYTE* attribute = in.Here() + length;
    if (attribute[0] != kFormAttribute) return false;
    if (attribute[1] == kFormIdCommentData) FormReadComment(in.Here(), length, facts);
    in.Skip(length + 2);
    return true;
  }
  if (!in.Pass(bytes) || !in.Ensure(2) || in.Here()[0] != kFormAttribute) return false;
  in.Skip(2);
  return true;
}

// One token at the window's position. False when it is unknown or breaks off.
bool FormToken(FormFileWindow& in, FormFacts* facts, DWORD targetX, DWORD targetY) {
  const BYTE tag = in.Here()[0];
  if ((tag >= kFormOperatorFirst && tag <= kFormOperatorLast) || tag == kFormOperatorEscape) {
    in.Skip(1);
    return true;
  }
  if (tag >= kFormHeaderFirst && tag <= kFormHeaderLast) return in.PassLine();
  if (tag == kFormDataShort || tag == kFormDataLong) {
    const DWORD lengthBytes = tag == kFormDataShort ? 1 : 4;
    if (!in.Ensure(1 + lengthBytes)) return false;
    const DWORD length = static_cast<DWORD>(LE_ReadBytes(in.Here() + 1, lengthBytes));
    in.Skip(1 + lengthBytes);
    return in.Pass(length);
  }
  if (tag >= kFormSingleFirst && tag <= kFormSingleFirst + kFormTypeSpan) return FormValue(in, tag, 1, facts, targetX, targetY);
  if (tag >= kFormPairFirst && tag <= kFormPairFirst + kFormTypeSpan) return FormValue(in, tag, 2, facts, targetX, targetY);
  if (tag >= kFormBoxFirst && tag <= kFormBoxFirst + kFormTypeSpan) return FormValue(in, tag, 4, facts, targetX, targetY);
  if (tag >= kFormArrayFirst && tag <= kFormArrayLast) return FormArray(in, tag, facts);
  return false;
}

}  // namespace

INT FORM_ReadFacts(DeviceRecord* pdev, LPCWSTR path, FormFacts* facts, DWORD targetX, DWORD targetY) {
  if (facts == nullptr) return 0;
  std::memset(facts, 0, sizeof *facts);
  if (path == nullptr || path[0] == 0) return 0;
  OutputChannel* out = nullptr;
  if (pdev != nullptr) {
    out = pdev->outputChannel;
    if (out == nullptr) return 0;
  }
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  FormFileWindow in(file, out);
  bool ok = true;
  while (ok && !in.AtEnd()) ok = !in.Failed() && FormToken(in, facts, targetX, targetY);
  if (ok) ok = in.Flush();
  ok = ok && !in.Failed();
  // A form the size field cannot hold is not a form this driver made.
  if (in.BytesRead() > kFormLargestSize) ok = false;
  facts->size = static_cast<DWORD>(in.BytesRead());
  CloseHandle(file);
  return ok ? 1 : 0;
}

INT FORM_ProcessFile(DeviceRecord* pdev, LPCWSTR path, DWORD* size, DWORD* colorMode, DWORD* resolutionX,
                     DWORD* resolutionY, DWORD targetX, DWORD targetY) {
  FormFacts facts{};
  const INT result = FORM_ReadFacts(pdev, path, &facts, targetX, targetY);
  if (size != nullptr) *size = facts.size;
  if (colorMode != nullptr) *colorMode = facts.colorMode;
  if (resolutionX != nullptr) *resolutionX = facts.resolutionX;
  if (resolutionY != nullptr) *resolutionY = facts.resolutionY;
  return result;
}
