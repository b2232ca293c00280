// The real data manager, the package's default database (or a variant of it
// on drive F:, the paper fixtures) and a spooler world of one printer of that model whose user
// forms each test chooses. The slot form "Custom Paper1", named like paper
// record 262, is always there unless a test leaves it out.
#pragma once

#include <platform/testing.h>

#include <string>
#include <vector>

#include "default_model.h"
#include "one_printer.h"
#include "paper/form_match.h"
#include "paper/paper_list.h"
#include "setting_names.h"
#include "utilities.h"

namespace paper_test {

namespace pt = platform::testing;
using driver_env::W;
using driver_env::WText;

// The form-database mode of the configuration file.
inline const std::string kFormDbConfig = "[DME,1]\r\nformdb.mode=1\r\n";

// The custom-size range of the default database: record 262's limits, in
// tenths of a millimetre.
constexpr DWORD kMinWidth = 762, kMinLength = 1270;
constexpr DWORD kMaxWidth = 2159, kMaxLength = 3556;

// Number of the first user form: the built-in ones come first.
constexpr DWORD kFirstUserForm = DMPAPER_LAST + 1;

inline pt::SpoolerForm Form(const WCHAR* name, LONG width, LONG length, RECTL area = RECTL{0, 0, 0, 0}) {
  pt::SpoolerForm form;
  form.name = name;
  form.width = width;
  form.length = length;
  form.imageable = area;
  return form;
}

class PaperWorld : public driver_env::DefaultModel {
 protected:
  HANDLE hPrinter = nullptr;

  void TearDown() override {
    if (context != nullptr) PAPER_FreePaperList(context);
    if (hPrinter != nullptr) ClosePrinter(hPrinter);
    hPrinter = nullptr;
    pt::ResetSpooler();
    DefaultModel::TearDown();
  }

  // The slot form first, then the test's own forms.
  static std::vector<pt::SpoolerForm> WithSlotForm(std::vector<pt::SpoolerForm> forms) {
    forms.insert(forms.begin(), Form(TEXT("Custom Paper1"), 100000, 150000));
    return forms;
  }

  // One printer of the default model with these user forms, opened.
  void World(const std::vector<pt::SpoolerForm>& forms, const WCHAR* dataFile = TEXT("L:\\ZQM5530P.DDD"),
             const std::vector<BYTE>& storedDevMode = {}) {
    if (hPrinter != nullptr) ClosePrinter(hPrinter);
    hPrinter = kest_test::OpenOnePrinter(TEXT("Paper Lumora"), dataFile, forms, 0, storedDevMode);
    ASSERT_NE(hPrinter, nullptr);
  }

  // The database with the form-database mode on and setting 5201 set.
  void OpenForList(const char16_t* path = u"L:\\ZQM5530P.DDD") {
    Open(path, kFormDbConfig);
    Set(SETID_PAPER_LIST_SWITCH, 1);
  }

  void SetText(WORD id, const WCHAR* text) {
    const INT size = (lstrlenW(text) + 1) * static_cast<INT>(sizeof(WCHAR));
    // A text travels as its address in the value word.
    ASSERT_EQ(DMAC_SetValue(id, settings.data(), printer.data(), DMA_TYPE_TEXT, size, &text), DMA_OK) << id;
  }

  // The slot names as the defaults make them ("Custom Paper1" ...).
  void DefaultSlotNames() {
    for (WORD slot = 0; slot < 20; ++slot) {
      WCHAR name[41] = {};
      ASSERT_TRUE(PAPER_GetCustomPaperName(slot, name));
      SetText(static_cast<WORD>(SETID_SLOT_NAME_FIRST + slot), name);
    }
  }

  // The heap blocks in use once the database has served one build: its
  // reusable string buffers are made on first use and live with the context,
  // so every later build must leave this count as it found it.
  std::size_t BlocksAfterOneBuild() {
    PAPER_BuildPaperList(hPrinter, context, printer.data());
    PAPER_FreePaperList(context);
    return pt::LiveHeapBlockCount();
  }

  // The entry of the list with that name, or null.
  const PaperListEntry* Entry(const WCHAR* name) {
    const PaperList* list = context != nullptr ? context->paperList : nullptr;
    for (WORD i = 0; list != nullptr && i < list->wModelCount + list->wFormCount; ++i)
      if (WText(list->pEntries[i].szName) == name) return &list->pEntries[i];
    return nullptr;
  }
};

}  // namespace paper_test
