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

NPmcResult::ECode CPmcGetData::exchange_get() {
  if (pdu() == nullptr) return NPmcResult::kNotInitialized;
  pdu()->set_type(NPmcPduType::kGetRequest);
  NPmcResult::ECode code = NPmcResult::kSuccess;
  IPmcSnmpRequestSession* session = pms_create_snmp_request_session(&code);
  if (session == nullptr) return code;
  code = session->send_sync(pdu(), target());
  session->destroy();
  return code;
}

NPmcResult::ECode CPmcGetData::take_integer(int* value) {
  IPmcAsnValue* taken = nullptr;
  pdu()->take_first_binding(nullptr, &taken);
  if (taken == nullptr) return NPmcResult::kNoResult;
  // A value without an integer reading gives what the value model answers
  // for it (-1 for NULL); the reply's status is not the reader's concern.
  *value = taken->get_long(nullptr);
  taken->destroy();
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
  IPmcTextBuffer* text = taken->get_text(&code);
  taken->destroy();
  if (text == nullptr) return code == NPmcResult::kSuccess ? NPmcResult::kOutOfMemory : code;
  // Any value with a text form (an empty one for NULL) is copied; an agent
  // may send far more than the caller's 256 bytes, so the copy is cut.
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
