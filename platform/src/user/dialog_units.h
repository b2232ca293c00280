// A dialog's font and the base units that map its template's dialog units
// to pixels: a quarter of the font's average character width across, an
// eighth of its height down.
#pragma once

#include <windows.h>

#include "dialog_template.h"

namespace platform::user {

struct DialogFont {
  HFONT font = nullptr;
  bool owned = false;  // made for the dialog; deleted with it
  SIZE baseUnits{0, 0};
};

// The template's font (DS_SETFONT) and its base units; without a font, the
// system font's units.
DialogFont MakeDialogFont(const DialogTemplate& t);
void FreeDialogFont(DialogFont& font);

// The base units of the system font at the screen's resolution.
SIZE SystemFontBaseUnits();
// The base units of a font: its average letter width and its height.
SIZE MeasureBaseUnits(HFONT font);

// Dialog units across and down in pixels, by a font's base units.
int MapX(int v, const SIZE& units);
int MapY(int v, const SIZE& units);
// The pixels a template's client area takes, in its own font's units.
SIZE TemplateClientSize(const DialogTemplate& t);

}  // namespace platform::user
