// The status library's reply handling under libFuzzer. The input is text: a
// first line names what is fed ("finder", a table "storage", "device",
// "input", "output", "toner", "alert", "job", or "printer", "charset0",
// "charset1"; an option walk "optdevice", "opttray", "optbin", "optstorage",
// "optmedia"; or "optsize U F X" and "optlevel U M C" with their integers)
// with an optional selection and the number of the ask that fails
// ("job 1 3"); each further line is one reply or row, its bindings
// separated by spaces as NAME=T:VALUE (T: i integer, s octets, x hex octets,
// o identifier, n null, c counter, g gauge, t time ticks, a IP address, q
// opaque; a NAME alone has no value). A finder line starts with the sender.
// Asks for a text answer the name asked for, repeated past 256 bytes.
// Properties: every kept text field is terminated within its width, a walk
// keeps no more records than rows, the finder hands out exactly what it
// counted. A property that fails aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "psw_device_finder.h"
#include "psw_option.h"
#include "psw_option_rows.h"
#include "psw_snmp_read.h"
#include "psw_status_info.h"
#include "psw_status_walks.h"
#include "tests/reply_builder.h"

namespace {

void ReplyCheck(bool holds) {
  if (!holds) std::abort();
}

std::vector<std::string> SplitText(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string HexBytes(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    char pair[3] = {hex[i], hex[i + 1], 0};
    bytes.push_back(static_cast<char>(std::strtoul(pair, nullptr, 16)));
  }
  return bytes;
}

// One binding's value from "T:VALUE", or null (a NULL value then).
IPmcAsnValue* ValueFrom(const std::string& item) {
  if (item.size() < 2 || item[1] != ':') return nullptr;
  const std::string text = item.substr(2);
  switch (item[0]) {
    case 'i': return psw_replies::ValueOf(NPmcAsnValue::kInteger, text);
    case 's': return psw_replies::ValueOf(NPmcAsnValue::kOctetString, text);
    case 'x': return psw_replies::ValueOf(NPmcAsnValue::kOctetString, HexBytes(text));
    case 'q': return psw_replies::ValueOf(NPmcAsnValue::kOpaque, HexBytes(text));
    case 'o': return psw_replies::ValueOf(NPmcAsnValue::kObjectId, text);
    case 'n': return psw_replies::ValueOf(NPmcAsnValue::kNull, text);
    case 'c': return psw_replies::ValueOf(NPmcAsnValue::kCounter32, text);
    case 'g': return psw_replies::ValueOf(NPmcAsnValue::kGauge32, text);
    case 't': return psw_replies::ValueOf(NPmcAsnValue::kTimeTicks, text);
    case 'a': return psw_replies::ValueOf(NPmcAsnValue::kIpAddress, text);
    default: return nullptr;
  }
}

// A PDU of the tokens (read): NAME=T:VALUE each; names kestpmc refuses are
// left out.
IPmcPdu* PduFrom(const std::vector<std::string>& tokens, std::size_t first) {
  std::vector<std::pair<std::string, IPmcAsnValue*>> bindings;
  for (std::size_t i = first; i < tokens.size() && bindings.size() < 32; ++i) {
    if (tokens[i].empty()) continue;
    const std::size_t eq = tokens[i].find('=');
    const std::string name = tokens[i].substr(0, eq);
    IPmcAsnObjectID* probe = pmc_create_asn_object_id(name.c_str(), nullptr);
    if (probe == nullptr || name.empty()) {
      if (probe != nullptr) probe->destroy();
      continue;
    }
    probe->destroy();
    bindings.emplace_back(name, eq == std::string::npos ? nullptr : ValueFrom(tokens[i].substr(eq + 1)));
  }
  return psw_replies::PduOf(bindings);
}

// A printer made of the input's rows.
class InputSource final : public IPswStatusSource {
 public:
  InputSource(const std::vector<std::string>& lines, int failingAsk) : m_lines(lines), m_failingAsk(failingAsk) {}

  NPmcResult::ECode walk(const char* const*, std::uint32_t, IPswRowHandler& handler) override {
    for (const std::string& line : m_lines) {
      IPmcPdu* pdu = PduFrom(SplitText(line, ' '), 0);
      if (pdu == nullptr) continue;
      ++m_rows;
      const NPmcResult::ECode code = handler.take_row(CPswRow(pdu));
      pdu->destroy();
      if (code != NPmcResult::kSuccess) return code;
    }
    return NPmcResult::kSuccess;
  }
  NPmcResult::ECode get_text(const char* oid, char* out) override {
    if (++m_asks == m_failingAsk) return NPmcResult::kReceiveTimeout;
    std::string text;
    while (text.size() < 300) text += oid;
    std::memcpy(out, text.data(), 255);
    out[255] = '\0';
    return NPmcResult::kSuccess;
  }
  NPmcResult::ECode get_integer(const char* oid, std::int32_t* value) override {
    if (++m_asks == m_failingAsk) return NPmcResult::kReceiveTimeout;
    *value = static_cast<std::int32_t>(std::strlen(oid));
    return NPmcResult::kSuccess;
  }
  std::int32_t rows() const { return m_rows; }

 private:
  const std::vector<std::string>& m_lines;
  int m_failingAsk;
  int m_asks = 0;
  std::int32_t m_rows = 0;
};

bool Terminated(const char* field, std::size_t size) { return std::memchr(field, '\0', size) != nullptr; }

void FeedFinder(const std::vector<std::string>& lines) {
  IPmcSnmpPacketList* replies = pms_create_snmp_packet_list(nullptr);
  if (replies == nullptr) return;
  for (const std::string& line : lines) {
    const std::vector<std::string> tokens = SplitText(line, ' ');
    IPmcSnmpPacket* packet = psw_replies::PacketOf(tokens[0], PduFrom(tokens, 1));
    if (packet != nullptr && replies->push_back(packet) != NPmcResult::kSuccess) packet->destroy();
  }
  CPSWDeviceFinder finder;
  finder.add_filter("1.3.6.1.4.1.64002.1.11.93.1.27");
  ReplyCheck(finder.reset_results() == NPmcResult::kSuccess);
  ReplyCheck(finder.take_replies(kPswModelTable, replies) == NPmcResult::kSuccess);
  replies->destroy();
  const PswFoundList* found = finder.results();
  ReplyCheck(found->count >= 0 && static_cast<std::size_t>(found->count) <= lines.size());
  std::int32_t handed = 0;
  char address[32], model[64], third[1], objectId[64];
  while (finder.next(address, model, third, objectId)) {
    ReplyCheck(Terminated(address, sizeof address) && Terminated(model, sizeof model) && third[0] == '\0' &&
               Terminated(objectId, sizeof objectId));
    ++handed;
  }
  ReplyCheck(handed == found->count);
}

void CheckRecordTexts(const PswWalk& walk, const std::uint8_t* record) {
  for (std::uint32_t i = 0; i < walk.count; ++i) {
    const PswColumn& column = walk.columns[i];
    if (column.kind == EPswField::kText || column.kind == EPswField::kJobText)
      ReplyCheck(Terminated(reinterpret_cast<const char*>(record + column.offset), column.size));
  }
}

void FeedStatus(const std::string& what, std::uint32_t selection, int failingAsk,
                const std::vector<std::string>& lines) {
  static const char* const kTables[] = {"storage", "device", "input", "output", "toner", "alert", "job"};
  CPSWStatusInfo status;
  InputSource source(lines, failingAsk);
  if (what == "printer") {
    PSWPrinterInfo printer;
    status.refresh_printer(source, &printer);
    return;
  }
  if (what == "charset0" || what == "charset1") {
    std::int32_t value = 0;
    status.refresh_charset(what == "charset1" ? 1 : 0, source, &value);
    return;
  }
  for (std::uint32_t t = 0; t < kPswStatusTableCount; ++t) {
    if (what != kTables[t]) continue;
    const auto table = static_cast<EPswStatusTable>(t);
    std::int32_t count = -1;
    status.refresh_table(table, selection % 3, source, &count);
    // A job walk reads the character set first, from the same rows.
    ReplyCheck(count >= 0 && count <= source.rows());
    std::uint8_t record[kPswLargestRecord];
    for (std::int32_t i = 0; i < count; ++i) {
      ReplyCheck(status.copy_record(table, i, record) == NPmcResult::kSuccess);
      CheckRecordTexts(PSW_StatusWalk(table), record);
    }
    ReplyCheck(status.copy_record(table, count, record) == NPmcResult::kIndexOutOfRange);
  }
}

// The option object with its tables and conversions in reach.
class FuzzOption final : public CPSWSorrelKTROption {
 public:
  using CPSWDevCommOption::ConvertMediumLevel;
  using CPSWDevCommOption::MediaDimensionToMediumSize;

  void CheckHeld() const {
    ReplyCheck(m_lDeviceCount >= 0 && m_lDeviceCount <= kPswOptionDeviceRows);
    ReplyCheck(m_lInputTrayCount >= 0 && m_lInputTrayCount <= kPswOptionInputTrayRows);
    ReplyCheck(m_lOutputTrayCount >= 0 && m_lOutputTrayCount <= kPswOptionOutputTrayRows);
    ReplyCheck(Terminated(m_szRomVersion, sizeof m_szRomVersion));
    for (std::int32_t i = 0; i < m_lDeviceCount; ++i)
      ReplyCheck(Terminated(m_devices[i].description, sizeof m_devices[i].description));
    for (std::int32_t i = 0; i < m_lInputTrayCount; ++i) {
      const PswOptionInputTray& tray = m_inputTrays[i];
      ReplyCheck(tray.number == i + 1);
      ReplyCheck(Terminated(tray.name, sizeof tray.name) && Terminated(tray.model, sizeof tray.model) &&
                 Terminated(tray.description, sizeof tray.description) &&
                 Terminated(tray.mediaType, sizeof tray.mediaType));
      ReplyCheck(tray.levelPercent >= -1);
    }
  }
};

// One option walk over the rows, or one conversion of the head's integers.
bool FeedOption(const std::string& what, const std::vector<std::int32_t>& numbers,
                const std::vector<std::string>& lines) {
  static const struct {
    const char* name;
    EPswOptionWalk walk;
  } kOptionWalks[] = {{"optdevice", EPswOptionWalk::kDevices},     {"opttray", EPswOptionWalk::kInputTrays},
                      {"optbin", EPswOptionWalk::kOutputTrays},    {"optstorage", EPswOptionWalk::kStorage},
                      {"optmedia", EPswOptionWalk::kMediaPaths}};
  FuzzOption option;
  if (what == "optsize" || what == "optlevel") {
    std::int32_t first = 10000, second = 1;
    if (what == "optsize") {
      option.MediaDimensionToMediumSize(numbers[0], numbers[1], numbers[2], &first, &second);
      ReplyCheck(second >= 1 && second <= 3);
    } else {
      option.ConvertMediumLevel(numbers[0], numbers[1], numbers[2], &first, &second);
      ReplyCheck(second >= -1);
    }
    return true;
  }
  for (const auto& entry : kOptionWalks) {
    if (what != entry.name) continue;
    InputSource source(lines, 0);
    ReplyCheck(CPswOptionRows::Walk(option, entry.walk, source) == NPmcResult::kSuccess);
    option.CheckHeld();
    return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  std::vector<std::string> lines = SplitText(std::string(reinterpret_cast<const char*>(data), size), '\n');
  std::istringstream head(lines[0]);
  std::string what;
  std::uint32_t selection = 0;
  int failingAsk = 0;
  head >> what >> selection >> failingAsk;
  std::istringstream numbersIn(lines[0]);
  std::string skipped;
  numbersIn >> skipped;
  std::vector<std::int32_t> numbers(3, 0);
  for (std::int32_t& number : numbers) {
    long long read = 0;
    if (numbersIn >> read) number = static_cast<std::int32_t>(read);
  }
  lines.erase(lines.begin());
  if (lines.size() > 64) lines.resize(64);
  if (what == "finder")
    FeedFinder(lines);
  else if (FeedOption(what, numbers, lines))
    return 0;
  else
    FeedStatus(what, selection, failingAsk, lines);
  return 0;
}
