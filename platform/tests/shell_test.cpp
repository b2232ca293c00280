// The desktop stand-ins: scripted message boxes, recorded program starts,
// shell executions and help requests, and COM objects with C-style tables.
#include <gtest/gtest.h>
#include <htmlhelp.h>
#include <objbase.h>
#include <platform/testing.h>
#include <processthreadsapi.h>
#include <shellapi.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

using platform::testing::ShellText;

// Each test scripts an answer or sets a result through platform::testing, makes the real Win32 or
// COM call, and then reads back what the layer recorded. Scripts, handlers, launch results and COM
// registrations live outside the test objects, so the fixture clears them after each test. The
// last test also needs an object with a hand-made function table: a registered factory creates it,
// CoCreateInstance hands it out, and C++ virtual calls on it end in plain functions that count
// references.
class ShellTest : public ::testing::Test {
 protected:
  // Some scripts, handlers and factories hold lambdas that capture a test's locals by reference.
  // Those locals are gone once the test body returns, so a lambda left behind would point at dead
  // stack memory in the next test.
  void TearDown() override {
    platform::testing::ResetMessageBoxes();
    platform::testing::SetUnexpectedMessageBoxHandler(nullptr);
    platform::testing::ResetLaunches();
    platform::testing::ResetComObjects();
  }
};

TEST_F(ShellTest, ScriptedBoxesAnswerInOrderAndAreRecorded) {
  // The fields are the answer, the text, the caption and the style; a nullopt field is not
  // compared. The text needs only to occur in the box's text: "shared printer" matches the longer
  // sentence shown below.
  platform::testing::ExpectMessageBox(
      {IDCANCEL, ShellText(TEXT("shared printer")), ShellText(TEXT("Office Lumora")), std::nullopt});
  platform::testing::ExpectMessageBox({IDYES, std::nullopt, std::nullopt, UINT(MB_YESNO | MB_ICONQUESTION)});
  // The handle names no real window. It is only carried into the record and compared there.
  HWND owner = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(MessageBoxW(owner, TEXT("Printing to a shared printer may expose the job."),
                        TEXT("Office Lumora"), MB_OKCANCEL | MB_ICONWARNING),
            IDCANCEL);
  // Each matching box uses up one entry, so the count of two scripted boxes falls to 1 here and to
  // 0 after the second.
  EXPECT_EQ(platform::testing::PendingMessageBoxes(), 1u);
  EXPECT_EQ(MessageBoxW(nullptr, TEXT("Keep the settings?"), nullptr, MB_YESNO | MB_ICONQUESTION), IDYES);
  EXPECT_EQ(platform::testing::PendingMessageBoxes(), 0u);

  const auto shown = platform::testing::ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].owner, owner);
  EXPECT_EQ(shown[0].text, TEXT("Printing to a shared printer may expose the job."));
  EXPECT_EQ(shown[0].caption, TEXT("Office Lumora"));
  EXPECT_EQ(shown[0].style, static_cast<UINT>(MB_OKCANCEL | MB_ICONWARNING));
  EXPECT_EQ(shown[0].answer, IDCANCEL);
  // The second call passed a null caption, which is recorded as an empty string.
  EXPECT_EQ(shown[1].caption, TEXT(""));
}

TEST_F(ShellTest, WhatTheUserDoesWhileABoxIsUpHappensBeforeItAnswers) {
  std::vector<std::size_t> shownWhileUp;
  // The optional second argument runs while the box is up. It notes how many boxes are recorded at
  // that moment, so the 1 expected below shows that recording comes before the callback, and the
  // callback before the answer.
  platform::testing::ExpectMessageBox({IDOK, std::nullopt, std::nullopt, std::nullopt}, [&] {
    shownWhileUp.push_back(platform::testing::ShownMessageBoxes().size());
  });
  platform::testing::ExpectMessageBox({IDCANCEL, std::nullopt, std::nullopt, std::nullopt});
  EXPECT_TRUE(shownWhileUp.empty()) << "nothing runs before the box shows";
  EXPECT_EQ(MessageBoxW(nullptr, TEXT("Free some disk space."), TEXT("Error"), MB_OKCANCEL), IDOK);
  EXPECT_EQ(shownWhileUp, std::vector<std::size_t>{1u}) << "ran once, with the box recorded";
  EXPECT_EQ(MessageBoxW(nullptr, TEXT("Again?"), TEXT("Error"), MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(shownWhileUp.size(), 1u) << "the next box has nothing to run";
}

TEST_F(ShellTest, AnsiBoxesShowTheirTextsInTheAnsiCodePage) {
  platform::testing::ExpectMessageBox({IDNO, std::nullopt, ShellText(TEXT("Caf\u00e9")), std::nullopt});
  // The space after \x80 is needed: a hex escape takes in every hex digit that follows, so "\x805"
  // would be read as one oversized character.
  EXPECT_EQ(MessageBoxA(nullptr, "Toner \x80 5", "Caf\xe9", MB_YESNO), IDNO);
  const auto shown = platform::testing::ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, TEXT("Toner \u20ac 5"));  // 0x80 is the euro sign in Windows-1252
}

TEST_F(ShellTest, ABoxTheScriptDoesNotExpectReachesTheHandler) {
  std::vector<platform::testing::MessageBoxRecord> unexpected;
  // The handler stores a copy of the record, so the text can still be checked after the call has
  // returned.
  platform::testing::SetUnexpectedMessageBoxHandler(
      [&](const platform::testing::MessageBoxRecord& box) { unexpected.push_back(box); });
  // The script waits for another text, so this box is not the expected one
  // and stays unanswered; the scripted entry is kept for its own box.
  platform::testing::ExpectMessageBox({IDOK, ShellText(TEXT("disk")), std::nullopt, std::nullopt});
  EXPECT_EQ(MessageBoxW(nullptr, TEXT("The model database is damaged."), TEXT("Error"), MB_OK), IDOK);  // dismissed: a lone OK
  ASSERT_EQ(unexpected.size(), 1u);
  EXPECT_EQ(unexpected[0].text, TEXT("The model database is damaged."));
  // The box that did not match used up no entry and is missing from the shown list; only the
  // handler saw it.
  EXPECT_EQ(platform::testing::PendingMessageBoxes(), 1u);
  EXPECT_TRUE(platform::testing::ShownMessageBoxes().empty());
}

TEST_F(ShellTest, AnUnexpectedBoxFailsWithItsText) {
  // The threadsafe style starts the test program anew for the dying child instead of going on from
  // a bare fork, which matters when other threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(MessageBoxW(nullptr, TEXT("Toner \u00e9puis\u00e9"), TEXT("Caption"), MB_OK),
               "unexpected MessageBoxW: caption \"Caption\" text \"Toner \\\\u00E9puis\\\\u00E9\"");
}

TEST_F(ShellTest, CreateProcessRecordsTheExactCommandLine) {
  // CreateProcessW may write to its command line, so this must be an array and not a literal. The
  // quotes and the two spaces before -u are there to show that the record keeps the text
  // unchanged.
  WCHAR commandLine[] = TEXT("\"C:\\Program Files\\Owner\\jobowner.exe\" -p \"Office Lumora\"  -u");
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // The count is taken before the start, so closing the thread and process handles must bring it
  // back to exactly this value, whatever else is open.
  const std::size_t handles = platform::testing::LiveHandleCount();
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                             TEXT("C:\\Program Files\\Owner"), &startup, &info));
  EXPECT_NE(info.dwProcessId, 0u);
  EXPECT_TRUE(CloseHandle(info.hThread));
  EXPECT_TRUE(CloseHandle(info.hProcess));
  EXPECT_EQ(platform::testing::LiveHandleCount(), handles);

  // From here a start fails with this error code. The failed start is recorded as well, which is
  // why two launches are expected below.
  platform::testing::SetProcessLaunchResult(FALSE, ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(CreateProcessW(TEXT("C:\\missing.exe"), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  const auto launches = platform::testing::LaunchedProcesses();
  ASSERT_EQ(launches.size(), 2u);
  EXPECT_EQ(launches[0].commandLine, commandLine);
  // A null application name is recorded as an empty string.
  EXPECT_EQ(launches[0].application, TEXT(""));
  EXPECT_EQ(launches[0].currentDirectory, TEXT("C:\\Program Files\\Owner"));
  EXPECT_EQ(launches[0].creationFlags, static_cast<DWORD>(CREATE_NO_WINDOW));
  EXPECT_EQ(launches[1].application, TEXT("C:\\missing.exe"));
}

TEST_F(ShellTest, ShellExecuteAndHelpAreRecorded) {
  HINSTANCE result = ShellExecuteW(nullptr, nullptr, TEXT("C:\\drivers\\kestsmon.exe"),
                                   TEXT("\"Office Lumora\" -u"), nullptr, SW_SHOW);
  // ShellExecuteW returns a number dressed as an HINSTANCE: values above 32 mean success, and
  // lower ones such as SE_ERR_FNF are error codes. Hence the casts to an integer.
  EXPECT_GT(reinterpret_cast<INT_PTR>(result), 32);
  platform::testing::SetShellExecuteResult(SE_ERR_FNF);
  result = ShellExecuteW(nullptr, TEXT("open"), TEXT("http://127.0.0.1/"), nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_EQ(reinterpret_cast<INT_PTR>(result), SE_ERR_FNF);
  const auto runs = platform::testing::ShellExecutions();
  // The refused run counts too; the set result changes the return value, not the recording.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].verb, TEXT(""));
  EXPECT_EQ(runs[0].file, TEXT("C:\\drivers\\kestsmon.exe"));
  EXPECT_EQ(runs[0].parameters, TEXT("\"Office Lumora\" -u"));
  EXPECT_EQ(runs[0].show, SW_SHOW);
  EXPECT_EQ(runs[1].verb, TEXT("open"));

  EXPECT_TRUE(WinHelpW(nullptr, TEXT("kestui.hlp"), HELP_CONTEXT, 1300));
  const auto help = platform::testing::HelpRequests();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].kind, platform::testing::HelpRequest::kWinHelp);
  EXPECT_EQ(help[0].file, TEXT("kestui.hlp"));
  EXPECT_EQ(help[0].command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(help[0].data, 1300u);
}

TEST_F(ShellTest, HtmlHelpIsReachedByOrdinal15OfTheHelpLibrary) {
  platform::testing::ClearFakeModules();  // the layer's own help library stays
  HMODULE hhctrl = LoadLibraryW(TEXT("HHCTRL.OCX"));
  ASSERT_NE(hhctrl, nullptr);
  using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
  // MAKEINTRESOURCEA puts the number 15 where a name pointer would go, and GetProcAddress then
  // looks up by ordinal. The lookup by name must give the same address.
  const FARPROC entry = GetProcAddress(hhctrl, MAKEINTRESOURCEA(15));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry, GetProcAddress(hhctrl, "HtmlHelpW"));
  // The cast goes through void (*)(), a neutral step between unrelated function types that keeps
  // compilers from warning. The final type must match the real signature and calling convention,
  // or the calls below would be undefined.
  auto byOrdinal = reinterpret_cast<HtmlHelpFn>(reinterpret_cast<void (*)()>(entry));
  HWND owner = reinterpret_cast<HWND>(0x77);
  EXPECT_NE(byOrdinal(owner, TEXT("C:\\drivers\\kestui.chm::/paper.htm"), HH_DISPLAY_TOPIC, 0), nullptr);
  EXPECT_NE(byOrdinal(owner, TEXT("C:\\drivers\\kestui.chm"), HH_HELP_CONTEXT, 2101), nullptr);
  EXPECT_TRUE(FreeLibrary(hhctrl));

  // The requests are read after FreeLibrary, so the records must outlive the library's handle.
  const auto help = platform::testing::HelpRequests();
  ASSERT_EQ(help.size(), 2u);
  EXPECT_EQ(help[0].kind, platform::testing::HelpRequest::kHtmlHelp);
  EXPECT_EQ(help[0].owner, owner);
  EXPECT_EQ(help[0].file, TEXT("C:\\drivers\\kestui.chm::/paper.htm"));
  EXPECT_EQ(help[1].command, static_cast<UINT>(HH_HELP_CONTEXT));
  EXPECT_EQ(help[1].data, 2101u);
}

// A COM object written the C way: a table of function pointers and a count.
struct CObject;
// The slots follow the order of IUnknown's virtual methods, because a C++ caller picks a function
// by position. Each takes the object as an explicit first argument, where C++ passes this.
struct CObjectVtbl {
  HRESULT (*QueryInterface)(CObject* self, REFIID riid, void** ppv);
  ULONG (*AddRef)(CObject* self);
  ULONG (*Release)(CObject* self);
};
struct CObject {
  const CObjectVtbl* lpVtbl;  // the first member: the table
  // The creator starts the count at 1, and that reference belongs to whoever receives the object.
  ULONG refs;
  // Points to a flag owned by the test, which must outlive the object; it is how the deletion is
  // seen from outside.
  bool* released;
};
ULONG CAddRef(CObject* self) {
  return ++self->refs;
}
// The new count is kept in a local because self may be deleted before the return. The flag is also
// set first, while self can still be read.
ULONG CRelease(CObject* self) {
  const ULONG left = --self->refs;
  if (left == 0) {
    *self->released = true;
    delete self;
  }
  return left;
}
// Only IUnknown is answered, and a refusal nulls the output. On success the reference is added
// before the pointer is handed out, so the caller owes one Release.
HRESULT CQueryInterface(CObject* self, REFIID riid, void** ppv) {
  if (!IsEqualIID(riid, IID_IUnknown)) {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  CAddRef(self);
  *ppv = self;
  return S_OK;
}
// The 0 and the type info fill the two places that an Itanium-style C++ virtual table keeps before
// its first function: the offset to the top of the object and its typeid.
const platform::testing::ComObjectTable<IUnknown, CObjectVtbl> kCObjectTable{
    0, &typeid(IUnknown), {CQueryInterface, CAddRef, CRelease}};

constexpr CLSID kUserInfoClass = {
    0xF2A5AEC9, 0x686E, 0x4C95, {0xBD, 0x6D, 0xDD, 0x58, 0xDD, 0x40, 0xE3, 0xA7}};
constexpr IID kUserInfoInterface = {
    0xF8CEAD2F, 0xBF3E, 0x4DA0, {0xA9, 0x61, 0x29, 0x74, 0x14, 0xCF, 0xCA, 0x4C}};

TEST_F(ShellTest, ComCreatesRegisteredObjectsAndRefusesOthers) {
  bool released = false;
  platform::testing::RegisterComObject(kUserInfoClass, kUserInfoInterface, [&](void** ppv) {
    *ppv = new CObject{kCObjectTable.Table(), 1, &released};
    return S_OK;
  });
  // A non-null start value makes the later null check meaningful: it shows that the failing call
  // cleared the output.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(kUserInfoClass, nullptr, CLSCTX_INPROC_SERVER, kUserInfoInterface, &object),
            CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);

  // The second call joins the same apartment and still counts, though it returns S_FALSE. The
  // multithreaded request conflicts and does not count, so the depth is 2 and two CoUninitialize
  // calls are owed.
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  EXPECT_EQ(platform::testing::ComInitializationDepth(), 2);

  // CLSID and IID are the same GUID type, so this one value serves as the unknown class and as the
  // unknown interface.
  const CLSID unknownClass = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  struct Case {
    const char* what;
    CLSID clsid;
    IID iid;
    DWORD context;
    HRESULT result;
  } const cases[] = {
      {"unregistered class", unknownClass, kUserInfoInterface, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
      {"out-of-process only", kUserInfoClass, kUserInfoInterface, CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG},
      {"interface the class lacks", kUserInfoClass, unknownClass, CLSCTX_INPROC_SERVER, E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, c.context, c.iid, &object), c.result) << c.what;
    EXPECT_EQ(object, nullptr) << c.what;
  }

  // CLSCTX_ALL includes the in-process context, so the registered class is found, unlike with
  // CLSCTX_LOCAL_SERVER above.
  ASSERT_EQ(CoCreateInstance(kUserInfoClass, nullptr, CLSCTX_ALL, kUserInfoInterface, &object), S_OK);
  // The caller sees a C++ interface; the calls land in the C table.
  IUnknown* unknown = static_cast<IUnknown*>(object);
  // The count goes from 1 to 2 with QueryInterface, back to 1 with the first Release and to 0 with
  // the second, which deletes the object.
  IUnknown* again = nullptr;
  ASSERT_EQ(unknown->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again)), S_OK);
  EXPECT_EQ(again->Release(), 1u);
  EXPECT_FALSE(released);
  EXPECT_EQ(unknown->Release(), 0u);
  EXPECT_TRUE(released);

  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(platform::testing::ComInitializationDepth(), 0);
  // At depth 0 the threading mode is forgotten, so the mode refused earlier is now accepted.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  CoUninitialize();
}

}  // namespace
