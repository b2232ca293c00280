// Libraries by their Windows names: entry points, use counts, exports by name
// and ordinal, module file names, fakes, and activation contexts.
#include <unistd.h>

#include "storage_test_util.h"

namespace {

using storage_test::ReadLinuxFile;
using storage_test::WriteLinuxFile;

// Function pointers change type through the generic void(*)(), as on Windows.
template <class F>
F As(FARPROC p) {
  // The caller must name the function's true signature, as nothing here can check it.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(p));
}
template <class F>
FARPROC Proc(F f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

class Modules : public storage_test::FreshDrive {
 protected:
  // Fakes are registered outside the fixture object, so they are cleared here to keep them from
  // the next test.
  void TearDown() override {
    platform::testing::ClearFakeModules();
    FreshDrive::TearDown();
  }
  // What the library's entry point wrote to the root of drive C:, one letter per call: `A` for
  // attach and `D` for detach. An empty string means that it has not run.
  std::string EntryLog() { return ReadLinuxFile(root_ + "/kestx.log"); }
};

TEST_F(Modules, PackageLibraryRunsItsEntryOnceAndDetachesAtTheLastFree) {
  HMODULE first = LoadLibraryW(TEXT("kestx.dll"));
  ASSERT_NE(first, nullptr) << GetLastError();
  HMODULE second = LoadLibraryW(TEXT("KESTX"));  // same module: no extension, other case
  EXPECT_EQ(second, first);
  EXPECT_EQ(EntryLog(), "A");
  // Two loads give two uses but a single `A` in the log, since only the first load runs the entry
  // point.
  EXPECT_EQ(platform::testing::ModuleUseCount(u"kestx.dll"), 2u);
  // Looking up the handle adds no use; the two FreeLibrary calls below are enough to reach 0.
  EXPECT_EQ(GetModuleHandleW(TEXT("kestx.dll")), first);

  using Twice = int(WINAPI*)(int);
  FARPROC byName = GetProcAddress(first, "KestX_Twice");
  // MAKEINTRESOURCEA puts the ordinal where the name pointer would go; name and number must lead
  // to the same address.
  FARPROC byOrdinal = GetProcAddress(first, MAKEINTRESOURCEA(5));
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName, byOrdinal);
  EXPECT_EQ(As<Twice>(byName)(21), 42);
  EXPECT_EQ(GetProcAddress(first, "KestX_Missing"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(GetProcAddress(first, MAKEINTRESOURCEA(6)), nullptr);

  // Takes the count from 2 to 1, so there is no detach yet; the next free brings it to 0 and adds
  // the `D`.
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(EntryLog(), "A");
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(EntryLog(), "AD");
  EXPECT_EQ(platform::testing::ModuleUseCount(u"kestx.dll"), 0u);
  EXPECT_EQ(GetModuleHandleW(TEXT("kestx.dll")), nullptr);
}

TEST_F(Modules, AnAddressInsideALibraryNamesItsModule) {
  HMODULE h = LoadLibraryW(TEXT("kestx.dll"));
  ASSERT_NE(h, nullptr);
  FARPROC inside = GetProcAddress(h, "KestX_Twice");
  ASSERT_NE(inside, nullptr);
  HMODULE found = nullptr;
  const DWORD unchanged = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  // With the address flag, the name parameter carries any address inside the library instead of
  // text.
  ASSERT_TRUE(GetModuleHandleExW(unchanged, reinterpret_cast<LPCWSTR>(inside), &found));
  EXPECT_EQ(found, h);
  EXPECT_EQ(platform::testing::ModuleUseCount(u"kestx.dll"), 1u);
  // Without the flag the module gains a use, as LoadLibrary would give it.
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(inside), &found));
  EXPECT_EQ(platform::testing::ModuleUseCount(u"kestx.dll"), 2u);
  // Gives back the use gained just above, so that the final FreeLibrary is the last one.
  EXPECT_TRUE(FreeLibrary(found));
  // By name, and refused arguments.
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, TEXT("kestx.dll"), &found));
  EXPECT_EQ(found, h);
  EXPECT_FALSE(GetModuleHandleExW(unchanged, reinterpret_cast<LPCWSTR>(inside), nullptr));
  // `found` still holds the module from the lookup by name, so the null checked below shows that a
  // refused call clears it.
  EXPECT_FALSE(GetModuleHandleExW(0x80, TEXT("kestx.dll"), &found));
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(FreeLibrary(h));
}

TEST_F(Modules, FileNameIsAWindowsPathInTheDriverFolderAndStringsAreItsOwn) {
  HMODULE h = LoadLibraryW(TEXT("kestx.dll"));
  ASSERT_NE(h, nullptr);
  WCHAR path[MAX_PATH];
  const DWORD len = GetModuleFileNameW(h, path, MAX_PATH);
  EXPECT_EQ(std::u16string(path, len), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\kestx.dll");
  WCHAR shortBuf[8];
  // The result is the buffer size, 8, and not the 7 characters stored before the terminator.
  EXPECT_EQ(GetModuleFileNameW(h, shortBuf, 8), 8u);  // cut, terminated and reported
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::u16string(shortBuf), u"C:\\Wind");

  WCHAR text[64];
  EXPECT_EQ(LoadStringW(h, 32766, text, 64), 10);
  EXPECT_EQ(std::u16string(text), u"kestdm.dll");
  EXPECT_EQ(LoadStringW(h, 32767, text, 64), 11);
  EXPECT_EQ(std::u16string(text), u"kestres.xrs");
  EXPECT_EQ(LoadStringW(h, 40, text, 64), 14);
  EXPECT_EQ(std::u16string(text), u"Say \"hi\"\tthere");
  // A string id that the library lacks gives length 0.
  EXPECT_EQ(LoadStringW(h, 41, text, 64), 0);
  FreeLibrary(h);

  // The driver folder can be put elsewhere; the library follows it.
  platform::testing::SetDriverDirectory(TEXT("D:\\Drivers"));
  h = LoadLibraryW(TEXT("D:\\drivers\\kestx.dll"));
  ASSERT_NE(h, nullptr);
  GetModuleFileNameW(h, path, MAX_PATH);
  // The path is reported as the load spelled it, with a small d, not as the folder was set.
  EXPECT_EQ(std::u16string(path), u"D:\\drivers\\kestx.dll");
  FreeLibrary(h);
  // Puts back the folder that the first check in this test expects.
  platform::testing::SetDriverDirectory(TEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3"));
}

TEST_F(Modules, FalseAtAttachFailsTheLoadAndDataFileLoadsRunNoCode) {
  // While this file exists, the library's entry point answers the attach with FALSE.
  WriteLinuxFile(root_ + "/kestx.refuse", "");
  EXPECT_EQ(LoadLibraryW(TEXT("kestx.dll")), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  // The refused attach is followed by a detach call, so the log has both letters although the load
  // failed.
  EXPECT_EQ(EntryLog(), "AD");
  EXPECT_EQ(platform::testing::ModuleUseCount(u"kestx.dll"), 0u);

  // Without resolving references the entry point does not run at all.
  HMODULE h = LoadLibraryExW(TEXT("kestx.dll"), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  // The refusing file is still in place, so this load succeeds only because the entry point is not
  // asked.
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(EntryLog(), "AD");
  FreeLibrary(h);
  EXPECT_EQ(EntryLog(), "AD");

  EXPECT_EQ(LoadLibraryW(TEXT("nosuchlib.dll")), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  platform::testing::FailNthCall("LoadLibraryExW", 1);
  EXPECT_EQ(LoadLibraryW(TEXT("kestx.dll")), nullptr);
}

int WINAPI FakeOpen(int port) {
  return port + 1000;
}
int WINAPI FakeClose(int) {
  return 7;
}

TEST_F(Modules, RegisteredFakeAnswersExportsStringsAndEntryCalls) {
  std::vector<DWORD> reasons;
  platform::testing::FakeModule fake;
  fake.exports["SM_Open"] = Proc(&FakeOpen);
  fake.ordinals[3] = Proc(&FakeClose);
  fake.strings[101] = u"Status monitor";
  // The lambda holds `reasons` by reference, so the last FreeLibrary has to come before the test
  // body ends.
  fake.entry = [&](HMODULE, DWORD reason) {
    reasons.push_back(reason);
    return TRUE;
  };
  platform::testing::RegisterFakeModule(u"kestsm.dll", fake);

  // The fake was registered by file name only; a full path in another folder and in capitals still
  // finds it.
  HMODULE h = LoadLibraryW(TEXT("C:\\Program Files\\Monitor\\KESTSM.DLL"));
  ASSERT_NE(h, nullptr);
  using Open = int(WINAPI*)(int);
  EXPECT_EQ(As<Open>(GetProcAddress(h, "SM_Open"))(9), 1009);
  EXPECT_EQ(As<Open>(GetProcAddress(h, MAKEINTRESOURCEA(3)))(0), 7);
  // FakeClose is exported by ordinal 3 only, so a lookup by name fails.
  EXPECT_EQ(GetProcAddress(h, "SM_Close"), nullptr);
  WCHAR text[32];
  EXPECT_EQ(LoadStringW(h, 101, text, 32), 14);
  EXPECT_EQ(std::u16string(text), u"Status monitor");
  // A size of 7 leaves room for six characters and the terminator.
  EXPECT_EQ(LoadStringW(h, 101, text, 7), 6);  // truncated to the caller's size
  EXPECT_EQ(std::u16string(text), u"Status");
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(reasons, (std::vector<DWORD>{DLL_PROCESS_ATTACH, DLL_PROCESS_DETACH}));
}

TEST(ActivationContexts, AreCountedAndEndInStackOrder) {
  // The counters run for the whole process, so the checks below compare differences with this
  // snapshot.
  const auto before = platform::testing::ActivationContextStats();
  ACTCTXW ctx{};
  ctx.cbSize = sizeof ctx;
  // The flags say which fields are filled in; the module handle counts as given although it is
  // null here.
  ctx.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
  ctx.lpResourceName = MAKEINTRESOURCEW(2);
  HANDLE h = CreateActCtxW(&ctx);
  // Failure of this call is INVALID_HANDLE_VALUE, not null.
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ULONG_PTR outer = 0, inner = 0;
  ASSERT_TRUE(ActivateActCtx(h, &outer));
  ASSERT_TRUE(ActivateActCtx(h, &inner));
  // Each activation returns its own cookie. The refused call ends nothing: both contexts can still
  // be ended in order, and only two deactivations are counted.
  EXPECT_FALSE(DeactivateActCtx(0, outer));  // the inner one must end first
  EXPECT_TRUE(DeactivateActCtx(0, inner));
  EXPECT_TRUE(DeactivateActCtx(0, outer));
  ReleaseActCtx(h);
  const auto after = platform::testing::ActivationContextStats();
  EXPECT_EQ(after.created - before.created, 1u);
  EXPECT_EQ(after.released - before.released, 1u);
  EXPECT_EQ(after.activations - before.activations, 2u);
  EXPECT_EQ(after.deactivations - before.deactivations, 2u);
  ULONG_PTR cookie = 0;
  EXPECT_FALSE(ActivateActCtx(h, &cookie));  // released
}

}  // namespace
