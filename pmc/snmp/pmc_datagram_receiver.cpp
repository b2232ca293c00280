// CPmcDatagramReceiver.
#include "snmp/pmc_datagram_receiver.h"

#include <cstdlib>
#include <cstring>

#include "base/pmc_memory.h"

// Reads a datagram into a reusable scratch buffer, then hands the raw packet a copy of exactly its
// size, with the sender as a socket-level address that can be turned into text separately. The
// scratch is made on first use and kept until destruction.
CPmcDatagramReceiver::~CPmcDatagramReceiver() {
  pmc_memory::Free(m_scratch);
}

bool CPmcDatagramReceiver::prepare() {
  if (m_scratch == nullptr) m_scratch = static_cast<std::uint8_t*>(pmc_memory::Allocate(kLargestDatagram));
  return m_scratch != nullptr;
}

NPmcResult::ECode CPmcDatagramReceiver::receive(IPmcDataGramSocket* socket, std::int32_t timeout,
                                                IPmcRawPacket* raw, IPmcNetAddress** sender) {
  *sender = nullptr;
  // Emptied before anything can fail, so a failed receive never leaves the previous datagram in
  // raw.
  raw->release();
  if (!prepare()) return NPmcResult::kOutOfMemory;
  std::int32_t received = 0;
  IPmcNetAddress* from = nullptr;
  const NPmcResult::ECode code = socket->receive(m_scratch, kLargestDatagram, timeout, &received, &from);
  if (code != NPmcResult::kSuccess) return code;
  // A zero-length datagram keeps a one-byte buffer, so the packet is never
  // left without one; its length stays 0.
  const std::size_t size = received > 0 ? static_cast<std::size_t>(received) : 0;
  // From malloc, not pmc_memory, because the packet takes it over as kRuntimeHeap.
  auto* exact = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (exact == nullptr) {
    // The caller gets a null sender on failure, so the address must be destroyed here.
    from->destroy();
    return NPmcResult::kOutOfMemory;
  }
  if (size != 0) std::memcpy(exact, m_scratch, size);
  raw->attach(exact, static_cast<std::uint32_t>(size), NPmcRawOwnership::kRuntimeHeap);
  *sender = from;
  return NPmcResult::kSuccess;
}

IPmcNetworkAddress* pmc_textual_sender(IPmcNetAddress* sender, NPmcResult::ECode* result) {
  IPmcNetworkAddress* textual = nullptr;
  const NPmcResult::ECode code = sender->get_network_address(&textual);
  *result = code;
  if (code != NPmcResult::kSuccess) {
    // A failing call may still have stored an object; it is destroyed so that null always goes
    // with a failure code.
    if (textual != nullptr) textual->destroy();
    return nullptr;
  }
  return textual;
}
