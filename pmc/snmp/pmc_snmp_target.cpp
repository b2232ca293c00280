// CPmcSnmpCTarget.
#include "snmp/pmc_snmp_target.h"

#include <cstring>

#include "net/pmc_sockets.h"
#include "snmp/pmc_snmp_parts.h"

using NPmcResult::ECode;

// Keeps the settings for reaching one SNMP agent and owns private copies of the address and the
// community text. Both setters make the new copy before they drop the old one, so a failure leaves
// the target as it was; copy builds on them. copy and equals first ask the other target for its
// community interface through query and refuse one that has none. The destructor releases the
// address by setting it to null, then frees the community.
CPmcSnmpCTarget::~CPmcSnmpCTarget() {
  set_address(nullptr);
  pmc_memory::Free(m_community);
}

ECode CPmcSnmpCTarget::accept(IPmcSnmpTargetVisitor* visitor) {
  if (visitor == nullptr) return NPmcResult::kInvalidArgument;
  return visitor->visit_community_target(this);
}

void CPmcSnmpCTarget::destroy() {
  delete this;
}

// Drops the community only; the address, version, time-out, retries and size stay.
void CPmcSnmpCTarget::clear() {
  pmc_memory::Free(m_community);
  m_community = nullptr;
}

IPmcSnmpTarget* CPmcSnmpCTarget::clone(ECode* result) {
  return pmc_clone_by_copy<CPmcSnmpCTarget, IPmcSnmpTarget>(static_cast<const IPmcSnmpTarget*>(this), result);
}

// A failed address clone changes nothing, but when the community copy fails the address and the
// numbers are already replaced.
ECode CPmcSnmpCTarget::copy(const IPmcSnmpTarget* other) {
  if (other == nullptr) return NPmcResult::kInvalidArgument;
  auto* source = const_cast<IPmcSnmpTarget*>(other);
  void* part = nullptr;
  source->query(NPmcTargetKind::kCommunity, &part);
  if (part == nullptr) return NPmcResult::kInvalidArgument;
  // Copying a target onto itself skips the address clone; its community still passes through
  // set_community, which duplicates the text before freeing it.
  if (source != this) {
    const ECode code = set_address(source->get_address());
    if (code != NPmcResult::kSuccess) return code;
  }
  m_version = source->get_version();
  m_timeout = source->get_timeout();
  m_retries = source->get_retries();
  m_maxSize = source->get_max_size();
  // A target without a community copies as one without.
  return set_community(static_cast<IPmcSnmpCTarget*>(part)->get_community());
}

// Compares communities alone: two targets with different addresses or versions are equal when
// their texts match, case included.
bool CPmcSnmpCTarget::equals(IPmcSnmpTarget* other) {
  if (other == nullptr) return false;
  void* part = nullptr;
  other->query(NPmcTargetKind::kCommunity, &part);
  if (part == nullptr) return false;
  const char* theirs = static_cast<IPmcSnmpCTarget*>(part)->get_community();
  // With a null on either side the two are equal only when both are null.
  if (m_community == nullptr || theirs == nullptr) return m_community == theirs;
  return std::strcmp(m_community, theirs) == 0;
}

std::int32_t CPmcSnmpCTarget::get_type() {
  return NPmcTargetKind::kCommunityBased;
}

// An unknown kind is reported by a null *out alone. The caller must cast the result back to the
// very interface stored here, since a void pointer carries no type.
void CPmcSnmpCTarget::query(std::int32_t kind, void** out) {
  if (out == nullptr) return;
  switch (kind) {
    case NPmcTargetKind::kTarget:
    case NPmcTargetKind::kTargetPart:
      *out = static_cast<IPmcSnmpTarget*>(this);
      return;
    case NPmcTargetKind::kCommunityTarget:
    case NPmcTargetKind::kCommunity:
      *out = static_cast<IPmcSnmpCTarget*>(this);
      return;
    default:
      *out = nullptr;
  }
}

void CPmcSnmpCTarget::set_version(std::int32_t version) {
  m_version = version;
}

void CPmcSnmpCTarget::set_timeout(std::int32_t ms) {
  m_timeout = ms;
}

void CPmcSnmpCTarget::set_retries(std::int32_t retries) {
  m_retries = retries;
}

void CPmcSnmpCTarget::set_max_size(std::uint32_t size) {
  m_maxSize = size;
}

std::int32_t CPmcSnmpCTarget::get_version() const {
  return m_version;
}

std::int32_t CPmcSnmpCTarget::get_timeout() const {
  return m_timeout;
}

std::int32_t CPmcSnmpCTarget::get_retries() const {
  return m_retries;
}

std::uint32_t CPmcSnmpCTarget::get_max_size() const {
  return m_maxSize;
}

// Null removes the address. The clone comes before the destroy, so the target's current address
// may be passed in.
ECode CPmcSnmpCTarget::set_address(IPmcNetworkAddress* address) {
  IPmcNetworkAddress* copy = nullptr;
  if (address != nullptr) {
    const ECode code = address->clone(&copy);
    if (code != NPmcResult::kSuccess) return code;
  }
  if (m_address != nullptr) m_address->destroy();
  m_address = copy;
  return NPmcResult::kSuccess;
}

// The target keeps ownership; the pointer ends with the next successful set_address.
IPmcNetworkAddress* CPmcSnmpCTarget::get_address() const {
  return m_address;
}

ECode CPmcSnmpCTarget::set_community(const char* community) {
  char* copy = nullptr;
  if (community != nullptr) {
    // The terminator is counted: a text of 6 characters takes 7 bytes.
    const std::size_t size = std::strlen(community) + 1;
    copy = static_cast<char*>(pmc_memory::Allocate(size));
    if (copy == nullptr) return NPmcResult::kOutOfMemory;
    std::memcpy(copy, community, size);
  }
  pmc_memory::Free(m_community);
  m_community = copy;
  return NPmcResult::kSuccess;
}

const char* CPmcSnmpCTarget::get_community() const {
  return m_community;
}
