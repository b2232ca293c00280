// The two objects through which the printer status library reaches SNMP: the
// get-data reader, which reads single values of one printer with SNMPv1
// GetRequest and walks its tables with GetNextRequest, and the discovery
// object, which broadcasts one GetRequest and answers one packet per
// responding device. The status library calls these operations across the
// library boundary, so their order never changes.
#pragma once

#include <cstdint>

#include "base/pmc_result.h"
#include "net/pmc_sockets.h"
#include "snmp/pmc_snmp.h"

class IPmcGetData {
 public:
  // Destroys the address, the PDU and the target, then the object.
  virtual void release() = 0;
  // Keeps at most 255 bytes of text for the next init; null keeps the old one.
  virtual void set_community(const char* text) = 0;
  // Makes the address, the v1 community target and the PDU; a failure keeps
  // what was made for release. A second call releases the first call's.
  virtual NPmcResult::ECode init(const char* address, IPmcNetworkAddress::EProtocol protocol, std::uint16_t port,
                                 std::uint32_t timeout_ms, std::uint32_t retries, std::uint32_t max_size) = 0;
  // Adds the identifier (with ".0" when append_zero) with a NULL value; -2
  // for a text that is not an identifier.
  virtual NPmcResult::ECode add_oid_string(const char* oid, bool append_zero) = 0;
  // Walks the table under root_oid with the added columns, one clone of the
  // reply PDU per row at the end of out. A noSuchName reply ends the table;
  // another error status ends the walk with -7, the rows before it kept.
  virtual NPmcResult::ECode get_data(IPmcPduList* out, const char* root_oid) = 0;
  // The single reads answer -7, and leave out alone, for a reply with an error
  // status or a value of another type than asked.
  // The first binding's OCTET STRING (or OBJECT IDENTIFIER, as its dotted
  // name) as text: at most 255 bytes and a terminator.
  virtual NPmcResult::ECode get_string(char* out) = 0;
  // The first count bindings' values (INTEGER, or Counter32, Gauge32 or
  // TimeTicks bit for bit); -7 when the reply holds fewer.
  virtual NPmcResult::ECode get_integers(int* values, int count) = 0;
  virtual NPmcResult::ECode get_integer(int* value) = 0;
  virtual ~IPmcGetData() = default;
};

class IPmcFindDeviceSnmp {
 public:
  virtual void release() = 0;
  virtual void set_community(const char* text) = 0;
  virtual NPmcResult::ECode init(const char* address, IPmcNetworkAddress::EProtocol protocol, std::uint16_t port,
                                 std::uint32_t timeout_ms, std::uint32_t retries, std::uint32_t max_size) = 0;
  // As the reader's, always with ".0" appended.
  virtual NPmcResult::ECode add_oid_string(const char* oid) = 0;
  // One packet per responding device into *out (the caller's).
  virtual NPmcResult::ECode send_broad_cast(IPmcSnmpPacketList** out) = 0;
  virtual ~IPmcFindDeviceSnmp() = default;
};

// A new object, or null with -3 through err (which may be null).
IPmcGetData* pmc_create_get_data(NPmcResult::ECode* err);
IPmcFindDeviceSnmp* pmc_create_find_device_snmp(NPmcResult::ECode* err);

// The table walk's limit: a walk ends with 0 after this many rows.
inline constexpr std::uint32_t kPmcWalkRowLimit = 10000;
// The community used when the caller sets none and the library's setting
// (HKLM "SOFTWARE\Corvane\kestpmc", text value "DefaultCommunity") is absent.
inline constexpr char kPmcDefaultCommunity[] = "harbor";
