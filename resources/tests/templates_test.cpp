// The dialog templates of kestres.xrs as a keyboard user meets them: within
// one window no two controls answer the same Alt+letter, and every edit box
// is drawn with a border, as the system draws the edit fields of its own
// dialogs.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kestres_smoke_ids.h"
#include "shipped_file.h"

namespace {

using Text = std::basic_string<WCHAR>;

// One control of a DLGTEMPLATEEX: what these checks read of it.
struct TemplateControl {
  DWORD style = 0;
  DWORD exStyle = 0;
  INT id = 0;
  WORD classAtom = 0;  // 0x0080 button ... 0x0085 combo box; 0 for a named class
  Text className;
  Text text;
};

// Reads a DLGTEMPLATEEX (the form windres writes for DIALOGEX) with every
// length checked against the bytes left.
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
      Align();
      if (!Skip(4) || !Dword(&control.exStyle) || !Dword(&control.style) || !Skip(8) || !Dword(&id) ||
          !NameOrOrdinal(&control.classAtom, &control.className) || !NameOrOrdinal(&atom, &control.text) ||
          !Word(&extra) || !Skip(extra))
        return std::nullopt;
      control.id = static_cast<INT>(id);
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

constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;

std::string Narrow(const Text& text) {
  std::string narrow;
  for (WCHAR c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return narrow;
}

// The letter a control's text marks with "&" ("&&" is a plain ampersand), in
// lower case; 0 when the control takes no mnemonic. Buttons (push, check,
// radio, group box) and statics without SS_NOPREFIX take one.
WCHAR MnemonicOf(const TemplateControl& control) {
  const bool button = control.classAtom == kButtonAtom;
  const bool label = control.classAtom == kStaticAtom && (control.style & SS_NOPREFIX) == 0;
  if (!button && !label) return 0;
  for (std::size_t i = 0; i + 1 < control.text.size(); ++i) {
    if (control.text[i] != u'&') continue;
    if (control.text[i + 1] == u'&') {
      ++i;
      continue;
    }
    const WCHAR c = control.text[i + 1];
    return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c;
  }
  return 0;
}

class DialogTemplatesTest : public ShippedFileTest {
 protected:

  // Every template that resource_ids.h names, read; a template that is
  // missing or cannot be read fails the test.
  std::map<std::string, std::vector<TemplateControl>> Templates() {
    std::map<std::string, std::vector<TemplateControl>> templates;
    for (const ResSmokeId& id : kResSmokeIds) {
      if (id.kind != ResSmokeKind::Dialog) continue;
      HRSRC info = FindResourceW(file_, MAKEINTRESOURCEW(id.number), RT_DIALOG);
      HGLOBAL loaded = info != nullptr ? LoadResource(file_, info) : nullptr;
      const BYTE* bytes = static_cast<const BYTE*>(loaded != nullptr ? LockResource(loaded) : nullptr);
      EXPECT_NE(bytes, nullptr) << id.name;
      if (bytes == nullptr) continue;
      std::optional<std::vector<TemplateControl>> controls =
          TemplateReader(bytes, SizeofResource(file_, info)).Controls();
      EXPECT_TRUE(controls.has_value()) << id.name;
      if (controls) templates[id.name] = *controls;
    }
    return templates;
  }
};

TEST_F(DialogTemplatesTest, NoTwoControlsOfAWindowShareAMnemonic) {
  const auto templates = Templates();
  ASSERT_FALSE(templates.empty());
  for (const auto& [name, controls] : templates) {
    std::map<WCHAR, std::vector<std::string>> byLetter;
    for (const TemplateControl& control : controls) {
      const WCHAR letter = MnemonicOf(control);
      if (letter != 0) byLetter[letter].push_back(Narrow(control.text));
    }
    for (const auto& [letter, texts] : byLetter) {
      std::string all;
      for (const std::string& text : texts) all += " \"" + text + "\"";
      EXPECT_EQ(texts.size(), 1u) << name << ": Alt+" << static_cast<char>(letter) << " is taken by" << all;
    }
  }
}

TEST_F(DialogTemplatesTest, EveryEditBoxHasABorder) {
  const auto templates = Templates();
  ASSERT_FALSE(templates.empty());
  for (const auto& [name, controls] : templates) {
    for (const TemplateControl& control : controls) {
      const bool edit = control.classAtom == kEditAtom || Narrow(control.className) == "Edit";
      if (!edit) continue;
      EXPECT_TRUE((control.style & WS_BORDER) != 0 || (control.exStyle & WS_EX_CLIENTEDGE) != 0)
          << name << ": edit box " << control.id << " has no border";
    }
  }
}

}  // namespace
