// The option object and the option exports against fake printers built per
// test: media sizes, trays, devices, memory and flags, binding and the
// platform check, texts cut to their fields and converted to the OEM page,
// a refresh failing midway, and copies.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "psw_exports.h"
#include "psw_option.h"
#include "psw_option_rows.h"
#include "psw_session.h"
#include "psw_test_support.h"
#include "reply_faults.h"

namespace {

using psw_test::NewSession;
using psw_test::PswFileLog;
using psw_test::SnmpPortRemap;
using snmp_fake::AgentSettings;
using snmp_fake::FakeSnmpAgent;

// Most tests describe a printer in an OptionPrinterTable, let OptionPrinter serve it as a fake
// agent, then bind, refresh and read the options back through the exports. The order matters:
// binding creates the session's option object and reads the printer's identifier, and a refresh
// fills the object's data. What the exports do not show is read from an OptionProbe, a copy that
// opens up protected members. The other tests call a probe or CPswSnmpSource directly, without a
// session.
constexpr char kOptSupported[] = "1.3.6.1.4.1.64002.1.11.93.1.27.39.1";
// A complete identifier that is asked for as it stands: the usual .0 of a single object is not
// appended.
constexpr char kOptUnitNameOid[] = "1.3.6.1.4.1.64001.8.64.4.2.1.7.2.19159104";

// The protected members, reached by a test's own subclass. The session's own
// object is not one, so a test reads a probe copied from it (casting the
// object to the subclass would be undefined).
class OptionProbe : public CPSWSorrelKTROption {
 public:
  OptionProbe() = default;
  explicit OptionProbe(const CPSWSorrelKTROption& other) : CPSWSorrelKTROption(other) {}
  using CPSWDevCommOption::ConvertMediumLevel;
  using CPSWDevCommOption::has_device_index;
  using CPSWDevCommOption::initialize_data;
  using CPSWDevCommOption::m_bDevice105Running;
  using CPSWDevCommOption::m_bDevice108Running;
  using CPSWDevCommOption::m_bOffsetStacking;
  using CPSWDevCommOption::m_connection;
  using CPSWDevCommOption::m_lDeviceCount;
  using CPSWDevCommOption::m_lOutputTrayCount;
  using CPSWDevCommOption::m_lVersionMajor;
  using CPSWDevCommOption::m_lVersionMinor;
  using CPSWDevCommOption::m_lVersionPatch;
  using CPSWDevCommOption::m_szRomVersion;
  using CPSWDevCommOption::MediaDimensionToMediumSize;
  using CPSWDevCommOption::parse_version_value;
  using CPSWDevCommOption::refresh_paper_size_group_setting;

  // Every field of other equal to this one's, byte for byte (padding aside).
  bool SameFields(const OptionProbe& o) const {
    // Compares the whole field, including whatever follows a text's terminator, so two equal texts
    // with different leftovers behind them count as different.
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const PswConnection& c = m_connection;
    const PswConnection& d = o.m_connection;
    // The connection is compared member by member so that padding between its members has no say.
    // A new data member has to be added to this list or the copy tests will not notice it. The
    // stored identifier is not part of it and is checked through is_supported_OID.
    return c.protocol == d.protocol && same(c.address, d.address) && c.port == d.port &&
           c.timeout_ms == d.timeout_ms && c.retries == d.retries && c.max_size == d.max_size &&
           same(c.community, d.community) && c.community_set == d.community_set &&
           same(m_szRomVersion, o.m_szRomVersion) && same(m_szSysName, o.m_szSysName) &&
           same(m_szUnitName, o.m_szUnitName) && m_bDuplexModule == o.m_bDuplexModule &&
           m_bManualFeedTray == o.m_bManualFeedTray && m_bOffsetStacking == o.m_bOffsetStacking &&
           m_bDevice105Running == o.m_bDevice105Running && m_bDevice108Running == o.m_bDevice108Running &&
           m_bRamDisk == o.m_bRamDisk && m_lMemorySize == o.m_lMemorySize && m_lVersionMajor == o.m_lVersionMajor &&
           m_lVersionMinor == o.m_lVersionMinor && m_lVersionPatch == o.m_lVersionPatch &&
           m_lDeviceCount == o.m_lDeviceCount && same(m_devices, o.m_devices) &&
           m_lInputTrayCount == o.m_lInputTrayCount && same(m_inputTrays, o.m_inputTrays) &&
           m_lOutputTrayCount == o.m_lOutputTrayCount && same(m_outputTrays, o.m_outputTrays);
  }
};

// The defaults describe an A4 tray fed short edge first: unit 4 is micrometres, so 297000 by
// 210000. Capacity unit 8 is sheets, and 125 of 250 gives a level of 50 percent. Tests change
// single fields and rely on the rest staying like this.
struct OptionTrayRow {
  int type = 4;
  int dimUnit = 4;
  int feed = 297000;
  int crossFeed = 210000;
  int capacityUnit = 8;
  int maxCapacity = 250;
  int level = 125;
  std::string name = "Tray";
  std::string model = "Model";
  std::string description = "Cassette";
  std::string mediaType = "stationery";
};

// A printer's option objects as "OID TYPE VALUE" lines.
struct OptionPrinterTable {
  std::string sysObjectId = kOptSupported;
  std::string sysName = "harbor-printer";
  int memory = 130047;
  // Storage row 2 is what turns the RamDisk flag on: {1, 2} gives 1, {1, 3} gives 0.
  std::vector<int> storageIndexes = {1, 2};
  struct Device {
    int index;
    std::string description;
    int status;
  };
  // The second description supplies PrinterRomVersion, and parse_version_value finds 1, 2 and 3 in
  // its "v1.2.3". Status 2 means running.
  std::vector<Device> devices = {{1, "Lumora M5530", 2}, {2, "Printer Controller v1.2.3 - Processor", 2}};
  std::vector<OptionTrayRow> trays = {OptionTrayRow{}};
  struct Bin {
    int type;
    int offsetStacking;
  };
  // An offsetStacking of 3 in one of the bins sets m_bOffsetStacking, and 4 does not, so the
  // default printer has the flag off.
  std::vector<Bin> bins = {{3, 4}};
  // A media path of type 3 or 4 gives DuplexModule 1. The default 2 gives 0, as does 1.
  std::vector<int> mediaPaths = {2};
  std::string unitName = "HARBOR_UNIT";

  // The lines are not in identifier order: the unit name under 1.3.6.1.4.1 comes before the table
  // rows under 1.3.6.1.2.1, so walks depend on the agent for their order.
  // AnObjectThePrinterLacksFailsTheRefresh searches this text for whole lines, so their form must
  // not change without that test.
  std::string Text() const {
    std::string t = "1.3.6.1.2.1.1.2.0 OID " + sysObjectId + "\n1.3.6.1.2.1.1.5.0 STRING " + sysName +
                    "\n1.3.6.1.2.1.25.2.2.0 INTEGER " + std::to_string(memory) + "\n" + kOptUnitNameOid +
                    " STRING " + unitName + "\n";
    for (int s : storageIndexes)
      t += "1.3.6.1.2.1.25.2.3.1.1." + std::to_string(s) + " INTEGER " + std::to_string(s) + "\n";
    // The device's own index is the row suffix, so a table may have gaps, such as 105 following
    // 50.
    for (const Device& d : devices) {
      const std::string i = "." + std::to_string(d.index);
      t += "1.3.6.1.2.1.25.3.2.1.1" + i + " INTEGER " + std::to_string(d.index) + "\n";
      t += "1.3.6.1.2.1.25.3.2.1.3" + i + " STRING " + d.description + "\n";
      t += "1.3.6.1.2.1.25.3.2.1.5" + i + " INTEGER " + std::to_string(d.status) + "\n";
    }
    // Tray rows are numbered from their position, starting at .1.1. The first number of the suffix
    // stays 1 and the second is the tray, which is the one InputTrayIndex reports.
    for (std::size_t r = 0; r < trays.size(); ++r) {
      const OptionTrayRow& tray = trays[r];
      const std::string i = ".1." + std::to_string(r + 1);
      auto integer = [&](int column, int value) {
        t += "1.3.6.1.2.1.43.8.2.1." + std::to_string(column) + i + " INTEGER " + std::to_string(value) + "\n";
      };
      auto text = [&](int column, const std::string& value) {
        t += "1.3.6.1.2.1.43.8.2.1." + std::to_string(column) + i + " STRING " + value + "\n";
      };
      integer(2, tray.type);
      integer(3, tray.dimUnit);
      integer(6, tray.feed);
      integer(7, tray.crossFeed);
      integer(8, tray.capacityUnit);
      integer(9, tray.maxCapacity);
      integer(10, tray.level);
      text(13, tray.name);
      text(15, tray.model);
      text(18, tray.description);
      text(21, tray.mediaType);
    }
    for (std::size_t b = 0; b < bins.size(); ++b) {
      const std::string i = ".1." + std::to_string(b + 1);
      t += "1.3.6.1.2.1.43.9.2.1.2" + i + " INTEGER " + std::to_string(bins[b].type) + "\n";
      t += "1.3.6.1.2.1.43.9.2.1.7" + i + " STRING Bin\n";
      t += "1.3.6.1.2.1.43.9.2.1.24" + i + " INTEGER " + std::to_string(bins[b].offsetStacking) + "\n";
    }
    for (std::size_t p = 0; p < mediaPaths.size(); ++p)
      t += "1.3.6.1.2.1.43.13.4.1.9.1." + std::to_string(p + 1) + " INTEGER " + std::to_string(mediaPaths[p]) + "\n";
    return t;
  }
};

// A fake printer serving a table at 127.0.0.4 behind the remapped port 161,
// and a session bound to it.
class OptionPrinter {
 public:
  explicit OptionPrinter(const OptionPrinterTable& table, const std::string& community = "harbor")
      : m_agent(AgentSettings{"127.0.0.4", 0, false, "", community, table.Text()}) {
    // The remap needs the agent's port, so it is made only after a successful start. Without it
    // the session would not reach the agent, which is why tests assert started() before they bind.
    m_started = m_agent.Start();
    if (m_started) m_remap = std::make_unique<SnmpPortRemap>(m_agent.Port());
  }
  ~OptionPrinter() { m_agent.Stop(); }

  bool started() const { return m_started; }
  FakeSnmpAgent& agent() { return m_agent; }
  PSWHANDLE h() { return m_session.get(); }
  // Returns what PSWInitDevice answers: 0 for a supported printer, -2 for one that answered with
  // another identifier, -203 when no answer came. It may be called again on the same session, and
  // each successful allocation replaces the option object.
  std::int32_t Bind() { return PSWInitDevice(h(), "127.0.0.4", 1, psw_test::kAnsweredReadTimeoutMs, 0); }
  // Folds value and error into one number: an index out of range, -11, comes back as 1000000 - 11
  // = 999989. If the export answered 0 without writing, -12345 would show.
  std::int32_t Integer(const char* name, std::uint16_t index = 0) {
    std::int32_t value = -12345;
    const std::int32_t code = PSWGetOptionValueInteger(h(), name, index, &value);
    return code == 0 ? value : 1000000 + code;
  }
  std::int16_t Flag(const char* name) {
    std::int16_t value = -1;
    EXPECT_EQ(PSWGetOptionValueBoolean(h(), name, 0, &value), 0) << name;
    return value;
  }
  std::string Text(const char* name, std::uint16_t index = 0) {
    char value[256] = {};
    const std::int32_t code = PSWGetOptionValueString(h(), name, index, value);
    return code == 0 ? std::string(value) : "error " + std::to_string(code);
  }
  // A copy of the session's option object, every field as read.
  OptionProbe option() { return OptionProbe(*PSW_SessionOf(h())->option()); }

 private:
  FakeSnmpAgent m_agent;
  bool m_started = false;
  std::unique_ptr<SnmpPortRemap> m_remap;
  // Declared last and therefore destroyed first: the session ends before the remap is taken back,
  // and the agent goes last.
  psw_test::Session m_session = NewSession();
};

// Sizes are searched in a fixed order and the first one within the tolerance wins, so the order
// counts where two sizes lie close together. With 2000 micrometres allowed, 298999 is 1999 away
// from 297000 and matches, while 212001 is 2001 away from 210000 and does not.
TEST(PswOptionMedia, DimensionsNameTheFirstMediaSizeWithinTwoMillimetres) {
  struct Case {
    std::int32_t unit, feed, crossFeed, size, direction;
  } cases[] = {
      {4, 297000, 210000, 25, 3},      // A4 fed short edge first
      {4, 210000, 297000, 25, 2},      // A4 fed long edge first
      {4, 298999, 211999, 25, 3},      // both sides at the tolerance
      {4, 298999, 212001, 10000, 1},   // one micrometre past it
      {4, 241300, 104775, 10017, 3},   // the envelope row shadows code 5
      {4, 241300, 102780, 5, 3},       // only short sides below 102800 reach it
      {4, 279400, 215900, 1, 3},       // Letter
      {4, 420000, 297000, 24, 3},      // A3
      {4, 257000, 182000, 86, 3},      // JIS B5
      {3, 297000, 210000, 10000, 1},   // not micrometres
      {4, -1, 210000, 10000, 1},       // a negative dimension
      {4, 297000, -210000, 10000, 1},
  };
  OptionProbe probe;
  for (const Case& c : cases) {
    // A row that matches nothing expects these same two values, 10000 and 1. Otherwise direction 3
    // means that the feed side is the longer one and 2 that it is the shorter one.
    std::int32_t size = 10000, direction = 1;
    probe.MediaDimensionToMediumSize(c.unit, c.feed, c.crossFeed, &size, &direction);
    EXPECT_EQ(size, c.size) << c.unit << " " << c.feed << " x " << c.crossFeed;
    EXPECT_EQ(direction, c.direction) << c.unit << " " << c.feed << " x " << c.crossFeed;
  }
}

// The percentage is (current * 100 + 50) / max in whole numbers: 1 of 250 gives 150 / 250 = 0, and
// 125 of 250 gives 12550 / 250 = 50. For 25,000,000 the product is 2,500,000,000, more than 32
// signed bits hold. A negative level, a capacity of 0 and a result too large for the 32-bit output
// give -1.
TEST(PswOptionMedia, TheLevelIsRoundedInSixtyFourBitsAndMinusOneWhenItCannotBeGiven) {
  struct Case {
    std::int32_t unit, max, current, maxOut, percent;
  } cases[] = {
      {8, 250, 125, 250, 50},   {8, 250, 1, 250, 0},     {8, 50000000, 25000000, 50000000, 50},
      {8, 250, -1, 250, -1},    {8, 0, 10, 0, -1},       {8, 1, 2147483647, 1, -1},
      {3, 250, 125, -7, -7},    // another unit leaves both outputs
  };
  OptionProbe probe;
  for (const Case& c : cases) {
    // -7 is neither a capacity nor a percentage of the table, so an output that was left alone can
    // be told from one that was set to -1.
    std::int32_t maxOut = -7, percent = -7;
    probe.ConvertMediumLevel(c.unit, c.max, c.current, &maxOut, &percent);
    EXPECT_EQ(maxOut, c.maxOut) << c.max << " " << c.current;
    EXPECT_EQ(percent, c.percent) << c.max << " " << c.current;
  }
}

TEST(PswOptionTrays, TraysAnswerSizeDirectionCapacityLevelAndTheManualFeedFlag) {
  OptionPrinterTable table;
  OptionTrayRow other;
  other.capacityUnit = 3;
  other.name = "Tray 2";
  // Type 5 is the manual feed tray and sets InTrayMSI. Its level checks the 64-bit percentage on
  // the way through a whole refresh, and its swapped sides make the direction 2 where the default
  // tray has 3.
  OptionTrayRow manual;
  manual.type = 5;
  manual.maxCapacity = 50000000;
  manual.level = 25000000;
  manual.feed = 210000;
  manual.crossFeed = 297000;
  table.trays = {OptionTrayRow{}, other, manual};
  OptionPrinter printer(table);
  ASSERT_TRUE(printer.started());
  ASSERT_EQ(printer.Bind(), 0);
  ASSERT_EQ(PSWRefreshOptions(printer.h()), 0);
  EXPECT_EQ(printer.Integer("NumberOfInputTray"), 3);
  EXPECT_EQ(printer.Integer("InputTrayMediaSize", 0), 25);
  EXPECT_EQ(printer.Integer("InputTrayMediaDirection", 0), 3);
  EXPECT_EQ(printer.Integer("InputTrayMaxCapacityInSheets", 0), 250);
  EXPECT_EQ(printer.Integer("InputTrayCurrentLevelInPercent", 0), 50);
  EXPECT_EQ(printer.Integer("InputTrayMediaDimFeedDirChosen", 0), 297000);
  EXPECT_EQ(printer.Integer("InputTrayMediaDimXFeedDirChosen", 0), 210000);
  EXPECT_EQ(printer.Integer("InputTrayType", 0), 4);
  // ConvertMediumLevel leaves both outputs alone for capacity unit 3, so the -1 in these two
  // options does not come from it. It tells the caller that the tray has no count in sheets.
  EXPECT_EQ(printer.Integer("InputTrayMaxCapacityInSheets", 1), -1);
  EXPECT_EQ(printer.Integer("InputTrayCurrentLevelInPercent", 1), -1);
  EXPECT_EQ(printer.Text("InputTrayName", 1), "Tray 2");
  EXPECT_EQ(printer.Integer("InputTrayIndex", 2), 3) << "index 2 is the third tray";
  EXPECT_EQ(printer.Integer("InputTrayCurrentLevelInPercent", 2), 50) << "25,000,000 of 50,000,000";
  EXPECT_EQ(printer.Integer("InputTrayMediaDirection", 2), 2);
  EXPECT_EQ(printer.Text("InputTrayModelName", 0), "Model");
  EXPECT_EQ(printer.Text("InputTrayMediaType", 0), "stationery");
  EXPECT_EQ(printer.Text("InputTrayDescription", 0), "Cassette");
  // With three trays the last valid index is 2. The largest 16-bit index is refused in the same
  // way and does not wrap round to a valid one.
  EXPECT_EQ(printer.Integer("InputTrayIndex", 3), 1000000 - 11);
  EXPECT_EQ(printer.Integer("InputTrayIndex", 65535), 1000000 - 11);
  EXPECT_EQ(printer.Text("InputTrayName", 3), "error -11");
  EXPECT_EQ(printer.Flag("InTrayMSI"), 1);
  std::int32_t value = 0;
  // The exports take an unsigned 16-bit index, so a negative one can be tried only on the object
  // itself.
  EXPECT_EQ(printer.option().get_option("InputTrayIndex", &value, -1), -11);
}

TEST(PswOptionTrays, TwentyTwoTraysKeepTwentyAndNumberOn) {
  OptionPrinterTable table;
  OptionTrayRow tray;
  tray.level = 1;
  table.trays.assign(22, tray);
  table.trays[21].type = 5;  // past the last row kept: its flag is still set
  OptionPrinter printer(table);
  ASSERT_TRUE(printer.started());
  ASSERT_EQ(printer.Bind(), 0);
  ASSERT_EQ(PSWRefreshOptions(printer.h()), 0);
  // The count is that of the kept rows, 20, and not the 22 the printer has, so it can be used as
  // the bound of a loop over the trays. Index 20 is already refused.
  EXPECT_EQ(printer.Integer("NumberOfInputTray"), 20);
  EXPECT_EQ(printer.Integer("InputTrayIndex", 19), 20);
  EXPECT_EQ(printer.Integer("InputTrayIndex", 20), 1000000 - 11);
  EXPECT_EQ(printer.Integer("InputTrayCurrentLevelInPercent", 0), 0) << "(100 + 50) / 250";
  EXPECT_EQ(printer.Flag("InTrayMSI"), 1);
}

TEST(PswOptionDevices, FiftyDevicesAreKeptAndLaterRowsStillSetTheirFlags) {
  OptionPrinterTable table;
  // The two default devices and these 48 fill the 50 places exactly, so 105 and 108 arrive as rows
  // 51 and 52. They are not stored, yet their running status still has to be noted.
  for (int index = 3; index <= 50; ++index) table.devices.push_back({index, "Device", 1});
  table.devices.push_back({105, "Finisher", 2});
  table.devices.push_back({108, "Stapler", 2});
  OptionPrinter printer(table);
  ASSERT_TRUE(printer.started());
  ASSERT_EQ(printer.Bind(), 0);
  ASSERT_EQ(PSWRefreshOptions(printer.h()), 0);
  OptionProbe option = printer.option();
  EXPECT_EQ(option.m_lDeviceCount, 50);
  EXPECT_EQ(option.m_bDevice105Running, 1);
  EXPECT_EQ(option.m_bDevice108Running, 1);
  EXPECT_TRUE(option.has_device_index(50));
  EXPECT_FALSE(option.has_device_index(105));
  EXPECT_EQ(printer.Text("PrinterRomVersion"), "Printer Controller v1.2.3 - Processor");
  EXPECT_EQ(option.parse_version_value(), 0);
  EXPECT_EQ(option.m_lVersionMajor, 1);
  EXPECT_EQ(option.m_lVersionMinor, 2);
  EXPECT_EQ(option.m_lVersionPatch, 3);

  PswFileLog log(0xFFFFFFFFu);
  // "v1.2" lacks the third number. The version is taken over only as a whole, so the 1 parsed
  // before stays in place along with the error.
  std::strcpy(option.m_szRomVersion, "Printer Controller v1.2 - Processor");
  EXPECT_EQ(option.parse_version_value(), -1);
  EXPECT_EQ(option.m_lVersionMajor, 1) << "a malformed version keeps the last one";
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"invalid PrinterROMVersion format"});
}

TEST(PswOptionFlags, MemoryStorageDuplexStackingAndNames) {
  struct Case {
    std::vector<int> mediaPaths;
    std::int16_t duplex;
  } cases[] = {{{1, 3}, 1}, {{4}, 1}, {{2, 1}, 0}};
  // Each case gets a new printer and session, so a flag cannot be left over from the case before.
  for (const Case& c : cases) {
    OptionPrinterTable table;
    table.mediaPaths = c.mediaPaths;
    table.bins = {{3, 4}, {3, 3}};
    OptionPrinter printer(table);
    ASSERT_TRUE(printer.started());
    ASSERT_EQ(printer.Bind(), 0);
    // Drops the identifier request made by the binding, so the names examined below are those of
    // the refresh alone.
    printer.agent().ClearDatagrams();
    ASSERT_EQ(PSWRefreshOptions(printer.h()), 0);
    EXPECT_EQ(printer.Flag("DuplexModule"), c.duplex) << c.mediaPaths[0];
    EXPECT_EQ(printer.Integer("MemorySizeInKByte"), 130047);
    // The division cuts and does not round: 130047 is one short of 127 * 1024 = 130048, so the
    // answer is 126.
    EXPECT_EQ(printer.Integer("MemorySizeInMByte"), 126);
    EXPECT_EQ(printer.Flag("RamDisk"), 1);
    EXPECT_EQ(printer.Text("SysName"), "harbor-printer");
    EXPECT_EQ(printer.Text("NetWareSAPUnitName"), "HARBOR_UNIT");
    EXPECT_EQ(printer.option().m_bOffsetStacking, 1);
    EXPECT_EQ(printer.option().m_lOutputTrayCount, 2);
    const std::vector<std::string> asked = psw_test::RequestedNames(printer.agent());
    EXPECT_NE(std::find(asked.begin(), asked.end(), kOptUnitNameOid), asked.end()) << "asked without .0";
    EXPECT_NE(std::find(asked.begin(), asked.end(), "1.3.6.1.2.1.1.5.0"), asked.end());
    EXPECT_NE(std::find(asked.begin(), asked.end(), "1.3.6.1.2.1.25.2.2.0"), asked.end());
  }
  OptionPrinterTable noRamDisk;
  noRamDisk.storageIndexes = {1, 3};
  OptionPrinter printer(noRamDisk);
  ASSERT_TRUE(printer.started());
  ASSERT_EQ(printer.Bind(), 0);
  ASSERT_EQ(PSWRefreshOptions(printer.h()), 0);
  EXPECT_EQ(printer.Flag("RamDisk"), 0);
  EXPECT_EQ(printer.option().m_bOffsetStacking, 0);
}

TEST(PswOptionBinding, ThePlatformCheckStoresTheIdentifierEitherWay) {
  OptionPrinterTable table;
  // Makes ...27.39.10: as text it begins with the supported ...27.39.1, but its last number is a
  // different one. The platform check compares whole numbers and refuses it, while
  // PSWIsSupportedOID compares plain text and accepts the prefix.
  table.sysObjectId = std::string(kOptSupported) + "0";
  OptionPrinter printer(table);
  ASSERT_TRUE(printer.started());
  // The empty text is a prefix of every identifier, but without an option object the answer is 0.
  // After the binding the same call gives 1.
  EXPECT_EQ(PSWIsSupportedOID(printer.h(), ""), 0) << "nothing bound";
  EXPECT_EQ(printer.Bind(), -2);
  EXPECT_EQ(PSWIsSupportedOID(printer.h(), kOptSupported), 1) << "a prefix of the stored text";
  EXPECT_EQ(PSWIsSupportedOID(printer.h(), ""), 1);
  EXPECT_EQ(PSWIsSupportedOID(printer.h(), nullptr), 1);
  EXPECT_EQ(PSWIsSupportedOID(printer.h(), "1.3.6.1.4.1.64002.1.11.93.1.27.40"), 0);
  // The answer is a signed 16-bit number, and 0xFFFE is -2 in it: a caller that tests only for
  // nonzero would take a null handle for a supported printer.
  EXPECT_EQ(PSWIsSupportedOID(nullptr, ""), static_cast<std::int16_t>(0xFFFE));
  // Shows that the object was kept despite the -2 of the binding: without one the export would
  // answer -8, and Integer would return 999992.
  EXPECT_EQ(printer.Integer("NumberOfInputTray"), 0) << "bound with empty data";

  // The check accepts the supported identifier itself as well as one that goes on below it: the
  // second has .5 after ...27.40.1.
  for (const char* id : {kOptSupported, "1.3.6.1.4.1.64002.1.11.93.1.27.40.1.5"}) {
    OptionPrinterTable supported;
    supported.sysObjectId = id;
    OptionPrinter good(supported);
    ASSERT_TRUE(good.started());
    EXPECT_EQ(good.Bind(), 0) << id;
  }
}

TEST(PswOptionBinding, TheOptionCommunityReachesTheNewObject) {
  OptionPrinterTable table;
  {
    OptionPrinter printer(table, "secret");
    ASSERT_TRUE(printer.started());
    EXPECT_EQ(printer.Bind(), -203) << "the default community goes unanswered";
    // The community is passed on when the option object is made, so setting it has to be followed
    // by a new binding. The object left by the failed one is not what the refresh below uses.
    ASSERT_EQ(PSWCommandString(printer.h(), "CmdSetCommunityGetOption", "secret"), 0);
    EXPECT_EQ(printer.Bind(), 0);
    ASSERT_EQ(PSWRefreshOptions(printer.h()), 0);
    EXPECT_EQ(printer.Text("SysName"), "harbor-printer");
  }
  OptionPrinter printer(table, "harbor");
  ASSERT_TRUE(printer.started());
  EXPECT_EQ(printer.Bind(), 0) << "kestpmc's default community";
}

TEST(PswOptionExports, GettersBeforeAndAfterBinding) {
  OptionPrinter printer(OptionPrinterTable{});
  ASSERT_TRUE(printer.started());
  PSWHANDLE h = printer.h();
  std::int16_t flag = 0;
  std::int32_t integer = 0;
  std::uint32_t unsignedValue = 0;
  char text[256];
  // -8 means that no object is bound, and -2 that a handle, name or output pointer is null. The
  // two must stay apart, since a caller can cure the first by binding.
  EXPECT_EQ(PSWRefreshOptions(h), -8);
  EXPECT_EQ(PSWGetOptionValueBoolean(h, "RamDisk", 0, &flag), -8);
  EXPECT_EQ(PSWGetOptionValueInteger(h, "NumberOfInputTray", 0, &integer), -8);
  EXPECT_EQ(PSWGetOptionValueUInteger(h, "NumberOfInputTray", 0, &unsignedValue), -8);
  EXPECT_EQ(PSWGetOptionValueString(h, "SysName", 0, text), -8);
  EXPECT_EQ(PSWRefreshOptions(nullptr), -2);
  EXPECT_EQ(PSWGetOptionValueInteger(h, nullptr, 0, &integer), -2);
  EXPECT_EQ(PSWGetOptionValueString(h, "SysName", 0, nullptr), -2);

  ASSERT_EQ(printer.Bind(), 0);
  integer = -1;
  // Binding alone is enough for the getters to answer, but the data is still empty: the count is
  // 0, and so tray index 0 is out of range.
  EXPECT_EQ(PSWGetOptionValueInteger(h, "NumberOfInputTray", 0, &integer), 0);
  EXPECT_EQ(integer, 0);
  EXPECT_EQ(printer.Text("InputTrayName", 0), "error -11") << "no trays read yet";
  ASSERT_EQ(PSWRefreshOptions(h), 0);
  // A flag exists once per printer, so the index is ignored for it and is not checked.
  for (const char* name : {"RamDisk", "DuplexModule", "InTrayMSI"}) {
    std::int16_t at0 = -1, at7 = -1;
    EXPECT_EQ(PSWGetOptionValueBoolean(h, name, 0, &at0), 0);
    EXPECT_EQ(PSWGetOptionValueBoolean(h, name, 7, &at7), 0);
    EXPECT_EQ(at0, at7) << name;
  }
  for (const char* name : {"NumberOfInputTray", "MemorySizeInKByte", "InputTrayIndex", "SysName", "x"})
    EXPECT_EQ(PSWGetOptionValueUInteger(h, name, 0, &unsignedValue), -5) << name;
  EXPECT_EQ(PSWGetOptionValueInteger(h, "NumberOfInputTrays", 0, &integer), -5);
  EXPECT_EQ(PSWGetOptionValueInteger(h, "SysName", 0, &integer), -5) << "a text name on the integer overload";
  // Names are compared with their case, and each name belongs to one type of getter: RamDisk is
  // known to the Boolean one and unknown to the string one.
  EXPECT_EQ(PSWGetOptionValueBoolean(h, "ramdisk", 0, &flag), -5);
  EXPECT_EQ(PSWGetOptionValueString(h, "RamDisk", 0, text), -5);
  // The fill makes stray writes visible. "harbor-printer" takes 14 bytes and its terminator the
  // 15th, so text[15] has to keep its x.
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(PSWGetOptionValueString(h, "SysName", 0, text), 0);
  EXPECT_EQ(std::string(text, 15), std::string("harbor-printer\0", 15));
  EXPECT_EQ(text[15], 'x');
}

TEST(PswOptionExports, BadAddressesKeepTheOldBinding) {
  OptionPrinter printer(OptionPrinterTable{});
  ASSERT_TRUE(printer.started());
  ASSERT_EQ(printer.Bind(), 0);
  ASSERT_EQ(PSWRefreshOptions(printer.h()), 0);
  const std::string longAddress = "127.0.0.1" + std::string(100, 'a');
  // These calls are refused on their arguments alone: too long, an octet above 255, an unknown
  // protocol, a protocol that does not fit the address, a null handle and a null address. No new
  // object is made, which is why the old one can stay.
  EXPECT_EQ(PSWInitDevice(printer.h(), longAddress.c_str(), 1, 300, 0), -2);
  EXPECT_EQ(PSWInitDevice(printer.h(), "127.0.0.256", 1, 300, 0), -2);
  EXPECT_EQ(PSWInitDevice(printer.h(), "127.0.0.4", 3, 300, 0), -2);
  EXPECT_EQ(PSWInitDevice(printer.h(), "127.0.0.4", 2, 300, 0), -2);
  EXPECT_EQ(PSWInitDevice(nullptr, "127.0.0.4", 1, 300, 0), -2);
  EXPECT_EQ(PSWInitDevice(printer.h(), nullptr, 1, 300, 0), -2);
  EXPECT_EQ(printer.Text("SysName"), "harbor-printer") << "the old binding with its options";

  // Without memory for the new object the session is left unbound.
  platform::testing::FailNthCall("HeapAlloc", 1);
  EXPECT_EQ(printer.Bind(), -3);
  platform::testing::ClearFailures();
  // Unlike after a refused address, the earlier object is gone once the address was accepted and
  // the allocation failed. The caller has to bind again before any option can be read.
  EXPECT_EQ(PSW_SessionOf(printer.h())->option(), nullptr);
  EXPECT_EQ(PSWRefreshOptions(printer.h()), -8);
}

TEST(PswOptionExports, AnIpxAddressBindsAtItsSocketOnTheSimulatedNetwork) {
  constexpr std::array<std::uint8_t, 4> kOptNetwork{0, 0, 0, 2};
  constexpr std::array<std::uint8_t, 6> kOptNode{0, 0, 0xC0, 0xFF, 0xEE, 0x02};
  platform::testing::UseSimulatedIpx(true);
  int asked = 0;
  platform::testing::AddIpxResponder(
      {kOptNetwork, kOptNode, 36879},
      [&](const std::vector<std::uint8_t>& datagram, const platform::testing::IpxAddress&) {
        auto request = snmp_wire::Decode(datagram);
        if (!request) return std::vector<std::vector<std::uint8_t>>();
        ++asked;
        // The copy keeps the request id and the name asked for; only the tag and the values
        // change. The identifier returned is a supported one, so the binding answers 0.
        snmp_wire::Message reply = *request;
        reply.pduTag = 0xA2;
        for (snmp_wire::Binding& binding : reply.bindings)
          binding.value = snmp_wire::ObjectId(snmp_wire::ParseOid(kOptSupported));
        return std::vector<std::vector<std::uint8_t>>{snmp_wire::Encode(reply)};
      });
  auto session = NewSession();
  EXPECT_EQ(PSWInitDevice(session.get(), "00000002:0000c0ffee02", 2, 300, 0), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(PSWIsSupportedOID(session.get(), kOptSupported), 1);
  EXPECT_EQ(PSWInitDevice(session.get(), "00000002:0000c0ffee02", 1, 300, 0), -2);
  // The responder refers to the local counter asked, so it has to be out of use before this test
  // returns.
  platform::testing::ResetIpxNetwork();
}

TEST(PswOptionTexts, DescriptionsAreConvertedToTheOemPageAndCutWhole) {
  struct Case {
    UINT acp, oem;
    std::string utf8;
    std::string expected;
  } cases[] = {
      {1252, 850, "Fach \xC3\xA4", std::string("Fach \x84")},
      {932, 932, "\xE3\x83\x88\xE3\x83\xAC\xE3\x82\xA4", "\x83\x67\x83\x8C\x83\x43"},
  };
  for (const Case& c : cases) {
    // The setting holds for the whole process, and the last case leaves it at 932. The part after
    // the loop depends on that for its two-byte characters.
    ASSERT_TRUE(platform::testing::SetAnsiCodePage(c.acp, c.oem));
    char field[256];
    CPswOptionRows::ConvertDescription(c.utf8.c_str(), field);
    EXPECT_EQ(std::string(field), c.expected) << c.oem;
  }
  // 200 katakana: two bytes each in 932, so 127 of them fill the field.
  std::string many;
  // They come to 400 bytes in page 932. The field holds 255 bytes besides its terminator, and 127
  // characters take 254; half of the 128th would fit, but a character is not split.
  for (int i = 0; i < 200; ++i) many += "\xE3\x83\x88";
  OptionPrinterTable table;
  table.trays[0].description = many;
  table.trays[0].name = std::string(100, 'n');
  table.sysName = std::string(300, 's');
  OptionPrinter printer(table);
  ASSERT_TRUE(printer.started());
  ASSERT_EQ(printer.Bind(), 0);
  ASSERT_EQ(PSWRefreshOptions(printer.h()), 0);
  char text[300];
  std::memset(text, 'g', sizeof text);
  ASSERT_EQ(PSWGetOptionValueString(printer.h(), "InputTrayDescription", 0, text), 0);
  EXPECT_EQ(std::strlen(text), 254u);
  // The 127th character occupies bytes 252 and 253, so 0x83, the first byte of the pair, is
  // expected here and the terminator at 254.
  EXPECT_EQ(static_cast<std::uint8_t>(text[252]), 0x83);
  EXPECT_EQ(text[255], 'g') << "nothing past the terminator";
  std::memset(text, 'g', sizeof text);
  ASSERT_EQ(PSWGetOptionValueString(printer.h(), "SysName", 0, text), 0);
  // Single-byte text uses the field to the full: 255 characters and the terminator at 255. The
  // tray name below is cut to 63 in the same way, by a field of 64.
  EXPECT_EQ(std::string(text), std::string(255, 's'));
  EXPECT_EQ(text[256], 'g');
  EXPECT_EQ(printer.Text("InputTrayName", 0), std::string(63, 'n'));
  // Sets the code page back to 1252 for the tests that run after this one.
  platform::testing::SetAnsiCodePage(1252);
}

TEST(PswOptionRefresh, AFailedRefreshKeepsWhatItReadFirst) {
  OptionPrinterTable table;
  OptionPrinter printer(table);
  ASSERT_TRUE(printer.started());
  ASSERT_EQ(printer.Bind(), 0);
  ASSERT_EQ(PSWRefreshOptions(printer.h()), 0);
  ASSERT_EQ(printer.Integer("NumberOfInputTray"), 1);
  // sysName, then the two devices and the walk's end: four answers.
  printer.agent().AnswerOnly(4);
  PswFileLog log(0xFFFFFFFFu);
  EXPECT_EQ(PSWRefreshOptions(printer.h()), -203);
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"pGetData->get_data()"});
  EXPECT_EQ(printer.Text("SysName"), "harbor-printer");
  EXPECT_EQ(printer.option().m_lDeviceCount, 2);
  EXPECT_EQ(printer.Text("PrinterRomVersion"), "Printer Controller v1.2.3 - Processor");
  // The refresh before had read one tray. It is 0 now, so a refresh clears the old data at its
  // start and a failure does not bring it back; the caller is left with only what was read before
  // the failing step.
  EXPECT_EQ(printer.Integer("NumberOfInputTray"), 0);
  EXPECT_EQ(printer.Integer("MemorySizeInKByte"), 0);
  EXPECT_EQ(printer.Text("NetWareSAPUnitName"), "");
  EXPECT_EQ(printer.Flag("RamDisk"), 0);
}

// The status library's single reads against every answer a printer may give:
// only a value of the type asked is a read; every other answer fails (-7 for
// an answer without a value, -203 when no reply of this request came) and the
// caller's value stays as it was.
TEST(PswSnmpReads, OnlyAValueOfTheTypeAskedIsARead) {
  OptionPrinterTable table;
  FakeSnmpAgent agent(AgentSettings{"127.0.0.4", 0, false, "", "harbor", table.Text()});
  ASSERT_TRUE(agent.Start()) << agent.Error();
  SnmpPortRemap remap(agent.Port());
  PswConnection connection;
  ASSERT_EQ(PSW_InitConnection(&connection, 1, "127.0.0.4", 300, 0, 0), NPmcResult::kSuccess);
  // Has to follow PSW_InitConnection, which prepares the structure this call adds to.
  ASSERT_EQ(PSW_SetConnectionCommunity(&connection, "harbor"), NPmcResult::kSuccess);
  CPswSnmpSource source(connection);
  for (const snmp_fake::ReplyFault& fault : snmp_fake::ReplyFaults(true)) {
    SCOPED_TRACE(fault.what);
    snmp_fake::AnswerWith(agent, fault);
    // A fault that still brings a reply to this request fails at once with kNoResult; one whose
    // reply is lost or not accepted makes the read wait for its timeout. The distinction tells
    // whether the printer can be reached at all.
    const NPmcResult::ECode failure =
        snmp_fake::AnsweredAtOnce(fault) ? NPmcResult::kNoResult : NPmcResult::kReceiveTimeout;
    // The preset is what a failed read must leave behind, as is the text "kept" for the second
    // read.
    std::int32_t value = -9;
    EXPECT_EQ(source.get_integer("1.3.6.1.2.1.25.2.2.0", &value), fault.integerRead ? NPmcResult::kSuccess : failure);
    EXPECT_EQ(value, fault.integerRead ? snmp_fake::kFaultInteger : -9);
    char text[256] = "kept";
    EXPECT_EQ(source.get_text("1.3.6.1.2.1.1.5.0", text), fault.textRead ? NPmcResult::kSuccess : failure);
    EXPECT_STREQ(text, fault.textRead ? fault.text.c_str() : "kept");
  }
  agent.Stop();
}

// A printer that lacks one of the objects the refresh reads one by one answers
// noSuchName (SNMPv1): the refresh fails with -7 at that step instead of
// storing a made-up value and going on.
TEST(PswOptionRefresh, AnObjectThePrinterLacksFailsTheRefresh) {
  const struct {
    const char* what;
    std::string line;  // the table line left out
  } rows[] = {
      {"sysName", "1.3.6.1.2.1.1.5.0 STRING harbor-printer\n"},
      {"the memory size", "1.3.6.1.2.1.25.2.2.0 INTEGER 130047\n"},
      {"the unit name", std::string(kOptUnitNameOid) + " STRING HARBOR_UNIT\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    OptionPrinterTable table;
    std::string text = table.Text();
    const std::size_t at = text.find(row.line);
    // Guards against a table whose wording has changed: without it the erase would not remove the
    // object the case is about.
    ASSERT_NE(at, std::string::npos);
    text.erase(at, row.line.size());
    FakeSnmpAgent agent(AgentSettings{"127.0.0.4", 0, false, "", "harbor", text});
    ASSERT_TRUE(agent.Start()) << agent.Error();
    SnmpPortRemap remap(agent.Port());
    // The probe is bound directly through Init, so the refresh answers with its own code and no
    // export stands between.
    OptionProbe probe;
    ASSERT_EQ(probe.Init(IPmcNetworkAddress::kIp, "127.0.0.4", psw_test::kAnsweredReadTimeoutMs, 0, 0), 0);
    EXPECT_EQ(probe.refresh_options(), NPmcResult::kNoResult);
    agent.Stop();
  }
}

TEST(PswOptionCopies, CopiesTakeEveryFieldAndInitializeDataKeepsTheConnection) {
  OptionPrinterTable table;
  // A manual feed tray, a set community and a parsed version give members values a new object does
  // not have, so a member forgotten by a copy shows up as a difference.
  table.trays[0].type = 5;
  OptionPrinter printer(table);
  ASSERT_TRUE(printer.started());
  ASSERT_EQ(PSWCommandString(printer.h(), "CmdSetCommunityGetOption", "harbor"), 0);
  ASSERT_EQ(printer.Bind(), 0);
  ASSERT_EQ(PSWRefreshOptions(printer.h()), 0);
  OptionProbe original = printer.option();
  ASSERT_EQ(original.parse_version_value(), 0);
  OptionProbe copy(original);
  EXPECT_TRUE(copy.SameFields(original));
  EXPECT_TRUE(copy.is_supported_OID(kOptSupported)) << "the identifier is copied too";
  OptionProbe assigned;
  // Makes sure that SameFields can tell two objects apart, since otherwise the equality after the
  // assignment would prove nothing.
  EXPECT_FALSE(assigned.SameFields(original));
  assigned = original;
  EXPECT_TRUE(assigned.SameFields(original));
  EXPECT_TRUE(assigned.is_supported_OID(kOptSupported));
  EXPECT_FALSE(OptionProbe().is_supported_OID(kOptSupported)) << "a new object holds no identifier";

  // Clears the options but neither the connection nor the stored identifier. A refresh depends on
  // this: it can start from empty data and still knows which printer to ask and with which
  // community.
  assigned.initialize_data();
  std::int32_t trays = -1;
  EXPECT_EQ(assigned.get_option("NumberOfInputTray", &trays, 0), 0);
  EXPECT_EQ(trays, 0);
  bool manual = true;
  EXPECT_EQ(assigned.get_option("InTrayMSI", &manual, 0), 0);
  EXPECT_FALSE(manual);
  EXPECT_EQ(std::string(assigned.m_connection.address), "127.0.0.4");
  EXPECT_EQ(assigned.m_connection.port, 161);
  EXPECT_EQ(std::string(assigned.m_connection.community), "harbor");
  EXPECT_EQ(assigned.m_connection.community_set, 1);
  EXPECT_TRUE(assigned.is_supported_OID(kOptSupported));
  EXPECT_EQ(assigned.refresh_options(), 0) << "a cleared object still reaches its printer";
  EXPECT_EQ(assigned.get_option("NumberOfInputTray", &trays, 0), 0);
  EXPECT_EQ(trays, 1);
}

// The paper-size group is read in one GET of both objects and kept nowhere.
TEST(PswOptionRefresh, ThePaperSizeGroupIsReadAndLeftAlone) {
  const std::string group = "1.3.6.1.4.1.64001.8.53.13.2.1.6.1.1.";
  OptionPrinterTable table;
  FakeSnmpAgent agent(AgentSettings{"127.0.0.4", 0, false, "", "harbor",
                                    table.Text() + group + "1 INTEGER 7\n" + group + "2 INTEGER 9\n"});
  ASSERT_TRUE(agent.Start());
  SnmpPortRemap remap(agent.Port());
  OptionProbe probe;
  ASSERT_EQ(probe.Init(IPmcNetworkAddress::kIp, "127.0.0.4", psw_test::kAnsweredReadTimeoutMs, 0, 0), 0);
  // Init has already asked for the printer's identifier, and that request must not count as part
  // of the single GET.
  agent.ClearDatagrams();
  EXPECT_EQ(probe.refresh_paper_size_group_setting(), 0);
  EXPECT_EQ(agent.DatagramCount(), 1u) << "one GET of both";
  EXPECT_EQ(psw_test::RequestedNames(agent), (std::vector<std::string>{group + "1", group + "2"}));
  // Neither value lands in an option.
  for (const char* name : {"MemorySizeInKByte", "NumberOfInputTray"}) {
    std::int32_t value = -1;
    EXPECT_EQ(probe.get_option(name, &value, 0), 0);
    EXPECT_EQ(value, 0) << name;
  }
  // The text overload hands out a pointer instead of filling a buffer. Before any refresh it
  // points to an empty text and is not null.
  const char* text = nullptr;
  EXPECT_EQ(probe.get_option("SysName", &text, 0), 0);
  EXPECT_STREQ(text, "");
  agent.Stop();
}

// The object's virtual table in the order its users call through.
TEST(PswOptionLayout, TheVirtualTableKeepsItsOrder) {
  using Option = CPSWDevCommOption;
  struct Slot {
    std::uintptr_t ptr;
    std::ptrdiff_t adj;
  };
  // Relies on the form GCC and clang use for pointers to virtual members on common 64-bit targets:
  // one plus the byte offset in the table. For slot 2 that is 17, and (17 - 1) / 8 gives 2 again.
  // The assertion on the size stops the build where a member pointer has another size.
  auto slot = [](auto member) {
    Slot s;
    static_assert(sizeof member == sizeof s);
    std::memcpy(&s, &member, sizeof s);
    return (s.ptr - 1) / sizeof(void*);
  };
  // Callers reach these methods by position, so a method inserted or moved in the class shifts
  // their calls to the wrong one. The casts below are needed to pick one get_option overload each,
  // since the name alone is ambiguous.
  EXPECT_EQ(slot(&Option::destroy), 0u);
  EXPECT_EQ(slot(&Option::SetCommunityStr), 1u);
  EXPECT_EQ(slot(&Option::refresh_options), 2u);
  EXPECT_EQ(slot(&Option::Init), 3u);
  EXPECT_EQ(slot(&Option::is_supported_OID), 4u);
  EXPECT_EQ(slot(static_cast<NPmcResult::ECode (Option::*)(const char*, const char**, int) const>(&Option::get_option)),
            5u);
  EXPECT_EQ(slot(static_cast<NPmcResult::ECode (Option::*)(const char*, std::uint32_t*, int) const>(
                &Option::get_option)),
            6u);
  EXPECT_EQ(slot(static_cast<NPmcResult::ECode (Option::*)(const char*, std::int32_t*, int) const>(
                &Option::get_option)),
            7u);
  EXPECT_EQ(slot(static_cast<NPmcResult::ECode (Option::*)(const char*, bool*, int) const>(&Option::get_option)),
            8u);
}

}  // namespace
