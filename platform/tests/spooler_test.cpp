// The simulated spooler as the drivers meet it: size queries with pointers
// inside the caller's buffer, forms in their standard order, printer data with
// the port's answers for names the printer does not store, access rights, and
// raw jobs kept piece by piece.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>
#include <winspool.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::testing::SpoolerText;

// Drops const so that literals fit parameters declared as LPWSTR. Nothing may be written through
// the result, because a literal is read-only.
LPWSTR W(const WCHAR* s) {
  return const_cast<LPWSTR>(s);
}

// A pointer the spooler handed out lies inside the caller's buffer.
bool Inside(const void* p, const std::vector<BYTE>& buffer) {
  // The end is exclusive: a pointer just past the last byte counts as outside. The check covers
  // one address and not the length of what it points to, so callers that care also test the last
  // element.
  const auto* b = static_cast<const BYTE*>(p);
  return b >= buffer.data() && b < buffer.data() + buffer.size();
}

// Builds a device mode with a private part of the given length. The whole block is first filled
// with 0x5A and the public structure is then copied over its start, so the private bytes keep the
// marker that later tests look for. With 12 extra bytes the marker stands at sizeof(DEVMODEW) + 0
// to + 11.
std::vector<BYTE> DevModeBlock(WORD extra) {
  std::vector<BYTE> block(sizeof(DEVMODEW) + extra, 0x5A);
  DEVMODEW dm{};
  // Seven characters: the six letters and the terminating null.
  std::memcpy(dm.dmDeviceName, TEXT("Lumora"), 7 * sizeof(WCHAR));
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmDriverExtra = extra;
  dm.dmSpecVersion = DM_SPECVERSION;
  std::memcpy(block.data(), &dm, sizeof(dm));
  return block;
}

// Gives each test the same simulated world: one driver, two ports, three printers and three added
// forms. That world, the planned failures and the port hook live behind platform::testing and not
// in the fixture object, so SetUp installs them and TearDown has to take them away again.
class SpoolerTest : public ::testing::Test {
 protected:
  // Fills a plain description first and installs it in one call at the end. Many expectations
  // repeat these names and numbers, so a change here must be followed in the tests. Two tests also
  // call this inside their loops to start each round with an empty job list.
  void SetUp() override {
    platform::testing::SpoolerDescription world;
    platform::testing::SpoolerDriver driver;
    driver.name = TEXT("ZQ Lumora M5530 PCL 6");
    driver.driverPath = TEXT("kestgr.dll");
    driver.dataFile = TEXT("ZQM5530.DDD");
    driver.configFile = TEXT("kestui.dll");
    driver.helpFile = TEXT("kestui.chm");
    driver.dependentFiles = {TEXT("kestdm.dll"), TEXT("kestres.xrs")};
    driver.monitorName = TEXT("Tallyview Language Monitor");
    world.drivers.push_back(driver);
    // Ports are listed in this order, and the enumeration test expects USB001 first. It is the one
    // that can be read as well as written.
    world.ports.push_back({TEXT("USB001"), TEXT("USB Monitor"), TEXT("Virtual printer port for USB"),
                           PORT_TYPE_WRITE | PORT_TYPE_READ});
    world.ports.push_back({TEXT("LPT1:"), TEXT("Local Port"), TEXT("Local Port"), PORT_TYPE_WRITE});

    platform::testing::SpoolerPrinter office;
    office.name = TEXT("Office Lumora");
    office.port = TEXT("USB001");
    office.driver = driver.name;
    office.attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_ENABLE_BIDI;
    office.shareName = TEXT("LUMORA");
    office.comment = TEXT("second floor");
    office.location = TEXT("Room 2.14");
    // Twelve private bytes make the stored device mode sizeof(DEVMODEW) + 12 long, the size that
    // the DocumentProperties test expects.
    office.defaultDevMode = DevModeBlock(12);
    world.printers.push_back(office);

    // A copy of the first printer, so port, driver, share name and attributes agree. It differs by
    // refusing administrator access and by having no device mode. The first printer is already in
    // the list as its own copy and is not touched by these changes.
    platform::testing::SpoolerPrinter locked = office;
    locked.name = TEXT("Locked Lumora");
    locked.refuseAdministerAccess = true;
    locked.defaultDevMode.clear();
    world.printers.push_back(locked);

    platform::testing::SpoolerPrinter remote = office;
    remote.name = TEXT("\\\\server\\Remote Lumora");
    // Replaces the copied attributes instead of adding to them. Without the local bit the printer
    // counts as a connection when printers are enumerated.
    remote.attributes = PRINTER_ATTRIBUTE_NETWORK;
    world.printers.push_back(remote);

    // Form measures are in thousandths of a millimetre: this sheet is 100 by 150 mm. The area is
    // given as left, top, right, bottom and leaves a 5 mm margin on each side.
    world.forms.push_back(
        {TEXT("Custom Paper 1"), 100000, 150000, {5000, 5000, 95000, 145000}, FORM_PRINTER});
    // 76200 by 127000 is 3 by 5 inches. The empty area stands for the whole sheet.
    world.forms.push_back({TEXT("Index Card"), 76200, 127000, {}, FORM_USER});
    world.forms.push_back({TEXT("Banner"), 210000, 900000, {}, FORM_USER});
    platform::testing::ConfigureSpooler(world);
    platform::testing::SetPrinterDataFromPortHook(nullptr);
    platform::testing::ClearFailures();
  }

  // Takes back what a test may have left behind: a planned short write, planned failures and the
  // port hook, each of which would otherwise reach the next test. The hook goes before the world
  // is reset, since one test installs a lambda that refers to its own local variables.
  void TearDown() override {
    platform::testing::ShortenNthWrite(0, 0);
    platform::testing::ClearFailures();
    platform::testing::SetPrinterDataFromPortHook(nullptr);
    platform::testing::ResetSpooler();
  }

  // Opens a printer and leaves closing to the caller. Access 0 passes no defaults, which gives a
  // handle that can read and print but not administer. The check is an EXPECT because gtest's
  // ASSERT macros need a function returning void, so after a failure the test goes on with
  // whatever handle was left.
  HANDLE Open(const WCHAR* name, ACCESS_MASK access = 0) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(W(name), &h, access != 0 ? &defaults : nullptr)) << GetLastError();
    return h;
  }
};

TEST_F(SpoolerTest, EnumFormsAnswersTheSizeFirstAndKeepsTheStandardOrder) {
  HANDLE h = Open(TEXT("Office Lumora"));
  // The count starts at 7 so that the 0 expected below proves that the failing call wrote it.
  DWORD needed = 0, count = 7;
  ASSERT_FALSE(EnumFormsW(h, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(count, 0u);
  ASSERT_GT(needed, 0u);

  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumFormsW(h, 1, buffer.data(), needed, &needed, &count));
  const std::size_t builtin = platform::testing::BuiltinFormCount();
  // The three extra forms are the ones SetUp added.
  ASSERT_EQ(count, builtin + 3);
  // The records stand as an array at the start of the buffer. Their name pointers still lead into
  // the buffer after the copy, so it has to outlive them.
  std::vector<FORM_INFO_1W> forms(count);
  std::memcpy(forms.data(), buffer.data(), count * sizeof(FORM_INFO_1W));

  // A built-in form's 1-based position is its paper code.
  struct Expected {
    std::size_t code;
    const WCHAR* name;
    LONG width, length;
  } const standard[] = {{DMPAPER_LETTER, TEXT("Letter"), 215900, 279400},
                        {DMPAPER_LEGAL, TEXT("Legal"), 215900, 355600},
                        {DMPAPER_A3, TEXT("A3"), 297000, 420000},
                        {DMPAPER_A4, TEXT("A4"), 210000, 297000},
                        {DMPAPER_A5, TEXT("A5"), 148000, 210000},
                        {DMPAPER_ENV_10, TEXT("Envelope #10"), 104775, 241300},
                        {DMPAPER_A6, TEXT("A6"), 105000, 148000},
                        {DMPAPER_PENV_10_ROTATED, TEXT("PRC Envelope #10 Rotated"), 458000, 324000}};
  // Paper codes count from 1 and the vector from 0: A4 has code 9 and is found at forms[8].
  for (const Expected& e : standard) {
    const FORM_INFO_1W& f = forms[e.code - 1];
    EXPECT_EQ(SpoolerText(f.pName), e.name) << e.code;
    EXPECT_EQ(f.Size.cx, e.width) << e.code;
    EXPECT_EQ(f.Size.cy, e.length) << e.code;
    EXPECT_EQ(f.Flags, static_cast<DWORD>(FORM_BUILTIN)) << e.code;
    // The right edge equals the width because the printable area of these forms is the whole
    // sheet.
    EXPECT_EQ(f.ImageableArea.right, e.width) << e.code;
    EXPECT_TRUE(Inside(f.pName, buffer));
  }
  // There is one form for each code up to the last, with no gaps. A gap would shift every later
  // form away from its code.
  EXPECT_EQ(builtin, static_cast<std::size_t>(DMPAPER_LAST));

  // The seeded forms follow the built-in ones in their order.
  EXPECT_EQ(SpoolerText(forms[builtin].pName), TEXT("Custom Paper 1"));
  EXPECT_EQ(forms[builtin].Flags, static_cast<DWORD>(FORM_PRINTER));
  EXPECT_EQ(forms[builtin].ImageableArea.left, 5000);
  EXPECT_EQ(SpoolerText(forms[builtin + 2].pName), TEXT("Banner"));
  EXPECT_EQ(forms[builtin + 1].ImageableArea.bottom, 127000);  // an empty area is the whole sheet

  // One byte short of the needed size is refused without a count.
  std::vector<BYTE> shortBuffer(needed - 1);
  DWORD again = 0;
  EXPECT_FALSE(EnumFormsW(h, 1, shortBuffer.data(), needed - 1, &again, &count));
  EXPECT_EQ(again, needed);
  EXPECT_EQ(count, 0u);
  ClosePrinter(h);
}

TEST_F(SpoolerTest, AnInjectedEnumFormsFailureFailsOneCallOnly) {
  HANDLE h = Open(TEXT("Office Lumora"));
  // Counting starts when the failure is planned. The size query is call 1 and passes through to
  // its usual answer, the filling call is call 2 and fails, and the third call works because the
  // plan is used up.
  platform::testing::FailNthCall("EnumFormsW", 2);
  DWORD needed = 0, count = 7;
  ASSERT_FALSE(EnumFormsW(h, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  // The size query left ERROR_INSUFFICIENT_BUFFER behind, so the last error is cleared to show
  // that the next code comes from the injected failure.
  SetLastError(0);
  EXPECT_FALSE(EnumFormsW(h, 1, buffer.data(), needed, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(count, 0u);
  // The retry passes the same variable as the buffer size, so it also depends on the failed call
  // not having shrunk it.
  EXPECT_TRUE(EnumFormsW(h, 1, buffer.data(), needed, &needed, &count));
  EXPECT_EQ(count, platform::testing::BuiltinFormCount() + 3);
  ClosePrinter(h);
}

TEST_F(SpoolerTest, GetFormFindsFormsByNameWithoutRegardToCase) {
  HANDLE h = Open(TEXT("Office Lumora"));
  DWORD needed = 0;
  // The lookup uses lower case, while the record that comes back carries the stored spelling.
  ASSERT_FALSE(GetFormW(h, W(TEXT("index card")), 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetFormW(h, W(TEXT("index card")), 1, buffer.data(), needed, &needed));
  FORM_INFO_1W form;
  std::memcpy(&form, buffer.data(), sizeof(form));
  EXPECT_EQ(SpoolerText(form.pName), TEXT("Index Card"));
  EXPECT_EQ(form.Size.cx, 76200);
  EXPECT_EQ(form.Flags, static_cast<DWORD>(FORM_USER));

  EXPECT_FALSE(GetFormW(h, W(TEXT("No Such Form")), 1, buffer.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
  // The form exists and the buffer is large enough, so the refusal can come from the level alone.
  EXPECT_FALSE(GetFormW(h, W(TEXT("A4")), 2, buffer.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  ClosePrinter(h);
}

TEST_F(SpoolerTest, FormChangesCheckRightsNamesAndSizes) {
  // Both handles belong to the same printer and differ only in their rights, so a different answer
  // comes from the handle.
  HANDLE admin = Open(TEXT("Office Lumora"), PRINTER_ALL_ACCESS);
  HANDLE user = Open(TEXT("Office Lumora"));
  // The helper takes the flags last although the structure keeps them first, so the order of the
  // initialisers matters here.
  auto form = [](const WCHAR* name, LONG cx, LONG cy, RECTL area, DWORD flags) {
    return FORM_INFO_1W{flags, W(name), SIZEL{cx, cy}, area};
  };
  // Each refused row breaks one rule and keeps the rest valid. The area beyond the sheet, for
  // example, misses by a single unit: a right edge of 1001 on a sheet 1000 wide.
  struct Case {
    const char* what;
    HANDLE printer;
    FORM_INFO_1W info;
    DWORD error;  // 0: accepted
  } const cases[] = {
      {"new printer form", admin, form(TEXT("Slot 2"), 100000, 200000, {0, 0, 100000, 200000}, FORM_PRINTER),
       0},
      {"name taken by a built-in form", admin,
       form(TEXT("a4"), 210000, 297000, {0, 0, 210000, 297000}, FORM_USER), ERROR_FILE_EXISTS},
      {"no name", admin, form(TEXT(""), 1000, 1000, {0, 0, 1000, 1000}, FORM_USER), ERROR_INVALID_FORM_NAME},
      {"area beyond the sheet", admin, form(TEXT("Wide"), 1000, 1000, {0, 0, 1001, 1000}, FORM_USER),
       ERROR_INVALID_FORM_SIZE},
      {"empty sheet", admin, form(TEXT("Flat"), 0, 1000, {0, 0, 0, 1000}, FORM_USER),
       ERROR_INVALID_FORM_SIZE},
      {"claims to be built in", admin, form(TEXT("Fake"), 1000, 1000, {0, 0, 1000, 1000}, FORM_BUILTIN),
       ERROR_INVALID_PARAMETER},
      {"handle without administrator rights", user,
       form(TEXT("Slot 3"), 1000, 1000, {0, 0, 1000, 1000}, FORM_PRINTER), ERROR_ACCESS_DENIED},
  };
  // The accepted first row leaves "Slot 2" in place, and the code after the loop changes and
  // deletes it. That row cannot be dropped or renamed on its own.
  for (const Case& c : cases) {
    // The table is const and the call takes a writable pointer, so each row is copied first.
    FORM_INFO_1W info = c.info;
    SetLastError(0);
    const BOOL ok = AddFormW(c.printer, 1, reinterpret_cast<LPBYTE>(&info));
    EXPECT_EQ(ok, c.error == 0) << c.what;
    if (c.error != 0) {
      EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
  }

  // Same name, larger sheet. The change is made through the administrator's handle and read back
  // through the other one, which shows that forms are not kept per handle.
  FORM_INFO_1W bigger = form(TEXT("Slot 2"), 120000, 240000, {0, 0, 120000, 240000}, FORM_PRINTER);
  ASSERT_TRUE(SetFormW(admin, W(TEXT("Slot 2")), 1, reinterpret_cast<LPBYTE>(&bigger)));
  // A record takes 40 bytes and the name is short, so 256 bytes do without a size query.
  std::vector<BYTE> buffer(256);
  DWORD needed = 0;
  ASSERT_TRUE(GetFormW(user, W(TEXT("Slot 2")), 1, buffer.data(), 256, &needed));
  FORM_INFO_1W read;
  std::memcpy(&read, buffer.data(), sizeof(read));
  EXPECT_EQ(read.Size.cy, 240000);

  // Built-in forms can be neither changed nor deleted, even with full access, and the error
  // differs from the one for missing rights.
  EXPECT_FALSE(SetFormW(admin, W(TEXT("Letter")), 1, reinterpret_cast<LPBYTE>(&bigger)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DeleteFormW(admin, W(TEXT("A4"))));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The refused deletion must leave the form in place, because the administrator's deletion below
  // is expected to find it.
  EXPECT_FALSE(DeleteFormW(user, W(TEXT("Slot 2"))));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(DeleteFormW(admin, W(TEXT("Slot 2"))));
  EXPECT_FALSE(GetFormW(user, W(TEXT("Slot 2")), 1, buffer.data(), 256, &needed));
  // A second deletion reports the name as unknown instead of succeeding quietly.
  EXPECT_FALSE(DeleteFormW(admin, W(TEXT("Slot 2"))));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
  ClosePrinter(admin);
  ClosePrinter(user);
}

TEST_F(SpoolerTest, PrinterInfoLevel2PointsInsideAnExactBuffer) {
  // Opened in lower case, while the record below must give the name as it was configured.
  HANDLE h = Open(TEXT("office lumora"));
  DWORD needed = 0;
  ASSERT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The size has to cover the strings and the device mode that the structure points to, not just
  // the structure.
  ASSERT_GT(needed, sizeof(PRINTER_INFO_2W));

  std::vector<BYTE> shortBuffer(needed - 1, 0xEE);
  DWORD again = 0;
  EXPECT_FALSE(GetPrinterW(h, 2, shortBuffer.data(), needed - 1, &again));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(again, needed);
  EXPECT_EQ(shortBuffer[0], 0xEE);  // nothing written into a short buffer

  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, buffer.data(), needed, &needed));
  PRINTER_INFO_2W info;
  std::memcpy(&info, buffer.data(), sizeof(info));
  EXPECT_EQ(info.pServerName, nullptr);
  // Texts that SetUp left alone, such as pSepFile and pParameters, must still be strings and not
  // null. The server name of this local printer is the exception checked above.
  for (LPWSTR text :
       {info.pPrinterName, info.pShareName, info.pPortName, info.pDriverName, info.pComment, info.pLocation,
        info.pSepFile, info.pPrintProcessor, info.pDatatype, info.pParameters}) {
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(Inside(text, buffer));
    // The terminating null has to lie inside as well. With an exactly sized buffer this catches a
    // size that forgot the terminators.
    EXPECT_TRUE(Inside(text + std::char_traits<WCHAR>::length(text), buffer));
  }
  EXPECT_EQ(SpoolerText(info.pPrinterName), TEXT("Office Lumora"));
  EXPECT_EQ(SpoolerText(info.pShareName), TEXT("LUMORA"));
  EXPECT_EQ(SpoolerText(info.pPortName), TEXT("USB001"));
  EXPECT_EQ(SpoolerText(info.pDriverName), TEXT("ZQ Lumora M5530 PCL 6"));
  EXPECT_EQ(SpoolerText(info.pLocation), TEXT("Room 2.14"));
  EXPECT_EQ(SpoolerText(info.pDatatype), TEXT("RAW"));
  EXPECT_EQ(info.Attributes, static_cast<DWORD>(PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_SHARED |
                                                PRINTER_ATTRIBUTE_ENABLE_BIDI));
  // The stored device mode comes whole, private part included, aligned.
  ASSERT_NE(info.pDevMode, nullptr);
  EXPECT_TRUE(Inside(info.pDevMode, buffer));
  // Text needs an alignment of just 2 bytes, so a block packed straight behind a string could
  // begin at an address that does not suit a structure.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(info.pDevMode) % 8, 0u);
  EXPECT_EQ(info.pDevMode->dmDriverExtra, 12);
  // Index 11 is the last of the 12 private bytes, so the marker there shows that the copy did not
  // stop early.
  EXPECT_EQ(reinterpret_cast<BYTE*>(info.pDevMode)[sizeof(DEVMODEW) + 11], 0x5A);
  EXPECT_TRUE(Inside(reinterpret_cast<BYTE*>(info.pDevMode) + sizeof(DEVMODEW) + 11, buffer));
  ClosePrinter(h);
}

TEST_F(SpoolerTest, PrinterInfoLevels1To5CarryTheirFields) {
  // The locked printer shows that reading takes no administrator access, and it has no stored
  // device mode, which level 2 must report as null.
  HANDLE h = Open(TEXT("Locked Lumora"));
  std::vector<BYTE> buffer(1024);
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterW(h, 1, buffer.data(), 1024, &needed));
  PRINTER_INFO_1W one;
  std::memcpy(&one, buffer.data(), sizeof(one));
  EXPECT_EQ(SpoolerText(one.pName), TEXT("Locked Lumora"));
  // The description joins the name, the driver and the location with commas and no spaces.
  EXPECT_EQ(SpoolerText(one.pDescription), TEXT("Locked Lumora,ZQ Lumora M5530 PCL 6,Room 2.14"));

  ASSERT_TRUE(GetPrinterW(h, 2, buffer.data(), 1024, &needed));
  PRINTER_INFO_2W two;
  std::memcpy(&two, buffer.data(), sizeof(two));
  EXPECT_EQ(two.pDevMode, nullptr);  // nothing stored

  ASSERT_TRUE(GetPrinterW(h, 4, buffer.data(), 1024, &needed));
  PRINTER_INFO_4W four;
  std::memcpy(&four, buffer.data(), sizeof(four));
  EXPECT_EQ(SpoolerText(four.pPrinterName), TEXT("Locked Lumora"));
  EXPECT_TRUE(four.Attributes & PRINTER_ATTRIBUTE_SHARED);

  ASSERT_TRUE(GetPrinterW(h, 5, buffer.data(), 1024, &needed));
  PRINTER_INFO_5W five;
  std::memcpy(&five, buffer.data(), sizeof(five));
  EXPECT_EQ(SpoolerText(five.pPortName), TEXT("USB001"));
  EXPECT_TRUE(five.Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI);

  // The same buffer was enough for the other levels, so it is the level itself that is refused.
  EXPECT_FALSE(GetPrinterW(h, 3, buffer.data(), 1024, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  ClosePrinter(h);
}

TEST_F(SpoolerTest, OpenPrinterGrantsWhatThePrinterAllows) {
  // A request that contains the administer bit, alone or within full access, fails on the locked
  // printer, while plain use or no defaults opens it. Names ignore case but must match in full:
  // "Office" does not find "Office Lumora".
  struct Case {
    const WCHAR* name;
    ACCESS_MASK access;  // 0: no defaults
    DWORD error;         // 0: opens
  } const cases[] = {
      {TEXT("Locked Lumora"), PRINTER_ALL_ACCESS, ERROR_ACCESS_DENIED},
      {TEXT("Locked Lumora"), PRINTER_ACCESS_ADMINISTER, ERROR_ACCESS_DENIED},
      {TEXT("Locked Lumora"), 0, 0},
      {TEXT("Locked Lumora"), PRINTER_ACCESS_USE, 0},
      {TEXT("Office Lumora"), PRINTER_ALL_ACCESS, 0},
      {TEXT("OFFICE LUMORA"), 0, 0},
      {TEXT("Office"), 0, ERROR_INVALID_PRINTER_NAME},
      {TEXT(""), 0, ERROR_INVALID_PRINTER_NAME},
  };
  // Taken before the loop, so that a refused open or a close that leaves a handle behind shows up
  // in the comparison at the end.
  const std::size_t before = platform::testing::LiveHandleCount();
  for (const Case& c : cases) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, c.access};
    // A start value other than null makes the null expected after a failure prove that the call
    // cleared it.
    HANDLE h = reinterpret_cast<HANDLE>(1);
    const BOOL ok = OpenPrinterW(W(c.name), &h, c.access != 0 ? &defaults : nullptr);
    EXPECT_EQ(ok, c.error == 0);
    if (c.error != 0) {
      EXPECT_EQ(GetLastError(), c.error);
      EXPECT_EQ(h, nullptr);
    } else {
      EXPECT_TRUE(ClosePrinter(h));
    }
  }
  EXPECT_EQ(platform::testing::LiveHandleCount(), before);
  // A made-up handle value must come back as an error and not as a crash.
  EXPECT_FALSE(ClosePrinter(reinterpret_cast<HANDLE>(0x7FFF0)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(SpoolerTest, NamesMatchWithoutRegardToCaseInWideAndAnsiCalls) {
  // Replaces the world from SetUp with a single printer that has nothing but a name. The letter
  // outside ASCII shows that upper and lower case are matched beyond A to Z.
  platform::testing::SpoolerDescription world;
  platform::testing::SpoolerPrinter p;
  p.name = TEXT("B\u00fcro Lumora");
  world.printers.push_back(p);
  platform::testing::ConfigureSpooler(world);
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(W(TEXT("B\u00dcRO LUMORA")), &h, nullptr));
  ClosePrinter(h);
  // The ANSI name is read in the ANSI code page (Windows-1252: 0xFC is u-umlaut).
  char ansi[] = "b\xfcro lumora";
  // The hex escape in the array above ends at the r, which is not a hex digit. A following letter
  // from a to f would become part of the escape.
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterA(ansi, &h, &defaults));
  DWORD one = 1;
  EXPECT_EQ(SetPrinterDataW(h, W(TEXT("Permission")), REG_DWORD, reinterpret_cast<LPBYTE>(&one), 4),
            static_cast<DWORD>(ERROR_SUCCESS));  // the access asked for was granted
  ClosePrinter(h);
  // A plain u does not match the u-umlaut: case is ignored, accents are not.
  char other[] = "Buro Lumora";
  EXPECT_FALSE(OpenPrinterA(other, &h, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(SpoolerTest, HandlesOfAReplacedWorldGoStale) {
  HANDLE h = Open(TEXT("Office Lumora"));
  // Replaces the world while a handle is still open. Calls on the old handle then fail with
  // ERROR_INVALID_HANDLE, yet closing it still succeeds, so cleanup code that runs late does not
  // trip over it.
  platform::testing::ResetSpooler();
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(ClosePrinter(h));
}

TEST_F(SpoolerTest, PrinterDataRoundTripsByTypeAndReportsShortBuffers) {
  HANDLE h = Open(TEXT("Office Lumora"), PRINTER_ALL_ACCESS);
  // The zero in the middle would cut the value short if binary data were handled as text.
  BYTE binary[5] = {1, 2, 0, 4, 5};
  const WCHAR text[] = TEXT("kestui.dll");
  // The printer data calls return the error code itself, so these checks compare the result and do
  // not ask GetLastError.
  ASSERT_EQ(SetPrinterDataW(h, W(TEXT("PRNID")), REG_BINARY, binary, sizeof(binary)),
            static_cast<DWORD>(ERROR_SUCCESS));
  // The size is in bytes and includes the terminator: 10 characters and the null make 11, or 22
  // bytes.
  ASSERT_EQ(SetPrinterDataW(h, W(TEXT("SPLUserModePrinterDriver")), REG_SZ,
                            reinterpret_cast<LPBYTE>(const_cast<WCHAR*>(text)), sizeof(text)),
            static_cast<DWORD>(ERROR_SUCCESS));

  // The first row asks in lower case for a value stored in upper case, so value names ignore case
  // too.
  struct Case {
    const WCHAR* name;
    DWORD type;
    const void* bytes;
    DWORD size;
  } const cases[] = {{TEXT("prnid"), REG_BINARY, binary, sizeof(binary)},
                     {TEXT("SPLUserModePrinterDriver"), REG_SZ, text, sizeof(text)}};
  for (const Case& c : cases) {
    DWORD type = 0, needed = 0;
    // Two bytes are too few for either value (5 and 22 bytes), which leads to ERROR_MORE_DATA with
    // the full size and the type still reported.
    BYTE small[2] = {0xCC, 0xCC};
    EXPECT_EQ(GetPrinterDataW(h, W(c.name), &type, small, sizeof(small), &needed),
              static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(needed, c.size);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(small[0], 0xCC);  // a short read copies nothing

    // The buffer is larger than both values, so the reported size has to be that of the value and
    // not of the buffer.
    std::vector<BYTE> out(64, 0xCC);
    // Reset so that the check below shows the type coming from this second call.
    type = 0;
    ASSERT_EQ(GetPrinterDataW(h, W(c.name), &type, out.data(), 64, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(needed, c.size);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(std::memcmp(out.data(), c.bytes, c.size), 0);
  }

  // The plain calls work on the key "PrinterDriverData"; other keys stay apart.
  DWORD type = 0, needed = 0;
  BYTE out[16];
  // The same value is reachable through the extended call when the key is named, which shows that
  // both calls share one store.
  EXPECT_EQ(GetPrinterDataExW(h, TEXT("PrinterDriverData"), TEXT("PRNID"), &type, out, 16, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  BYTE one = 1;
  // Stored under another key, the value must stay invisible to the plain call and be found through
  // its own key.
  ASSERT_EQ(SetPrinterDataExW(h, TEXT("DsDriver"), TEXT("printDuplexSupported"), REG_BINARY, &one, 1),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GetPrinterDataW(h, W(TEXT("printDuplexSupported")), &type, out, 16, &needed),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  auto stored = platform::testing::StoredPrinterData(TEXT("Office Lumora"), TEXT("DsDriver"),
                                                     TEXT("printDuplexSupported"));
  // An ASSERT, because the next line reads through the optional.
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->bytes, std::vector<BYTE>{1});

  // A planned failure of the deletion keeps the value.
  platform::testing::FailNthCall("DeletePrinterDataW", 1);
  EXPECT_NE(DeletePrinterDataW(h, W(TEXT("PRNID"))), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(platform::testing::StoredPrinterData(TEXT("Office Lumora"), TEXT(""), TEXT("PRNID")));
  ASSERT_EQ(DeletePrinterDataW(h, W(TEXT("PRNID"))), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GetPrinterDataW(h, W(TEXT("PRNID")), &type, out, 16, &needed),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Deleting a value that is already gone is reported, not ignored.
  EXPECT_EQ(DeletePrinterDataW(h, W(TEXT("PRNID"))), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ClosePrinter(h);
}

TEST_F(SpoolerTest, WritingPrinterDataTakesAdministratorAccess) {
  HANDLE user = Open(TEXT("Office Lumora"));
  DWORD one = 1;
  EXPECT_EQ(SetPrinterDataW(user, W(TEXT("Permission")), REG_DWORD, reinterpret_cast<LPBYTE>(&one), 4),
            static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The value was not stored, yet the answer is about rights and not about a missing value, so
  // rights are checked before the lookup.
  EXPECT_EQ(DeletePrinterDataW(user, W(TEXT("Permission"))), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(platform::testing::StoredPrinterData(TEXT("Office Lumora"), TEXT(""), TEXT("Permission")));
  ClosePrinter(user);
}

TEST_F(SpoolerTest, NamesThePrinterLacksGoToThePortHook) {
  // Keeps its own copies of the texts, so the records stay valid after the hook has returned.
  struct Request {
    SpoolerText printer, port, name;
    DWORD size;
  };
  std::vector<Request> requests;
  const BYTE tray[8] = {2, 0, 0, 0, 7, 0, 0, 0};
  // Acts as the port's side: it notes each request, answers one name with 8 bytes and refuses the
  // others. It holds references to the local variables of the test, so it must not be called once
  // the test body has ended; TearDown removes it before another test runs.
  platform::testing::SetPrinterDataFromPortHook(
      [&](LPCWSTR printer, LPCWSTR port, LPCWSTR name, LPBYTE out, DWORD size, LPDWORD returned) -> BOOL {
        requests.push_back({printer, port, name, size});
        if (SpoolerText(name) != TEXT("LM_InputTray")) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return FALSE;
        }
        *returned = sizeof(tray);
        // The size has been written by now, so a caller with no buffer or a short one still learns
        // that 8 bytes are needed.
        if (size < sizeof(tray)) {
          SetLastError(ERROR_INSUFFICIENT_BUFFER);
          return FALSE;
        }
        // The hook may call back into the spooler: it runs without its lock.
        HANDLE again = nullptr;
        EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer), &again, nullptr));
        ClosePrinter(again);
        std::memcpy(out, tray, sizeof(tray));
        return TRUE;
      });
  HANDLE h = Open(TEXT("Office Lumora"));
  DWORD type = 0, needed = 0;
  // The hook's last error becomes the result of the call. A size query therefore ends in
  // ERROR_INSUFFICIENT_BUFFER here, whereas a stored value that does not fit gives
  // ERROR_MORE_DATA.
  EXPECT_EQ(GetPrinterDataW(h, W(TEXT("LM_InputTray")), &type, nullptr, 0, &needed),
            static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, sizeof(tray));
  BYTE out[8] = {};
  ASSERT_EQ(GetPrinterDataW(h, W(TEXT("LM_InputTray")), &type, out, sizeof(out), &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  // The hook has no parameter for a type, so the spooler reports its answers as binary.
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(std::memcmp(out, tray, sizeof(tray)), 0);
  EXPECT_EQ(GetPrinterDataW(h, W(TEXT("LM_Unknown")), &type, out, sizeof(out), &needed),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // The size query, the read and the unknown name make three requests. Entry 1 is the read, with
  // the caller's buffer size of 8 passed on.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].printer, TEXT("Office Lumora"));
  EXPECT_EQ(requests[1].port, TEXT("USB001"));
  EXPECT_EQ(requests[1].name, TEXT("LM_InputTray"));
  EXPECT_EQ(requests[1].size, 8u);

  // Values the printer stores never reach the port, and the extended call
  // never asks it.
  HANDLE admin = Open(TEXT("Office Lumora"), PRINTER_ALL_ACCESS);
  DWORD value = 9;
  // Written through the administrator's handle and read through the other one. The number of
  // requests must still be 3 after this.
  SetPrinterDataW(admin, W(TEXT("LM_Stored")), REG_DWORD, reinterpret_cast<LPBYTE>(&value), 4);
  EXPECT_EQ(GetPrinterDataW(h, W(TEXT("LM_Stored")), &type, out, sizeof(out), &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  // The hook could answer this name, so the "not found" shows that the extended call did not turn
  // to it.
  EXPECT_EQ(
      GetPrinterDataExW(h, TEXT("PrinterDriverData"), TEXT("LM_InputTray"), &type, out, sizeof(out), &needed),
      static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(requests.size(), 3u);
  ClosePrinter(admin);
  ClosePrinter(h);
}

TEST_F(SpoolerTest, EnumPrinterDataWalksThePlainKey) {
  HANDLE h = Open(TEXT("Office Lumora"), PRINTER_ALL_ACCESS);
  BYTE data[300] = {};
  SetPrinterDataW(h, W(TEXT("PrinterDataSize")), REG_DWORD, data, 4);
  SetPrinterDataW(h, W(TEXT("PrinterData1")), REG_BINARY, data, sizeof(data));
  // A value under another key, which must not appear in the walk.
  SetPrinterDataExW(h, TEXT("DsDriver"), TEXT("elsewhere"), REG_BINARY, data, 1);
  DWORD nameSize = 0, dataSize = 0, type = 0;
  // With both sizes 0 the call reports the longest name and the largest data in the key, which may
  // belong to different values. Here the name is "PrinterDataSize", 15 characters and a null or 32
  // bytes, and the 300 bytes are those of "PrinterData1".
  ASSERT_EQ(EnumPrinterDataW(h, 0, nullptr, 0, &nameSize, &type, nullptr, 0, &dataSize),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(nameSize, sizeof(TEXT("PrinterDataSize")));
  EXPECT_EQ(dataSize, sizeof(data));
  WCHAR name[32];
  BYTE out[300];
  // Index 1 is the value set second: the walk follows the order of storing and not the alphabet,
  // in which "PrinterData1" would come first.
  ASSERT_EQ(EnumPrinterDataW(h, 1, name, sizeof(name), &nameSize, &type, out, sizeof(out), &dataSize),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(SpoolerText(name), TEXT("PrinterData1"));
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  // Ten bytes cannot take the 300 of this value, so the walk reports a short buffer as the plain
  // read does.
  EXPECT_EQ(EnumPrinterDataW(h, 1, name, sizeof(name), &nameSize, &type, out, 10, &dataSize),
            static_cast<DWORD>(ERROR_MORE_DATA));
  // Two values occupy indexes 0 and 1, so index 2 ends the walk. The value under "DsDriver" was
  // not counted.
  EXPECT_EQ(EnumPrinterDataW(h, 2, name, sizeof(name), &nameSize, &type, out, sizeof(out), &dataSize),
            static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  ClosePrinter(h);
}

// Starts a document without an output file and returns its job id, or 0 when the spooler refuses.
// The reason is then in GetLastError.
DWORD StartRawJob(HANDLE h, const WCHAR* document) {
  DOC_INFO_1W doc{W(document), nullptr, W(TEXT("RAW"))};
  return StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
}

TEST_F(SpoolerTest, ARawJobKeepsEveryPieceInOrder) {
  HANDLE h = Open(TEXT("Office Lumora"));
  const DWORD id = StartRawJob(h, TEXT("Quarterly report"));
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(StartPagePrinter(h));
  std::vector<BYTE> data(3000000);
  // The first term repeats every 256 bytes and the second grows with each million, so the pieces
  // differ from one another. Byte 0 is 0, while byte 1000000 is 192 + 1 = 193. Swapped or repeated
  // pieces would therefore show in the comparison.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 7 + i / 1000000);
  for (int piece = 0; piece < 3; ++piece) {
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(h, data.data() + piece * 1000000, 1000000, &written));
    EXPECT_EQ(written, 1000000u);
  }
  ASSERT_TRUE(EndPagePrinter(h));
  ASSERT_TRUE(EndDocPrinter(h));

  const auto jobs = platform::testing::SpoolerJobs(TEXT("Office Lumora"));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].id, id);
  EXPECT_EQ(jobs[0].document, TEXT("Quarterly report"));
  EXPECT_EQ(jobs[0].datatype, TEXT("RAW"));
  // Each write stays a piece of its own, and Bytes() joins them in order.
  ASSERT_EQ(jobs[0].pieces.size(), 3u);
  EXPECT_EQ(jobs[0].pieces[1].size(), 1000000u);
  EXPECT_EQ(jobs[0].Bytes(), data);
  EXPECT_EQ(jobs[0].pages, 1u);
  EXPECT_TRUE(jobs[0].ended);
  EXPECT_FALSE(jobs[0].aborted);
  ClosePrinter(h);
}

TEST_F(SpoolerTest, InjectedWriteFaultsAreReportedAsTheyHappen) {
  HANDLE h = Open(TEXT("Office Lumora"));
  ASSERT_NE(StartRawJob(h, TEXT("faults")), 0u);
  BYTE data[512];
  std::memset(data, 0x42, sizeof(data));
  DWORD written = 0;

  // Cuts the second write from here on to 100 bytes. The call still returns TRUE, so the written
  // count is the one sign of the loss and callers have to compare it.
  platform::testing::ShortenNthWrite(2, 100);
  ASSERT_TRUE(WritePrinter(h, data, 512, &written));
  EXPECT_EQ(written, 512u);
  ASSERT_TRUE(WritePrinter(h, data, 512, &written));
  EXPECT_EQ(written, 100u);  // short, and said so

  // Counting begins anew with this plan, so 1 means the next write and not the first one of the
  // job.
  platform::testing::FailNthCall("WritePrinter", 1);
  EXPECT_FALSE(WritePrinter(h, data, 512, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(written, 0u);

  // 512 bytes from the full write, 100 from the short one and none from the failed one.
  EXPECT_EQ(platform::testing::SpoolerJobs()[0].Bytes().size(), 612u);
  ASSERT_TRUE(AbortPrinter(h));
  // The abort also closed the document on this handle, so a further write is treated as if none
  // had been started.
  EXPECT_FALSE(WritePrinter(h, data, 512, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
  const auto jobs = platform::testing::SpoolerJobs();
  // The aborted job stays in the test's view of the jobs, marked as aborted and without its data.
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].aborted);
  EXPECT_TRUE(jobs[0].pieces.empty()) << "an aborted job's bytes are gone with its spool file";
  ClosePrinter(h);
}

// The Linux path of a job's spool file.
std::string SpoolFileOf(DWORD jobId) {
  // The id is padded with zeros to five digits: job 7 has the file 00007.SPL.
  char name[64];
  std::snprintf(name, sizeof name, "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", static_cast<unsigned>(jobId));
  // Widening character by character is correct because the path is plain ASCII.
  std::basic_string<WCHAR> wide(name, name + std::strlen(name));
  return platform::testing::LinuxPathOf(wide.c_str());
}

// Opens at the end so that the position gives the size, then goes back to read the whole file. A
// missing file gives an empty result, the same as an empty file, so callers should compare with
// data that is not empty.
std::vector<BYTE> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<BYTE> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

TEST_F(SpoolerTest, AJobWaitsInItsSpoolFileUntilItIsDoneOrDeleted) {
  // The place on the Linux side where the output file C:\job.prn appears.
  const std::string out = platform::testing::FileSystemRoot() + "/job.prn";
  // The same job runs through five endings. The table says for each one whether the spool file is
  // still there after the handle is closed.
  enum class End { KeptOnItsPort, PrintedToAFile, Deleted, Aborted, WorldReplaced };
  const struct {
    const char* name;
    End end;
    bool fileStays;
  } cases[] = {
      {"a job its port keeps", End::KeptOnItsPort, true},
      {"a job printed to a file", End::PrintedToAFile, false},
      {"a job deleted while it runs", End::Deleted, false},
      {"an aborted job", End::Aborted, false},
      {"a job of a replaced world", End::WorldReplaced, false},
  };
  for (const auto& c : cases) {
    // Starts the round afresh, so that jobs from earlier rounds are not counted.
    SetUp();
    HANDLE h = Open(TEXT("Office Lumora"));
    // A document with an output file goes to that file, and one without goes to the printer's
    // port.
    DOC_INFO_1W doc{W(TEXT("spooled")), c.end == End::PrintedToAFile ? W(TEXT("C:\\job.prn")) : nullptr,
                    W(TEXT("RAW"))};
    const DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(id, 0u) << c.name;
    const std::string spool = SpoolFileOf(id);
    struct stat st {};
    ASSERT_EQ(stat(spool.c_str(), &st), 0) << c.name << ": made at the start of the document";
    // Pieces on both sides of the read window, one of them empty.
    std::vector<BYTE> data(1200000);
    // The first term repeats every 256 bytes, and the second changes after each block of 65536. A
    // block that was read twice or left out would go unnoticed without it.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 13 + i / 65536);
    // Neighbouring cuts bound one piece, so the four pieces have 100, 0, 1149900 and 50000 bytes.
    const std::size_t cuts[] = {0, 100, 100, 1150000, data.size()};
    for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
      DWORD written = 0;
      ASSERT_TRUE(WritePrinter(h, data.data() + cuts[i], static_cast<DWORD>(cuts[i + 1] - cuts[i]), &written));
    }
    // Read while the document is still open, so each write must have reached the file by the time
    // its call returned.
    EXPECT_EQ(FileBytes(spool), data) << c.name << ": the spool file holds what was written";
    if (c.end == End::Deleted) {
      // Deletes the job through a second handle while the first is still writing. Ending the
      // document on the first handle is still expected to succeed afterwards.
      HANDLE other = Open(TEXT("Office Lumora"));
      ASSERT_TRUE(SetJobW(other, id, 0, nullptr, JOB_CONTROL_DELETE));
      ClosePrinter(other);
    }
    // An abort ends the document itself and so takes the place of EndDocPrinter.
    if (c.end == End::Aborted) {
      ASSERT_TRUE(AbortPrinter(h));
    } else {
      EXPECT_TRUE(EndDocPrinter(h)) << c.name;
    }
    // The world goes while the handle is still open, so the close that follows works on a stale
    // handle.
    if (c.end == End::WorldReplaced) platform::testing::ResetSpooler();
    ClosePrinter(h);
    // Checked after the close, so that every ending has had its chance to remove the file.
    EXPECT_EQ(stat(spool.c_str(), &st) == 0, c.fileStays) << c.name;
    if (c.end == End::PrintedToAFile) {
      EXPECT_EQ(FileBytes(out), data) << c.name;
    }
    if (c.fileStays) {
      const auto jobs = platform::testing::SpoolerJobs(TEXT("Office Lumora"));
      ASSERT_EQ(jobs.size(), 1u) << c.name;
      ASSERT_EQ(jobs[0].pieces.size(), 4u) << c.name;
      EXPECT_TRUE(jobs[0].pieces[1].empty()) << c.name;
      EXPECT_EQ(jobs[0].pieces[2].size(), 1149900u) << c.name;
      EXPECT_EQ(jobs[0].Bytes(), data) << c.name;
    }
  }
}

TEST_F(SpoolerTest, ASpoolFileThatCannotTakeAPieceFailsThatWriteAndLosesNothingBefore) {
  // One injected failure, and one real one: the file size limit cuts a piece
  // in the middle.
  for (const bool real : {false, true}) {
    SetUp();
    HANDLE h = Open(TEXT("Office Lumora"));
    ASSERT_NE(StartRawJob(h, TEXT("full")), 0u);
    std::vector<BYTE> data(3000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 31 + 7);
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(h, data.data(), 1000, &written));
    rlimit saved{};
    void (*savedSignal)(int) = SIG_DFL;
    if (real) {
      ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
      // A write beyond the file size limit raises SIGXFSZ, which ends the process by default. With
      // the signal ignored the write fails with an error instead, which is what the spooler has to
      // handle.
      savedSignal = signal(SIGXFSZ, SIG_IGN);
      rlimit small = saved;
      // The file already holds 1000 bytes, so the next 1000 get halfway, 500 bytes, before the
      // limit stops them. Those must be taken back. Only the soft limit is lowered, which allows
      // it to be raised again without special rights.
      small.rlim_cur = 1500;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    } else {
      // Names a failure point below WritePrinter, in the writing of the spool file, so the call
      // itself begins normally.
      platform::testing::FailNthCall("SpoolFileWrite", 1);
    }
    // An odd start value, so that the 0 expected below must come from the failing call.
    written = 1234;
    EXPECT_FALSE(WritePrinter(h, data.data() + 1000, 1000, &written)) << real;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL)) << real;
    EXPECT_EQ(written, 0u) << real;
    if (real) {
      // The limit applies to the whole process, so it is restored before more is written. The
      // checks since it was lowered are EXPECTs, which do not leave the test early with the limit
      // still in place.
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
      signal(SIGXFSZ, savedSignal);
    }
    EXPECT_EQ(platform::testing::SpoolerJobs()[0].Bytes(), std::vector<BYTE>(data.begin(), data.begin() + 1000))
        << real << ": the refused piece left nothing behind";
    // The same piece, offered again once there is room, goes on after the first.
    ASSERT_TRUE(WritePrinter(h, data.data() + 1000, 2000, &written)) << real;
    EXPECT_EQ(written, 2000u);
    ASSERT_TRUE(EndDocPrinter(h));
    const auto jobs = platform::testing::SpoolerJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].pieces.size(), 2u) << real;
    EXPECT_EQ(jobs[0].Bytes(), data) << real;
    ClosePrinter(h);
  }
}

TEST_F(SpoolerTest, InjectedPageAndDocumentEndFaultsLeaveTheJobToTheHandlesClose) {
  HANDLE h = Open(TEXT("Office Lumora"));
  ASSERT_NE(StartRawJob(h, TEXT("ends")), 0u);
  ASSERT_TRUE(StartPagePrinter(h));
  // Fails one call. The page stays open, which the second EndPagePrinter proves by succeeding.
  platform::testing::FailNthCall("EndPagePrinter", 1);
  EXPECT_FALSE(EndPagePrinter(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  ASSERT_TRUE(EndPagePrinter(h));
  platform::testing::FailNthCall("EndDocPrinter", 1);
  EXPECT_FALSE(EndDocPrinter(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_FALSE(platform::testing::SpoolerJobs()[0].ended) << "a failed end leaves the job running";
  // The close ends it without counting as a second EndDocPrinter call.
  platform::testing::FailNthCall("EndDocPrinter", 1);
  ASSERT_TRUE(ClosePrinter(h));
  EXPECT_TRUE(platform::testing::SpoolerJobs()[0].ended);
  HANDLE other = Open(TEXT("Office Lumora"));
  ASSERT_NE(StartRawJob(other, TEXT("next")), 0u);
  EXPECT_FALSE(EndDocPrinter(other)) << "the planned failure was still waiting";
  // Drops whatever is still planned, so that the last close runs undisturbed.
  platform::testing::ClearFailures();
  ClosePrinter(other);
}

TEST_F(SpoolerTest, JobsCanBePausedAndDeletedWhileTheyRun) {
  // One handle writes and the other controls the job, as a separate program would.
  HANDLE writer = Open(TEXT("Office Lumora"));
  HANDLE monitor = Open(TEXT("Office Lumora"));
  const DWORD first = StartRawJob(writer, TEXT("first"));
  BYTE byte = 1;
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(writer, &byte, 1, &written));

  ASSERT_TRUE(SetJobW(monitor, first, 0, nullptr, JOB_CONTROL_PAUSE));
  DWORD needed = 0;
  ASSERT_FALSE(GetJobW(monitor, first, 1, nullptr, 0, &needed));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetJobW(monitor, first, 1, buffer.data(), needed, &needed));
  JOB_INFO_1W info;
  std::memcpy(&info, buffer.data(), sizeof(info));
  // Both bits have to be set: pausing is added to the spooling state and does not replace it.
  EXPECT_EQ(info.Status & (JOB_STATUS_PAUSED | JOB_STATUS_SPOOLING),
            static_cast<DWORD>(JOB_STATUS_PAUSED | JOB_STATUS_SPOOLING));
  EXPECT_EQ(SpoolerText(info.pDocument), TEXT("first"));
  EXPECT_EQ(SpoolerText(info.pDatatype), TEXT("RAW"));
  // Positions count from 1, so this is the head of the queue.
  EXPECT_EQ(info.Position, 1u);
  EXPECT_TRUE(WritePrinter(writer, &byte, 1, &written));  // a paused job still spools

  ASSERT_TRUE(SetJobW(monitor, first, 0, nullptr, JOB_CONTROL_DELETE));
  // The writer learns of the deletion at its next write, by an error of its own. It still has to
  // end the document, and that call succeeds.
  EXPECT_FALSE(WritePrinter(writer, &byte, 1, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  ASSERT_TRUE(EndDocPrinter(writer));
  // Once its writer lets go, a deleted job leaves the queue.
  EXPECT_FALSE(GetJobW(monitor, first, 1, buffer.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  const DWORD second = StartRawJob(writer, TEXT("second"));
  // This control code is recorded as a count on the job, which is read back below. It does not
  // remove the job from the queue.
  ASSERT_TRUE(SetJobW(monitor, second, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED));
  ASSERT_TRUE(EndDocPrinter(writer));
  DWORD count = 0;
  // Asks for up to 10 jobs from position 0. One comes back, since the first job has left the
  // queue.
  ASSERT_FALSE(EnumJobsW(monitor, 0, 10, 2, nullptr, 0, &needed, &count));
  buffer.assign(needed, 0);
  ASSERT_TRUE(EnumJobsW(monitor, 0, 10, 2, buffer.data(), needed, &needed, &count));
  ASSERT_EQ(count, 1u);
  JOB_INFO_2W two;
  std::memcpy(&two, buffer.data(), sizeof(two));
  EXPECT_EQ(two.JobId, second);
  EXPECT_EQ(SpoolerText(two.pDriverName), TEXT("ZQ Lumora M5530 PCL 6"));
  // Ending the document clears the spooling bit, in contrast to the paused job above.
  EXPECT_EQ(two.Status & JOB_STATUS_SPOOLING, 0u);
  EXPECT_EQ(platform::testing::SpoolerJobs().back().lastPageEjected, 1u);
  ClosePrinter(writer);
  ClosePrinter(monitor);
}

TEST_F(SpoolerTest, SetPortTakesLevelThreeOnKnownPortsAndKeepsEachCall) {
  // A writable array, because the structure holds a non-const pointer to the text.
  WCHAR status[] = u"Toner low";
  // The first call has no text and the second has one. The record must tell a missing text from a
  // given one.
  PORT_INFO_3W info{PORT_STATUS_PAPER_JAM, nullptr, PORT_STATUS_TYPE_ERROR};
  ASSERT_TRUE(SetPortW(nullptr, W(TEXT("usb001")), 3, reinterpret_cast<LPBYTE>(&info)));
  info = PORT_INFO_3W{PORT_STATUS_TONER_LOW, status, PORT_STATUS_TYPE_WARNING};
  ASSERT_TRUE(SetPortW(W(TEXT("\\\\KESTHOST")), W(TEXT("LPT1:")), 3, reinterpret_cast<LPBYTE>(&info)));
  // Each row changes one thing about a call that would be accepted: the port, the level, the
  // missing structure or the server name. A null server and \\KESTHOST were accepted above, while
  // \\OTHER is not.
  struct Refused {
    LPWSTR server;
    const WCHAR* port;
    DWORD level;
    bool withInfo;
    DWORD error;
  } refused[] = {
      {nullptr, TEXT("USB002"), 3, true, ERROR_UNKNOWN_PORT},
      {nullptr, TEXT("USB001"), 1, true, ERROR_INVALID_LEVEL},
      {nullptr, TEXT("USB001"), 2, true, ERROR_INVALID_LEVEL},
      {nullptr, TEXT("USB001"), 3, false, ERROR_INVALID_PARAMETER},
      {W(TEXT("\\\\OTHER")), TEXT("USB001"), 3, true, ERROR_INVALID_NAME},
  };
  for (const Refused& r : refused) {
    SetLastError(0);
    EXPECT_FALSE(
        SetPortW(r.server, W(r.port), r.level, r.withInfo ? reinterpret_cast<LPBYTE>(&info) : nullptr));
    // Subtracting the array's start gives the row number for the message.
    EXPECT_EQ(GetLastError(), r.error) << "row " << (&r - refused);
  }
  const auto calls = platform::testing::SetPortCalls();
  // Just the two accepted calls are recorded. The first was made as "usb001" and is listed under
  // the port's configured spelling.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].port, TEXT("USB001"));
  EXPECT_EQ(calls[0].status, static_cast<DWORD>(PORT_STATUS_PAPER_JAM));
  EXPECT_EQ(calls[0].severity, static_cast<DWORD>(PORT_STATUS_TYPE_ERROR));
  EXPECT_FALSE(calls[0].text.has_value());
  EXPECT_EQ(calls[1].port, TEXT("LPT1:"));
  EXPECT_EQ(calls[1].text, SpoolerText(TEXT("Toner low")));
  EXPECT_EQ(calls[1].severity, static_cast<DWORD>(PORT_STATUS_TYPE_WARNING));
  // Installing a description of the current world brings back the same printers but starts with an
  // empty list of calls.
  platform::testing::ConfigureSpooler(platform::testing::DescribeSpooler());
  EXPECT_TRUE(platform::testing::SetPortCalls().empty());
}

TEST_F(SpoolerTest, AnInjectedGetJobFailureIsReportedAsMemoryShortage) {
  HANDLE writer = Open(TEXT("Office Lumora"));
  const DWORD job = StartRawJob(writer, TEXT("doc"));
  // The size query is the first call and keeps its normal answer. The filling call is the second
  // and fails, and repeating it succeeds with the same buffer.
  platform::testing::FailNthCall("GetJobW", 2);
  DWORD needed = 0;
  EXPECT_FALSE(GetJobW(writer, job, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  EXPECT_FALSE(GetJobW(writer, job, 1, buffer.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_TRUE(GetJobW(writer, job, 1, buffer.data(), needed, &needed));
  EndDocPrinter(writer);
  ClosePrinter(writer);
}

TEST_F(SpoolerTest, DocumentsFollowTheSpoolerOrder) {
  HANDLE h = Open(TEXT("Office Lumora"));
  BYTE byte = 0;
  DWORD written = 0;
  // Writing or ending without a started document is refused, so the order of start, write and end
  // is enforced on each handle.
  EXPECT_FALSE(WritePrinter(h, &byte, 1, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
  EXPECT_FALSE(EndDocPrinter(h));
  // The variable is called emf, but the data type asked for is PostScript, which is refused.
  // StartDocPrinterW reports failure by returning 0.
  DOC_INFO_1W emf{W(TEXT("x")), nullptr, W(TEXT("PostScript"))};
  EXPECT_EQ(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&emf)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATATYPE));
  DOC_INFO_1W plain{W(TEXT("saved.prn")), nullptr, nullptr};  // no data type: the printer's
  ASSERT_NE(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&plain)), 0u);
  // A handle carries one document at a time. The refusal leaves the open document as it is.
  EXPECT_EQ(StartRawJob(h, TEXT("again")), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
  // Closing the handle ends the document it left open.
  ASSERT_TRUE(ClosePrinter(h));
  const auto jobs = platform::testing::SpoolerJobs();
  // The two refused starts left no job behind.
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].datatype, TEXT("RAW"));
  EXPECT_TRUE(jobs[0].ended);
}

TEST_F(SpoolerTest, DriverInformationNamesFilesInTheDriverDirectory) {
  HANDLE h = Open(TEXT("Office Lumora"));
  DWORD needed = 0;
  ASSERT_FALSE(GetPrinterDriverW(h, nullptr, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 3, buffer.data(), needed, &needed));
  DRIVER_INFO_3W info;
  std::memcpy(&info, buffer.data(), sizeof(info));
  // SetUp gave bare file names, and the spooler puts this folder in front of each. The language
  // monitor is a name and not a file, so it comes back unchanged.
  const SpoolerText dir = TEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\");
  EXPECT_EQ(SpoolerText(info.pDataFile), dir + TEXT("ZQM5530.DDD"));
  EXPECT_EQ(SpoolerText(info.pConfigFile), dir + TEXT("kestui.dll"));
  EXPECT_EQ(SpoolerText(info.pDriverPath), dir + TEXT("kestgr.dll"));
  EXPECT_EQ(SpoolerText(info.pHelpFile), dir + TEXT("kestui.chm"));
  EXPECT_EQ(SpoolerText(info.pMonitorName), TEXT("Tallyview Language Monitor"));
  // The dependent files: each with its terminator, one more at the end.
  const WCHAR* dep = info.pDependentFiles;
  EXPECT_EQ(SpoolerText(dep), dir + TEXT("kestdm.dll"));
  // The length leaves out the terminator, so one more step reaches the next name or the final
  // null.
  dep += std::char_traits<WCHAR>::length(dep) + 1;
  EXPECT_EQ(SpoolerText(dep), dir + TEXT("kestres.xrs"));
  dep += std::char_traits<WCHAR>::length(dep) + 1;
  EXPECT_EQ(*dep, 0);
  EXPECT_TRUE(Inside(dep, buffer));

  // Level 2 has fewer members than level 3, so the buffer sized for level 3 is enough.
  ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 2, buffer.data(), needed, &needed));
  DRIVER_INFO_2W two;
  std::memcpy(&two, buffer.data(), sizeof(two));
  EXPECT_EQ(SpoolerText(two.pName), TEXT("ZQ Lumora M5530 PCL 6"));
  EXPECT_EQ(SpoolerText(two.pEnvironment), TEXT("Windows x64"));
  EXPECT_EQ(two.cVersion, 3u);
  // The driver exists for x64 alone. Another environment gives an error about the driver, not
  // about the buffer.
  EXPECT_FALSE(GetPrinterDriverW(h, W(TEXT("Windows NT x86")), 2, buffer.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));

  // Room for 8 characters is too little for the path. The size passed is in bytes, so it is 16.
  WCHAR directory[8];
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory),
                                          sizeof(directory), &needed));
  EXPECT_EQ(needed, dir.size() * sizeof(WCHAR));  // the folder without its last backslash, terminated
  std::vector<WCHAR> full(needed / sizeof(WCHAR));
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(full.data()), needed,
                                         &needed));
  EXPECT_EQ(SpoolerText(full.data()) + TEXT("\\"), dir);
  ClosePrinter(h);
}

TEST_F(SpoolerTest, EnumerationsSeparateLocalPrintersFromConnections) {
  // The expected names stand in the order in which SetUp added the printers. The remote one
  // belongs to the connections because of its attributes.
  struct Case {
    DWORD flags;
    std::vector<SpoolerText> names;
  } const cases[] = {
      {PRINTER_ENUM_LOCAL, {TEXT("Office Lumora"), TEXT("Locked Lumora")}},
      {PRINTER_ENUM_CONNECTIONS, {TEXT("\\\\server\\Remote Lumora")}},
      {PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS,
       {TEXT("Office Lumora"), TEXT("Locked Lumora"), TEXT("\\\\server\\Remote Lumora")}},
  };
  for (const Case& c : cases) {
    DWORD needed = 0, count = 0;
    // The result is not looked at, since this call is made just to learn the size. The next one
    // must succeed.
    EnumPrintersW(c.flags, nullptr, 5, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumPrintersW(c.flags, nullptr, 5, buffer.data(), needed, &needed, &count));
    ASSERT_EQ(count, c.names.size());
    for (DWORD i = 0; i < count; ++i) {
      PRINTER_INFO_5W info;
      // The records lie back to back at the start of the buffer, so entry i begins at i times the
      // record size.
      std::memcpy(&info, buffer.data() + i * sizeof(info), sizeof(info));
      EXPECT_EQ(SpoolerText(info.pPrinterName), c.names[i]);
    }
  }

  DWORD needed = 0, count = 0;
  ASSERT_FALSE(EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &count));
  ASSERT_EQ(count, 2u);
  PORT_INFO_2W port;
  std::memcpy(&port, buffer.data(), sizeof(port));
  EXPECT_EQ(SpoolerText(port.pPortName), TEXT("USB001"));
  EXPECT_EQ(SpoolerText(port.pMonitorName), TEXT("USB Monitor"));
  EXPECT_EQ(port.fPortType, static_cast<DWORD>(PORT_TYPE_WRITE | PORT_TYPE_READ));
}

// Holds what the fake driver function was last given. It is a global because that function is
// reached through a plain pointer and cannot carry state of its own.
struct DocumentPropertiesCall {
  HANDLE printer;
  SpoolerText device;
  DWORD mode;
  int calls = 0;
} g_uiCall;

// Stands in for the driver's own function: it notes its arguments and returns 1568. The spooler's
// own answer would be sizeof(DEVMODEW) + 12, so the number tells which side replied.
LONG WINAPI FakeDrvDocumentProperties(HWND, HANDLE printer, LPWSTR device, PDEVMODEW, PDEVMODEW, DWORD mode) {
  g_uiCall.printer = printer;
  g_uiCall.device = device != nullptr ? device : TEXT("");
  g_uiCall.mode = mode;
  ++g_uiCall.calls;
  return 1568;
}

TEST_F(SpoolerTest, DocumentPropertiesGoesToTheUserInterfaceDriver) {
  HANDLE h = Open(TEXT("Office Lumora"));
  // A driver library without the device-mode entry points: the spooler
  // answers from the stored device mode. (The real kestui.dll would be found
  // in the driver folder and answer itself.)
  platform::testing::ClearFakeModules();
  platform::testing::RegisterFakeModule(u"kestui.dll", platform::testing::FakeModule{});
  // Mode 0 with no buffers asks for the size, which includes the private part.
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, W(TEXT("Office Lumora")), nullptr, nullptr, 0),
            static_cast<LONG>(sizeof(DEVMODEW) + 12));
  std::vector<BYTE> out(sizeof(DEVMODEW) + 12);
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, W(TEXT("Office Lumora")), reinterpret_cast<PDEVMODEW>(out.data()),
                                nullptr, DM_OUT_BUFFER),
            IDOK);
  // A marker byte from the private part shows that more than the public structure was copied.
  EXPECT_EQ(out[sizeof(DEVMODEW) + 3], 0x5A);

  platform::testing::FakeModule ui;
  // The detour through void (*)() avoids GCC's warning about casts between different function
  // types, which accepts that type as a match for any other.
  ui.exports["DrvDocumentProperties"] =
      reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FakeDrvDocumentProperties));
  // Registering the same name again replaces the library that had no entry points.
  platform::testing::RegisterFakeModule(u"kestui.dll", ui);
  g_uiCall = {};
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, W(TEXT("Office Lumora")), nullptr, nullptr, 0), 1568);
  EXPECT_EQ(g_uiCall.calls, 1);
  EXPECT_EQ(g_uiCall.printer, h);
  EXPECT_EQ(g_uiCall.device, TEXT("Office Lumora"));
  // Without a handle the printer is opened by name for the call and closed again.
  const std::size_t handles = platform::testing::LiveHandleCount();
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, W(TEXT("Office Lumora")), nullptr, nullptr, 0), 1568);
  EXPECT_EQ(g_uiCall.calls, 2);
  // The driver was given a handle opened for this call, not the one the test holds. The unchanged
  // handle count below shows that it was closed.
  EXPECT_NE(g_uiCall.printer, h);
  EXPECT_EQ(platform::testing::LiveHandleCount(), handles);
  // The driver library is released after each call, so no use of it remains.
  EXPECT_EQ(platform::testing::ModuleUseCount(u"kestui.dll"), 0u);
  platform::testing::ClearFakeModules();
  // An unknown printer gives -1, a value that cannot be mistaken for a size or a button code such
  // as IDOK.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, W(TEXT("Nowhere")), nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  ClosePrinter(h);
}

TEST_F(SpoolerTest, ADescribedWorldComesBackAsItWasLeft) {
  // Both changes below need administrator access; reading them back later does not.
  HANDLE h = Open(TEXT("Office Lumora"), PRINTER_ALL_ACCESS);
  BYTE id[16] = {9, 8, 7};
  ASSERT_EQ(SetPrinterDataW(h, W(TEXT("PRNID")), REG_BINARY, id, sizeof(id)),
            static_cast<DWORD>(ERROR_SUCCESS));
  // An A4 sheet with a 4 mm margin: the right edge is 210000 - 4000 = 206000.
  FORM_INFO_1W slot{FORM_PRINTER, W(TEXT("Custom Paper 2")), SIZEL{210000, 297000},
                    RECTL{4000, 4000, 206000, 293000}};
  ASSERT_TRUE(AddFormW(h, 1, reinterpret_cast<LPBYTE>(&slot)));
  ClosePrinter(h);

  // The description is taken after the changes. The world is then emptied before it is installed
  // again, so what is read below can come from the description alone.
  const platform::testing::SpoolerDescription saved = platform::testing::DescribeSpooler();
  platform::testing::ResetSpooler();
  platform::testing::ConfigureSpooler(saved);

  h = Open(TEXT("Office Lumora"));
  DWORD type = 0, needed = 0;
  BYTE out[16] = {};
  ASSERT_EQ(GetPrinterDataW(h, W(TEXT("PRNID")), &type, out, sizeof(out), &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(std::memcmp(out, id, sizeof(id)), 0);
  std::vector<BYTE> buffer(256);
  ASSERT_TRUE(GetFormW(h, W(TEXT("Custom Paper 2")), 1, buffer.data(), 256, &needed));
  FORM_INFO_1W form;
  std::memcpy(&form, buffer.data(), sizeof(form));
  EXPECT_EQ(form.ImageableArea.right, 206000);
  EXPECT_EQ(form.Flags, static_cast<DWORD>(FORM_PRINTER));
  ClosePrinter(h);
}

// The driver name a printer's key holds under HKLM, or "-" when there is none.
SpoolerText RegisteredDriver(const WCHAR* keyName) {
  const SpoolerText path = SpoolerText(TEXT("System\\CurrentControlSet\\Control\\Print\\Printers\\")) + keyName;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return TEXT("-");
  WCHAR value[256] = {};
  // Keeps back room for one character. A string in the registry may lack its terminator, and the
  // zeroed array then supplies it.
  DWORD type = 0, size = sizeof(value) - sizeof(WCHAR);
  const LSTATUS read =
      RegQueryValueExW(key, TEXT("Printer Driver"), nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
  // Closed before the result is examined, so both ways out leave no key open.
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || type != REG_SZ) return TEXT("-");
  return value;
}

// Tells a key without a driver name from a key that is missing; RegisteredDriver gives "-" for
// both.
bool PrinterKeyExists(const WCHAR* keyName) {
  const SpoolerText path = SpoolerText(TEXT("System\\CurrentControlSet\\Control\\Print\\Printers\\")) + keyName;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

TEST_F(SpoolerTest, EachPrinterKeepsItsDriverNameUnderTheRegistrysPrintersKey) {
  EXPECT_EQ(RegisteredDriver(TEXT("Office Lumora")), TEXT("ZQ Lumora M5530 PCL 6"));
  // A backslash separates levels in a registry path, so a connection's key has commas in their
  // place: \\server\Remote Lumora becomes ,,server,Remote Lumora.
  EXPECT_EQ(RegisteredDriver(TEXT(",,server,Remote Lumora")), TEXT("ZQ Lumora M5530 PCL 6"));
  PRINTER_INFO_2W info{};
  info.pPrinterName = W(TEXT("Added Lumora"));
  info.pPortName = W(TEXT("LPT1:"));
  info.pDriverName = W(TEXT("ZQ Lumora M5530 PCL 6"));
  // Adding a printer returns an open handle, which the caller has to close. The key with the
  // driver name must exist as soon as the call returns.
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(added, nullptr) << GetLastError();
  EXPECT_EQ(RegisteredDriver(TEXT("Added Lumora")), TEXT("ZQ Lumora M5530 PCL 6"));
  ClosePrinter(added);
  // A deleted printer takes its key with it.
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE deleting = nullptr;
  ASSERT_TRUE(OpenPrinterW(W(TEXT("Added Lumora")), &deleting, &admin)) << GetLastError();
  ASSERT_TRUE(DeletePrinter(deleting)) << GetLastError();
  ClosePrinter(deleting);
  // Looks for the key itself, because a key left empty would also read as "-".
  EXPECT_FALSE(PrinterKeyExists(TEXT("Added Lumora")));

  // What others keep beside the spooler's values stays when the world goes.
  ASSERT_TRUE(platform::testing::SeedRegistry(
      "[HKLM\\System\\CurrentControlSet\\Control\\Print\\Printers\\Office Lumora]\n\"Extra\"=dword:1\n"
      "[HKLM\\System\\CurrentControlSet\\Control\\Print\\Printers\\Seeded]\n\"Printer Driver\"=sz:Other\n"));
  // The office key loses its driver value but stays because of "Extra", while the remote printer's
  // key held nothing else and goes. "Seeded" was not one of the spooler's printers, so even its
  // "Printer Driver" value is left alone.
  platform::testing::ResetSpooler();
  EXPECT_EQ(RegisteredDriver(TEXT("Office Lumora")), TEXT("-"));
  EXPECT_TRUE(PrinterKeyExists(TEXT("Office Lumora")));
  EXPECT_FALSE(PrinterKeyExists(TEXT(",,server,Remote Lumora")));
  EXPECT_FALSE(PrinterKeyExists(TEXT("Added Lumora")));
  EXPECT_EQ(RegisteredDriver(TEXT("Seeded")), TEXT("Other"));
  // The reset leaves these two keys on purpose, so the test removes them itself to keep them from
  // later tests.
  for (const WCHAR* key : {TEXT("Office Lumora"), TEXT("Seeded")}) {
    const SpoolerText path = SpoolerText(TEXT("System\\CurrentControlSet\\Control\\Print\\Printers\\")) + key;
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str()), ERROR_SUCCESS);
  }
}

}  // namespace
