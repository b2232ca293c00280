// The device kind of a model database, fax jobs, and the package's default
// database.
#include "ddd_test_support.h"
#include "dm_client.h"
#include "settings_ids.h"

using namespace ddd_test;

namespace {

class DeviceKind : public DddTest {};

// Kinds 1 to 4 come from the databases numbered 0 to 3, while KIND7 gives 0, the same answer as a
// null database. Kinds 3 and 4 alone satisfy the second query.
TEST_F(DeviceKind, Property23MapsToTheDeviceKind) {
  struct Case {
    const WCHAR* path;
    WORD kind;
    BOOL kind3Or4;
  };
  const Case cases[] = {
      {TEXT("F:\\kinds\\KIND0.DDD"), 1, FALSE}, {TEXT("F:\\kinds\\KIND1.DDD"), 2, FALSE},
      {TEXT("F:\\kinds\\KIND2.DDD"), 3, TRUE},  {TEXT("F:\\kinds\\KIND3.DDD"), 4, TRUE},
      {TEXT("F:\\kinds\\KIND7.DDD"), 0, FALSE},
  };
  for (const Case& c : cases) {
    OpenContext db(c.path);
    ASSERT_NE(db.context, nullptr);
    EXPECT_EQ(DDD_GetDeviceKind(db.main()), c.kind) << pt::LinuxPathOf(c.path);
    EXPECT_EQ(DDD_IsDeviceKind3Or4(db.main()), c.kind3Or4);
  }
  EXPECT_EQ(DDD_GetDeviceKind(nullptr), 0);
  EXPECT_FALSE(DDD_IsDeviceKind3Or4(nullptr));
}

// The data manager loaded, over blocks of zeros.
class WithDataManager : public DddTest {
 protected:
  // The fake driver has to be registered before LoadLibraryW asks for it by name, and the data
  // manager is loaded last because it is found through that module.
  void SetUp() override {
    DddTest::SetUp();
    pt::FakeModule driver;
    driver.strings[DMAC_IDS_DATA_MANAGER] = u"kestdm.dll";
    pt::RegisterFakeModule(u"kestddtdrv.dll", driver);
    module = LoadLibraryW(TEXT("kestddtdrv.dll"));
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(DMAC_LoadDataManager(module));
  }
  // Undoes SetUp in reverse: the data manager goes while the driver module it was loaded through
  // is still held.
  void TearDown() override {
    DMAC_UnloadDataManager();
    FreeLibrary(module);
    DddTest::TearDown();
  }

  HMODULE module = nullptr;
  // Googletest builds a new fixture object for each test, so every test starts with zeroed blocks
  // and a value set by one is not seen by the next.
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printer = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
};

class FaxJob : public WithDataManager {
 protected:
  // Stores one byte in setting 334, the value that decides the answer for a kind 4 device. A
  // failed assertion leaves just this helper, not the test that called it.
  void SetJobType(BYTE type) {
    ASSERT_EQ(DMAC_SetValue(334, settings.data(), printer.data(), DMA_TYPE_BYTE, 1, &type), 0);
  }
};

TEST_F(FaxJob, AFaxDeviceOrAFaxJobOnAMultifunctionDevice) {
  OpenContext fax(TEXT("F:\\kinds\\KIND1.DDD"));    // kind 2
  OpenContext multi(TEXT("F:\\kinds\\KIND3.DDD"));  // kind 4
  OpenContext printerKind(TEXT("F:\\kinds\\KIND0.DDD"));
  ASSERT_NE(fax.context, nullptr);
  ASSERT_NE(multi.context, nullptr);
  ASSERT_NE(printerKind.context, nullptr);
  // With job type 0 the device kind alone decides: kind 2 is a fax job, kind 4 is not. Type 5 then
  // turns kind 4 into a fax job but leaves kind 1 unaffected, so the setting counts only together
  // with a suitable device.
  SetJobType(0);
  EXPECT_TRUE(DMAC_IsFaxJob(fax.main(), settings.data()));
  EXPECT_FALSE(DMAC_IsFaxJob(multi.main(), settings.data()));
  SetJobType(5);
  EXPECT_TRUE(DMAC_IsFaxJob(multi.main(), settings.data()));
  EXPECT_FALSE(DMAC_IsFaxJob(printerKind.main(), settings.data()));
  EXPECT_FALSE(DMAC_IsFaxJob(nullptr, settings.data()));
}

class DefaultDatabase : public DddTest {};

TEST_F(DefaultDatabase, OpensWithItsModelRegistryBaseAndValidDefaults) {
  OpenContext db(TEXT("L:\\ZQM5530P.DDD"));
  ASSERT_NE(db.context, nullptr);
  EXPECT_EQ(db.main()->level, 5632u);
  EXPECT_EQ(db.companion()->open, 1u);  // ZQM5530P.DAT
  DddHeaderRecord* header = nullptr;
  ASSERT_EQ(DDD_ReadHeaderRecord(db.main(), &header), DDD_OK);
  EXPECT_EQ(TextOf(header->pszModelName), W(u"ZQ Lumora M5530 PCL 6"));
  EXPECT_EQ(TextOf(header->pszCompanionName), W(u"ZQM5530P.DAT"));
  // DDD_FreeRecord takes the address of a record pointer, so the address of the head embedded in
  // the header record is first put in a local.
  ModelRecord* record = &header->head;
  DDD_FreeRecord(&record, -1);
  EXPECT_EQ(PropertyText(db.main(), 30), W(u"Software\\Corvane\\ZQ KBN Printer Driver\\"));
  EXPECT_EQ(DDD_GetPropertyValue(db.main(), 5, 1, 0), 2u);  // colour
  EXPECT_EQ(DDD_GetDeviceKind(db.main()), 1);

  unsigned features = 0;
  for (WORD type : {DDD_REC_PRINTER_FEATURE, DDD_REC_DOCUMENT_FEATURE}) {
    // Record indexes start at 1 and include the count, unlike the property element read at index 0
    // above.
    for (WORD i = 1; i <= DDD_GetRecordCount(db.main(), type); ++i) {
      Record feature;
      ASSERT_EQ(DDD_ReadRecordByIndex(TRUE, db.main(), db.companion(), type, i, &feature.p), DDD_OK);
      auto* f = feature.as<DddFeatureRecord>();
      SCOPED_TRACE(::testing::Message() << "feature " << f->head.wId);
      // The default is an option number counted from 1 and is passed as such to the read below, so
      // a value of 0 or one above the option count would name no option.
      ASSERT_GE(f->wDefaultOption, 1);
      ASSERT_LE(f->wDefaultOption, f->wOptionCount);
      Record option;
      ASSERT_EQ(
          DDD_ReadRecord(TRUE, db.main(), db.companion(), type, f->head.wId, f->wDefaultOption, &option.p),
          DDD_OK);
      EXPECT_NE(option.as<DddOptionRecord>()->value.wLength, 0);
      EXPECT_NE(DDD_GetRecordName(option.p), nullptr);
      ++features;
    }
  }
  // An exact total, so adding or removing a feature in the database means changing this number
  // too.
  EXPECT_EQ(features, 199u);  // 2 printer features, 197 document features
  // Every paper has its size, margins and limits.
  for (WORD i = 1; i <= DDD_GetRecordCount(db.main(), DDD_REC_PAPER); ++i) {
    Record paper;
    ASSERT_EQ(DDD_ReadRecordByIndex(FALSE, db.main(), db.companion(), DDD_REC_PAPER, i, &paper.p), DDD_OK);
    EXPECT_GT(DDD_GetPaperSize(paper.p)->wFirst, 0);
  }
  Record font;
  ASSERT_EQ(DDD_ReadRecordByIndex(FALSE, db.main(), db.companion(), DDD_REC_DEVICE_FONT, 1, &font.p), DDD_OK);
  // The font is requested through the main database, yet its record is marked as the companion's:
  // one read call serves both files.
  EXPECT_EQ(font.p->wSource, DDD_KIND_COMPANION);
}

// A choice the user picks is compared with the setting's value as the
// settings deliver it, and a value of another type never compares: every
// choice of the default database's lists is typed as its setting is
// delivered (a byte delivered as a 16-bit value among them), so that no
// pick is refused as a change of type.
class DefaultDatabaseChoices : public WithDataManager {};

// For each list feature the type that DMAC_GetValue reports is compared with the type stored in
// each of its options. The values themselves play no part, which is why zeroed settings are
// enough.
TEST_F(DefaultDatabaseChoices, AreTypedAsTheirSettingsAreDelivered) {
  OpenContext db(TEXT("L:\\ZQM5530P.DDD"));
  ASSERT_NE(db.context, nullptr);
  constexpr WORD kListOfChoices = 2;
  unsigned lists = 0;
  for (WORD type : {DDD_REC_PRINTER_FEATURE, DDD_REC_DOCUMENT_FEATURE}) {
    for (WORD i = 1; i <= DDD_GetRecordCount(db.main(), type); ++i) {
      Record feature;
      ASSERT_EQ(DDD_ReadRecordByIndex(TRUE, db.main(), db.companion(), type, i, &feature.p), DDD_OK);
      const auto* f = feature.as<DddFeatureRecord>();
      WORD delivered = 0;
      INT size = 0;
      ULONG_PTR value = 0;
      // Features of no stored setting have no type to keep to.
      if (f->wAttribute != kListOfChoices ||
          DMAC_GetValue(f->head.wId, settings.data(), printer.data(), &delivered, &size, &value) != DMA_OK)
        continue;
      // Counts only the features that passed both filters above, so it tells how many were really
      // compared.
      ++lists;
      for (WORD n = 1; n <= f->wOptionCount; ++n) {
        Record option;
        // Options are addressed by the feature's id plus an option number from 1, not by a record
        // index of their own.
        ASSERT_EQ(DDD_ReadRecord(TRUE, db.main(), db.companion(), type, f->head.wId, n, &option.p), DDD_OK);
        const auto* o = option.as<DddOptionRecord>();
        EXPECT_EQ(o->value.wType, delivered) << "feature " << f->head.wId << ", option " << o->head.wId;
      }
    }
  }
  // Guards against an empty pass: if every read of a setting failed, the loop would skip all
  // features and no comparison would ever run.
  EXPECT_GT(lists, 100u);
}

}  // namespace
