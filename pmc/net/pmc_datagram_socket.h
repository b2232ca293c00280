// The datagram socket behind IPmcDataGramSocket, for IPv4 (UDP) and IPX.
#pragma once

#include <windows.h>
#include <winsock.h>

#include "net/pmc_socket_address.h"
#include "net/pmc_sockets.h"

class DataGramSocket : public IPmcDataGramSocket {
 public:
  // A socket of the protocol bound to the "any" address and port (0: the
  // system chooses); the result code, *out null on failure.
  static NPmcResult::ECode create(NPmcNetAddress::EProtocol protocol, std::uint16_t port,
                                  IPmcDataGramSocket** out);

  void destroy() override;
  NPmcResult::ECode send(const void* data, std::int32_t size, IPmcNetAddress* to) override;
  NPmcResult::ECode receive(void* buffer, std::int32_t size, std::int32_t timeout, std::int32_t* received,
                            IPmcNetAddress** from) override;
  IPmcNetAddress* get_local_address() override;
  NPmcResult::ECode set_broadcast(bool on) override;

  ~DataGramSocket() override;
  // Creates the system socket.
  virtual bool open() = 0;
  // Fills the local address once the socket is bound.
  virtual NPmcResult::ECode read_local_address() = 0;

 protected:
  DataGramSocket() = default;

  SOCKET m_socket = INVALID_SOCKET;
  CPmcNetAddress* m_local = nullptr;  // owned
  // This socket's WSAStartup succeeded and needs its WSACleanup.
  bool m_started = false;
};

class IPv4DataGramSocket final : public DataGramSocket {
 public:
  bool open() override;
  NPmcResult::ECode read_local_address() override;
};

class IpxDataGramSocket final : public DataGramSocket {
 public:
  bool open() override;
  NPmcResult::ECode read_local_address() override;
};

namespace pmc_sockets {

// Loads the sockets library when it is not loaded yet; false when it cannot be.
bool LibraryLoaded();

}  // namespace pmc_sockets
