// A check of what one shown window (a page or a dialog) tells its user, for
// the tests that open the driver's windows: every rule below is something a
// person sees as a contradiction or a gap, read from the window's controls as
// they stand, with no knowledge of which page it is.
//
// - a list or combo box with no entries; a drop-down list that shows none,
//   or a combo whose text is none of its entries;
// - a number shown outside the range its label gives ("(0.0 to 20.0 mm)",
//   "-10 to 10"), its up-down or trackbar has, or its item allows; a label
//   that states another range than its field's item allows; a field whose
//   item gives no range at all; an up-down or trackbar whose range is not
//   its item's;
// - a trackbar whose thumb is not at the number its field shows;
// - a visible group of radio buttons with none chosen;
// - a control shown inside a group box that is hidden;
// - two visible labels with the same text;
// - a control that reaches past its window's edge, or across a group box's
//   frame;
// - a label or button that lost the access key its template gives it;
// - a field without a label, and a text its control cuts;
// - a label that names a field (its text ends in a colon) black beside the
//   greyed field, or greyed beside the live one;
// - a picture greyed, or beside a greyed field on its row, that is drawn in
//   full colour or with dark strokes rather than faded;
// - (when asked, as it clicks) a check box or radio button shown enabled
//   whose click does not change its check: the box a user ticks stays as it
//   was, so the setting behind it is none the model describes.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "windows/dialog_templates.h"

namespace window_checks {

enum class Rule {
  kEmptyList,
  kComboText,
  kOutOfRange,
  kNoRange,
  kTrackbarOffValue,
  kRadioUnchosen,
  kInHiddenGroup,
  kLabelTwice,
  kPastEdge,
  kAccessKeyLost,
  kUnlabelled,
  kTextCut,
  kDeadClick,
  kLabelNotGreyed,
  kPictureNotFaded,
};

const char* RuleName(Rule rule);

// One thing the check saw: in which window, at which control (its id), by
// which rule, and what it saw there.
struct Finding {
  std::string window;
  int control = 0;
  Rule rule = Rule::kEmptyList;
  std::string saw;
};

std::ostream& operator<<(std::ostream& out, const Finding& finding);

// A range of numbers as a field shows them, and where it comes from.
struct NumberRange {
  double least = 0;
  double most = 0;
  std::string from;
};

// What the item a control stands for says of its numbers: the range it
// allows, in the form the control holds it (a field's number as shown, an
// up-down's or trackbar's position); none when it gives no range.
struct ItemNumbers {
  std::optional<NumberRange> range;
};

// What the check cannot read from the window itself.
struct WindowFacts {
  // How the findings name the window; its caption when empty.
  std::string name;
  // The controls of the template the window was made from; when none is
  // given the check reads the template the window manager made the window
  // from (its resource id and module), if any.
  std::optional<std::vector<dialog_templates::TemplateControl>> templateControls;
  // The item behind a control that shows a number (a field, an up-down, a
  // trackbar); none for a control without one.
  std::function<std::optional<ItemNumbers>(HWND control)> itemNumbers;
  // Whether the check may click the window's enabled check boxes and radio
  // buttons to see that each click changes its check. Each click is undone
  // (a second click, or a click of the button that was chosen), after the
  // other rules have read the window; a message box a click raises is
  // answered with its default and counts as an answer to the click.
  bool clickButtons = false;
  // Whether a control is a picture the window paints itself (a static with
  // no text of its own); statics that hold an icon or a bitmap always are.
  std::function<bool(HWND control)> isPicture;
  // A button the clicks leave alone: one whose click asks something outside
  // the window (the printer) that the test has not set up, and whose refusal
  // then is that outside's answer, with its own consequences.
  std::function<bool(HWND button)> leaveUnclicked;
};

// Every finding of the window's own controls (its direct children).
std::vector<Finding> CheckWindow(HWND window, const WindowFacts& facts = {});

// The findings as one text, a line each.
std::string Describe(const std::vector<Finding>& findings);

}  // namespace window_checks
