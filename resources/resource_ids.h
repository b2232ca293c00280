// Identifiers of the driver resource file kestres.xrs. The numbers are fixed:
// the drivers ask for them by number; the texts are ours.
#pragma once

// Renderer: messages and captions.
#define IDS_ICC_PROFILE_UNUSABLE 1
#define IDS_CREATE_FOLDER_FAILED 2
#define IDS_FORM_WRITE_RETRY 4
#define IDS_DISK_FULL_RETRY 5
#define IDS_ERROR_CAPTION 6
#define IDS_STORED_JOB_RENDERER 12

// Renderer: the Shift-JIS glyph set of the resident fonts (name 6, type 260).
#define IDR_GLYPH_SET_932 6
#define RT_GLYPH_SET 260

// Settings core.
#define IDS_CUSTOM_PAPER_BASE 16
#define IDS_CONFLICT_CAPTION 265
#define IDS_WATERMARK_SETTING_NAME 302
#define IDS_OUTPUT_SUFFIX 305
#define IDS_EMPTY_USER_VALUE 306
#define IDS_DEFAULT_SET_ERROR 389
#define IDS_STAMP_STORE_FULL 427
#define IDS_FORM_FILE_EXTENSION 451
#define IDS_RANGE_WARNING 700
#define IDS_CONFLICT_WITH_VALUE 701
#define IDS_PAPER_SIZE_MM 703
#define IDS_PAPER_RANGE_MM 704
#define IDS_QUESTION_WITH_VALUE 705
#define IDS_SETTING_LINE 706
#define IDS_SETTING_AND_STORED 707
#define IDS_NOT_AVAILABLE_WARNING 708
#define IDS_STORED_VALUE_QUESTION 709
#define IDS_CONFLICT_CODE7 710
#define IDS_CHANGED_NOTICE 711
#define IDS_GROUP_CHANGE_QUESTION 712
#define IDS_PAPER_SIZE_KIND3 713
#define IDS_PAPER_SIZE_KIND2 714
#define IDS_PAPER_SIZE_KIND1 715
#define IDS_PAPER_SIZE_KIND0 716
#define IDS_CONFLICT_NO_VALUE 724
#define IDS_QUESTION_NO_VALUE 725
#define IDS_FAX_COVER_FIRST 1770
#define IDS_FAX_COVER_LAST 1789
#define IDS_STAMP_CHARSET 1790
#define IDS_STAMP_FIRST_TEXT 1791
#define IDS_STAMP_DEFAULT_FACE 1812
#define IDS_QUESTION_SEPARATION 2000
#define IDS_SEPARATION_NAME 2001
#define IDS_SEPARATION_ON 2002
#define IDS_SEPARATION_OFF 2003
#define IDS_SETTING_286_NAME 2004
#define IDS_PAPER_CAPTION_JOIN 2009
#define IDS_RESTRICTED_WARNING 4733
#define IDS_USER_DEFAULT_NAME 5052
#define IDS_STORED_JOB 5144
#define IDS_UI_LANGUAGE 5146
#define IDS_STAMP_NUMBER_FIRST 5149
#define IDS_STAMP_NUMBER_LAST 5173
#define IDS_CUSTOM_PAPER_ENTRY 5174
#define IDS_PAPER_SIZE_INCH 9247
#define IDS_SHARED_FOLDER 9374
#define IDS_SHARED_FORMS 9377
#define IDS_SHARED_JOBS 9378
#define IDS_SHARED_EXPORTS 9379

// User-interface driver entry: the printer folder's printing-defaults title
// and the status monitor's key (printer-data value name, subkey).
#define IDS_PRINTING_DEFAULTS_TITLE 751
#define IDS_MONITOR_KEY_VALUE 5323
#define IDS_MONITOR_SUBKEY 5324
// Page engine: the double-byte space of the typed-text rules (hexadecimal
// bytes) and the sign and decimal-point characters of number texts.
#define IDS_RULE_DOUBLE_BYTE_SPACE 9236
#define IDS_NUMBER_MINUS_SIGN 9239
#define IDS_NUMBER_PLUS_SIGN 9240
#define IDS_NUMBER_DECIMAL_POINT 9241

// Page engine: two device fonts, the screen fonts they are shown with, and
// the screen font of any other device font.
#define IDS_DEVICE_FONT_A 731
#define IDS_DEVICE_FONT_B 732
#define IDS_SCREEN_FONT_A 733
#define IDS_SCREEN_FONT_B 734
#define IDS_SCREEN_FONT_FALLBACK 735
// Bitmap files of watermarks (messages), and the illustration samples made by
// tools/picturegen from pictures/kestres.pictures.
#define IDS_BITMAP_UNREADABLE 9363
#define IDS_BITMAP_NOT_FOUND 9364
#define IDS_BITMAP_CAPTION 9365
#define IDB_SAMPLE_PALETTE 9390
#define IDB_SAMPLE_PALETTE_SECOND 9391
#define IDB_SAMPLE_SIXTEEN_COLOURS 9392
#define IDB_SAMPLE_TRUE_COLOUR 9393

// The driver modules' own strings (kestui, kestgr): the file names they load.
#define IDS_DATA_MANAGER_FILE 32766
#define IDS_RESOURCE_FILE 32767
// Page engine: unit names, the range text of a length control, the margin
// texts of user papers and the main page's paper line.
#define IDS_UNIT_MM 460
#define IDS_UNIT_INCH 461
#define IDS_PAPER_MARGINS_SUFFIX 729
#define IDS_RANGE_TEXT 730
#define IDS_SIZE_SEPARATOR 736
#define IDS_OUTPUT_PAPER_JOIN 9242
#define IDS_ZOOM_PERCENT 9243
#define IDS_ZOOM_BY_LAYOUT 9244
// Print-time user information: dialog 3550 with its two field sets, the
// cancel notice, the user-information object's field names and descriptions,
// and the character rules and messages of the text fields (hexadecimal byte
// ranges in the form of the typed-text check).
#define IDD_USER_INFO 3550
#define IDC_USER_INFO_DEFAULTS 1090
#define IDC_USER_INFO_CANCEL 1091
#define IDC_USER_INFO_OK 1092
#define IDC_USER_INFO_ID_LABEL 1299
#define IDC_USER_INFO_PIN_LABEL 1300
#define IDC_USER_INFO_HELP 1341
#define IDC_USER_INFO_ID 1343
#define IDC_USER_INFO_PIN 1347
#define IDC_USER_INFO_TEXT_LABEL 3522
#define IDC_USER_INFO_TEXT 3523
#define IDC_USER_INFO_ACCOUNT_LABEL 3529
#define IDC_USER_INFO_CODE_LABEL 3530
#define IDC_USER_INFO_ACCOUNT 3531
#define IDC_USER_INFO_CODE 3532
#define IDC_USER_INFO_SET_GROUP 3551
#define IDC_USER_INFO_SET_USER 3552
#define IDC_USER_INFO_SET_ACCOUNT 3553
#define IDS_USER_INFO_CANCELLED 5192
#define IDS_USER_INFO_NAME_ID 9263
#define IDS_USER_INFO_NAME_TEXT 9264
#define IDS_USER_INFO_NAME_PIN 9265
#define IDS_USER_INFO_RULE_PREFIX 9266
#define IDS_USER_INFO_LIMIT_ID 9267
#define IDS_USER_INFO_LIMIT_TEXT 9268
#define IDS_USER_INFO_LIMIT_PIN 9269
#define IDS_USER_INFO_MASK_ID 9270
#define IDS_USER_INFO_MASK_TEXT 9271
#define IDS_USER_INFO_MASK_PIN 9272
#define IDS_TEXT_LENGTH_WARNING 425
#define IDS_TEXT_PLAIN_WARNING 738
#define IDS_TEXT_DIGITS_WARNING 743
#define IDS_RULE_DIGITS_ONLY 9219
#define IDS_RULE_LETTERS 9220
#define IDS_RULE_SYMBOLS 9221
#define IDS_RULE_DOUBLE_BYTE_ALL 9222
#define IDS_RULE_DOUBLE_BYTE_NONE 9233
#define IDS_RULE_DIGITS 9235
// Status monitor: its polling interval (a number of milliseconds), the
// program's file name and the warning when it does not start. The direct-fax
// page (full and short template) with its controls, and the key the phone
// book reads its folder from.
#define IDS_MONITOR_POLLING_INTERVAL 5325
#define IDS_MONITOR_PROGRAM 5326
#define IDS_MONITOR_NOT_STARTED 5327
#define IDS_PHONE_BOOK_KEY 9368
#define IDD_DIRECT_FAX 517
#define IDD_DIRECT_FAX_SHORT 6011
#define IDC_FAX_RESOLUTION_LABEL 6000
#define IDC_FAX_RESOLUTION_FIRST 6001
#define IDC_FAX_RESOLUTION_LAST 6004
#define IDC_FAX_REPORT_LABEL 6005
#define IDC_FAX_REPORT_FIRST 6006
#define IDC_FAX_REPORT_LAST 6008
#define IDC_FAX_HEADER 6009
#define IDC_FAX_PHONE_BOOK 6010
#define IDC_PAGE_DEFAULTS 1090
// Page engine: what follows a control's label, what follows a push button's
// label (also the ellipsis of a cut text) and the mnemonic marker of a label.
#define IDS_LABEL_SUFFIX 466
#define IDS_BUTTON_LABEL_SUFFIX 477
#define IDS_MNEMONIC_MARKER 5188
// Page engine: the range messages of edit boxes and the file name warning.
#define IDS_EDIT_NUMBER_WARNING 445
#define IDS_EDIT_TEXT_WARNING 447
#define IDS_EDIT_MOST_WARNING 737
#define IDS_EDIT_FILE_NAME_WARNING 9371
// Document commit: the warning before a form is registered on a printer shared
// over the network.
#define IDS_SHARED_FORM_WARNING 3
// Document start: the message of a secure or stored job without a user ID,
// the annotation's time format and its date templates (month first, day
// first, year first).
#define IDS_ANNOTATION_TIME 5178
#define IDS_ANNOTATION_DATE_MDY 5179
#define IDS_ANNOTATION_DATE_DMY 5180
#define IDS_ANNOTATION_DATE_YMD 5181
#define IDS_USER_ID_REQUIRED 9328
// Page engine: the file dialogs of the favourites, the watermark picture's
// form file and the colour profiles.
#define IDS_FAVORITES_FILTER_NAME 4707
#define IDS_FAVORITES_FILTER_PATTERN 4708
#define IDS_FAVORITES_IMPORT_TITLE 4709
#define IDS_FAVORITES_EXPORT_TITLE 4710
#define IDS_FAVORITES_EXTENSION 4711
#define IDS_PATH_TOO_LONG 4716
// The main page's favourites list.
#define IDS_FAVORITES_TITLE 4714
#define IDS_FAVORITES_CHANGED_PREFIX 4715
#define IDS_FAVORITES_KEEP_CHANGED 4718
#define IDS_FAVORITES_BUILT_IN_CHANGED 4719
#define IDS_FAVORITE_EXPORT_FAILED 4721
// The favourites manage dialog: its template and controls, the names of its
// fields in messages, the message of a name taken, and the single-byte
// characters a comment may have besides a name's.
#define IDD_MANAGE_FAVORITES 930
#define IDC_MANAGE_COMMENT 1702
#define IDC_MANAGE_COMMENT_LABEL 1703
#define IDC_MANAGE_NAME_LABEL 1704
#define IDC_MANAGE_NAME 1705
#define IDC_MANAGE_LIST 1707
#define IDC_MANAGE_DELETE 1708
#define IDC_MANAGE_DOWN 1709
#define IDC_MANAGE_UP 1710
#define IDC_MANAGE_IMPORT 1715
#define IDC_MANAGE_EXPORT 1716
#define IDC_MANAGE_TREE 1759
#define IDC_MANAGE_OK 1092
#define IDC_MANAGE_CANCEL 1091
#define IDS_FAVORITE_NAME_FIELD 4712
#define IDS_FAVORITE_COMMENT_FIELD 4713
#define IDS_FAVORITE_NAME_TAKEN 4717
#define IDS_FAVORITE_IMPORT_CHANGED 4720
#define IDS_RULE_COMMENT_EXTRA 9231
#define IDS_FORM_FILE_LIMITS 448
#define IDS_FORM_FILE_FILTER_NAME 449
#define IDS_FORM_FILE_FILTER_PATTERN 450
#define IDS_FORM_FILE_TITLE 726
#define IDS_PROFILE_FILTER_NAME 467
#define IDS_PROFILE_FILTER_PATTERN 468
#define IDS_PROFILE_EXTENSION 469
#define IDS_PROFILE_DIRECTORY 470
#define IDS_PROFILE_TITLE 386
#define IDS_PROFILE_PATH_TOO_LONG 380
// Settings icon panel: the watermark's name and its other part, the
// separators behind a setting's name and between parts, the other part's value.
#define IDS_PANEL_WATERMARK 481
#define IDS_PANEL_WATERMARK_PART 5122
#define IDS_PANEL_NAME_SEPARATOR 5314
#define IDS_PANEL_PART_SEPARATOR 5315
#define IDS_PANEL_PART_SET 5316
// Its six icons in group order, lit, then the same six unlit.
#define IDI_PANEL_ORIENTATION 7020
#define IDI_PANEL_COPIES 7021
#define IDI_PANEL_ADDED_SHEETS 7022
#define IDI_PANEL_WATERMARK 7023
#define IDI_PANEL_FINISHING 7024
#define IDI_PANEL_OUTPUT 7025
#define IDI_PANEL_ORIENTATION_OFF 7026
#define IDI_PANEL_COPIES_OFF 7027
#define IDI_PANEL_ADDED_SHEETS_OFF 7028
#define IDI_PANEL_WATERMARK_OFF 7029
#define IDI_PANEL_FINISHING_OFF 7030
#define IDI_PANEL_OUTPUT_OFF 7031
// Favourites details tree: the headings of its groups.
#define IDS_FAV_TREE_MAIN 5317
#define IDS_FAV_TREE_PAPER 5319
#define IDS_FAV_TREE_FINISHING 9447
#define IDS_FAV_TREE_PAPER_PAIR 5147
#define IDS_FAV_TREE_SECOND_PAPER 5148
#define IDS_FAV_TREE_FRONT_COVER 5136
#define IDS_FAV_TREE_BACK_COVER 5137
#define IDS_FAV_TREE_COLOUR 5104
#define IDS_FAV_TREE_BALANCE 5117
#define IDS_FAV_TREE_CYAN 5130
#define IDS_FAV_TREE_MAGENTA 5127
#define IDS_FAV_TREE_YELLOW 5128
#define IDS_FAV_TREE_BLACK 5129
#define IDS_FAV_TREE_LEVELS 5118
#define IDS_FAV_TREE_LEVELS_1 5123
#define IDS_FAV_TREE_LEVELS_2 5124
#define IDS_FAV_TREE_LEVELS_3 5125
#define IDS_FAV_TREE_LEVELS_4 5126
#define IDS_FAV_TREE_PROFILES 5119
#define IDS_FAV_TREE_PAGE_LAYOUT 5318
#define IDS_FAV_TREE_MARGINS 5110
#define IDS_FAV_TREE_PAPER_MARGINS 5133
#define IDS_FAV_TREE_OTHER 5120
#define IDS_FAV_TREE_MORE 5177
#define IDS_FAV_TREE_FONTS 5106
#define IDS_FAV_TREE_DEVICE 9400
// Page overlays: the word before the annotation's page number (none
// follows it in English: string 5145 is left out).
#define IDS_ANNOTATION_PAGE_PREFIX 5140
// Lists and combo boxes: the row of an empty settings list and the value of
// a conflicting setting.
#define IDS_EMPTY_SETTINGS_LIST 391
#define IDS_CONFLICTING_VALUE 5157
// Lists and combo boxes: the on/off marks and the two conflict marks of
// owner-drawn entries.
#define IDI_LIST_OFF 252
#define IDI_LIST_ON 253
#define IDI_LIST_STATE_STOP 384
#define IDI_LIST_STATE_WARN 859
// The custom size dialog: the width and length warnings of a custom paper
// size, the margin warning, the mnemonic templates of the two range labels,
// the dialog and its controls.
#define IDS_CUSTOM_LENGTH_ERROR 377
#define IDS_CUSTOM_WIDTH_ERROR 379
#define IDS_CUSTOM_MARGINS_DO_NOT_FIT 728
#define IDS_CUSTOM_WIDTH_PREFIX 9310
#define IDS_CUSTOM_LENGTH_PREFIX 9311
#define IDD_CUSTOM_SIZE 3790
#define IDC_CUSTOM_WIDTH 3791
#define IDC_CUSTOM_LENGTH 3792
#define IDC_CUSTOM_WIDTH_UPDOWN 3793
#define IDC_CUSTOM_LENGTH_UPDOWN 3794
#define IDC_CUSTOM_WIDTH_RANGE 3795
#define IDC_CUSTOM_LENGTH_RANGE 3796
#define IDC_CUSTOM_WIDTH_UNIT 3797
#define IDC_CUSTOM_LENGTH_UNIT 3798
#define IDC_CUSTOM_UNIT_MM 3804
#define IDC_CUSTOM_UNIT_INCH 3805
#define IDC_CUSTOM_SIZE_OK 1092
#define IDC_CUSTOM_SIZE_CANCEL 1091
// Tray entries: the paper in a tray, upright (orientation 1) or turned.
#define IDI_TRAY_PORTRAIT 1011
#define IDI_TRAY_LANDSCAPE 1012
// Property sheets: the title bar's icon and the warning when the printer's
// settings were saved elsewhere while the device sheet was open.
#define IDI_SHEET_PRINTER 64082
#define IDS_SETTINGS_CHANGED_ELSEWHERE 5328

// Illustrations: the pictures the per-setting choosers show (the job type,
// duplex, staple, punch and colour-mode pictures and those of settings 271,
// 291, 293, 390, 438 and 448; LANDSCAPE where the landscape picture differs,
// ALT the second layout of setting 271, WIDE the models with capability mask
// 0x80000000), and the icons of settings 267 (by setting 437's column, ALT
// the second) and of settings 1291 and 322 (FIRST: only 1291 set, SECOND:
// only 322).
#define IDB_COLOUR_MODE_0 5314
#define IDB_COLOUR_MODE_1 5315
#define IDB_COLOUR_MODE_2 5316
#define IDB_SETTING293_1 5317
#define IDB_SETTING293_2 5318
#define IDB_SETTING293_4 5320
#define IDB_SETTING390_0 5321
#define IDB_SETTING390_1 5322
#define IDB_SETTING390_2 5323
#define IDB_SETTING390_3 5324
#define IDB_SETTING390_4 5325
#define IDB_SETTING390_6 5327
#define IDB_SETTING390_8 5329
#define IDB_SETTING390_9 5330
#define IDB_SETTING291_0 5334
#define IDB_SETTING291_3 5337
#define IDB_SETTING291_4 5338
#define IDB_SETTING291_5 5339
#define IDB_SETTING291_6 5340
#define IDB_SETTING271_264 5341
#define IDB_SETTING271_513 5342
#define IDB_SETTING271_1 5343
#define IDB_SETTING271_8 5344
#define IDB_SETTING271_769 5345
#define IDB_SETTING271_257 5346
#define IDB_SETTING271_776 5347
#define IDB_SETTING271_1032 5348
#define IDB_SETTING271_1288 5349
#define IDB_JOB_TYPE_0 5352
#define IDB_JOB_TYPE_1 5353
#define IDB_JOB_TYPE_2 5354
#define IDB_JOB_TYPE_4 5355
#define IDB_JOB_TYPE_3 5356
#define IDB_JOB_TYPE_5 5357
#define IDB_DUPLEX_1 5358
#define IDB_DUPLEX_2 5359
#define IDB_DUPLEX_2_LANDSCAPE 5360
#define IDB_DUPLEX_3 5361
#define IDB_DUPLEX_3_LANDSCAPE 5362
#define IDB_STAPLE_0 5363
#define IDB_STAPLE_1 5364
#define IDB_STAPLE_1_LANDSCAPE 5365
#define IDB_STAPLE_2 5366
#define IDB_STAPLE_2_LANDSCAPE 5367
#define IDB_STAPLE_3 5368
#define IDB_STAPLE_3_LANDSCAPE 5369
#define IDB_STAPLE_4 5370
#define IDB_STAPLE_4_LANDSCAPE 5371
#define IDB_STAPLE_5 5372
#define IDB_STAPLE_5_LANDSCAPE 5373
#define IDB_STAPLE_6 5374
#define IDB_STAPLE_6_LANDSCAPE 5375
#define IDB_STAPLE_7 5376
#define IDB_STAPLE_7_LANDSCAPE 5377
#define IDB_STAPLE_8 5378
#define IDB_STAPLE_8_LANDSCAPE 5379
#define IDB_STAPLE_9 5380
#define IDB_STAPLE_10 5381
#define IDB_STAPLE_11 5382
#define IDB_PUNCH_0 5383
#define IDB_PUNCH_1 5384
#define IDB_PUNCH_1_LANDSCAPE 5385
#define IDB_PUNCH_2 5386
#define IDB_PUNCH_2_LANDSCAPE 5387
#define IDB_PUNCH_3 5388
#define IDB_PUNCH_3_LANDSCAPE 5389
#define IDB_PUNCH_4 5390
#define IDB_PUNCH_4_LANDSCAPE 5391
#define IDB_PUNCH_5 5392
#define IDB_SETTING448_0 5393
#define IDB_SETTING448_1 5394
#define IDB_SETTING448_2 5395
#define IDB_SETTING448_3 5396
#define IDB_SETTING448_4 5397
#define IDB_SETTING448_5 5398
#define IDB_SETTING293_3 5399
#define IDB_SETTING271_ALT_264 5400
#define IDB_SETTING271_ALT_513 5401
#define IDB_SETTING271_ALT_1 5402
#define IDB_SETTING271_ALT_8 5403
#define IDB_SETTING271_ALT_769 5404
#define IDB_SETTING271_ALT_257 5405
#define IDB_SETTING271_ALT_776 5406
#define IDB_SETTING271_ALT_1032 5407
#define IDB_SETTING271_ALT_1288 5408
#define IDB_DUPLEX_1_LANDSCAPE 5646
#define IDB_SETTING438_WIDE_2 5647
#define IDB_SETTING438_WIDE_1 5648
#define IDB_SETTING438_1 5649
#define IDB_SETTING438_2 5650
#define IDI_SETTING267_1199_1 359
#define IDI_SETTING267_1199_2 360
#define IDI_SETTING267_1199_4 361
#define IDI_SETTING267_1199_5 362
#define IDI_SETTING267_NONE 363
#define IDI_SETTING267_1205_1 364
#define IDI_SETTING267_1205_2 365
#define IDI_SETTING267_1205_4 366
#define IDI_SETTING267_1205_5 367
#define IDI_SETTING267_1205_SPARE 368
#define IDI_SETTING267_1205_ALT_1 369
#define IDI_SETTING267_1205_ALT_2 370
#define IDI_SETTING267_1205_ALT_5 371
#define IDI_SETTING267_1205_ALT_4 372
#define IDI_SETTING1291_1531_SECOND 801
#define IDI_SETTING1291_1531_BOTH 802
#define IDI_SETTING1291_1508_BOTH 803
#define IDI_SETTING1291_1508_FIRST 804
#define IDI_SETTING1291_1508_SECOND 805
#define IDI_SETTING1291_1508_NEITHER 806
#define IDI_SETTING1291_1531_NEITHER 807
#define IDI_SETTING1291_1531_FIRST 808
#define IDI_SETTING267_1199_ALT_4 996
#define IDI_SETTING267_1199_ALT_2 997
#define IDI_SETTING267_1199_ALT_5 998
#define IDI_SETTING267_1199_ALT_1 999

// Illustration engine: the pattern of background mode 3 and the
// colour-balance sample (8 bits, 256 colours; entries 2-127 are recoloured).
#define IDB_COLOUR_BALANCE_SAMPLE 373
#define IDB_PICTURE_PATTERN 374
// Printer's web page: the helper tool's registry key, the suffix of its
// per-model keys and the value naming the tool's path.
#define IDS_HELPER_TOOL_KEY 9600
#define IDS_HELPER_TOOL_MODEL_SUFFIX 9601
#define IDS_HELPER_TOOL_PATH_VALUE 9602
// The colour page in its colour and monochrome layouts, and the adjustment,
// level and colour-profile pages of its nested sheet: the entries of the
// profile lists, the messages of a profile that cannot be opened or is none,
// and the stretched samples under the brightness, saturation and contrast
// sliders.
#define IDD_COLOUR_PAGE 2231
#define IDD_COLOUR_PAGE_MONO 2561
#define IDD_COLOUR_ADJUSTMENTS 506
#define IDD_COLOUR_LEVELS 512
#define IDD_COLOUR_PROFILES 507
#define IDC_COLOUR_LEVEL_AREA 2607
// Access keys of the colour pages' labels that show a setting's name (as the
// layout page's): the colour page, its adjustment rows and its level page.
#define IDS_KEY_COLOUR_MODE 9720
#define IDS_KEY_COLOUR_PROCESSING 9721
#define IDS_KEY_COLOUR_MATCHING 9722
#define IDS_KEY_RENDERING_INTENT 9723
#define IDS_KEY_GRAY_TEXT 9724
#define IDS_KEY_SCREENING 9725
#define IDS_KEY_ADJUST 9726
#define IDS_KEY_BRIGHTNESS 9727
#define IDS_KEY_SATURATION 9728
#define IDS_KEY_CONTRAST 9729
#define IDS_KEY_LEVELS 9730
#define IDS_KEY_LEVEL_COLOUR 9731
#define IDS_PROFILE_DRIVER_CHOICE 79
#define IDS_PROFILE_PRINTER_CHOICE 80
#define IDS_PROFILE_NOT_OPENED 381
#define IDS_PROFILE_NOT_A_PROFILE 388
#define IDB_BRIGHTNESS_SAMPLE 7122
#define IDB_SATURATION_SAMPLE 7123
#define IDB_CONTRAST_SAMPLE 7124

// The settings-list page and its font and version dialogs: the value label
// of a setting without values, the linked-text warning and its two parts,
// the font dialog's explanation, the version block's format, notes, line
// and font overrides; the three templates and their controls.
#define IDS_LIST_NO_VALUE 392
#define IDS_LINKED_TEXT_WARNING 739
#define IDS_LINKED_TEXT_EMPTY 740
#define IDS_LINKED_TEXT_CHECKED 742
#define IDS_FONT_EXPLANATION 9257
#define IDS_FONT_EXPLANATION_MORE 9258
#define IDS_VERSION_FORMAT 490
#define IDS_VERSION_SECOND_NOTE 491
#define IDS_VERSION_FIRST_NOTE 493
#define IDS_VERSION_LINE 1815
#define IDS_VERSION_TITLE_FACE 5182
#define IDS_VERSION_TITLE_SIZE 5183
#define IDS_VERSION_BODY_FACE 5185
#define IDS_VERSION_BODY_SIZE 5186
#define IDD_SETTINGS_LIST 504
#define IDD_FONT_OPTIONS 567
#define IDD_VERSION 510
#define IDC_LIST_PAGE_CHECK 3290
#define IDC_LIST_SECOND_CHECK 1044
#define IDC_LIST_FIRST_COMBO 3295
#define IDC_LIST_FIRST_COMBO_LABEL 3296
#define IDC_LIST_LINKED_CHECK 3292
#define IDC_LIST_LINKED_EDIT 3294
#define IDC_LIST_SECOND_COMBO 3297
#define IDC_LIST_SECOND_COMBO_LABEL 3298
#define IDC_LIST_SETTINGS 3300
#define IDC_LIST_FONT_NOTE 3302
#define IDC_LIST_VALUE 3303
#define IDC_LIST_VALUE_LABEL 3304
#define IDC_LIST_PERCENT_LABEL 3305
#define IDC_LIST_DESCRIPTION_FRAME 3309
#define IDC_LIST_DESCRIPTION 3310
#define IDC_LIST_FONT_BUTTON 3311
#define IDC_LIST_VERSION_BUTTON 3312
#define IDC_LIST_PERCENT 1010
#define IDC_LIST_PERCENT_SIGN 1185
#define IDC_LIST_PERCENT_UPDOWN 1760
#define IDC_FONT_FIRST_RADIO 1036
#define IDC_FONT_SECOND_RADIO 1037
#define IDC_FONT_SUBSTITUTE 3140
#define IDC_FONT_FIRST_LABEL 870
#define IDC_FONT_FIRST 871
#define IDC_FONT_SECOND_LABEL 872
#define IDC_FONT_SECOND 1390
#define IDC_FONT_EXPLANATION 1315
#define IDC_VERSION_TEXT 1213
#define IDC_VERSION_TITLE 1215
#define IDC_VERSION_PICTURE 1217
#define IDC_VERSION_DOCUMENT 1353
#define IDC_VERSION_NOTES 1761
#define IDC_FONT_OK 1092
#define IDC_FONT_CANCEL 1091
#define IDC_VERSION_OK 1092
// The watermark page: the store's questions and notices, the form file that
// could not be opened, the page and its controls, and the page pictures of
// its preview (the page 106 x 151 pixels, 2 pixels in).
#define IDS_STAMP_STORED_DIFFERS 429
#define IDS_STAMP_ADDED_TO_STORE 430
#define IDS_STAMP_NO_ROOM_IN_STORE 431
#define IDS_FORM_FILE_NOT_OPENED 458
// The delete question of a selected watermark (its name) and of a selected
// favourite (the favourites' title).
#define IDS_DELETE_SELECTED_QUESTION 484
#define IDD_WATERMARK_PAGE 538
#define IDC_WATERMARK_EDIT_BITMAP 1356
#define IDC_WATERMARK_NEW_BITMAP 1357
#define IDC_WATERMARK_NEW_TEXT 1358
#define IDC_WATERMARK_EDIT_TEXT 1359
#define IDC_WATERMARK_DELETE 1360
#define IDC_WATERMARK_LIST 1361
#define IDC_WATERMARK_FIRST_PAGE 1362
#define IDC_WATERMARK_LIST_LABEL 1363
#define IDC_FORM_OVERLAY_LABEL 1364
#define IDC_FORM_OVERLAY_FIRST 1365
#define IDC_FORM_OVERLAY_LAST 1367
#define IDC_FORM_OVERLAY_NOTE 1375
#define IDC_WATERMARK_PREVIEW 1451
#define IDC_FORM_FOLDER_LABEL 1538
#define IDC_FORM_FOLDER 1539
#define IDC_FORM_BROWSE 1540
#define IDC_FORM_FILE_NAME 1542
#define IDC_FORM_SEND 1543
#define IDC_WATERMARK_ANNOTATION 1091
#define IDB_WATERMARK_LANDSCAPE_PAGE 529
#define IDB_WATERMARK_PORTRAIT_PAGE 530

// Layout and finishing previews and their option dialogs: the layout
// pictures (table A in two runs, tables B and C; each name is the first of
// its run), the finishing layers (staple marks, punch marks and the sheets,
// folds and bindings of one run), the icons of setting 382 (two runs) and of
// setting 296's entries, the orientation notes of window 20 (WITH_FOLD: the
// models with folding), the booklet text of window 16, the two side labels
// of window 29, the range-label templates of windows 16 and 29, and the
// dialogs.
#define IDB_LAYOUT_A_FIRST 5410
#define IDB_LAYOUT_A_SECOND 5547
#define IDB_LAYOUT_C 5590
#define IDB_LAYOUT_B 5614
// The layers of the finishing picture (window 20).
#define IDB_FINISH_STAPLES_LEFT 7504
#define IDB_FINISH_STAPLE_CORNER 7505
#define IDB_FINISH_STAPLES_LEFT_TURNED 7506
#define IDB_FINISH_STAPLE_FALLING 7507
#define IDB_FINISH_HOLES_LEFT 7518
#define IDB_FINISH_HOLES_TOP 7520
#define IDB_FINISH_HOLES_RIGHT 7522
#define IDB_FINISH_HOLES_LEFT_TURNED 7523
#define IDB_FINISH_HOLES_TOP_TURNED 7525
#define IDB_FINISH_HOLES_RIGHT_TURNED 7527
#define IDB_FINISH_BACK_UPRIGHT 7597
#define IDB_FINISH_BACK_TURNED 7598
#define IDB_FINISH_TOP_UPRIGHT 7599
#define IDB_FINISH_TOP_TURNED 7600
#define IDB_FINISH_BOOKLET_BACK_UPRIGHT 7601
#define IDB_FINISH_BOOKLET_BACK_TURNED 7602
#define IDB_FINISH_OPENS_SIDEWAYS 7603
#define IDB_FINISH_OPENS_UPWARDS 7604
#define IDB_FINISH_LARGE_UPRIGHT 7683
#define IDB_FINISH_LARGE_TURNED 7684
#define IDB_FINISH_LARGE_BOOKLET_UPRIGHT 7685
#define IDB_FINISH_LARGE_BOOKLET_TURNED 7686
#define IDB_FINISH_PAGE_TOP 7687
#define IDB_FINISH_RESULT_UPRIGHT 7703
#define IDB_FINISH_RESULT_TURNED 7711
#define IDB_FINISH_SADDLE_STITCH 7719
#define IDI_SETTING382_FIRST 875
#define IDI_SETTING382_SECOND 1001
#define IDI_SETTING296_514 2379
#define IDI_SETTING296_258 2425
#define IDS_LAYOUT_NOTE_SAME 441
#define IDS_LAYOUT_NOTE_TURNED 442
#define IDS_LAYOUT_NOTE_SAME_WITH_FOLD 748
#define IDS_LAYOUT_NOTE_TURNED_WITH_FOLD 749
#define IDS_BOOKLET_SHEETS 1814
#define IDS_SHIFT_FRONT 5053
#define IDS_SHIFT_BACK 5054
#define IDS_GUTTER_PREFIX 9132
#define IDS_SHIFT_FRONT_PREFIX 9139
#define IDS_SHIFT_BACK_PREFIX 9140
#define IDD_LAYOUT_OPTIONS 509
#define IDD_PAPER_LAYOUT 532
#define IDD_BANNER_OPTIONS 534
#define IDD_BOOKLET_OPTIONS 529
#define IDD_IMAGE_SHIFT 2770
#define IDC_LAYOUT_PLACEHOLDER 3620

// The device settings page (template 501, or 3580 with the account dialog
// 3520), the configuration page (template 503; title 4623 of its second page
// record), the name truncation question (one %s: the account kind) and the
// empty-name warning.
#define IDD_DEVICE_SETTINGS 501
#define IDD_DEVICE_SETTINGS_ACCOUNT 3580
#define IDD_ACCOUNT 3520
#define IDD_CONFIGURATION 503
#define IDS_ACCOUNT_NAME_TRUNCATE 492
#define IDS_ACCOUNT_NAME_EMPTY 5191
#define IDS_CONFIGURATION_TITLE 4623
#define IDC_DEVICE_ACCOUNT_KIND 1061
#define IDC_DEVICE_LOCK 1063
#define IDC_DEVICE_FONT_TABLE 1064
#define IDC_DEVICE_CUSTOM_PAPER 1065
#define IDC_DEVICE_DEFAULTS 1090
#define IDC_DEVICE_KIND_LABEL 1298
#define IDC_DEVICE_NAME_LABEL 1299
#define IDC_DEVICE_CODE_LABEL 1300
#define IDC_DEVICE_NAME 1343
#define IDC_DEVICE_CODE 1347
#define IDC_DEVICE_SPECIAL 3470
#define IDC_DEVICE_MODE 3474
#define IDC_DEVICE_MODE_LABEL 3475
#define IDC_DEVICE_POPUP 3479
#define IDC_DEVICE_DME 3480
#define IDC_DEVICE_USER_SIZE 3481
#define IDC_DEVICE_DME_MODE 3483
#define IDC_DEVICE_DME_MODE_LABEL 3485
#define IDC_DEVICE_LOCK_LABEL 3486
#define IDC_DEVICE_ACCOUNT 3484
#define IDC_DEVICE_ACCOUNT_DIALOG 3581
#define IDC_ACCOUNT_POPUP_ASK 3521
#define IDC_ACCOUNT_TEXT_LABEL 3522
#define IDC_ACCOUNT_TEXT 3523
#define IDC_ACCOUNT_POPUP_STORED 3524
#define IDC_ACCOUNT_CHECK_FIRST 3525
#define IDC_ACCOUNT_CHECK_SECOND 3526
#define IDC_ACCOUNT_CHECK_THIRD 3527
#define IDC_ACCOUNT_FIELD_GROUP 3528
#define IDC_ACCOUNT_FIELD_FIRST_LABEL 3529
#define IDC_ACCOUNT_FIELD_SECOND_LABEL 3530
#define IDC_ACCOUNT_FIELD_FIRST 3531
#define IDC_ACCOUNT_FIELD_SECOND 3532
#define IDC_ACCOUNT_DEFAULTS 3533
#define IDC_ACCOUNT_OK 3534
#define IDC_ACCOUNT_CANCEL 1091
#define IDC_CONFIG_OPTIONS 1046
#define IDC_CONFIG_OPTIONS_PICTURE 1310
#define IDC_CONFIG_TRAYS 1739
#define IDC_CONFIG_TRAYS_LABEL 1740
#define IDC_CONFIG_TRAY_THIRD 1741
#define IDC_CONFIG_TRAY_FIRST 1743
#define IDC_CONFIG_TRAY_SECOND 1744
#define IDC_CONFIG_TRAY_FIRST_LABEL 1745
#define IDC_CONFIG_TRAY_SECOND_LABEL 1746
#define IDC_CONFIG_TRAY_THIRD_LABEL 1747
#define IDC_CONFIG_TRAY_NAME_LABEL 1748
#define IDC_CONFIG_FETCH 1749
#define IDC_CONFIG_ADDRESS 1750
#define IDC_CONFIG_ADDRESS_LABEL 1751
#define IDC_CONFIG_TRAY_NAME 1752
#define IDC_CONFIG_MONITOR_LINK 1753
#define IDC_CONFIG_OPTIONS_LABEL 1754
#define IDC_CONFIG_VALUE_LABEL 3741
#define IDC_CONFIG_VALUE 3742
// The printer's tables opened from the device pages: font substitution.
#define IDS_FONTSUB_NONE 81
#define IDS_PRINTER_SETTINGS_NOT_SAVED 4722
#define IDD_FONT_SUBSTITUTION 513
#define IDC_FONTSUB_FACES 1223
#define IDC_FONTSUB_PRINTER_FONT 1268
#define IDC_FONTSUB_OK 1307
#define IDC_FONTSUB_CANCEL 1308
#define IDC_FONTSUB_DEFAULTS 1309
// The printer's tables opened from the device pages: custom paper sizes.
#define IDS_CPAPER_WIDTH 372
#define IDS_CPAPER_LENGTH 373
#define IDS_CPAPER_NAME 374
#define IDS_CPAPER_LENGTH_LABEL 9213
#define IDS_CPAPER_WIDTH_LABEL 9214
#define IDS_CPAPER_SIZE_MM 9254
#define IDS_CPAPER_SIZE_INCH 9255
#define IDD_CUSTOM_PAPER 514
#define IDC_CPAPER_LIST 1286
#define IDC_CPAPER_WIDTH 1010
#define IDC_CPAPER_WIDTH_UPDOWN 1029
#define IDC_CPAPER_LENGTH 1011
#define IDC_CPAPER_LENGTH_UPDOWN 1030
#define IDC_CPAPER_WIDTH_RANGE 1275
#define IDC_CPAPER_LENGTH_RANGE 1276
#define IDC_CPAPER_WIDTH_UNIT 1278
#define IDC_CPAPER_LENGTH_UNIT 1279
#define IDC_CPAPER_UNIT_MM 1565
#define IDC_CPAPER_UNIT_INCH 1566
#define IDC_CPAPER_NAMED 1014
#define IDC_CPAPER_NAME_LABEL 1274
#define IDC_CPAPER_NAME 1204
#define IDC_CPAPER_DEFAULTS 1304
#define IDC_CPAPER_OK 1306
#define IDC_CPAPER_CANCEL 1305
// The text watermark editors: titles, messages of the name check, template
// 525 and its controls.
#define IDS_STAMP_NEW_TEXT_TITLE 423
#define IDS_STAMP_EDIT_TEXT_TITLE 424
#define IDS_STAMP_NAME_IN_USE 428
#define IDS_STAMP_TEXT_NAME_IN_USE 9360
#define IDS_STAMP_BITMAP_NAME_IN_USE 9361
#define IDD_STAMP_TEXT_EDITOR 525
#define IDC_STAMP_NAME 1369
#define IDC_STAMP_NAME_LABEL 1370
#define IDC_STAMP_TEXT 1388
#define IDC_STAMP_TEXT_LABEL 1389
#define IDC_STAMP_FACE 1371
#define IDC_STAMP_FACE_LABEL 1393
#define IDC_STAMP_SIZE 1390
#define IDC_STAMP_SIZE_LABEL 1394
#define IDC_STAMP_BOLD 1435
#define IDC_STAMP_ITALIC 1436
#define IDC_STAMP_REPEAT 1405
#define IDC_STAMP_LIGHT 1368
#define IDC_STAMP_COLOUR 1372
#define IDC_STAMP_COLOUR_LABEL 1447
#define IDC_STAMP_CUSTOM_COLOUR 1424
#define IDC_STAMP_FRAME_NONE 1398
#define IDC_STAMP_FRAME_CIRCLE 1373
#define IDC_STAMP_FRAME_BOX 1392
#define IDC_STAMP_ANGLE_SLIDER 1383
#define IDC_STAMP_ANGLE_UPDOWN 1399
#define IDC_STAMP_ANGLE 1397
#define IDC_STAMP_POSITION_GROUP 1385
#define IDC_STAMP_POSITION_FIRST 1437
#define IDC_STAMP_POSITION_LAST 1445
// The labels around the nine position buttons, whose own texts are pushed out
// of sight.
#define IDC_STAMP_POSITION_TOP 1367
#define IDC_STAMP_POSITION_BOTTOM 1386
#define IDC_STAMP_POSITION_LEFT 1387
#define IDC_STAMP_POSITION_RIGHT 1365
#define IDC_STAMP_TEXT_PREVIEW 1453
#define IDC_STAMP_TEXT_OK 1408
#define IDC_STAMP_TEXT_DEFAULT 1406
// The bitmap watermark editors: the new dialog's title, the message of an
// empty path, template 526 and its controls.
#define IDS_STAMP_NO_BITMAP_PATH 9362
#define IDS_STAMP_NEW_BITMAP_TITLE 9376
#define IDD_STAMP_BITMAP_EDITOR 526
#define IDC_STAMP_BITMAP_PREVIEW 1470
#define IDC_STAMP_BITMAP_NAME_LABEL 1471
#define IDC_STAMP_BITMAP_NAME 1472
#define IDC_STAMP_BITMAP_PATH_LABEL 1473
#define IDC_STAMP_BITMAP_PATH 1474
#define IDC_STAMP_BITMAP_BROWSE 1475
#define IDC_STAMP_BITMAP_SCALE_SLIDER 1478
#define IDC_STAMP_BITMAP_SCALE 1484
#define IDC_STAMP_BITMAP_SCALE_UPDOWN 1485
#define IDC_STAMP_BITMAP_OK 1486
#define IDC_STAMP_BITMAP_DEFAULT 1487
// The header-and-footer dialog: template 536 and its controls.
#define IDD_TEXT_ITEMS 536
#define IDC_TEXT_ITEMS_LIST 1578
#define IDC_TEXT_ITEMS_FONT 1579
#define IDC_TEXT_ITEMS_EDIT 1369
#define IDC_TEXT_ITEMS_POSITION_FIRST 1603
#define IDC_TEXT_ITEMS_POSITION_LAST 1608
#define IDC_TEXT_ITEMS_LABEL_HEADER 1609
#define IDC_TEXT_ITEMS_LABEL_LEFT 1610
#define IDC_TEXT_ITEMS_LABEL_RIGHT 1611
#define IDC_TEXT_ITEMS_LABEL_FOOTER 1612
#define IDC_TEXT_ITEMS_LABEL_CENTRE 1613
#define IDC_TEXT_ITEMS_FACE 1581
#define IDC_TEXT_ITEMS_SIZE 1583
#define IDC_TEXT_ITEMS_BOLD 1584
#define IDC_TEXT_ITEMS_ITALIC 1585
#define IDC_TEXT_ITEMS_COLOUR 1587
#define IDC_TEXT_ITEMS_FONT_BUTTON 1614
#define IDC_TEXT_ITEMS_OK 1092

// The main page: the job-type warnings.
#define IDS_JOB_NEEDS_BOX 4726
#define IDS_SECURE_NEEDS_USER 4727
#define IDS_SAMPLE_NEEDS_USER 4728

// The paper source and finishing dialogs of the main page, and the manual
// feed and automatic tray dialogs the paper source dialog opens.
#define IDS_OFFER_MANUAL_FEED 5189
#define IDS_OFFER_AUTO_TRAY 5190
#define IDD_PAPER_SOURCE 3731
#define IDD_FINISHING 3771
#define IDD_MANUAL_FEED 3460
#define IDD_AUTO_TRAY 3490
// The main page: the texts of the paper and finishing summaries.
#define IDS_SUMMARY_PRINTED_ON 5320
#define IDS_SUMMARY_PAPER_LABEL 5321
#define IDS_SUMMARY_UNCOLLATED 9432
#define IDS_SUMMARY_COLLATED 9433
#define IDS_SUMMARY_PAPER_SIZES 9434
#define IDS_SUMMARY_MARKED_PAPER 9435
#define IDS_SUMMARY_PUNCH 9446
// The main page: the status-link indicator.
#define IDB_STATUS_LINK 5651
// The layout page and the pages of its nested sheet (mode and shift, edge to
// edge).
#define IDD_LAYOUT_PAGE 566
#define IDD_LAYOUT_SHIFT_PAGE 2590
#define IDD_LAYOUT_EDGE_PAGE 3430
#define IDS_LAYOUT_FIRST_SHIFT_PREFIX 9073
#define IDS_LAYOUT_SECOND_SHIFT_PREFIX 9074
#define IDS_LAYOUT_UNIT_MM 9205
#define IDS_LAYOUT_UNIT_INCH 9206
#define IDC_LAYOUT_EDGE_CHECK 3431
// Access keys of the labels that show a setting's name from the model: the
// letter after the "&" is marked in the name where the name has it, else the
// text follows the name. The layout page's, then its binding page's.
#define IDS_KEY_ORIENTATION 9700
#define IDS_KEY_PAGES_PER_SHEET 9701
#define IDS_KEY_PAGE_ORDER 9702
#define IDS_KEY_PAGE_FRAMES 9703
#define IDS_KEY_BOOKLET 9704
#define IDS_KEY_OUTPUT_PAPER 9705
#define IDS_KEY_OWN_ZOOM 9706
#define IDS_KEY_MARGINS 9707
#define IDS_KEY_BINDING 9708
#define IDS_KEY_SHIFT 9709
#define IDS_KEY_ZOOM 9710
// The same for the other windows whose labels take a setting's name: the
// nested sheet's other pages, the booklet dialog, the paper dialogs behind the
// main page, the job-type dialogs, the further settings page and its fonts,
// and the device sheet's pages. A label whose name changes with a list's
// selection has a text with a space before its "(", for the names without
// the letter.
#define IDS_KEY_BINDING_POSITION 9740
#define IDS_KEY_OWN_MARGINS 9741
#define IDS_KEY_EDGE_TO_EDGE 9742
#define IDS_KEY_POSTER_SIZE 9743
#define IDS_KEY_BOOKLET_SHEETS 9744
#define IDS_KEY_BOOKLET_BINDING_SIDE 9745
#define IDS_KEY_SHEET_ORIENTATION 9746
#define IDS_KEY_COVER_SHEET 9747
#define IDS_KEY_BOOKLET_MODE 9748
#define IDS_KEY_SLIP_SHEET_KIND 9749
#define IDS_KEY_SLIP_SHEET_TRAY 9750
#define IDS_KEY_SLIP_PAPER_TYPE 9751
#define IDS_KEY_FINISH_PAPER_SIZE 9752
#define IDS_KEY_FINISH_ORIENTATION 9753
#define IDS_KEY_FOLD 9754
#define IDS_KEY_FINISH_BINDING_SIDE 9755
#define IDS_KEY_STAPLE 9756
#define IDS_KEY_SOURCE_PAPER_SIZE 9757
#define IDS_KEY_PAPER_TRAY 9758
#define IDS_KEY_MANUAL_PAPER_TYPE 9759
#define IDS_KEY_FEED_EDGE 9760
#define IDS_KEY_AUTO_TRAY_PAPER_TYPE 9761
#define IDS_KEY_USER_ID 9762
#define IDS_KEY_PASSWORD 9763
#define IDS_KEY_JOB_NAME_FROM 9764
#define IDS_KEY_JOB_NAME 9765
#define IDS_KEY_HOUR 9766
#define IDS_KEY_MINUTE 9767
#define IDS_KEY_BOX_NUMBER 9768
#define IDS_KEY_BOX_PASSWORD 9769
#define IDS_KEY_LISTED_VALUE 9770
#define IDS_KEY_DEVICE_FONT 9771
#define IDS_KEY_DEVICE_FONT_SIZE 9772
#define IDS_KEY_OPTION_VALUE 9773
#define IDS_KEY_INPUT_TRAY 9774
#define IDS_KEY_TRAY_PAPER_SIZE 9775
#define IDS_KEY_TRAY_ORIENTATION 9776
#define IDS_KEY_TRAY_PAPER_TYPE 9777
#define IDS_KEY_PRINTER_ADDRESS 9778
#define IDS_KEY_ACCOUNT_TYPE 9779
#define IDS_KEY_USER_NAME 9780
#define IDS_KEY_ACCOUNT_CODE 9781
#define IDS_KEY_DEPARTMENT 9782
#define IDS_KEY_PROJECT 9783
#define IDS_KEY_PROJECT_CODE 9784
#define IDS_KEY_ACCOUNT_MODE 9785
#define IDS_KEY_STAMP_SIZE 9786
#define IDS_KEY_STAMP_COLOR 9787
#define IDS_KEY_STAMP_REPEAT 9788
#define IDS_KEY_STAMP_LIGHT 9789
#define IDS_KEY_TEXT_ENHANCEMENT 9790
#define IDS_KEY_GRAPHICS_MODE 9791
#define IDS_KEY_BANNER 9792
#define IDS_KEY_BANNER_POSITION 9793
#define IDS_KEY_MAIN_STAPLE 9794
#define IDS_KEY_MAIN_PUNCH 9795
#define IDD_PAPER_MARGINS 2440
#define IDS_MARGIN_REFUSED 727
#define IDS_MARGIN_FIRST_PREFIX 9040
#define IDS_MARGIN_SECOND_PREFIX 9041
#define IDS_MARGIN_THIRD_PREFIX 9042
#define IDS_MARGIN_FOURTH_PREFIX 9043
#define IDI_MARGIN_SIDE_TURNED 900
// The main page's three layouts: the default one, the one whose finishing
// moves into a dialog of its own, and the one that shows the paper itself.
#define IDD_MAIN_PAGE 518
#define IDD_MAIN_PAGE_FINISHING 3856
#define IDD_MAIN_PAGE_PAPER 580
// The job-type dialogs of the main page's job-type button: secure, sample,
// delayed and stored print; the box number's range and the stored job's
// missing document name.
#define IDD_SECURE_PRINT 533
#define IDD_SAMPLE_PRINT 3340
#define IDD_DELAYED_PRINT 3377
#define IDD_STORED_PRINT 3400
#define IDS_BOX_NUMBER_RANGE 446
#define IDS_STORED_NEEDS_NAME 4723
// The page-number lists' hint under the list.
#define IDS_PAGE_LIST_HINT 1813
// The cover and separator dialogs (windows 37 and 48): their templates, the
// page-number list's messages and its comma rule.
#define IDD_COVER_SHEETS 867
#define IDD_COVER_SHEETS_TRAYS 3670
#define IDS_PAGE_LIST_BAD 4730
#define IDS_PAGE_LIST_DUPLICATE 4731
#define IDS_PAGE_LIST_TOO_MANY 4732
#define IDS_RULE_COMMA 9234
// The favourites' save dialog: its template and fields, the message of a
// full list, the field names of the length rule, the message of a name
// already taken, and the characters a comment may have besides a name's.
#define IDD_FAVORITE_SAVE 929
#define IDC_FAVORITE_SAVE_NAME 1698
#define IDC_FAVORITE_SAVE_COMMENT 1700
#define IDS_FAVORITES_FULL 482
