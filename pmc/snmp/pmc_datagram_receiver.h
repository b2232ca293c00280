// Receiving one SNMP datagram: into a scratch buffer big enough for any UDP
// payload, then copied to a buffer of exactly its size from the run time's
// heap and handed to a raw packet (ownership 2). The request and trap
// sessions receive through it.
#pragma once

#include <cstdint>

#include "base/pmc_result.h"
#include "net/pmc_sockets.h"
#include "snmp/pmc_snmp_codec.h"

class CPmcDatagramReceiver {
 public:
  // The largest UDP payload: 65,535 less the IPv4 and UDP headers.
  static constexpr std::int32_t kLargestDatagram = 65507;

  CPmcDatagramReceiver() = default;
  ~CPmcDatagramReceiver();
  CPmcDatagramReceiver(const CPmcDatagramReceiver&) = delete;
  CPmcDatagramReceiver& operator=(const CPmcDatagramReceiver&) = delete;

  // Makes the scratch buffer; false without memory.
  bool prepare();

  // One datagram from socket within timeout ms: raw (emptied first) receives
  // its bytes, *sender the sender's address, which the caller destroys. The
  // socket's code (-203 after the time-out, -204, ...) on failure, -3 without
  // memory or scratch; *sender is null then.
  NPmcResult::ECode receive(IPmcDataGramSocket* socket, std::int32_t timeout, IPmcRawPacket* raw,
                            IPmcNetAddress** sender);

 private:
  std::uint8_t* m_scratch = nullptr;  // kestpmc's heap
};

// The textual form of a socket-level address, or null with the code in
// *result.
IPmcNetworkAddress* pmc_textual_sender(IPmcNetAddress* sender, NPmcResult::ECode* result);
