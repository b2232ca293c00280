// The document's colour object: from the document's settings it records which
// colour corrections apply to text, graphics and images, builds what they
// need once (adjustment matrices, gray records, a colour-temperature preset or
// ICC conversions) and binds the outside image-enhancement library when the
// document asks for image enhancement. One object per document, owned by the
// device record through one pointer slot.
#pragma once

#include <windows.h>

#include "color/icc_conversion.h"
#include "colour_adjust.h"

// Which corrections the document uses (ColorObject::flags).
enum : WORD {
  CLR_FLAG_TEXT_MATRIX = 0x1,
  CLR_FLAG_TEXT_GRAY = 0x2,
  CLR_FLAG_GRAPHICS_MATRIX = 0x4,
  CLR_FLAG_GRAPHICS_GRAY = 0x8,
  CLR_FLAG_IMAGE_MATRIX = 0x10,
  CLR_FLAG_SHARED_MATRIX = 0x20,  // one matrix for every kind
  CLR_FLAG_SHARED_GRAY = 0x40,    // one gray record for text and graphics
  CLR_FLAG_PRESET = 0x80,         // colour temperature and gamma preset
  CLR_FLAG_FIRST_PROFILE = 0x100,
  CLR_FLAG_SECOND_PROFILE = 0x200,
  CLR_FLAG_ENHANCEMENT = 0x400,
};

// Results of building the object.
enum : INT {
  CLR_ERR_ARGUMENT = -1,
  CLR_ERR_NO_MEMORY = -2,
  CLR_ERR_FIRST_PROFILE = -3,
  CLR_ERR_SECOND_PROFILE = -4,
};

// Brightness and contrast for gray pixels as 16.16 fixed point: out = v *
// gain + offset.
struct GrayAdjustRecord {
  INT gain;
  INT offset;
};

// The outside image-enhancement library's entry points. Its handle is a
// 32-bit value, 0 for none; every other function answers 0 for success.
typedef DWORD(WINAPI* NIE_LOAD_PROC)(LPCWSTR path);
typedef SHORT(WINAPI* NIE_HANDLE_PROC)(DWORD handle);
typedef SHORT(WINAPI* NIE_BEGIN_PROC)(DWORD handle, BYTE mode);
typedef SHORT(WINAPI* NIE_PARAM_PROC)(DWORD handle, LPVOID pixels, WORD width, WORD height);
typedef SHORT(WINAPI* NIE_CONVERT_PROC)(DWORD handle, LPVOID source, LPVOID destination, WORD width, WORD height);

struct EnhancementLibrary {
  NIE_LOAD_PROC load;           // NIE_LoadNIE32
  NIE_HANDLE_PROC free;         // NIE_FreeNIE32
  NIE_BEGIN_PROC beginParam;    // NIE_CreateParam_Begin32
  NIE_PARAM_PROC addParam;      // NIE_CreateParam32
  NIE_HANDLE_PROC endParam;     // NIE_CreateParam_End32
  NIE_HANDLE_PROC deleteParam;  // NIE_DeleteParam32
  NIE_CONVERT_PROC convert;     // NIE_ColorConvert32
};

struct ColorObject {
  WORD flags;              // CLR_FLAG_*
  WORD textPathFlags;      // CLR_PATH_* of the last text colour converted
  WORD graphicsPathFlags;  // CLR_PATH_* of the last graphics colour converted
  WORD imageFlags;         // CLR_IMAGE_FLAG_* of the current image
  ColorConversion* preset;  // the records below, null when not in use; several may be one record
  ColorConversion* firstProfile;
  ColorConversion* secondProfile;
  ColourAdjustMatrix* textMatrix;  // may all point to one record
  ColourAdjustMatrix* graphicsMatrix;
  ColourAdjustMatrix* imageMatrix;
  GrayAdjustRecord* textGray;  // may both point to one record
  GrayAdjustRecord* graphicsGray;
  DWORD enhancementHandle;  // 0: no enhancement
  ColorConversion conversions[2];  // the preset or first profile; the second profile
  ColourAdjustMatrix matrices[3];  // text, graphics, images
  GrayAdjustRecord grayRecords[2];  // text, graphics
  HMODULE enhancementModule;
  EnhancementLibrary enhancement;
  WORD enhancementMode;  // setting 291, read again for every image
};

// What the settings say, gathered while the object is built: brightness,
// saturation and contrast per kind, the preset and the profile paths.
struct ColorAdjustValues {
  SHORT text[3];  // brightness, saturation, contrast
  SHORT graphics[3];
  SHORT images[3];
  SHORT all[3];
  WORD temperature;  // kelvin, 0 when not a listed one
  WORD gammaCode;
  LPCWSTR firstPath;   // inside the settings buffer
  LPCWSTR secondPath;  // inside the settings buffer
  DWORD sameProfile;   // setting 1305
};

// Builds the document's object from `settings` (read) into *slot (written).
// `resourceModule` gives the text of the profile message, `printer` the
// driver's folder and model database. 0; -1 for a null slot or settings; -2
// without memory; -3 or -4 when a profile cannot be used and the user
// cancels the message (OK goes on without profiles).
INT CLR_CreateColorObject(ColorObject** slot, LPVOID settings, HMODULE resourceModule, HANDLE printer);

// Releases each conversion once, the enhancement handle and library, frees
// the object and clears *slot (an empty slot is left). 0, -1 for a null slot.
INT CLR_DestroyColorObject(ColorObject** slot);

// Reads the colour settings into the object's flags and `values` (written).
// A failed read of a main setting leaves the flags 0. Always 0.
INT CLR_ReadColorSettings(ColorObject* object, ColorAdjustValues* values, LPVOID settings);

// Builds, in flag order, what `flags` asks for; a failing builder leaves its
// pointer null. 0; -3 when the first profile cannot be loaded (the second is
// not tried); -4 when the second cannot.
INT CLR_BuildConversions(WORD flags, ColorObject* object, const ColorAdjustValues* values, HANDLE printer);

// Gray record from brightness and contrast (each limited to -100..100). 0, or
// -1 for a null record.
INT ICM_BuildGrayAdjust(GrayAdjustRecord* record, SHORT brightness, SHORT contrast);
// Applies the record to `count` gray bytes; a null record copies.
void ICM_ApplyGrayAdjust(const GrayAdjustRecord* record, const BYTE* source, BYTE* destination, DWORD count);

// Binds the image-enhancement library named by the model database (string 4
// in the driver's folder) and makes its handle from string 1, when all seven
// names are there. A library missing a name stays loaded without a handle.
void CLR_BindEnhancementLibrary(ColorObject* object, HANDLE printer);
// Deletes the handle, frees the library's context and unloads it.
void CLR_UnbindEnhancementLibrary(ColorObject* object);

// A library some job code bound, with the function that lets it go.
typedef INT(WINAPI* CLR_RELEASE_PROC)(LPVOID userData);
struct BoundLibraryRecord {
  HMODULE module;
  LPVOID userData;
  CLR_RELEASE_PROC release;
};

// Calls the record's release with its user data, unloads the module and
// frees the record (global memory). The release's answer (0 without one), or
// 1 for a null record.
INT CLR_FreeBoundLibrary(BoundLibraryRecord* record);
