// The window check: each rule reads the window's controls as the window
// manager holds them (class, style, place, text, state) and says what it
// saw where it found a fault.
#include "window_checks.h"

#include <commctrl.h>
#include <platform/testing_shell.h>
#include <platform/testing_user.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "text_fit.h"

namespace window_checks {
namespace {

namespace pt = platform::testing;
using Text = std::basic_string<WCHAR>;

std::string Narrow(const Text& text) {
  std::string out;
  for (WCHAR c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

std::string Number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// ---- what a control is -----------------------------------------------------------

bool ClassIs(HWND window, const char* name) {
  const std::string cls = Narrow(pt::WindowClass(window));
  const std::string wanted = name;
  return cls.size() == wanted.size() &&
         std::equal(cls.begin(), cls.end(), wanted.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

DWORD StyleOf(HWND window) {
  return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
}

bool IsVisible(HWND window) {
  return IsWindowVisible(window) != FALSE;
}

bool IsButtonOfType(HWND window, DWORD type) {
  return ClassIs(window, "Button") && (StyleOf(window) & BS_TYPEMASK) == type;
}

bool IsGroupBox(HWND window) {
  return IsButtonOfType(window, BS_GROUPBOX);
}

bool IsRadio(HWND window) {
  return IsButtonOfType(window, BS_RADIOBUTTON) || IsButtonOfType(window, BS_AUTORADIOBUTTON);
}

bool IsCheckBox(HWND window) {
  return IsButtonOfType(window, BS_CHECKBOX) || IsButtonOfType(window, BS_AUTOCHECKBOX) ||
         IsButtonOfType(window, BS_3STATE) || IsButtonOfType(window, BS_AUTO3STATE);
}

LRESULT CheckOf(HWND button) {
  return SendMessageW(button, BM_GETCHECK, 0, 0);
}

const char* CheckName(LRESULT check) {
  return check == BST_CHECKED ? "checked" : check == BST_INDETERMINATE ? "indeterminate" : "cleared";
}

// Clicks a button as a user does and lets what it sets off run; a message
// box it raises is answered with its default (the handler the walks leave
// set is none). Answers whether the click reached the button; *pAsked tells
// whether a box came up.
bool ClickAnswered(HWND button, bool* pAsked) {
  bool asked = false;
  pt::SetUnexpectedMessageBoxHandler([&](const pt::MessageBoxRecord&) { asked = true; });
  const bool clicked = pt::Click(button);
  pt::PumpMessages();
  pt::SetUnexpectedMessageBoxHandler({});
  *pAsked = asked;
  return clicked;
}

bool Usable(HWND window) {
  return IsWindow(window) && IsWindowVisible(window) && IsWindowEnabled(window);
}

// A static that shows text (not a picture, frame or owner drawing).
bool IsTextStatic(HWND window) {
  if (!ClassIs(window, "Static")) return false;
  switch (StyleOf(window) & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
      return true;
    default:
      return false;
  }
}

bool IsTypedCombo(HWND combo) {
  return (StyleOf(combo) & 3) == CBS_DROPDOWN;
}

bool HasStrings(HWND combo) {
  const DWORD style = StyleOf(combo);
  return (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) == 0 || (style & CBS_HASSTRINGS) != 0;
}

std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

// The text without its access-key marks, trimmed.
Text PlainText(const Text& text) {
  Text plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    plain.push_back(text[i]);
  }
  while (!plain.empty() && (plain.back() == u' ' || plain.back() == u':')) plain.pop_back();
  while (!plain.empty() && plain.front() == u' ') plain.erase(plain.begin());
  return plain;
}

bool HasLetter(const Text& text) {
  return std::any_of(text.begin(), text.end(), [](WCHAR c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c > 0x7F; });
}

// How a finding names a control: its id, kind and text.
std::string Describe(HWND control) {
  std::string text = Narrow(pt::WindowText(control));
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return Narrow(pt::WindowClass(control)) + (text.empty() ? "" : " \"" + text + "\"");
}

// ---- where a control is ------------------------------------------------------------

// The part of the control a person sees, in its parent's client
// coordinates: a combo box's window reaches down over its open list; closed
// it is its field and the field's edge.
RECT ShownRect(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  if (ClassIs(control, "ComboBox")) {
    const LRESULT field = SendMessageW(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    if (field > 0) r.bottom = std::min<LONG>(r.bottom, r.top + static_cast<LONG>(field) + 6);
  }
  return r;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Overlaps(const RECT& a, const RECT& b) {
  RECT both{};
  return IntersectRect(&both, &a, &b) != FALSE;
}

std::string Place(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// The height of a control's text in its own font.
int TextHeight(HWND control) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return tm.tmHeight;
}

// Inside a group box's frame: below its caption (or its top line), within
// its lines.
RECT GroupInside(HWND group) {
  RECT r = ShownRect(group);
  const int height = TextHeight(group);
  r.top += pt::WindowText(group).empty() ? height / 2 + 1 : height;
  r.left += 1;
  r.right -= 1;
  r.bottom -= 1;
  return r;
}

// ---- numbers as fields show them ----------------------------------------------------

struct Shown {
  double value = 0;
  std::size_t end = 0;
};

// A number starting at `at`: a sign, digits, a point and digits.
std::optional<Shown> NumberAt(const Text& text, std::size_t at) {
  std::size_t i = at;
  const bool negative = i < text.size() && text[i] == u'-';
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
  const std::size_t digits = i;
  double value = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') value = value * 10 + (text[i++] - u'0');
  if (i == digits) return std::nullopt;
  if (i + 1 < text.size() && text[i] == u'.' && text[i + 1] >= u'0' && text[i + 1] <= u'9') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, scale /= 10) value += (text[i] - u'0') * scale;
  }
  return Shown{negative ? -value : value, i};
}

// The number a field shows: the whole text, or a number followed by its
// unit ("45 degrees", "100 %"); none for anything else (a list "3,10,12",
// a name).
std::optional<double> FieldNumber(HWND field) {
  const Text text = pt::WindowText(field);
  std::size_t start = 0;
  while (start < text.size() && text[start] == u' ') ++start;
  const std::optional<Shown> number = NumberAt(text, start);
  if (!number) return std::nullopt;
  if (number->end == text.size() || text[number->end] == u' ' || text[number->end] == u'%') return number->value;
  return std::nullopt;
}

// The range a label's text gives: two numbers with "to" between them.
std::optional<NumberRange> RangeInText(const Text& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && ((text[i - 1] >= u'0' && text[i - 1] <= u'9') || text[i - 1] == u'.')) continue;
    const std::optional<Shown> least = NumberAt(text, i);
    if (!least) continue;
    const std::size_t to = least->end;
    const Text joint = u" to ";
    if (text.compare(to, joint.size(), joint) != 0) continue;
    const std::optional<Shown> most = NumberAt(text, to + joint.size());
    if (!most) continue;
    return NumberRange{least->value, most->value, "its label \"" + Narrow(text) + "\""};
  }
  return std::nullopt;
}

// The statics just before a field in the tab order: its label and any text
// beside the label.
std::vector<HWND> LabelsBefore(HWND field) {
  std::vector<HWND> labels;
  for (HWND before = GetWindow(field, GW_HWNDPREV); before != nullptr && labels.size() < 3;
       before = GetWindow(before, GW_HWNDPREV)) {
    if (!IsTextStatic(before)) break;
    if (IsVisible(before)) labels.push_back(before);
  }
  return labels;
}

bool SameRange(const NumberRange& a, const NumberRange& b) {
  const double slack = 1e-9 * std::max({1.0, std::fabs(a.most), std::fabs(b.most)});
  return std::fabs(std::min(a.least, a.most) - std::min(b.least, b.most)) <= slack &&
         std::fabs(std::max(a.least, a.most) - std::max(b.least, b.most)) <= slack;
}

bool Within(double value, const NumberRange& range) {
  const double low = std::min(range.least, range.most);
  const double high = std::max(range.least, range.most);
  const double slack = 1e-9 * std::max(1.0, std::fabs(high));
  return value >= low - slack && value <= high + slack;
}

// ---- the rules ------------------------------------------------------------------------

class Checker {
 public:
  Checker(HWND window, const WindowFacts& facts) : window_(window), facts_(facts), children_(ChildrenOf(window)) {
    name_ = facts.name.empty() ? Narrow(pt::WindowText(window)) : facts.name;
  }

  std::vector<Finding> Run() {
    Lists();
    Numbers();
    Trackbars();
    RadioGroups();
    HiddenGroups();
    LabelsTwice();
    Edges();
    AccessKeys();
    Labels();
    Texts();
    LabelStates();
    Pictures();
    // Last: the clicks change the window for a moment.
    if (facts_.clickButtons) Clicks();
    return findings_;
  }

 private:
  void Add(HWND control, Rule rule, const std::string& saw) {
    findings_.push_back(Finding{name_, GetDlgCtrlID(control), rule, Describe(control) + ": " + saw});
  }

  // Combo and list boxes: entries, and the choice a drop-down list shows.
  void Lists() {
    for (HWND c : children_) {
      if (!IsVisible(c)) continue;
      const bool combo = ClassIs(c, "ComboBox");
      if (!combo && !ClassIs(c, "ListBox")) continue;
      const LRESULT count = SendMessageW(c, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
      const char* state = IsWindowEnabled(c) ? "enabled" : "disabled";
      if (combo && IsTypedCombo(c)) {
        ComboText(c, count);
        continue;
      }
      if (count <= 0) {
        Add(c, Rule::kEmptyList, std::string(state) + " with no entries");
        continue;
      }
      if (!combo) continue;
      const LRESULT current = SendMessageW(c, CB_GETCURSEL, 0, 0);
      if (current == CB_ERR) {
        Add(c, Rule::kComboText, std::string(state) + ", shows none of its " + std::to_string(count) + " entries");
        continue;
      }
      ComboText(c, count);
    }
  }

  // A combo's text is one of its entries (a typed combo's too, once it has
  // entries to choose from).
  // A number typed into a typed combo whose item gives a range is one of
  // that range.
  void ComboText(HWND combo, LRESULT count) {
    if (count <= 0 || !HasStrings(combo)) return;
    const Text text = pt::WindowText(combo);
    for (const Text& entry : pt::ItemTexts(combo))
      if (entry == text) return;
    const std::optional<ItemNumbers> item = IsTypedCombo(combo) ? ItemOf(combo) : std::nullopt;
    const std::optional<double> typed = item && item->range ? FieldNumber(combo) : std::nullopt;
    if (typed) {
      if (!Within(*typed, *item->range))
        Add(combo, Rule::kOutOfRange,
            "reads " + Number(*typed) + ", outside " + Number(item->range->least) + " to " +
                Number(item->range->most) + " that " + item->range->from + " gives");
      return;
    }
    Add(combo, Rule::kComboText, "its text \"" + Narrow(text) + "\" is none of its " + std::to_string(count) + " entries");
  }

  std::optional<ItemNumbers> ItemOf(HWND control) const {
    return facts_.itemNumbers ? facts_.itemNumbers(control) : std::nullopt;
  }

  // A shown number against each range something gives it: its label, its
  // up-down (one that writes its position into the field), its item; the
  // first it breaks is the finding. A field whose item gives no range takes
  // any number.
  void Numbers() {
    std::map<HWND, std::vector<NumberRange>> ranges;
    for (HWND c : children_) {
      if (!IsVisible(c) || !ClassIs(c, "Edit")) continue;
      for (HWND label : LabelsBefore(c))
        if (auto range = RangeInText(pt::WindowText(label))) ranges[c].push_back(*range);
    }
    for (HWND c : children_) {
      if (!IsVisible(c) || !ClassIs(c, "msctls_updown32")) continue;
      INT low = 0;
      INT high = 0;
      SendMessageW(c, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
      if (const std::optional<ItemNumbers> item = ItemOf(c)) {
        BarRange(c, low, high, *item);
        continue;
      }
      HWND buddy = reinterpret_cast<HWND>(SendMessageW(c, UDM_GETBUDDY, 0, 0));
      if (buddy == nullptr || !IsVisible(buddy) || (StyleOf(c) & UDS_SETBUDDYINT) == 0) continue;
      ranges[buddy].push_back(NumberRange{static_cast<double>(low), static_cast<double>(high),
                                          "its up-down " + std::to_string(GetDlgCtrlID(c))});
    }
    for (HWND c : children_) {
      if (!IsVisible(c) || !ClassIs(c, "Edit")) continue;
      const std::optional<ItemNumbers> item = ItemOf(c);
      if (!item) continue;
      if (item->range) {
        // A range the label states is the one the item holds the field to.
        for (const NumberRange& stated : ranges[c]) {
          if (SameRange(stated, *item->range)) continue;
          Add(c, Rule::kOutOfRange,
              Number(stated.least) + " to " + Number(stated.most) + " that " + stated.from + " gives is not " +
                  Number(item->range->least) + " to " + Number(item->range->most) + " that " + item->range->from +
                  " allows");
        }
        ranges[c].push_back(*item->range);
      } else if (const std::optional<double> value = FieldNumber(c)) {
        Add(c, Rule::kNoRange, "reads " + Number(*value) + ", and its item gives no range for it");
      }
    }
    for (const auto& [field, given] : ranges) {
      const std::optional<double> value = FieldNumber(field);
      if (!value) continue;
      for (const NumberRange& range : given) {
        if (Within(*value, range)) continue;
        Add(field, Rule::kOutOfRange,
            "reads " + Number(*value) + ", outside " + Number(range.least) + " to " + Number(range.most) +
                " that " + range.from + " gives");
        break;
      }
    }
  }

  // An up-down's or trackbar's range is its item's (either way round: an
  // up-down may run down).
  void BarRange(HWND bar, INT low, INT high, const ItemNumbers& item) {
    if (!item.range) return;
    const double least = std::min(item.range->least, item.range->most);
    const double most = std::max(item.range->least, item.range->most);
    if (std::min(low, high) == least && std::max(low, high) == most) return;
    Add(bar, Rule::kOutOfRange,
        "its range " + std::to_string(low) + " to " + std::to_string(high) + " is not " + Number(least) + " to " +
            Number(most) + " that " + item.range->from + " gives");
  }

  // The field a trackbar shows its value in: its buddy, or the edit box
  // just before it (an up-down between them).
  static HWND TrackbarField(HWND trackbar) {
    for (WPARAM side : {TRUE, FALSE}) {
      HWND buddy = reinterpret_cast<HWND>(SendMessageW(trackbar, TBM_GETBUDDY, side, 0));
      if (buddy != nullptr && ClassIs(buddy, "Edit")) return buddy;
    }
    for (HWND before = GetWindow(trackbar, GW_HWNDPREV); before != nullptr; before = GetWindow(before, GW_HWNDPREV)) {
      if (ClassIs(before, "Edit")) return before;
      if (!ClassIs(before, "msctls_updown32")) break;
    }
    return nullptr;
  }

  void Trackbars() {
    for (HWND c : children_) {
      if (!IsVisible(c) || !ClassIs(c, "msctls_trackbar32")) continue;
      const LRESULT position = SendMessageW(c, TBM_GETPOS, 0, 0);
      const LRESULT least = SendMessageW(c, TBM_GETRANGEMIN, 0, 0);
      const LRESULT most = SendMessageW(c, TBM_GETRANGEMAX, 0, 0);
      if (const std::optional<ItemNumbers> item = ItemOf(c))
        BarRange(c, static_cast<INT>(least), static_cast<INT>(most), *item);
      HWND field = TrackbarField(c);
      const std::optional<double> value = field != nullptr && IsVisible(field) ? FieldNumber(field) : std::nullopt;
      if (!value) continue;
      if (!Within(*value, NumberRange{static_cast<double>(least), static_cast<double>(most), ""})) {
        Add(field, Rule::kOutOfRange,
            "reads " + Number(*value) + ", outside " + std::to_string(least) + " to " + std::to_string(most) +
                " that its trackbar " + std::to_string(GetDlgCtrlID(c)) + " gives");
      }
      if (static_cast<double>(position) != *value)
        Add(c, Rule::kTrackbarOffValue,
            "thumb at " + std::to_string(position) + " (range " + std::to_string(least) + " to " +
                std::to_string(most) + ") while field " + std::to_string(GetDlgCtrlID(field)) + " reads " +
                Number(*value));
    }
  }

  // The visible radio buttons by group: groups start at WS_GROUP, as the
  // dialog manager reads them.
  std::vector<std::vector<HWND>> RadioGroupsShown() const {
    std::vector<std::vector<HWND>> groups;
    for (HWND c : children_) {
      if ((StyleOf(c) & WS_GROUP) != 0 || groups.empty()) groups.emplace_back();
      if (IsRadio(c) && IsVisible(c)) groups.back().push_back(c);
    }
    return groups;
  }

  void RadioGroups() {
    for (const auto& group : RadioGroupsShown()) {
      if (group.empty()) continue;
      const bool chosen = std::any_of(group.begin(), group.end(), [](HWND radio) {
        return SendMessageW(radio, BM_GETCHECK, 0, 0) == BST_CHECKED;
      });
      if (chosen) continue;
      std::string all;
      for (HWND radio : group) all += (all.empty() ? "" : ", ") + Narrow(PlainText(pt::WindowText(radio)));
      Add(group.front(), Rule::kRadioUnchosen, "none of its group (" + all + ") is chosen");
    }
  }

  // A control a hidden group box frames: shown, it stands without its
  // frame. A visible group box within the hidden one (two groups stacked
  // in one place, one shown at a time) frames it instead.
  void HiddenGroups() {
    for (HWND group : children_) {
      if (!IsGroupBox(group) || IsVisible(group)) continue;
      const RECT frame = ShownRect(group);
      for (HWND c : children_) {
        if (c == group || !IsVisible(c) || !Inside(ShownRect(c), frame)) continue;
        const bool framed = std::any_of(children_.begin(), children_.end(), [&](HWND other) {
          return other != group && IsGroupBox(other) && IsVisible(other) && Inside(ShownRect(other), frame) &&
                 Inside(ShownRect(c), ShownRect(other));
        });
        if (framed) continue;
        Add(c, Rule::kInHiddenGroup,
            std::string(IsWindowEnabled(c) ? "shown and enabled" : "shown") + " inside the hidden group box \"" +
                Narrow(PlainText(pt::WindowText(group))) + "\"");
      }
    }
  }

  // A text that follows a field on its line ("mm" after a length) is the
  // field's unit, not a label.
  bool IsUnit(HWND text) const {
    const RECT r = ShownRect(text);
    HWND nearest = nullptr;
    LONG nearestRight = -0x7FFFFFFF;
    for (HWND other : children_) {
      if (other == text || !IsVisible(other) || IsGroupBox(other)) continue;
      const RECT o = ShownRect(other);
      if (o.right > r.left || o.bottom <= r.top || o.top >= r.bottom || o.right <= nearestRight) continue;
      nearest = other;
      nearestRight = o.right;
    }
    return nearest != nullptr && (ClassIs(nearest, "Edit") || ClassIs(nearest, "ComboBox") ||
                                  ClassIs(nearest, "msctls_updown32") || ClassIs(nearest, "msctls_trackbar32"));
  }

  void LabelsTwice() {
    std::map<Text, HWND> seen;
    for (HWND c : children_) {
      if (!IsVisible(c) || !IsTextStatic(c) || IsUnit(c)) continue;
      const Text text = PlainText(pt::WindowText(c));
      if (!HasLetter(text)) continue;
      const auto [at, added] = seen.emplace(text, c);
      if (!added) Add(c, Rule::kLabelTwice, "says what label " + std::to_string(GetDlgCtrlID(at->second)) + " says");
    }
  }

  // Within the window's client area, and either inside a group box's frame
  // or clear of it.
  void Edges() {
    RECT client{};
    GetClientRect(window_, &client);
    for (HWND c : children_) {
      if (!IsVisible(c)) continue;
      const RECT r = ShownRect(c);
      if (!Inside(r, client)) Add(c, Rule::kPastEdge, "at " + Place(r) + ", past the window's edge " + Place(client));
    }
    for (HWND group : children_) {
      if (!IsVisible(group) || !IsGroupBox(group)) continue;
      const RECT frame = ShownRect(group);
      const RECT inside = GroupInside(group);
      for (HWND c : children_) {
        if (c == group || !IsVisible(c)) continue;
        const RECT r = ShownRect(c);
        if (!Overlaps(r, frame) || Inside(r, inside)) continue;
        Add(c, Rule::kPastEdge,
            "at " + Place(r) + ", across the frame of group box \"" + Narrow(PlainText(pt::WindowText(group))) +
                "\" " + Place(frame));
      }
    }
  }

  // The first control after a label that is no text of its own: the one its
  // access key reaches.
  static HWND LabelTarget(HWND label) {
    for (HWND after = GetWindow(label, GW_HWNDNEXT); after != nullptr; after = GetWindow(after, GW_HWNDNEXT)) {
      if (IsTextStatic(after) || IsGroupBox(after)) continue;
      return after;
    }
    return nullptr;
  }

  void AccessKeys() {
    std::optional<std::vector<dialog_templates::TemplateControl>> controls = facts_.templateControls;
    if (!controls) {
      const UINT id = pt::DialogTemplateId(window_);
      const auto module = reinterpret_cast<HMODULE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE));
      if (id != 0) controls = dialog_templates::ReadResourceTemplate(module, id);
    }
    if (!controls) return;
    std::map<INT, int> uses;
    for (const auto& control : *controls) ++uses[control.id];
    for (const auto& control : *controls) {
      const WCHAR key = dialog_templates::MnemonicOf(control);
      if (key == 0 || static_cast<SHORT>(control.id) == -1 || uses[control.id] != 1) continue;
      HWND live = GetDlgItem(window_, control.id);
      if (live == nullptr || !IsVisible(live)) continue;
      const Text text = pt::WindowText(live);
      if (text.empty() || dialog_templates::MnemonicOfText(text) != 0) continue;
      if (IsTextStatic(live)) {
        HWND target = LabelTarget(live);
        if (target == nullptr || !IsVisible(target)) continue;
      }
      Add(live, Rule::kAccessKeyLost,
          "no access key, where its template's \"" + Narrow(control.text) + "\" has Alt+" +
              static_cast<char>(key < 128 ? key : '?'));
    }
  }

  // Every field a user types into or picks from is named: the window shown
  // just before it (its label, whose access key reaches it) is a visible
  // text, a check box or a group box with a caption, or a text stands at the
  // left of it on its line (a row label across a row of swatches).
  void Labels() {
    const auto showsText = [](HWND w) {
      return IsVisible(w) && (ClassIs(w, "Static") || ClassIs(w, "Button")) && !pt::WindowText(w).empty();
    };
    for (HWND c : children_) {
      if (!IsVisible(c) || !(ClassIs(c, "Edit") || ClassIs(c, "ComboBox"))) continue;
      HWND before = GetWindow(c, GW_HWNDPREV);
      while (before != nullptr && !IsVisible(before)) before = GetWindow(before, GW_HWNDPREV);
      bool named = before != nullptr && showsText(before);
      const RECT field = ShownRect(c);
      named = named || FramedAlone(c);
      for (HWND other : children_) {
        if (named) break;
        const RECT r = ShownRect(other);
        named = ClassIs(other, "Static") && showsText(other) && r.right <= field.left && r.top < field.bottom &&
                r.bottom > field.top;
      }
      if (!named) Add(c, Rule::kUnlabelled, "has no label");
    }
  }

  // A field that a visible group box with a caption frames with no other
  // field: the caption names it ("Angle" over its slider and number).
  bool FramedAlone(HWND field) const {
    const RECT r = ShownRect(field);
    for (HWND group : children_) {
      if (!IsVisible(group) || !IsGroupBox(group) || pt::WindowText(group).empty() ||
          !Inside(r, GroupInside(group)))
        continue;
      const RECT frame = GroupInside(group);
      const bool alone = std::none_of(children_.begin(), children_.end(), [&](HWND other) {
        return other != field && IsVisible(other) && (ClassIs(other, "Edit") || ClassIs(other, "ComboBox")) &&
               Inside(ShownRect(other), frame);
      });
      if (alone) return true;
    }
    return false;
  }

  // Every visible label and button caption shows whole in its control.
  void Texts() {
    for (HWND c : children_) {
      if (!IsVisible(c)) continue;
      if (!text_fit::StaticTextFits(c) || !text_fit::ButtonTextFits(c)) Add(c, Rule::kTextCut, "its text is cut");
    }
  }

  // A field a label may name: one a user types into, picks from or slides,
  // or a radio button of a group.
  static bool IsField(HWND c) {
    return ClassIs(c, "Edit") || ClassIs(c, "ComboBox") || ClassIs(c, "ListBox") ||
           ClassIs(c, "msctls_trackbar32") || IsRadio(c);
  }

  // A radio button's group is live while any of its shown buttons is.
  bool Live(HWND field) const {
    if (!IsRadio(field)) return IsWindowEnabled(field) != FALSE;
    for (const auto& group : RadioGroupsShown())
      if (std::find(group.begin(), group.end(), field) != group.end())
        return std::any_of(group.begin(), group.end(), [](HWND r) { return IsWindowEnabled(r) != FALSE; });
    return IsWindowEnabled(field) != FALSE;
  }

  bool IsPicture(HWND c) const {
    if (!ClassIs(c, "Static")) return false;
    const DWORD type = StyleOf(c) & SS_TYPEMASK;
    if (type == SS_ICON || type == SS_BITMAP) return true;
    return facts_.isPicture && facts_.isPicture(c);
  }

  // A label (a text ending in a colon) is greyed exactly while the field it
  // names is: the field that follows it at once (a label followed by a text
  // names that text, as "Output paper:" names the paper it shows).
  void LabelStates() {
    for (HWND c : children_) {
      if (!IsVisible(c) || !IsTextStatic(c) || IsPicture(c)) continue;
      Text text = pt::WindowText(c);
      while (!text.empty() && text.back() == u' ') text.pop_back();
      if (text.empty() || text.back() != u':') continue;
      HWND target = GetWindow(c, GW_HWNDNEXT);
      while (target != nullptr && !IsVisible(target)) target = GetWindow(target, GW_HWNDNEXT);
      if (target == nullptr || !IsField(target)) continue;
      const bool live = Live(target);
      if (live == (IsWindowEnabled(c) != FALSE)) continue;
      Add(c, Rule::kLabelNotGreyed,
          std::string(live ? "greyed beside the live " : "black beside the greyed ") + Describe(target) + " (" +
              std::to_string(GetDlgCtrlID(target)) + ")");
    }
  }

  // The field a picture stands beside: the nearest shown combo, list or
  // editable field on its left whose line holds the picture's middle, the
  // picture no taller than a few such lines (a preview beside a column of
  // fields belongs to none of them).
  HWND FieldBeside(HWND picture) const {
    const RECT p = ShownRect(picture);
    const LONG middle = (p.top + p.bottom) / 2;
    HWND nearest = nullptr;
    LONG nearestRight = -0x7FFFFFFF;
    for (HWND other : children_) {
      if (other == picture || !IsVisible(other)) continue;
      const bool field = ClassIs(other, "ComboBox") || ClassIs(other, "ListBox") ||
                         (ClassIs(other, "Edit") && (StyleOf(other) & ES_READONLY) == 0);
      if (!field) continue;
      const RECT o = ShownRect(other);
      if (o.right > p.left || middle < o.top || middle > o.bottom || p.bottom - p.top > 3 * (o.bottom - o.top))
        continue;
      if (o.right <= nearestRight) continue;
      nearest = other;
      nearestRight = o.right;
    }
    return nearest;
  }

  // Faded: no pixel stands out by its colour or its darkness.
  static bool Faded(HWND picture) {
    RECT r{};
    GetClientRect(picture, &r);
    for (int y = 0; y < r.bottom; ++y) {
      for (int x = 0; x < r.right; ++x) {
        const COLORREF pixel = pt::WindowPixel(picture, x, y);
        const int red = GetRValue(pixel), green = GetGValue(pixel), blue = GetBValue(pixel);
        const int chroma = std::max({red, green, blue}) - std::min({red, green, blue});
        if (chroma > kFadedChroma || (red * 30 + green * 59 + blue * 11) / 100 < kFadedLeast) return false;
      }
    }
    return true;
  }
  static constexpr int kFadedChroma = 24;
  static constexpr int kFadedLeast = 96;

  // A picture greyed itself, or standing beside a greyed field, is drawn
  // faded: a full-colour picture beside a greyed choice reads as a choice
  // that applies.
  void Pictures() {
    for (HWND c : children_) {
      if (!IsVisible(c) || !IsPicture(c)) continue;
      HWND beside = FieldBeside(c);
      const bool greyedBeside = beside != nullptr && !IsWindowEnabled(beside);
      if ((IsWindowEnabled(c) && !greyedBeside) || Faded(c)) continue;
      Add(c, Rule::kPictureNotFaded,
          greyedBeside ? "drawn in full beside the greyed " + Describe(beside) + " (" +
                             std::to_string(GetDlgCtrlID(beside)) + ")"
                       : std::string("greyed, and drawn in full"));
    }
  }

  // An enabled check box a click leaves as it was, or an enabled radio
  // button a click does not choose: the control pretends to take a choice.
  // A click the window answers with a message box (a refused change, told)
  // is no finding. Each click that changed something is undone.
  void Clicks() {
    const auto clickable = [&](HWND button) {
      return Usable(button) && !(facts_.leaveUnclicked && facts_.leaveUnclicked(button));
    };
    for (HWND c : children_) {
      if (!IsCheckBox(c) || !clickable(c)) continue;
      const LRESULT before = CheckOf(c);
      bool asked = false;
      if (!ClickAnswered(c, &asked) || !IsWindow(c)) continue;
      const LRESULT after = CheckOf(c);
      if (after == before) {
        if (!asked) Add(c, Rule::kDeadClick, std::string("enabled, and a click leaves it ") + CheckName(before));
        continue;
      }
      if (Usable(c)) ClickAnswered(c, &asked);
      if (IsWindow(c) && CheckOf(c) != before)
        Add(c, Rule::kDeadClick, std::string("a second click leaves it ") + CheckName(CheckOf(c)) + ", not " +
                                     CheckName(before) + " as it was");
    }
    for (const auto& group : RadioGroupsShown()) {
      const auto chosen = std::find_if(group.begin(), group.end(), [](HWND r) { return CheckOf(r) == BST_CHECKED; });
      if (chosen == group.end()) continue;  // the unchosen group is a finding of its own
      const HWND was = *chosen;
      for (HWND radio : group) {
        if (radio == was || !clickable(radio) || CheckOf(radio) == BST_CHECKED) continue;
        bool asked = false;
        if (!ClickAnswered(radio, &asked) || !IsWindow(radio)) continue;
        if (CheckOf(radio) != BST_CHECKED) {
          if (!asked) Add(radio, Rule::kDeadClick, "enabled, and a click does not choose it");
          continue;
        }
        if (Usable(was)) ClickAnswered(was, &asked);
        if (IsWindow(was) && CheckOf(was) != BST_CHECKED)
          Add(was, Rule::kDeadClick, "is not chosen again by a click once another button of its group was");
      }
    }
  }

  HWND window_;
  const WindowFacts& facts_;
  std::vector<HWND> children_;
  std::string name_;
  std::vector<Finding> findings_;
};

}  // namespace

const char* RuleName(Rule rule) {
  switch (rule) {
    case Rule::kEmptyList:
      return "empty list";
    case Rule::kComboText:
      return "combo text";
    case Rule::kOutOfRange:
      return "out of range";
    case Rule::kNoRange:
      return "no range";
    case Rule::kTrackbarOffValue:
      return "trackbar off its value";
    case Rule::kRadioUnchosen:
      return "radio group unchosen";
    case Rule::kInHiddenGroup:
      return "shown in a hidden group";
    case Rule::kLabelTwice:
      return "label twice";
    case Rule::kPastEdge:
      return "past an edge";
    case Rule::kAccessKeyLost:
      return "access key lost";
    case Rule::kUnlabelled:
      return "no label";
    case Rule::kTextCut:
      return "text cut";
    case Rule::kDeadClick:
      return "click does nothing";
    case Rule::kLabelNotGreyed:
      return "label not greyed with its field";
    case Rule::kPictureNotFaded:
      return "picture not faded with its field";
  }
  return "?";
}

std::ostream& operator<<(std::ostream& out, const Finding& finding) {
  return out << finding.window << " | " << finding.control << " | " << RuleName(finding.rule) << " | "
             << finding.saw;
}

std::vector<Finding> CheckWindow(HWND window, const WindowFacts& facts) {
  return Checker(window, facts).Run();
}

std::string Describe(const std::vector<Finding>& findings) {
  std::ostringstream out;
  for (const Finding& finding : findings) out << finding << "\n";
  return out.str();
}

}  // namespace window_checks
