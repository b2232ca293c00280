// The request session's reply checks, fragmentation and merging.
#include "snmp/pmc_reply_check.h"

#include "log/pmc_log.h"

namespace pmc_reply {

namespace {

constexpr char kSnmpLog[] = "snmp";
// The SNMP error status of a reply too big for the agent to send.
constexpr std::int32_t kTooBigStatus = 1;
// Room for a printed sender in the log line of a stranger's datagram.
constexpr std::uint32_t kSenderTextRoom = 100;

Verdict Drop(NPmcResult::ECode reason) {
  return Verdict{reason, false, 0};
}

Verdict End(NPmcResult::ECode code, std::int32_t fragments = 0) {
  return Verdict{code, true, fragments};
}

// Gives the bindings of fragments made so far back to pdu, in order.
void GiveBack(IPmcPdu* pdu, IPmcPduList* fragments) {
  IPmcVarBindList* list = pdu->get_var_bind_list();
  IPmcListIterator* it = fragments->create_iterator(nullptr);
  if (it == nullptr || list == nullptr) return;
  for (IPmcPdu* fragment; (fragment = fragments->item_at(it)) != nullptr; fragments->advance(it)) {
    while (IPmcVarBind* binding = fragment->take_first_var_bind()) {
      if (list->append(binding) != NPmcResult::kSuccess) binding->destroy();
    }
  }
  fragments->destroy_iterator(it);
}

}  // namespace

Verdict CheckReceived(IPmcRawPacket* raw, IPmcNetAddress* sender, IPmcNetAddress* destination, IPmcPdu* pdu,
                      IPmcSnmpTarget* target) {
  // Only the agent asked can answer; anyone else's datagram is dropped as a
  // reply to another request would be.
  if (!destination->equals(sender)) {
    char text[kSenderTextRoom] = "";
    sender->get_text(text, sizeof text);
    pmc_log_write(kSnmpLog, NPmcLogging::kLogDebug,
                  "_send_and_receive(): datagram from %s:%u, not from the destination. dropped.", text,
                  static_cast<unsigned>(sender->get_port()));
    return Drop(NPmcResult::kRequestIdMismatch);
  }
  IPmcSnmpTranslator* translator = pms_get_snmp_translator();
  std::int32_t status = 0;
  std::int32_t id = 0;
  const NPmcResult::ECode header = translator->decode_header(raw, &status, &id, target->get_type());
  if (header != NPmcResult::kSuccess) return Drop(header);
  if (id != pdu->get_request_id()) {
    pmc_log_write(kSnmpLog, NPmcLogging::kLogDebug,
                  "[RequestSession::check_received_raw_packet] request id not match. sended packet[%ud]:"
                  "received packet[%ud].",
                  static_cast<unsigned>(pdu->get_request_id()), static_cast<unsigned>(id));
    return Drop(NPmcResult::kRequestIdMismatch);
  }
  if (status == kTooBigStatus) {
    pmc_log_write(kSnmpLog, NPmcLogging::kLogDebug, "_send_and_receive(): receive packet is too big.");
    return End(NPmcResult::kResponseTooBig, 2);
  }
  raw->seek(0);
  const NPmcResult::ECode decoded = DecodeInto(raw, pdu, target);
  if (decoded == NPmcResult::kDecodeError) return Drop(decoded);
  return End(decoded);
}

NPmcResult::ECode DecodeInto(IPmcRawPacket* raw, IPmcPdu* pdu, IPmcSnmpTarget* target) {
  // The reply is decoded into copies, so that a datagram that fails half-way
  // leaves no partly decoded bindings, version or community behind; the
  // caller's objects take the result only when all of it decoded.
  NPmcResult::ECode code = NPmcResult::kSuccess;
  IPmcPdu* scratch = pdu->clone(&code);
  if (scratch == nullptr) return code == NPmcResult::kSuccess ? NPmcResult::kOutOfMemory : code;
  IPmcSnmpTarget* scratchTarget = target->clone(&code);
  if (scratchTarget == nullptr) {
    scratch->destroy();
    return code == NPmcResult::kSuccess ? NPmcResult::kOutOfMemory : code;
  }
  code = pms_get_snmp_translator()->decode(raw, scratch, scratchTarget, -1);
  // Both copies that can fail come before the PDU takes the bindings.
  if (code == NPmcResult::kSuccess) code = target->copy(scratchTarget);
  if (code == NPmcResult::kSuccess) code = pdu->copy_header(scratch);
  if (code == NPmcResult::kSuccess) pdu->set_var_bind_list(scratch->detach_var_bind_list());
  scratchTarget->destroy();
  scratch->destroy();
  return code;
}

std::int32_t FragmentsForFit(std::uint32_t count, std::int32_t fitted) {
  if (fitted <= 0) return 0;
  const auto fit = static_cast<std::uint32_t>(fitted);
  if (fit >= count) return 2;
  return static_cast<std::int32_t>((count + fit - 1) / fit);
}

NPmcResult::ECode SplitPdu(IPmcPdu* pdu, std::int32_t parts, IPmcPduList** out) {
  *out = nullptr;
  IPmcVarBindList* list = pdu->detach_var_bind_list();
  const std::uint32_t count = list == nullptr ? 0 : list->count();
  const std::uint32_t each = parts <= 0 ? 0 : count / static_cast<std::uint32_t>(parts);
  if (each == 0) {
    pmc_log_write(kSnmpLog, NPmcLogging::kLogError,
                  "[RequestSession::fragment_pdu] can't fragment the packet[%d] any more.",
                  pdu->get_request_id());
    pdu->set_var_bind_list(list);
    return NPmcResult::kCannotFragment;
  }
  NPmcResult::ECode code = NPmcResult::kSuccess;
  IPmcPduList* fragments = pms_create_pdu_list(&code);
  if (fragments == nullptr) {
    pdu->set_var_bind_list(list);
    return code;
  }
  const std::uint32_t longer = count % static_cast<std::uint32_t>(parts);
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(parts) && code == NPmcResult::kSuccess; ++i) {
    IPmcPdu* fragment = pms_create_pdu(&code);
    if (fragment == nullptr) break;
    code = fragment->copy_header(pdu);
    IPmcVarBindList* part = code == NPmcResult::kSuccess ? list->split_front(each + (i < longer ? 1 : 0), &code)
                                                          : nullptr;
    if (part == nullptr) {
      fragment->destroy();
      break;
    }
    fragment->set_var_bind_list(part);
    code = fragments->push_back(fragment);
    if (code != NPmcResult::kSuccess) {
      // Not adopted: its bindings go back in front of the rest.
      while (IPmcVarBind* binding = part->take_first()) {
        if (list->prepend(binding) != NPmcResult::kSuccess) binding->destroy();
      }
      fragment->destroy();
    }
  }
  if (code != NPmcResult::kSuccess) {
    // Without memory the request keeps its bindings in their order.
    IPmcVarBindList* rest = list;
    pdu->set_var_bind_list(pms_create_var_bind_list(nullptr));
    if (pdu->get_var_bind_list() == nullptr) {
      pdu->set_var_bind_list(rest);
    } else {
      GiveBack(pdu, fragments);
      while (IPmcVarBind* binding = rest->take_first()) {
        if (pdu->append_var_bind(binding) != NPmcResult::kSuccess) binding->destroy();
      }
      rest->destroy();
    }
    fragments->destroy();
    return code;
  }
  pdu->set_var_bind_list(list);
  *out = fragments;
  return NPmcResult::kSuccess;
}

NPmcResult::ECode MergeFragments(IPmcPdu* pdu, IPmcPduList* fragments) {
  NPmcResult::ECode code = NPmcResult::kSuccess;
  IPmcListIterator* it = fragments->create_iterator(&code);
  if (it == nullptr) return code;
  IPmcPdu* first = fragments->item_at(it);
  if (first != nullptr) pdu->set_type(first->get_type());
  pdu->set_error_status(0);
  pdu->set_error_index(0);
  std::int32_t before = 0;
  for (IPmcPdu* fragment; (fragment = fragments->item_at(it)) != nullptr; fragments->advance(it)) {
    if (pdu->get_error_status() == 0 && fragment->get_error_status() != 0) {
      pdu->set_error_status(fragment->get_error_status());
      pdu->set_error_index(fragment->get_error_index() + before);
    }
    while (IPmcVarBind* binding = fragment->take_first_var_bind()) {
      ++before;
      const NPmcResult::ECode added = pdu->append_var_bind(binding);
      if (added != NPmcResult::kSuccess) {
        binding->destroy();
        code = added;
      }
    }
  }
  fragments->destroy_iterator(it);
  return code;
}

}  // namespace pmc_reply
