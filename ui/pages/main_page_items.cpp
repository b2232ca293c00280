// The item tables of the main page's three layouts. Every layout carries the
// favourites row, the paper summary, the printer picture with its link
// indicator, the product image, the status-monitor button, the copies field
// and the job type with its button; the rest follows what each layout shows
// of the paper and the finishing.
#include "pages/main_page_items.h"

#include "illustrations/picture_choosers.h"
#include "illustrations/picture_engine.h"
#include "page_engine/button_actions.h"
#include "page_engine/check_radio.h"
#include "page_engine/edit_box.h"
#include "page_engine/edit_records.h"
#include "dialogs/offer_dialogs.h"
#include "favorites/favorites.h"
#include "page_parts/main_page.h"
#include "pages/main_page_pictures.h"
#include "page_parts/settings_summary.h"
#include "page_parts/shared_handlers.h"
#include "resource_ids.h"

namespace {

// Builds the item tables that tell the page engine which controls each layout of the main page
// has, which settings they follow and which handler or window answers them. Short setting lists
// feed the rows, while window actions and field specs serve as their kind data. A macro puts the
// same rows at the head of all three tables before each adds its own, and the tables are exported
// as WndInfo objects. The window actions must stay where they were built, because each holds a
// pointer into itself.
constexpr WORD kMpShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;

// Settings the layouts show.
enum : WORD {
  kMpPaper = 8,
  kMpCopies = 12,
  kMpDuplex = 16,
  kMpCollate = 18,
  kMpSource = 265,
  kMpColourMode = 270,
  kMpStaple = 320,
  kMpOffset = 331,
  kMpJobType = 334,
  kMpPunch = 341,
  kMpMediaType = 388,
  kMpFeedEdge = 438,
  kMpOutputTray = 444,
  kMpPunchEdge = 445,
  kMpOther = 1349,
};
// The engine's pseudo settings of the buttons that open a window.
enum : WORD {
  // These ids bind buttons in the same way as the real settings bind fields, so a button row can
  // ask for the same checks on activation and refresh.
  kMpPaperFinishingWindow = 36868,
  kMpVariantWindow = 36874,
  kMpLayoutWindow = 36882,
  // Used twice: as the binding of the job-type button and as the setting checked before one of its
  // dialogs opens. Both uses have to name the same id, or the button and its dialogs could follow
  // different rules.
  kMpJobTypeWindow = 36896,
  kMpMonitorButton = 36897,
  kMpMediaWindow = 36899,
  kMpCustomSizeWindow = 36904,
};

// The one list here with two entries: the paper summary depends on the paper and on the source, so
// its row is bound to both.
constexpr ItemSetting kMpPaperSummary[] = {{kMpPaper, kMpShown}, {kMpSource, kMpShown}};
constexpr ItemSetting kMpPaperSetting[] = {{kMpPaper, kMpShown}};
constexpr ItemSetting kMpCopiesSetting[] = {{kMpCopies, kMpShown}};
constexpr ItemSetting kMpDuplexSetting[] = {{kMpDuplex, kMpShown}};
constexpr ItemSetting kMpCollateSetting[] = {{kMpCollate, kMpShown}};
constexpr ItemSetting kMpSourceSetting[] = {{kMpSource, kMpShown}};
constexpr ItemSetting kMpColourSetting[] = {{kMpColourMode, kMpShown}};
constexpr ItemSetting kMpStapleSetting[] = {{kMpStaple, kMpShown}};
constexpr ItemSetting kMpOffsetSetting[] = {{kMpOffset, kMpShown}};
// Not to be confused with kMpJobTypeButton: the combo and the picture follow setting 334 through
// this list, while the button follows the pseudo setting 36896.
constexpr ItemSetting kMpJobTypeSetting[] = {{kMpJobType, kMpShown}};
constexpr ItemSetting kMpPunchSetting[] = {{kMpPunch, kMpShown}};
constexpr ItemSetting kMpMediaSetting[] = {{kMpMediaType, kMpShown}};
constexpr ItemSetting kMpFeedEdgeSetting[] = {{kMpFeedEdge, kMpShown}};
constexpr ItemSetting kMpOutputSetting[] = {{kMpOutputTray, kMpShown}};
// All three punch-edge radio buttons bind this one setting, so they present a single value between
// them.
constexpr ItemSetting kMpPunchEdgeSetting[] = {{kMpPunchEdge, kMpShown}};
constexpr ItemSetting kMpOtherSetting[] = {{kMpOther, kMpShown}};
constexpr ItemSetting kMpPaperFinishingButton[] = {{kMpPaperFinishingWindow, kMpShown}};
constexpr ItemSetting kMpVariantButton[] = {{kMpVariantWindow, kMpShown}};
constexpr ItemSetting kMpLayoutButton[] = {{kMpLayoutWindow, kMpShown}};
constexpr ItemSetting kMpJobTypeButton[] = {{kMpJobTypeWindow, kMpShown}};
constexpr ItemSetting kMpMonitorSetting[] = {{kMpMonitorButton, kMpShown}};
constexpr ItemSetting kMpMediaButton[] = {{kMpMediaWindow, kMpShown}};
constexpr ItemSetting kMpCustomSizeButton[] = {{kMpCustomSizeWindow, kMpShown}};

// ---- buttons and the windows they open ----------------------------------------------

// A modal window of the catalogue; with a setting, the button checks it
// before the window opens. The action points at its own spec, so it is
// built in place and never copied.
struct MpWindowAction {
  // Declared before action so that it is filled when action takes its address. Members are
  // initialised in the order of declaration, whatever order the constructor lists them in.
  SubDialogSpec spec;
  ButtonActionData action;
  // The second field of the spec says whether a setting is checked and the third says which.
  // MpWindowAction(20) gives 0 and 0, so its window opens without a check; MpWindowAction(22,
  // 36896) gives 1 and 36896. Zero therefore cannot be passed as a setting to check.
  explicit MpWindowAction(INT nWindow, WORD wCheckedSetting = 0)
      : spec{PG_GetWindowRecord(nWindow, PG_VARIANT_DEFAULT), static_cast<WORD>(wCheckedSetting != 0 ? 1 : 0),
             wCheckedSetting, PG_NONE, 0},
        action{PG_ACTION_DIALOG, &spec} {}
  // A copy's action would still point at the spec of the object it came from, and would dangle
  // once that object was gone.
  MpWindowAction(const MpWindowAction&) = delete;
  MpWindowAction& operator=(const MpWindowAction&) = delete;
};

// These constructors look up their records while static objects are being initialised, before a
// page can open. PG_GetWindowRecord must therefore not depend on data that another source file
// builds at run time, since the order between files is not fixed.
const MpWindowAction kMpOpenPaperFinishing(20);
const MpWindowAction kMpOpenLayout(10);
const MpWindowAction kMpOpenMedia(41);
const MpWindowAction kMpOpenPaperSource(53);
const MpWindowAction kMpOpenFinishing(54);
const MpWindowAction kMpOpenCustomSize(55);
const MpWindowAction kMpOpenSaveFavorite(35);
const MpWindowAction kMpOpenManageFavorites(36);

// The job-type button leads to the dialog of the current job type; each
// dialog opens only while the button's own setting allows it.
const MpWindowAction kMpOpenSecure(22, kMpJobTypeWindow);
const MpWindowAction kMpOpenSample(42, kMpJobTypeWindow);
const MpWindowAction kMpOpenStored(44, kMpJobTypeWindow);
const MpWindowAction kMpOpenDelayed(43, kMpJobTypeWindow);
// Pairs a job type with its dialog, and the window numbers do not run in step: type 3 opens window
// 44 and type 4 opens window 43. The actions are defined above this table because objects in one
// file are initialised from top to bottom.
const JobTypeButtonEntry kMpJobTypeEntries[] = {
    {1, kMpOpenSecure.action}, {2, kMpOpenSample.action}, {3, kMpOpenStored.action}, {4, kMpOpenDelayed.action}};
// The count is written by hand and has to grow with kMpJobTypeEntries, or a new entry would not be
// counted.
const JobTypeButtonData kMpJobTypeData = {kMpJobTypeEntries, 4};

// ---- fields -------------------------------------------------------------------------

// The copies field: a plain number; its length follows the model's
// maximum at every activation.
NumberFormat g_mpCopiesFormat = {0, 0};
// The three layouts share this spec through the common rows. It is const, so the length set at
// activation is not kept here.
const EditSpec kMpCopiesSpec = {PG_EDIT_NUMERIC, 3, nullptr, &g_mpCopiesFormat, PG_EDIT_CHECK_KILLFOCUS, nullptr};
const EditKindData kMpCopiesData = {&kMpCopiesSpec};

constexpr INT kMpPunchEdgeIds[] = {1763, 1769, 1764};
// The ids are not a contiguous run, so the group lists them one by one instead of giving a first
// and a last. The count must match the list, and each button's row passes the whole group.
constexpr RadioGroupSpec kMpPunchEdgeGroup = {3, kMpPunchEdgeIds};

// ---- rows every layout shares ---------------------------------------------------------

#define MAINP_COMMON_ROWS                                                                                          \
  PG_UnboundItem(PG_NONE, PG_KIND_NONE, &DOCEV_QueryModelHook, nullptr),                                          \
      PG_TableItem(MAINP_MONITOR_BUTTON, kMpMonitorSetting, PG_KIND_BUTTON, &PG_MonitorOrWebButton, nullptr),       \
      PG_TableItem(MAINP_COPIES_EDIT, kMpCopiesSetting, PG_KIND_EDIT, &PG_CopiesEditHandler, &kMpCopiesData),         \
      PG_TableItem(MAINP_PAPER_SUMMARY, kMpPaperSummary, PG_KIND_NONE, &PG_HandleSummaryBox, nullptr),               \
      PG_UnboundItem(MAINP_PRODUCT_IMAGE, PG_KIND_PICTURE, &PG_HandleProductImage, &PG_ProductImageSpec),           \
      PG_UnboundItem(MAINP_OPTIONS_PICTURE, PG_KIND_PICTURE, nullptr, &PG_StatusPictureSpec),                       \
      PG_UnboundItem(MAINP_LINK_INDICATOR, PG_KIND_PICTURE, &SMON_HandleStatusLinkPicture, &PG_StatusLinkSpec),     \
      PG_TableItem(MAINP_JOB_TYPE_BUTTON, kMpJobTypeButton, PG_KIND_BUTTON, &PG_HandleJobTypeButton, &kMpJobTypeData), \
      PG_TableItem(MAINP_JOB_TYPE_COMBO, kMpJobTypeSetting, PG_KIND_COMBO, nullptr, nullptr),                       \
      PG_TableItem(MAINP_JOB_TYPE_PICTURE, kMpJobTypeSetting, PG_KIND_PICTURE, nullptr, &g_JobTypePicture),         \
      PG_UnboundItem(MAINP_FAVORITES_COMBO, PG_KIND_NONE, &FAV_HandleFavoriteCombo, nullptr),                      \
      PG_UnboundItem(MAINP_FAVORITES_SAVE, PG_KIND_BUTTON, &FAV_OnSaveButton, &kMpOpenSaveFavorite.action),         \
      PG_UnboundItem(MAINP_FAVORITES_MANAGE, PG_KIND_BUTTON, &FAV_OnManageButton, &kMpOpenManageFavorites.action),  \
      PG_TableItem(MAINP_DUPLEX_COMBO, kMpDuplexSetting, PG_KIND_COMBO, nullptr, nullptr),                          \
      PG_TableItem(MAINP_DUPLEX_PICTURE, kMpDuplexSetting, PG_KIND_PICTURE, nullptr, &g_DuplexPicture),             \
      PG_TableItem(MAINP_COLOUR_COMBO, kMpColourSetting, PG_KIND_COMBO, nullptr, nullptr),                          \
      PG_TableItem(MAINP_COLOUR_PICTURE, kMpColourSetting, PG_KIND_PICTURE, nullptr, &g_MainPageColorModePicture)

// The macro ends without a comma, so the table supplies it. This layout shows stapling and
// punching as controls of their own, with a picture beside each combo and the three edge buttons
// under one label. A control already in the common rows must not be added again, or it would have
// two rows.
const CtrlInfo kMpItems518[] = {
    MAINP_COMMON_ROWS,
    PG_UnboundItem(MAINP_PAPER_BUTTON, PG_KIND_BUTTON, &PG_NoteChangeButton, &kMpOpenPaperSource.action),
    PG_TableItem(MAINP_NOTE_CHANGE_BUTTON, kMpPaperFinishingButton, PG_KIND_BUTTON, &PG_NoteChangeButton,
                 &kMpOpenPaperFinishing.action),
    PG_TableItem(MAINP_COLLATE_CHECK, kMpCollateSetting, PG_KIND_CHECK, nullptr, nullptr),
    PG_TableItem(MAINP_STAPLE_COMBO, kMpStapleSetting, PG_KIND_COMBO, nullptr, nullptr, MAINP_STAPLE_LABEL,
                 IDS_KEY_MAIN_STAPLE),
    PG_TableItem(MAINP_STAPLE_PICTURE, kMpStapleSetting, PG_KIND_PICTURE, nullptr, &g_StaplePicture),
    PG_TableItem(MAINP_PUNCH_COMBO, kMpPunchSetting, PG_KIND_COMBO, nullptr, nullptr, MAINP_PUNCH_LABEL,
                 IDS_KEY_MAIN_PUNCH),
    PG_TableItem(MAINP_PUNCH_PICTURE, kMpPunchSetting, PG_KIND_PICTURE, nullptr, &g_PunchPicture),
    PG_TableItem(1763, kMpPunchEdgeSetting, PG_KIND_RADIO, nullptr, &kMpPunchEdgeGroup,
                 MAINP_PUNCH_EDGE_LABEL),
    PG_TableItem(1769, kMpPunchEdgeSetting, PG_KIND_RADIO, nullptr, &kMpPunchEdgeGroup,
                 MAINP_PUNCH_EDGE_LABEL),
    PG_TableItem(1764, kMpPunchEdgeSetting, PG_KIND_RADIO, nullptr, &kMpPunchEdgeGroup,
                 MAINP_PUNCH_EDGE_LABEL),
    PG_TableItem(MAINP_OUTPUT_COMBO, kMpOutputSetting, PG_KIND_COMBO, nullptr, nullptr),
    PG_TableItem(MAINP_OFFSET_CHECK, kMpOffsetSetting, PG_KIND_CHECK, nullptr, nullptr),
};

// Here one summary and a button to window 54 take the place of the staple and punch controls and
// the collate box. The paper button opens window 53, as in the table above.
const CtrlInfo kMpItems3856[] = {
    MAINP_COMMON_ROWS,
    PG_UnboundItem(MAINP_PAPER_BUTTON, PG_KIND_BUTTON, &PG_NoteChangeButton, &kMpOpenPaperSource.action),
    PG_UnboundItem(MAINP_FINISHING_SUMMARY, PG_KIND_NONE, &PG_HandleFinishingSummary, nullptr),
    PG_UnboundItem(MAINP_FINISHING_BUTTON, PG_KIND_BUTTON, &PG_HandleFinishingButton, &kMpOpenFinishing.action),
    PG_TableItem(MAINP_OUTPUT_COMBO, kMpOutputSetting, PG_KIND_COMBO, nullptr, nullptr),
    PG_TableItem(MAINP_OFFSET_CHECK, kMpOffsetSetting, PG_KIND_CHECK, nullptr, nullptr),
};

// Paper, source and media are chosen on the page itself here, so there is no button to window 53.
// The output tray and offset controls are left out. The variant button takes its data from
// OFFER_VariantButtonData and not from a window action in this file.
const CtrlInfo kMpItems580[] = {
    MAINP_COMMON_ROWS,
    PG_TableItem(MAINP_PAPER_COMBO, kMpPaperSetting, PG_KIND_COMBO, &PG_HandlePaperCombo, nullptr, 1174),
    PG_TableItem(MAINP_CUSTOM_SIZE_BUTTON, kMpCustomSizeButton, PG_KIND_BUTTON, nullptr, &kMpOpenCustomSize.action),
    PG_TableItem(MAINP_SOURCE_COMBO, kMpSourceSetting, PG_KIND_COMBO, &PG_ChoiceTextRefreshHandler, nullptr),
    PG_TableItem(MAINP_VARIANT_BUTTON, kMpVariantButton, PG_KIND_BUTTON, &PG_VariantButtonHandler,
                 &OFFER_VariantButtonData),
    PG_TableItem(MAINP_LAYOUT_BUTTON, kMpLayoutButton, PG_KIND_BUTTON, &PG_NoteChangeButton, &kMpOpenLayout.action),
    PG_TableItem(MAINP_MEDIA_COMBO, kMpMediaSetting, PG_KIND_COMBO, nullptr, nullptr),
    PG_TableItem(MAINP_MEDIA_BUTTON, kMpMediaButton, PG_KIND_BUTTON, nullptr, &kMpOpenMedia.action),
    PG_TableItem(MAINP_FEED_EDGE_COMBO, kMpFeedEdgeSetting, PG_KIND_COMBO, nullptr, nullptr),
    PG_TableItem(MAINP_FEED_EDGE_PICTURE, kMpFeedEdgeSetting, PG_KIND_PICTURE, nullptr, &g_MainPageSetting438Picture),
    PG_TableItem(MAINP_COLLATE_CHECK, kMpCollateSetting, PG_KIND_CHECK, nullptr, nullptr),
    PG_TableItem(MAINP_OTHER_COMBO, kMpOtherSetting, PG_KIND_COMBO, nullptr, nullptr),
};

#undef MAINP_COMMON_ROWS

// The array is taken by reference only to deduce its length, so the parameter needs no name. With
// the 17 common rows the tables give 29, 22 and 28, and a row added to the macro raises all three
// without further edits. A plain pointer would not compile here.
template <INT N>
constexpr WORD MpCountOf(const CtrlInfo (&)[N]) {
  return static_cast<WORD>(N);
}

constexpr DWORD kMpHelpTopic = 9999;

}  // namespace

// The three records differ only in their table and its count; the help topic is the same, so help
// does not depend on which layout is shown. The tables are private to this file and are reached
// through these objects.
const WndInfo MAINP_PageInfo518 = {kMpItems518, MpCountOf(kMpItems518), kMpHelpTopic, nullptr, nullptr, 0};
const WndInfo MAINP_PageInfo3856 = {kMpItems3856, MpCountOf(kMpItems3856), kMpHelpTopic, nullptr, nullptr, 0};
const WndInfo MAINP_PageInfo580 = {kMpItems580, MpCountOf(kMpItems580), kMpHelpTopic, nullptr, nullptr, 0};
