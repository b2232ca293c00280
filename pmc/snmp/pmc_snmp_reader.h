// What the get-data reader and the discovery object share: the PDU, the
// community target and the address of one destination, made by init.
#pragma once

#include <cstdint>
#include <new>

#include "base/pmc_memory.h"
#include "snmp/pmc_get_data.h"

class CPmcSnmpReader : public CPmcHeapObject {
 public:
  // The community field: 255 bytes and a terminator.
  static constexpr std::uint32_t kCommunitySize = 256;

  CPmcSnmpReader();
  ~CPmcSnmpReader();
  CPmcSnmpReader(const CPmcSnmpReader&) = delete;
  CPmcSnmpReader& operator=(const CPmcSnmpReader&) = delete;

  void set_community_text(const char* text);
  NPmcResult::ECode init_objects(const char* address, IPmcNetworkAddress::EProtocol protocol, std::uint16_t port,
                                 std::uint32_t timeout_ms, std::uint32_t retries, std::uint32_t max_size);
  NPmcResult::ECode add_oid(const char* oid, bool append_zero);
  // Destroys the address, the PDU and the target.
  void release_objects();

  IPmcPdu* pdu() const { return m_pdu; }
  IPmcSnmpCTarget* target() const { return m_target; }

 private:
  IPmcPdu* m_pdu = nullptr;
  IPmcSnmpCTarget* m_target = nullptr;
  IPmcNetworkAddress* m_address = nullptr;
  char m_community[kCommunitySize];
};

// The operations both exported interfaces share, over the reader's state.
template <class Interface>
class CPmcSnmpReaderObject : public Interface, public CPmcSnmpReader {
 public:
  void release() override { delete this; }
  void set_community(const char* text) override { set_community_text(text); }
  NPmcResult::ECode init(const char* address, IPmcNetworkAddress::EProtocol protocol, std::uint16_t port,
                         std::uint32_t timeout_ms, std::uint32_t retries, std::uint32_t max_size) override {
    return init_objects(address, protocol, port, timeout_ms, retries, max_size);
  }
};

// A new reader object of class Made answered as Answer: null and -3 through
// err (which may be null) without memory.
template <class Made, class Answer>
Answer* pmc_make_snmp_reader(NPmcResult::ECode* err) {
  Made* made = new (std::nothrow) Made();
  pmc_report(err, made == nullptr ? NPmcResult::kOutOfMemory : NPmcResult::kSuccess);
  return made;
}

// The largest message for a protocol: 0 or anything above the protocol's
// largest datagram (1400 on IP, 546 otherwise) becomes that largest.
std::uint32_t pmc_clamp_max_size(IPmcNetworkAddress::EProtocol protocol, std::uint32_t max_size);
