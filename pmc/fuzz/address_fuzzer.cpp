// Address texts under libFuzzer: the input as a textual address of each
// protocol and as the text of each socket-level address. A valid text must
// normalise to a valid text that converts to a socket-level address printing
// the same text; whatever the input, a socket-level address prints a text
// that reads back as valid. A property that fails aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/pmc_sockets.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

std::string Held(IPmcNetworkAddress* address) {
  IPmcTextBuffer* text = address->get_address();
  return text != nullptr && text->get_data() != nullptr ? text->get_data() : "";
}

void TextualAddress(const std::string& input, IPmcNetworkAddress::EProtocol protocol) {
  IPmcNetworkAddress* address = pmc_create_network_address(nullptr);
  Check(address != nullptr);
  Check(address->set(input.c_str(), protocol, 161) == NPmcResult::kSuccess);
  if (!address->is_valid()) {
    Check(address->normalize() == NPmcResult::kNoResult);
    address->destroy();
    return;
  }
  Check(address->normalize() == NPmcResult::kSuccess);
  Check(address->is_valid());
  IPmcNetAddress* converted = nullptr;
  Check(pmc_create_net_address_from_ipmc_network_address(address, &converted) == NPmcResult::kSuccess);
  char text[32];
  Check(converted->get_text(text, sizeof text) == NPmcResult::kSuccess);
  Check(Held(address) == text);
  Check(converted->get_port() == 161);
  converted->destroy();
  address->destroy();
}

void SocketAddress(const std::string& input, NPmcNetAddress::EProtocol protocol) {
  IPmcNetAddress* address = nullptr;
  Check(pmc_create_net_address(protocol, &address) == NPmcResult::kSuccess);
  const NPmcResult::ECode result = address->assign_text(input.c_str(), 7);
  Check(result == NPmcResult::kSuccess || result == NPmcResult::kInvalidArgument);
  IPmcNetworkAddress* back = nullptr;
  Check(address->get_network_address(&back) == NPmcResult::kSuccess);
  Check(back->is_valid());
  back->destroy();
  address->destroy();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data),
                          strnlen(reinterpret_cast<const char*>(data), size));
  TextualAddress(input, IPmcNetworkAddress::kIp);
  TextualAddress(input, IPmcNetworkAddress::kIpx);
  SocketAddress(input, NPmcNetAddress::kIPv4);
  SocketAddress(input, NPmcNetAddress::kIpx);
  return 0;
}
