// The dialog templates of kestres.xrs as a keyboard user meets them: within
// one window no two controls answer the same Alt+letter, and every edit box
// is drawn with a border, as the system draws the edit fields of its own
// dialogs.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kestres_smoke_ids.h"
#include "shipped_file.h"
#include "windows/dialog_templates.h"

namespace {

using dialog_templates::kEditAtom;
using dialog_templates::MnemonicOf;
using dialog_templates::TemplateControl;
using dialog_templates::Text;

std::string Narrow(const Text& text) {
  std::string narrow;
  for (WCHAR c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return narrow;
}

class DialogTemplatesTest : public ShippedFileTest {
 protected:

  // Every template that resource_ids.h names, read; a template that is
  // missing or cannot be read fails the test.
  std::map<std::string, std::vector<TemplateControl>> Templates() {
    std::map<std::string, std::vector<TemplateControl>> templates;
    for (const ResSmokeId& id : kResSmokeIds) {
      if (id.kind != ResSmokeKind::Dialog) continue;
      std::optional<std::vector<TemplateControl>> controls =
          dialog_templates::ReadResourceTemplate(file_, id.number);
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
