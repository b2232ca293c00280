// The custom paper dialog's twenty slots over the default database with a
// second size-range record: their paper codes and limits from the model,
// their sizes from the printer's forms and their names from the settings.
#include <gtest/gtest.h>

#include <vector>

#include "custom_paper.h"
#include "custom_paper/custom_paper_entries.h"
#include "printer_tables_env.h"
#include "upgrade/settings_upgrade.h"

#include <platform/testing.h>
#include <platform/testing_spooler.h>

namespace custom_paper_slots_test {

using namespace printer_tables_env;

class CustomPaperSlots : public CustomPaperEnv {
 protected:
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

// OK's two saves: the forms with the sizes, then the names, each into the
// dialog's printer settings and the stored ones.
TEST_F(CustomPaperSlots, SavingWritesFormsSizesAndNames) {
  CustomPaperEditEntry* first = CPAPER_BuildEntries(model, hPrinter, settings.data(), printer.data(), 0, TRUE);
  ASSERT_NE(first, nullptr);
  first->wWidth = 1500;
  first->wLength = 2500;
  lstrcpyW(first->pNext->pNext->pNext->szUserName, W(u"Labels"));
  ASSERT_TRUE(CPAPER_SaveForms(hPrinter, model, first, settings.data(), printer.data(), TRUE));
  ASSERT_TRUE(CPAPER_SaveNames(hPrinter, model, first, settings.data(), printer.data(), TRUE));
  // Slot 0's form, and the missing forms of the others added at A4.
  const auto slot0 = FormSize(u"Custom Paper1");
  ASSERT_TRUE(slot0.has_value());
  EXPECT_EQ(slot0->cx, 150000);
  EXPECT_EQ(slot0->cy, 250000);
  const auto slot19 = FormSize(u"Custom Paper20");
  ASSERT_TRUE(slot19.has_value());
  EXPECT_EQ(slot19->cx, 210000);
  std::vector<BYTE> stored = Stored();
  for (LPVOID buffer : {static_cast<LPVOID>(printer.data()), static_cast<LPVOID>(stored.data())}) {
    EXPECT_EQ(Value(5889, buffer), 1500u);
    EXPECT_EQ(Value(5909, buffer), 2500u);
    EXPECT_EQ(Value(5890, buffer), 2100u);
    EXPECT_EQ(WText(reinterpret_cast<LPCWSTR>(Value(5929 + 3, buffer))), WText(W(u"Labels")));
  }
  CPAPER_FreeEntries(first);
}

// A save that cannot reach the printer or its data says so; one without
// the store flag stores nothing and is no failure.
TEST_F(CustomPaperSlots, SavesThatFailAndSavesWithoutStoring) {
  CustomPaperEditEntry* first = CPAPER_BuildEntries(model, hPrinter, settings.data(), printer.data(), 0, TRUE);
  ASSERT_NE(first, nullptr);
  first->wWidth = 1500;
  lstrcpyW(first->szUserName, W(u"Labels"));
  struct Case {
    const char* what;
    std::function<void()> fault;
    std::function<void()> mend;
  } cases[] = {
      {"full access refused", [&] { RefuseFullAccess(true); }, [&] { RefuseFullAccess(false); }},
      {"printer data not written", [] { pt::FailNthCall("SetPrinterDataW", 1, true); }, [] { pt::ClearFailures(); }},
  };
  for (const Case& c : cases) {
    c.fault();
    EXPECT_FALSE(CPAPER_SaveForms(hPrinter, model, first, settings.data(), printer.data(), TRUE)) << c.what;
    EXPECT_FALSE(CPAPER_SaveNames(hPrinter, model, first, settings.data(), printer.data(), TRUE)) << c.what;
    c.mend();
    std::vector<BYTE> stored = Stored();
    EXPECT_EQ(Value(5889, stored.data()), 2100u) << c.what;
  }
  EXPECT_TRUE(CPAPER_SaveForms(hPrinter, model, first, settings.data(), printer.data(), FALSE));
  EXPECT_TRUE(CPAPER_SaveNames(hPrinter, model, first, settings.data(), printer.data(), FALSE));
  EXPECT_EQ(Value(5889, printer.data()), 1500u);
  std::vector<BYTE> stored = Stored();
  EXPECT_EQ(Value(5889, stored.data()), 2100u);
  EXPECT_NE(WText(reinterpret_cast<LPCWSTR>(Value(5929, stored.data()))), WText(W(u"Labels")));
  CPAPER_FreeEntries(first);
}

}  // namespace custom_paper_slots_test
