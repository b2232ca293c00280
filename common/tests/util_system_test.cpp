// The user's name, the platform codes and version checks, the browser's
// protected mode and the optional COM component.
#include <gtest/gtest.h>
#include <objbase.h>
#include <platform/testing.h>

#include <string>

#include "model_db/model_db.h"
#include "utilities.h"
#include "wide_text.h"

namespace pt = platform::testing;

namespace {

using wide_text::W;
using wide_text::WText;

// Every test here changes process-wide state: the simulated user, registry, Windows version,
// modules, COM objects or forced failures. TearDown puts these back, with XP as the resting
// version, and the process caches are cleared on both sides of a test, because an answer kept from
// one test would otherwise decide the next.
class UtilSystem : public ::testing::Test {
 protected:
  // Answers may already be cached by tests outside this fixture, so clearing only in TearDown
  // would not be enough.
  void SetUp() override { UTIL_ResetProcessCaches(); }
  void TearDown() override {
    pt::SetUserName(u"User");
    pt::ResetRegistry();
    pt::SetWindowsVersion(pt::WindowsVersion::XP);
    pt::ClearFakeModules();
    pt::ResetComObjects();
    pt::ClearFailures();
    UTIL_ResetProcessCaches();
  }
};

// The account name is replaced only when it is SYSTEM, in either casing tried here. The
// replacement is Winlogon's DefaultUserName if that is a string; a missing key, a missing value or
// a dword gives "UnknownUser".
TEST_F(UtilSystem, UserNameReplacesTheSystemAccount) {
  struct Case {
    const char16_t* user;
    const char* registry;  // nullptr: no Winlogon key
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"alice", nullptr, u"alice"},
      {u"SYSTEM",
       "[HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon]\n\"DefaultUserName\"=sz:bob\n",
       u"bob"},
      {u"System",
       "[HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon]\n\"DefaultUserName\"=sz:bob\n",
       u"bob"},
      {u"SYSTEM", nullptr, u"UnknownUser"},
      {u"SYSTEM", "[HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon]\n\"Other\"=sz:x\n",
       u"UnknownUser"},
      {u"SYSTEM",
       "[HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon]\n\"DefaultUserName\"=dword:1\n",
       u"UnknownUser"},
  };
  for (const Case& c : cases) {
    // Without this reset the "bob" of an earlier row would still be there for the row that expects
    // no key.
    pt::ResetRegistry();
    if (c.registry != nullptr) {
      ASSERT_TRUE(pt::SeedRegistry(c.registry));
    }
    pt::SetUserName(c.user);
    WCHAR name[64] = {};
    // The size goes in as the capacity in characters and comes back as the length with the
    // terminator, so "alice" gives 6.
    DWORD size = 64;
    ASSERT_TRUE(UTIL_GetUserName(name, &size));
    EXPECT_EQ(WText(name), W(c.expected));
    EXPECT_EQ(size, WText(name).size() + 1);
  }
  // A failing GetUserNameW also falls back.
  pt::ResetRegistry();
  // The fallback text has 11 characters and needs 12 with its terminator. In a buffer of 8 the
  // call therefore fails and leaves an empty string, not a cut name.
  pt::FailNthCall("GetUserNameW", 1);
  WCHAR name[8] = {};
  DWORD size = 8;
  EXPECT_FALSE(UTIL_GetUserName(name, &size)) << "\"UnknownUser\" does not fit in 8 characters";
  EXPECT_EQ(name[0], 0);
}

// The high byte of a code is the family, 1 for the Windows 9x line and 2 for NT, and the low byte
// is the step within it: 4.10 gives 0x102, while 5.0 and 10.0 both give 0x202. Win32s gets code 0,
// yet the call still answers 1.
TEST_F(UtilSystem, PlatformCodes) {
  struct Case {
    DWORD major, minor, platform;
    WORD code;
    // 0 for the codes whose low byte is 0 or 1 within a family, 1 for 0x102 and 0x202. The Win32s
    // row with code 0 also answers 1.
    INT level;  // UTIL_CheckPlatformLevel
  };
  const Case cases[] = {
      {3, 95, VER_PLATFORM_WIN32_WINDOWS, 0x100, 0}, {4, 0, VER_PLATFORM_WIN32_WINDOWS, 0x101, 0},
      {4, 10, VER_PLATFORM_WIN32_WINDOWS, 0x102, 1}, {3, 51, VER_PLATFORM_WIN32_NT, 0x200, 0},
      {4, 0, VER_PLATFORM_WIN32_NT, 0x201, 0},       {5, 0, VER_PLATFORM_WIN32_NT, 0x202, 1},
      {10, 0, VER_PLATFORM_WIN32_NT, 0x202, 1},      {1, 0, VER_PLATFORM_WIN32s, 0, 1},
  };
  for (const Case& c : cases) {
    // The caches are not cleared between rows, so both functions have to follow the current
    // version each time.
    pt::SetWindowsVersion(c.major, c.minor, 1, c.platform, u"", 0, VER_NT_WORKSTATION);
    // Starts at a value no row expects, so that the 0 of Win32s proves a write.
    WORD code = 0xFFFF;
    EXPECT_EQ(UTIL_GetPlatformCode(&code), 1);
    EXPECT_EQ(code, c.code) << c.major << "." << c.minor;
    SHORT level = -5;
    EXPECT_EQ(UTIL_CheckPlatformLevel(&level), c.level) << c.major << "." << c.minor;
    // The level is written, as 512, only with the answer 1; otherwise the caller's -5 survives.
    EXPECT_EQ(level, c.level == 1 ? 512 : -5);
  }
  pt::SetWindowsVersion(pt::WindowsVersion::Win95);
  WORD code = 0;
  UTIL_GetPlatformCode(&code);
  EXPECT_EQ(code, 0x101);
  pt::SetWindowsVersion(pt::WindowsVersion::Win98);
  UTIL_GetPlatformCode(&code);
  EXPECT_EQ(code, 0x102);
  pt::SetWindowsVersion(pt::WindowsVersion::NT4);
  UTIL_GetPlatformCode(&code);
  EXPECT_EQ(code, 0x201);
  pt::SetWindowsVersion(pt::WindowsVersion::Win2000);
  UTIL_GetPlatformCode(&code);
  EXPECT_EQ(code, 0x202);
  EXPECT_EQ(UTIL_GetPlatformCode(nullptr), -1);
}

// UTIL_IsOsAtLeast looks at the version on each call, while the two named checks keep their first
// answer until the caches are reset.
TEST_F(UtilSystem, VersionChecksKeepTheirFirstAnswer) {
  pt::SetWindowsVersion(pt::WindowsVersion::XP);
  EXPECT_TRUE(UTIL_IsOsAtLeast(5, 1));
  EXPECT_TRUE(UTIL_IsOsAtLeast(5, 0));
  EXPECT_FALSE(UTIL_IsOsAtLeast(5, 2));
  EXPECT_FALSE(UTIL_IsOsAtLeast(6, 0));
  EXPECT_TRUE(UTIL_IsWinXPOrLater());
  // This first call fixes the FALSE that is still expected below under Windows 7.
  EXPECT_FALSE(UTIL_IsVistaOrLater());
  pt::SetWindowsVersion(pt::WindowsVersion::Win7);
  EXPECT_TRUE(UTIL_IsOsAtLeast(6, 0));
  EXPECT_FALSE(UTIL_IsVistaOrLater()) << "kept for the life of the process";
  pt::SetWindowsVersion(pt::WindowsVersion::Win2000);
  // Windows 2000 is 5.0, so a fresh check would say FALSE; the TRUE is the one kept from XP.
  EXPECT_TRUE(UTIL_IsWinXPOrLater());
  UTIL_ResetProcessCaches();
  EXPECT_FALSE(UTIL_IsWinXPOrLater());
}

HRESULT WINAPI ProtectedYes(BOOL* p) {
  *p = TRUE;
  return S_OK;
}

TEST_F(UtilSystem, ProtectedModeAsksTheBrowserFrameOnVista) {
  pt::SetWindowsVersion(pt::WindowsVersion::Vista);
  // This negative answer must not be kept: the same question succeeds below with no reset in
  // between.
  EXPECT_FALSE(UTIL_IsProtectedModeProcess()) << "no ieframe.dll";
  pt::FakeModule frame;
  frame.exports["IEIsProtectedModeProcess"] =
      reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(ProtectedYes));
  pt::RegisterFakeModule(u"ieframe.dll", frame);
  EXPECT_TRUE(UTIL_IsProtectedModeProcess());
  EXPECT_EQ(pt::ModuleUseCount(u"ieframe.dll"), 0u) << "freed after the question";
  // Now the module loads but the lookup of the function fails, which is a different path from the
  // missing module above.
  pt::RegisterFakeModule(u"ieframe.dll", pt::FakeModule{});
  EXPECT_FALSE(UTIL_IsProtectedModeProcess()) << "no such export";
  pt::RegisterFakeModule(u"ieframe.dll", frame);
  // Drops any kept Vista answer. The frame with its working export stays registered, so the FALSE
  // below can only come from the version.
  UTIL_ResetProcessCaches();
  pt::SetWindowsVersion(pt::WindowsVersion::XP);
  EXPECT_FALSE(UTIL_IsProtectedModeProcess()) << "before Vista the frame is not asked";
}

// A test object of the optional component, C-style: its first member points to
// its table of IUnknown functions, and Release counts.
struct ProbeObject;
// The order is that of IUnknown's methods, because callers reach them by position and not by name.
struct ProbeFunctions {
  HRESULT (*QueryInterface)(ProbeObject* self, REFIID riid, void** ppv);
  ULONG (*AddRef)(ProbeObject* self);
  ULONG (*Release)(ProbeObject* self);
};
struct ProbeObject {
  const ProbeFunctions* table;
  ULONG refs;
  // Counted apart from refs, since refs at 0 would also fit an object that was never created.
  int released;
};
HRESULT ProbeQuery(ProbeObject*, REFIID, void** ppv) {
  *ppv = nullptr;
  return E_NOINTERFACE;
}
ULONG ProbeAddRef(ProbeObject* self) {
  return ++self->refs;
}
// Nothing is freed at zero: the object is a local of the test, which reads the counters
// afterwards.
ULONG ProbeRelease(ProbeObject* self) {
  ++self->released;
  return --self->refs;
}
const pt::ComObjectTable<IUnknown, ProbeFunctions> kProbeTable{
    0, &typeid(IUnknown), {ProbeQuery, ProbeAddRef, ProbeRelease}};

// The return value says whether the question could be answered, and the BOOL holds the answer. An
// unregistered component is therefore a success with FALSE, while a null model or null output
// fails.
TEST_F(UtilSystem, ComProbeCreatesTheComponentWithCapabilityBit43) {
  pt::MapDrive('F', KEST_DDD_FIXTURES);
  ModelContext* caps = DDD_OpenModelContextFromPath(TEXT("F:\\queries\\QCAPS.DDD"));
  ModelContext* plain = DDD_OpenModelContextFromPath(TEXT("F:\\queries\\QPLAIN.DDD"));
  ASSERT_NE(caps, nullptr);
  ASSERT_NE(plain, nullptr);
  // Starts TRUE so that the FALSE below proves a write.
  BOOL present = TRUE;
  ASSERT_TRUE(UTIL_ProbeComComponent(caps->main, &present));
  EXPECT_FALSE(present) << "nothing registered";

  ProbeObject object{kProbeTable.Table(), 0, 0};
  const CLSID clsid = {0xF2A5AEC9, 0x686E, 0x4C95, {0xBD, 0x6D, 0xDD, 0x58, 0xDD, 0x40, 0xE3, 0xA7}};
  const IID iid = {0xF8CEAD2F, 0xBF3E, 0x4DA0, {0xA9, 0x61, 0x29, 0x74, 0x14, 0xCF, 0xCA, 0x4C}};
  // Creation hands out one reference, as COM requires, so a single Release takes refs from 1 back
  // to 0. The lambda refers to the local object, so nothing may create the component after this
  // test ends; TearDown drops the registration.
  pt::RegisterComObject(clsid, iid, [&object](void** ppv) {
    ++object.refs;
    *ppv = &object;
    return S_OK;
  });
  ASSERT_TRUE(UTIL_ProbeComComponent(caps->main, &present));
  EXPECT_TRUE(present);
  EXPECT_EQ(object.released, 1);
  EXPECT_EQ(object.refs, 0) << "released at once";
  EXPECT_EQ(pt::ComInitializationDepth(), 0) << "COM is uninitialised again";

  // The component is still registered, so only the model's missing bit can explain the FALSE, and
  // the unchanged release count shows that no object was made.
  ASSERT_TRUE(UTIL_ProbeComComponent(plain->main, &present));
  EXPECT_FALSE(present) << "without the bit nothing is created";
  EXPECT_EQ(object.released, 1);
  EXPECT_FALSE(UTIL_ProbeComComponent(nullptr, &present));
  EXPECT_FALSE(UTIL_ProbeComComponent(caps->main, nullptr));
  DDD_CloseModelContext(caps);
  DDD_CloseModelContext(plain);
}

}  // namespace
