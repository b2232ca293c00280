// The records of the monitor's own network clients: one SNMP version 1
// request over UDP port 161, and a raw TCP link to port 9100.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include "lm_record.h"

// ---- SNMP ----------------------------------------------------------------------

#define LM_SNMP_PORT 161
#define LM_SNMP_MAX_BINDINGS 30
#define LM_SNMP_MAX_COMPONENTS 60
#define LM_SNMP_MAX_VALUE 1024
#define LM_SNMP_MAX_COMMUNITY 32     // bytes a message's community may hold
#define LM_SNMP_COMMUNITY_CHARS 31   // bytes of a stored community, without terminator
#define LM_SNMP_MAX_RESULTS 64
#define LM_SNMP_BUFFER 2048          // one encoded request or one datagram received
#define LM_SNMP_OID_CHARS 255        // an OID text, without terminator
#define LM_SNMP_KEY_BYTES 32         // the key that scrambles stored communities

// ASN.1 tags the client writes or reads.
#define LM_BER_INTEGER 0x02u
#define LM_BER_OCTETS 0x04u
#define LM_BER_NULL 0x05u
#define LM_BER_OID 0x06u
#define LM_BER_SEQUENCE 0x30u
#define LM_BER_IPADDRESS 0x40u
#define LM_BER_COUNTER 0x41u
#define LM_BER_GAUGE 0x42u
#define LM_BER_TIMETICKS 0x43u
#define LM_BER_OPAQUE 0x44u
// The exceptions an agent answers in place of a value it does not have.
#define LM_BER_NO_SUCH_OBJECT 0x80u
#define LM_BER_NO_SUCH_INSTANCE 0x81u
#define LM_BER_END_OF_MIB_VIEW 0x82u
#define LM_PDU_GET 0xA0u
#define LM_PDU_GETNEXT 0xA1u
#define LM_PDU_RESPONSE 0xA2u
#define LM_PDU_SET 0xA3u
#define LM_PDU_TRAP 0xA4u

// The status of a request.
#define LM_SNMP_OK 0
#define LM_SNMP_SOCKET_ERROR 1
#define LM_SNMP_NO_SOCKET 4
#define LM_SNMP_TIMEOUT 5
#define LM_SNMP_SEND_FAILED 10
#define LM_SNMP_NO_VALUE 13  // the agent answered, but not with a value of the type asked
// The last failing operation, beside the socket error code.
#define LM_SNMP_OP_SEND 10
#define LM_SNMP_OP_RECEIVE 11

// One variable binding. Integer types keep a 32-bit integer in the value's
// first four bytes, an OBJECT IDENTIFIER its components (4 bytes each).
struct SnmpBinding {
  WORD oidLength;  // bytes: 4 per component
  DWORD oid[LM_SNMP_MAX_COMPONENTS];
  BYTE valueType;
  WORD valueLength;
  union {
    INT integer;
    DWORD components[LM_SNMP_MAX_COMPONENTS];
    BYTE bytes[LM_SNMP_MAX_VALUE];
  } value;
};

// A request or a reply.
struct SnmpMessage {
  DWORD version;
  char community[LM_SNMP_MAX_COMMUNITY + 1];
  BYTE pduKind;
  DWORD requestId;
  DWORD errorStatus;
  DWORD errorIndex;
  WORD bindingCount;
  SnmpBinding bindings[LM_SNMP_MAX_BINDINGS];
};

struct SnmpCommunity {
  char text[LM_SNMP_COMMUNITY_CHARS + 1];
  BYTE mark;  // the value's name begins with the "SelectCN" text
  DWORD requestId;  // 0: the record is not in use
};
static_assert(sizeof(SnmpCommunity) == 40);

struct SnmpResult {
  char sender[256];
  char valueText[256];
  INT integer;
  char oidText[512];
};

// The state of one request, on the caller's stack.
struct SnmpQuery {
  DWORD status;
  DWORD lastOperation;
  SOCKET socket;
  DWORD port;
  DWORD localPort;  // not searched for: the socket is never bound
  char address[512];
  SnmpResult results[LM_SNMP_MAX_RESULTS];
  DWORD resultCount;
  ADDRINFOA* resolved;
  char oidText[LM_SNMP_OID_CHARS + 1];
  BYTE expectedType;
  SnmpMessage request;
  SnmpMessage reply;
  SOCKADDR_STORAGE source;  // of the resolved address's family
  BYTE buffer[LM_SNMP_BUFFER];
  DWORD requestLength;
  SnmpCommunity communities[2];
};

// ---- Raw TCP to port 9100 ------------------------------------------------------

#define LM_RAW_TCP_PORT 9100
#define LM_TCP_RECEIVE_TIMEOUT_MS 10000
#define LM_TCP_DEFAULT_KEEPALIVE 5u
#define LM_TCP_MAX_KEEPALIVE 1000u

// A connection to a printer's raw print port; made and freed on the private
// heap.
class RawTcpLink {
 public:
  RawTcpLink(BOOL blockingLink, DWORD interval);
  virtual ~RawTcpLink();
  RawTcpLink(const RawTcpLink&) = delete;
  RawTcpLink& operator=(const RawTcpLink&) = delete;

  static void* operator new(size_t bytes) noexcept;
  static void operator delete(void* block) noexcept;

  ADDRINFOA* resolved = nullptr;
  DWORD lastError = 0;
  DWORD blocking = 0;
  DWORD keepAliveInterval = LM_TCP_DEFAULT_KEEPALIVE;
  DWORD passCounter = 0;
  SOCKET socket = INVALID_SOCKET;
};

// ---- What the clients offer -------------------------------------------------

// ---- lm_snmp_ber.cpp: the SNMP client's BER encoder and exact-fit decoder
// Encodes a message into out; the length, or 0 when it cannot be encoded in size bytes.
DWORD LM_SnmpEncode(const SnmpMessage* message, BYTE* out, DWORD size);
// Decodes a GetResponse or Trap that fills exactly length bytes; FALSE otherwise.
BOOL LM_SnmpDecode(const BYTE* bytes, DWORD length, SnmpMessage* message);
// An OID text split at '.', ',', ' ' and tab; FALSE when it is over 255
// characters, names fewer than 2 or more than 60 components, or a component
// is not a decimal number of 32 bits.
BOOL LM_SnmpParseOid(LPCSTR text, DWORD* components, DWORD* count);
// Components in dotted decimal; FALSE when they do not fit capacity bytes.
BOOL LM_SnmpFormatOid(const DWORD* components, DWORD count, char* out, DWORD capacity);

// ---- lm_snmp_community.cpp: which communities a request carries
// The stored communities when "SelectCN" can be read, else (or for a missing
// "DefaultCN") the default community; each record in use gets its own id.
void LM_SnmpSelectCommunities(SnmpCommunity communities[2]);
// The key that scrambles stored communities: the monitor's "CommunityKey"
// setting when it holds 32 bytes, else the built-in key.
void LM_SnmpCommunityKey(BYTE key[LM_SNMP_KEY_BYTES]);
extern const BYTE LM_SNMP_BUILTIN_KEY[LM_SNMP_KEY_BYTES];

// ---- lm_snmp_client.cpp: one SNMP version 1 request per call
// Each answers 1 on success, 0 on failure or a null argument.
BOOL LM_SnmpGetDeviceId(LPCSTR address, char* text);                // text: 256 bytes
BOOL LM_SnmpGetNext(LPCSTR address, char* valueText, char* oidText);  // both 256 bytes
BOOL LM_SnmpGetInteger(LPCSTR address, INT* value, LPCSTR oidText);
BOOL LM_SnmpGetConsoleLocalization(LPCSTR address, INT* value);
// One request of the given kind and expected value type; result 0 in
// query->results when it answers 1.
BOOL LM_SnmpRequest(SnmpQuery* query, LPCSTR address, LPCSTR oidText, BYTE pduKind, BYTE expectedType);

// ---- lm_raw_tcp.cpp: raw TCP to a printer's port 9100
// Keep-alive of a kept link: a universal exit, an empty "@PJL", a universal exit.
constexpr char LM_TCP_KEEPALIVE[] = "\x1B%-12345X@PJL\x1B%-12345X";
constexpr DWORD LM_TCP_KEEPALIVE_LENGTH = sizeof LM_TCP_KEEPALIVE - 1;
static_assert(LM_TCP_KEEPALIVE_LENGTH == 22);
BOOL LM_TcpTransact(LPCSTR address, const BYTE* request, DWORD length, BYTE* reply, DWORD size, DWORD* received);
BOOL LM_TcpOpen(RawTcpLink** link, LPCSTR address);
BOOL LM_TcpSend(RawTcpLink** link, const BYTE* bytes, DWORD length);
BOOL LM_TcpReceive(RawTcpLink** link, BYTE* buffer, DWORD size, DWORD* received);
BOOL LM_TcpClose(RawTcpLink** link);
// Closes a USTATUS conversation's kept TCP link, when there is one.
void LM_CloseToolSession(PortRecord* record);
// The keep-alive interval in receive passes, from "ConnectTime".
DWORD LM_TcpKeepAliveInterval();

// ---- lm_port_address.cpp: the address of a Standard TCP/IP port ------------
// The printer address of a Standard TCP/IP port as heap ANSI text (LM_FreeA),
// or null.
LPSTR LM_GetPortAddress(LPCWSTR portName);
