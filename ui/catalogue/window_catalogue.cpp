// The window catalogue: windows 0-55 with their types, descriptors, the
// records pages and dialogs are created from, the windows each page can
// open, and one dispatch stub per window; and the generic behaviour of the
// item kinds whose code lives above the engine (the pictures). It names every
// page and dialog, so it sits above them all; the engine reads it through the
// lookups of page_engine/window_catalogue.h and page_engine/kind_table.h.
#include "page_engine/window_catalogue.h"

#include "page_engine/kind_table.h"
#include "page_engine/message_dispatch.h"

// The picture items' generic behaviour.
#include "illustrations/picture_engine.h"

// Windows with their own item tables and callbacks.
#include "fax/direct_fax_page.h"
// The custom size dialog.
#include "dialogs/custom_size.h"
// The colour page and the pages of its nested sheet.
#include "pages/colour_page.h"
#include "pages/colour_profiles.h"
// The settings-list page with its font and version dialogs.
#include "dialogs/font_dialog.h"
#include "dialogs/version_dialog.h"
#include "pages/settings_list_page.h"
// The watermark page.
#include "watermarks/watermark_page.h"
#include "watermarks/watermark_editors.h"
// The layout and finishing dialogs and the image-shift page.
#include "dialogs/layout_options.h"
#include "dialogs/window16.h"
#include "pages/window29.h"
// The device settings and configuration pages and the account dialog.
#include "pages/account_dialog.h"
#include "pages/configuration_page.h"
#include "pages/device_page.h"
// The font substitution dialog of the device pages.
#include "dialogs/font_substitution.h"
#include "custom_paper/custom_paper_dialog.h"
// The header-and-footer dialog.
#include "dialogs/text_items_dialog.h"
// The main page.
#include "page_parts/main_page.h"
// The paper source, finishing, manual feed and automatic tray dialogs.
#include "dialogs/offer_dialogs.h"
// The cover and separator dialogs with their page-number list.
#include "dialogs/page_lists.h"
// The layout page and the pages of its nested sheet.
#include "pages/layout_page.h"
#include "pages/margin_page.h"
// The main page's item tables.
#include "pages/main_page_items.h"
// The job-type dialogs.
#include "dialogs/job_type_dialogs.h"
#include "favorites/manage_dialog.h"
#include "favorites/save_dialog.h"

namespace {

// The type of each window number; 0 where there is no window.
constexpr SHORT kWindowTypes[PG_WINDOW_SLOTS] = {
    0, PG_TYPE_PAGE, PG_TYPE_PAGE, PG_TYPE_PAGE,  // 0-3
    PG_TYPE_DIALOG, PG_TYPE_PAGE, PG_TYPE_PAGE, 0,  // 4-7
    PG_TYPE_DIALOG, 0, PG_TYPE_DIALOG, PG_TYPE_NESTED_PAGE,  // 8-11
    0, PG_TYPE_PAGE, PG_TYPE_NESTED_PAGE, 0,  // 12-15
    PG_TYPE_DIALOG, PG_TYPE_PAGE, PG_TYPE_DIALOG, PG_TYPE_DIALOG,  // 16-19
    PG_TYPE_DIALOG, PG_TYPE_DIALOG, PG_TYPE_DIALOG, PG_TYPE_DIALOG,  // 20-23
    PG_TYPE_DIALOG, PG_TYPE_DIALOG, PG_TYPE_NESTED_PAGE, PG_TYPE_NESTED_PAGE,  // 24-27
    PG_TYPE_NESTED_PAGE, PG_TYPE_NESTED_PAGE, 0, 0,  // 28-31
    0, 0, 0, PG_TYPE_DIALOG,  // 32-35
    PG_TYPE_DIALOG, PG_TYPE_DIALOG, 0, PG_TYPE_NESTED_PAGE,  // 36-39
    PG_TYPE_DIALOG, PG_TYPE_DIALOG, PG_TYPE_DIALOG, PG_TYPE_DIALOG,  // 40-43
    PG_TYPE_DIALOG, 0, PG_TYPE_PAGE, PG_TYPE_DIALOG,  // 44-47
    PG_TYPE_DIALOG, 0, PG_TYPE_DIALOG, PG_TYPE_DIALOG,  // 48-51
    PG_TYPE_PAGE, PG_TYPE_DIALOG, PG_TYPE_DIALOG, PG_TYPE_DIALOG,  // 52-55
};

// A window's own handlers for some slots, in place of its type's.
struct CallbackList {
  const WindowCallback* pCallbacks;
  INT cCallbacks;
};

// The windows' callbacks are added with the code of each window.
struct CallbackTable {
  CallbackList windows[PG_WINDOW_SLOTS];
};
constexpr CallbackTable MakeCallbackTable() {
  CallbackTable table{};
  table.windows[52] = {FAXP_PageCallbacks, FAXP_CALLBACK_COUNT};
  table.windows[17] = {STAMP_PageCallbacks, STAMP_CALLBACK_COUNT};
  table.windows[1] = {PG_MainPageCallbacks, MAINP_CALLBACK_COUNT};
  // The layout page shares the main page's two callbacks.
  table.windows[2] = {PG_MainPageCallbacks, MAINP_CALLBACK_COUNT};
  return table;
}
constexpr CallbackTable kCallbackTable = MakeCallbackTable();
constexpr const CallbackList* kWindowCallbacks = kCallbackTable.windows;

// The dialog procedure of window N.
template <INT N>
INT_PTR CALLBACK DispatchStub(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  static_assert(N >= 0 && N < PG_WINDOW_SLOTS);
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, N, kWindowTypes[N], kWindowCallbacks[N].pCallbacks,
                            kWindowCallbacks[N].cCallbacks);
}

// Descriptors: items, help pairs and read-only lists live with the code of
// each window.
// Window 1's descriptors come with the main page's item tables.
constexpr const WndInfo& kInfo1_0 = MAINP_PageInfo518;
constexpr const WndInfo& kInfo1_1 = MAINP_PageInfo3856;
constexpr const WndInfo& kInfo1_2 = MAINP_PageInfo580;
// Windows 2, 14 and 39 come with the layout page.
constexpr const WndInfo& kInfo2_0 = LAYP_PageInfo;
// Window 3's descriptors come with the colour page.
constexpr const WndInfo& kInfo3_0 = CLRP_PageInfo;
constexpr const WndInfo& kInfo3_1 = CLRP_PageInfoMono;
// Windows 4, 8 and 13: the font dialog, the version dialog and the settings-list page.
constexpr const WndInfo& kInfo4_0 = FONTD_WindowInfo;
// Windows 5 and 46 come with the device settings page, 6 with the
// configuration page.
constexpr const WndInfo& kInfo5_0 = DEVP_PageInfo5;
constexpr const WndInfo& kInfo6_0 = CONF_PageInfo;
constexpr const WndInfo& kInfo8_0 = ABOUT_WindowInfo;
constexpr const WndInfo& kInfo10_0 = LAYD_Window10Info;
constexpr const WndInfo& kInfo11_0 = CLRP_AdjustmentsInfo;
constexpr const WndInfo& kInfo13_0 = SLIST_PageInfo;
constexpr const WndInfo& kInfo14_0 = LAYP_ShiftInfo;
constexpr const WndInfo& kInfo16_0 = PG_Window16Info;
// Window 17's descriptor comes with the watermark page.
constexpr const WndInfo& kInfo17_0 = STAMP_PageInfo;
// Windows 18 and 19 share the text watermark editor's descriptor.
constexpr const WndInfo& kInfo18_0 = STAMP_TextEditorInfo;
constexpr const WndInfo& kInfo19_0 = STAMP_TextEditorInfo;
constexpr const WndInfo& kInfo20_0 = LAYD_Window20Info;
constexpr const WndInfo& kInfo21_0 = LAYD_Window21Info;
// Windows 22, 42, 43 and 44 are the job-type dialogs.
constexpr const WndInfo& kInfo22_0 = JOBD_Window22Info;
constexpr const WndInfo& kInfo23_0 = FSUB_WindowInfo;
constexpr const WndInfo& kInfo24_0 = CPAPER_WindowInfo;
constexpr const WndInfo& kInfo25_0 = TXTD_WindowInfo;
constexpr const WndInfo& kInfo26_0 = CLRP_LevelsInfo;
constexpr const WndInfo& kInfo27_0 = CPROF_WindowInfo;
constexpr const WndInfo& kInfo28_0 = MARGP_PageInfo;
constexpr const WndInfo& kInfo29_0 = PG_Window29Info;
// Windows 35 and 36 are the favourites' save and manage dialogs.
constexpr const WndInfo& kInfo35_0 = FAV_SaveWindowInfo;
constexpr const WndInfo& kInfo36_0 = FAV_ManageWindowInfo;
constexpr const WndInfo& kInfo37_0 = PLIST_Window37Info;
constexpr const WndInfo& kInfo39_0 = LAYP_EdgeInfo;
constexpr const WndInfo& kInfo40_0 = OFFER_Window40Info;
constexpr const WndInfo& kInfo41_0 = OFFER_Window41Info;
constexpr const WndInfo& kInfo42_0 = JOBD_Window42Info;
constexpr const WndInfo& kInfo43_0 = JOBD_Window43Info;
constexpr const WndInfo& kInfo44_0 = JOBD_Window44Info;
constexpr const WndInfo& kInfo46_0 = DEVP_PageInfo46;
// Window 47 comes with the account dialog.
constexpr const WndInfo& kInfo47_0 = ACCT_WindowInfo;
constexpr const WndInfo& kInfo48_0 = PLIST_Window48Info;
// Windows 50 and 51 share the bitmap watermark editor's descriptor.
constexpr const WndInfo& kInfo50_0 = STAMP_BitmapEditorInfo;
constexpr const WndInfo& kInfo51_0 = STAMP_BitmapEditorInfo;
// Window 52's descriptors come with the direct-fax page.
constexpr const WndInfo& kInfo52_0 = FAXP_PageInfo517;
constexpr const WndInfo& kInfo52_1 = FAXP_PageInfo6011;
// Windows 53, 54, 40 and 41 come with the paper source dialog.
constexpr const WndInfo& kInfo53_0 = OFFER_Window53Info;
constexpr const WndInfo& kInfo54_0 = OFFER_Window54Info;
// Window 55's descriptor comes with the custom size dialog.
constexpr const WndInfo& kInfo55_0 = CSIZE_WindowInfo;

// The entries that name a window as a sub-window of a page.
constexpr WndInfoEntry kSub4 = {4, &kInfo4_0, nullptr};
constexpr WndInfoEntry kSub8 = {8, &kInfo8_0, nullptr};
constexpr WndInfoEntry kSub10 = {10, &kInfo10_0, nullptr};
constexpr WndInfoEntry kSub11 = {11, &kInfo11_0, nullptr};
constexpr WndInfoEntry kSub14 = {14, &kInfo14_0, nullptr};
constexpr WndInfoEntry kSub16 = {16, &kInfo16_0, nullptr};
constexpr WndInfoEntry kSub18 = {18, &kInfo18_0, nullptr};
constexpr WndInfoEntry kSub19 = {19, &kInfo19_0, nullptr};
constexpr WndInfoEntry kSub20 = {20, &kInfo20_0, nullptr};
constexpr WndInfoEntry kSub21 = {21, &kInfo21_0, nullptr};
constexpr WndInfoEntry kSub22 = {22, &kInfo22_0, nullptr};
constexpr WndInfoEntry kSub23 = {23, &kInfo23_0, nullptr};
constexpr WndInfoEntry kSub24 = {24, &kInfo24_0, nullptr};
constexpr WndInfoEntry kSub25 = {25, &kInfo25_0, nullptr};
constexpr WndInfoEntry kSub26 = {26, &kInfo26_0, nullptr};
constexpr WndInfoEntry kSub27 = {27, &kInfo27_0, nullptr};
constexpr WndInfoEntry kSub28 = {28, &kInfo28_0, nullptr};
constexpr WndInfoEntry kSub29 = {29, &kInfo29_0, nullptr};
constexpr WndInfoEntry kSub35 = {35, &kInfo35_0, nullptr};
constexpr WndInfoEntry kSub36 = {36, &kInfo36_0, nullptr};
constexpr WndInfoEntry kSub37 = {37, &kInfo37_0, nullptr};
constexpr WndInfoEntry kSub39 = {39, &kInfo39_0, nullptr};
constexpr WndInfoEntry kSub40 = {40, &kInfo40_0, nullptr};
constexpr WndInfoEntry kSub41 = {41, &kInfo41_0, nullptr};
constexpr WndInfoEntry kSub42 = {42, &kInfo42_0, nullptr};
constexpr WndInfoEntry kSub43 = {43, &kInfo43_0, nullptr};
constexpr WndInfoEntry kSub44 = {44, &kInfo44_0, nullptr};
constexpr WndInfoEntry kSub47 = {47, &kInfo47_0, nullptr};
constexpr WndInfoEntry kSub48 = {48, &kInfo48_0, nullptr};
constexpr WndInfoEntry kSub50 = {50, &kInfo50_0, nullptr};
constexpr WndInfoEntry kSub51 = {51, &kInfo51_0, nullptr};
constexpr WndInfoEntry kSub53 = {53, &kInfo53_0, nullptr};
constexpr WndInfoEntry kSub54 = {54, &kInfo54_0, nullptr};
constexpr WndInfoEntry kSub55 = {55, &kInfo55_0, nullptr};

// The windows each page can open, in table order.
constexpr const WndInfoEntry* kSubsOf1_0[] = {&kSub20, &kSub35, &kSub36, &kSub53, &kSub40, &kSub21, &kSub37, &kSub48, &kSub10, &kSub41, &kSub22, &kSub42, &kSub44, &kSub43, &kSub55};
constexpr const WndInfoEntry* kSubsOf1_1[] = {&kSub20, &kSub35, &kSub36, &kSub53, &kSub40, &kSub21, &kSub37, &kSub48, &kSub10, &kSub41, &kSub22, &kSub42, &kSub44, &kSub43, &kSub54, &kSub55};
constexpr const WndInfoEntry* kSubsOf1_2[] = {&kSub35, &kSub36, &kSub21, &kSub37, &kSub48, &kSub10, &kSub41, &kSub22, &kSub42, &kSub44, &kSub43, &kSub55};
constexpr const WndInfoEntry* kSubsOf2_0[] = {&kSub16, &kSub14, &kSub29, &kSub28, &kSub39};
constexpr const WndInfoEntry* kSubsOf3_0[] = {&kSub11, &kSub26, &kSub27};
constexpr const WndInfoEntry* kSubsOf13_0[] = {&kSub4, &kSub8};
constexpr const WndInfoEntry* kSubsOf5_0[] = {&kSub23, &kSub24};
constexpr const WndInfoEntry* kSubsOf46_0[] = {&kSub47, &kSub23, &kSub24};
constexpr const WndInfoEntry* kSubsOf17_0[] = {&kSub18, &kSub19, &kSub25, &kSub50, &kSub51};

// Records pages and dialogs are created from.
constexpr WindowRecord kRecord1_0 = {518, &DispatchStub<1>, 1, PG_NONE, 0, kSubsOf1_0, 15};
constexpr WindowRecord kRecord1_1 = {3856, &DispatchStub<1>, 1, PG_NONE, 0, kSubsOf1_1, 16};
constexpr WindowRecord kRecord1_2 = {580, &DispatchStub<1>, 1, PG_NONE, 0, kSubsOf1_2, 12};
constexpr WindowRecord kRecord2_0 = {566, &DispatchStub<2>, 2, PG_NONE, 0, kSubsOf2_0, 5};
constexpr WindowRecord kRecord3_0 = {2231, &DispatchStub<3>, 3, PG_NONE, 0, kSubsOf3_0, 3};
constexpr WindowRecord kRecord3_1 = {2561, &DispatchStub<3>, 3, PG_NONE, 0, nullptr, 0};
// The font and version dialogs have procedures of their own.
constexpr const WindowRecord& kRecord4_0 = FONTD_WindowRecord;
constexpr WindowRecord kRecord5_0 = {501, &DispatchStub<5>, 5, PG_NONE, 0, kSubsOf5_0, 2};
constexpr WindowRecord kRecord6_0 = {503, &DispatchStub<6>, 6, PG_NONE, 0, nullptr, 0};
// The configuration page's second page record: the same template and items
// under the title "Options".
constexpr WindowRecord kRecord6_1 = {503, &DispatchStub<6>, 6, CONF_SECOND_RECORD_TITLE, 0, nullptr, 0};
constexpr const WindowRecord& kRecord8_0 = ABOUT_WindowRecord;
constexpr WindowRecord kRecord10_0 = {509, &DispatchStub<10>, 10, PG_NONE, 0, nullptr, 0};
// Windows 11, 26 and 27 are the pages of the colour page's nested sheet.
constexpr const WindowRecord& kRecord11_0 = CLRP_NestedPages[0];
constexpr WindowRecord kRecord13_0 = {504, &DispatchStub<13>, 13, PG_NONE, 0, kSubsOf13_0, 2};
// Windows 14, 28 and 39 are pages of the layout page's nested sheet.
constexpr const WindowRecord& kRecord14_0 = LAYP_NestedPages[0];
constexpr WindowRecord kRecord16_0 = {529, &PG_Window16Proc, 16, PG_NONE, 36891, nullptr, 0};
constexpr WindowRecord kRecord17_0 = {538, &DispatchStub<17>, 17, PG_NONE, 36894, kSubsOf17_0, 5};
constexpr WindowRecord kRecord18_0 = {525, &DispatchStub<18>, 18, 423, 0, nullptr, 0};
constexpr WindowRecord kRecord19_0 = {525, &DispatchStub<19>, 19, 424, 0, nullptr, 0};
constexpr WindowRecord kRecord20_0 = {532, &DispatchStub<20>, 20, PG_NONE, 36868, nullptr, 0};
constexpr WindowRecord kRecord21_0 = {534, &DispatchStub<21>, 21, PG_NONE, 0, nullptr, 0};
constexpr WindowRecord kRecord22_0 = {JOBD_SECURE_TEMPLATE, &PG_Window22Proc, 22, PG_NONE, 0, nullptr, 0};
constexpr const WindowRecord& kRecord23_0 = FSUB_WindowRecord;
constexpr const WindowRecord& kRecord24_0 = CPAPER_WindowRecord;
constexpr WindowRecord kRecord25_0 = {536, &DispatchStub<25>, 25, PG_NONE, 0, nullptr, 0};
constexpr const WindowRecord& kRecord26_0 = CLRP_NestedPages[1];
constexpr const WindowRecord& kRecord27_0 = CLRP_NestedPages[2];
constexpr const WindowRecord& kRecord28_0 = LAYP_NestedPages[2];
constexpr WindowRecord kRecord29_0 = {2770, &PG_Window29Proc, 29, PG_NONE, 0, nullptr, 0};
constexpr WindowRecord kRecord35_0 = {FAV_SAVE_TEMPLATE, &PG_Window35Proc, 35, PG_NONE, 0, nullptr, 0};
constexpr WindowRecord kRecord36_0 = {FAV_MANAGE_TEMPLATE, &PG_Window36Proc, 36, PG_NONE, 0, nullptr, 0};
constexpr WindowRecord kRecord37_0 = {867, &PG_Window37Proc, 37, PG_NONE, 0, nullptr, 0};
constexpr const WindowRecord& kRecord39_0 = LAYP_NestedPages[3];
constexpr WindowRecord kRecord40_0 = {3460, &DispatchStub<40>, 40, PG_NONE, 0, nullptr, 0};
constexpr WindowRecord kRecord41_0 = {3490, &DispatchStub<41>, 41, PG_NONE, 0, nullptr, 0};
constexpr WindowRecord kRecord42_0 = {JOBD_SAMPLE_TEMPLATE, &PG_Window42Proc, 42, PG_NONE, 0, nullptr, 0};
constexpr WindowRecord kRecord43_0 = {JOBD_DELAYED_TEMPLATE, &PG_Window43Proc, 43, PG_NONE, 0, nullptr, 0};
constexpr WindowRecord kRecord44_0 = {JOBD_STORED_TEMPLATE, &PG_Window44Proc, 44, PG_NONE, 0, nullptr, 0};
constexpr WindowRecord kRecord46_0 = {3580, &DispatchStub<46>, 46, PG_NONE, 0, kSubsOf46_0, 3};
constexpr WindowRecord kRecord47_0 = {3520, &DispatchStub<47>, PG_RECORD_NUMBER_UNSET, PG_NONE, 0, nullptr, 0};
constexpr WindowRecord kRecord48_0 = {3670, &PG_Window48Proc, 48, PG_NONE, 0, nullptr, 0};
constexpr WindowRecord kRecord50_0 = {526, &DispatchStub<50>, 50, PG_NONE, 0, nullptr, 0};
constexpr WindowRecord kRecord51_0 = {526, &DispatchStub<51>, 51, PG_NONE, 0, nullptr, 0};
constexpr WindowRecord kRecord52_0 = {517, &DispatchStub<52>, 52, PG_NONE, 0, nullptr, 0};
constexpr WindowRecord kRecord52_1 = {6011, &DispatchStub<52>, 52, PG_NONE, 0, nullptr, 0};
constexpr WindowRecord kRecord53_0 = {3731, &DispatchStub<53>, 53, PG_NONE, 0, nullptr, 0};
constexpr WindowRecord kRecord54_0 = {3771, &DispatchStub<54>, 54, PG_NONE, 0, nullptr, 0};
constexpr WindowRecord kRecord55_0 = {CSIZE_TEMPLATE, &PG_Window55Proc, 55, PG_NONE, 0, nullptr, 0};

// The entries of the pages, one per variant.
constexpr WndInfoEntry kPage1_0 = {1, &kInfo1_0, &kRecord1_0};
constexpr WndInfoEntry kPage1_1 = {1, &kInfo1_1, &kRecord1_1};
constexpr WndInfoEntry kPage1_2 = {1, &kInfo1_2, &kRecord1_2};
constexpr WndInfoEntry kPage2_0 = {2, &kInfo2_0, &kRecord2_0};
constexpr WndInfoEntry kPage3_0 = {3, &kInfo3_0, &kRecord3_0};
constexpr WndInfoEntry kPage3_1 = {3, &kInfo3_1, &kRecord3_1};
constexpr WndInfoEntry kPage5_0 = {5, &kInfo5_0, &kRecord5_0};
constexpr WndInfoEntry kPage6_0 = {6, &kInfo6_0, &kRecord6_0};
constexpr WndInfoEntry kPage6_1 = {6, &kInfo6_0, &kRecord6_1};
constexpr WndInfoEntry kPage13_0 = {13, &kInfo13_0, &kRecord13_0};
constexpr WndInfoEntry kPage17_0 = {17, &kInfo17_0, &kRecord17_0};
constexpr WndInfoEntry kPage46_0 = {46, &kInfo46_0, &kRecord46_0};
constexpr WndInfoEntry kPage52_0 = {52, &kInfo52_0, &kRecord52_0};
constexpr WndInfoEntry kPage52_1 = {52, &kInfo52_1, &kRecord52_1};

// Item kinds whose generic behaviour lives above the engine.
constexpr KindHandlerRow kUpperKindRows[] = {
    {PG_KIND_PICTURE, &ILL_HandlePictureItem},
    {PG_KIND_NONE, nullptr},  // end of the table
};

struct CatalogueRow {
  SHORT nType;
  INT cVariants;
  const WndInfoEntry* apEntries[3];
  const WindowRecord* apRecords[3];
};

constexpr CatalogueRow kCatalogue[PG_WINDOW_SLOTS] = {
    {},  // 0
    {PG_TYPE_PAGE, 3, {&kPage1_0, &kPage1_1, &kPage1_2}, {&kRecord1_0, &kRecord1_1, &kRecord1_2}},  // 1
    {PG_TYPE_PAGE, 1, {&kPage2_0, nullptr, nullptr}, {&kRecord2_0, nullptr, nullptr}},  // 2
    {PG_TYPE_PAGE, 2, {&kPage3_0, &kPage3_1, nullptr}, {&kRecord3_0, &kRecord3_1, nullptr}},  // 3
    {PG_TYPE_DIALOG, 1, {&kSub4, nullptr, nullptr}, {&kRecord4_0, nullptr, nullptr}},  // 4
    {PG_TYPE_PAGE, 1, {&kPage5_0, nullptr, nullptr}, {&kRecord5_0, nullptr, nullptr}},  // 5
    {PG_TYPE_PAGE, 2, {&kPage6_0, &kPage6_1, nullptr}, {&kRecord6_0, &kRecord6_1, nullptr}},  // 6
    {},  // 7
    {PG_TYPE_DIALOG, 1, {&kSub8, nullptr, nullptr}, {&kRecord8_0, nullptr, nullptr}},  // 8
    {},  // 9
    {PG_TYPE_DIALOG, 1, {&kSub10, nullptr, nullptr}, {&kRecord10_0, nullptr, nullptr}},  // 10
    {PG_TYPE_NESTED_PAGE, 1, {&kSub11, nullptr, nullptr}, {&kRecord11_0, nullptr, nullptr}},  // 11
    {},  // 12
    {PG_TYPE_PAGE, 1, {&kPage13_0, nullptr, nullptr}, {&kRecord13_0, nullptr, nullptr}},  // 13
    {PG_TYPE_NESTED_PAGE, 1, {&kSub14, nullptr, nullptr}, {&kRecord14_0, nullptr, nullptr}},  // 14
    {},  // 15
    {PG_TYPE_DIALOG, 1, {&kSub16, nullptr, nullptr}, {&kRecord16_0, nullptr, nullptr}},  // 16
    {PG_TYPE_PAGE, 1, {&kPage17_0, nullptr, nullptr}, {&kRecord17_0, nullptr, nullptr}},  // 17
    {PG_TYPE_DIALOG, 1, {&kSub18, nullptr, nullptr}, {&kRecord18_0, nullptr, nullptr}},  // 18
    {PG_TYPE_DIALOG, 1, {&kSub19, nullptr, nullptr}, {&kRecord19_0, nullptr, nullptr}},  // 19
    {PG_TYPE_DIALOG, 1, {&kSub20, nullptr, nullptr}, {&kRecord20_0, nullptr, nullptr}},  // 20
    {PG_TYPE_DIALOG, 1, {&kSub21, nullptr, nullptr}, {&kRecord21_0, nullptr, nullptr}},  // 21
    {PG_TYPE_DIALOG, 1, {&kSub22, nullptr, nullptr}, {&kRecord22_0, nullptr, nullptr}},  // 22
    {PG_TYPE_DIALOG, 1, {&kSub23, nullptr, nullptr}, {&kRecord23_0, nullptr, nullptr}},  // 23
    {PG_TYPE_DIALOG, 1, {&kSub24, nullptr, nullptr}, {&kRecord24_0, nullptr, nullptr}},  // 24
    {PG_TYPE_DIALOG, 1, {&kSub25, nullptr, nullptr}, {&kRecord25_0, nullptr, nullptr}},  // 25
    {PG_TYPE_NESTED_PAGE, 1, {&kSub26, nullptr, nullptr}, {&kRecord26_0, nullptr, nullptr}},  // 26
    {PG_TYPE_NESTED_PAGE, 1, {&kSub27, nullptr, nullptr}, {&kRecord27_0, nullptr, nullptr}},  // 27
    {PG_TYPE_NESTED_PAGE, 1, {&kSub28, nullptr, nullptr}, {&kRecord28_0, nullptr, nullptr}},  // 28
    {PG_TYPE_NESTED_PAGE, 1, {&kSub29, nullptr, nullptr}, {&kRecord29_0, nullptr, nullptr}},  // 29
    {},  // 30
    {},  // 31
    {},  // 32
    {},  // 33
    {},  // 34
    {PG_TYPE_DIALOG, 1, {&kSub35, nullptr, nullptr}, {&kRecord35_0, nullptr, nullptr}},  // 35
    {PG_TYPE_DIALOG, 1, {&kSub36, nullptr, nullptr}, {&kRecord36_0, nullptr, nullptr}},  // 36
    {PG_TYPE_DIALOG, 1, {&kSub37, nullptr, nullptr}, {&kRecord37_0, nullptr, nullptr}},  // 37
    {},  // 38
    {PG_TYPE_NESTED_PAGE, 1, {&kSub39, nullptr, nullptr}, {&kRecord39_0, nullptr, nullptr}},  // 39
    {PG_TYPE_DIALOG, 1, {&kSub40, nullptr, nullptr}, {&kRecord40_0, nullptr, nullptr}},  // 40
    {PG_TYPE_DIALOG, 1, {&kSub41, nullptr, nullptr}, {&kRecord41_0, nullptr, nullptr}},  // 41
    {PG_TYPE_DIALOG, 1, {&kSub42, nullptr, nullptr}, {&kRecord42_0, nullptr, nullptr}},  // 42
    {PG_TYPE_DIALOG, 1, {&kSub43, nullptr, nullptr}, {&kRecord43_0, nullptr, nullptr}},  // 43
    {PG_TYPE_DIALOG, 1, {&kSub44, nullptr, nullptr}, {&kRecord44_0, nullptr, nullptr}},  // 44
    {},  // 45
    {PG_TYPE_PAGE, 1, {&kPage46_0, nullptr, nullptr}, {&kRecord46_0, nullptr, nullptr}},  // 46
    {PG_TYPE_DIALOG, 1, {&kSub47, nullptr, nullptr}, {&kRecord47_0, nullptr, nullptr}},  // 47
    {PG_TYPE_DIALOG, 1, {&kSub48, nullptr, nullptr}, {&kRecord48_0, nullptr, nullptr}},  // 48
    {},  // 49
    {PG_TYPE_DIALOG, 1, {&kSub50, nullptr, nullptr}, {&kRecord50_0, nullptr, nullptr}},  // 50
    {PG_TYPE_DIALOG, 1, {&kSub51, nullptr, nullptr}, {&kRecord51_0, nullptr, nullptr}},  // 51
    {PG_TYPE_PAGE, 2, {&kPage52_0, &kPage52_1, nullptr}, {&kRecord52_0, &kRecord52_1, nullptr}},  // 52
    {PG_TYPE_DIALOG, 1, {&kSub53, nullptr, nullptr}, {&kRecord53_0, nullptr, nullptr}},  // 53
    {PG_TYPE_DIALOG, 1, {&kSub54, nullptr, nullptr}, {&kRecord54_0, nullptr, nullptr}},  // 54
    {PG_TYPE_DIALOG, 1, {&kSub55, nullptr, nullptr}, {&kRecord55_0, nullptr, nullptr}},  // 55
};

}  // namespace

BOOL PG_GetCatalogueWindow(INT nWindow, CatalogueWindow* pWindow) {
  if (pWindow == nullptr || nWindow < 0 || nWindow >= PG_WINDOW_SLOTS) return FALSE;
  const CatalogueRow& row = kCatalogue[nWindow];
  if (row.nType == 0) return FALSE;
  pWindow->nType = row.nType;
  pWindow->dwHelpTopic = row.apEntries[0]->pInfo->dwHelpTopic;
  pWindow->cVariants = row.cVariants;
  return TRUE;
}

const WndInfoEntry* PG_GetWindowEntry(INT nWindow, INT nVariant) {
  if (nWindow < 0 || nWindow >= PG_WINDOW_SLOTS || nVariant < 0) return nullptr;
  const CatalogueRow& row = kCatalogue[nWindow];
  return nVariant < row.cVariants ? row.apEntries[nVariant] : nullptr;
}

const WindowRecord* PG_GetWindowRecord(INT nWindow, INT nVariant) {
  if (nWindow < 0 || nWindow >= PG_WINDOW_SLOTS || nVariant < 0) return nullptr;
  const CatalogueRow& row = kCatalogue[nWindow];
  return nVariant < row.cVariants ? row.apRecords[nVariant] : nullptr;
}

const KindHandlerRow* PG_GetCatalogueKindRows() {
  return kUpperKindRows;
}
