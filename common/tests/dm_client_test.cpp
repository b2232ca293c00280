// The data-manager client: loading kestdm by the driver's string 32766, lazy
// binding, the use count, the guarded read and the module paths.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "dm_client.h"
#include "fault_tests.h"
#include "le_bytes.h"
#include "module_paths.h"
#include "settings_ids.h"

namespace pt = platform::testing;

namespace {

// A data manager whose read throws, and one whose read faults.
WORD WINAPI ThrowingGetValue(WORD, LPVOID, LPVOID, WORD*, DWORD*, ULONG_PTR*, WORD*) {
  throw std::runtime_error("broken data manager");
}

// Not instrumented: the fault itself is what the test is about.
__attribute__((no_sanitize("undefined"))) WORD WINAPI FaultingGetValue(WORD wFuncID, LPVOID, LPVOID, WORD*,
                                                                       DWORD*, ULONG_PTR*, WORD*) {
  volatile WORD* nowhere = nullptr;
  *nowhere = wFuncID;
  return 0;
}

// A fault several frames down inside the data manager, after those frames
// have used the registers a caller keeps.
__attribute__((noinline, no_sanitize("undefined"))) int FaultInsideTheDataManager(int depth) {
  volatile char scratch[64];
  scratch[depth % 64] = static_cast<char>(depth);
  if (depth == 0) {
#if defined(__x86_64__)
    // Every register a caller keeps (the frame pointer aside) holds rubbish
    // at the fault; only the guard can give the caller its own back.
    asm volatile("mov $-1, %%rbx\n\tmov $-1, %%r12\n\tmov $-1, %%r13\n\tmov $-1, %%r14\n\tmov $-1, %%r15" ::
                     : "rbx", "r12", "r13", "r14", "r15");
#endif
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
  }
  return depth == 0 ? 0 : FaultInsideTheDataManager(depth - 1) + scratch[depth % 64];
}

// Odd identifiers fault that deep down; even ones answer their identifier.
WORD WINAPI DeepFaultingGetValue(WORD wFuncID, LPVOID, LPVOID, WORD* pwType, DWORD* pdwSize, ULONG_PTR* pValue,
                                 WORD* pwBlock) {
  if (wFuncID % 2 != 0) (void)FaultInsideTheDataManager(wFuncID % 5 * 8);
  *pwType = DMA_TYPE_WORD;
  *pdwSize = 2;
  *pValue = wFuncID;
  *pwBlock = 0;
  return 0;
}

// A data manager that answers every read with a fixed value, to tell two
// loaded libraries apart.
template <ULONG_PTR Answer>
WORD WINAPI FixedGetValue(WORD, LPVOID, LPVOID, WORD* pwType, DWORD* pdwSize, ULONG_PTR* pValue,
                          WORD* pwBlock) {
  *pwType = DMA_TYPE_DWORD;
  *pdwSize = 4;
  *pValue = Answer;
  *pwBlock = 0;
  return 0;
}

template <typename F>
FARPROC AsExport(F* function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

class DmClient : public ::testing::Test {
 protected:
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printer = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  HMODULE driver = nullptr;
  int loads = 0;

  void SetUp() override {
    pt::ClearFakeModules();
    pt::SetDriverDirectory(TEXT("C:\\Drivers\\x64\\3\\"));
    pt::SetLibraryDirectory(KEST_DM_LIBRARY_DIR);
    RegisterDriver(u"kestdm.dll");
  }

  void TearDown() override {
    for (; loads > 0; --loads) DMAC_UnloadDataManager();
    UTIL_UnloadResourceModule();
    if (driver != nullptr) FreeLibrary(driver);
    pt::ClearFakeModules();
  }

  // A stand-in for the driver module that names the data manager in its strings.
  void RegisterDriver(const std::u16string& dataManagerName) {
    if (driver != nullptr) {
      UTIL_UnloadResourceModule();
      FreeLibrary(driver);
    }
    pt::FakeModule module;
    module.strings[DMAC_IDS_DATA_MANAGER] = dataManagerName;
    module.strings[DMAC_IDS_RESOURCE_FILE] = u"kestres.xrs";
    pt::RegisterFakeModule(u"kestdrvtest.dll", module);
    driver = LoadLibraryW(TEXT("kestdrvtest.dll"));
    ASSERT_NE(driver, nullptr);
    UTIL_InitModulePaths(driver, nullptr);
  }

  // Registers a stand-in data manager that exports only the given read, under
  // the name the driver's string 32766 gives.
  void UseFakeDataManager(FARPROC getValue) {
    pt::FakeModule fake;
    fake.exports["dma_GetValue"] = getValue;
    pt::RegisterFakeModule(u"kestdmfake.dll", fake);
    RegisterDriver(u"kestdmfake.dll");
  }

  // Reads setting 7 and answers the value word, or ~0 when the read fails.
  ULONG_PTR ReadSeven() {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    return Get(7, &type, &size, &value) == 0 ? value : ~static_cast<ULONG_PTR>(0);
  }

  BOOL Load(HINSTANCE instance) {
    ++loads;
    return DMAC_LoadDataManager(instance);
  }

  void Unload() {
    --loads;
    DMAC_UnloadDataManager();
  }

  WORD Get(WORD id, WORD* type, INT* size, ULONG_PTR* value) {
    *value = 0;
    return DMAC_GetValue(id, settings.data(), printer.data(), type, size, value);
  }

  WORD SetWord(WORD id, WORD type, INT size, DWORD value) {
    return DMAC_SetValue(id, settings.data(), printer.data(), type, size, &value);
  }
};

TEST_F(DmClient, LoadsTheRealDataManagerFromTheDriverDirectory) {
  const pt::ActivationContextCounts before = pt::ActivationContextStats();
  ASSERT_TRUE(Load(driver));
  EXPECT_EQ(pt::ModuleUseCount(u"kestdm.dll"), 1u);
  const pt::ActivationContextCounts after = pt::ActivationContextStats();
  EXPECT_EQ(after.created - before.created, after.released - before.released);
  EXPECT_EQ(after.activations - before.activations, after.deactivations - before.deactivations);

  const WCHAR* draft = TEXT("Draft");
  ASSERT_EQ(DMAC_SetValue(297, settings.data(), printer.data(), DMA_TYPE_TEXT, 66, &draft), DMA_OK);
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  ASSERT_EQ(Get(297, &type, &size, &value), DMA_OK);
  EXPECT_EQ(type, DMA_TYPE_TEXT);
  EXPECT_EQ(size, 12);
  EXPECT_EQ(value, reinterpret_cast<ULONG_PTR>(settings.data() + 382));

  // Offsets become addresses in the block that holds the setting.
  ASSERT_EQ(Get(1795, &type, &size, &value), DMA_OK);
  EXPECT_EQ(value, reinterpret_cast<ULONG_PTR>(settings.data() + 1568 + 4));
  ASSERT_EQ(Get(5121, &type, &size, &value), DMA_OK);
  EXPECT_EQ(value, reinterpret_cast<ULONG_PTR>(printer.data() + 18));
  ASSERT_EQ(Get(304, &type, &size, &value), DMA_OK);
  EXPECT_EQ(value, reinterpret_cast<ULONG_PTR>(settings.data() + 588));

  // A second use shares the library; the last release frees it.
  EXPECT_TRUE(Load(driver));
  EXPECT_EQ(pt::ModuleUseCount(u"kestdm.dll"), 1u);
  Unload();
  EXPECT_EQ(pt::ModuleUseCount(u"kestdm.dll"), 1u);
  Unload();
  EXPECT_EQ(pt::ModuleUseCount(u"kestdm.dll"), 0u);
  EXPECT_EQ(Get(297, &type, &size, &value), DMA_ERR_FAILED);
}

TEST_F(DmClient, WithoutADataManagerOnlyTheClientsOwnIdentifiersAnswer) {
  RegisterDriver(u"kestnone.dll");
  EXPECT_FALSE(Load(driver));
  struct Case {
    WORD id;
    WORD result;
    WORD type;
    INT size;
    ULONG_PTR value;
  };
  const Case cases[] = {{0x9029, DMA_OK, 1, 4, 1},
                         {0x9030, DMA_OK, 3, 2, 4},
                         {7, DMA_ERR_FAILED, 0, 0, 0},
                         {297, DMA_ERR_FAILED, 0, 0, 0}};
  for (const Case& c : cases) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(Get(c.id, &type, &size, &value), c.result) << c.id;
    EXPECT_EQ(type, c.type) << c.id;
    EXPECT_EQ(size, c.size) << c.id;
    EXPECT_EQ(value, c.value) << c.id;
  }
  EXPECT_EQ(SetWord(7, DMA_TYPE_SHORT, 2, 1), DMA_ERR_FAILED);
  WORD type = 0;
  INT size = 0;
  EXPECT_EQ(DMAC_GetValue(0x9029, settings.data(), printer.data(), &type, &size, nullptr), DMA_ERR_FAILED);
}

TEST_F(DmClient, AFailedFirstLoadKeepsReadsFailingUntilTheCountIsZero) {
  EXPECT_FALSE(Load(nullptr));  // the first use has no instance
  EXPECT_TRUE(Load(driver));    // counted, loads nothing
  EXPECT_EQ(pt::ModuleUseCount(u"kestdm.dll"), 0u);
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  EXPECT_EQ(Get(7, &type, &size, &value), DMA_ERR_FAILED);
  Unload();
  EXPECT_EQ(Get(7, &type, &size, &value), DMA_ERR_FAILED);
  Unload();
  ASSERT_TRUE(Load(driver));
  EXPECT_EQ(Get(7, &type, &size, &value), DMA_OK);
}

TEST_F(DmClient, ALibraryWithoutSetValueFailsWritesOnly) {
  UseFakeDataManager(AsExport(&FixedGetValue<1234>));
  ASSERT_TRUE(Load(driver));
  EXPECT_EQ(ReadSeven(), 1234u);
  EXPECT_EQ(SetWord(7, DMA_TYPE_SHORT, 2, 1), DMA_ERR_FAILED);
}

TEST_F(DmClient, EntriesBindAgainAfterUnloadAndReload) {
  UseFakeDataManager(AsExport(&FixedGetValue<111>));
  ASSERT_TRUE(Load(driver));
  EXPECT_EQ(ReadSeven(), 111u);
  Unload();

  // Another library under the same name: the entry must be looked up anew.
  pt::FakeModule second;
  second.exports["dma_GetValue"] = AsExport(&FixedGetValue<222>);
  pt::RegisterFakeModule(u"kestdmfake.dll", second);
  ASSERT_TRUE(Load(driver));
  EXPECT_EQ(ReadSeven(), 222u);
}

TEST_F(DmClient, AFaultInsideTheReadIsContained) {
  struct Case {
    const char* name;
    FARPROC getValue;
  };
  const Case cases[] = {{"throws", AsExport(&ThrowingGetValue)},
                        {"writes through null", AsExport(&FaultingGetValue)}};
  for (const Case& c : cases) {
    UseFakeDataManager(c.getValue);
    ASSERT_TRUE(Load(driver)) << c.name;
    WORD type = 0x7777;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(Get(0x0120, &type, &size, &value), DMA_ERR_FAILED) << c.name;
    EXPECT_EQ(type, DMA_TYPE_FLAG) << c.name;
    // The client still works after the fault.
    EXPECT_EQ(Get(0x9029, &type, &size, &value), DMA_OK) << c.name;
    Unload();
  }
}

TEST_F(DmClient, ACallerKeepsItsStateAcrossFaultingReads) {
  SKIP_UNDER_TSAN();
  UseFakeDataManager(AsExport(&DeepFaultingGetValue));
  ASSERT_TRUE(Load(driver));
  // Values the caller keeps in registers across the reads.
  std::uint64_t a = 1, b = 2, c = 3, d = 5, e = 8, f = 13;
  for (WORD id = 100; id < 160; ++id) {
    WORD type = 0x7777;
    INT size = 0;
    ULONG_PTR value = 0;
    const WORD result = Get(id, &type, &size, &value);
    if (id % 2 != 0) {
      ASSERT_EQ(result, DMA_ERR_FAILED) << id;
      ASSERT_EQ(type, DMA_TYPE_FLAG) << id;
      ASSERT_EQ(size, 0) << id;
    } else {
      ASSERT_EQ(result, DMA_OK) << id;
      ASSERT_EQ(type, DMA_TYPE_WORD) << id;
      ASSERT_EQ(size, 2) << id;
      ASSERT_EQ(value, id);
    }
    a += b, b += c, c += d, d += e, e += f, f += a + value;
  }
  // What they must come to, worked out without a read. Compared as one sum,
  // so that the values never need an address and stay in registers.
  std::uint64_t ea = 1, eb = 2, ec = 3, ed = 5, ee = 8, ef = 13;
  for (WORD id = 100; id < 160; ++id) {
    const std::uint64_t value = id % 2 != 0 ? 0 : id;
    ea += eb, eb += ec, ec += ed, ed += ee, ee += ef, ef += ea + value;
  }
  EXPECT_EQ(a + 3 * b + 5 * c + 7 * d + 11 * e + 13 * f, ea + 3 * eb + 5 * ec + 7 * ed + 11 * ee + 13 * ef);
}

TEST_F(DmClient, DriverDirectoryAndResourcePath) {
  WCHAR directory[300];
  std::fill(std::begin(directory), std::end(directory), u'?');
  EXPECT_FALSE(UTIL_GetDriverDirectory(directory, 518));
  EXPECT_EQ(directory[0], u'?');
  EXPECT_FALSE(UTIL_GetDriverDirectory(nullptr, 520));
  ASSERT_TRUE(UTIL_GetDriverDirectory(directory, 520));
  const std::u16string dir(directory);
  EXPECT_EQ(dir, u"C:\\Drivers\\x64\\3\\");
  EXPECT_EQ(UTIL_GetDriverInstance(), driver);
  ASSERT_NE(UTIL_GetResourceFilePath(), nullptr);
  EXPECT_EQ(std::u16string(UTIL_GetResourceFilePath()), dir + u"kestres.xrs");
  EXPECT_EQ(std::u16string(UTIL_GetModulePath()), dir + u"kestdrvtest.dll");

  // Every init adds a use; the last release forgets the paths.
  UTIL_InitModulePaths(driver, nullptr);
  UTIL_ReleaseResourceModule();
  EXPECT_EQ(UTIL_GetDriverInstance(), driver);
  UTIL_ReleaseResourceModule();
  EXPECT_EQ(UTIL_GetDriverInstance(), nullptr);
  ASSERT_TRUE(UTIL_GetDriverDirectory(directory, 520));
  EXPECT_EQ(directory[0], 0);

  // Without an instance the fallback path gives the paths.
  UTIL_InitModulePaths(nullptr, TEXT("D:\\Other\\Place\\kestgr.dll"));
  ASSERT_TRUE(UTIL_GetDriverDirectory(directory, 520));
  EXPECT_EQ(std::u16string(directory), u"D:\\Other\\Place\\");
  EXPECT_EQ(UTIL_GetResourceFilePath(), nullptr) << "no instance, no string 32767";
}

TEST_F(DmClient, ResourceFileLoadsOnceAndGoesWithTheLastRelease) {
  const HMODULE resources = UTIL_GetResourceModule();
  ASSERT_NE(resources, nullptr);
  EXPECT_EQ(UTIL_GetResourceModule(), resources);
  EXPECT_EQ(pt::ModuleUseCount(u"kestres.xrs"), 1u);
  WCHAR text[128] = {};
  ASSERT_GT(LoadStringW(resources, 2, text, 128), 0);
  EXPECT_EQ(std::u16string(text), u"The folder for the print file could not be created.");

  UTIL_InitModulePaths(driver, nullptr);
  UTIL_ReleaseResourceModule();
  EXPECT_EQ(pt::ModuleUseCount(u"kestres.xrs"), 1u) << "a use is left";
  UTIL_ReleaseResourceModule();
  EXPECT_EQ(pt::ModuleUseCount(u"kestres.xrs"), 0u);
  EXPECT_EQ(UTIL_GetResourceModule(), nullptr) << "no paths, nothing to load";
}

}  // namespace
