// CPmcSnmpCTarget: the one kind of target, community based. Its two
// interfaces, IPmcSnmpTarget and IPmcSnmpCTarget, reach the same object.
#pragma once

#include <cstdint>

#include "base/pmc_memory.h"
#include "snmp/pmc_snmp.h"

// The target kinds query answers.
namespace NPmcTargetKind {
inline constexpr std::int32_t kTarget = 0;
inline constexpr std::int32_t kTargetPart = 1;
inline constexpr std::int32_t kCommunityTarget = 2;
inline constexpr std::int32_t kCommunity = 3;
// The one kind get_type answers and pms_create_snmp_target makes.
inline constexpr std::int32_t kCommunityBased = 0;
}  // namespace NPmcTargetKind

class CPmcSnmpCTarget final : public IPmcSnmpCTarget, public CPmcHeapObject {
 public:
  CPmcSnmpCTarget() = default;

  // IPmcSnmpTarget
  NPmcResult::ECode accept(IPmcSnmpTargetVisitor* visitor) override;
  void destroy() override;
  void clear() override;
  IPmcSnmpTarget* clone(NPmcResult::ECode* result) override;
  NPmcResult::ECode copy(const IPmcSnmpTarget* other) override;
  bool equals(IPmcSnmpTarget* other) override;
  std::int32_t get_type() override;
  void query(std::int32_t kind, void** out) override;
  void set_version(std::int32_t version) override;
  void set_timeout(std::int32_t ms) override;
  void set_retries(std::int32_t retries) override;
  void set_max_size(std::uint32_t size) override;
  std::int32_t get_version() const override;
  std::int32_t get_timeout() const override;
  std::int32_t get_retries() const override;
  std::uint32_t get_max_size() const override;
  NPmcResult::ECode set_address(IPmcNetworkAddress* address) override;
  IPmcNetworkAddress* get_address() const override;

  // IPmcSnmpCTarget
  NPmcResult::ECode set_community(const char* community) override;
  const char* get_community() const override;

 private:
  ~CPmcSnmpCTarget() override;

  std::int32_t m_version = -1;
  std::int32_t m_timeout = -1;
  std::int32_t m_retries = 0;
  std::uint32_t m_maxSize = 0;
  IPmcNetworkAddress* m_address = nullptr;
  // Owned, zero-terminated; null when there is none.
  char* m_community = nullptr;
};
