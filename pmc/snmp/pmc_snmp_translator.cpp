// CPmcSnmpTranslator, and the exported translator and raw-packet functions.
#include "snmp/pmc_snmp_translator.h"

#include <cstring>

#include "base/pmc_memory.h"
#include "snmp/pmc_raw_packet.h"
#include "snmp/pmc_trans_decoder.h"
#include "snmp/pmc_trans_stream_factory.h"

using NPmcResult::ECode;

namespace {

// Holds the caller's PDU and target in a temporary packet and gives them back
// untouched when it goes.
class BorrowedPacket {
 public:
  // A failed create leaves m_packet null; callers test get() and pass code() on.
  BorrowedPacket(IPmcPdu* pdu, IPmcSnmpTarget* target) : m_packet(pms_create_snmp_packet(&m_code)) {
    if (m_packet == nullptr) return;
    m_packet->set_pdu(pdu);
    m_packet->set_target(target);
  }
  ~BorrowedPacket() {
    if (m_packet == nullptr) return;
    // Both objects must be detached before destroy, so that the packet no longer holds what
    // belongs to the caller.
    m_packet->detach_pdu();
    m_packet->detach_target();
    m_packet->destroy();
  }
  // A copy would detach and destroy the same packet a second time.
  BorrowedPacket(const BorrowedPacket&) = delete;
  BorrowedPacket& operator=(const BorrowedPacket&) = delete;

  IPmcSnmpPacket* get() { return m_packet; }
  ECode code() const { return m_code; }

 private:
  // Must stay declared ahead of m_packet: members are initialised in declaration order, and the
  // create call writes its result here. Declared later, the kSuccess initialiser would wipe out
  // that result.
  ECode m_code = NPmcResult::kSuccess;
  IPmcSnmpPacket* m_packet;
};

// Destroys a stream when it goes out of scope.
struct StreamHolder {
  IPmcSnmpStream* stream;
  ~StreamHolder() {
    if (stream != nullptr) stream->destroy();
  }
};

}  // namespace

CPmcSnmpTranslator& CPmcSnmpTranslator::instance() {
  // The language runs this initialisation once, even when several threads make the first call
  // together.
  static CPmcSnmpTranslator translator;
  return translator;
}

ECode CPmcSnmpTranslator::register_factory(IPmcTranslateStreamFactory* factory) {
  if (factory == nullptr) return NPmcResult::kInvalidArgument;
  // Allocated before the lock is taken, so the lock covers only the pointer changes. There is no
  // duplicate check: a factory registered twice has two entries, and each unregister call removes
  // one.
  Entry* entry = static_cast<Entry*>(pmc_memory::Allocate(sizeof(Entry)));
  if (entry == nullptr) return NPmcResult::kOutOfMemory;
  CPmcLockGuard guard(m_lock);
  entry->factory = factory;
  entry->next = m_factories;
  m_factories = entry;
  // The release store pairs with the acquire load in current(): a thread that sees the pointer
  // also sees what was written to the factory before.
  m_current.store(factory, std::memory_order_release);
  return NPmcResult::kSuccess;
}

// The lock does not wait for running calls. An encode or decode that has already loaded the
// pointer goes on using the factory, so its owner must keep it alive until those calls return.
void CPmcSnmpTranslator::unregister_factory(IPmcTranslateStreamFactory* factory) {
  CPmcLockGuard guard(m_lock);
  // link holds the address of the pointer that leads to the entry, first m_factories and then each
  // next field, so removing the head needs no case of its own.
  for (Entry** link = &m_factories; *link != nullptr; link = &(*link)->next) {
    if ((*link)->factory == factory) {
      Entry* gone = *link;
      *link = gone->next;
      pmc_memory::Free(gone);
      break;
    }
  }
  // A relaxed load is enough because each change of the selection happens under this lock.
  if (m_current.load(std::memory_order_relaxed) == factory) m_current.store(nullptr, std::memory_order_release);
}

// Null clears the selection; an unknown name leaves it unchanged. The search runs from the newest
// entry, so of two factories with the same name the one registered last wins.
ECode CPmcSnmpTranslator::select_stream(const char* name) {
  CPmcLockGuard guard(m_lock);
  if (name == nullptr) {
    m_current.store(nullptr, std::memory_order_release);
    return NPmcResult::kSuccess;
  }
  for (Entry* entry = m_factories; entry != nullptr; entry = entry->next) {
    if (std::strcmp(entry->factory->name(), name) == 0) {
      m_current.store(entry->factory, std::memory_order_release);
      return NPmcResult::kSuccess;
    }
  }
  return NPmcResult::kInvalidArgument;
}

IPmcTranslateStreamFactory* CPmcSnmpTranslator::current() {
  return m_current.load(std::memory_order_acquire);
}

const char* CPmcSnmpTranslator::current_name() {
  IPmcTranslateStreamFactory* factory = current();
  return factory == nullptr ? nullptr : factory->name();
}

ECode CPmcSnmpTranslator::encode(IPmcPdu* pdu, IPmcSnmpTarget* target, IPmcRawPacket* raw,
                                 std::int32_t* fitted) {
  BorrowedPacket packet(pdu, target);
  if (packet.get() == nullptr) return packet.code();
  return encode_packet(packet.get(), raw, fitted);
}

ECode CPmcSnmpTranslator::encode_packet(IPmcSnmpPacket* packet, IPmcRawPacket* raw, std::int32_t* fitted) {
  // Loaded once, so a change of the selection midway does not switch factories within this call.
  IPmcTranslateStreamFactory* factory = current();
  if (factory == nullptr) return NPmcResult::kNotInitialized;
  if (packet == nullptr || raw == nullptr) return NPmcResult::kInvalidArgument;
  ECode code = NPmcResult::kSuccess;
  // The holder destroys the stream on each return path below.
  StreamHolder encoder{factory->create_encoder(&code)};
  if (encoder.stream == nullptr) return code;
  encoder.stream->prepare(raw, -1, false);
  code = encoder.stream->process_packet(packet);
  // Written whatever process_packet answered, but left untouched by the earlier returns.
  if (fitted != nullptr) *fitted = encoder.stream->get_written_count();
  return code;
}

// A missing selection is reported ahead of null arguments. The library's own factory takes the
// direct path; another factory supplies a stream that is prepared, run once and destroyed.
ECode CPmcSnmpTranslator::run_decoder(IPmcRawPacket* raw, IPmcSnmpPacket* packet, std::int32_t kind,
                                      bool header_only) {
  IPmcTranslateStreamFactory* factory = current();
  if (factory == nullptr) return NPmcResult::kNotInitialized;
  if (raw == nullptr || packet == nullptr) return NPmcResult::kInvalidArgument;
  // The library's own streams need no heap block of their own.
  if (dynamic_cast<CPmcTransStreamFactory*>(factory) != nullptr) {
    return pmc_trans_stream::RunDecoder(raw, packet, kind, header_only);
  }
  ECode code = NPmcResult::kSuccess;
  StreamHolder decoder{factory->create_decoder(&code)};
  if (decoder.stream == nullptr) return code;
  decoder.stream->prepare(raw, kind, header_only);
  return decoder.stream->process_packet(packet);
}

ECode CPmcSnmpTranslator::decode(IPmcRawPacket* raw, IPmcPdu* pdu, IPmcSnmpTarget* target,
                                 std::int32_t kind) {
  BorrowedPacket packet(pdu, target);
  if (packet.get() == nullptr) return packet.code();
  return decode_packet(raw, packet.get(), kind);
}

ECode CPmcSnmpTranslator::decode_packet(IPmcRawPacket* raw, IPmcSnmpPacket* packet, std::int32_t kind) {
  return run_decoder(raw, packet, kind, false);
}

ECode CPmcSnmpTranslator::decode_header(IPmcRawPacket* raw, std::int32_t* error_status,
                                        std::int32_t* request_id, std::int32_t kind) {
  // Saves making a packet when nothing is selected; run_decoder loads the selection again, as it
  // may have changed since.
  if (current() == nullptr) return NPmcResult::kNotInitialized;
  if (raw == nullptr || error_status == nullptr || request_id == nullptr) return NPmcResult::kInvalidArgument;
  ECode code = NPmcResult::kSuccess;
  IPmcSnmpPacket* packet = pms_create_snmp_packet(&code);
  if (packet == nullptr) return code;
  code = run_decoder(raw, packet, kind, true);
  // The outputs change only on success, and are read before destroy takes the packet and its PDU
  // away.
  if (code == NPmcResult::kSuccess) {
    *error_status = packet->get_pdu()->get_error_status();
    *request_id = packet->get_pdu()->get_request_id();
  }
  packet->destroy();
  return code;
}

extern "C" {

// The caller gets the shared object and does not own it.
IPmcSnmpTranslator* pms_get_snmp_translator() {
  return &CPmcSnmpTranslator::instance();
}

IPmcRawPacket* pms_create_raw_packet(ECode* result) {
  // With nothrow a lack of memory becomes a null pointer to report, not an exception leaving an
  // extern "C" function.
  CPmcRawPacket* raw = new (std::nothrow) CPmcRawPacket();
  pmc_report(result, raw == nullptr ? NPmcResult::kOutOfMemory : NPmcResult::kSuccess);
  return raw;
}

}  // extern "C"
