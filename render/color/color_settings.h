// The settings the colour layer reads, by identifier, and the one way it reads
// them: the effective value from the document's settings buffer alone.
#pragma once

#include <windows.h>

enum : WORD {
  CLRSET_COLOR_MODE = 270,        // 1: black and white printing
  CLRSET_ADJUST_KINDS = 273,      // bit 0 text, bit 1 graphics, bit 2 images
  CLRSET_BRIGHTNESS_ALL = 274,    // 274-277 brightness: all, text, graphics, images
  CLRSET_SATURATION_ALL = 278,    // 278-281 saturation, same order
  CLRSET_CONTRAST_ALL = 282,      // 282-285 contrast, same order
  CLRSET_MATCHING_METHOD = 286,   // 1 preset, 2 ICC profiles
  CLRSET_PRESET_TEMPERATURE = 287,
  CLRSET_PRESET_GAMMA = 288,
  CLRSET_ENHANCEMENT_MODE = 291,  // 0 off
  CLRSET_BLACK_KINDS = 454,       // kinds printed in black: 1 text, 2 graphics, 3 both
  CLRSET_TRUE_GRAY_KINDS = 455,   // kinds printed in true gray when gray, same coding
  CLRSET_USE_FIRST_PROFILE = 1303,
  CLRSET_USE_SECOND_PROFILE = 1304,
  CLRSET_SAME_PROFILE = 1305,     // 1: the second profile is the first one
  CLRSET_ADJUST_PER_KIND = 1314,  // 1: separate adjustments per kind
  CLRSET_ADJUST_GRAY_TEXT = 1326,
  CLRSET_ADJUST_GRAY_GRAPHICS = 1327,
  CLRSET_FIRST_PROFILE_PATH = 1832,
  CLRSET_SECOND_PROFILE_PATH = 1833,
};

// Offsets from the "all kinds" identifiers of brightness, saturation and
// contrast to the text, graphics and image ones.
enum : WORD { CLRSET_OFFSET_ALL = 0, CLRSET_OFFSET_TEXT = 1, CLRSET_OFFSET_GRAPHICS = 2, CLRSET_OFFSET_IMAGES = 3 };

// The effective value of a numeric setting, cut to the value's own size, or
// false when it cannot be read.
bool CLR_ReadSettingNumber(LPVOID settings, WORD id, DWORD* value);
// The effective value of a text setting: its address inside the settings
// buffer, null when the setting is switched off; false when unreadable.
bool CLR_ReadSettingText(LPVOID settings, WORD id, LPCWSTR* text);
