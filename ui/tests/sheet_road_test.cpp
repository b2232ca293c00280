// Whole sheets through the layer's common property sheet: the document sheet
// as printing preferences and an application open it (pages, title, what it
// leaves behind, the status monitor), the device sheet through
// PrinterProperties, and the spooler's DocumentPropertiesW and
// PrinterPropertiesW, whose changed device mode prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "dm_client.h"
#include "item_values.h"
#include "pclxl_decoder.h"
#include "page_engine/icon_panel.h"
#include "page_engine/item_routing.h"
#include "page_engine/list_box.h"
#include "pages/main_page_items.h"
#include "property_sheets_env.h"
#include "setting_names.h"
#include "status_monitor/status_monitor.h"
#include "stores/margin_store.h"
#include "stores/user_store.h"
#include "upgrade/settings_upgrade.h"

namespace ui_entry_test {
namespace {

constexpr const char16_t* kMonitorModel = u"F:\\UIMON.DDD";
constexpr const char16_t* kNoMonitorModel = u"F:\\UINOMON.DDD";

class SheetRoad : public PropertySheetsEnv {
 protected:
  SheetRoad() { resourceFile = u"sheettest.xrs"; }

  // The status monitor's reference counter, -1 when none is stored.
  INT MonitorCount() {
    LPBYTE bytes = nullptr;
    DWORD cb = 0;
    if (SMON_ReadMonitorValue(handle, &bytes, &cb, TEXT("ReferenceCounter")) != SMON_VALUE_FOUND)
      return -1;
    DWORD value = 0;
    if (cb == 4) std::memcpy(&value, bytes, 4);
    GlobalFree(bytes);
    return static_cast<INT>(value);
  }

  // Printer settings stored with setting 5199 (the monitor link) as given.
  void StoreMonitorLink(DWORD link) { StorePrinterSetting(SMON_SET_LINK, link); }
};

// The list boxes' and combos' state and on/off icons, and the layout
// preview's panel icons, are shared icons of the resource file (LoadIconW):
// they live as long as it does, not as long as a sheet, so they are loaded
// before a sheet's objects are counted.
void LoadSharedIcons() {
  for (INT icon : {PG_ICON_OFF, PG_ICON_ON, PG_ICON_STATE_STOP, PG_ICON_STATE_WARN})
    LoadIconW(UTIL_ResourceModule(), MAKEINTRESOURCEW(icon));
  for (UINT j = 0; j < PG_ICON_PANEL_GROUPS; ++j) {
    LoadIconW(UTIL_ResourceModule(), MAKEINTRESOURCEW(PG_IDI_PANEL_FIRST_LIT + j));
    LoadIconW(UTIL_ResourceModule(), MAKEINTRESOURCEW(PG_IDI_PANEL_FIRST_UNLIT + j));
  }
}

TEST_F(SheetRoad, TheDocumentSheetOpensThroughCompstuiAndLeavesNothingBehind) {
  DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY | DM_PROMPT | DM_USER_DEFAULT);
  LoadSharedIcons();
  const SheetCounters before = SheetCounters::Now();
  std::size_t pages = 0;
  pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                                    const auto shown = pt::ReadPropertySheet(sheet);
                                    ASSERT_TRUE(shown);
                                    pages = shown->pages.size();
                                    EXPECT_EQ(shown->flags & (PSH_PROPTITLE | PSH_NOAPPLYNOW),
                                              static_cast<DWORD>(PSH_PROPTITLE | PSH_NOAPPLYNOW));
                                    EXPECT_TRUE(pt::WriteWindowPng(sheet, SheetPicture("document_sheet.png")));
                                    // Every page shares the one SheetData.
                                    LONG_PTR shared = 0;
                                    for (std::size_t i = 0; i < shown->pages.size(); ++i) {
                                      EXPECT_TRUE(pt::ClickSheetTab(sheet, static_cast<int>(i)));
                                      const auto now = pt::ReadPropertySheet(sheet);
                                      const LONG_PTR data = GetWindowLongPtrW(now->pages[i].window, DWLP_USER);
                                      EXPECT_NE(data, 0);
                                      if (i == 0) shared = data;
                                      EXPECT_EQ(data, shared) << i;
                                    }
                                    EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kCancel));
                                  }});
  DWORD result = 0xFFFF;
  EXPECT_EQ(UIDRV_RunPropertySheet(nullptr, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result),
            CPSUI_CANCEL);
  EXPECT_GT(pages, 1u);
  EXPECT_EQ(SheetCounters::Now(), before);
  EXPECT_TRUE(pt::ShownMessageBoxes().empty()) << "an untouched printer opens without a warning";
  // Without compstui no sheet runs.
  pt::SetCompstuiRegistered(false);
  EXPECT_EQ(UIDRV_RunPropertySheet(nullptr, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result),
            -1);
  pt::SetCompstuiRegistered(true);
}


// Margins this user stored for the first custom paper (A4 by default) that
// no longer fit it are reset to the defaults when the sheet opens, and the
// user is told once: the next opening finds nothing to repair.
TEST_F(SheetRoad, MarginsThatNoLongerFitAreResetOnceWithAWarning) {
  constexpr WORD kFirstCustomPaper = 262;
  const LONG wide[4] = {1100, 1100, 1100, 1100};  // 220 mm across a width of 210 mm
  ASSERT_EQ(USTORE_WriteUserMargins(handle, context, kFirstCustomPaper, wide, nullptr, 1), USTORE_MARGIN_OK);
  DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY | DM_PROMPT);
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "first opening" : "second opening");
    pt::ResetMessageBoxes();
    if (first) {
      const WText text(u"These settings were changed:\nCustom Paper1 (210 x 297mm) margins: 4.6 mm");
      pt::ExpectMessageBox({IDOK, text, std::nullopt, std::nullopt});
    }
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [](HWND sheet) {
                                      EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kCancel));
                                    }});
    DWORD result = 0;
    EXPECT_EQ(UIDRV_RunPropertySheet(nullptr, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header),
                                     &result),
              CPSUI_CANCEL);
    EXPECT_EQ(pt::ShownMessageBoxes().size(), first ? 1u : 0u);
    LONG stored[4] = {};
    ASSERT_EQ(USTORE_ReadUserMarginsCaller(handle, context, nullptr, kFirstCustomPaper, stored, 1),
              USTORE_MARGIN_OK);
    EXPECT_EQ(stored[0], 46);
    EXPECT_EQ(stored[3], 46);
  }
}

// OK stores the sheet: an application's sheet hands back its device mode,
// which names the new exchange file holding its block.
TEST_F(SheetRoad, OkHandsTheSettingsBackThroughTheSheet) {
  DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY | DM_PROMPT);
  pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [](HWND sheet) {
                                    EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kOk));
                                  }});
  DWORD result = 0;
  EXPECT_EQ(UIDRV_RunPropertySheet(nullptr, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result),
            CPSUI_OK);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
  const auto* dm = reinterpret_cast<const DEVMODEW*>(output.data());
  EXPECT_EQ(dm->dmSize + dm->dmDriverExtra, 1568u);
  std::vector<BYTE> printerSettings(DMA_PRINTER_SETTINGS_SIZE, 0);
  const WText path = TextSetting(UIDRV_SET_EXCHANGE_FILE, output.data(), printerSettings.data());
  EXPECT_NE(path.find(TEXT("ZQF")), WText::npos);
  EXPECT_EQ(Number(UIDRV_SET_PER_USER_STORE, output.data(), printerSettings.data()), 1);
  EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileW(path.c_str());
}

// Slot 2 of the favourites holds the settings of the last confirmed sheet
// while it is a built-in: Cancel leaves it, OK writes the sheet's settings.
TEST_F(SheetRoad, OnlyAConfirmedSheetKeepsItsSettingsInFavouriteSlotTwo) {
  // A model without favourites of its own: the package's model stores its
  // built-ins' settings when a sheet opens, which would fill slot 2 here.
  UsePrinterOf(u"F:\\UIPLAIN.DDD");
  const DWORD builtIn = 0;
  ASSERT_TRUE(USTORE_WriteFavorite(handle, context, 2, nullptr, TEXT("Last used"), TEXT(""), &builtIn));
  DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY | DM_PROMPT);
  for (bool confirmed : {false, true}) {
    SCOPED_TRACE(confirmed);
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                                      EXPECT_TRUE(pt::ClickSheetButton(
                                          sheet, confirmed ? pt::SheetButton::kOk : pt::SheetButton::kCancel));
                                    }});
    DWORD result = 0;
    UIDRV_RunPropertySheet(nullptr, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result);
    std::vector<BYTE> stored(USTORE_FAVORITE_DEVMODE_SIZE, 0);
    DWORD cb = 0;
    const INT read = USTORE_ReadUserValue(handle, context, stored.data(), USTORE_FAVORITE_DEVMODE_SIZE, REG_BINARY,
                                          TEXT("Favorite\\UserSel02"), TEXT("DEVMODE"), &cb);
    EXPECT_EQ(read == USTORE_READ_OK, confirmed);
    if (confirmed) {
      EXPECT_EQ(cb, USTORE_FAVORITE_DEVMODE_SIZE);
      // The device mode part is the one the sheet handed back.
      EXPECT_EQ(std::memcmp(stored.data(), output.data(), 64), 0);
    }
  }
}

// With setting 5199 on, an open document sheet counts itself with the status
// monitor, which is started; a model kept off the monitor does neither.
TEST_F(SheetRoad, AnOpenDocumentSheetCountsWithTheStatusMonitor) {
  for (const char16_t* model : {kMonitorModel, kNoMonitorModel}) {
    const bool linked = model == kMonitorModel;
    SCOPED_TRACE(linked ? "monitor" : "kept off the monitor");
    pt::ResetRegistry();
    pt::ResetLaunches();
    UsePrinterOf(model);
    StoreMonitorLink(1);
    DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY | DM_PROMPT);
    INT during = -2;
      pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                                      during = MonitorCount();
                                      EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kCancel));
                                    }});
    DWORD result = 0;
    EXPECT_EQ(UIDRV_RunPropertySheet(nullptr, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header),
                                     &result),
              CPSUI_CANCEL);
    EXPECT_EQ(during, linked ? 1 : -1);
    EXPECT_EQ(MonitorCount(), linked ? 0 : -1);
    EXPECT_EQ(pt::ShellExecutions().size(), linked ? 1u : 0u);
  }
}

// PrinterProperties tests write access with printer data "Permission"; a
// user who may not write gets the device sheet without permission.
TEST_F(SheetRoad, PrinterPropertiesOpensTheDeviceSheet) {
  for (bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "may write" : "may not write");
    UsePrinterOf(kDefaultDatabase);
    if (!writable) pt::FailNthCall("SetPrinterDataW", 1);
    DWORD permission = 2;
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                                      const auto shown = pt::ReadPropertySheet(sheet);
                                      ASSERT_TRUE(shown);
                                      ASSERT_FALSE(shown->pages.empty());
                                      const auto* data = reinterpret_cast<const SheetData*>(
                                          GetWindowLongPtrW(shown->pages[0].window, DWLP_USER));
                                      ASSERT_NE(data, nullptr);
                                      permission = data->pState->dwPermission;
                                      EXPECT_EQ(shown->caption, WText(u"Lumora UI Properties"));
                                      EXPECT_EQ(data->pState->nSheetKind, PG_SHEET_DEVICE);
                                      if (writable) {
                                        EXPECT_TRUE(pt::WriteWindowPng(sheet, SheetPicture("device_sheet.png")));
                                      }
                                      EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kOk));
                                    }});
    LoadSharedIcons();
    const SheetCounters before = SheetCounters::Now();
    EXPECT_EQ(PrinterProperties(nullptr, handle), TRUE);
    pt::ClearFailures();
    EXPECT_EQ(permission, writable ? 1u : 0u);
    EXPECT_EQ(Data(u"Permission").has_value(), writable);
    // The save ran: the directory-service values are published.
    EXPECT_TRUE(Data(u"printDuplexSupported", u"DsDriver").has_value());
    EXPECT_EQ(SheetCounters::Now(), before);
  }
}


// The spooler asks kestui's sheet export without a sheet for the size of its
// device mode and for a copy merged with the caller's.
TEST_F(SheetRoad, TheSpoolerAsksTheSheetExportForSizeAndCopy) {
  LPWSTR name = const_cast<LPWSTR>(W(kPrinterName));
  EXPECT_EQ(DocumentPropertiesW(nullptr, handle, name, nullptr, nullptr, 0), 1568);
  std::vector<BYTE> input(1568, 0);
  ASSERT_EQ(DocumentPropertiesW(nullptr, handle, name, reinterpret_cast<PDEVMODEW>(input.data()), nullptr,
                                DM_OUT_BUFFER),
            IDOK);
  auto* in = reinterpret_cast<DEVMODEW*>(input.data());
  in->dmCopies = 9;
  in->dmFields |= DM_COPIES;
  std::fill(output.begin(), output.end(), 0);
  EXPECT_EQ(DocumentPropertiesW(nullptr, handle, name, reinterpret_cast<PDEVMODEW>(output.data()), in,
                                DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  const auto* out = reinterpret_cast<const DEVMODEW*>(output.data());
  EXPECT_EQ(out->dmCopies, 9);
  EXPECT_EQ(out->dmSize + out->dmDriverExtra, 1568u);
}

// The spooler's own road: the real kestui and kestgr from the driver folder,
// the resource file's page templates, and a printer whose port is a file.
class SpoolerRoad : public SheetRoad {
 protected:
  static constexpr const char16_t* kJobFile = u"C:\\Jobs\\road.prn";

  void SetUp() override {
    SheetRoad::SetUp();
    pt::SpoolerDescription world = Describe(kDefaultDatabase);
    world.printers[0].port = W(kJobFile);
    pt::ConfigureSpooler(world);
    ClosePrinter(handle);
    handle = OpenPrinter();
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Jobs"), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  }

  LPWSTR Name() { return const_cast<LPWSTR>(W(kPrinterName)); }

  // Prints one page with the device mode (a rectangle, or what `draw` draws);
  // the job as the port's file holds it, after the decoder's job check.
  pclxl::Job PrintPage(const std::vector<BYTE>& devmode, const std::function<void(HDC)>& draw = {}) {
    DeleteFileW(W(kJobFile));
    HDC dc = CreateDCW(nullptr, W(kPrinterName), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (dc == nullptr) return pclxl::Job{};
    DOCINFOW info{sizeof(DOCINFOW), TEXT("Spooler road"), nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &info), 0);
    EXPECT_GT(StartPage(dc), 0);
    if (draw) {
      draw(dc);
    } else {
      EXPECT_TRUE(Rectangle(dc, 100, 100, 900, 600));
    }
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    std::ifstream in(driver_env::Linux(W(kJobFile)), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(bytes.empty()) << "the job reached the file port";
    const pclxl::JobCheck check = pclxl::CheckJob(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    EXPECT_TRUE(check.ok) << check.error << " at " << check.offset;
    return pclxl::DecodeJob(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
  }

  // The angle each page of a job is turned by: its first SetPageRotation
  // (0 portrait, 90 a landscape page on the portrait sheet).
  static std::vector<std::int64_t> PageAngles(const pclxl::Job& job) {
    std::vector<std::int64_t> angles;
    bool pageOpen = false;
    for (const pclxl::Operator* op : job.Operators()) {
      if (op->name == "BeginPage") pageOpen = true;
      if (pageOpen && op->name == "SetPageRotation" && op->Has("PageAngle")) {
        angles.push_back(op->At("PageAngle").integers.at(0));
        pageOpen = false;
      }
    }
    return angles;
  }

  // Shows the sheet's page of that title; its window, or null.
  static HWND ShowPage(HWND sheet, const char16_t* title) {
    const auto shown = pt::ReadPropertySheet(sheet);
    if (!shown) return nullptr;
    for (std::size_t i = 0; i < shown->pages.size(); ++i) {
      if (shown->pages[i].title != W(title)) continue;
      if (!pt::ClickSheetTab(sheet, static_cast<int>(i))) return nullptr;
      return pt::ReadPropertySheet(sheet)->pages[i].window;
    }
    return nullptr;
  }

  // The dialog that button `id` of `page` opens, played by `act`, then OK.
  static void InDialog(HWND page, int id, int ok, const std::function<void(HWND dialog)>& act) {
    bool opened = false;
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND dialog) {
                                      opened = true;
                                      act(dialog);
                                      pt::ClickDlgItem(dialog, ok);
                                    }});
    EXPECT_TRUE(pt::ClickDlgItem(page, id));
    pt::PumpMessages();
    EXPECT_TRUE(opened) << "button " << id << " opened nothing";
    if (!opened) pt::ResetModals();
  }

  // The value of a PJL "@PJL SET key=" line of the job, empty without one.
  static std::string PjlValue(const pclxl::Job& job, const std::string& key) {
    const std::string prefix = "@PJL SET " + key + "=";
    for (const pclxl::TextLine& line : job.pjl)
      if (line.text.rfind(prefix, 0) == 0) return line.text.substr(prefix.size());
    return std::string();
  }

  // The device mode `in` through the document sheet the user plays (the
  // modal script set before), as an application asks for it.
  std::vector<BYTE> ThroughDocumentSheet(std::vector<BYTE> in) {
    std::vector<BYTE> out(UIDRV_SHEET_DEVMODE_SIZE, 0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, handle, Name(), reinterpret_cast<PDEVMODEW>(out.data()),
                                  reinterpret_cast<PDEVMODEW>(in.data()),
                                  DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER),
              IDOK);
    return out;
  }

  // The device sheet's configuration page sets the three installable options
  // (option list rows 0-2: the lower tray unit, the finisher, the punch unit;
  // value 1 installed); `look` sees the sheet and the page before OK keeps
  // them.
  void ConfigureOptions(const std::array<bool, 3>& installed,
                        const std::function<void(HWND sheet, HWND page)>& look = nullptr) {
    enum : int { kOptionList = 1046, kOptionValue = 3742 };
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
      HWND page = ShowPageHolding(sheet, kOptionList);
      ASSERT_NE(page, nullptr);
      for (std::size_t row = 0; row < installed.size(); ++row) {
        ASSERT_TRUE(pt::PickListItem(GetDlgItem(page, kOptionList), static_cast<int>(row)));
        ASSERT_TRUE(pt::PickComboItem(GetDlgItem(page, kOptionValue), installed[row] ? 1 : 0));
        pt::PumpMessages();
      }
      if (look) look(sheet, page);
      EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kOk));
    }});
    EXPECT_TRUE(PrinterPropertiesW(nullptr, handle));
  }

  // The index of a combo box's entry of that text, -1 when it has none.
  static int ComboIndexOf(HWND combo, const char16_t* text) {
    const auto entries = pt::ItemTexts(combo);
    const auto found = std::find(entries.begin(), entries.end(), W(text));
    return found != entries.end() ? static_cast<int>(found - entries.begin()) : -1;
  }
};

// An application asks the spooler for the document sheet; the user turns the
// pages to landscape on the Layout page's own control. OK hands the changed
// device mode back and it prints into the file port with its pages turned;
// Cancel hands nothing back. Visiting the Layout page of the package's own
// database, whose papers give no fit scale, must not keep OK from closing.
TEST_F(SpoolerRoad, APromptedSheetHandsBackTheChangedDeviceModeWhichThenPrints) {
  constexpr int kOrientationCombo = 1355;
  std::vector<BYTE> start(UIDRV_SHEET_DEVMODE_SIZE, 0);
  ASSERT_EQ(DocumentPropertiesW(nullptr, handle, Name(), reinterpret_cast<PDEVMODEW>(start.data()), nullptr,
                                DM_OUT_BUFFER),
            IDOK);
  ASSERT_EQ(reinterpret_cast<const DEVMODEW*>(start.data())->dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(PageAngles(PrintPage(start)), (std::vector<std::int64_t>{0}));

  for (const pt::SheetButton button : {pt::SheetButton::kCancel, pt::SheetButton::kOk}) {
    const bool ok = button == pt::SheetButton::kOk;
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                                      if (ok) {
                                        EXPECT_TRUE(pt::WriteWindowPng(sheet, SheetPicture("spooler_document_sheet.png")));
                                      }
                                      HWND layout = ShowPage(sheet, u"Layout");
                                      EXPECT_NE(layout, nullptr);
                                      HWND combo = layout != nullptr ? GetDlgItem(layout, kOrientationCombo) : nullptr;
                                      const int landscape = combo != nullptr ? ComboIndexOf(combo, u"Landscape") : -1;
                                      EXPECT_GE(landscape, 0);
                                      EXPECT_TRUE(landscape >= 0 && pt::PickComboItem(combo, landscape));
                                      if (ok) {
                                        EXPECT_TRUE(pt::WriteWindowPng(sheet, SheetPicture("spooler_layout_landscape.png")));
                                      }
                                      EXPECT_TRUE(pt::ClickSheetButton(sheet, button));
                                    }});
    std::vector<BYTE> changed(UIDRV_SHEET_DEVMODE_SIZE, 0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, handle, Name(), reinterpret_cast<PDEVMODEW>(changed.data()),
                                  reinterpret_cast<PDEVMODEW>(start.data()),
                                  DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER),
              ok ? IDOK : IDCANCEL);
    if (!ok) {
      EXPECT_EQ(changed, std::vector<BYTE>(UIDRV_SHEET_DEVMODE_SIZE, 0)) << "Cancel hands nothing back";
      continue;
    }
    const auto* dm = reinterpret_cast<const DEVMODEW*>(changed.data());
    EXPECT_EQ(dm->dmSize + dm->dmDriverExtra, UIDRV_SHEET_DEVMODE_SIZE);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(PageAngles(PrintPage(changed)), (std::vector<std::int64_t>{90}));
  }
}

// Choices of byte settings that the settings deliver as 16-bit values (the
// pages per sheet, the color mode) stick when picked on the package's own
// database, and OK hands them back.
TEST_F(SpoolerRoad, APickedChoiceOfAByteSettingSticks) {
  struct Case {
    const char16_t* page;
    int combo;
    WORD setting;
    const char16_t* picked;
    DWORD value;
  };
  const Case cases[] = {
      {u"Layout", 1351, 295, u"2", 2},
      {u"Color", 1079, 270, u"Grayscale", 1},
  };
  std::vector<BYTE> start(UIDRV_SHEET_DEVMODE_SIZE, 0);
  ASSERT_EQ(DocumentPropertiesW(nullptr, handle, Name(), reinterpret_cast<PDEVMODEW>(start.data()), nullptr,
                                DM_OUT_BUFFER),
            IDOK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                                      HWND page = ShowPage(sheet, c.page);
                                      ASSERT_NE(page, nullptr);
                                      HWND combo = GetDlgItem(page, c.combo);
                                      const int entry = ComboIndexOf(combo, c.picked);
                                      ASSERT_GE(entry, 0);
                                      EXPECT_TRUE(pt::PickComboItem(combo, entry));
                                      pt::PumpMessages();
                                      EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), entry) << "the pick stays";
                                      EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kOk));
                                    }});
    std::vector<BYTE> changed = ThroughDocumentSheet(start);
    std::vector<BYTE> full(DMA_SETTINGS_BUFFER_SIZE, 0);
    std::copy(changed.begin(), changed.end(), full.begin());
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    ASSERT_EQ(DMAC_GetValue(c.setting, full.data(), printer.data(), &type, &size, &value), DMA_OK);
    EXPECT_EQ(ITEM_ValueAsDword(&value, type), c.value);
  }
}

// Settings the user changes in the windows of a prompted sheet: `play` acts
// on the open sheet, OK hands the changed device mode back.
class SpoolerChanges : public SpoolerRoad {
 protected:
  std::vector<BYTE> start = std::vector<BYTE>(UIDRV_SHEET_DEVMODE_SIZE, 0);

  void SetUp() override {
    SpoolerRoad::SetUp();
    ASSERT_EQ(DocumentPropertiesW(nullptr, handle, Name(), reinterpret_cast<PDEVMODEW>(start.data()), nullptr,
                                  DM_OUT_BUFFER),
              IDOK);
  }

  std::vector<BYTE> Changed(const std::function<void(HWND sheet)>& play) {
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                                      play(sheet);
                                      EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kOk));
                                    }});
    return ThroughDocumentSheet(start);
  }

  // A setting of a device mode the sheet handed back.
  DWORD Held(const std::vector<BYTE>& devmode, WORD id) {
    std::vector<BYTE> full(DMA_SETTINGS_BUFFER_SIZE, 0);
    std::copy(devmode.begin(), devmode.end(), full.begin());
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(id, full.data(), printer.data(), &type, &size, &value), DMA_OK) << id;
    return ITEM_ValueAsDword(&value, type);
  }
};

// The punch either window sets is the one that prints: the main page's
// Punch and Paper and Finishing's punch holes and edge hand back one punch,
// which the job asks the printer for; an untouched sheet punches nothing.
TEST_F(SpoolerChanges, ThePunchEitherWindowSetsIsThePunchThatPrints) {
  StorePrinterSetting(4363, 1);  // the punch unit, without which every punch is greyed
  enum : int { kPunchCombo = 1019, kPaperAndFinishing = 1003, kHoles = 1531, kHolesLeft = 1780, kOk = 1092 };
  EXPECT_EQ(PjlValue(PrintPage(start), "PUNCH"), "");
  struct Case {
    const char* how;
    std::function<void(HWND sheet)> play;
    DWORD punch;  // 341, with 343 on and 445 on its edge
    DWORD edge;
    const char* printed;
  };
  const Case cases[] = {
      {"the main page's punch at the top",
       [](HWND sheet) {
         HWND page = ShowPageHolding(sheet, kPunchCombo);
         ASSERT_NE(page, nullptr);
         EXPECT_TRUE(pt::PickComboItem(GetDlgItem(page, kPunchCombo), 2));
       },
       4, 1, "TOP"},
      {"Paper and Finishing's holes along the left",
       [](HWND sheet) {
         HWND page = ShowPageHolding(sheet, kPaperAndFinishing);
         ASSERT_NE(page, nullptr);
         InDialog(page, kPaperAndFinishing, kOk, [](HWND dialog) {
           EXPECT_TRUE(pt::ClickDlgItem(dialog, kHoles));
           EXPECT_TRUE(pt::ClickDlgItem(dialog, kHolesLeft));
         });
       },
       1, 0, "LEFT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const std::vector<BYTE> changed = Changed(c.play);
    EXPECT_EQ(Held(changed, 341), c.punch);
    EXPECT_EQ(Held(changed, 343), 1u);
    EXPECT_EQ(Held(changed, 445), c.edge);
    EXPECT_EQ(PjlValue(PrintPage(changed), "PUNCH"), c.printed);
  }
}

// The printer folder's properties: the spooler opens kestui's device sheet
// itself, and OK saves it.
TEST_F(SpoolerRoad, PrinterPropertiesWOpensTheDeviceSheet) {
  WText caption;
  INT kind = 0;
  pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                                    const auto shown = pt::ReadPropertySheet(sheet);
                                    if (shown && !shown->pages.empty()) {
                                      caption = shown->caption;
                                      const auto* data = reinterpret_cast<const SheetData*>(
                                          GetWindowLongPtrW(shown->pages[0].window, DWLP_USER));
                                      if (data != nullptr) kind = data->pState->nSheetKind;
                                    }
                                    EXPECT_TRUE(pt::WriteWindowPng(sheet, SheetPicture("spooler_device_sheet.png")));
                                    EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kOk));
                                  }});
  EXPECT_TRUE(PrinterPropertiesW(nullptr, handle));
  EXPECT_EQ(caption, WText(u"Lumora UI Properties"));
  EXPECT_EQ(kind, PG_SHEET_DEVICE);
  // The save ran: the directory-service values are published.
  EXPECT_TRUE(Data(u"printDuplexSupported", u"DsDriver").has_value());
}

// The spooler's road over the package's own resource file, whose pages and
// dialogs are the ones a user meets.
class ShippedSpoolerRoad : public SpoolerRoad {
 protected:
  ShippedSpoolerRoad() { resourceFile = u"kestres.xrs"; }

  // Whether a list or combo box offers an entry that starts with `text`.
  static bool Offers(HWND box, const char16_t* text) {
    const auto entries = pt::ItemTexts(box);
    return std::any_of(entries.begin(), entries.end(),
                       [&](const auto& entry) { return entry.rfind(W(text), 0) == 0; });
  }

  // The MediaSource of each page of a job.
  static std::vector<std::int64_t> PageSources(const pclxl::Job& job) {
    std::vector<std::int64_t> sources;
    for (const pclxl::Operator* op : job.Operators())
      if (op->name == "BeginPage" && op->Has("MediaSource")) sources.push_back(op->At("MediaSource").integers.at(0));
    return sources;
  }
};

// The installed options a user sets on the device sheet's configuration page
// decide what the document sheet offers and what the job asks for. A choice
// that needs a unit the printer lacks is greyed (the finisher's staple,
// offset and staple count; the punch unit's punch and punch holes; saddle
// stitch is a booklet's, greyed for this job that is none), and the lower
// tray unit's Tray 2 is in every tray list only while
// the unit is installed: then it is picked and printed from (MediaSource 4,
// against 1 for the automatic tray), as a punch picked with the punch unit
// is asked for ("@PJL SET PUNCH=LEFT"), and so is a staple picked with the
// finisher ("@PJL SET STAPLE=TOPLEFT"). Taking the units out again sets back
// what a device mode of the document sheet still holds of them, and says so
// when the sheet opens on it.
TEST_F(ShippedSpoolerRoad, InstalledOptionsDecideWhatTheDocumentSheetOffersAndTheJobAsks) {
  enum : int {
    kTrayList = 1739, kPaperSourceButton = 3855, kSourceCombo = 1016,
    kPaperAndFinishing = 1003, kStapleMode = 1532, kPunchHoles = 1531, kSaddleStitch = 1533, kDialogOk = PG_COMMON_OK,
  };
  enum : WORD { kSettingSource = 265, kSettingStaple = 320, kSettingPunch = 341, kSettingOffset = 331 };
  constexpr std::int64_t kAutomaticSource = 1;
  constexpr std::int64_t kTray2Source = 4;
  struct Case {
    const char* name;
    bool lowerTray, finisher, punchUnit;
  };
  const Case cases[] = {
      {"nothing installed", false, false, false},
      {"the lower tray unit", true, false, false},
      {"the finisher and the punch unit", false, true, true},
      {"the punch unit alone", false, false, true},
      {"every option", true, true, true},
  };
  // The configuration page shows the trays of the options it sets.
  const auto configure = [&](const std::array<bool, 3>& installed, bool tray2Listed) {
    ConfigureOptions(installed, [&](HWND sheet, HWND page) {
      EXPECT_EQ(Offers(GetDlgItem(page, kTrayList), u"Tray 2"), tray2Listed) << "the configuration page's trays";
      EXPECT_TRUE(Offers(GetDlgItem(page, kTrayList), u"Tray 1"));
      if (installed[0] && installed[1] && installed[2]) {
        EXPECT_TRUE(pt::WriteWindowPng(sheet, SheetPicture("spooler_device_configuration_all_options.png")));
      }
    });
  };
  std::vector<BYTE> start(UIDRV_SHEET_DEVMODE_SIZE, 0);
  ASSERT_EQ(DocumentPropertiesW(nullptr, handle, Name(), reinterpret_cast<PDEVMODEW>(start.data()), nullptr,
                                DM_OUT_BUFFER),
            IDOK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    configure({c.lowerTray, c.finisher, c.punchUnit}, c.lowerTray);
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
      HWND page = ShowPageHolding(sheet, MAINP_STAPLE_COMBO);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, MAINP_STAPLE_COMBO)) != FALSE, c.finisher) << "staple";
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, MAINP_OFFSET_CHECK)) != FALSE, c.finisher) << "offset";
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, MAINP_PUNCH_COMBO)) != FALSE, c.punchUnit) << "punch";
      EXPECT_EQ(Offers(GetDlgItem(page, MAINP_OUTPUT_COMBO), u"Finisher tray"), c.finisher) << "output tray";
      if (!c.lowerTray && !c.finisher && !c.punchUnit) {
        EXPECT_TRUE(pt::WriteWindowPng(sheet, SheetPicture("spooler_document_basic_no_options.png")));
      }
      if (c.finisher) {
        HWND staple = GetDlgItem(page, MAINP_STAPLE_COMBO);
        EXPECT_TRUE(pt::PickComboItem(staple, 1));
        pt::PumpMessages();
      }
      if (c.punchUnit) {
        EXPECT_TRUE(pt::PickComboItem(GetDlgItem(page, MAINP_PUNCH_COMBO), 1));
        pt::PumpMessages();
      }
      InDialog(page, kPaperAndFinishing, kDialogOk, [&](HWND dialog) {
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, kStapleMode)) != FALSE, c.finisher) << "staple mode";
        // Saddle stitch is a booklet's, and this job is none: greyed with the
        // finisher too.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kSaddleStitch))) << "saddle stitch";
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, kPunchHoles)) != FALSE, c.punchUnit) << "punch holes";
        if (!c.lowerTray && !c.finisher && !c.punchUnit) {
          EXPECT_TRUE(pt::WriteWindowPng(dialog, SheetPicture("spooler_paper_and_finishing_no_options.png")));
        }
      });
      InDialog(page, kPaperSourceButton, kDialogOk, [&](HWND dialog) {
        HWND source = GetDlgItem(dialog, kSourceCombo);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(Offers(source, u"Tray 2"), c.lowerTray) << "the paper source";
        EXPECT_TRUE(Offers(source, u"Tray 1"));
        const int tray2 = ComboIndexOf(source, u"Tray 2");
        if (tray2 >= 0) {
          EXPECT_TRUE(pt::PickComboItem(source, tray2));
          pt::PumpMessages();
          EXPECT_EQ(SheetValue(dialog, kSettingSource), 3);
        }
      });
      EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kOk));
    }});
    std::vector<BYTE> changed = ThroughDocumentSheet(start);
    std::vector<BYTE> full(DMA_SETTINGS_BUFFER_SIZE, 0);
    std::copy(changed.begin(), changed.end(), full.begin());
    EXPECT_EQ(Number(kSettingStaple, full.data(), printer.data()) != 0, c.finisher);
    EXPECT_EQ(Number(kSettingPunch, full.data(), printer.data()) != 0, c.punchUnit);
    const pclxl::Job job = PrintPage(changed);
    EXPECT_EQ(PageSources(job), (std::vector<std::int64_t>{c.lowerTray ? kTray2Source : kAutomaticSource}));
    EXPECT_EQ(PjlValue(job, "PUNCH"), c.punchUnit ? "LEFT" : "");
    EXPECT_EQ(PjlValue(job, "STAPLE"), c.finisher ? "TOPLEFT" : "");
    if (!c.lowerTray && !c.finisher && !c.punchUnit) continue;
    // The units taken out again: the sheet opened on the same device mode
    // sets back what needed them, names it, and the job takes the automatic
    // tray.
    configure({false, false, false}, false);
    pt::ExpectMessageBox(pt::ExpectedMessageBox{IDOK, std::nullopt, std::nullopt, std::nullopt});
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
      HWND page = ShowPageHolding(sheet, MAINP_STAPLE_COMBO);
      ASSERT_NE(page, nullptr);
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, MAINP_STAPLE_COMBO)));
      EXPECT_EQ(SheetValue(page, kSettingStaple), 0);
      EXPECT_EQ(SheetValue(page, kSettingPunch), 0);
      EXPECT_EQ(SheetValue(page, kSettingOffset), 0);
      EXPECT_NE(SheetValue(page, kSettingSource), 3);
      EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kOk));
    }});
    std::vector<BYTE> without = ThroughDocumentSheet(changed);
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u) << "the sheet names what it set back";
    const pclxl::Job again = PrintPage(without);
    EXPECT_EQ(PageSources(again), (std::vector<std::int64_t>{kAutomaticSource}));
    EXPECT_EQ(PjlValue(again, "PUNCH"), "");
    EXPECT_EQ(PjlValue(again, "STAPLE"), "");
  }
}

// The manual feed's feed edge decides which way its paper goes in, and so
// whether a page's pictures are sent turned to the paper's feed: a portrait
// page fed long edge first lies across the paper's feed, a landscape page
// fed short edge first too; the picture then goes out with its sides
// exchanged under a page turned by 90 degrees. Only the manual feed is fed
// either way: with the source left at Automatic (the user declines the
// switch the manual feed button offers) the edge is greyed and the page's
// picture goes out as it stands.
TEST_F(ShippedSpoolerRoad, TheManualFeedsEdgeSendsThePicturesOfAPageFedAcrossTurned) {
  enum : int { kPaperSourceButton = 3855, kManualFeedButton = 2832, kFeedEdge = 3462, kDialogOk = PG_COMMON_OK };
  constexpr LONG kWide = 100;
  constexpr LONG kHigh = 70;
  constexpr std::int64_t kAutomaticSource = 1;
  constexpr std::int64_t kManualFeedSource = 2;
  struct Case {
    const char* name;
    bool toManualFeed;
    const char16_t* edge;
    short orientation;
    bool turned;
  };
  const Case cases[] = {
      {"portrait, short edge first", true, u"Short edge first", DMORIENT_PORTRAIT, false},
      {"portrait, long edge first", true, u"Long edge first", DMORIENT_PORTRAIT, true},
      {"landscape, short edge first", true, u"Short edge first", DMORIENT_LANDSCAPE, true},
      {"landscape, long edge first", true, u"Long edge first", DMORIENT_LANDSCAPE, false},
      {"automatic tray", false, nullptr, DMORIENT_PORTRAIT, false},
  };
  // A 100 x 70 picture, bottom-up rows of grey.
  const auto draw = [&](HDC dc) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kWide;
    info.bmiHeader.biHeight = kHigh;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<BYTE> pixels(static_cast<std::size_t>(kWide * kHigh * 3));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>(i * 7 % 251);
    EXPECT_GT(StretchDIBits(dc, 300, 300, kWide * 4, kHigh * 4, 0, 0, kWide, kHigh, pixels.data(), &info,
                            DIB_RGB_COLORS, SRCCOPY),
              0);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> start(UIDRV_SHEET_DEVMODE_SIZE, 0);
    ASSERT_EQ(DocumentPropertiesW(nullptr, handle, Name(), reinterpret_cast<PDEVMODEW>(start.data()), nullptr,
                                  DM_OUT_BUFFER),
              IDOK);
    auto* dm = reinterpret_cast<DEVMODEW*>(start.data());
    dm->dmOrientation = c.orientation;
    dm->dmFields |= DM_ORIENTATION;
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
      HWND page = ShowPageHolding(sheet, kPaperSourceButton);
      ASSERT_NE(page, nullptr);
      InDialog(page, kPaperSourceButton, kDialogOk, [&](HWND source) {
        pt::ExpectMessageBox(pt::ExpectedMessageBox{c.toManualFeed ? IDYES : IDNO, std::nullopt, std::nullopt,
                                                    std::nullopt});
        InDialog(source, kManualFeedButton, kDialogOk, [&](HWND manual) {
          HWND edge = GetDlgItem(manual, kFeedEdge);
          ASSERT_NE(edge, nullptr);
          EXPECT_EQ(IsWindowEnabled(edge) != FALSE, c.toManualFeed);
          if (!c.toManualFeed) return;
          const int entry = ComboIndexOf(edge, c.edge);
          ASSERT_GE(entry, 0);
          EXPECT_TRUE(pt::PickComboItem(edge, entry));
          pt::PumpMessages();
        });
      });
      EXPECT_EQ(pt::PendingMessageBoxes(), 0u) << "the manual feed button offered the switch";
      EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kOk));
    }});
    std::vector<BYTE> changed(UIDRV_SHEET_DEVMODE_SIZE, 0);
    ASSERT_EQ(DocumentPropertiesW(nullptr, handle, Name(), reinterpret_cast<PDEVMODEW>(changed.data()),
                                  reinterpret_cast<PDEVMODEW>(start.data()),
                                  DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER),
              IDOK);
    const pclxl::Job job = PrintPage(changed, draw);
    EXPECT_EQ(PageSources(job), (std::vector<std::int64_t>{c.toManualFeed ? kManualFeedSource : kAutomaticSource}));
    // The picture's sides as sent, and the page turns it was drawn under:
    // the page's own, then a quarter turn more for a picture sent turned.
    std::vector<std::int64_t> sides;
    std::vector<std::int64_t> turns;
    for (const pclxl::Operator* op : job.Operators()) {
      if (op->name == "SetPageRotation" && op->Has("PageAngle")) turns.push_back(op->At("PageAngle").integers.at(0));
      if (op->name == "BeginImage") {
        sides = {op->At("SourceWidth").integers.at(0), op->At("SourceHeight").integers.at(0)};
        break;
      }
    }
    const std::int64_t pageAngle = c.orientation == DMORIENT_LANDSCAPE ? 90 : 0;
    EXPECT_EQ(sides, c.turned ? (std::vector<std::int64_t>{kHigh, kWide}) : (std::vector<std::int64_t>{kWide, kHigh}));
    ASSERT_GE(turns.size(), c.turned ? 2u : 1u);
    if (c.turned) {
      EXPECT_EQ(turns.back(), 90);
      turns.pop_back();
    }
    EXPECT_EQ(std::count(turns.begin(), turns.end(), pageAngle), static_cast<std::ptrdiff_t>(turns.size()));
  }
}

// The printer staples a job once, so the sheets never ask for saddle stitch
// together with another staple. Saddle stitch is a booklet's, stitched in its
// fold, and live only for a booklet; a booklet greys the staple and the
// staple mode, and a staple refuses a booklet with a message that names the
// staple chosen first. Paper and Finishing's staple mode and saddle stitch
// grey each other while one is chosen. The job asks for one staple ("@PJL
// SET STAPLE=" once).
TEST_F(ShippedSpoolerRoad, SaddleStitchAndAStapleAreNotAskedTogether) {
  enum : int {
    kPaperAndFinishing = 1003, kStapleMode = 1532, kSaddleStitch = 1533, kDialogOk = PG_COMMON_OK,
    kBookletAndPoster = 1352, kBooklet = 1514,
  };
  ConfigureOptions({false, true, false});  // the finisher
  std::vector<BYTE> start(UIDRV_SHEET_DEVMODE_SIZE, 0);
  ASSERT_EQ(DocumentPropertiesW(nullptr, handle, Name(), reinterpret_cast<PDEVMODEW>(start.data()), nullptr,
                                DM_OUT_BUFFER),
            IDOK);
  const auto tickSaddle = [](HWND dialog) {
    ASSERT_TRUE(pt::Click(GetDlgItem(dialog, kSaddleStitch)));
    pt::PumpMessages();
  };
  const auto saddleTicked = [](HWND dialog) {
    return SendMessageW(GetDlgItem(dialog, kSaddleStitch), BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  // The refusal's message names what was chosen first.
  const auto refusedNaming = [](const char16_t* first) {
    pt::ExpectMessageBox(pt::ExpectedMessageBox{IDOK, W(first), std::nullopt, std::nullopt});
  };
  // The layout page's booklet dialog, a booklet picked there; whether it is
  // a booklet after.
  const auto pickBooklet = [](HWND page) {
    HWND sheet = GetAncestor(page, GA_ROOT);
    HWND layout = ShowPageHolding(sheet, kBookletAndPoster);
    bool booklet = false;
    InDialog(layout, kBookletAndPoster, kDialogOk, [&](HWND dialog) {
      ASSERT_TRUE(pt::Click(GetDlgItem(dialog, kBooklet)));
      pt::PumpMessages();
      booklet = SendMessageW(GetDlgItem(dialog, kBooklet), BM_GETCHECK, 0, 0) == BST_CHECKED;
    });
    ShowPageHolding(sheet, MAINP_STAPLE_COMBO);
    return booklet;
  };
  struct Case {
    const char* name;
    std::function<void(HWND page)> choose;
    const char* printed;  // the one STAPLE value of the job
  };
  const Case cases[] = {
      {"a staple, then a booklet",
       [&](HWND page) {
         ASSERT_TRUE(pt::PickComboItem(GetDlgItem(page, MAINP_STAPLE_COMBO), 1));
         pt::PumpMessages();
         InDialog(page, kPaperAndFinishing, kDialogOk, [&](HWND dialog) {
           EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kSaddleStitch))) << "flat pages have no fold to stitch";
         });
         refusedNaming(u"Staple: Top left");
         EXPECT_FALSE(pickBooklet(page)) << "the booklet is refused";
       },
       "TOPLEFT"},
      {"a booklet's saddle stitch, then a staple",
       [&](HWND page) {
         EXPECT_TRUE(pickBooklet(page));
         InDialog(page, kPaperAndFinishing, kDialogOk, [&](HWND dialog) {
           tickSaddle(dialog);
           EXPECT_TRUE(saddleTicked(dialog));
         });
         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, MAINP_STAPLE_COMBO))) << "the booklet holds the staple";
       },
       "SADDLE"},
      {"a staple mode greys saddle stitch",
       [&](HWND page) {
         InDialog(page, kPaperAndFinishing, kDialogOk, [&](HWND dialog) {
           ASSERT_TRUE(pt::PickComboItem(GetDlgItem(dialog, kStapleMode), 1));
           pt::PumpMessages();
           EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kSaddleStitch)));
           EXPECT_TRUE(
               pt::WriteWindowPng(dialog, SheetPicture("shipped_paper_and_finishing_staple_mode.png")));
         });
       },
       "TOPLEFT"},
      {"saddle stitch greys the staple mode",
       [&](HWND page) {
         EXPECT_TRUE(pickBooklet(page));
         InDialog(page, kPaperAndFinishing, kDialogOk, [&](HWND dialog) {
           EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kSaddleStitch)));
           tickSaddle(dialog);
           EXPECT_TRUE(saddleTicked(dialog));
           EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kStapleMode)));
           EXPECT_TRUE(
               pt::WriteWindowPng(dialog, SheetPicture("shipped_paper_and_finishing_saddle_stitch.png")));
         });
       },
       "SADDLE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
      HWND page = ShowPageHolding(sheet, MAINP_STAPLE_COMBO);
      ASSERT_NE(page, nullptr);
      c.choose(page);
      EXPECT_EQ(pt::PendingMessageBoxes(), 0u) << "the refusal is told";
      EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kOk));
    }});
    std::vector<BYTE> changed = ThroughDocumentSheet(start);
    const pclxl::Job job = PrintPage(changed);
    std::vector<std::string> staples;
    for (const pclxl::TextLine& line : job.pjl)
      if (line.text.rfind("@PJL SET STAPLE=", 0) == 0) staples.push_back(line.text);
    EXPECT_EQ(staples, (std::vector<std::string>{std::string("@PJL SET STAPLE=") + c.printed}));
  }
}

// The job header asks for the sides and the saddle stitch the layout prints:
// a booklet both sides, folded across the short edge, whatever 2-sided
// printing says; a poster's tiles one side each; other pages as 2-sided
// printing says. Saddle stitch is asked for a booklet alone, whichever box
// holds it: flat pages have no fold to stitch in, so a device mode with
// Paper and Finishing's saddle stitch set on flat pages (as an earlier
// version let it be) prints them unstitched. The job check holds the header
// to the job information's sides.
TEST_F(ShippedSpoolerRoad, TheSidesAndTheSaddleStitchAreAskedAsTheLayoutPrints) {
  enum : WORD { kDuplex = 16, kLayout = 321, kFinishingStitch = 1329, kBookletStitch = 1328 };
  enum : DWORD { kFlat = 0, kPoster = 1, kBooklet = 2 };
  ConfigureOptions({false, true, false});  // the finisher
  std::vector<BYTE> start(UIDRV_SHEET_DEVMODE_SIZE, 0);
  ASSERT_EQ(DocumentPropertiesW(nullptr, handle, Name(), reinterpret_cast<PDEVMODEW>(start.data()), nullptr,
                                DM_OUT_BUFFER),
            IDOK);
  struct Case {
    const char* name;
    DWORD layout, duplex, finishingStitch, bookletStitch;
    std::vector<std::string> lines;  // the job's DUPLEX, BINDING and STAPLE lines
  };
  const Case cases[] = {
      {"flat pages, Paper and Finishing's stitch", kFlat, 1, 1, 0, {"@PJL SET DUPLEX=OFF"}},
      {"flat pages, both stitches, long edge", kFlat, 2, 1, 1, {"@PJL SET DUPLEX=ON", "@PJL SET BINDING=LONGEDGE"}},
      {"a poster, both stitches", kPoster, 1, 1, 1, {"@PJL SET DUPLEX=OFF"}},
      {"a poster, long edge", kPoster, 2, 0, 0, {"@PJL SET DUPLEX=OFF"}},
      {"a booklet, not stitched", kBooklet, 1, 0, 0, {"@PJL SET DUPLEX=ON", "@PJL SET BINDING=SHORTEDGE"}},
      {"a booklet, stitched, long edge", kBooklet, 2, 1, 1,
       {"@PJL SET DUPLEX=ON", "@PJL SET BINDING=SHORTEDGE", "@PJL SET STAPLE=SADDLE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> full(DMA_SETTINGS_BUFFER_SIZE, 0);
    std::copy(start.begin(), start.end(), full.begin());
    for (const auto& [id, wanted] : {std::pair<WORD, DWORD>{kLayout, c.layout}, {kDuplex, c.duplex},
                                     {kFinishingStitch, c.finishingStitch}, {kBookletStitch, c.bookletStitch}}) {
      WORD type = 0;
      INT size = 0;
      ULONG_PTR value = 0;
      ASSERT_EQ(DMAC_GetValue(id, full.data(), printer.data(), &type, &size, &value), DMA_OK) << id;
      value = wanted;
      ASSERT_EQ(DMAC_SetValue(id, full.data(), printer.data(), type, size, &value), DMA_OK) << id;
    }
    const std::vector<BYTE> devmode(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(start.size()));
    const pclxl::Job job = PrintPage(devmode);
    std::vector<std::string> lines;
    for (const pclxl::TextLine& line : job.pjl)
      for (const char* key : {"@PJL SET DUPLEX=", "@PJL SET BINDING=", "@PJL SET STAPLE="})
        if (line.text.rfind(key, 0) == 0) lines.push_back(line.text);
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
}  // namespace ui_entry_test
