// Reading socket:// printer URIs.
#include "network_printer.h"

#include <cctype>

namespace printhost {
namespace {

bool HostNameChar(char c) {
  // The cast matters because std::isalnum is undefined for a negative char, which a non-ASCII byte
  // may be.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

bool Ipv6Char(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

}  // namespace

std::string NetworkPrinter::Uri() const {
  const bool v6 = host.find(':') != std::string::npos;
  return "socket://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string NetworkPrinter::PortName() const {
  return "IP_" + host + (port == kRawPrintPort ? std::string() : "_" + std::to_string(port));
}

// `problem` must point to a string; it is written only on failure.
std::optional<NetworkPrinter> ParsePrinterUri(const std::string& text, std::string* problem) {
  const std::string scheme = "socket://";
  std::string lower = text.substr(0, scheme.size());
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower != scheme) {
    *problem = "the printer is written socket://HOST[:PORT]";
    return std::nullopt;
  }
  std::string rest = text.substr(scheme.size());
  // A trailing slash is allowed; a path or options are not.
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.find_first_of("/?#@") != std::string::npos) {
    *problem = "socket:// takes a host and a port, no path, options or user";
    return std::nullopt;
  }
  NetworkPrinter printer;
  std::string portText;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string::npos) {
      *problem = "an IPv6 address needs its closing bracket";
      return std::nullopt;
    }
    // For "[::1]:9101" close is 4, which gives the host "::1" and leaves ":9101" in `after`.
    printer.host = rest.substr(1, close - 1);
    const std::string after = rest.substr(close + 1);
    if (!after.empty() && after.front() != ':') {
      *problem = "only :PORT may follow the address";
      return std::nullopt;
    }
    if (after == ":") {
      *problem = "no port after the colon";
      return std::nullopt;
    }
    if (!after.empty()) portText = after.substr(1);
    if (printer.host.empty() || printer.host.find(':') == std::string::npos) {
      *problem = "brackets hold an IPv6 address";
      return std::nullopt;
    }
    for (char c : printer.host) {
      if (!Ipv6Char(c)) {
        *problem = "brackets hold an IPv6 address";
        return std::nullopt;
      }
    }
  } else {
    const std::size_t colon = rest.find(':');
    // Without a colon, substr takes all of `rest`. An unbracketed "::1" splits at its first colon
    // and fails as having no host.
    printer.host = rest.substr(0, colon);
    if (colon != std::string::npos) portText = rest.substr(colon + 1);
    if (printer.host.empty()) {
      *problem = "no host";
      return std::nullopt;
    }
    for (char c : printer.host) {
      if (!HostNameChar(c)) {
        *problem = "the host " + printer.host + " is neither an address nor a host name";
        return std::nullopt;
      }
    }
  }
  // Bracketed text is left out because its address has colons even when no port follows.
  if (rest.find(':') != std::string::npos && rest.front() != '[' && portText.empty()) {
    *problem = "no port after the colon";
    return std::nullopt;
  }
  // With no port text, the port stays kRawPrintPort.
  if (!portText.empty()) {
    unsigned value = 0;
    for (char c : portText) {
      // Testing value before it grows keeps it at or below 655359, so a long digit string cannot
      // wrap round into range. 70000 makes the range check below refuse the text.
      if (c < '0' || c > '9' || value > 65535) {
        value = 70000;
        break;
      }
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) {
      *problem = "the port " + portText + " is not a number from 1 to 65535";
      return std::nullopt;
    }
    printer.port = static_cast<std::uint16_t>(value);
  }
  return printer;
}

}  // namespace printhost
