// Dialog templates in the form windres writes for DIALOGEX (DLGTEMPLATEEX),
// as tests read and make them: the controls of a template read with every
// length checked against the bytes left, the access key a control's text
// marks, and a template built in memory for CreateDialogIndirectParamW.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace dialog_templates {

using Text = std::basic_string<WCHAR>;

// The class atoms of the standard controls.
constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;
constexpr WORD kListBoxAtom = 0x0083;
constexpr WORD kComboBoxAtom = 0x0085;

// One control of a template: what tests read of it.
struct TemplateControl {
  DWORD style = 0;
  DWORD exStyle = 0;
  INT id = 0;
  WORD classAtom = 0;  // kButtonAtom ... kComboBoxAtom; 0 for a named class
  Text className;
  Text text;
  SHORT x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

// Reads a DLGTEMPLATEEX; nothing for bytes that are not a whole one.
class TemplateReader {
 public:
  TemplateReader(const BYTE* bytes, DWORD size) : bytes_(bytes), size_(size) {}

  std::optional<std::vector<TemplateControl>> Controls() {
    WORD version = 0;
    WORD signature = 0;
    DWORD dialogStyle = 0;
    WORD count = 0;
    if (!Word(&version) || !Word(&signature) || version != 1 || signature != 0xFFFF) return std::nullopt;
    if (!Skip(8) || !Dword(&dialogStyle) || !Word(&count) || !Skip(8)) return std::nullopt;
    WORD atom = 0;
    Text ignored;
    if (!NameOrOrdinal(&atom, &ignored) || !NameOrOrdinal(&atom, &ignored) || !String(&ignored)) return std::nullopt;
    if ((dialogStyle & DS_SETFONT) != 0 && (!Skip(6) || !String(&ignored))) return std::nullopt;
    std::vector<TemplateControl> controls;
    for (WORD i = 0; i < count; ++i) {
      TemplateControl control;
      DWORD id = 0;
      WORD extra = 0;
      WORD place[4] = {};
      Align();
      if (!Skip(4) || !Dword(&control.exStyle) || !Dword(&control.style) || !Word(&place[0]) || !Word(&place[1]) ||
          !Word(&place[2]) || !Word(&place[3]) || !Dword(&id) ||
          !NameOrOrdinal(&control.classAtom, &control.className) || !NameOrOrdinal(&atom, &control.text) ||
          !Word(&extra) || !Skip(extra))
        return std::nullopt;
      control.id = static_cast<INT>(id);
      control.x = static_cast<SHORT>(place[0]);
      control.y = static_cast<SHORT>(place[1]);
      control.cx = static_cast<SHORT>(place[2]);
      control.cy = static_cast<SHORT>(place[3]);
      controls.push_back(control);
    }
    return controls;
  }

 private:
  bool Skip(DWORD n) {
    if (size_ - at_ < n) return false;
    at_ += n;
    return true;
  }
  void Align() { at_ = std::min(size_, (at_ + 3) & ~DWORD{3}); }
  bool Word(WORD* out) {
    if (size_ - at_ < 2) return false;
    *out = static_cast<WORD>(bytes_[at_] | (bytes_[at_ + 1] << 8));
    at_ += 2;
    return true;
  }
  bool Dword(DWORD* out) {
    WORD low = 0;
    WORD high = 0;
    if (!Word(&low) || !Word(&high)) return false;
    *out = low | (static_cast<DWORD>(high) << 16);
    return true;
  }
  bool String(Text* out) {
    out->clear();
    for (WORD c = 0;;) {
      if (!Word(&c)) return false;
      if (c == 0) return true;
      out->push_back(static_cast<WCHAR>(c));
    }
  }
  // A class or text field: empty, 0xFFFF and an ordinal, or a string.
  bool NameOrOrdinal(WORD* ordinal, Text* name) {
    *ordinal = 0;
    name->clear();
    WORD first = 0;
    if (size_ - at_ < 2) return false;
    std::memcpy(&first, bytes_ + at_, 2);
    if (first == 0xFFFF) return Skip(2) && Word(ordinal);
    return String(name);
  }

  const BYTE* bytes_;
  DWORD size_;
  DWORD at_ = 0;
};

// The controls of template `id` of a module; nothing when it is missing or
// cannot be read.
inline std::optional<std::vector<TemplateControl>> ReadResourceTemplate(HMODULE module, UINT id) {
  HRSRC info = module != nullptr ? FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG) : nullptr;
  HGLOBAL loaded = info != nullptr ? LoadResource(module, info) : nullptr;
  const auto* bytes = static_cast<const BYTE*>(loaded != nullptr ? LockResource(loaded) : nullptr);
  if (bytes == nullptr) return std::nullopt;
  return TemplateReader(bytes, SizeofResource(module, info)).Controls();
}

// The letter a text marks with "&" ("&&" is a plain ampersand), in lower
// case; 0 for none.
inline WCHAR MnemonicOfText(const Text& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    const WCHAR c = text[i + 1];
    return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c;
  }
  return 0;
}

// The letter a template control's text marks; 0 when the control takes no
// access key. Buttons (push, check, radio, group box) and statics without
// SS_NOPREFIX take one.
inline WCHAR MnemonicOf(const TemplateControl& control) {
  const bool button = control.classAtom == kButtonAtom;
  const bool label = control.classAtom == kStaticAtom && (control.style & SS_NOPREFIX) == 0;
  return button || label ? MnemonicOfText(control.text) : 0;
}

// A DLGTEMPLATEEX made in memory: the dialog's style, caption and size (in
// dialog units, font "MS Shell Dlg" 8 as the driver's templates have it),
// then each control as a resource script writes it.
class TemplateBuilder {
 public:
  TemplateBuilder(DWORD style, const Text& caption, SHORT cx, SHORT cy) {
    Put16(1);  // version
    Put16(0xFFFF);
    Put32(0);  // help id
    Put32(0);  // extended style
    Put32(style | DS_SETFONT);
    Put16(0);  // the number of controls, counted as they come
    for (SHORT v : {SHORT{0}, SHORT{0}, cx, cy}) Put16(static_cast<WORD>(v));
    Put16(0);  // no menu
    Put16(0);  // the dialog class
    PutText(caption);
    Put16(8);  // point size, weight, italic and character set
    Put16(FW_NORMAL);
    Put16(0);
    PutText(u"MS Shell Dlg");
  }
  // A control of a standard class (by atom) or a named one.
  TemplateBuilder& Add(WORD atom, DWORD style, INT id, const Text& text, SHORT x, SHORT y, SHORT cx, SHORT cy) {
    Begin(style, id, x, y, cx, cy);
    Put16(0xFFFF);
    Put16(atom);
    return End(text);
  }
  TemplateBuilder& Add(const Text& cls, DWORD style, INT id, const Text& text, SHORT x, SHORT y, SHORT cx,
                       SHORT cy) {
    Begin(style, id, x, y, cx, cy);
    PutText(cls);
    return End(text);
  }
  LPCDLGTEMPLATEW Get() const { return reinterpret_cast<LPCDLGTEMPLATEW>(words_.data()); }
  const BYTE* Bytes() const { return reinterpret_cast<const BYTE*>(words_.data()); }
  DWORD Size() const { return static_cast<DWORD>(words_.size() * sizeof(WORD)); }

 private:
  void Begin(DWORD style, INT id, SHORT x, SHORT y, SHORT cx, SHORT cy) {
    if (words_.size() % 2 != 0) Put16(0);  // controls start on a DWORD
    Put32(0);  // help id
    Put32(0);  // extended style
    Put32(WS_CHILD | style);
    for (SHORT v : {x, y, cx, cy}) Put16(static_cast<WORD>(v));
    Put32(static_cast<DWORD>(id));
  }
  TemplateBuilder& End(const Text& text) {
    PutText(text);
    Put16(0);  // no creation data
    ++words_[8];
    return *this;
  }
  void Put16(WORD w) { words_.push_back(w); }
  void Put32(DWORD d) {
    Put16(static_cast<WORD>(d & 0xFFFF));
    Put16(static_cast<WORD>(d >> 16));
  }
  void PutText(const Text& text) {
    for (WCHAR c : text) Put16(static_cast<WORD>(c));
    Put16(0);
  }
  std::vector<WORD> words_;
};

}  // namespace dialog_templates
