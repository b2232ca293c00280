// The device-communication library binding: the recorded path, every
// wrapper's arguments and results through the fake library, and the failures
// of a missing export, a missing library and a failed kernel lookup, each
// leaving nothing loaded.
#include <functional>
#include <string>
#include <vector>

#include "device_env.h"

namespace {

using device_env::DeviceEnv;
using device_env::FakeDeviceLibrary;
using device_env::kLibraryPath;
namespace pt = platform::testing;

class DeviceLibraryTest : public DeviceEnv {};

TEST_F(DeviceLibraryTest, ThePathIsRecordedOnceAndNeverChanges) {
  struct Step {
    const char* path;  // null: a null path
    BOOL expected;
  };
  const std::string upper = "C:\\Drivers\\x64\\3\\ZQZADC.dll";
  const std::string other = "C:\\Drivers\\x64\\3\\other.dll";
  const Step steps[] = {
      {nullptr, FALSE},             // nothing recorded by a null path
      {kLibraryPath.c_str(), TRUE},  // the first is recorded
      {kLibraryPath.c_str(), TRUE},  // the same again
      {upper.c_str(), FALSE},        // case counts
      {other.c_str(), FALSE},
      {nullptr, FALSE},
  };
  for (const Step& step : steps)
    EXPECT_EQ(DCL_SetLibraryPath(step.path), step.expected) << (step.path ? step.path : "(null)");
  // The first path is the one loaded.
  EXPECT_NE(DCL_OpenDevice("key", "family", 0), nullptr);
  EXPECT_EQ(fake->Loads(), 1u);
}

TEST_F(DeviceLibraryTest, ALongPathIsCutTo259Characters) {
  const std::string longPath = "C:\\" + std::string(293, 'p') + ".dll";
  ASSERT_EQ(longPath.size(), 300u);
  ASSERT_TRUE(DCL_SetLibraryPath(longPath.c_str()));
  EXPECT_TRUE(DCL_SetLibraryPath(longPath.substr(0, 259).c_str()));
  EXPECT_FALSE(DCL_SetLibraryPath(longPath.substr(0, 258).c_str()));
  EXPECT_FALSE(DCL_SetLibraryPath(longPath.substr(0, 260).c_str()));
}

TEST_F(DeviceLibraryTest, NothingIsLoadedWithoutAPath) {
  EXPECT_EQ(DCL_CloseDevice(nullptr), DCL_FAILED);
  EXPECT_EQ(DCL_OpenDevice("key", "family", 0), nullptr);
  EXPECT_EQ(fake->Loads(), 0u);
  EXPECT_TRUE(fake->TakeCalls().empty());
}

// Every wrapper against a device the fake opened: the call it made, its result
// and what it wrote.
TEST_F(DeviceLibraryTest, EveryWrapperPassesItsArgumentsAndUnloadsTheLibrary) {
  ASSERT_TRUE(DCL_SetLibraryPath(kLibraryPath.c_str()));
  DCL_DEVICE device = DCL_OpenDevice("ZQ-M5530", "ZQ-LASER", 0);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(pt::ModuleUseCount(u"zqzadc.dll"), 0u);
  EXPECT_EQ(fake->TakeCalls(), std::vector<std::string>{"ZQZADC_OpenDevice(ZQ-M5530, ZQ-LASER, 0)"});
  const std::string h = "#" + std::to_string(reinterpret_cast<std::uintptr_t>(device));
  fake->SetValue("Duplex", 2, {0, device_env::Le16(1)});
  fake->SetInteger("Memory", 0, -128);
  fake->SetInteger("Trays", 1, 7);
  fake->SetText("Name", 3, "Lumora");
  fake->SetSelectResult(5);
  WORD language = 1033;
  WORD flag = 0;
  INT integer = 0;
  DWORD unsignedValue = 0;
  CHAR text[DCL_TEXT_BUFFER_BYTES] = {};
  struct Row {
    std::function<INT()> call;
    INT result;
    std::string recorded;
  };
  const Row rows[] = {
      {[&] { return DCL_SelectDevice(device, window, "USB001", "Model", "SEL"); }, 5,
       "ZQZADC_SelectDevice(" + h + ", window, USB001, Model, SEL)"},
      {[&] { return DCL_SetAttribute(device, "_ZQZADC_LangId", &language); }, 0,
       "ZQZADC_SetAttribute(" + h + ", _ZQZADC_LangId, 1033)"},
      {[&] { return DCL_GetValueBoolean(device, "Duplex", 2, &flag); }, 0,
       "ZQZADC_GetValueBoolean(" + h + ", Duplex, 2)"},
      {[&] { return DCL_GetValueInteger(device, "Memory", 0, &integer); }, 0,
       "ZQZADC_GetValueInteger(" + h + ", Memory, 0)"},
      {[&] { return DCL_GetValueUInteger(device, "Trays", 1, &unsignedValue); }, 0,
       "ZQZADC_GetValueUInteger(" + h + ", Trays, 1)"},
      {[&] { return DCL_GetValueString(device, "Name", 3, text); }, 0, "ZQZADC_GetValueString(" + h + ", Name, 3)"},
      {[&] { return DCL_GetValueInteger(device, "Unknown", 0, &integer); }, 1,
       "ZQZADC_GetValueInteger(" + h + ", Unknown, 0)"},
      {[&] { return DCL_CloseDevice(device); }, 0, "ZQZADC_CloseDevice(" + h + ")"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.call(), row.result) << row.recorded;
    EXPECT_EQ(fake->TakeCalls(), std::vector<std::string>{row.recorded});
    EXPECT_EQ(pt::ModuleUseCount(u"zqzadc.dll"), 0u) << row.recorded;
  }
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(integer, -128);
  EXPECT_EQ(unsignedValue, 7u);
  EXPECT_STREQ(text, "Lumora");
  EXPECT_EQ(fake->AttributesOf(device).at("_ZQZADC_LangId"), "1033");
  EXPECT_TRUE(fake->OpenHandles().empty());
  EXPECT_EQ(fake->Loads(), static_cast<unsigned>(std::size(rows)) + 1);
}

// Each wrapper by name with what it answers when it cannot reach its function.
struct Wrapper {
  const char* function;
  std::function<INT(DCL_DEVICE)> call;
};

std::vector<Wrapper> Wrappers() {
  static WORD word = 0;
  static INT integer = 0;
  static DWORD number = 0;
  static CHAR text[DCL_TEXT_BUFFER_BYTES];
  return {
      {FakeDeviceLibrary::kOpen,
       [](DCL_DEVICE) { return DCL_OpenDevice("key", "family", 0) != nullptr ? 7 : 0; }},  // 7: a handle
      {FakeDeviceLibrary::kClose, [](DCL_DEVICE d) { return DCL_CloseDevice(d); }},
      {FakeDeviceLibrary::kSelect, [](DCL_DEVICE d) { return DCL_SelectDevice(d, nullptr, "p", "m", "s"); }},
      {FakeDeviceLibrary::kSetAttribute, [](DCL_DEVICE d) { return DCL_SetAttribute(d, "_ZQZADC_Mode", &word); }},
      {FakeDeviceLibrary::kBoolean, [](DCL_DEVICE d) { return DCL_GetValueBoolean(d, "v", 0, &word); }},
      {FakeDeviceLibrary::kInteger, [](DCL_DEVICE d) { return DCL_GetValueInteger(d, "v", 0, &integer); }},
      {FakeDeviceLibrary::kUInteger, [](DCL_DEVICE d) { return DCL_GetValueUInteger(d, "v", 0, &number); }},
      {FakeDeviceLibrary::kString, [](DCL_DEVICE d) { return DCL_GetValueString(d, "v", 0, text); }},
  };
}

INT FailedResult(const Wrapper& wrapper) {
  return std::string(wrapper.function) == FakeDeviceLibrary::kOpen ? 0 : DCL_FAILED;
}

TEST_F(DeviceLibraryTest, AMissingExportFailsThatWrapperAndUnloads) {
  for (const Wrapper& wrapper : Wrappers()) {
    fake.reset();
    fake = std::make_unique<FakeDeviceLibrary>(u"zqzadc.dll", std::set<std::string>{wrapper.function});
    DCL_ResetProcessState();
    ASSERT_TRUE(DCL_SetLibraryPath(kLibraryPath.c_str()));
    // A real device for the others; the open itself is the one missing in its row.
    DCL_DEVICE device = reinterpret_cast<DCL_DEVICE>(1);
    if (std::string(wrapper.function) != FakeDeviceLibrary::kOpen) {
      device = DCL_OpenDevice("key", "family", 0);
      ASSERT_NE(device, nullptr);
    }
    fake->TakeCalls();
    EXPECT_EQ(wrapper.call(device), FailedResult(wrapper)) << wrapper.function;
    EXPECT_TRUE(fake->TakeCalls().empty()) << wrapper.function;
    EXPECT_EQ(pt::ModuleUseCount(u"zqzadc.dll"), 0u) << wrapper.function;
  }
}

TEST_F(DeviceLibraryTest, ALibraryThatDoesNotLoadFailsEveryWrapper) {
  ASSERT_TRUE(DCL_SetLibraryPath("C:\\Drivers\\x64\\3\\absent.dll"));
  for (const Wrapper& wrapper : Wrappers()) {
    EXPECT_EQ(wrapper.call(reinterpret_cast<DCL_DEVICE>(1)), FailedResult(wrapper)) << wrapper.function;
  }
  EXPECT_EQ(fake->Loads(), 0u);
}

// The kernel's loader functions are looked up by name on first use; any of
// the three lookups failing fails the call, and the next call looks again.
TEST_F(DeviceLibraryTest, AFailedKernelLookupFailsTheCallAndIsTriedAgain) {
  for (unsigned lookup = 1; lookup <= 3; ++lookup) {
    for (const Wrapper& wrapper : Wrappers()) {
      DCL_ResetProcessState();
      ASSERT_TRUE(DCL_SetLibraryPath(kLibraryPath.c_str()));
      pt::FailNthCall("GetProcAddress", lookup);
      EXPECT_EQ(wrapper.call(reinterpret_cast<DCL_DEVICE>(1)), FailedResult(wrapper))
          << wrapper.function << " lookup " << lookup;
      pt::ClearFailures();
      EXPECT_EQ(fake->Loads(), 0u);
    }
  }
  // Bound again on the next call.
  EXPECT_NE(DCL_OpenDevice("key", "family", 0), nullptr);
  EXPECT_EQ(fake->Loads(), 1u);
  for (DCL_DEVICE device : fake->OpenHandles()) DCL_CloseDevice(device);
}

}  // namespace
