// Reading one object or one table of a printer through kestpmc's get-data
// reader, and the rows a walk hands on.
#include "psw_snmp_read.h"

#include <cstring>

#include "psw_address.h"
#include "psw_log.h"
#include "psw_text.h"
#include "snmp/pmc_get_data.h"

namespace {

// The reply texts are read into 256-byte buffers.
constexpr std::size_t kReadTextSize = 256;
// The most integers one GET of read_integers asks for.
constexpr std::uint32_t kReadMostIntegers = 4;

// Steps 1-4 of every read: a reader made, given the community, set up for
// the printer and given the objects (read: count of them; with instance, each
// asked for with ".0"). null, with the code in *code (written) and the failed
// call logged, on failure.
IPmcGetData* OpenReader(const PswConnection& connection, const char* const* oids, std::uint32_t count,
                        bool instance, NPmcResult::ECode* code) {
  *code = NPmcResult::kSuccess;
  IPmcGetData* reader = pmc_create_get_data(code);
  if (reader == nullptr) {
    // A null reader never leaves with a success code, since callers return that code as their own
    // answer.
    if (*code == NPmcResult::kSuccess) *code = NPmcResult::kOutOfMemory;
    PSW_LogFailure("pmc_create_get_data()", *code);
    return nullptr;
  }
  // Given before init, and only when one was set, so that otherwise the reader keeps its own
  // setting.
  if (connection.community_set != 0) reader->set_community(connection.community);
  *code = reader->init(connection.address, static_cast<IPmcNetworkAddress::EProtocol>(connection.protocol),
                       connection.port, connection.timeout_ms, connection.retries, connection.max_size);
  if (*code != NPmcResult::kSuccess) {
    PSW_LogFailure("pGetData->init()", *code);
    reader->release();
    return nullptr;
  }
  // The order of adding is the order of the columns, which CPswRow later uses to find its values.
  // A single refused OID gives up the whole reader.
  for (std::uint32_t i = 0; i < count; ++i) {
    *code = reader->add_oid_string(oids[i], instance);
    if (*code != NPmcResult::kSuccess) {
      PSW_LogFailure("pGetData->add_oid_string()", *code);
      reader->release();
      return nullptr;
    }
  }
  // From here the caller owns the reader and must release it.
  return reader;
}

}  // namespace

// The length is checked before anything is written, so a refused address leaves the connection as
// it was. An unknown protocol is refused only after address and protocol are stored, so a
// connection must not be used after a failure. The community is not touched here.
NPmcResult::ECode PSW_InitConnection(PswConnection* connection, std::int32_t protocol, const char* address,
                                     std::uint32_t timeout_ms, std::uint32_t retries, std::uint32_t max_size) {
  if (address == nullptr || psw_text::BoundedLength(address, kPswAddressLimit + 1) > kPswAddressLimit)
    return NPmcResult::kInvalidArgument;
  psw_text::CopyCut(connection->address, sizeof connection->address, address);
  connection->protocol = protocol;
  if (protocol == kPswProtocolIp)
    connection->port = kPswSnmpPortIp;
  else if (protocol == kPswProtocolIpx)
    connection->port = kPswSnmpPortIpx;
  else
    return NPmcResult::kInvalidArgument;
  connection->timeout_ms = timeout_ms;
  connection->retries = retries;
  connection->max_size = max_size;
  return NPmcResult::kSuccess;
}

// A text that would need cutting is refused and the former community kept. An empty text is
// accepted and counts as set, so it is still handed to the reader.
NPmcResult::ECode PSW_SetConnectionCommunity(PswConnection* connection, const char* text) {
  if (text == nullptr || psw_text::BoundedLength(text, sizeof connection->community) >= sizeof connection->community)
    return NPmcResult::kInvalidArgument;
  psw_text::CopyCut(connection->community, sizeof connection->community, text);
  connection->community_set = 1;
  return NPmcResult::kSuccess;
}

// The one place that checks the column number. A row without a list or with fewer bindings than
// columns gives null, which the readers below turn into their empty answers.
IPmcVarBind* CPswRow::binding(std::uint32_t column) const {
  IPmcVarBindList* bindings = m_pdu == nullptr ? nullptr : m_pdu->get_var_bind_list();
  if (bindings == nullptr || column >= bindings->count()) return nullptr;
  return bindings->at(column);
}

std::uint32_t CPswRow::size() const {
  IPmcVarBindList* bindings = m_pdu == nullptr ? nullptr : m_pdu->get_var_bind_list();
  return bindings == nullptr ? 0 : bindings->count();
}

// A missing value, or one that cannot be read as a number, gives 0, so callers cannot tell it from
// a real 0. Negative numbers pass through.
std::int32_t CPswRow::integer(std::uint32_t column) const {
  IPmcVarBind* b = binding(column);
  IPmcAsnValue* value = b == nullptr ? nullptr : b->get_value();
  if (value == nullptr) return 0;
  NPmcResult::ECode code = NPmcResult::kSuccess;
  const std::int32_t number = value->get_long(&code);
  return code == NPmcResult::kSuccess ? number : 0;
}

std::uint32_t CPswRow::unsigned_integer(std::uint32_t column) const {
  IPmcVarBind* b = binding(column);
  IPmcAsnValue* value = b == nullptr ? nullptr : b->get_value();
  if (value == nullptr) return 0;
  NPmcResult::ECode code = NPmcResult::kSuccess;
  const std::uint32_t number = value->get_ulong(&code);
  return code == NPmcResult::kSuccess ? number : 0;
}

// The field is terminated before anything can fail, so size must be at least 1 and a missing value
// leaves an empty text.
void CPswRow::text(std::uint32_t column, char* field, std::size_t size) const {
  field[0] = '\0';
  IPmcVarBind* b = binding(column);
  IPmcAsnValue* value = b == nullptr ? nullptr : b->get_value();
  if (value == nullptr) return;
  NPmcResult::ECode code = NPmcResult::kSuccess;
  IPmcTextBuffer* text = value->get_text(&code);
  if (text == nullptr) return;
  if (code == NPmcResult::kSuccess) psw_text::CopyCutBytes(field, size, text->get_data(), text->get_length());
  // The buffer is given back even when the code reports a failure.
  text->destroy();
}

// Copies raw bytes without a terminator. A result equal to size may mean that the value was cut,
// so a caller who must know asks for one byte more than it wants.
std::uint32_t CPswRow::octets(std::uint32_t column, std::uint8_t* out, std::uint32_t size) const {
  IPmcVarBind* b = binding(column);
  IPmcAsnValue* value = b == nullptr ? nullptr : b->get_value();
  if (value == nullptr) return 0;
  NPmcResult::ECode code = NPmcResult::kSuccess;
  std::uint32_t length = 0;
  const std::uint8_t* bytes = value->get_bytes(&length, &code);
  if (bytes == nullptr || code != NPmcResult::kSuccess) return 0;
  if (length > size) length = size;
  std::memcpy(out, bytes, length);
  return length;
}

// Takes the number that follows the column's OID in the name of a binding. For the column
// "1.3.6.1.2.1.43.8.2.1.2" and the name "1.3.6.1.2.1.43.8.2.1.2.1.5" the index is 1, and the rest
// is ignored. The dot is required so that a name under column 21 is not taken for column 2. The
// index is written only when true is returned.
bool CPswRow::row_index(std::uint32_t column, const char* column_oid, std::int32_t* index) const {
  IPmcVarBind* b = binding(column);
  IPmcAsnObjectID* oid = b == nullptr ? nullptr : b->get_oid();
  if (oid == nullptr) return false;
  NPmcResult::ECode code = NPmcResult::kSuccess;
  IPmcTextBuffer* text = oid->get_text(&code);
  if (text == nullptr) return false;
  bool found = false;
  const char* name = text->get_data();
  const std::size_t prefix = std::strlen(column_oid);
  if (code == NPmcResult::kSuccess && name != nullptr && psw_text::StartsWith(name, column_oid) &&
      name[prefix] == '.') {
    // The next arc, read as a 32-bit signed number.
    std::uint64_t number = 0;
    const char* p = name + prefix + 1;
    // Stops as soon as the number passes the 32-bit limit, so the 64-bit total cannot overflow.
    // The test below then refuses it.
    for (; *p >= '0' && *p <= '9' && number <= 0x7FFFFFFF; ++p) number = number * 10 + static_cast<unsigned>(*p - '0');
    // Wants at least one digit, with the end of the name or another dot after it.
    found = p != name + prefix + 1 && (*p == '\0' || *p == '.') && number <= 0x7FFFFFFF;
    if (found) *index = static_cast<std::int32_t>(number);
  }
  text->destroy();
  return found;
}

// Reads the whole table into a list first and then hands its rows to the handler one by one. There
// must be at least one column, because the first one steers the walk.
NPmcResult::ECode CPswSnmpSource::walk(const char* const* columns, std::uint32_t count, IPswRowHandler& handler) {
  NPmcResult::ECode code = NPmcResult::kSuccess;
  IPmcGetData* reader = OpenReader(m_connection, columns, count, false, &code);
  if (reader == nullptr) return code;
  IPmcPduList* rows = pms_create_pdu_list(&code);
  if (rows == nullptr) {
    reader->release();
    return code == NPmcResult::kSuccess ? NPmcResult::kOutOfMemory : code;
  }
  code = reader->get_data(rows, columns[0]);
  if (code != NPmcResult::kSuccess) PSW_LogFailure("pGetData->get_data()", code);
  // The rows that arrived before a failure are kept.
  NPmcResult::ECode iterated = NPmcResult::kSuccess;
  IPmcListIterator* it = rows->create_iterator(&iterated);
  if (it == nullptr) {
    // The first failure is the one returned: an error from the read is not replaced by one from
    // the iterator or the handler.
    if (code == NPmcResult::kSuccess) code = iterated == NPmcResult::kSuccess ? NPmcResult::kOutOfMemory : iterated;
  } else {
    for (IPmcPdu* pdu; (pdu = rows->item_at(it)) != nullptr; rows->advance(it)) {
      // The row is a temporary view of the PDU, so a handler must copy what it wants to keep.
      const NPmcResult::ECode taken = handler.take_row(CPswRow(pdu));
      if (taken != NPmcResult::kSuccess) {
        if (code == NPmcResult::kSuccess) code = taken;
        break;
      }
    }
    // The iterator goes before its list, and the list before the reader.
    rows->destroy_iterator(it);
  }
  rows->destroy();
  reader->release();
  return code;
}

// Asks for the OID exactly as given, so it must already name the instance. The output needs room
// for 256 bytes.
NPmcResult::ECode CPswSnmpSource::get_text(const char* oid, char* out) { return read_text(oid, false, out); }

NPmcResult::ECode CPswSnmpSource::get_integer(const char* oid, std::int32_t* value) {
  return read_integers(&oid, 1, false, value);
}

NPmcResult::ECode CPswSnmpSource::read_text(const char* oid, bool instance, char* out) {
  NPmcResult::ECode code = NPmcResult::kSuccess;
  IPmcGetData* reader = OpenReader(m_connection, &oid, 1, instance, &code);
  if (reader == nullptr) return code;
  char text[kReadTextSize];
  code = reader->get_string(text);
  // The text goes through a local buffer, so the caller's field changes only on success.
  if (code == NPmcResult::kSuccess) psw_text::CopyCut(out, kReadTextSize, text);
  reader->release();
  return code;
}

// The output is written only after a successful read, so preset values survive a failure. At most
// four numbers are handed back.
NPmcResult::ECode CPswSnmpSource::read_integers(const char* const* oids, std::uint32_t count, bool instance,
                                                std::int32_t* values) {
  NPmcResult::ECode code = NPmcResult::kSuccess;
  IPmcGetData* reader = OpenReader(m_connection, oids, count, instance, &code);
  if (reader == nullptr) return code;
  int numbers[kReadMostIntegers] = {};
  if (count > kReadMostIntegers) count = kReadMostIntegers;
  // A single object has its own call; two or more are fetched together and returned in the order
  // of the OIDs.
  code = count == 1 ? reader->get_integer(numbers) : reader->get_integers(numbers, static_cast<int>(count));
  if (code == NPmcResult::kSuccess)
    for (std::uint32_t i = 0; i < count; ++i) values[i] = numbers[i];
  reader->release();
  return code;
}
