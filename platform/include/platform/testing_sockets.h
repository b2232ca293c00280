// Test controls of the layer's Windows Sockets: the start-up count, the port
// remap, the names lookups answer, the loopback guard's count of refused
// destinations and the simulated IPX network. Only tests and tools include
// this (through platform/testing.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::testing {

// ---- Internet sockets -------------------------------------------------------

// WSAStartup calls not yet balanced by WSACleanup.
int SocketsStartupCount();

// A port the product names (161) is the port `hostPort` (16161) on the host:
// bind, sendto and connect use the host port; getsockname, getpeername,
// recvfrom and accept show the product's.
void RemapPort(std::uint16_t productPort, std::uint16_t hostPort);
void ClearPortRemaps();

// The machine's name as gethostname answers it (the host's by default), and
// the address that name resolves to ("127.0.0.1" by default; an empty text
// makes it unresolvable). false for a text that is not an address.
void SetHostName(const std::string& name);
bool SetHostAddress(const std::string& dotted);
// A further name that lookups answer with a loopback address.
bool RegisterHostName(const std::string& name, const std::string& dotted);

// Datagrams and connections refused since the process started because their
// destination lies outside 127.0.0.0/8.
std::size_t RefusedDestinationCount();

// Clears the remaps and registered names and restores the host's name and
// address (the refused count keeps counting).
void ResetSocketPolicy();

// ---- The simulated IPX network ----------------------------------------------

// Off by default: socket(AF_IPX, SOCK_DGRAM, NSPROTO_IPX) then fails with
// WSAEAFNOSUPPORT, as on a machine without IPX.
void UseSimulatedIpx(bool on);

struct IpxAddress {
  std::array<std::uint8_t, 4> network{};
  std::array<std::uint8_t, 6> node{};
  std::uint16_t socket = 0;
};

// The node that sockets bound to the zero address get (network 00000001,
// node 000000000001 by default), and further nodes of this machine that bind
// may name.
void SetIpxLocalNode(const std::array<std::uint8_t, 4>& network, const std::array<std::uint8_t, 6>& node);
void AddIpxLocalNode(const std::array<std::uint8_t, 4>& network, const std::array<std::uint8_t, 6>& node);

// A scripted station at an address: each datagram sent there (or broadcast to
// its network and socket number) is handed to it with the sender's address,
// and every datagram it answers goes back to the sender from `at`.
using IpxResponder = std::function<std::vector<std::vector<std::uint8_t>>(
    const std::vector<std::uint8_t>& datagram, const IpxAddress& from)>;
void AddIpxResponder(const IpxAddress& at, IpxResponder responder);

// Switches the network off and forgets its nodes and responders (sockets
// still open stay bound).
void ResetIpxNetwork();

}  // namespace platform::testing
