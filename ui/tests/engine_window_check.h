// The window check (window_checks.h) over the page engine's own windows:
// what a control's item says of its numbers, read from the engine, and the
// check of a shown page or dialog with every rule on, its clicks included.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "window_checks.h"

namespace engine_window_check {

// The catalogue's window a page or dialog is (its dispatch stub names it);
// -1 for none.
INT CatalogueWindowOf(HWND window);

// The buttons of catalogue window nWindow (any variant) that open a dialog
// or a nested sheet, a variant button among them where a record of its item
// sets opens one.
std::vector<INT> OpeningButtons(INT nWindow);

// What the item behind a control of a page-engine window says of its
// numbers: for a numeric field the range in the form the field shows it
// (scaled, in the sheet's unit, with its decimal places), for an up-down or
// trackbar the range of its positions (scaled as its kind data says).
std::optional<window_checks::ItemNumbers> ItemNumbers(HWND control);

// Whatever the window check finds in a shown page or dialog, each finding
// a failure named after the window's picture. The check clicks the window's
// check boxes and radio buttons (and undoes each click).
void ExpectSound(HWND window, const std::string& picture);

}  // namespace engine_window_check
