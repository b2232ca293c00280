// Reading one object or one table of a printer: every read makes a get-data
// reader of its own through kestpmc, configures it from the connection, asks
// and releases it. Failed calls into kestpmc are logged by name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/pmc_result.h"

class IPmcPdu;

// Where and how to ask one printer.
struct PswConnection {
  std::int32_t protocol = 0;  // 1 IP, 2 IPX
  char address[64] = {};
  std::uint16_t port = 0;  // 161 IP, 36879 IPX
  std::uint32_t timeout_ms = 0;
  std::uint32_t retries = 0;
  std::uint32_t max_size = 0;
  char community[256] = {};
  std::uint8_t community_set = 0;  // 0: kestpmc's default community
};

// Sets up connection (written) for a printer: the address (read, at most 63
// characters), the protocol's port and the reader settings. -2 for another
// protocol or a longer address (the protocol and address are kept as given
// otherwise, like the option object's).
NPmcResult::ECode PSW_InitConnection(PswConnection* connection, std::int32_t protocol, const char* address,
                                     std::uint32_t timeout_ms, std::uint32_t retries, std::uint32_t max_size);
// Stores text (read, at most 255 characters; longer ones are refused with -2)
// as the community of every later read.
NPmcResult::ECode PSW_SetConnectionCommunity(PswConnection* connection, const char* text);

// One row of a table walk: the bindings of one reply, in the order the
// columns were added. A missing binding, or a value without the reading
// asked for, reads as 0 or empty.
class CPswRow {
 public:
  explicit CPswRow(IPmcPdu* pdu) : m_pdu(pdu) {}

  std::uint32_t size() const;
  std::int32_t integer(std::uint32_t column) const;
  std::uint32_t unsigned_integer(std::uint32_t column) const;
  // The value's text form into field (written), cut to size - 1 bytes.
  void text(std::uint32_t column, char* field, std::size_t size) const;
  // At most size of the value's octets into out (written); answers how many.
  std::uint32_t octets(std::uint32_t column, std::uint8_t* out, std::uint32_t size) const;
  // The row index: the number that follows the column's identifier (read)
  // and a dot in the binding's name. false when the binding lies outside the
  // column or the number is not a 32-bit one.
  bool row_index(std::uint32_t column, const char* column_oid, std::int32_t* index) const;

 private:
  class IPmcVarBind* binding(std::uint32_t column) const;
  IPmcPdu* m_pdu;
};

// What a walk does with each row; a code other than 0 ends the walk with it.
class IPswRowHandler {
 public:
  virtual NPmcResult::ECode take_row(const CPswRow& row) = 0;

 protected:
  ~IPswRowHandler() = default;
};

// What the status walks ask of a printer.
class IPswStatusSource {
 public:
  // Walks the table of columns (read; count of them, the first the key) and
  // hands every row to handler. Rows that arrived before a failure are
  // handed on too; the failure's code is answered.
  virtual NPmcResult::ECode walk(const char* const* columns, std::uint32_t count, IPswRowHandler& handler) = 0;
  // One object (read, without ".0") read as text into out (written, 256 bytes).
  virtual NPmcResult::ECode get_text(const char* oid, char* out) = 0;
  virtual NPmcResult::ECode get_integer(const char* oid, std::int32_t* value) = 0;

 protected:
  ~IPswStatusSource() = default;
};

// The printer itself, through kestpmc's get-data reader.
class CPswSnmpSource final : public IPswStatusSource {
 public:
  explicit CPswSnmpSource(const PswConnection& connection) : m_connection(connection) {}

  NPmcResult::ECode walk(const char* const* columns, std::uint32_t count, IPswRowHandler& handler) override;
  NPmcResult::ECode get_text(const char* oid, char* out) override;
  NPmcResult::ECode get_integer(const char* oid, std::int32_t* value) override;
  // One object (read; with instance asked for with ".0") read as text into
  // out (written, 256 bytes, cut to 255 characters).
  NPmcResult::ECode read_text(const char* oid, bool instance, char* out);
  // count objects (read, at most 4) in one GET, read as integers into values
  // (written, count of them).
  NPmcResult::ECode read_integers(const char* const* oids, std::uint32_t count, bool instance,
                                  std::int32_t* values);

 private:
  const PswConnection& m_connection;
};
