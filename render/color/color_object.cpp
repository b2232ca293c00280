// The document's colour object: reading the colour settings, building the
// corrections they ask for, the message when a profile cannot be used, and
// releasing everything once at the end of the document.
#include "color/color_object.h"

#include <initializer_list>

#include "color/color_settings.h"

namespace {

// Preset lists, padded so that every index the settings allow reads a value;
// the padding (0) is one the preset builder refuses.
constexpr WORD kPresetTemperatures[6] = {5000, 6500, 9300, 0, 0, 0};
constexpr WORD kPresetGammaCodes[10] = {10, 14, 18, 22, 26, 0, 0, 0, 0, 0};

// Bytes of an ANSI profile path, terminator included.
constexpr INT kProfilePathBytes = 258;

constexpr DWORD kKindText = 0x1;
constexpr DWORD kKindGraphics = 0x2;
constexpr DWORD kKindImages = 0x4;

// Characters of the profile message and its template.
constexpr INT kProfileMessageChars = 1024;

// Reads brightness, saturation and contrast of one kind; true when all three
// were read and not all are 0.
bool ReadAdjustTriple(LPVOID settings, WORD offset, SHORT* triple) {
  const WORD ids[3] = {static_cast<WORD>(CLRSET_BRIGHTNESS_ALL + offset),
                       static_cast<WORD>(CLRSET_SATURATION_ALL + offset),
                       static_cast<WORD>(CLRSET_CONTRAST_ALL + offset)};
  for (int i = 0; i < 3; ++i) {
    DWORD value = 0;
    if (!CLR_ReadSettingNumber(settings, ids[i], &value)) {
      return false;
    }
    // The cast keeps the low 16 bits, so a negative value held in a DWORD survives: 0xFFFFFFF6
    // becomes -10. If a later read fails the triple stays partly filled, but the false answer
    // keeps the caller from setting the flag that would use it.
    triple[i] = static_cast<SHORT>(value);
  }
  return triple[0] != 0 || triple[1] != 0 || triple[2] != 0;
}

// Loads the profile at a wide path into `conversion`; false when the path
// does not fit the ANSI form or the profile cannot be used.
bool LoadProfileFromWidePath(ColorConversion* conversion, LPCWSTR path) {
  CHAR ansi[kProfilePathBytes];
  // Length -1 makes the conversion include the terminator. A path that needs more than 258 bytes
  // with it makes the call return 0, so a cut path is not loaded.
  if (path == nullptr ||
      WideCharToMultiByte(CP_ACP, 0, path, -1, ansi, kProfilePathBytes, nullptr, nullptr) <= 0) {
    return false;
  }
  return ICC_LoadProfile(conversion, ansi) == ICC_OK;
}

// A resource text usable as the message's template: exactly one "%s" and no
// other directive.
bool IsProfileTemplate(LPCWSTR text) {
  int directives = 0;
  for (LPCWSTR p = text; *p != 0; ++p) {
    if (*p == '%') {
      // The text becomes a wsprintfW format with a single string argument, so a further directive
      // would read an argument that was not passed. A doubled percent sign is refused too, as is
      // one at the very end, where p[1] is the terminator.
      if (p[1] != 's') {
        return false;
      }
      ++directives;
      ++p;
    }
  }
  return directives == 1;
}

// The box that tells the user a profile cannot be used. true for OK.
bool ConfirmWithoutProfile(HMODULE resourceModule, LPCWSTR path) {
  static const WCHAR kFallback[] =
      TEXT("ICC Profile cannot be used. \nDocuments will be printed without color correction.");
  WCHAR text[kProfileMessageChars];
  LPCWSTR shown = kFallback;
  if (resourceModule != nullptr && path != nullptr) {
    WCHAR format[kProfileMessageChars];
    const INT loaded = LoadStringW(resourceModule, 1, format, kProfileMessageChars);
    // The path replaces the two characters of the directive, so a template of 40 and a path of 100
    // characters give 138. Keeping the plain sum below 1024 leaves room for the terminator; with a
    // longer path the fallback text is shown.
    if (loaded > 0 && IsProfileTemplate(format) && loaded + lstrlenW(path) < kProfileMessageChars) {
      wsprintfW(text, format, path);
      shown = text;
    }
  }
  return MessageBoxW(GetActiveWindow(), shown, TEXT("Error"), MB_ICONINFORMATION | MB_OKCANCEL) == IDOK;
}

}  // namespace

// The answer is 0 on every path; what was read shows in object->flags. If one of the seven
// settings read first is unreadable, the flags stay 0 and CLR_BuildConversions builds nothing.
INT CLR_ReadColorSettings(ColorObject* object, ColorAdjustValues* values, LPVOID settings) {
  if (object == nullptr || values == nullptr) {
    return 0;
  }
  *values = ColorAdjustValues{};
  object->flags = 0;
  DWORD colorMode = 0, perKind = 0, kinds = 0, method = 0, grayText = 0, grayGraphics = 0, enhancement = 0;
  if (!CLR_ReadSettingNumber(settings, CLRSET_COLOR_MODE, &colorMode) ||
      !CLR_ReadSettingNumber(settings, CLRSET_ADJUST_PER_KIND, &perKind) ||
      !CLR_ReadSettingNumber(settings, CLRSET_ADJUST_KINDS, &kinds) ||
      !CLR_ReadSettingNumber(settings, CLRSET_MATCHING_METHOD, &method) ||
      !CLR_ReadSettingNumber(settings, CLRSET_ADJUST_GRAY_TEXT, &grayText) ||
      !CLR_ReadSettingNumber(settings, CLRSET_ADJUST_GRAY_GRAPHICS, &grayGraphics) ||
      !CLR_ReadSettingNumber(settings, CLRSET_ENHANCEMENT_MODE, &enhancement)) {
    return 0;
  }
  const bool blackWhite = colorMode == 1;
  WORD flags = 0;
  if (perKind == 1) {
    if ((kinds & kKindText) != 0 && ReadAdjustTriple(settings, CLRSET_OFFSET_TEXT, values->text)) {
      flags |= CLR_FLAG_TEXT_MATRIX;
      // In black and white mode no gray record is asked for, so its pointer stays null and the
      // object conversion leaves out the gray adjustment step.
      if (!blackWhite && grayText == 1) flags |= CLR_FLAG_TEXT_GRAY;
    }
    if ((kinds & kKindGraphics) != 0 && ReadAdjustTriple(settings, CLRSET_OFFSET_GRAPHICS, values->graphics)) {
      flags |= CLR_FLAG_GRAPHICS_MATRIX;
      if (!blackWhite && grayGraphics == 1) flags |= CLR_FLAG_GRAPHICS_GRAY;
    }
    if ((kinds & kKindImages) != 0 && ReadAdjustTriple(settings, CLRSET_OFFSET_IMAGES, values->images)) {
      flags |= CLR_FLAG_IMAGE_MATRIX;
    }
  } else if ((kinds & (kKindText | kKindGraphics | kKindImages)) != 0 &&
             ReadAdjustTriple(settings, CLRSET_OFFSET_ALL, values->all)) {
    // One bit in kinds is enough to ask for the shared triple. Shared and per-kind flags are never
    // set together, which lets both use matrices[0] and grayRecords[0] as storage.
    flags |= CLR_FLAG_SHARED_MATRIX;
    if (!blackWhite && (grayText == 1 || grayGraphics == 1)) flags |= CLR_FLAG_SHARED_GRAY;
  }
  // The method picks the preset or the profiles, never both. CLR_BuildConversions relies on this,
  // since it builds the preset and the first profile in the same conversions[0].
  if (method == 1) {
    DWORD temperature = 0, gamma = 0;
    if (CLR_ReadSettingNumber(settings, CLRSET_PRESET_TEMPERATURE, &temperature) &&
        CLR_ReadSettingNumber(settings, CLRSET_PRESET_GAMMA, &gamma) && temperature < 6 && gamma < 10) {
      // Temperature index 1 gives 6500 and gamma index 3 gives 22. An index in the padding, such
      // as temperature 4, still sets the flag; the builder then refuses the 0 and the preset
      // pointer stays null.
      values->temperature = kPresetTemperatures[temperature];
      values->gammaCode = kPresetGammaCodes[gamma];
      flags |= CLR_FLAG_PRESET;
    }
  } else if (method == 2) {
    DWORD useFirst = 0, useSecond = 0;
    if (CLR_ReadSettingNumber(settings, CLRSET_USE_FIRST_PROFILE, &useFirst) &&
        CLR_ReadSettingNumber(settings, CLRSET_USE_SECOND_PROFILE, &useSecond)) {
      if (useFirst == 1 && CLR_ReadSettingText(settings, CLRSET_FIRST_PROFILE_PATH, &values->firstPath) &&
          values->firstPath != nullptr) {
        flags |= CLR_FLAG_FIRST_PROFILE;
      }
      DWORD same = 0;
      if (useSecond == 1 && CLR_ReadSettingNumber(settings, CLRSET_SAME_PROFILE, &same) &&
          CLR_ReadSettingText(settings, CLRSET_SECOND_PROFILE_PATH, &values->secondPath)) {
        values->sameProfile = same;
        // With same 1 the second profile needs the first path, which is null when the first
        // profile is switched off; with same 0 it needs its own path. Other values ask for no
        // second profile.
        if ((same == 1 && values->firstPath != nullptr) || (same == 0 && values->secondPath != nullptr)) {
          flags |= CLR_FLAG_SECOND_PROFILE;
        }
      }
    }
  }
  if (enhancement != 0) {
    flags |= CLR_FLAG_ENHANCEMENT;
  }
  object->flags = flags;
  return 0;
}

// A pointer in the object is set only once its record was built, and the object conversion skips a
// step whose pointer is null. A failed matrix, gray record or preset therefore just drops out,
// while a failed profile is reported in the result.
INT CLR_BuildConversions(WORD flags, ColorObject* object, const ColorAdjustValues* values, HANDLE printer) {
  if (object == nullptr || values == nullptr) {
    return CLR_ERR_ARGUMENT;
  }
  struct MatrixStep {
    WORD flag;
    const SHORT* triple;
    ColourAdjustMatrix* record;
    ColourAdjustMatrix** pointer;
  };
  const MatrixStep matrixSteps[3] = {
      {CLR_FLAG_TEXT_MATRIX, values->text, &object->matrices[0], &object->textMatrix},
      {CLR_FLAG_GRAPHICS_MATRIX, values->graphics, &object->matrices[1], &object->graphicsMatrix},
      {CLR_FLAG_IMAGE_MATRIX, values->images, &object->matrices[2], &object->imageMatrix},
  };
  for (const MatrixStep& step : matrixSteps) {
    if ((flags & step.flag) != 0 &&
        ICM_BuildAdjustMatrix(step.record, step.triple[0], step.triple[1], step.triple[2]) == 0) {
      *step.pointer = step.record;
    }
  }
  // Gray has no saturation, so only brightness (index 0) and contrast (index 2) go in.
  if ((flags & CLR_FLAG_TEXT_GRAY) != 0 &&
      ICM_BuildGrayAdjust(&object->grayRecords[0], values->text[0], values->text[2]) == 0) {
    object->textGray = &object->grayRecords[0];
  }
  if ((flags & CLR_FLAG_GRAPHICS_GRAY) != 0 &&
      ICM_BuildGrayAdjust(&object->grayRecords[1], values->graphics[0], values->graphics[2]) == 0) {
    object->graphicsGray = &object->grayRecords[1];
  }
  if ((flags & CLR_FLAG_SHARED_MATRIX) != 0 &&
      ICM_BuildAdjustMatrix(&object->matrices[0], values->all[0], values->all[1], values->all[2]) == 0) {
    object->textMatrix = object->graphicsMatrix = object->imageMatrix = &object->matrices[0];
  }
  if ((flags & CLR_FLAG_SHARED_GRAY) != 0 &&
      ICM_BuildGrayAdjust(&object->grayRecords[0], values->all[0], values->all[2]) == 0) {
    object->textGray = object->graphicsGray = &object->grayRecords[0];
  }
  if ((flags & CLR_FLAG_PRESET) != 0 &&
      ICC_InitPresetConversion(&object->conversions[0], values->temperature, values->gammaCode) == ICC_OK) {
    object->preset = &object->conversions[0];
  }
  INT result = 0;
  if ((flags & CLR_FLAG_FIRST_PROFILE) != 0) {
    if (LoadProfileFromWidePath(&object->conversions[0], values->firstPath)) {
      object->firstProfile = &object->conversions[0];
    } else {
      result = CLR_ERR_FIRST_PROFILE;
    }
  }
  // After an unusable first profile the second one is not tried.
  if ((flags & CLR_FLAG_SECOND_PROFILE) != 0 && result == 0) {
    if (values->sameProfile == 1) {
      // Both pointers name one record from here on, so CLR_DestroyColorObject has to compare them
      // before it releases anything.
      object->secondProfile = object->firstProfile;
    } else if (LoadProfileFromWidePath(&object->conversions[1], values->secondPath)) {
      object->secondProfile = &object->conversions[1];
    } else {
      result = CLR_ERR_SECOND_PROFILE;
    }
  }
  // This step also runs after a profile failure. A handle that is already set is kept and not
  // bound again.
  if ((flags & CLR_FLAG_ENHANCEMENT) != 0 && object->enhancementHandle == 0) {
    CLR_BindEnhancementLibrary(object, printer);
  }
  return result;
}

INT CLR_CreateColorObject(ColorObject** slot, LPVOID settings, HMODULE resourceModule, HANDLE printer) {
  if (slot == nullptr || settings == nullptr) {
    return CLR_ERR_ARGUMENT;
  }
  // The zero fill matters: CLR_BuildConversions sets pointers but does not clear them, and it
  // takes handle 0 as not yet bound.
  auto* object = static_cast<ColorObject*>(GlobalAlloc(GPTR, sizeof(ColorObject)));
  if (object == nullptr) {
    return CLR_ERR_NO_MEMORY;
  }
  ColorAdjustValues values;
  CLR_ReadColorSettings(object, &values, settings);
  INT result = CLR_BuildConversions(object->flags, object, &values, printer);
  if (result == CLR_ERR_FIRST_PROFILE || result == CLR_ERR_SECOND_PROFILE) {
    const LPCWSTR path = result == CLR_ERR_FIRST_PROFILE ? values.firstPath : values.secondPath;
    // OK keeps the object with whatever else was built and the failed profile's pointer null;
    // after a first-profile failure the second is absent as well. Any other answer leaves the
    // error in place, and the object is destroyed below.
    if (ConfirmWithoutProfile(resourceModule, path)) {
      result = 0;
    }
  }
  *slot = object;
  // Destroying through slot also clears it, so the caller finds null after a profile error. The
  // two early returns above leave *slot as it was.
  if (result != 0) {
    CLR_DestroyColorObject(slot);
  }
  return result;
}

INT CLR_DestroyColorObject(ColorObject** slot) {
  if (slot == nullptr) {
    return -1;
  }
  ColorObject* object = *slot;
  if (object == nullptr) {
    return 0;
  }
  // Each record is released once, however many pointers name it.
  if (object->secondProfile == object->firstProfile || object->secondProfile == object->preset) {
    object->secondProfile = nullptr;
  }
  if (object->firstProfile == object->preset) {
    object->firstProfile = nullptr;
  }
  for (ColorConversion* conversion : {object->preset, object->firstProfile, object->secondProfile}) {
    if (conversion != nullptr) {
      ICC_ReleaseConversion(conversion);
    }
  }
  // The records lie inside the object, so the conversions and the library have to be released
  // before its memory goes.
  CLR_UnbindEnhancementLibrary(object);
  GlobalFree(object);
  *slot = nullptr;
  return 0;
}
