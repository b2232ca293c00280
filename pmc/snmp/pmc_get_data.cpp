// The get-data reader: single reads with GetRequest and the table walk with
// GetNextRequest, one reply PDU per row.
#include "snmp/pmc_get_data.h"

#include <cstring>

#include "asn/pmc_asn_factories.h"
#include "base/pmc_buffers.h"
#include "log/pmc_log.h"
#include "snmp/pmc_snmp_reader.h"
#include "snmp/pmc_snmp_session.h"
#include "snmp/pmc_table_walk.h"

namespace {

constexpr char kGetDataLog[] = "snmp";
// SNMPv1's error status of an agent past the end of its view.
constexpr std::int32_t kNoSuchNameStatus = 2;
// The text get_string copies at most: callers pass 256 bytes.
constexpr std::uint32_t kGetDataTextLimit = 255;

class CPmcGetData final : public CPmcSnmpReaderObject<IPmcGetData> {
 public:
  NPmcResult::ECode add_oid_string(const char* oid, bool append_zero) override { return add_oid(oid, append_zero); }
  NPmcResult::ECode get_data(IPmcPduList* out, const char* root_oid) override;
  NPmcResult::ECode get_string(char* out) override;
  NPmcResult::ECode get_integers(int* values, int count) override;
  NPmcResult::ECode get_integer(int* value) override;

 private:
  // One GetRequest whose reply replaces the PDU's bindings.
  NPmcResult::ECode exchange_get();
  // Takes the PDU's first binding's value and stores its signed reading; -7
  // when none is left.
  NPmcResult::ECode take_integer(int* value);
};

// The error status of a reply as the reader's answer: an agent that answers
// noSuchName, genErr or any other error has given no value, which is -7 as
// for a reply without the binding asked for.
NPmcResult::ECode ReplyStatus(IPmcPdu* reply) {
  if (reply->get_error_status() == 0) return NPmcResult::kSuccess;
  pmc_log_write(kGetDataLog, NPmcLogging::kLogError, "get_data(): the agent answered error status %d, index %d.",
                static_cast<int>(reply->get_error_status()), static_cast<int>(reply->get_error_index()));
  return NPmcResult::kNoResult;
}

NPmcResult::ECode CPmcGetData::exchange_get() {
  if (pdu() == nullptr) return NPmcResult::kNotInitialized;
  pdu()->set_type(NPmcPduType::kGetRequest);
  NPmcResult::ECode code = NPmcResult::kSuccess;
  IPmcSnmpRequestSession* session = pms_create_snmp_request_session(&code);
  if (session == nullptr) return code;
  code = session->send_sync(pdu(), target());
  session->destroy();
  if (code != NPmcResult::kSuccess) return code;
  return ReplyStatus(pdu());
}

NPmcResult::ECode CPmcGetData::take_integer(int* value) {
  IPmcAsnValue* taken = nullptr;
  pdu()->take_first_binding(nullptr, &taken);
  if (taken == nullptr) return NPmcResult::kNoResult;
  // An INTEGER reads as itself and the unsigned 32-bit types bit for bit;
  // anything else (a text, NULL, a name, an exception such as noSuchObject)
  // is no integer at all and gives -7, the caller's value left alone.
  NPmcResult::ECode code = NPmcResult::kSuccess;
  std::int32_t number = 0;
  switch (taken->get_type()) {
    case NPmcAsnValue::kInteger:
      number = taken->get_long(&code);
      break;
    case NPmcAsnValue::kCounter32:
    case NPmcAsnValue::kGauge32:
    case NPmcAsnValue::kTimeTicks:
      number = static_cast<std::int32_t>(taken->get_ulong(&code));
      break;
    default:
      code = NPmcResult::kNoResult;
      break;
  }
  taken->destroy();
  if (code != NPmcResult::kSuccess) return NPmcResult::kNoResult;
  *value = number;
  return NPmcResult::kSuccess;
}

NPmcResult::ECode CPmcGetData::get_integer(int* value) {
  if (value == nullptr) return NPmcResult::kInvalidArgument;
  const NPmcResult::ECode code = exchange_get();
  if (code != NPmcResult::kSuccess) return code;
  return take_integer(value);
}

NPmcResult::ECode CPmcGetData::get_integers(int* values, int count) {
  if (values == nullptr && count > 0) return NPmcResult::kInvalidArgument;
  NPmcResult::ECode code = exchange_get();
  if (code != NPmcResult::kSuccess) return code;
  for (int i = 0; i < count; ++i) {
    code = take_integer(&values[i]);
    if (code != NPmcResult::kSuccess) return code;
  }
  return NPmcResult::kSuccess;
}

NPmcResult::ECode CPmcGetData::get_string(char* out) {
  if (out == nullptr) return NPmcResult::kInvalidArgument;
  NPmcResult::ECode code = exchange_get();
  if (code != NPmcResult::kSuccess) return code;
  IPmcAsnValue* taken = nullptr;
  pdu()->take_first_binding(nullptr, &taken);
  if (taken == nullptr) return NPmcResult::kNoResult;
  // Only an OCTET STRING, or an OBJECT IDENTIFIER as its dotted name (a
  // printer's sysObjectID), is a text: an integer's digits, NULL's empty text
  // or an exception would be a made-up answer.
  const NPmcAsnValue::EAsnType type = taken->get_type();
  if (type != NPmcAsnValue::kOctetString && type != NPmcAsnValue::kObjectId) {
    taken->destroy();
    return NPmcResult::kNoResult;
  }
  IPmcTextBuffer* text = taken->get_text(&code);
  taken->destroy();
  if (text == nullptr) return code == NPmcResult::kSuccess ? NPmcResult::kOutOfMemory : code;
  // An agent may send far more than the caller's 256 bytes, so the copy is cut.
  std::uint32_t length = text->get_length();
  if (length > kGetDataTextLimit) length = kGetDataTextLimit;
  if (length > 0) std::memcpy(out, text->get_data(), length);
  out[length] = '\0';
  text->destroy();
  return NPmcResult::kSuccess;
}

NPmcResult::ECode CPmcGetData::get_data(IPmcPduList* out, const char* root_oid) {
  if (out == nullptr || root_oid == nullptr) return NPmcResult::kInvalidArgument;
  if (pdu() == nullptr) return NPmcResult::kNotInitialized;
  NPmcResult::ECode code = NPmcResult::kSuccess;
  IPmcSnmpRequestSession* session = pms_create_snmp_request_session(&code);
  if (session == nullptr) return code;
  IPmcAsnObjectID* root = pmc_create_asn_object_id(root_oid, &code);
  if (root == nullptr) {
    session->destroy();
    return code == NPmcResult::kSuccess ? NPmcResult::kInvalidArgument : code;
  }

  CPmcTableWalk walk(root);
  code = walk.start(pdu());
  while (code == NPmcResult::kSuccess) {
    pdu()->set_type(NPmcPduType::kGetNextRequest);
    code = session->send_sync(pdu(), target());
    if (code != NPmcResult::kSuccess) break;
    // An SNMPv1 agent past the end of its view answers noSuchName: the
    // table ended. Any other error status ends the walk as a failure.
    if (pdu()->get_error_status() == kNoSuchNameStatus) break;
    code = ReplyStatus(pdu());
    if (code != NPmcResult::kSuccess) break;
    const CPmcTableWalk::EStep step = walk.step(pdu(), out, &code);
    if (step != CPmcTableWalk::kGoOn) break;
  }
  if (code == NPmcResult::kSuccess && walk.rows() >= kPmcWalkRowLimit)
    pmc_log_write(kGetDataLog, NPmcLogging::kLogError, "get_data(): walk stopped after %u rows.",
                  static_cast<unsigned>(walk.rows()));
  root->destroy();
  session->destroy();
  return code;
}

}  // namespace

IPmcGetData* pmc_create_get_data(NPmcResult::ECode* err) {
  return pmc_make_snmp_reader<CPmcGetData, IPmcGetData>(err);
}
