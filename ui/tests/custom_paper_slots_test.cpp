// The custom paper dialog's twenty slots over the default database with a
// second size-range record: their paper codes and limits from the model,
// their sizes from the printer's forms and their names from the settings.
#include <gtest/gtest.h>

#include <vector>

#include "custom_paper.h"
#include "custom_paper/custom_paper_entries.h"
#include "item_kinds_env.h"

namespace custom_paper_slots_test {

using namespace item_kinds_env;

class CustomPaperSlots : public ItemKindsEnv {
 protected:
  void SetUp() override {
    driverTemplates = true;
    databasePath = u"F:\\CPAPER.DDD";
    ItemKindsEnv::SetUp();
  }

  std::vector<const CustomPaperEditEntry*> Slots(const CustomPaperEditEntry* first) {
    std::vector<const CustomPaperEditEntry*> slots;
    for (; first != nullptr; first = first->pNext) slots.push_back(first);
    return slots;
  }
};

TEST_F(CustomPaperSlots, CodesLimitsSizesAndNames) {
  // Slot 2 has a form of 150 x 250 mm; the others have none.
  WText form(W(u"Custom Paper3"));
  FORM_INFO_1W info{FORM_PRINTER, form.data(), {150000, 250000}, {0, 0, 150000, 250000}};
  ASSERT_TRUE(AddFormW(hPrinter, 1, reinterpret_cast<LPBYTE>(&info)));
  LPCWSTR name = W(u"Labels");
  ASSERT_EQ(DMAC_SetValue(5929 + 1, settings.data(), printer.data(), DMA_TYPE_TEXT,
                          (lstrlenW(name) + 1) * static_cast<INT>(sizeof(WCHAR)), &name),
            DMA_OK);

  CustomPaperEditEntry* first = CPAPER_BuildEntries(model, hPrinter, settings.data(), printer.data(), 1, TRUE);
  ASSERT_NE(first, nullptr);
  const auto slots = Slots(first);
  ASSERT_EQ(slots.size(), static_cast<size_t>(PAPER_CUSTOM_SLOTS));
  EXPECT_EQ(first->wUnit, 1);
  EXPECT_EQ(first->dwMayChangeSizes, 1u);
  for (size_t i = 0; i < slots.size(); ++i) {
    SCOPED_TRACE(i);
    const CustomPaperEditEntry* slot = slots[i];
    // The range records other than the user-defined size, in order.
    EXPECT_EQ(slot->wPaperCode, i == 0 ? 262 : i == 1 ? 263 : 0);
    // The last range record's limits for every slot.
    EXPECT_EQ(slot->wMinWidth, 1000);
    EXPECT_EQ(slot->wMinLength, 1480);
    EXPECT_EQ(slot->wMaxWidth, 3000);
    EXPECT_EQ(slot->wMaxLength, 4570);
    WCHAR expectedForm[40] = {};
    ASSERT_TRUE(PAPER_GetCustomPaperName(static_cast<WORD>(i), expectedForm));
    EXPECT_EQ(WText(slot->szFormName), WText(expectedForm));
    EXPECT_EQ(slot->wWidth, i == 2 ? 1500 : 2100);
    EXPECT_EQ(slot->wLength, i == 2 ? 2500 : 2970);
    if (i == 1) {
      EXPECT_EQ(WText(slot->szUserName), WText(W(u"Labels")));
    }
  }
  EXPECT_EQ(WText(slots[2]->szFormName), form);
  CPAPER_FreeEntries(first);
}

}  // namespace custom_paper_slots_test
