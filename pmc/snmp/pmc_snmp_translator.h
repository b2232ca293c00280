// CPmcSnmpTranslator: the process-wide translator with its registered stream
// factories, made on first use and destroyed at process exit.
#pragma once

#include <atomic>

#include "base/pmc_locks.h"
#include "snmp/pmc_snmp_codec.h"

class CPmcSnmpTranslator final : public IPmcSnmpTranslator {
 public:
  NPmcResult::ECode select_stream(const char* name) override;
  const char* current_name() override;
  NPmcResult::ECode encode(IPmcPdu* pdu, IPmcSnmpTarget* target, IPmcRawPacket* raw,
                           std::int32_t* fitted) override;
  NPmcResult::ECode encode_packet(IPmcSnmpPacket* packet, IPmcRawPacket* raw, std::int32_t* fitted) override;
  NPmcResult::ECode decode(IPmcRawPacket* raw, IPmcPdu* pdu, IPmcSnmpTarget* target,
                           std::int32_t kind) override;
  NPmcResult::ECode decode_packet(IPmcRawPacket* raw, IPmcSnmpPacket* packet, std::int32_t kind) override;
  NPmcResult::ECode decode_header(IPmcRawPacket* raw, std::int32_t* error_status, std::int32_t* request_id,
                                  std::int32_t kind) override;

  // Adds factory at the front and makes it current. The translator never
  // destroys its factories. -3 without memory.
  NPmcResult::ECode register_factory(IPmcTranslateStreamFactory* factory);
  // Takes factory out of the list; the selection is cleared when it was current.
  void unregister_factory(IPmcTranslateStreamFactory* factory);

  static CPmcSnmpTranslator& instance();

 private:
  CPmcSnmpTranslator() = default;
  ~CPmcSnmpTranslator() = default;

  struct Entry {
    IPmcTranslateStreamFactory* factory;
    Entry* next;
  };

  IPmcTranslateStreamFactory* current();
  // Runs a decoder of the current factory over raw into packet.
  NPmcResult::ECode run_decoder(IPmcRawPacket* raw, IPmcSnmpPacket* packet, std::int32_t kind,
                                bool header_only);

  // Guards the list and every change of the selection.
  CPmcCriticalSection m_lock;
  // Read without the lock by every encode and decode.
  std::atomic<IPmcTranslateStreamFactory*> m_current{nullptr};
  Entry* m_factories = nullptr;
};
