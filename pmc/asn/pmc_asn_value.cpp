// CPmcAsnValue: the answers every value class starts from.
#include "asn/pmc_asn_value.h"

#include "asn/pmc_asn_object_id.h"

namespace NPmcAsnValue {

// Supplies the fallback behaviour of the value classes and the shared steps they build on. Plain
// getters and setters answer kNotImplemented, while the buffer variants route through the virtual
// write_text, get_bytes, set_text and set_bytes, so a class that overrides one of those gains the
// matching buffer operation as well. Cloning and index replacement are fixed sequences around
// virtual calls. The type check works on a raw number, so it can be asked before anything is cast
// to EAsnType; 3, for example, is not known.
bool is_known_type(std::uint32_t number) {
  switch (number) {
    case kInteger:
    case kOctetString:
    case kNull:
    case kObjectId:
    case kIpAddress:
    case kCounter32:
    case kGauge32:
    case kTimeTicks:
    case kOpaque:
    case kCounter64:
    case kNoSuchObject:
    case kNoSuchInstance:
    case kEndOfMibView:
    case kIpPortAddress:
    case kIpxAddress:
      return true;
    default:
      return false;
  }
}

}  // namespace NPmcAsnValue

using NPmcResult::ECode;

namespace {

// A new caller-owned buffer filled by fill; null with kOutOfMemory when the
// buffer cannot be made. The buffer is handed out whatever fill answers.
template <typename Fill>
IPmcTextBuffer* FilledBuffer(ECode* result, Fill fill) {
  IPmcTextBuffer* buffer = CPmcTextBuffer::create();
  if (buffer == nullptr) {
    pmc_report(result, NPmcResult::kOutOfMemory);
    return nullptr;
  }
  pmc_report(result, fill(buffer));
  return buffer;
}

}  // namespace

ECode CPmcAsnValue::initialize() {
  return NPmcResult::kSuccess;
}

ECode CPmcAsnValue::accept(IPmcAsnVisitor*) {
  return NPmcResult::kNotImplemented;
}

void CPmcAsnValue::destroy() {
  delete this;
}

IPmcAsnObjectID* CPmcAsnValue::get_object_id() {
  return nullptr;
}

// End of the get_interface chain: an identifier that no derived class took arrives here, and an
// unknown one yields null rather than leaving *out unset. The casts matter because IPmcAsnValue is
// a virtual base and may sit at another address than the CPmcAsnValue part. The caller must cast
// the void pointer back to exactly the type that belongs to the identifier.
void CPmcAsnValue::get_interface(std::uint32_t id, void** out) {
  if (out == nullptr) return;
  if (id == NPmcAsnInterface::kValue) {
    *out = static_cast<IPmcAsnValue*>(this);
  } else if (id == NPmcAsnInterface::kValueBase) {
    *out = this;
  } else {
    *out = nullptr;
  }
}

bool CPmcAsnValue::is_valid() {
  return true;
}

// -1 can also be a real integer, so only the code tells a missing operation from a value.
std::int32_t CPmcAsnValue::get_long(ECode* result) {
  pmc_report(result, NPmcResult::kNotImplemented);
  return -1;
}

std::uint32_t CPmcAsnValue::get_ulong(ECode* result) {
  pmc_report(result, NPmcResult::kNotImplemented);
  return 0xFFFFFFFFu;
}

// A class without its own write_text still hands out a buffer here, empty and with
// kNotImplemented, and the caller has to destroy it.
IPmcTextBuffer* CPmcAsnValue::get_text(ECode* result) {
  return FilledBuffer(result, [this](IPmcTextBuffer* buffer) { return write_text(buffer); });
}

ECode CPmcAsnValue::write_text(IPmcTextBuffer*) {
  return NPmcResult::kNotImplemented;
}

const std::uint8_t* CPmcAsnValue::get_bytes(std::uint32_t*, ECode* result) {
  pmc_report(result, NPmcResult::kNotImplemented);
  return nullptr;
}

IPmcTextBuffer* CPmcAsnValue::get_byte_buffer(ECode* result) {
  return FilledBuffer(result, [this](IPmcTextBuffer* buffer) { return write_bytes(buffer); });
}

ECode CPmcAsnValue::write_bytes(IPmcTextBuffer* buffer) {
  if (buffer == nullptr) return NPmcResult::kInvalidArgument;
  std::uint32_t length = 0;
  ECode code = NPmcResult::kSuccess;
  const std::uint8_t* bytes = get_bytes(&length, &code);
  // Leaving before assign keeps the buffer's former content when the value has no bytes to give.
  if (code != NPmcResult::kSuccess) return code;
  return buffer->assign(reinterpret_cast<const char*>(bytes), length);
}

std::uint16_t CPmcAsnValue::get_port(ECode* result) {
  pmc_report(result, NPmcResult::kNotImplemented);
  return 0xFFFF;
}

std::uint32_t CPmcAsnValue::get_high(ECode* result) {
  pmc_report(result, NPmcResult::kNotImplemented);
  return 0xFFFFFFFFu;
}

std::uint32_t CPmcAsnValue::get_low(ECode* result) {
  pmc_report(result, NPmcResult::kNotImplemented);
  return 0xFFFFFFFFu;
}

ECode CPmcAsnValue::set_long(std::int32_t) {
  return NPmcResult::kNotImplemented;
}

ECode CPmcAsnValue::set_ulong(std::uint32_t) {
  return NPmcResult::kNotImplemented;
}

ECode CPmcAsnValue::set_text(const char*) {
  return NPmcResult::kNotImplemented;
}

ECode CPmcAsnValue::set_text_buffer(IPmcTextBuffer* buffer) {
  if (buffer == nullptr) return NPmcResult::kInvalidArgument;
  // An empty buffer's get_data is null, so set_text overrides receive null for empty text. The
  // buffer's length is not passed on.
  return set_text(buffer->get_data());
}

ECode CPmcAsnValue::set_bytes(const std::uint8_t*, std::uint32_t) {
  return NPmcResult::kNotImplemented;
}

ECode CPmcAsnValue::set_byte_buffer(IPmcTextBuffer* buffer) {
  if (buffer == nullptr) return NPmcResult::kInvalidArgument;
  return set_bytes(reinterpret_cast<const std::uint8_t*>(buffer->get_data()), buffer->get_length());
}

ECode CPmcAsnValue::set_port(std::uint16_t) {
  return NPmcResult::kNotImplemented;
}

ECode CPmcAsnValue::set_high(std::uint32_t) {
  return NPmcResult::kNotImplemented;
}

ECode CPmcAsnValue::set_low(std::uint32_t) {
  return NPmcResult::kNotImplemented;
}

std::uint32_t CPmcAsnValue::get_length() {
  return 0;
}

// The implied flag is ignored here; a class whose index form carries a leading length has to
// override this.
std::uint32_t CPmcAsnValue::get_index_length(std::int32_t) {
  return get_length();
}

std::uint32_t CPmcAsnValue::get_element(std::uint32_t, ECode* result) {
  pmc_report(result, NPmcResult::kNotImplemented);
  return 0xFFFFFFFFu;
}

ECode CPmcAsnValue::append_to_index(IPmcAsnObjectID*, std::int32_t) {
  return NPmcResult::kNotImplemented;
}

ECode CPmcAsnValue::set_as_index(IPmcAsnObjectID*, std::int32_t) {
  return NPmcResult::kNotImplemented;
}

ECode CPmcAsnValue::set_from_index(IPmcAsnObjectID*, std::int32_t, std::int32_t) {
  return NPmcResult::kNotImplemented;
}

IPmcAsnValue* CPmcAsnValue::finish_clone(CPmcAsnValue* fresh, ECode* result) {
  if (fresh == nullptr) {
    pmc_report(result, NPmcResult::kOutOfMemory);
    return nullptr;
  }
  // initialize must come first, because copy_from works on an object whose content is already set
  // up.
  ECode code = fresh->initialize();
  if (code == NPmcResult::kSuccess) code = fresh->copy_from(this);
  if (code != NPmcResult::kSuccess) {
    // The half-made clone has not been handed to anyone yet, so it is released here through
    // destroy, as values must be.
    fresh->destroy();
    pmc_report(result, code);
    return nullptr;
  }
  pmc_report(result, NPmcResult::kSuccess);
  return fresh;
}

bool CPmcAsnValue::same_type(IPmcAsnValue* other) {
  return other != nullptr && other->get_type() == get_type();
}

ECode CPmcAsnValue::replace_with_index(IPmcAsnObjectID* target, std::int32_t implied) {
  if (target == nullptr) return NPmcResult::kInvalidArgument;
  // Emptying comes before appending, so a failed append does not bring the target's old content
  // back.
  target->clear();
  return append_to_index(target, implied);
}
