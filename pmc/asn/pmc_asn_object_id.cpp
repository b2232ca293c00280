// CPmcAsnObjectID: every operation works on the dotted text; the number of
// sub-identifiers is cached and kept up to date by the operations that know it.
// A decoded identifier answers its length, elements and first number from its
// numbers and makes its text only when an operation needs it.
#include "asn/pmc_asn_object_id.h"

#include <cstring>
#include <functional>
#include <new>

#include "asn/pmc_asn_factories.h"
#include "asn/pmc_asn_number_text.h"
#include "base/pmc_locks.h"
#include "base/pmc_memory.h"

using NPmcResult::ECode;

namespace {

std::uint32_t TextLength(const char* text) {
  return static_cast<std::uint32_t>(std::strlen(text));
}

// Sub-identifiers of a text: none for the empty text, else one more than its dots.
std::uint32_t CountSubids(const char* text, std::uint32_t length) {
  if (length == 0) return 0;
  std::uint32_t dots = 0;
  for (std::uint32_t i = 0; i < length; ++i) dots += text[i] == '.' ? 1 : 0;
  return dots + 1;
}

// The text order of two identifiers (see compare_text); the texts need no
// terminator.
std::int32_t CompareTexts(const char* mine, std::uint32_t myLength, const char* given,
                          std::uint32_t givenLength) {
  std::uint32_t i = 0;
  for (; i < myLength && i < givenLength; ++i) {
    const auto a = static_cast<signed char>(mine[i]);
    const auto b = static_cast<signed char>(given[i]);
    if (a != b) return a > b ? 4 : 3;
  }
  if (myLength == givenLength) return 0;
  if (i == myLength) return given[i] == '.' ? 1 : 3;
  return mine[i] == '.' ? 2 : 4;
}

// The text of an identifier through its IPmcAsnValue (text and length
// written): kSuccess, or the failure of a text that could not be made.
ECode TextOf(IPmcAsnValue* value, const char** text, std::uint32_t* length) {
  *length = 0;
  ECode code = NPmcResult::kSuccess;
  const std::uint8_t* bytes = value->get_bytes(length, &code);
  if (bytes == nullptr) {
    *length = 0;
    *text = "";
    return code == NPmcResult::kOutOfMemory ? code : NPmcResult::kSuccess;
  }
  *text = reinterpret_cast<const char*>(bytes);
  return NPmcResult::kSuccess;
}

// Hands out fresh (null: kOutOfMemory) once fill has filled it; when fill
// fails, fresh is destroyed and null returned with fill's code.
template <typename Object, typename Fill>
Object* FilledFresh(Object* fresh, ECode* result, Fill fill) {
  if (fresh == nullptr) {
    pmc_report(result, NPmcResult::kOutOfMemory);
    return nullptr;
  }
  const ECode code = fill(fresh);
  pmc_report(result, code);
  if (code != NPmcResult::kSuccess) {
    fresh->destroy();
    return nullptr;
  }
  return fresh;
}

// The locks under which identifiers fill one form from the other, picked by
// the object's address: the fill happens once per object, so a few locks
// shared by all of them keep unrelated threads apart well enough.
CPmcCriticalSection& OidFillLock(const void* object) {
  static CPmcCriticalSection locks[16];
  const auto address = reinterpret_cast<std::uintptr_t>(object);
  return locks[(address >> 6) % 16];
}

// Identifiers of up to this many sub-identifiers make their text on the stack
// before it is copied into the string.
constexpr std::uint32_t kStackOidNumbers = 40;

}  // namespace

// ---- the two forms ----

ECode CPmcAsnObjectID::fill_text() {
  if (!text_pending()) return NPmcResult::kSuccess;
  CPmcLockGuard guard(OidFillLock(this));
  if (!text_pending()) return NPmcResult::kSuccess;
  const std::uint32_t count = m_numbers.count();
  char stackText[NPmcNumberText::dotted_room(kStackOidNumbers)];
  char* text = stackText;
  if (count > kStackOidNumbers) {
    text = static_cast<char*>(pmc_memory::Allocate(NPmcNumberText::dotted_room(count)));
    if (text == nullptr) return NPmcResult::kOutOfMemory;
  }
  const std::uint32_t length = NPmcNumberText::format_dotted(m_numbers.values(), count, text);
  m_text.assign(text, length);
  if (text != stackText) pmc_memory::Free(text);
  // The string drops its content when it cannot grow.
  if (m_text.length() != length) return NPmcResult::kOutOfMemory;
  m_filled.fetch_or(kTextFilled, std::memory_order_release);
  return NPmcResult::kSuccess;
}

void CPmcAsnObjectID::text_only() {
  m_filled.store(kTextFilled, std::memory_order_release);
}

const CPmcOidNumbers* CPmcAsnObjectID::numbers() {
  if ((m_filled.load(std::memory_order_acquire) & kNumbersFilled) != 0) return &m_numbers;
  CPmcLockGuard guard(OidFillLock(this));
  if ((m_filled.load(std::memory_order_acquire) & kNumbersFilled) != 0) return &m_numbers;
  if (!m_numbers.fill(m_text.c_str(), m_text.length())) return nullptr;
  m_filled.fetch_or(kNumbersFilled, std::memory_order_release);
  return &m_numbers;
}

void CPmcAsnObjectID::numbers_filled(std::uint32_t count) {
  m_numbers.filled(count);
  // No numbers are the empty text, which is there already.
  if (count == 0) return;
  m_count = static_cast<std::int32_t>(count);
  m_filled.store(kNumbersFilled, std::memory_order_release);
}

// ---- IPmcAsnValue ----

ECode CPmcAsnObjectID::copy_data(IPmcAsnValue* source) {
  void* view = nullptr;
  source->get_interface(NPmcAsnInterface::kObjectId, &view);
  if (view == nullptr) return NPmcResult::kInvalidArgument;
  void* own = nullptr;
  source->get_interface(NPmcAsnInterface::kObjectIdClass, &own);
  const auto* decoded = static_cast<const CPmcAsnObjectID*>(own);
  if (decoded != nullptr && decoded != this && decoded->text_pending()) {
    // A copy of a decoded identifier takes its numbers; its text waits too.
    const CPmcOidNumbers& from = decoded->m_numbers;
    return fill_numbers(from.count(), [&from](std::uint32_t* room, std::uint32_t* count) {
      std::memcpy(room, from.values(), static_cast<std::size_t>(from.count()) * sizeof(std::uint32_t));
      *count = from.count();
      return NPmcResult::kSuccess;
    });
  }
  const char* text = nullptr;
  std::uint32_t length = 0;
  const ECode code = TextOf(static_cast<IPmcAsnObjectID*>(view), &text, &length);
  if (code != NPmcResult::kSuccess) return code;
  return replace_text(text, length);
}

void CPmcAsnObjectID::clear_data() {
  // A known count of 0 is the empty text, and a text still to be made is
  // empty so far: nothing to let go of then.
  if (m_count != 0 && !text_pending()) m_text.assign("", 0);
  m_count = 0;
  text_only();
}

bool CPmcAsnObjectID::equal_data(IPmcAsnValue* other) {
  const char* text = nullptr;
  std::uint32_t length = 0;
  if (fill_text() != NPmcResult::kSuccess || TextOf(other, &text, &length) != NPmcResult::kSuccess) return false;
  return length == m_text.length() && std::memcmp(text, m_text.c_str(), length) == 0;
}

IPmcAsnObjectID* CPmcAsnObjectID::get_object_id() {
  return this;
}

void CPmcAsnObjectID::get_interface(std::uint32_t id, void** out) {
  if (out == nullptr) return;
  if (id == NPmcAsnInterface::kObjectIdShort || id == NPmcAsnInterface::kObjectId) {
    *out = static_cast<IPmcAsnObjectID*>(this);
    return;
  }
  if (id == NPmcAsnInterface::kObjectIdClass) {
    *out = this;
    return;
  }
  CPmcAsnValue::get_interface(id, out);
}

bool CPmcAsnObjectID::is_valid() {
  // Numbers always print as valid text.
  if (text_pending()) return true;
  const char* text = m_text.c_str();
  const std::uint32_t length = m_text.length();
  std::uint32_t i = 0;
  while (i < length) {
    // One group: a lone 0, or digits that do not start with 0.
    if (text[i] < '0' || text[i] > '9') return false;
    if (text[i] == '0') {
      ++i;
    } else {
      while (i < length && text[i] >= '0' && text[i] <= '9') ++i;
    }
    if (i == length) return true;
    if (text[i] != '.' || i + 1 == length) return false;
    ++i;
  }
  return true;
}

std::uint32_t CPmcAsnObjectID::get_ulong(ECode* result) {
  pmc_report(result, NPmcResult::kSuccess);
  if (text_pending()) return m_numbers.values()[0];
  return NPmcNumberText::parse_wrapping(m_text.c_str());
}

ECode CPmcAsnObjectID::write_text(IPmcTextBuffer* buffer) {
  if (buffer == nullptr) return NPmcResult::kInvalidArgument;
  const ECode code = fill_text();
  if (code != NPmcResult::kSuccess) return code;
  return buffer->assign(m_text.c_str(), m_text.length());
}

const std::uint8_t* CPmcAsnObjectID::get_bytes(std::uint32_t* length, ECode* result) {
  if (length == nullptr) {
    pmc_report(result, NPmcResult::kInvalidArgument);
    return nullptr;
  }
  const ECode code = fill_text();
  if (code != NPmcResult::kSuccess) {
    *length = 0;
    pmc_report(result, code);
    return nullptr;
  }
  *length = m_text.length();
  pmc_report(result, NPmcResult::kSuccess);
  return reinterpret_cast<const std::uint8_t*>(m_text.c_str());
}

ECode CPmcAsnObjectID::set_ulong(std::uint32_t value) {
  char text[NPmcNumberText::kMaxText];
  const std::uint32_t length = NPmcNumberText::format(value, false, text);
  const ECode code = replace_text(text, length);
  if (code == NPmcResult::kSuccess) m_count = 1;
  return code;
}

ECode CPmcAsnObjectID::set_text(const char* text) {
  if (text == nullptr) return replace_text("", 0);
  return replace_text(text, TextLength(text));
}

ECode CPmcAsnObjectID::set_bytes(const std::uint8_t* bytes, std::uint32_t length) {
  if (bytes == nullptr) return NPmcResult::kInvalidArgument;
  return replace_text(reinterpret_cast<const char*>(bytes), length);
}

std::uint32_t CPmcAsnObjectID::get_length() {
  if (m_count < 0) m_count = static_cast<std::int32_t>(CountSubids(m_text.c_str(), m_text.length()));
  return static_cast<std::uint32_t>(m_count);
}

std::uint32_t CPmcAsnObjectID::get_index_length(std::int32_t implied) {
  return implied != 0 ? get_length() : get_length() + 1;
}

std::uint32_t CPmcAsnObjectID::get_element(std::uint32_t index, ECode* result) {
  if (text_pending()) {
    // A decoded identifier has at least one number and knows its count.
    if (index >= m_numbers.count()) {
      pmc_report(result, NPmcResult::kNoResult);
      return 0xFFFFFFFFu;
    }
    pmc_report(result, NPmcResult::kSuccess);
    return m_numbers.values()[index];
  }
  if (m_text.empty()) {
    pmc_report(result, NPmcResult::kNotInitialized);
    return 0xFFFFFFFFu;
  }
  if (index >= get_length()) {
    pmc_report(result, NPmcResult::kNoResult);
    return 0xFFFFFFFFu;
  }
  pmc_report(result, NPmcResult::kSuccess);
  return NPmcNumberText::parse_wrapping(m_text.c_str() + offset_of(index));
}

ECode CPmcAsnObjectID::append_to_index(IPmcAsnObjectID* target, std::int32_t implied) {
  if (target == nullptr) return NPmcResult::kInvalidArgument;
  if (implied == 0) {
    const ECode code = target->append_subid(get_length());
    if (code != NPmcResult::kSuccess) return code;
  }
  return target->append(this);
}

ECode CPmcAsnObjectID::set_as_index(IPmcAsnObjectID* target, std::int32_t implied) {
  return replace_with_index(target, implied);
}

ECode CPmcAsnObjectID::set_from_index(IPmcAsnObjectID* source, std::int32_t implied, std::int32_t count) {
  if (source == nullptr) return NPmcResult::kInvalidArgument;
  clear();
  std::uint32_t take = 0;
  std::uint32_t first = 0;
  if (implied != 0) {
    take = count == -1 ? source->get_length() : static_cast<std::uint32_t>(count);
  } else {
    ECode code = NPmcResult::kSuccess;
    take = source->get_element(0, &code);
    if (code != NPmcResult::kSuccess) return code;
    // In 64 bits: a leading 4294967295 must not wrap to "holds 0 elements".
    if (static_cast<std::uint64_t>(source->get_length()) < static_cast<std::uint64_t>(take) + 1) {
      return NPmcResult::kBadObjectId;
    }
    first = 1;
  }
  for (std::uint32_t i = 0; i < take; ++i) {
    ECode code = NPmcResult::kSuccess;
    const std::uint32_t subid = source->get_element(first + i, &code);
    if (code != NPmcResult::kSuccess) return code;
    code = append_subid(subid);
    if (code != NPmcResult::kSuccess) return code;
  }
  return NPmcResult::kSuccess;
}

// ---- IPmcAsnObjectID ----

IPmcAsnObjectID* CPmcAsnObjectID::clone_object_id(ECode* result) {
  IPmcAsnValue* copy = clone(result);
  return copy == nullptr ? nullptr : copy->get_object_id();
}

std::int32_t CPmcAsnObjectID::compare_text(const char* text, ECode* result) {
  if (text == nullptr) {
    pmc_report(result, NPmcResult::kInvalidArgument);
    return -1;
  }
  const ECode code = fill_text();
  pmc_report(result, code);
  if (code != NPmcResult::kSuccess) return -1;
  return CompareTexts(m_text.c_str(), m_text.length(), text, TextLength(text));
}

std::int32_t CPmcAsnObjectID::compare(IPmcAsnObjectID* other, ECode* result) {
  if (other == nullptr) {
    pmc_report(result, NPmcResult::kInvalidArgument);
    return -1;
  }
  const char* text = nullptr;
  std::uint32_t length = 0;
  ECode code = fill_text();
  if (code == NPmcResult::kSuccess) code = TextOf(other, &text, &length);
  pmc_report(result, code);
  if (code != NPmcResult::kSuccess) return -1;
  return CompareTexts(m_text.c_str(), m_text.length(), text, length);
}

ECode CPmcAsnObjectID::strip_prefix_text(const char* prefix) {
  if (prefix == nullptr) return NPmcResult::kInvalidArgument;
  const ECode code = fill_text();
  if (code != NPmcResult::kSuccess) return code;
  const std::uint32_t length = TextLength(prefix);
  const std::int32_t order = CompareTexts(m_text.c_str(), m_text.length(), prefix, length);
  if (order != 0 && order != 2) return NPmcResult::kInvalidArgument;
  return erase_subids(0, CountSubids(prefix, length));
}

ECode CPmcAsnObjectID::strip_prefix(IPmcAsnObjectID* prefix) {
  if (prefix == nullptr) return NPmcResult::kInvalidArgument;
  const char* text = nullptr;
  std::uint32_t length = 0;
  ECode code = fill_text();
  if (code == NPmcResult::kSuccess) code = TextOf(prefix, &text, &length);
  if (code != NPmcResult::kSuccess) return code;
  const std::int32_t order = CompareTexts(m_text.c_str(), m_text.length(), text, length);
  if (order != 0 && order != 2) return NPmcResult::kInvalidArgument;
  return erase_subids(0, prefix->get_length());
}

ECode CPmcAsnObjectID::append_text(const char* text) {
  if (text == nullptr || *text == 0) return NPmcResult::kSuccess;
  const ECode code = add_text(text, TextLength(text));
  if (code == NPmcResult::kSuccess) m_count = -1;
  return code;
}

ECode CPmcAsnObjectID::append_subid(std::uint32_t value) {
  char text[NPmcNumberText::kMaxText];
  const std::uint32_t length = NPmcNumberText::format(value, false, text);
  const std::int32_t known = m_count;
  const ECode code = add_text(text, length);
  if (code == NPmcResult::kSuccess && known >= 0) m_count = known + 1;
  return code;
}

ECode CPmcAsnObjectID::append(IPmcAsnObjectID* other) {
  if (other == nullptr) return NPmcResult::kInvalidArgument;
  const std::uint32_t added = other->get_length();
  if (added == 0) return NPmcResult::kSuccess;
  const char* text = nullptr;
  std::uint32_t length = 0;
  ECode code = TextOf(other, &text, &length);
  if (code != NPmcResult::kSuccess) return code;
  const std::int32_t known = m_count;
  code = add_text(text, length);
  if (code == NPmcResult::kSuccess) m_count = known >= 0 ? known + static_cast<std::int32_t>(added) : -1;
  return code;
}

ECode CPmcAsnObjectID::append_index_text(const char* text, NPmcAsnValue::EAsnType type,
                                         std::int32_t implied) {
  if (text == nullptr) return NPmcResult::kInvalidArgument;
  ECode code = NPmcResult::kSuccess;
  IPmcAsnValue* value = pmc_create_asn_value(type, &code);
  if (value == nullptr) return code;
  code = value->set_text(text);
  if (code == NPmcResult::kSuccess) code = append_index(value, implied);
  value->destroy();
  return code;
}

ECode CPmcAsnObjectID::append_index(IPmcAsnValue* value, std::int32_t implied) {
  if (value == nullptr) return NPmcResult::kInvalidArgument;
  // The value adds its form through append_subid and append, which keep the
  // count up to date one piece at a time.
  return value->append_to_index(this, implied);
}

IPmcAsnObjectID* CPmcAsnObjectID::take_prefix(std::uint32_t count, ECode* result) {
  return FilledFresh(static_cast<IPmcAsnObjectID*>(new (std::nothrow) CPmcAsnObjectID()), result,
                     [&](IPmcAsnObjectID* prefix) { return take_prefix_into(prefix, count); });
}

ECode CPmcAsnObjectID::take_prefix_into(IPmcAsnObjectID* target, std::uint32_t count) {
  if (target == nullptr) return NPmcResult::kInvalidArgument;
  const ECode filled = fill_text();
  if (filled != NPmcResult::kSuccess) return filled;
  const std::uint32_t length = prefix_length(count);
  const CPmcString prefix(m_text.c_str(), length);
  if (prefix.length() != length) return NPmcResult::kOutOfMemory;
  const ECode code = target->set_text(prefix.c_str());
  if (code == NPmcResult::kSuccess) erase_subids(0, count);
  return code;
}

std::uint32_t CPmcAsnObjectID::take_first_subid(ECode* result) {
  ECode code = NPmcResult::kSuccess;
  const std::uint32_t value = get_element(0, &code);
  if (code == NPmcResult::kSuccess) erase_subids(0, 1);
  pmc_report(result, code);
  return value;
}

IPmcTextBuffer* CPmcAsnObjectID::take_prefix_text(std::uint32_t count, ECode* result) {
  return FilledFresh(CPmcTextBuffer::create(), result,
                     [&](IPmcTextBuffer* buffer) { return take_prefix_text_into(buffer, count); });
}

ECode CPmcAsnObjectID::take_prefix_text_into(IPmcTextBuffer* buffer, std::uint32_t count) {
  if (buffer == nullptr) return NPmcResult::kInvalidArgument;
  ECode code = fill_text();
  if (code != NPmcResult::kSuccess) return code;
  code = buffer->assign(m_text.c_str(), prefix_length(count));
  if (code == NPmcResult::kSuccess) erase_subids(0, count);
  return code;
}

IPmcAsnValue* CPmcAsnObjectID::take_index(NPmcAsnValue::EAsnType type, ECode* result, std::int32_t implied,
                                          std::int32_t count) {
  return pmc_create_filled_asn_value(
      type, result, [&](IPmcAsnValue* value) { return take_index_into(value, implied, count); });
}

ECode CPmcAsnObjectID::take_index_into(IPmcAsnValue* value, std::int32_t implied, std::int32_t count) {
  if (value == nullptr) return NPmcResult::kInvalidArgument;
  const ECode code = value->set_from_index(this, implied, count);
  if (code != NPmcResult::kSuccess) return code;
  const std::uint32_t taken =
      implied != 0 && count != -1 ? static_cast<std::uint32_t>(count) : value->get_index_length(implied);
  // An index form of no sub-identifiers (an empty implied string) leaves
  // nothing to remove, also from an empty identifier.
  if (taken == 0) return NPmcResult::kSuccess;
  return erase_subids(0, taken);
}

ECode CPmcAsnObjectID::erase_subids(std::uint32_t start, std::uint32_t count) {
  const ECode filled = fill_text();
  if (filled != NPmcResult::kSuccess) return filled;
  const std::uint32_t from = offset_of(start);
  if (from == CPmcString::npos) return NPmcResult::kInvalidArgument;
  text_only();
  const std::uint32_t total = get_length();
  // In 64 bits, so that a count near 0xFFFFFFFF reaches the end instead of wrapping.
  const std::uint64_t end = static_cast<std::uint64_t>(start) + count;
  if (count == 0xFFFFFFFFu || end >= total) {
    // The tail, with the dot in front of it.
    m_text.erase(start == 0 ? 0 : from - 1, CPmcString::npos);
    m_count = static_cast<std::int32_t>(start);
  } else if (count > 0) {
    const std::uint32_t next = offset_of(start + count);
    if (start == 0) {
      // The leading sub-identifiers with the dot behind the last of them.
      m_text.erase(0, next);
    } else {
      m_text.erase(from - 1, next - from);
    }
    m_count = static_cast<std::int32_t>(total - count);
  }
  // Unchecked text may hold empty sub-identifiers; one left alone prints as
  // nothing, and nothing counts as none.
  if (m_text.empty()) m_count = 0;
  return NPmcResult::kSuccess;
}

IPmcAsnValue* CPmcAsnObjectID::get_index(NPmcAsnValue::EAsnType type, ECode* result, std::int32_t implied) {
  return pmc_create_filled_asn_value(type, result,
                                     [&](IPmcAsnValue* value) { return get_index_into(value, implied); });
}

ECode CPmcAsnObjectID::get_index_into(IPmcAsnValue* value, std::int32_t implied) {
  if (value == nullptr) return NPmcResult::kInvalidArgument;
  return value->set_from_index(this, implied, -1);
}

ECode CPmcAsnObjectID::assign_index(IPmcAsnValue* value, std::int32_t implied) {
  if (value == nullptr) return NPmcResult::kInvalidArgument;
  return value->set_as_index(this, implied);
}

// ---- text helpers ----

std::uint32_t CPmcAsnObjectID::offset_of(std::uint32_t n) const {
  const std::uint32_t length = m_text.length();
  if (length == 0) return CPmcString::npos;
  if (n == 0) return 0;
  const char* text = m_text.c_str();
  std::uint32_t dots = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    if (text[i] == '.' && ++dots == n) return i + 1;
  }
  return CPmcString::npos;
}

std::uint32_t CPmcAsnObjectID::prefix_length(std::uint32_t n) {
  if (n == 0) return 0;
  if (n >= get_length()) return m_text.length();
  return offset_of(n) - 1;
}

ECode CPmcAsnObjectID::replace_text(const char* text, std::uint32_t length) {
  text_only();
  // Text inside the stored text is copied first: the string lets go of its
  // buffer when it has to grow.
  const char* stored = m_text.c_str();
  if (std::greater_equal<const char*>()(text, stored) && std::less_equal<const char*>()(text, stored + m_text.length())) {
    const CPmcString copy(text, length);
    if (copy.length() != length) return NPmcResult::kOutOfMemory;
    m_text.assign(copy);
  } else {
    m_text.assign(text, length);
  }
  m_count = -1;
  if (m_text.length() != length) {
    // The string drops its content when it cannot grow.
    m_count = 0;
    return NPmcResult::kOutOfMemory;
  }
  return NPmcResult::kSuccess;
}

ECode CPmcAsnObjectID::add_text(const char* text, std::uint32_t length) {
  const ECode filled = fill_text();
  if (filled != NPmcResult::kSuccess) return filled;
  text_only();
  // Built apart first: text may lie inside the stored text (an identifier
  // appended to itself).
  const std::uint32_t dot = m_text.empty() ? 0 : 1;
  CPmcString piece;
  if (dot != 0) piece.append('.');
  piece.append(text, length);
  const std::uint64_t expected = static_cast<std::uint64_t>(m_text.length()) + dot + length;
  if (piece.length() != static_cast<std::uint64_t>(dot) + length || expected > 0xFFFFFFFEu) {
    return NPmcResult::kOutOfMemory;
  }
  m_text.append(piece);
  if (m_text.length() != expected) {
    m_count = 0;
    return NPmcResult::kOutOfMemory;
  }
  return NPmcResult::kSuccess;
}
