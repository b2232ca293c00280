// The registry's text form: seeding from a compact description, snapshots,
// and the file the print host saves between runs.
#include <platform/testing.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "registry_store.h"

namespace platform::storage {
namespace {

// Turns the registry tree into line-based text and reads such text back. SerializeRegistry sends
// each non-empty root through WriteKey, which emits a bracketed path, then one typed line per
// value, then the subkeys. ParseHiveText takes the same shape apart with Unescape and ParseValue,
// and changes the tree only once the whole text has parsed. Both work on the tree without locking
// it, so the functions in platform::testing take the registry lock before they call them.
struct RootName {
  std::uintptr_t value;
  const char* shortName;
  const char* longName;
};
const RootName kRoots[] = {
    {0x80000000u, "HKCR", "HKEY_CLASSES_ROOT"},
    {0x80000001u, "HKCU", "HKEY_CURRENT_USER"},
    {0x80000002u, "HKLM", "HKEY_LOCAL_MACHINE"},
    {0x80000003u, "HKU", "HKEY_USERS"},
};

std::string Escape(WStringView text) {
  std::string out;
  for (WCHAR c : text) {
    if (c == u'\\') {
      out += "\\\\";
    } else if (c == u'"') {
      out += "\\\"";
    } else if (c == u'\n') {
      out += "\\n";
    } else if (c == u'\t') {
      out += "\\t";
    } else if (c == 0) {
      out += "\\0";
    } else {
      out += ToUtf8(WStringView(&c, 1));
    }
  }
  return out;
}

// Reads escaped text up to `stop` (or the end); false for a bad escape.
bool Unescape(const std::string& in, std::size_t& pos, char stop, WString& out) {
  // Plain bytes gather here so that a multi-byte UTF-8 sequence is decoded whole; flushing before
  // each escape and at the end keeps the output in order.
  std::string bytes;
  auto flush = [&] {
    out += FromUtf8(bytes);
    bytes.clear();
  };
  // Stops on `stop` without consuming it, so the caller can tell a closing quote from the end of
  // the input. An escaped quote is taken by the escape branch and never ends the text.
  while (pos < in.size() && in[pos] != stop) {
    char c = in[pos++];
    if (c != '\\') {
      bytes.push_back(c);
      continue;
    }
    if (pos >= in.size()) return false;
    c = in[pos++];
    flush();
    switch (c) {
      case '\\':
        out.push_back(u'\\');
        break;
      case '"':
        out.push_back(u'"');
        break;
      case 'n':
        out.push_back(u'\n');
        break;
      case 't':
        out.push_back(u'\t');
        break;
      case '0':
        out.push_back(0);
        break;
      default:
        return false;
    }
  }
  flush();
  return true;
}

// Low byte first, whatever the host's byte order: 0x0041 becomes 41 00.
std::vector<BYTE> WideBytes(const WString& text) {
  std::vector<BYTE> out;
  for (WCHAR c : text) {
    out.push_back(static_cast<BYTE>(c));
    out.push_back(static_cast<BYTE>(c >> 8));
  }
  return out;
}

// A string value written as text when it is plain text with one terminator.
bool AsText(const std::vector<BYTE>& data, WString& text) {
  // Empty or odd-sized data cannot be terminated UTF-16, so WriteKey falls back to hex. The bytes
  // 41 00 00 00 give "A", while 41 00 alone lacks the terminator and stays hex.
  if (data.size() < 2 || data.size() % 2 != 0) return false;
  for (std::size_t i = 0; i + 1 < data.size(); i += 2)
    text.push_back(static_cast<WCHAR>(data[i] | (data[i + 1] << 8)));
  if (text.back() != 0) return false;
  text.pop_back();
  // A second NUL inside the text also forces hex, because ParseValue appends exactly one
  // terminator to sz and expand values.
  return text.find(WCHAR{0}) == WString::npos;
}

void WriteKey(std::ostringstream& out, const std::string& path, const RegKey& key) {
  out << "[" << path << "]\n";
  for (const RegValue& v : key.values) {
    // An empty name is the key's default value, written as a bare @ without quotes.
    out << (v.name.empty() ? std::string("@") : "\"" + Escape(v.name) + "\"") << "=";
    WString text;
    if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && AsText(v.data, text)) {
      out << (v.type == REG_SZ ? "sz:" : "expand:") << Escape(text) << "\n";
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
      char buf[16];
      std::snprintf(
          buf, sizeof buf, "0x%08x",
          static_cast<unsigned>(v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (v.data[3] << 24)));
      out << "dword:" << buf << "\n";
    } else {
      // Everything without a readable form lands here, including a REG_DWORD that is not four
      // bytes long. The numeric type goes into the prefix, so type 7 gives "hex(7):", and the
      // bytes follow as "61,00,00,00".
      char buf[8];
      out << (v.type == REG_BINARY ? std::string("hex:") : "hex(" + std::to_string(v.type) + "):");
      for (std::size_t i = 0; i < v.data.size(); ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "%02x" : ",%02x", v.data[i]);
        out << buf;
      }
      out << "\n";
    }
  }
  // Recurses with the child's stored name rather than the upper-case map key, so the text keeps
  // the original spelling.
  for (const auto& [upper, child] : key.subkeys) WriteKey(out, path + "\\" + ToUtf8(child->name), *child);
}

bool ParseHex(const std::string& text, std::vector<BYTE>& out) {
  std::size_t pos = 0;
  // Separators are optional, so "0aff" and "0a,ff" both give two bytes, but every byte needs two
  // digits and "a,ff" fails. Empty text succeeds with no bytes.
  while (pos < text.size()) {
    if (text[pos] == ',' || text[pos] == ' ') {
      ++pos;
      continue;
    }
    if (pos + 2 > text.size() || !std::isxdigit(static_cast<unsigned char>(text[pos])) ||
        !std::isxdigit(static_cast<unsigned char>(text[pos + 1]))) {
      return false;
    }
    out.push_back(static_cast<BYTE>(std::stoul(text.substr(pos, 2), nullptr, 16)));
    pos += 2;
  }
  return true;
}

bool ParseValue(const std::string& spec, DWORD& type, std::vector<BYTE>& data) {
  const std::size_t colon = spec.find(':');
  if (colon == std::string::npos) return false;
  const std::string kind = spec.substr(0, colon);
  const std::string body = spec.substr(colon + 1);
  std::size_t pos = 0;
  WString text;
  if (kind == "sz" || kind == "expand" || kind == "multi") {
    // The body comes from a single line and holds no raw newline, so this stop character means
    // reading to the end.
    if (!Unescape(body, pos, '\n', text)) return false;
    type = kind == "sz" ? REG_SZ : (kind == "expand" ? REG_EXPAND_SZ : REG_MULTI_SZ);
    text.push_back(0);
    // A multi value separates its strings with \0 escapes and gets the closing pair of NULs here:
    // "multi:a\0b" is stored as a, NUL, b, NUL, NUL.
    if (type == REG_MULTI_SZ) text.push_back(0);
    data = WideBytes(text);
    return true;
  }
  if (kind == "dword") {
    char* end = nullptr;
    // Base 0 lets the prefix choose the radix: 16 and 0x10 are equal, while 010 is octal 8.
    // Missing digits, trailing characters and values above 32 bits are all refused below.
    const unsigned long long v = std::strtoull(body.c_str(), &end, 0);
    if (end == body.c_str() || *end != 0 || v > 0xFFFFFFFFull) return false;
    type = REG_DWORD;
    data = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
            static_cast<BYTE>(v >> 24)};
    return true;
  }
  if (kind == "hex") {
    type = REG_BINARY;
    return ParseHex(body, data);
  }
  if (kind.rfind("hex(", 0) == 0 && kind.back() == ')') {
    char* end = nullptr;
    // Skips the four characters of "hex(" and reads a decimal type; the number must run right up
    // to the closing parenthesis.
    const unsigned long v = std::strtoul(kind.c_str() + 4, &end, 10);
    if (*end != ')') return false;
    type = static_cast<DWORD>(v);
    return ParseHex(body, data);
  }
  return false;
}

void SetValue(RegKey& key, const WString& name, DWORD type, std::vector<BYTE> data) {
  // An existing value is changed in place and keeps its position; only a new name goes to the end
  // of the list.
  if (RegValue* v = key.FindValue(name)) {
    v->type = type;
    v->data = std::move(data);
  } else {
    key.values.push_back(RegValue{name, type, std::move(data)});
  }
}

}  // namespace

std::optional<std::uintptr_t> RootOfName(WStringView name) {
  for (const RootName& r : kRoots) {
    if (EqualNoCase(name, Widen(r.shortName)) || EqualNoCase(name, Widen(r.longName))) return r.value;
  }
  return std::nullopt;
}

const char* ShortRootName(std::uintptr_t root) {
  for (const RootName& r : kRoots) {
    if (r.value == root) return r.shortName;
  }
  return "?";
}

std::string SerializeRegistry(Registry& reg) {
  std::ostringstream out;
  for (const auto& [root, key] : reg.roots) {
    if (key->values.empty() && key->subkeys.empty()) continue;
    WriteKey(out, ShortRootName(root), *key);
  }
  return out.str();
}

// Merges the text into reg: keys and values it does not mention stay. The first loop only fills
// keyOrder and values, and any bad line returns false there, before reg.roots is touched.
bool ParseHiveText(Registry& reg, const std::string& text) {
  // Parsed into a copy first, so that a bad line adds nothing.
  std::map<std::uintptr_t, std::shared_ptr<RegKey>> staged;
  std::vector<std::pair<std::uintptr_t, std::vector<WString>>> keyOrder;
  // `key` is an index into keyOrder, and later into `made`, which is built in the same order.
  struct PendingValue {
    std::size_t key;
    WString name;
    DWORD type;
    std::vector<BYTE> data;
  };
  std::vector<PendingValue> values;
  std::istringstream in(text);
  std::string line;
  bool haveKey = false;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == ';') continue;
    line = line.substr(start);
    if (line[0] == '[') {
      if (line.back() != ']') return false;
      // Key names hold no backslash, so a key line is taken as it stands.
      std::vector<WString> parts = SplitKeyPath(FromUtf8(line.substr(1, line.size() - 2)));
      if (parts.empty()) return false;
      std::optional<std::uintptr_t> root = RootOfName(parts[0]);
      if (!root) return false;
      parts.erase(parts.begin());
      keyOrder.push_back({*root, parts});
      haveKey = true;
      continue;
    }
    // A value belongs to the nearest key line above it, so one that comes before any key line is
    // an error.
    if (!haveKey) return false;
    WString name;
    std::size_t pos = 0;
    if (line[0] == '@') {
      pos = 1;
    } else if (line[0] == '"') {
      pos = 1;
      // Unescape also succeeds when it runs out of input, so the position check is what detects a
      // missing closing quote.
      if (!Unescape(line, pos, '"', name) || pos >= line.size()) return false;
      ++pos;
    } else {
      return false;
    }
    if (pos >= line.size() || line[pos] != '=') return false;
    PendingValue v{keyOrder.size() - 1, name, REG_NONE, {}};
    if (!ParseValue(line.substr(pos + 1), v.type, v.data)) return false;
    values.push_back(std::move(v));
  }
  std::vector<std::shared_ptr<RegKey>> made;
  for (const auto& [root, parts] : keyOrder) {
    auto& top = reg.roots[root];
    // Creates the root if reg has none, so text can be parsed into an empty Registry.
    if (!top) top = std::make_shared<RegKey>();
    std::shared_ptr<RegKey> key = top;
    for (const WString& p : parts) key = key->AddChild(p);
    made.push_back(key);
  }
  for (PendingValue& v : values) SetValue(*made[v.key], v.name, v.type, std::move(v.data));
  return true;
}

}  // namespace platform::storage

namespace platform::testing {

using platform::storage::TheRegistry;

void ResetRegistry() {
  auto& reg = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  for (auto& [root, key] : reg.roots) {
    // Subkeys are shared pointers that may outlive the map, so they are marked before being
    // dropped. The root objects themselves stay in place and are only emptied.
    for (auto& [name, child] : key->subkeys) platform::storage::MarkDeleted(*child);
    key->subkeys.clear();
    key->values.clear();
  }
}

bool SeedRegistry(const std::string& hiveText) {
  auto& reg = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  return platform::storage::ParseHiveText(reg, hiveText);
}

std::string SnapshotRegistry() {
  auto& reg = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  return platform::storage::SerializeRegistry(reg);
}

bool SaveRegistry(const std::string& linuxPath) {
  // The snapshot takes and releases the lock itself, so the file is written without holding it.
  const std::string text = SnapshotRegistry();
  std::ofstream out(linuxPath, std::ios::binary | std::ios::trunc);
  // The leading semicolon makes this line a comment that ParseHiveText skips.
  out << "; Registry of the Win32 layer\n" << text;
  return static_cast<bool>(out);
}

bool LoadRegistry(const std::string& linuxPath) {
  std::ifstream in(linuxPath, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto& reg = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  platform::storage::Registry parsed;
  for (const auto& [root, key] : reg.roots)
    parsed.roots[root] = std::make_shared<platform::storage::RegKey>();
  // Parsing into a separate Registry means a malformed file leaves the live one unchanged.
  if (!platform::storage::ParseHiveText(parsed, text)) return false;
  // Replaces rather than merges: a root missing from the file ends up empty. The root objects are
  // kept and only their contents are swapped, after the old subkeys are marked deleted.
  for (auto& [root, key] : reg.roots) {
    for (auto& [name, child] : key->subkeys) platform::storage::MarkDeleted(*child);
    key->subkeys = parsed.roots[root]->subkeys;
    key->values = parsed.roots[root]->values;
  }
  return true;
}

}  // namespace platform::testing
