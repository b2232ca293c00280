// The device-mode exports and the colour profile: DrvConvertDevMode's size
// protocol and modes, DevQueryPrintEx's check and DrvQueryColorProfile.
#include <gtest/gtest.h>

#include <cstring>

#include "devmode/devmode.h"
#include "item_table.h"
#include "le_bytes.h"
#include "ui_entry_env.h"

namespace ui_entry_test {
namespace {

using DrvConvertDevModeFn = BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);
using DevQueryPrintExFn = BOOL(WINAPI*)(PDEVQUERYPRINT_INFO);
using DrvQueryColorProfileFn = BOOL(WINAPI*)(HANDLE, PDEVMODEW, ULONG, VOID*, ULONG*, ULONG*);

// A foreign device mode: the public part of another driver, with its size.
std::vector<BYTE> ForeignDevMode(WORD size = 220, WORD extra = 0) {
  // Zero-filled, so that fields not written below read as 0.
  std::vector<BYTE> devmode(size + extra, 0);
  const WCHAR name[] = TEXT("Other Printer");
  std::memcpy(devmode.data(), name, sizeof name);
  LE_WriteWord(devmode.data() + offsetof(DEVMODEW, dmSpecVersion), 0x0401);
  LE_WriteWord(devmode.data() + offsetof(DEVMODEW, dmSize), size);
  LE_WriteWord(devmode.data() + offsetof(DEVMODEW, dmDriverExtra), extra);
  // dmPaperSize ends at byte 80. A device mode of 72 bytes ends right after dmDriverExtra, so the
  // writes below would run past the vector.
  if (size < offsetof(DEVMODEW, dmPaperSize) + 2) return devmode;
  LE_WriteDword(devmode.data() + offsetof(DEVMODEW, dmFields), DM_ORIENTATION | DM_PAPERSIZE);
  LE_WriteWord(devmode.data() + offsetof(DEVMODEW, dmOrientation), DMORIENT_LANDSCAPE);
  LE_WriteWord(devmode.data() + offsetof(DEVMODEW, dmPaperSize), DMPAPER_A4);
  return devmode;
}

// Looks the exports up by name and calls them through function pointers, as a spooler or an
// application would. SetUp starts from the plain variant's world; a test that needs another
// database calls World again.
class DevmodeExports : public UiEntryEnv {
 protected:
  void SetUp() override {
    UiEntryEnv::SetUp();
    World(kPlainVariant);
  }
  DrvConvertDevModeFn Convert() { return Fn<DrvConvertDevModeFn>("DrvConvertDevMode"); }
};

// One call of DrvConvertDevMode and its expected outcome. The two flags say whether the name and
// the size pointer are passed or replaced by null.
struct ConvertCase {
  const char* name;
  bool withName;
  bool withSize;
  LONG size;
  DWORD mode;
  BOOL answer;
  DWORD error;       // ERROR_SUCCESS: not checked
  LONG sizeAfter;    // -1: not checked
};

TEST_F(DevmodeExports, ConvertFollowsTheSizeProtocolAndItsModes) {
  // 1568 is the driver's full size, 220 public bytes and 1348 private ones. Too little room gets
  // this number back with an error, whatever the mode; more room, such as 4000, is corrected down
  // to it.
  const ConvertCase cases[] = {
      {"too small", true, true, 100, CDM_CONVERT, FALSE, ERROR_INSUFFICIENT_BUFFER, 1568},
      {"no room at all", true, true, 0, CDM_DRIVER_DEFAULT, FALSE, ERROR_INSUFFICIENT_BUFFER, 1568},
      {"no printer name", false, true, 1568, CDM_CONVERT, FALSE, ERROR_INVALID_PARAMETER, -1},
      {"no size", true, false, 0, CDM_CONVERT, FALSE, ERROR_INVALID_PARAMETER, -1},
      {"convert", true, true, 1568, CDM_CONVERT, TRUE, ERROR_SUCCESS, 1568},
      {"convert into more room", true, true, 4000, CDM_CONVERT, TRUE, ERROR_SUCCESS, 1568},
      {"mode 2", true, true, 1568, CDM_CONVERT351, FALSE, ERROR_SUCCESS, -1},
  };
  std::vector<BYTE> foreign = ForeignDevMode();
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The 0xEE filling marks bytes the export has not written, and the buffer is larger than a
    // device mode so that the byte behind it can be checked.
    std::vector<BYTE> out(4000, 0xEE);
    WText name(W(kPrinterName));
    // A copy per case, because the export writes the needed size back through the pointer.
    LONG size = c.size;
    // Cleared so that an error left by the previous case cannot pass for this one's.
    SetLastError(ERROR_SUCCESS);
    const BOOL answer = Convert()(c.withName ? name.data() : nullptr, reinterpret_cast<PDEVMODEW>(foreign.data()),
                                  reinterpret_cast<PDEVMODEW>(out.data()), c.withSize ? &size : nullptr, c.mode);
    EXPECT_EQ(answer, c.answer);
    if (c.error != ERROR_SUCCESS) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    if (c.sizeAfter >= 0) {
      EXPECT_EQ(size, c.sizeAfter);
    }
    if (answer) {
      const auto* converted = reinterpret_cast<const DEVMODEW*>(out.data());
      EXPECT_EQ(converted->dmSize + converted->dmDriverExtra, 1568);
      EXPECT_EQ(DEVM_IsDriverDevmode(out.data()), 1);
      // The first byte after the device mode. In the case with room for 4000 bytes it shows that
      // the export stops at its own size.
      EXPECT_EQ(out[1568], 0xEE) << "written past the device mode";
    }
  }
}

// The size answer comes before any open: a failing open changes nothing.
TEST_F(DevmodeExports, SizeIsAnsweredBeforeThePrinterOpens) {
  WText name(W(kPrinterName));
  LONG size = 100;
  // Opening would fail on the first try, so getting the size error shows that the answer came
  // without it.
  pt::FailNthCall("OpenPrinterW", 1);
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(Convert()(name.data(), nullptr, nullptr, &size, CDM_CONVERT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 1568);
  pt::ClearFailures();
  // A printer that does not open at all.
  WText other(TEXT("No Such Printer"));
  // Enough room this time, so the call gets past the size check and fails on the unknown printer
  // instead.
  size = 1568;
  std::vector<BYTE> out(1568, 0);
  EXPECT_FALSE(Convert()(other.data(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()), &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Defaults for a printer that the worker cannot open again by name: the
// model's defaults still reach the output, the answer is FALSE.
TEST_F(DevmodeExports, DriverDefaultsReachTheOutputWhenThePrinterDoesNotOpenAgain) {
  WText name(W(kPrinterName));
  LONG size = 1568;
  std::vector<BYTE> out(1568, 0);
  // The first open succeeds and the second fails, which leaves the output filled although the
  // answer is FALSE.
  pt::FailNthCall("OpenPrinterW", 2);
  EXPECT_FALSE(Convert()(name.data(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()), &size, CDM_DRIVER_DEFAULT));
  pt::ClearFailures();
  const auto* defaults = reinterpret_cast<const DEVMODEW*>(out.data());
  // 220 and 1348 add up to the 1568 of the size protocol, and the paper size shows that real
  // defaults arrived, not just a header.
  EXPECT_EQ(defaults->dmSize, 220);
  EXPECT_EQ(defaults->dmDriverExtra, 1348);
  EXPECT_EQ(defaults->dmPaperSize, DMPAPER_A4);
}

// The spooler stores an application's device mode through the conversion.
TEST_F(DevmodeExports, SetPrinterStoresTheConvertedDeviceMode) {
  std::vector<BYTE> foreign = ForeignDevMode();
  HANDLE printer = OpenPrinter();
  DWORD needed = 0;
  // Asked without a buffer, GetPrinterW fails but reports the bytes needed; the second call then
  // fills a buffer of that size.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> current(needed, 0);
  ASSERT_TRUE(GetPrinterW(printer, 2, current.data(), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(current.data());
  // The structure is only pointed at the foreign device mode, so that vector has to live until
  // SetPrinterW returns.
  info->pDevMode = reinterpret_cast<PDEVMODEW>(foreign.data());
  ASSERT_TRUE(SetPrinterW(printer, 2, current.data(), 0)) << GetLastError();
  needed = 0;
  // The size is asked for again, since the stored device mode may take more room than the old one.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> stored(needed, 0);
  ASSERT_TRUE(GetPrinterW(printer, 2, stored.data(), needed, &needed));
  ClosePrinter(printer);
  // The pointer leads into `stored`, so the buffer has to stay alive for the checks below.
  const DEVMODEW* devmode = reinterpret_cast<PRINTER_INFO_2W*>(stored.data())->pDevMode;
  ASSERT_NE(devmode, nullptr);
  EXPECT_EQ(devmode->dmSize + devmode->dmDriverExtra, 1568);
  EXPECT_EQ(DEVM_IsDriverDevmode(const_cast<DEVMODEW*>(devmode)), 1);
}

// Goes from a foreign device mode to the driver's own, to none and to one that is too short; the
// first and last are refused with a text.
TEST_F(DevmodeExports, QueryPrintNamesAForeignDeviceModeWithinTheCallersRoom) {
  auto query = Fn<DevQueryPrintExFn>("DevQueryPrintEx");
  EXPECT_FALSE(query(nullptr));
  std::vector<BYTE> foreign = ForeignDevMode();
  WCHAR text[10];
  // Filled with marks so that the terminating zero found below must have been written by the
  // export.
  std::fill(std::begin(text), std::end(text), TEXT('#'));
  DEVQUERYPRINT_INFO info{sizeof info, 1, nullptr, reinterpret_cast<DEVMODEW*>(foreign.data()), text, 10, 0};
  EXPECT_FALSE(query(&info));
  EXPECT_EQ(WText(text), TEXT("Invalid D"));
  // The count needed is that of the whole text, 26 characters and the zero, while the 10 offered
  // hold 9 characters and the zero.
  EXPECT_EQ(info.cchNeeded, 27u);
  // The driver's own device mode prints; so does a job without one.
  std::vector<BYTE> own(DMA_SETTINGS_BUFFER_SIZE, 0), ownPrinter(DMA_PRINTER_SETTINGS_SIZE, 0);
  // Builds a device mode that the driver knows as its own, with the printer settings in a second
  // buffer.
  ASSERT_EQ(ITEM_BuildDefaults(context, own.data(), ownPrinter.data(), W(kPrinterName)), 1);
  info.pDevMode = reinterpret_cast<DEVMODEW*>(own.data());
  EXPECT_TRUE(query(&info));
  info.pDevMode = nullptr;
  EXPECT_TRUE(query(&info));
  // A device mode too short to hold what the check reads is foreign.
  std::vector<BYTE> shortOne = ForeignDevMode(72, 0);
  info.pDevMode = reinterpret_cast<DEVMODEW*>(shortOne.data());
  // 40 characters are more than the 27 needed, so this time the text arrives uncut.
  WCHAR whole[40] = {};
  info.pszErrorStr = whole;
  info.cchErrorStr = 40;
  EXPECT_FALSE(query(&info));
  EXPECT_EQ(WText(whole), TEXT("Invalid DEVMODE structure."));
}

// Sizes here are in bytes. One byte too few brings back the exact size and an error, as with the
// device mode conversion.
TEST_F(DevmodeExports, ColorProfileFollowsTheSizeProtocol) {
  auto profile = Fn<DrvQueryColorProfileFn>("DrvQueryColorProfile");
  HANDLE printer = OpenPrinter(PRINTER_ACCESS_USE);
  std::vector<BYTE> foreign = ForeignDevMode();
  auto* devmode = reinterpret_cast<PDEVMODEW>(foreign.data());
  // The profile's name has 11 characters; with the zero that is 12 * 2 = 24 bytes.
  const ULONG exact = sizeof(TEXT("ZQM5530.icm"));
  WCHAR name[32] = {};
  ULONG size = exact, flags = 0;
  EXPECT_TRUE(profile(printer, devmode, QCP_DEVICEPROFILE, name, &size, &flags));
  EXPECT_EQ(WText(name), TEXT("ZQM5530.icm"));
  EXPECT_EQ(flags, static_cast<ULONG>(QCP_PROFILEDISK));

  size = exact - 1;
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(profile(printer, devmode, QCP_DEVICEPROFILE, name, &size, &flags));
  EXPECT_EQ(size, exact);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  // The size is right again, so each of the four calls below fails for the one argument changed in
  // it: the query mode, the device mode, the name buffer or the flags.
  size = exact;
  EXPECT_FALSE(profile(printer, devmode, QCP_SOURCEPROFILE, name, &size, &flags));
  EXPECT_FALSE(profile(printer, nullptr, QCP_DEVICEPROFILE, name, &size, &flags));
  EXPECT_FALSE(profile(printer, devmode, QCP_DEVICEPROFILE, nullptr, &size, &flags));
  EXPECT_FALSE(profile(printer, devmode, QCP_DEVICEPROFILE, name, &size, nullptr));
  ClosePrinter(printer);

  // The default database names no profile.
  World(kDefaultDatabase);
  // The first handle was closed before the world changed, so the printer is opened again in the
  // new one.
  printer = OpenPrinter(PRINTER_ACCESS_USE);
  // The whole buffer of 64 bytes is offered, which rules out lack of room as the reason for the
  // failure.
  size = sizeof name;
  EXPECT_FALSE(profile(printer, devmode, QCP_DEVICEPROFILE, name, &size, &flags));
  ClosePrinter(printer);
}

}  // namespace
}  // namespace ui_entry_test
