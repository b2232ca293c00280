// Printer address texts as the status library's callers give them: dotted IP
// ("%d.%d.%d.%d") or IPX ("%2x%2x%2x%2x:%2x%2x%2x%2x%2x%2x"), and the protocol
// numbers of kestpmc's textual address that go with them.
#pragma once

#include <cstdint>

#include "base/pmc_result.h"

// The protocols an export accepts: kestpmc's IPmcNetworkAddress numbers.
inline constexpr std::int32_t kPswProtocolIp = 1;
inline constexpr std::int32_t kPswProtocolIpx = 2;
// The SNMP port of each protocol.
inline constexpr std::uint16_t kPswSnmpPortIp = 161;
inline constexpr std::uint16_t kPswSnmpPortIpx = 36879;
// The longest address text a session keeps (its field holds 64 bytes).
inline constexpr std::uint32_t kPswAddressLimit = 63;

enum class EPswAddressForm {
  kNone,      // neither form
  kIp,        // dotted, every field 0-255
  kIpx,       // network and node bytes, every field 0-255
  kOutOfRange // the dotted form with a field outside 0-255 (the IPX form is not tried then)
};

// The form of text (read). The dotted form is tried first.
EPswAddressForm PSW_AddressForm(const char* text);

// Checks text (read) against protocol (1 IP, 2 IPX): 0 when its form agrees,
// -2 for a text over 63 characters, in neither form, with a field out of range
// or in the other protocol's form.
NPmcResult::ECode PSW_CheckAddress(const char* text, std::int32_t protocol);
