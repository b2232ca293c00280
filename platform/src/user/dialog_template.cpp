// The dialog template reader: a cursor over the bytes that checks every field
// against the end before it reads it.
#include "dialog_template.h"

namespace platform::user {
namespace {

// Turns the bytes of a DIALOG or DIALOGEX template into a DialogTemplate. ParseDialogTemplate
// looks at the first two words to tell the formats apart, then reads the header, the optional font
// and the items in order through one Cursor, with ReadItem called once for each item. The fields
// have no markers, so each must be read in its exact place. The cursor keeps its position at or
// below the size, and a false from a read ends the whole parse.
class Cursor {
 public:
  Cursor(const BYTE* data, std::size_t size) : data_(data), size_(size) {}

  bool Word(WORD* out) {
    // The position never passes the size, so this subtraction cannot wrap. The low byte comes
    // first: 0x34 0x12 reads as 0x1234.
    if (size_ - pos_ < 2) return false;
    *out = static_cast<WORD>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  bool Dword(DWORD* out) {
    WORD lo = 0, hi = 0;
    // All four bytes are checked first, so a Dword that does not fit consumes nothing.
    if (size_ - pos_ < 4 || !Word(&lo) || !Word(&hi)) return false;
    *out = static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
    return true;
  }
  bool Short(short* out) {
    WORD w = 0;
    if (!Word(&w)) return false;
    *out = static_cast<short>(w);
    return true;
  }
  bool Byte(BYTE* out) {
    if (size_ - pos_ < 1) return false;
    *out = data_[pos_++];
    return true;
  }
  // A NUL-terminated UTF-16 string.
  bool Text(std::basic_string<WCHAR>* out) {
    out->clear();
    for (;;) {
      WORD c = 0;
      if (!Word(&c)) return false;
      if (c == 0) return true;
      out->push_back(static_cast<WCHAR>(c));
    }
  }
  // 0x0000 none, 0xFFFF and an ordinal, else a string.
  bool Name(TemplateName* out) {
    WORD first = 0;
    if (!Word(&first)) return false;
    // Nothing is written for an absent name; the caller has to pass a fresh TemplateName.
    if (first == 0) return true;
    out->present = true;
    if (first == 0xFFFF) {
      out->isOrdinal = true;
      return Word(&out->ordinal);
    }
    out->text.push_back(static_cast<WCHAR>(first));
    std::basic_string<WCHAR> rest;
    if (!Text(&rest)) return false;
    out->text += rest;
    return true;
  }
  bool Bytes(std::size_t n, std::vector<BYTE>* out) {
    if (size_ - pos_ < n) return false;
    out->assign(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return true;
  }
  bool AlignDword() {
    // Rounds up to a multiple of 4: position 18 becomes 20, and 20 stays.
    const std::size_t aligned = (pos_ + 3) & ~std::size_t{3};
    if (aligned > size_) return false;
    pos_ = aligned;
    return true;
  }

 private:
  const BYTE* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

bool ReadItem(Cursor& c, bool extended, DialogItemTemplate* item) {
  if (!c.AlignDword()) return false;
  // The two formats order these fields differently: DIALOGEX puts the help id and extended style
  // before the style, DIALOG has the style first.
  if (extended) {
    if (!c.Dword(&item->helpId) || !c.Dword(&item->exStyle) || !c.Dword(&item->style)) return false;
  } else {
    if (!c.Dword(&item->style) || !c.Dword(&item->exStyle)) return false;
  }
  if (!c.Short(&item->x) || !c.Short(&item->y) || !c.Short(&item->cx) || !c.Short(&item->cy)) return false;
  if (extended) {
    if (!c.Dword(&item->id)) return false;
  } else {
    WORD id = 0;
    if (!c.Word(&id)) return false;
    item->id = id;
  }
  if (!c.Name(&item->className) || !c.Name(&item->title)) return false;
  WORD extra = 0;
  if (!c.Word(&extra)) return false;
  if (extra == 0) return true;
  // The creation data starts with its own size word; the control gets both.
  std::vector<BYTE> bytes;
  if (!c.Bytes(extra, &bytes)) return false;
  item->creationData.reserve(bytes.size() + 2);
  // With extra = 4 the control gets 04 00 and then the four bytes, six in all.
  item->creationData.push_back(static_cast<BYTE>(extra & 0xFF));
  item->creationData.push_back(static_cast<BYTE>(extra >> 8));
  item->creationData.insert(item->creationData.end(), bytes.begin(), bytes.end());
  return true;
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(const BYTE* data, std::size_t size) {
  if (data == nullptr) return std::nullopt;
  Cursor c(data, size);
  DialogTemplate t;
  WORD version = 0, signature = 0;
  {
    // A second cursor reads ahead, so that `c` still stands at the start; in a DIALOG these same
    // four bytes are the style.
    Cursor probe(data, size);
    if (!probe.Word(&version) || !probe.Word(&signature)) return std::nullopt;
  }
  t.extended = version == 1 && signature == 0xFFFF;
  WORD count = 0;
  if (t.extended) {
    if (!c.Word(&version) || !c.Word(&signature) || !c.Dword(&t.helpId) || !c.Dword(&t.exStyle) ||
        !c.Dword(&t.style)) {
      return std::nullopt;
    }
  } else {
    if (!c.Dword(&t.style) || !c.Dword(&t.exStyle)) return std::nullopt;
  }
  if (!c.Word(&count) || !c.Short(&t.x) || !c.Short(&t.y) || !c.Short(&t.cx) || !c.Short(&t.cy)) {
    return std::nullopt;
  }
  if (!c.Name(&t.menu) || !c.Name(&t.className) || !c.Name(&t.title)) return std::nullopt;
  // The font fields are in the bytes just when this style is set; reading them otherwise would
  // shift every item.
  if ((t.style & DS_SETFONT) != 0) {
    t.hasFont = true;
    if (!c.Word(&t.pointSize)) return std::nullopt;
    if (t.extended) {
      if (!c.Word(&t.weight) || !c.Byte(&t.italic) || !c.Byte(&t.charset)) return std::nullopt;
    }
    if (!c.Text(&t.face)) return std::nullopt;
  }
  t.items.resize(count);
  for (DialogItemTemplate& item : t.items) {
    if (!ReadItem(c, t.extended, &item)) return std::nullopt;
  }
  return t;
}

}  // namespace platform::user
