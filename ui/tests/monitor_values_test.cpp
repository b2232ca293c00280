// Values through the language monitor: which printers it answers for, the
// sizes an "LM_" answer must have per type, and the tray keys over the
// input-tray table, with the tables that must not be trusted.
#include <string>
#include <vector>

#include "device_env.h"

namespace {

using device_env::DeviceEnv;
using device_env::Le16;
using device_env::Le32;
using device_env::TrayTable;
using device_env::W;
using device_env::WideBytes;

// The fixture the language-monitor tests share. Tests put the monitor's answers in monitorValues,
// keyed by the full "LM_" name, and read back from monitorAsked which names the code requested.
class MonitorValuesTest : public DeviceEnv {
 protected:
  // Rereads the wide text as char16_t so that it compares with u"" literals. It copies up to the
  // first terminator, so the text must be terminated and not null.
  std::u16string Text(const WCHAR* text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }
};

TEST_F(MonitorValuesTest, TheMonitorAnswersForBidirectionalLocalPortsOnly) {
  struct Row {
    const char16_t* port;
    bool bidi;
    bool zqusbCapability;
    BOOL monitor;
  };
  // Port names must match exactly: "LPT1" without its colon, lower-case "lpt1:" and "LPT4:" are
  // refused even with the attribute set. The capability matters for the ZQUSB port alone, and it
  // does not replace the attribute: ZQUSB001 with the capability but without bidi is still FALSE.
  const Row rows[] = {
      {u"LPT1:", false, false, FALSE},     {u"LPT1:", true, false, TRUE},
      {u"LPT3:", true, false, TRUE},       {u"LPT4:", true, false, FALSE},
      {u"LPT1", true, false, FALSE},       {u"lpt1:", true, false, FALSE},
      {u"USB001", true, false, TRUE},      {u"USB001", false, false, FALSE},
      {u"ZQUSB001", true, false, FALSE},   {u"ZQUSB001", true, true, TRUE},
      {u"ZQUSB001", false, true, FALSE},   {u"IP_10.0.0.1", true, true, FALSE},
  };
  for (const Row& row : rows) {
    PRINTER_INFO_2W info{};
    // The copy must outlive the call below, because info.pPortName points into it.
    std::u16string port = row.port;
    info.pPortName = const_cast<LPWSTR>(W(port.c_str()));
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL | (row.bidi ? PRINTER_ATTRIBUTE_ENABLE_BIDI : 0);
    ModelDatabase* model = (row.zqusbCapability ? capsModel : plainModel)->main;
    EXPECT_EQ(DEVOPT_IsBidiLocalPort(model, &info), row.monitor)
        << std::string(port.begin(), port.end()) << " bidi " << row.bidi << " bit 59 " << row.zqusbCapability;
  }
  // The printer's own information: a USB port with the attribute.
  OpenMonitorPrinter(u"USB002");
  EXPECT_TRUE(DEVOPT_IsBidiLocalPrinter(hPrinter, plainModel->main));
  // A null printer handle answers FALSE.
  EXPECT_FALSE(DEVOPT_IsBidiLocalPrinter(nullptr, plainModel->main));
}

TEST_F(MonitorValuesTest, EachTypeTakesOnlyAnAnswerOfItsSize) {
  OpenMonitorPrinter();
  const std::u16string sysName = u"Lumora M5530";
  std::string sysNameBytes = WideBytes(sysName);
  // Twelve characters and the terminator take 26 bytes, and zeros fill the rest up to 32. The row
  // expects the 26 bytes only, so the padding plays no part in the comparison.
  sysNameBytes.resize(32, '\0');  // the monitor's 32-byte field
  // With its terminator this is 256 characters, 512 bytes: the longest answer the rows accept. One
  // more character makes 514 bytes, which is refused.
  const std::u16string longest(255, u'x');
  const std::u16string unterminated(256, u'y');
  struct Row {
    const char16_t* name;
    std::string answer;
    WORD type;
    BOOL read;
    std::string expected;  // the output's bytes when read
  };
  // A boolean takes 2 bytes and an integer, signed or not, takes 4; the other size is refused
  // rather than cut or widened. Text takes an even number of bytes from 2 to 512. Types 2 and 9
  // fail although their 4-byte answer would suit an integer.
  const std::vector<Row> rows = {
      {u"DuplexModule", Le16(1), DEVOPT_TYPE_BOOLEAN, TRUE, Le16(1)},
      {u"DuplexModule", Le32(1), DEVOPT_TYPE_BOOLEAN, FALSE, ""},
      {u"MemorySizeInMByte", Le32(128), DEVOPT_TYPE_INTEGER, TRUE, Le32(128)},
      {u"MemorySizeInMByte", Le32(-1), DEVOPT_TYPE_UINTEGER, TRUE, Le32(-1)},
      {u"MemorySizeInMByte", Le16(128), DEVOPT_TYPE_INTEGER, FALSE, ""},
      {u"SysName", sysNameBytes, DEVOPT_TYPE_TEXT, TRUE, WideBytes(sysName)},
      {u"SysName", WideBytes(longest), DEVOPT_TYPE_TEXT, TRUE, WideBytes(longest)},
      // 512 bytes without a terminator: the last character gives way to it.
      {u"SysName", WideBytes(unterminated, false), DEVOPT_TYPE_TEXT, TRUE, WideBytes(unterminated.substr(0, 255))},
      {u"SysName", std::string(3, 'a'), DEVOPT_TYPE_TEXT, FALSE, ""},
      {u"SysName", std::string(), DEVOPT_TYPE_TEXT, FALSE, ""},
      {u"SysName", WideBytes(std::u16string(256, u'z')), DEVOPT_TYPE_TEXT, FALSE, ""},  // 514 bytes
      {u"MemorySizeInMByte", Le32(128), 2, FALSE, ""},
      {u"MemorySizeInMByte", Le32(128), 9, FALSE, ""},
      {u"NotAnswered", Le32(1), DEVOPT_TYPE_INTEGER, FALSE, ""},
  };
  for (const Row& row : rows) {
    // Clearing the map keeps an earlier row's answer from serving a later one.
    monitorValues.clear();
    const std::u16string name = row.name;
    // NotAnswered gets no map entry at all, which differs from the SysName row whose entry is an
    // empty string.
    if (name != u"NotAnswered") monitorValues[u"LM_" + name] = row.answer;
    // The 0x55 filler shows whether the output was written: a call that answered TRUE without
    // writing would leave 55 55 where Le16(1) is expected.
    std::string out(DEVOPT_TEXT_BYTES, '\x55');
    const std::string label = std::string(name.begin(), name.end()) + " type " + std::to_string(row.type) +
                              " answer " + std::to_string(row.answer.size());
    EXPECT_EQ(DEVOPT_GetDeviceValue(row.type, hPrinter, nullptr, W(name.c_str()), 0, out.data()), row.read) << label;
    if (row.read) {
      // Only as many bytes as the row expects are compared; what follows them in the buffer is
      // left open.
      EXPECT_EQ(out.substr(0, row.expected.size()), row.expected) << label;
    }
  }
  // The failing name was still sent to the monitor, so its FALSE comes from the missing answer.
  // This needs NotAnswered to stay the last row.
  EXPECT_EQ(monitorAsked.back(), u"LM_NotAnswered");
}

TEST_F(MonitorValuesTest, TrayKeysAnswerFromTheTrayTable) {
  OpenMonitorPrinter();
  // Trays 1 and 2: number, kind, second word, media, size, feed, across, direction.
  monitorValues[u"LM_InputTray"] =
      TrayTable(2, {{1, 3, 0, 99, 9, 2970, 2100, 1}, {2, 4, 1, 0x10001, 9, 2100, 2970, 3}});
  // A row with a keyword is compared as text and one without as a number, so a successful text row
  // must have a keyword.
  struct Row {
    const char16_t* key;
    WORD type;
    WORD index;
    BOOL read;
    std::int32_t number;       // type 4
    const char16_t* keyword;   // type 6
  };
  // The index limit depends on the key. With two trays NumberOfInputTray still answers at index 2
  // and fails at 3, while the per-tray keys count from 0 and already fail at 2.
  const Row rows[] = {
      {u"NumberOfInputTray", DEVOPT_TYPE_INTEGER, 0, TRUE, 2, nullptr},
      {u"NumberOfInputTray", DEVOPT_TYPE_INTEGER, 2, TRUE, 2, nullptr},
      {u"NumberOfInputTray", DEVOPT_TYPE_INTEGER, 3, FALSE, 0, nullptr},
      {u"InputTrayIndex", DEVOPT_TYPE_INTEGER, 0, TRUE, 1, nullptr},
      {u"InputTrayIndex", DEVOPT_TYPE_INTEGER, 1, TRUE, 2, nullptr},
      {u"InputTrayIndex", DEVOPT_TYPE_INTEGER, 2, FALSE, 0, nullptr},
      {u"InputTrayMediaDirection", DEVOPT_TYPE_INTEGER, 1, TRUE, 3, nullptr},
      {u"InputTrayMediaDimFeedDirChosen", DEVOPT_TYPE_INTEGER, 0, TRUE, 2970, nullptr},
      {u"InputTrayMediaDimXFeedDirChosen", DEVOPT_TYPE_INTEGER, 0, TRUE, 2100, nullptr},
      {u"InputTrayMediaDimXFeedDirChosen", DEVOPT_TYPE_INTEGER, 2, FALSE, 0, nullptr},
      {u"InputTrayMediaType", DEVOPT_TYPE_TEXT, 0, TRUE, 0, u"Anything"},    // code 99 is in no row
      {u"InputTrayMediaType", DEVOPT_TYPE_TEXT, 1, TRUE, 0, u"stationery"},  // 0x10001: its low 16 bits
      {u"InputTrayMediaType", DEVOPT_TYPE_TEXT, 2, FALSE, 0, nullptr},
      // Another type than the key's.
      {u"NumberOfInputTray", DEVOPT_TYPE_UINTEGER, 0, FALSE, 0, nullptr},
      {u"InputTrayIndex", DEVOPT_TYPE_TEXT, 0, FALSE, 0, nullptr},
      {u"InputTrayMediaType", DEVOPT_TYPE_INTEGER, 0, FALSE, 0, nullptr},
  };
  for (const Row& row : rows) {
    WCHAR out[DEVOPT_TEXT_BYTES / sizeof(WCHAR)] = {};
    const std::u16string key = row.key;
    const std::string label = std::string(key.begin(), key.end()) + " index " + std::to_string(row.index);
    EXPECT_EQ(DEVOPT_GetDeviceValue(row.type, hPrinter, nullptr, W(key.c_str()), row.index, out), row.read) << label;
    if (!row.read) continue;
    if (row.keyword != nullptr) {
      EXPECT_EQ(Text(out), row.keyword) << label;
    } else {
      std::int32_t number = 0;
      // The same buffer serves text and numbers, so the number is copied out by bytes instead of
      // being read through a cast pointer.
      std::memcpy(&number, out, sizeof number);
      EXPECT_EQ(number, row.number) << label;
    }
  }
  // The tray keys never ask for "LM_" + key.
  for (const std::u16string& asked : monitorAsked) EXPECT_EQ(asked, u"LM_InputTray");
}

TEST_F(MonitorValuesTest, AnUntrustedTrayTableAnswersNoTrayKey) {
  OpenMonitorPrinter();
  // One entry is eight 32-bit numbers, 32 bytes; with the 4-byte count in front, a table of one
  // tray has 36 bytes.
  const std::vector<std::int32_t> tray = {1, 3, 0, 1, 9, 2970, 2100, 1};
  struct Row {
    const char* what;
    std::string table;
    bool answered;
  };
  // Five trays would need 4 + 5 * 32 = 164 bytes, so a count of 5 over 36 bytes is refused. Three
  // bytes cannot even hold the count. The last two rows separate an empty answer from none.
  const Row rows[] = {
      {"count -1", TrayTable(-1, {tray}), true},
      {"five trays in 36 bytes", TrayTable(5, {tray}), true},
      {"a negative count", TrayTable(-7, {tray, tray}), true},
      {"three bytes", std::string(3, '\1'), true},
      {"a size query answering 0", std::string(), true},
      {"no answer", std::string(), false},
  };
  for (const Row& row : rows) {
    monitorValues.clear();
    if (row.answered) monitorValues[u"LM_InputTray"] = row.table;
    InputTrayTable table{};
    EXPECT_FALSE(DEVOPT_ReadInputTrayTable(hPrinter, &table)) << row.what;
    // A refused table leaves no entries pointer behind, so the caller has nothing to free.
    EXPECT_EQ(table.pEntries, nullptr) << row.what;
    for (const char16_t* key : {u"NumberOfInputTray", u"InputTrayIndex", u"InputTrayMediaDirection",
                                u"InputTrayMediaDimFeedDirChosen", u"InputTrayMediaDimXFeedDirChosen"}) {
      INT value = 0;
      EXPECT_FALSE(DEVOPT_GetDeviceValue(DEVOPT_TYPE_INTEGER, hPrinter, nullptr, W(key), 0, &value)) << row.what;
    }
    WCHAR text[DEVOPT_TEXT_BYTES / sizeof(WCHAR)] = {};
    EXPECT_FALSE(DEVOPT_GetDeviceValue(DEVOPT_TYPE_TEXT, hPrinter, nullptr, W(u"InputTrayMediaType"), 0, text))
        << row.what;
  }
  // Exactly as many bytes as the count needs is a table; an empty one too.
  monitorValues[u"LM_InputTray"] = TrayTable(1, {tray});
  InputTrayTable table{};
  // The read must succeed before pEntries[0] is touched, hence the assertion that stops the test.
  ASSERT_TRUE(DEVOPT_ReadInputTrayTable(hPrinter, &table));
  EXPECT_EQ(table.nCount, 1);
  EXPECT_EQ(table.pEntries[0].dwDimFeed, 2970u);
  // A table that was read belongs to the caller and is given back through this function.
  DEVOPT_FreeInputTrayTable(&table);
  monitorValues[u"LM_InputTray"] = TrayTable(0, {});
  // Starting at -1 proves that the 0 was written by the call.
  INT count = -1;
  EXPECT_TRUE(DEVOPT_GetDeviceValue(DEVOPT_TYPE_INTEGER, hPrinter, nullptr, W(u"NumberOfInputTray"), 0, &count));
  EXPECT_EQ(count, 0);
}

TEST_F(MonitorValuesTest, TheValueNameIsThePrefixAndTheName) {
  LPWSTR name = nullptr;
  ASSERT_TRUE(DEVOPT_MakeMonitorValueName(W(u"HardDisk"), &name));
  EXPECT_EQ(Text(name), u"LM_HardDisk");
  // The caller owns the name and frees it with GlobalFree. The variable then still holds the old
  // address, so the null seen after the next call was stored by that call.
  GlobalFree(name);
  EXPECT_FALSE(DEVOPT_MakeMonitorValueName(nullptr, &name));
  EXPECT_EQ(name, nullptr);
}

}  // namespace
