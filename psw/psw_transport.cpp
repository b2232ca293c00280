// Whether a transport is available: kestpmc is asked for a datagram socket of
// the protocol, which is released at once.
#include "net/pmc_sockets.h"
#include "psw_address.h"
#include "psw_exports.h"

extern "C" std::int16_t PSWTransportAvailable(std::int32_t protocol) {
  NPmcNetAddress::EProtocol kind;
  if (protocol == kPswProtocolIp)
    kind = NPmcNetAddress::kIPv4;
  else if (protocol == kPswProtocolIpx)
    kind = NPmcNetAddress::kIpx;
  else
    return 0;
  IPmcDataGramSocket* socket = nullptr;
  if (pmc_create_data_gram_socket(kind, &socket) != NPmcResult::kSuccess || socket == nullptr) return 0;
  socket->destroy();
  return 1;
}
