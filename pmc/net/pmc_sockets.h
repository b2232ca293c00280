// Datagram sockets and addresses of kestpmc, the transport of every SNMP
// message: IPv4 (UDP) or IPX. Objects come from the factories below and are
// released with their own destroy operation. The operations of each interface
// keep their order: the printer status library calls them across the library
// boundary.
#pragma once

#include <cstdint>

#include "base/pmc_buffers.h"
#include "base/pmc_result.h"

struct sockaddr;

namespace NPmcNetAddress {

// The protocol of a socket-level address. 2 is not used.
enum EProtocol : std::int32_t {
  kIPv4 = 1,
  kIpx = 3,
  kUnknown = 4,
};

}  // namespace NPmcNetAddress

// A printer's address as callers name it: text, protocol and port.
class IPmcNetworkAddress {
 public:
  enum EProtocol : std::int32_t {
    kNone = 0,
    kIp = 1,
    kIpx = 2,
  };

  virtual void destroy() = 0;
  // Null text: -2. A port of 0 and a protocol of 0 keep the old ones. The
  // capital letters A to F are stored as small letters.
  virtual NPmcResult::ECode set(const char* text, EProtocol protocol, std::uint16_t port) = 0;
  // The held text (still owned by the address), null before the first set.
  virtual IPmcTextBuffer* get_address() = 0;
  // A copy of the text that the caller destroys; -8 before the first set.
  virtual NPmcResult::ECode get(IPmcTextBuffer** text, EProtocol* protocol, std::uint16_t* port) = 0;
  virtual NPmcResult::ECode set_protocol(EProtocol protocol) = 0;
  virtual NPmcResult::ECode set_port(std::uint16_t port) = 0;
  virtual EProtocol get_protocol() = 0;
  virtual std::uint16_t get_port() = 0;
  // Texts equal without regard to case, protocols equal, and the ports equal
  // unless the other's port is 0.
  virtual bool equals(IPmcNetworkAddress* other) = 0;
  virtual NPmcResult::ECode clone(IPmcNetworkAddress** out) = 0;
  virtual bool is_valid() = 0;
  // Dotted numbers without leading zeros; -7 for a text that is not valid.
  virtual NPmcResult::ECode normalize() = 0;

 protected:
  ~IPmcNetworkAddress() = default;
};

// An address as the sockets library sees it.
class IPmcNetAddress {
 public:
  virtual void destroy() = 0;
  virtual NPmcResult::ECode copy(IPmcNetAddress** out) = 0;
  virtual NPmcResult::ECode assign_network_address(IPmcNetworkAddress* from) = 0;
  virtual NPmcResult::ECode assign_text_buffer(IPmcTextBuffer* text, std::uint16_t port) = 0;
  virtual NPmcResult::ECode assign_text(const char* text, std::uint16_t port) = 0;
  virtual NPmcResult::ECode get_network_address(IPmcNetworkAddress** out) = 0;
  virtual NPmcResult::ECode get_text_buffer(IPmcTextBuffer** out) = 0;
  virtual NPmcResult::ECode get_text(char* buffer, std::uint32_t size) = 0;
  virtual NPmcNetAddress::EProtocol get_protocol() = 0;
  virtual std::uint16_t get_port() = 0;
  virtual bool set_port(std::uint16_t port) = 0;
  virtual bool clear_port() = 0;
  virtual bool clear_address() = 0;
  // The largest datagram the SNMP layer sends to this address.
  virtual std::int32_t get_max_data_size() = 0;
  virtual bool equals(const IPmcNetAddress* other) = 0;

 protected:
  virtual ~IPmcNetAddress() = default;
};

class IPmcDataGramSocket {
 public:
  virtual void destroy() = 0;
  virtual NPmcResult::ECode send(const void* data, std::int32_t size, IPmcNetAddress* to) = 0;
  // One datagram within timeout ms; *from receives the sender (the caller
  // destroys it).
  virtual NPmcResult::ECode receive(void* buffer, std::int32_t size, std::int32_t timeout,
                                    std::int32_t* received, IPmcNetAddress** from) = 0;
  // The socket's own address, owned by the socket.
  virtual IPmcNetAddress* get_local_address() = 0;
  virtual NPmcResult::ECode set_broadcast(bool on) = 0;

 protected:
  virtual ~IPmcDataGramSocket() = default;
};

// A socket bound to the "any" address and a port the system chooses.
NPmcResult::ECode pmc_create_data_gram_socket(NPmcNetAddress::EProtocol protocol, IPmcDataGramSocket** out);
// The same on a given port (0: the system chooses).
NPmcResult::ECode pmc_create_data_gram_server_socket(NPmcNetAddress::EProtocol protocol, std::uint16_t port,
                                                     IPmcDataGramSocket** out);
// The "any" address with port 0.
NPmcResult::ECode pmc_create_net_address(NPmcNetAddress::EProtocol protocol, IPmcNetAddress** out);
NPmcResult::ECode pmc_create_net_address_from_ipmc_network_address(IPmcNetworkAddress* from,
                                                                   IPmcNetAddress** out);
// A new empty textual address, or null (*result -3); needs no sockets library.
IPmcNetworkAddress* pmc_create_network_address(NPmcResult::ECode* result);
