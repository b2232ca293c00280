// A model context builds its override and policy tables from the model's
// configuration file when it opens, owns them, and frees them when it closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config_file.h"
#include "dme_policies.h"
#include "driver_env.h"
#include "model_db/model_db.h"

using namespace driver_env;

namespace {

class ConfigContext : public DriverEnv {
 protected:
  // Where the Model Printer's configuration file is looked for. No file is there until a test
  // writes one, so each test chooses whether the model has a configuration.
  WText config = DriverFile(u"CFGMODEL.cfg");

  void SetUp() override {
    DriverEnv::SetUp();
    pt::MapDrive('F', KEST_CONFIG_FIXTURES);
    pt::SpoolerDescription world;
    world.driverDirectory = WText(W(u"C:\\Drivers\\x64\\3"));
    pt::SpoolerDriver model;
    model.name = W(u"Model Driver");
    model.dataFile = W(u"F:\\CFGMODEL.DDD");
    // The second driver is a copy that differs only in name and database, so any difference
    // between the two printers comes from the database.
    pt::SpoolerDriver nodot = model;
    nodot.name = W(u"No Dot Driver");
    nodot.dataFile = W(u"F:\\CFGNODOT.DDD");
    world.drivers = {model, nodot};
    pt::SpoolerPort port;
    port.name = W(u"LPT1:");
    world.ports = {port};
    pt::SpoolerPrinter printer;
    printer.name = W(u"Model Printer");
    printer.port = W(u"LPT1:");
    printer.driver = model.name;
    pt::SpoolerPrinter other = printer;
    other.name = W(u"No Dot Printer");
    other.driver = nodot.name;
    world.printers = {printer, other};
    pt::ConfigureSpooler(world);
  }

  void TearDown() override {
    pt::ResetSpooler();
    DriverEnv::TearDown();
  }

  // Closes the printer handle before returning: the context stays usable without it. The caller
  // owns the context and must pass it to DDD_CloseModelContext.
  ModelContext* Open(const char16_t* printerName) {
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(W(printerName)), &printer, nullptr));
    ModelContext* context = DDD_OpenModelContext(printer);
    ClosePrinter(printer);
    return context;
  }
};

TEST_F(ConfigContext, OpeningBuildsBothTablesAndClosingFreesThem) {
  // There is no [default] section here, so a non-null override table shows that the model's own
  // section was matched.
  WriteText(config, "[Model_A_1_2]\r\nColorMode.enforced=gray\r\n[DME,1]\r\nformdb.mode=1\r\n");
  // Counted before the context is opened; the same count after closing shows that the context
  // released both tables. The path returned below belongs to the caller and must be freed before
  // that comparison.
  const std::size_t blocks = pt::LiveHeapBlockCount();
  ModelContext* context = Open(u"Model Printer");
  ASSERT_NE(context, nullptr);
  ASSERT_NE(context->overrides, nullptr);
  ASSERT_NE(context->policies, nullptr);
  EXPECT_TRUE(CFG_IsItemEnforced(270, context->overrides));
  EXPECT_EQ(CFG_HasDmeSection(context->policies), 1u);
  EXPECT_TRUE(DME_IsFormDbMode(context->policies));
  LPWSTR path = CFG_GetModelConfigPath(context);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(WText(path), config);
  GlobalFree(path);
  DDD_CloseModelContext(context);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
}

TEST_F(ConfigContext, WithoutTheFileTheContextOpensWithoutTables) {
  const std::size_t blocks = pt::LiveHeapBlockCount();
  for (const char16_t* printer : {u"Model Printer", u"No Dot Printer"}) {
    ModelContext* context = Open(printer);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->overrides, nullptr);
    EXPECT_EQ(context->policies, nullptr);
    DDD_CloseModelContext(context);
  }
  // A companion name without '.' names no file, even when one is there.
  WriteText(DriverFile(u"CFGNODOT.cfg"), "[default]\r\nColorMode.enforced=gray\r\n");
  // The file is written both with and without the extension, so neither appending one nor using
  // the bare name would go unnoticed.
  WriteText(DriverFile(u"CFGNODOT"), "[default]\r\nColorMode.enforced=gray\r\n");
  ModelContext* context = Open(u"No Dot Printer");
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->overrides, nullptr);
  EXPECT_EQ(CFG_GetModelConfigPath(context), nullptr);
  DDD_CloseModelContext(context);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
}

TEST_F(ConfigContext, TheTraceSwitchIsReadAgainOnlyWhenTheModelsFileExists) {
  WriteDriverConfig("Log=0x1");
  // The model has no configuration file yet, but the first open still reads the driver's flags and
  // turns the trace on.
  ModelContext* context = Open(u"Model Printer");
  ASSERT_NE(context, nullptr);
  DDD_CloseModelContext(context);
  EXPECT_TRUE(TRACE_IsEnabled());
  // Without the model's file the first flags stay.
  WriteDriverConfig("Log=0x0");
  context = Open(u"Model Printer");
  DDD_CloseModelContext(context);
  // The driver file now says 0, yet the trace is still on: this open did not read it again.
  EXPECT_TRUE(TRACE_IsEnabled());
  // With it the changed file takes effect at the next open.
  WriteText(config, "[default]\r\nstaple.default=1\r\n");
  context = Open(u"Model Printer");
  DDD_CloseModelContext(context);
  EXPECT_FALSE(TRACE_IsEnabled());
  // Switching back on with the model's file still present shows that the flags are read at each
  // such open, not just once after the file appears.
  WriteDriverConfig("Log=0x3");
  context = Open(u"Model Printer");
  DDD_CloseModelContext(context);
  EXPECT_TRUE(TRACE_IsEnabled());
}

TEST_F(ConfigContext, APathBeyondTheLimitNamesNoFile) {
  // A driver folder long enough that the configuration path passes 260
  // characters; the database itself is found through its own path.
  const WText longDirectory = WText(W(u"C:\\")) + WText(250, u'd') + W(u"\\");
  // The folder takes 3 + 250 + 1 = 254 characters. With the 12 of CFGMODEL.cfg the path reaches
  // 266 and passes the limit, while the module path with k.dll stays at 259.
  std::filesystem::create_directories(Linux(longDirectory));
  UTIL_UnloadResourceModule();
  UTIL_InitModulePaths(nullptr, (longDirectory + W(u"k.dll")).c_str());
  // The file really exists at the long path, so the missing table below comes from the length
  // check and not from an absent file.
  WriteText(longDirectory + W(u"CFGMODEL.cfg"), "[default]\r\nColorMode.enforced=gray\r\n");
  ModelContext* context = Open(u"Model Printer");
  ASSERT_NE(context, nullptr);
  // An overlong path is treated like a missing file: the context still opens, only without
  // overrides.
  EXPECT_EQ(context->overrides, nullptr);
  EXPECT_EQ(CFG_GetModelConfigPath(context), nullptr);
  DDD_CloseModelContext(context);
}

}  // namespace
