// What the request session does with a received datagram and with a request
// too big to go in one piece, apart from the sockets: the sender, header and
// request-id checks, decoding into the caller's PDU, the tooBig answer, and
// splitting a PDU into fragments and merging their replies back.
#pragma once

#include <cstdint>

#include "base/pmc_result.h"
#include "net/pmc_sockets.h"
#include "snmp/pmc_snmp.h"
#include "snmp/pmc_snmp_codec.h"

namespace pmc_reply {

// The verdict on one datagram: either the call ends with code (fragments > 0
// when it ends by asking for fragmentation), or the datagram is dropped for
// the reason code and waiting goes on.
struct Verdict {
  NPmcResult::ECode code;
  bool ends;
  std::int32_t fragments;
};

// Checks a datagram from sender against the request pdu sent to destination
// and, when it is the reply, decodes it into pdu and target. A sender other
// than the destination, a header that does not decode or another request id
// drops it; tooBig ends the call with -210 and 2 fragments.
Verdict CheckReceived(IPmcRawPacket* raw, IPmcNetAddress* sender, IPmcNetAddress* destination, IPmcPdu* pdu,
                      IPmcSnmpTarget* target);

// Decodes a reply into pdu and target; on any failure (-250 for bytes that do
// not decode, -3 without memory) both are left as they were.
NPmcResult::ECode DecodeInto(IPmcRawPacket* raw, IPmcPdu* pdu, IPmcSnmpTarget* target);

// The number of fragments for a request of count bindings of which fitted
// (counted from the end) went into the message: 2 when all fitted, else
// count / fitted rounded up; 0 when none fitted.
std::int32_t FragmentsForFit(std::uint32_t count, std::int32_t fitted);

// Moves the PDU's bindings in order into parts new PDUs (each a copy of its
// header), the first count mod parts of them one binding more; the PDU keeps
// its emptied list. -212 (logged, bindings kept) when there are fewer bindings
// than parts; -3 without memory (bindings kept).
NPmcResult::ECode SplitPdu(IPmcPdu* pdu, std::int32_t parts, IPmcPduList** out);

// Merges the answered fragments back into pdu: the first fragment's type,
// the first error found with its index counted over the whole request, and
// every fragment's bindings moved in order to the end of the PDU's list.
NPmcResult::ECode MergeFragments(IPmcPdu* pdu, IPmcPduList* fragments);

}  // namespace pmc_reply
