// The item tables of the main page's three layouts (templates 518, 3856 and
// 580): which control shows which setting and which handler serves it.
#pragma once

#include <windows.h>

#include "page_engine/window_catalogue.h"

// Controls of the layouts besides those main_page.h names.
enum : INT {
  MAINP_NOTE_CHANGE_BUTTON = 1003,  // layout 518: opens window 20
  MAINP_LAYOUT_BUTTON = 1001,       // layout 580: opens window 10
  MAINP_MEDIA_BUTTON = 1008,        // layout 580: opens window 41
  MAINP_COPIES_EDIT = 1011,
  MAINP_DUPLEX_COMBO = 1012,
  MAINP_FAVORITES_COMBO = 1013,
  MAINP_SOURCE_COMBO = 1016,  // layout 580: setting 265
  MAINP_STAPLE_COMBO = 1018,
  MAINP_PUNCH_COMBO = 1019,
  MAINP_PUNCH_EDGE_LABEL = 1762,  // layout 518: greyed with the edge's radio buttons
  MAINP_STAPLE_LABEL = 2830,      // layout 518: greyed with the staple's combo
  MAINP_PUNCH_LABEL = 2831,       // layout 518: greyed with the punch's combo
  MAINP_OUTPUT_COMBO = 1021,  // setting 444
  MAINP_OFFSET_CHECK = 1023,  // setting 331
  MAINP_COLLATE_CHECK = 1031,
  MAINP_FAVORITES_SAVE = 1355,
  MAINP_FAVORITES_MANAGE = 1356,
  MAINP_COLOUR_COMBO = 1615,
  MAINP_JOB_TYPE_COMBO = 1699,
  MAINP_MONITOR_BUTTON = 3831,
  MAINP_JOB_TYPE_PICTURE = 3836,
  MAINP_DUPLEX_PICTURE = 3838,
  MAINP_COLOUR_PICTURE = 3849,
  MAINP_STAPLE_PICTURE = 3850,
  MAINP_PUNCH_PICTURE = 3851,
  MAINP_PRODUCT_IMAGE = 3852,
  MAINP_PAPER_SUMMARY = 3854,
  MAINP_PAPER_BUTTON = 3855,  // layouts 518 and 3856: opens window 53
  MAINP_LINK_INDICATOR = 3856,
  MAINP_FINISHING_SUMMARY = 3858,  // layout 3856
  MAINP_FINISHING_BUTTON = 3859,   // layout 3856: opens window 54
  MAINP_OTHER_COMBO = 3860,        // layout 580: setting 1349
  MAINP_MEDIA_COMBO = 3861,        // layout 580: setting 388
  MAINP_FEED_EDGE_COMBO = 3462,    // layout 580: setting 438
  MAINP_FEED_EDGE_PICTURE = 3465,
};

// The descriptors of window 1's three layouts (catalogue variants 0, 1, 2).
extern const WndInfo MAINP_PageInfo518;
extern const WndInfo MAINP_PageInfo3856;
extern const WndInfo MAINP_PageInfo580;
