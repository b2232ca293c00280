// Printer address texts: the two forms read as the C library's scanf reads
// them (leading white space and a sign taken, text after the last field
// ignored), without its overflow.
#include "psw_address.h"

#include <cctype>

#include "psw_text.h"

namespace {

// Reads "%d" at *cursor (read and advanced): white space, a sign, at least
// one digit. The value saturates just past 255, which is out of range anyway.
bool ScanDecimalField(const char** cursor, std::int32_t* value) {
  const char* p = *cursor;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  std::int32_t number = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
    if (number <= 255) number = number * 10 + (*p - '0');
  *value = negative ? -number : number;
  *cursor = p;
  return true;
}

// Reads "%2x" at *cursor: white space, then at most two characters of a sign
// and hexadecimal digits, at least one digit.
bool ScanHexByteField(const char** cursor, std::int32_t* value) {
  const char* p = *cursor;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  int width = 2;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p++ == '-';
    --width;
  }
  std::int32_t number = 0;
  int digits = 0;
  for (; digits < width && std::isxdigit(static_cast<unsigned char>(*p)); ++digits, ++p) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    number = number * 16 + (c >= 'a' ? c - 'a' + 10 : c - '0');
  }
  if (digits == 0) return false;
  *value = negative ? -number : number;
  *cursor = p;
  return true;
}

bool InByteRange(std::int32_t value) { return value >= 0 && value <= 255; }

// The dotted form: 1 all four fields in range, 0 not the form, -1 a field out
// of range.
int ScanDotted(const char* text) {
  const char* p = text;
  bool inRange = true;
  for (int field = 0; field < 4; ++field) {
    if (field > 0 && *p++ != '.') return 0;
    std::int32_t value = 0;
    if (!ScanDecimalField(&p, &value)) return 0;
    inRange = inRange && InByteRange(value);
  }
  return inRange ? 1 : -1;
}

bool ScanIpx(const char* text) {
  const char* p = text;
  for (int field = 0; field < 10; ++field) {
    if (field == 4 && *p++ != ':') return false;
    std::int32_t value = 0;
    if (!ScanHexByteField(&p, &value) || !InByteRange(value)) return false;
  }
  return true;
}

}  // namespace

EPswAddressForm PSW_AddressForm(const char* text) {
  if (text == nullptr) return EPswAddressForm::kNone;
  const int dotted = ScanDotted(text);
  if (dotted == 1) return EPswAddressForm::kIp;
  if (dotted == -1) return EPswAddressForm::kOutOfRange;
  return ScanIpx(text) ? EPswAddressForm::kIpx : EPswAddressForm::kNone;
}

NPmcResult::ECode PSW_CheckAddress(const char* text, std::int32_t protocol) {
  if (text == nullptr || psw_text::BoundedLength(text, kPswAddressLimit + 1) > kPswAddressLimit)
    return NPmcResult::kInvalidArgument;
  const EPswAddressForm form = PSW_AddressForm(text);
  if (form == EPswAddressForm::kIp && protocol == kPswProtocolIp) return NPmcResult::kSuccess;
  if (form == EPswAddressForm::kIpx && protocol == kPswProtocolIpx) return NPmcResult::kSuccess;
  return NPmcResult::kInvalidArgument;
}
