// The tree view ("SysTreeView32"): items with a text, a parameter and a
// state, kept as a tree of nodes named by HTREEITEM handles of the window's
// own. Deleting an item tells the parent for it and each of its descendants
// (TVN_DELETEITEMW, children first); a selection change is asked for and told
// (TVN_SELCHANGINGW, TVN_SELCHANGEDW); the first expansion of an item through
// TVM_EXPAND, and every expansion by the user, is asked for and told
// (TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW). It paints the shown items from
// the first visible one down: each text indented by its depth, a +/- box in
// front of items that have children (TVS_HASBUTTONS), the selection in the
// highlight colours while the tree has the focus or TVS_SHOWSELALWAYS.
#include <commctrl.h>
#include <platform/testing_comctl.h>
#include <platform/testing_user.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../kernel/text.h"
#include "../user/controls/scrollbar_internal.h"
#include "../user/window_internal.h"
#include "control_access.h"

namespace platform::comctl {
namespace {

using WString = std::basic_string<WCHAR>;

// The fixed height of a row. Painting, scrolling and TVM_GETITEMRECT all turn rows into pixels
// with it, so they must keep using the same value; setting a font does not change it.
constexpr int kItemHeight = 16;
constexpr int kIndent = 19;
// Odd, so that the box has a true middle pixel for the strokes of the plus sign.
constexpr int kButtonSize = 9;

// One item. The raw pointers here own nothing: the node itself belongs to the map in TreeView, and
// an item is linked both from its parent's children and back through parent, so an insertion or
// removal must keep the two in step.
struct Node {
  HTREEITEM handle = nullptr;
  Node* parent = nullptr;
  std::vector<Node*> children;
  WString text;
  bool textCallback = false;
  LPARAM param = 0;
  UINT state = 0;
  int image = 0;
  int selectedImage = 0;
  int childrenFlag = 0;  // cChildren as given (1 or I_CHILDRENCALLBACK shows a button)
};

// The state of one window. The map owns every item, and the tree links and the three pointers
// below only refer into it, so whatever removes a node must clear them first. Node addresses stay
// put while other items come and go.
struct TreeView : user::WindowExtension {
  std::map<HTREEITEM, std::unique_ptr<Node>> nodes;
  // Its parent and handle stay null. Walks up the tree end at it, and lookups by handle do not
  // find it.
  Node root;  // holds the root items; not an item itself
  // Counts up with each insertion and is not wound back by a deletion, so the handle of a deleted
  // item finds nothing instead of naming a newer item. Handles are map keys, not addresses.
  ULONG_PTR nextHandle = 0x100;
  Node* selected = nullptr;
  Node* dropHilite = nullptr;
  // The item in the top row. It is null in an empty tree and after its item was deleted, until
  // SyncScrollBar picks another.
  Node* firstVisible = nullptr;
  int indent = kIndent;
  HFONT font = nullptr;
};

TreeView* TreeViewOf(HWND w) {
  return user::WindowExtensionAs<TreeView>(w);
}

// Null for a handle not in the map, which includes a null handle and TVI_ROOT. Callers that take
// those two to mean the root must test for them before the lookup.
Node* NodeOf(TreeView& t, HTREEITEM item) {
  auto it = t.nodes.find(item);
  return it == t.nodes.end() ? nullptr : it->second.get();
}

// The order used for sorting: unit by unit after upper-casing, and a text that is the beginning of
// another comes first. "ab" is less than "ABC", while "ab" and "AB" are equal, neither being less.
bool LessNoCase(const WString& a, const WString& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const WCHAR x = ToUpperUnit(a[i]);
    const WCHAR y = ToUpperUnit(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// A null node, as when nothing was selected before, gives a null handle with zero state and
// parameter. The text is not passed; the parent has to ask for it by handle.
void FillItem(const Node* n, TVITEMW& item) {
  item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  item.hItem = n == nullptr ? nullptr : n->handle;
  item.state = n == nullptr ? 0 : n->state;
  item.stateMask = 0xFFFF;
  item.lParam = n == nullptr ? 0 : n->param;
}

// Returns the parent's answer. For the "changing" and "expanding" codes the callers take a nonzero
// answer as a refusal.
LRESULT Notify(HWND w, UINT code, UINT action, const Node* oldNode, const Node* newNode) {
  NMTREEVIEWW n{};
  n.action = action;
  FillItem(oldNode, n.itemOld);
  FillItem(newNode, n.itemNew);
  return user::SendNotify(w, &n.hdr, code);
}

// Takes the fields that `item.mask` names.
void TakeItem(Node& n, const TVITEMW& item) {
  if ((item.mask & TVIF_TEXT) != 0) {
    // LPSTR_TEXTCALLBACKW is a marker and not a readable string, so it has to be recognised before
    // the pointer is copied from.
    n.textCallback = item.pszText == LPSTR_TEXTCALLBACKW;
    n.text = (item.pszText == nullptr || n.textCallback) ? WString() : WString(item.pszText);
  }
  if ((item.mask & TVIF_PARAM) != 0) n.param = item.lParam;
  if ((item.mask & TVIF_IMAGE) != 0) n.image = item.iImage;
  if ((item.mask & TVIF_SELECTEDIMAGE) != 0) n.selectedImage = item.iSelectedImage;
  if ((item.mask & TVIF_CHILDREN) != 0) n.childrenFlag = item.cChildren;
  // Only bits in stateMask change. With state 0x22, a mask of 0x20 and a new state of 0, the
  // result is 0x02: collapsed, but still selected.
  if ((item.mask & TVIF_STATE) != 0) n.state = (n.state & ~item.stateMask) | (item.state & item.stateMask);
}

// True when every ancestor item is expanded; the item's own expansion does not matter. The loop
// stops before the root, the one node without a parent, because the root never carries
// TVIS_EXPANDED and would hide everything.
bool IsShown(const Node* n) {
  for (const Node* p = n->parent; p != nullptr && p->parent != nullptr; p = p->parent) {
    if ((p->state & TVIS_EXPANDED) == 0) return false;
  }
  return true;
}

// The items a person sees, top to bottom, ignoring scrolling.
void Visible(const Node& from, std::vector<Node*>& out) {
  for (Node* c : from.children) {
    // An item goes in ahead of its descendants, so its index in the list is its row counted from
    // the top of the whole tree. The other methods rely on this.
    out.push_back(c);
    if ((c->state & TVIS_EXPANDED) != 0) Visible(*c, out);
  }
}

// Whole rows the client area shows.
int RowsShown(HWND w) {
  RECT client{};
  GetClientRect(w, &client);
  // A client 100 pixels high holds 6 whole rows. One too low for any still counts as 1, because
  // EnsureVisible steps back by rows - 1 and must not step forward instead.
  return std::max(1, static_cast<int>(client.bottom) / kItemHeight);
}

// The vertical bar shows while the shown items overflow the rows
// (TVS_NOSCROLL: never) and follows the first visible item, which never
// leaves an empty last page.
void SyncScrollBar(HWND w, TreeView& t) {
  std::vector<Node*> visible;
  Visible(t.root, visible);
  const int rows = RowsShown(w);
  const int count = static_cast<int>(visible.size());
  auto top = std::find(visible.begin(), visible.end(), t.firstVisible);
  // A first item that was deleted or now lies in a collapsed branch sends the view back to row 0.
  int first = top == visible.end() ? 0 : static_cast<int>(top - visible.begin());
  // With 20 shown items and 6 rows, a first row of 17 is pulled back to 14. The inner max keeps
  // the upper bound from going below 0 when everything fits, which std::clamp does not allow.
  first = std::clamp(first, 0, std::max(0, count - rows));
  t.firstVisible = count > 0 ? visible[static_cast<std::size_t>(first)] : nullptr;
  // Tested only now, so that firstVisible is put right for trees without a bar too.
  if ((GetWindowLongW(w, GWL_STYLE) & TVS_NOSCROLL) != 0) return;
  user::controls::ShowOwnScrollBar(w, SB_VERT, count > rows);
  user::controls::SetOwnRowsScrollInfo(w, count, rows, first);
}

// To be called after any change to the items, their expansion or the first visible one, since it
// also brings the scroll bar and the top row up to date. It looks the tree up again from the
// window and so can follow a notification that may have destroyed it.
void Invalidate(HWND w) {
  if (TreeView* t = TreeViewOf(w)) SyncScrollBar(w, *t);
  InvalidateRect(w, nullptr, TRUE);
}

HTREEITEM Insert(HWND w, TreeView& t, const TVINSERTSTRUCTW& is) {
  // A null parent means the root, but an unknown handle makes the insertion fail with a null
  // result.
  Node* parent = (is.hParent == nullptr || is.hParent == TVI_ROOT) ? &t.root : NodeOf(t, is.hParent);
  if (parent == nullptr) return nullptr;
  auto node = std::make_unique<Node>();
  Node* n = node.get();
  n->handle = reinterpret_cast<HTREEITEM>(t.nextHandle++);
  n->parent = parent;
  TakeItem(*n, is.item);
  // Selection is kept in t.selected and changed through Select, so an item may not arrive already
  // marked as selected.
  n->state &= ~static_cast<UINT>(TVIS_SELECTED);
  auto& siblings = parent->children;
  // The default is the end. TVI_LAST, a null hInsertAfter and a handle that is not among these
  // siblings all leave it there.
  auto at = siblings.end();
  if (is.hInsertAfter == TVI_FIRST) {
    at = siblings.begin();
  } else if (is.hInsertAfter == TVI_SORT) {
    // Goes before the first sibling that sorts after it, so equal texts stay in order of
    // insertion: "b" put into "a", "B", "c" lands before "c". This presumes that the siblings are
    // already sorted.
    at =
        std::find_if(siblings.begin(), siblings.end(), [&](Node* s) { return LessNoCase(n->text, s->text); });
  } else if (is.hInsertAfter != TVI_LAST && is.hInsertAfter != nullptr) {
    auto after =
        std::find_if(siblings.begin(), siblings.end(), [&](Node* s) { return s->handle == is.hInsertAfter; });
    if (after != siblings.end()) at = after + 1;
  }
  // The parent's list gets the plain pointer and the map takes ownership. Moving the unique_ptr
  // does not move the node, so n stays good.
  siblings.insert(at, n);
  t.nodes[n->handle] = std::move(node);
  if (t.firstVisible == nullptr) t.firstVisible = n;
  Invalidate(w);
  return n->handle;
}

// Removes the whole subtree, last child first. Each nested call takes its node out of the
// children, which is what ends the loop. The root only loses its children. The caller has to call
// Invalidate afterwards.
void Delete(HWND w, TreeView& t, Node* n) {
  while (!n->children.empty()) Delete(w, t, n->children.back());
  if (n == &t.root) return;
  // Sent while the node is still in the map, so the parent can still use the handle, for instance
  // to free what the parameter refers to.
  Notify(w, TVN_DELETEITEMW, 0, n, nullptr);
  if (t.selected == n) t.selected = nullptr;
  if (t.dropHilite == n) t.dropHilite = nullptr;
  if (t.firstVisible == n) t.firstVisible = nullptr;
  auto& siblings = n->parent->children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), n));
  // Destroys the node, so this has to come last.
  t.nodes.erase(n->handle);
}

// Also decides whether Expand may open the item. The flag lets an item without children be opened,
// so that a parent can add them when it is told of the expansion.
bool HasButton(const Node* n) {
  return !n->children.empty() || n->childrenFlag != 0;
}

// Expands or collapses; `byUser` items are always asked, others only until
// the item was expanded once.
bool Expand(HWND w, TreeView& t, Node* n, UINT code, bool byUser) {
  // TVE_TOGGLE (3) is TVE_COLLAPSE (1) and TVE_EXPAND (2) together, so it serves as the mask that
  // strips flags: TVE_COLLAPSE with TVE_COLLAPSERESET, 0x8001, gives 1.
  const UINT action = code & TVE_TOGGLE;
  bool expand = action == TVE_EXPAND || (action == TVE_TOGGLE && (n->state & TVIS_EXPANDED) == 0);
  if (action == 0) return false;
  if (expand && !HasButton(n)) return false;
  const bool tell = byUser || (n->state & TVIS_EXPANDEDONCE) == 0;
  // The parent is told the direction actually taken, never TVE_TOGGLE.
  const UINT notified = expand ? TVE_EXPAND : TVE_COLLAPSE;
  if (tell && Notify(w, TVN_ITEMEXPANDINGW, notified, nullptr, n) != 0) return false;
  if (TreeViewOf(w) != &t || NodeOf(t, n->handle) != n) return false;
  if (expand) {
    // An ordinary collapse leaves TVIS_EXPANDEDONCE set, so later TVM_EXPAND calls stay silent in
    // both directions.
    n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    n->state &= ~static_cast<UINT>(TVIS_EXPANDED);
    if ((code & TVE_COLLAPSERESET) != 0) {
      // With the children gone and this flag cleared, the next TVM_EXPAND asks the parent again,
      // which can then fill the item anew.
      n->state &= ~static_cast<UINT>(TVIS_EXPANDEDONCE);
      while (!n->children.empty()) Delete(w, t, n->children.back());
    }
    // A selection inside the collapsed item moves up to it.
    for (Node* s = t.selected; s != nullptr; s = s->parent) {
      // Climbs from the selection until the node directly below n. If the selection lies
      // elsewhere, the climb runs past the root and changes nothing.
      if (s->parent == n) {
        t.selected->state &= ~static_cast<UINT>(TVIS_SELECTED);
        t.selected = n;
        n->state |= TVIS_SELECTED;
        break;
      }
    }
  }
  if (tell) Notify(w, TVN_ITEMEXPANDEDW, notified, nullptr, n);
  Invalidate(w);
  return true;
}

// Opens the collapsed ancestors and moves firstVisible as little as needed. It does not repaint
// for the scrolling, so callers follow it with Invalidate.
void EnsureVisible(HWND w, TreeView& t, Node* n) {
  std::vector<Node*> ancestors;
  for (Node* p = n->parent; p != nullptr && p != &t.root; p = p->parent) ancestors.push_back(p);
  // The list was gathered from the item upwards; going through it backwards opens the outermost
  // ancestor first.
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    if (((*it)->state & TVIS_EXPANDED) == 0) Expand(w, t, *it, TVE_EXPAND, false);
  }
  // Scrolled so that the item is the top one when it was above the top,
  // the bottom one when it was below the last row.
  std::vector<Node*> visible;
  // Built after the expansions, since they add rows and may also shift firstVisible through
  // Invalidate.
  Visible(t.root, visible);
  auto top = std::find(visible.begin(), visible.end(), t.firstVisible);
  auto self = std::find(visible.begin(), visible.end(), n);
  // An ancestor stayed closed, for example because the parent refused its expansion.
  if (self == visible.end()) return;
  const int rows = RowsShown(w);
  if (top == visible.end() || self < top) {
    t.firstVisible = n;
  } else if (self - top >= rows) {
    // With 6 rows, the top at index 2 and the item at 10, the distance 8 is too great and index 5
    // becomes the top, so rows 5 to 10 show. An item at index 7 would not scroll.
    t.firstVisible = *(self - (rows - 1));
  }
}

// A null node clears the selection. Selecting the current item again succeeds without telling the
// parent.
bool Select(HWND w, TreeView& t, Node* n, UINT action) {
  if (n == t.selected) return true;
  if (Notify(w, TVN_SELCHANGINGW, action, t.selected, n) != 0) return false;
  if (TreeViewOf(w) != &t) return false;
  // Read after the question to the parent, so a selection the handler made itself is the one that
  // gets unmarked.
  Node* old = t.selected;
  if (old != nullptr) old->state &= ~static_cast<UINT>(TVIS_SELECTED);
  t.selected = n;
  if (n != nullptr) {
    n->state |= TVIS_SELECTED;
    EnsureVisible(w, t, n);
  }
  // Sent once the new selection is in place, so a parent that asks for the caret item gets the new
  // one.
  Notify(w, TVN_SELCHANGEDW, action, old, n);
  Invalidate(w);
  return true;
}

// The codes in the first switch work without an item; those in the second are relative to n and
// give null without one.
HTREEITEM Next(TreeView& t, UINT code, Node* n) {
  auto handle = [](Node* x) { return x == nullptr ? nullptr : x->handle; };
  switch (code) {
    case TVGN_ROOT:
      return t.root.children.empty() ? nullptr : t.root.children.front()->handle;
    case TVGN_CARET:
      return handle(t.selected);
    case TVGN_DROPHILITE:
      return handle(t.dropHilite);
    case TVGN_FIRSTVISIBLE:
      return handle(t.firstVisible != nullptr
                        ? t.firstVisible
                        : (t.root.children.empty() ? nullptr : t.root.children.front()));
    // The last shown item of the whole tree, even when it lies below the client area.
    case TVGN_LASTVISIBLE: {
      std::vector<Node*> v;
      Visible(t.root, v);
      return v.empty() ? nullptr : v.back()->handle;
    }
    case TVGN_CHILD: {
      // TVI_ROOT reaches this point as null, because NodeOf does not find it, and so yields the
      // first root item.
      Node* p = n == nullptr ? &t.root : n;
      return p->children.empty() ? nullptr : p->children.front()->handle;
    }
  }
  if (n == nullptr) return nullptr;
  switch (code) {
    case TVGN_PARENT:
      // The root is not an item, so root items report no parent.
      return n->parent == &t.root ? nullptr : handle(n->parent);
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
      auto& s = n->parent->children;
      auto it = std::find(s.begin(), s.end(), n);
      if (code == TVGN_NEXT) return (it + 1) == s.end() ? nullptr : (*(it + 1))->handle;
      return it == s.begin() ? nullptr : (*(it - 1))->handle;
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      std::vector<Node*> v;
      Visible(t.root, v);
      auto it = std::find(v.begin(), v.end(), n);
      // An item inside a collapsed branch has no visible neighbours.
      if (it == v.end()) return nullptr;
      if (code == TVGN_NEXTVISIBLE) return (it + 1) == v.end() ? nullptr : (*(it + 1))->handle;
      return it == v.begin() ? nullptr : (*(it - 1))->handle;
    }
  }
  return nullptr;
}

BOOL GetItem(TreeView& t, TVITEMW* item) {
  if (item == nullptr) return FALSE;
  Node* n = NodeOf(t, item->hItem);
  if (n == nullptr) return FALSE;
  if ((item->mask & TVIF_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0) {
    if (n->textCallback) {
      // Replaces the caller's pointer and leaves its buffer alone; the marker says that the parent
      // supplies the text.
      item->pszText = LPSTR_TEXTCALLBACKW;
    } else {
      // One unit is kept for the terminator: "Hello" with a cchTextMax of 4 comes back as "Hel".
      const std::size_t count =
          std::min<std::size_t>(n->text.size(), static_cast<std::size_t>(item->cchTextMax) - 1);
      n->text.copy(item->pszText, count);
      item->pszText[count] = 0;
    }
  }
  if ((item->mask & TVIF_PARAM) != 0) item->lParam = n->param;
  if ((item->mask & TVIF_IMAGE) != 0) item->iImage = n->image;
  if ((item->mask & TVIF_SELECTEDIMAGE) != 0) item->iSelectedImage = n->selectedImage;
  // Real children count as 1 whatever flag was given; the flag speaks only for an item that has
  // none.
  if ((item->mask & TVIF_CHILDREN) != 0) item->cChildren = n->children.empty() ? n->childrenFlag : 1;
  if ((item->mask & TVIF_STATE) != 0) item->state = n->state & item->stateMask;
  return TRUE;
}

BOOL ItemRect(HWND w, TreeView& t, BOOL textOnly, RECT* rect) {
  if (rect == nullptr) return FALSE;
  // On entry the start of the rectangle holds the item's handle, so it has to be read before the
  // fields are written.
  HTREEITEM item = *reinterpret_cast<HTREEITEM*>(rect);
  Node* n = NodeOf(t, item);
  if (n == nullptr || !IsShown(n)) return FALSE;
  std::vector<Node*> v;
  Visible(t.root, v);
  auto top = std::find(v.begin(), v.end(), t.firstVisible);
  // Counted from the top row and negative above it: index 2 with the top at index 5 gives row -3
  // and a top of -48.
  const long row = (std::find(v.begin(), v.end(), n) - v.begin()) - (top == v.end() ? 0 : top - v.begin());
  int depth = 0;
  for (Node* p = n->parent; p != &t.root; p = p->parent) ++depth;
  RECT client{};
  GetClientRect(w, &client);
  rect->top = static_cast<LONG>(row * kItemHeight);
  rect->bottom = rect->top + kItemHeight;
  rect->left = textOnly ? (depth + 1) * t.indent : 0;
  // The text's width is reckoned at 7 pixels a character plus 4, without measuring the font: 5
  // characters give 39. At depth 1 with an indent of 19, the left edge is 38.
  rect->right = textOnly ? rect->left + static_cast<LONG>(n->text.size()) * 7 + 4 : client.right;
  return TRUE;
}

// Only the order of the pointers changes, so handles, the selection and the first visible item
// keep meaning the same items. Equal texts keep their order.
void SortChildren(Node* n, bool recurse) {
  std::stable_sort(n->children.begin(), n->children.end(),
                   [](Node* a, Node* b) { return LessNoCase(a->text, b->text); });
  if (recurse) {
    for (Node* c : n->children) SortChildren(c, true);
  }
}

// The +/- box of an item, centred in the column in front of its text.
void PaintButton(HDC dc, int left, int top, int width, bool expanded) {
  const int x = left + (width - kButtonSize) / 2;
  const int y = top + (kItemHeight - kButtonSize) / 2;
  const RECT box{x, y, x + kButtonSize, y + kButtonSize};
  FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
  FrameRect(dc, &box, GetSysColorBrush(COLOR_3DSHADOW));
  const HBRUSH ink = GetSysColorBrush(COLOR_WINDOWTEXT);
  const int middle = kButtonSize / 2;
  // The right and bottom edges of a rectangle are not filled, so in a box of 9 the stroke covers
  // pixels 2 to 6, evenly around the middle one, 4.
  const RECT across{x + 2, y + middle, x + kButtonSize - 2, y + middle + 1};
  FillRect(dc, &across, ink);
  if (!expanded) {
    const RECT down{x + middle, y + 2, x + middle + 1, y + kButtonSize - 2};
    FillRect(dc, &down, ink);
  }
}

void Paint(HWND w, TreeView& t) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(w, &ps);
  if (dc == nullptr) {
    EndPaint(w, &ps);
    return;
  }
  RECT client{};
  GetClientRect(w, &client);
  // Covers the whole client area, as WM_ERASEBKGND leaves the background to this method.
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  const HGDIOBJ oldFont =
      SelectObject(dc, t.font != nullptr ? static_cast<HGDIOBJ>(t.font) : GetStockObject(DEFAULT_GUI_FONT));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = GetTextColor(dc);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE));
  const bool enabled = IsWindowEnabled(w) != FALSE;
  const bool showSelection = GetFocus() == w || (style & TVS_SHOWSELALWAYS) != 0;
  std::vector<Node*> visible;
  Visible(t.root, visible);
  auto top = std::find(visible.begin(), visible.end(), t.firstVisible);
  if (top == visible.end()) top = visible.begin();
  int y = 0;
  // Goes on while a row starts inside the client, so a cut-off last row is painted too: a height
  // of 100 gets 7 rows, although RowsShown counts 6.
  for (auto it = top; it != visible.end() && y < client.bottom; ++it, y += kItemHeight) {
    const Node* n = *it;
    int depth = 0;
    for (const Node* p = n->parent; p != &t.root; p = p->parent) ++depth;
    // The text starts one column further in than the item's depth, which leaves a column for the
    // button: at depth 1 with an indent of 19, the button has 19 to 38 and the text area starts at
    // 38.
    const int textLeft = (depth + 1) * t.indent;
    if ((style & TVS_HASBUTTONS) != 0 && HasButton(n))
      PaintButton(dc, depth * t.indent, y, t.indent, (n->state & TVIS_EXPANDED) != 0);
    SIZE extent{};
    GetTextExtentPoint32W(dc, n->text.c_str(), static_cast<int>(n->text.size()), &extent);
    const RECT label{textLeft, y, textLeft + extent.cx + 4, y + kItemHeight};
    const bool highlighted =
        (n == t.selected && showSelection) || (n->state & TVIS_DROPHILITED) != 0;
    if (highlighted) FillRect(dc, &label, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(!enabled      ? COLOR_GRAYTEXT
                                 : highlighted ? COLOR_HIGHLIGHTTEXT
                                               : COLOR_WINDOWTEXT));
    RECT text = label;
    text.left += 2;
    DrawTextW(dc, n->text.c_str(), static_cast<int>(n->text.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  // The font must not stay selected in the device context when painting ends, so the earlier one
  // goes back before EndPaint.
  SelectObject(dc, oldFont);
  EndPaint(w, &ps);
}

LRESULT CALLBACK TreeViewProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // The tree's state exists from here on. Messages that come earlier find none and get the
    // default handling.
    user::SetWindowExtension(w, std::make_unique<TreeView>());
    return DefWindowProcW(w, message, wParam, lParam);
  }
  TreeView* t = TreeViewOf(w);
  if (t == nullptr) return DefWindowProcW(w, message, wParam, lParam);
  // Meaningful only for messages that pass a handle in lParam; the others read lParam in their own
  // way.
  const auto item = reinterpret_cast<HTREEITEM>(lParam);
  switch (message) {
    case TVM_INSERTITEMW: {
      const auto* is = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
      return is == nullptr ? 0 : reinterpret_cast<LRESULT>(Insert(w, *t, *is));
    }
    case TVM_DELETEITEM: {
      // A null handle, like TVI_ROOT, deletes all items.
      Node* n = (item == nullptr || item == TVI_ROOT) ? &t->root : NodeOf(*t, item);
      if (n == nullptr) return FALSE;
      Delete(w, *t, n);
      Invalidate(w);
      return TRUE;
    }
    case TVM_EXPAND: {
      Node* n = NodeOf(*t, item);
      return n != nullptr && Expand(w, *t, n, static_cast<UINT>(wParam), false) ? TRUE : FALSE;
    }
    case TVM_GETNEXTITEM:
      return reinterpret_cast<LRESULT>(Next(*t, static_cast<UINT>(wParam), NodeOf(*t, item)));
    case TVM_SELECTITEM: {
      Node* n = item == nullptr ? nullptr : NodeOf(*t, item);
      // Null is a valid request to clear, while a handle that names nothing is an error.
      if (item != nullptr && n == nullptr) return FALSE;
      switch (wParam) {
        case TVGN_CARET:
          return Select(w, *t, n, TVC_UNKNOWN) ? TRUE : FALSE;
        case TVGN_DROPHILITE:
          if (t->dropHilite != nullptr) t->dropHilite->state &= ~static_cast<UINT>(TVIS_DROPHILITED);
          t->dropHilite = n;
          if (n != nullptr) n->state |= TVIS_DROPHILITED;
          Invalidate(w);
          return TRUE;
        case TVGN_FIRSTVISIBLE:
          if (n != nullptr) EnsureVisible(w, *t, n);
          // EnsureVisible opens the ancestors but may leave the item lower down; this puts it at
          // the top, as far as the last page allows once Invalidate has clamped it.
          t->firstVisible = n;
          Invalidate(w);
          return TRUE;
      }
      return FALSE;
    }
    case TVM_ENSUREVISIBLE: {
      Node* n = NodeOf(*t, item);
      if (n == nullptr) return FALSE;
      EnsureVisible(w, *t, n);
      Invalidate(w);
      return TRUE;
    }
    case TVM_GETITEMW:
      return GetItem(*t, reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW: {
      const auto* it = reinterpret_cast<const TVITEMW*>(lParam);
      Node* n = it == nullptr ? nullptr : NodeOf(*t, it->hItem);
      if (n == nullptr) return FALSE;
      TakeItem(*n, *it);
      Invalidate(w);
      return TRUE;
    }
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(t->nodes.size());
    case TVM_GETITEMSTATE: {
      Node* n = NodeOf(*t, reinterpret_cast<HTREEITEM>(wParam));
      return n == nullptr ? 0 : (n->state & static_cast<UINT>(lParam));
    }
    case TVM_GETINDENT:
      return t->indent;
    case TVM_SETINDENT:
      t->indent = std::max<int>(static_cast<int>(wParam), 0);
      return 0;
    case TVM_GETITEMHEIGHT:
      return kItemHeight;
    case TVM_GETVISIBLECOUNT: {
      RECT client{};
      GetClientRect(w, &client);
      // Unlike RowsShown, this can be 0.
      return client.bottom / kItemHeight;
    }
    case TVM_GETITEMRECT:
      return ItemRect(w, *t, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
    case TVM_SORTCHILDREN: {
      Node* n = (item == nullptr || item == TVI_ROOT) ? &t->root : NodeOf(*t, item);
      if (n == nullptr) return FALSE;
      SortChildren(n, wParam != 0);
      Invalidate(w);
      return TRUE;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam) != 0) Invalidate(w);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(t->font);
    case WM_PAINT:
      Paint(w, *t);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      // Focus and the enabled state change the colours of the rows. The break lets the default
      // handling see these messages as well.
      Invalidate(w);
      break;
    case WM_DESTROY:
      // Items go with the window; the parent hears of each, as on Windows.
      Delete(w, *t, &t->root);
      break;
  }
  return DefWindowProcW(w, message, wParam, lParam);
}

const user::SystemClassRegistrar kTreeViewClass{
    user::SystemClassInfo{WC_TREEVIEWW, &TreeViewProc, CS_DBLCLKS, 0, 0}};

// Lists parents before their children and, unlike Visible, goes into collapsed items too. Root
// items have depth 0.
void List(const TreeView& t, const Node& from, int depth, std::vector<testing::TreeItemRecord>& out) {
  for (const Node* c : from.children) {
    out.push_back(testing::TreeItemRecord{c->handle, depth, c->text, c->param,
                                          (c->state & TVIS_EXPANDED) != 0, c == t.selected,
                                          static_cast<int>(c->children.size())});
    List(t, *c, depth + 1, out);
  }
}

}  // namespace
}  // namespace platform::comctl

namespace platform::testing {

std::vector<TreeItemRecord> ListTreeItems(HWND tree) {
  std::vector<TreeItemRecord> out;
  platform::comctl::TreeView* t = platform::comctl::TreeViewOf(tree);
  if (t != nullptr) platform::comctl::List(*t, t->root, 0, out);
  return out;
}

// Acts only on an item that no collapsed ancestor hides, though it may be scrolled out of view.
// True means that the click was made, even if the parent then refused the selection.
bool ClickTreeItem(HWND tree, HTREEITEM item) {
  platform::comctl::TreeView* t = platform::comctl::TreeViewOf(tree);
  if (t == nullptr || !platform::comctl::Reachable(tree)) return false;
  platform::comctl::Node* n = platform::comctl::NodeOf(*t, item);
  if (n == nullptr || !platform::comctl::IsShown(n)) return false;
  SetFocus(tree);
  platform::comctl::Select(tree, *t, n, TVC_BYMOUSE);
  PumpMessages();
  return true;
}

// Toggles as the user would, so the parent is asked each time, also after the first expansion. The
// result does not tell whether the parent agreed.
bool ToggleTreeItem(HWND tree, HTREEITEM item) {
  platform::comctl::TreeView* t = platform::comctl::TreeViewOf(tree);
  if (t == nullptr || !platform::comctl::Reachable(tree)) return false;
  platform::comctl::Node* n = platform::comctl::NodeOf(*t, item);
  if (n == nullptr || !platform::comctl::IsShown(n) || !platform::comctl::HasButton(n)) return false;
  platform::comctl::Expand(tree, *t, n, TVE_TOGGLE, true);
  PumpMessages();
  return true;
}

}  // namespace platform::testing
