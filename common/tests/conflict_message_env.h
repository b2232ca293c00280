// What the conflict-message tests share: the real data manager, the message
// fixture database opened as a model context, the driver's resource file and
// one with other templates, a result whose forward records a test names, and
// readers of the texts the builders hand out.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>

#include <initializer_list>

#include "constraints/conflict_messages.h"
#include "driver_env.h"
#include "model_db/model_queries.h"
#include "setting_names.h"

namespace conflict_message_env {

using driver_env::W;
using driver_env::WText;
namespace pt = platform::testing;

inline constexpr ChoiceUnitMode kMillimetres{0, 0};
inline constexpr ChoiceUnitMode kInches{1, 0};
inline constexpr ChoiceUnitMode kRoundedInches{1, 1};

// The proposed value of the setting under check (303).
inline constexpr WORD kChecked = 303;
// Where setting 320 (the staple) lies in the settings buffer.
inline constexpr std::size_t kStapleOffset = 680;

// A text a builder handed out, freed here; empty for none.
inline WText Take(LPWSTR pszText) {
  if (pszText == nullptr) return WText();
  WText text(pszText);
  GlobalFree(pszText);
  return text;
}

class MessageEnv : public driver_env::DriverEnv {
 protected:
  ModelContext* model = nullptr;
  ConflictContext context{};
  HMODULE resources = nullptr;
  HMODULE otherTexts = nullptr;
  ConflictResult* result = nullptr;
  DWORD proposed = 5;
  ChangedSetting changed{kChecked, DMA_TYPE_WORD, &proposed};

  void SetUp() override {
    DriverEnv::SetUp();
    pt::MapDrive('F', KEST_CONSTRAINT_FIXTURES);
    pt::MapDrive('L', KEST_DM_LIBRARY_DIR);
    LoadDataManager();
    model = DDD_OpenModelContextFromPath(TEXT("F:\\CNFMSG.DDD"));
    ASSERT_NE(model, nullptr);
    context = ConflictContext{model, settings.data(), printer.data()};
    resources = LoadLibraryExW(TEXT("L:\\kestres.xrs"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    otherTexts = LoadLibraryExW(TEXT("L:\\kestcnftexts.xrs"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(resources, nullptr);
    ASSERT_NE(otherTexts, nullptr);
    result = CNF_CreateConflictResult();
    ASSERT_NE(result, nullptr);
    // What the records' conditions find unless a test changes it.
    Set(SETID_COPIES, 1);
    Set(268, 15);
    Set(1299, 1);
    // The staple's write derives other settings the fixture cannot give: its
    // byte is stored directly.
    settings[kStapleOffset] = 1;
  }

  void TearDown() override {
    CNF_FreeConflictResult(result);
    if (otherTexts != nullptr) FreeLibrary(otherTexts);
    if (resources != nullptr) FreeLibrary(resources);
    if (model != nullptr) DDD_CloseModelContext(model);
    DriverEnv::TearDown();
  }

  // The fired forward records of the result.
  void Fired(std::initializer_list<WORD> records, WORD wDetailBits = 0) {
    CNF_ResetConflictResult(result);
    for (WORD n : records)
      ASSERT_EQ(CNF_AppendUniqueId(n, CNF_FORWARD_INLINE, &result->pwForward, &result->wForwardCount), 0);
    result->wDetailBits = wDetailBits;
  }

  void SetText(WORD wId, const WCHAR* text) {
    const INT size = (lstrlenW(text) + 1) * static_cast<INT>(sizeof(WCHAR));
    ASSERT_EQ(DMAC_SetValue(wId, settings.data(), printer.data(), DMA_TYPE_TEXT, size, &text), DMA_OK) << wId;
  }

  // The lines a builder made, or "<failed>".
  template <typename Build>
  WText Lines(Build build) {
    ConflictLines lines{};
    EXPECT_TRUE(CNF_InitLines(&lines, 0));
    const BOOL ok = build(&lines);
    WText text = ok ? WText(lines.pszText) : W(u"<failed>");
    CNF_FreeLines(&lines);
    return text;
  }
};

}  // namespace conflict_message_env
