// The device finder: its filters, the search through kestpmc's discovery
// object, the reply handling and the result cursor.
#include "psw_device_finder.h"

#include <cstring>

#include "net/pmc_sockets.h"
#include "psw_address.h"
#include "psw_log.h"
#include "psw_text.h"
#include "snmp/pmc_get_data.h"

// Finds printers by broadcasting one SNMP request and keeps the answers as a singly linked list
// that callers read back through a cursor. Control runs from start, which prepares the discovery
// object and an empty list, to search, which sends the request and passes the replies to
// take_replies, and then to next, which copies out one entry per call. Model table and filters
// both have to accept a reply before it is kept. The result list doubles as the readiness flag:
// while it is null, search and take_replies answer kNotInitialized and next answers false.
const PswModelRow kPswModelTable[] = {
    {"1.3.6.1.4.1.64002.1.11.93.1.27.39.1.1", "Lumora M5530"},
    {"1.3.6.1.4.1.64002.1.11.93.1.27.39.1", "Lumora M5530"},
    {"1.3.6.1.4.1.64002.1.11.93.1.27.40.1.1", "Lumora M5530 B"},
    {"1.3.6.1.4.1.64002.1.11.93.1.27.40.1", "Lumora M5530 B"},
    {nullptr, nullptr},
};

namespace {

// sysObjectID; the discovery object asks for its instance ".0".
constexpr char kFinderSysObjectId[] = "1.3.6.1.2.1.1.2";
// The reply texts are read into buffers of this size, cut at 255 bytes.
constexpr std::size_t kFinderReplyText = 256;

// The sender of packet (read) as text into out (written), empty when
// kestpmc gives none.
void SenderText(IPmcSnmpPacket* packet, char* out) {
  out[0] = '\0';
  IPmcSnmpTarget* target = packet->get_target();
  IPmcNetworkAddress* address = target == nullptr ? nullptr : target->get_address();
  IPmcTextBuffer* text = address == nullptr ? nullptr : address->get_address();
  if (text != nullptr) psw_text::CopyCutBytes(out, kFinderReplyText, text->get_data(), text->get_length());
}

// The value of the first binding of packet (read) as text into out (written),
// empty when there is none or it has no text form.
void FirstValueText(IPmcSnmpPacket* packet, char* out) {
  out[0] = '\0';
  IPmcPdu* pdu = packet->get_pdu();
  IPmcVarBindList* bindings = pdu == nullptr ? nullptr : pdu->get_var_bind_list();
  IPmcVarBind* first = bindings == nullptr || bindings->count() == 0 ? nullptr : bindings->at(0);
  IPmcAsnValue* value = first == nullptr ? nullptr : first->get_value();
  if (value == nullptr) return;
  NPmcResult::ECode code = NPmcResult::kSuccess;
  // A text can come back together with a failure code, so it is destroyed in either case but
  // copied only on success.
  IPmcTextBuffer* text = value->get_text(&code);
  if (text == nullptr) return;
  if (code == NPmcResult::kSuccess) psw_text::CopyCutBytes(out, kFinderReplyText, text->get_data(), text->get_length());
  text->destroy();
}

}  // namespace

CPSWDeviceFinder::CPSWDeviceFinder() = default;

CPSWDeviceFinder::~CPSWDeviceFinder() {
  discard_results();
  if (m_pFindDeviceSnmp != nullptr) m_pFindDeviceSnmp->release();
}

// The text reaches the discovery object only inside start, so a change made after start takes
// effect at the next start.
void CPSWDeviceFinder::set_community(const char* text) {
  if (text != nullptr) psw_text::CopyCut(m_szCommunity, sizeof m_szCommunity, text);
}

// Slots fill from the front and are emptied only all together, so the used ones have no gap
// between them. passes_filters relies on this when it looks at the first slot alone to learn
// whether there are filters.
void CPSWDeviceFinder::add_filter(const char* prefix) {
  for (auto& slot : m_szFilters) {
    if (slot[0] == '\0') {
      psw_text::CopyCut(slot, sizeof slot, prefix);
      return;
    }
  }
}

void CPSWDeviceFinder::clear_filters() {
  for (auto& slot : m_szFilters) slot[0] = '\0';
}

void CPSWDeviceFinder::reset_position() {
  if (m_pResults != nullptr) m_pResults->cursor = 0;
}

void CPSWDeviceFinder::discard_results() {
  if (m_pResults == nullptr) return;
  for (PswFoundDevice* entry = m_pResults->head; entry != nullptr;) {
    // The link is read before the entry is freed, because the entry's memory may not be touched
    // afterwards.
    PswFoundDevice* following = entry->pNext;
    psw_memory::Free(entry);
    entry = following;
  }
  psw_memory::Free(m_pResults);
  m_pResults = nullptr;
}

NPmcResult::ECode CPSWDeviceFinder::reset_results() {
  discard_results();
  m_pResults = static_cast<PswFoundList*>(psw_memory::Allocate(sizeof(PswFoundList)));
  if (m_pResults == nullptr) return NPmcResult::kOutOfMemory;
  *m_pResults = PswFoundList{0, 0, nullptr};
  return NPmcResult::kSuccess;
}

// The old discovery object and results go first, and the new list is made last. A failure at any
// step therefore leaves no list, and old results cannot be mistaken for new ones.
NPmcResult::ECode CPSWDeviceFinder::start(std::int32_t protocol, const char* address, std::uint32_t timeout_ms,
                                          std::uint32_t retries, std::uint32_t max_size) {
  if (m_pFindDeviceSnmp != nullptr) {
    m_pFindDeviceSnmp->release();
    m_pFindDeviceSnmp = nullptr;
  }
  discard_results();
  const std::uint16_t port = protocol == kPswProtocolIpx ? kPswSnmpPortIpx : kPswSnmpPortIp;

  NPmcResult::ECode code = NPmcResult::kSuccess;
  m_pFindDeviceSnmp = pmc_create_find_device_snmp(&code);
  if (m_pFindDeviceSnmp == nullptr) {
    // A null object with a success code would look like a good start to the caller, so it is
    // turned into an error.
    if (code == NPmcResult::kSuccess) code = NPmcResult::kOutOfMemory;
    PSW_LogFailure("pmc_create_find_device_snmp()", code);
    return code;
  }
  if (m_szCommunity[0] != '\0') m_pFindDeviceSnmp->set_community(m_szCommunity);
  code = m_pFindDeviceSnmp->init(address, static_cast<IPmcNetworkAddress::EProtocol>(protocol), port, timeout_ms,
                                 retries, max_size);
  // The discovery object stays set after a failed init, but the list is still null, so search
  // refuses to run; the next start or the destructor releases the object.
  if (code != NPmcResult::kSuccess) {
    PSW_LogFailure("m_pFindDeviceSnmp->init()", code);
    return code;
  }
  return reset_results();
}

// Entries are added to the list that start made, which is not emptied here: a second search
// without a new start that keeps 2 more after 3 reports 5.
NPmcResult::ECode CPSWDeviceFinder::search(const PswModelRow* models, std::int32_t* count) {
  *count = 0;
  m_pModels = models;
  // Without a successful start there is nothing to ask with and nowhere to
  // keep answers.
  if (m_pFindDeviceSnmp == nullptr || m_pResults == nullptr) return NPmcResult::kNotInitialized;
  NPmcResult::ECode code = m_pFindDeviceSnmp->add_oid_string(kFinderSysObjectId);
  if (code != NPmcResult::kSuccess) {
    PSW_LogFailure("m_pFindDeviceSnmp->add_oid_string()", code);
    return code;
  }
  IPmcSnmpPacketList* replies = nullptr;
  code = m_pFindDeviceSnmp->send_broad_cast(&replies);
  if (code != NPmcResult::kSuccess) {
    PSW_LogFailure("m_pFindDeviceSnmp->send_broad_cast()", code);
    // A failed send may still have handed over a list, which is owned here and has to be
    // destroyed.
    if (replies != nullptr) replies->destroy();
    return code;
  }
  if (replies == nullptr) return NPmcResult::kSuccess;
  code = take_replies(models, replies);
  replies->destroy();
  // After a failure partway the count stays 0, although the entries already made remain in the
  // list and next still hands them out.
  if (code == NPmcResult::kSuccess) *count = m_pResults->count;
  return code;
}

NPmcResult::ECode CPSWDeviceFinder::take_replies(const PswModelRow* models, IPmcSnmpPacketList* replies) {
  if (m_pResults == nullptr) return NPmcResult::kNotInitialized;
  if (replies == nullptr) return NPmcResult::kInvalidArgument;
  m_pModels = models;
  NPmcResult::ECode code = NPmcResult::kSuccess;
  IPmcListIterator* it = replies->create_iterator(&code);
  if (it == nullptr) return code == NPmcResult::kSuccess ? NPmcResult::kOutOfMemory : code;
  char sender[kFinderReplyText];
  char objectId[kFinderReplyText];
  // The code is tested before the next packet is fetched, so the first failure ends the loop, and
  // the iterator is still destroyed below.
  for (IPmcSnmpPacket* packet; code == NPmcResult::kSuccess && (packet = replies->item_at(it)) != nullptr;
       replies->advance(it)) {
    SenderText(packet, sender);
    FirstValueText(packet, objectId);
    code = take_reply(sender, objectId);
  }
  replies->destroy_iterator(it);
  return code;
}

NPmcResult::ECode CPSWDeviceFinder::take_reply(const char* sender, const char* object_id) {
  const char* model = model_of(object_id);
  // A reply that is not wanted counts as success; an error here would stop take_replies and lose
  // the replies after it.
  if (model == nullptr || !passes_filters(object_id)) return NPmcResult::kSuccess;
  auto* entry = static_cast<PswFoundDevice*>(psw_memory::Allocate(sizeof(PswFoundDevice)));
  if (entry == nullptr) return NPmcResult::kOutOfMemory;
  // Texts longer than their fields are cut, so a long sysObjectID still
  // lists its printer.
  psw_text::CopyCut(entry->szObjectId, sizeof entry->szObjectId, object_id);
  psw_text::CopyCut(entry->szModel, sizeof entry->szModel, model);
  psw_text::CopyCut(entry->szAddress, sizeof entry->szAddress, sender);
  // Adding at the head needs no walk and gives the newest-first order: replies A, B, C are handed
  // out as C, B, A.
  entry->pNext = m_pResults->head;
  m_pResults->head = entry;
  ++m_pResults->count;
  return NPmcResult::kSuccess;
}

const char* CPSWDeviceFinder::model_of(const char* object_id) const {
  if (m_pModels == nullptr) return nullptr;
  for (const PswModelRow* row = m_pModels; row->model != nullptr; ++row)
    if (psw_text::IsUnderOrEqual(object_id, row->prefix)) return row->model;
  return nullptr;
}

// Filters are alternatives: one match is enough, and with none set every reply passes.
bool CPSWDeviceFinder::passes_filters(const char* object_id) const {
  if (m_szFilters[0][0] == '\0') return true;
  for (const auto& slot : m_szFilters)
    if (slot[0] != '\0' && psw_text::StartsWith(object_id, slot)) return true;
  return false;
}

// The caller's buffers need 32 bytes for address, 64 each for model and object_id, and 1 for
// reserved; they are left untouched when the answer is false.
bool CPSWDeviceFinder::next(char* address, char* model, char* reserved, char* object_id) {
  if (m_pResults == nullptr || m_pResults->count <= 0) return false;
  if (m_pResults->cursor < 0 || m_pResults->cursor >= m_pResults->count) return false;
  PswFoundDevice* entry = m_pResults->head;
  // The cursor is a position, not a pointer, so each call walks from the head. With 3 entries,
  // cursor 2 takes two steps to the last one, and the fourth call stops at the range test above.
  for (std::int32_t position = 0; entry != nullptr && position < m_pResults->cursor; ++position)
    entry = entry->pNext;
  if (entry == nullptr) return false;
  std::memcpy(address, entry->szAddress, std::strlen(entry->szAddress) + 1);
  std::memcpy(model, entry->szModel, std::strlen(entry->szModel) + 1);
  reserved[0] = '\0';
  std::memcpy(object_id, entry->szObjectId, std::strlen(entry->szObjectId) + 1);
  ++m_pResults->cursor;
  return true;
}
