// A network printer the host prints to: `socket://HOST[:PORT]`, the form of
// lp's device URIs for a printer's raw print port (9100 unless given). HOST is
// a dotted address, a host name or an IPv6 address in brackets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace printhost {

inline constexpr std::uint16_t kRawPrintPort = 9100;

struct NetworkPrinter {
  std::string host;  // without brackets
  std::uint16_t port = kRawPrintPort;

  // The URI as the user reads it back: "socket://127.0.0.1:9100".
  std::string Uri() const;
  // The name of its Standard TCP/IP port: "IP_127.0.0.1", with the port
  // number after an underscore when it is not 9100.
  std::string PortName() const;
};

// Reads a printer URI; nothing, with `problem` saying why, when the text is
// not one.
std::optional<NetworkPrinter> ParsePrinterUri(const std::string& text, std::string* problem);

}  // namespace printhost
