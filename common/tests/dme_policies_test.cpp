// Device-mode field policies: the built-in rules, the file's changes, value
// mapping, the field mask and the translation of an application's device mode.
#include <gtest/gtest.h>

#include <string>

#include "config_file.h"
#include "dme_policies.h"
#include "driver_env.h"

using namespace driver_env;

namespace {

// Loads policy tables from configuration files written for the test and checks what they do to an
// application's values and field bits. Load writes the DME section and parses it into the
// fixture's table; Map and Mask query that table, so they need a successful Load first. A table
// starts from built-in rules, which the lines of the file then alter. The later tests cover a
// missing section, a missing file and the in-place translation of a settings buffer, which also
// needs a data manager.
constexpr DWORD kCollateBit = 0x8000;

class DmePolicies : public DriverEnv {
 protected:
  WText path = DriverFile(u"MODEL.cfg");
  // Owned by the fixture: Load frees the old table before it takes a new one, and TearDown frees
  // the last. Null needs no check, as DME_FreePolicyTable accepts it and answers 1.
  DmePolicyTable* table = nullptr;

  void TearDown() override {
    DME_FreePolicyTable(table);
    DriverEnv::TearDown();
  }

  // The lines go under [DME,1], whose number matches the 1 given to DME_LoadPolicies, and they
  // must bring their own line ends. An empty string leaves the section present but without keys.
  DmePolicyTable* Load(const std::string& dmeLines) {
    WriteText(path, "[default]\r\nColorMode.default=gray\r\n[DME,1]\r\n" + dmeLines);
    DME_FreePolicyTable(table);
    table = DME_LoadPolicies(path.c_str(), 1);
    return table;
  }

  DWORD Map(WORD rule, DWORD app) {
    // 0xDEAD shows up in the comparison if the call reports success without writing a value.
    DWORD driver = 0xDEAD;
    EXPECT_EQ(DME_MapValue(&table->rules[rule], app, &driver), DME_OK);
    return driver;
  }

  DWORD Mask(DWORD appFields, SHORT appCollate) {
    DWORD fields = 0;
    EXPECT_EQ(DME_AdjustFieldMask(table, appFields, appCollate, &fields), DME_OK);
    return fields;
  }
};

TEST_F(DmePolicies, MappingCases) {
  struct Case {
    const char* what;
    const char* lines;
    WORD rule;
    DWORD app;
    DWORD driver;
  };
  // A key such as bin.TRAY2 names a driver value, and its number is the application value that
  // maps to it: TRAY2 is 3, so 14 becomes 3. Repeated bin lines add up, so 14 and 15 both lead to
  // 3, while for collate the last line counts.
  const Case cases[] = {
      {"built-in entries map a value to itself", "", DME_RULE_BIN, 261, 261},
      {"a value no entry knows stays while the default is 0", "", DME_RULE_COLLATE, 5, 5},
      {"with a default it becomes the default", "collate.default=1\r\n", DME_RULE_COLLATE, 5, 1},
      {"Windows sources: cassette is tray 1", "bin.WindowsValue=1\r\n", DME_RULE_BIN, 14, 1},
      {"Windows sources: 5 is manual", "bin.WindowsValue=1\r\n", DME_RULE_BIN, 5, 4},
      {"Windows sources: 6 is manual", "bin.WindowsValue=1\r\n", DME_RULE_BIN, 6, 4},
      {"Windows sources: 10 is manual", "bin.WindowsValue=1\r\n", DME_RULE_BIN, 10, 4},
      {"Windows sources: 11 is manual, flagged entries first", "bin.WindowsValue=1\r\n", DME_RULE_BIN, 11, 4},
      {"Windows media: transparency is the driver's OHP", "media.WindowsValue=1\r\n", DME_RULE_MEDIA, 2, 3},
      {"a name's line adds an application value", "bin.TRAY2=14\r\nbin.TRAY2=15\r\n", DME_RULE_BIN, 14, 3},
      {"every line of a name counts", "bin.TRAY2=14\r\nbin.TRAY2=15\r\n", DME_RULE_BIN, 15, 3},
      {"a name's line retargets a known value", "bin.MANUAL=0x7\r\n", DME_RULE_BIN, 7, 4},
      {"a collate name takes the last line's value", "collate.COLLATE_TRUE=3\r\ncollate.COLLATE_TRUE=4\r\n",
       DME_RULE_COLLATE, 4, 1},
      {"a value that is no number leaves the rule", "bin.TRAY2=fourteen\r\n", DME_RULE_BIN, 14, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(Load(c.lines), nullptr);
    EXPECT_EQ(Map(c.rule, c.app), c.driver);
  }
}

TEST_F(DmePolicies, FieldMaskCases) {
  struct Case {
    const char* what;
    const char* lines;
    DWORD appFields;
    SHORT appCollate;
    DWORD fields;
  };
  // Built-in merges: collate, resolution and source taken, media not.
  const DWORD taken = kCollateBit | 0x2400 | 0x200;
  // The taken bits are 0x8000 + 0x2400 + 0x200 = 0xA600 and are set even if the application left
  // them out, so 0x1 becomes 0xA601. Dropped bits are cleared even if it set them: 0x2600 with bin
  // and resolution at 0 leaves just 0x8000. With collate.merge=2 the application's collate value
  // decides.
  const Case cases[] = {
      {"without collate keys the collate bit is added", "", 0x1, 1, 0x1 | taken},
      {"collate.merge=0 drops it", "collate.merge=0\r\n", 0x1 | kCollateBit, 1, 0x1 | 0x2400 | 0x200},
      {"collate.merge=2 takes it for an uncollated value", "collate.merge=2\r\n", 0, 0, taken},
      {"collate.merge=2 drops it for a collated value", "collate.merge=2\r\n", kCollateBit, 1,
       0x2400 | 0x200},
      {"another merge value leaves the bit", "collate.merge=7\r\n", 0, 1, 0x2400 | 0x200},
      {"fields.ORIENTATION=1 removes the orientation bit", "fields.ORIENTATION=1\r\n", 0x1 | 0x2, 1,
       0x2 | taken},
      {"fields.FORMNAME=2 adds the form bit", "fields.FORMNAME=2\r\n", 0, 1, 0x10000 | taken},
      {"media.merge=1 takes the media type", "media.merge=1\r\n", 0, 1, taken | 0x2000000},
      {"bin.merge=0 and resolution.merge=0 drop theirs", "bin.merge=0\r\nresolution.merge=0x0\r\n", 0x2600, 1,
       kCollateBit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(Load(c.lines), nullptr);
    EXPECT_EQ(Mask(c.appFields, c.appCollate), c.fields);
  }
}

TEST_F(DmePolicies, KeysAreReadLastWinsAsSixteenBitNumbers) {
  ASSERT_NE(Load("resolution.mode=1\r\nresolution.mode=0x2\r\ncolor.mode=0x10001\r\nformdb.mode=1\r\n"
                 "collate.merge=x\r\n"),
            nullptr);
  EXPECT_EQ(CFG_HasDmeSection(table), 1u);
  EXPECT_TRUE(DME_IsFormDbMode(table));
  SHORT value = 0;
  ASSERT_EQ(DME_GetMode(table, DME_RULE_RESOLUTION, &value), DME_OK);
  EXPECT_EQ(value, 2);
  ASSERT_EQ(DME_GetMode(table, DME_RULE_COLOR, &value), DME_OK);
  // 0x10001 is cut to its low 16 bits, which leaves 1.
  EXPECT_EQ(value, 1);
  EXPECT_EQ(table->rules[DME_RULE_COLOR].fChanged, 1u);
  // "x" is no number: the rule keeps its built-in merge and stays unchanged.
  ASSERT_EQ(DME_GetMerge(table, DME_RULE_COLLATE, &value), DME_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(table->rules[DME_RULE_COLLATE].fChanged, 0u);
  ASSERT_EQ(DME_GetMerge(table, DME_RULE_MEDIA, &value), DME_OK);
  EXPECT_EQ(value, 0);
  // Not every rule has both numbers: fields and color have no merge, and bin has no mode. Asking
  // for a number the rule lacks is an index error.
  EXPECT_EQ(DME_GetMerge(table, DME_RULE_FIELDS, &value), DME_ERR_INDEX);
  EXPECT_EQ(DME_GetMerge(table, DME_RULE_COLOR, &value), DME_ERR_INDEX);
  EXPECT_EQ(DME_GetMode(table, DME_RULE_BIN, &value), DME_ERR_INDEX);
}

TEST_F(DmePolicies, WithoutTheSectionTheBuiltInRulesStand) {
  // Written directly, because Load would add the section. The file exists, so a table still comes
  // back, holding the built-in rules.
  WriteText(path, "[default]\r\nColorMode.default=gray\r\n");
  table = DME_LoadPolicies(path.c_str(), 1);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(CFG_HasDmeSection(table), 0u);
  EXPECT_FALSE(DME_IsFormDbMode(table));
  EXPECT_EQ(table->rules[DME_RULE_BIN].cEntries, 20);
  EXPECT_EQ(table->rules[DME_RULE_MEDIA].cEntries, 9);
  EXPECT_EQ(table->rules[DME_RULE_FIELDS].cEntries, 18);
  EXPECT_EQ(table->rules[DME_RULE_RESOLUTION].cEntries, 0);
  EXPECT_EQ(Map(DME_RULE_BIN, 14), 14u);
}

TEST_F(DmePolicies, NoFileMeansNoTableAndEveryQueryFails) {
  // Comparing the block count before and after shows that the failed load leaves nothing
  // allocated.
  const std::size_t blocks = pt::LiveHeapBlockCount();
  EXPECT_EQ(DME_LoadPolicies(DriverFile(u"MISSING.cfg").c_str(), 1), nullptr);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
  SHORT value = 0;
  DWORD fields = 0;
  EXPECT_EQ(DME_GetMerge(nullptr, DME_RULE_COLLATE, &value), DME_ERR_NULL);
  EXPECT_EQ(DME_GetMode(nullptr, DME_RULE_COLOR, &value), DME_ERR_NULL);
  EXPECT_EQ(DME_AdjustFieldMask(nullptr, 0, 0, &fields), DME_ERR_NULL);
  EXPECT_EQ(DME_TranslateInput(nullptr, settings.data()), DME_ERR_NULL);
  EXPECT_EQ(CFG_HasDmeSection(nullptr), 0u);
  EXPECT_FALSE(DME_IsFormDbMode(nullptr));
  EXPECT_EQ(DME_FreePolicyTable(nullptr), 1);
  // A rule without entries cannot map.
  DmeRule empty = {};
  DWORD driver = 0;
  EXPECT_EQ(DME_MapValue(&empty, 1, &driver), DME_ERR_NULL);
}

TEST_F(DmePolicies, TranslatesTheApplicationsDeviceModeInPlace) {
  // DME_TranslateInput reads and writes the settings through the data manager, as Set and Get do,
  // so it has to be loaded first.
  LoadDataManager();
  ASSERT_NE(Load("bin.WindowsValue=1\r\nmedia.WindowsValue=1\r\ncollate.default=1\r\n"), nullptr);
  Set(13, 14);  // dmDefaultSource: cassette
  Set(24, 2);   // dmMediaType: transparency
  Set(18, 5);   // dmCollate: a value nothing knows
  EXPECT_EQ(DME_TranslateInput(table, settings.data()), DME_OK);
  EXPECT_EQ(Get(13), 1u);
  EXPECT_EQ(Get(24), 3u);
  EXPECT_EQ(Get(18), 1u);
}

// A data manager that reads every setting as a 16-bit 7 and refuses writes.
WORD WINAPI ReadOnlyGetValue(WORD, LPVOID, LPVOID, WORD* pwType, DWORD* pdwSize, ULONG_PTR* pValue,
                             WORD* pwBlock) {
  *pwType = DMA_TYPE_SHORT;
  *pdwSize = 2;
  *pValue = 7;
  *pwBlock = 0;
  return DMA_OK;
}

WORD WINAPI RefusingSetValue(WORD, LPVOID, LPVOID, WORD, INT, LPCVOID) {
  return DMA_ERR_FAILED;
}

TEST_F(DmePolicies, AFailingWriteOrReadIsMinusFive) {
  pt::FakeModule fake;
  fake.exports["dma_GetValue"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&ReadOnlyGetValue));
  fake.exports["dma_SetValue"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&RefusingSetValue));
  pt::RegisterFakeModule(u"kestdmro.dll", fake);
  // Makes the driver name the fake as its data manager. Both registrations have to be done before
  // LoadDataManager, which follows that name.
  RegisterDriver(u"kestdmro.dll");
  LoadDataManager();
  ASSERT_NE(Load(""), nullptr);
  EXPECT_EQ(DME_TranslateInput(table, settings.data()), DME_ERR_SETTING);
  // No data manager at all: the first read fails.
  RegisterDriver(u"kestnone.dll");
  // Called directly because LoadDataManager asserts success, and here no such module exists. The
  // flag set next makes TearDown unload all the same.
  DMAC_LoadDataManager(driver);
  dataManager = true;
  EXPECT_EQ(DME_TranslateInput(table, settings.data()), DME_ERR_SETTING);
}

}  // namespace
