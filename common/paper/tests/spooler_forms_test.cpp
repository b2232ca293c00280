// The helpers over the spooler's forms that work without a paper list.
#include <gtest/gtest.h>

#include "paper_world.h"

namespace {

using namespace paper_test;

// Checks the functions that read the printer's forms directly: enumeration, the built-in flag,
// name copies and the mapping from a form to a model paper code. The spooler holds 118 built-in
// forms and two user forms, so 120 is the last valid form number and 121 the first one beyond.
// Form numbers start at 1 while the enumerated array starts at 0. Buffers and names returned
// belong to the caller and are released with GlobalFree, and the tests compare heap counts to show
// that failing calls keep nothing.
class SpoolerForms : public PaperWorld {
 protected:
  void SetUp() override {
    PaperWorld::SetUp();
    // 119 the slot form, 120 a form named like the custom paper's choice.
    World(WithSlotForm({Form(TEXT("Custom paper"), 150000, 200000)}));
  }
};

TEST_F(SpoolerForms, EnumerationAsksTheSizeThenFills) {
  const std::size_t blocks = pt::LiveHeapBlockCount();
  FORM_INFO_1W* forms = nullptr;
  DWORD needed = 0, count = 0;
  ASSERT_EQ(PAPER_EnumForms(hPrinter, &forms, &needed, &count), PAPER_FORMS_OK);
  EXPECT_EQ(count, kFirstUserForm + 1);
  // The names the records point to lie in the same buffer, so it can be larger than the records
  // alone, and one GlobalFree releases both.
  EXPECT_GE(needed, count * sizeof(FORM_INFO_1W));
  // Form 9 is at index 8, and the last form, number 120, is at index 119.
  EXPECT_EQ(WText(forms[8].pName), TEXT("A4"));
  EXPECT_EQ(WText(forms[kFirstUserForm].pName), TEXT("Custom paper"));
  GlobalFree(forms);

  // An enumeration makes two spooler calls, the first to learn the size and the second to fill the
  // buffer. Failing the second one matters most for the heap count below, because the buffer
  // already exists by then.
  struct Case {
    const char* what;
    const char* function;
    unsigned nth;
    INT answer;
  } const cases[] = {{"the size query fails", "EnumFormsW", 1, PAPER_FORMS_FAILED},
                     {"the fill fails", "EnumFormsW", 2, PAPER_FORMS_FAILED},
                     {"no memory for the forms", "GlobalAlloc", 1, PAPER_FORMS_NO_MEMORY}};
  for (const Case& c : cases) {
    pt::FailNthCall(c.function, c.nth);
    EXPECT_EQ(PAPER_EnumForms(hPrinter, &forms, &needed, &count), c.answer) << c.what;
    pt::ClearFailures();
    // On the first round the variable still holds the address freed above, so null shows that a
    // failing call resets the output and leaves no stale pointer to free again.
    EXPECT_EQ(forms, nullptr) << c.what;
    EXPECT_EQ(count, 0u) << c.what;
  }
  EXPECT_EQ(PAPER_EnumForms(nullptr, &forms, &needed, &count), PAPER_FORMS_FAILED);
  EXPECT_EQ(PAPER_EnumForms(hPrinter, nullptr, &needed, &count), PAPER_FORMS_FAILED);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
}

TEST_F(SpoolerForms, BuiltinFlagByNumber) {
  // Both ends of the built-in range are tried with their neighbours. Form 0 and form 121 do not
  // exist, yet they answer FALSE just as a user form does, so FALSE does not prove that a form is
  // there.
  struct Case {
    DWORD form;
    BOOL builtin;
  } const cases[] = {{0, FALSE}, {1, TRUE}, {DMPAPER_LAST, TRUE}, {kFirstUserForm, FALSE}, {kFirstUserForm + 2, FALSE}};
  for (const Case& c : cases) EXPECT_EQ(PAPER_IsBuiltinForm(hPrinter, c.form), c.builtin) << c.form;
  // A failed enumeration also answers FALSE, even for form 1.
  pt::FailNthCall("EnumFormsW", 1);
  EXPECT_FALSE(PAPER_IsBuiltinForm(hPrinter, 1));
}

TEST_F(SpoolerForms, FormNameRecord) {
  LPWSTR name = nullptr;
  ASSERT_EQ(PAPER_GetFormNameRecord(hPrinter, 9, &name), PAPER_FORMS_OK);
  EXPECT_EQ(WText(name), TEXT("A4"));
  GlobalFree(name);
  const std::size_t blocks = pt::LiveHeapBlockCount();
  // PAPER_FORMS_NO_MEMORY covers more than a failed allocation: form 0 and a null output get it
  // too. A number past the last form has its own answer, so callers can tell the end of the forms
  // from a bad call.
  struct Case {
    const char* what;
    const char* function;  // a failure planned, or none
    DWORD form;
    INT answer;
  } const cases[] = {{"past the forms", nullptr, kFirstUserForm + 2, PAPER_FORMS_BEYOND},
                     {"no forms", "EnumFormsW", 9, PAPER_FORMS_FAILED},
                     {"form 0", nullptr, 0, PAPER_FORMS_NO_MEMORY},
                     {"no memory for the copy", "GlobalAlloc", 9, PAPER_FORMS_NO_MEMORY}};
  for (const Case& c : cases) {
    // The copy is the second block: the forms come first.
    if (c.function != nullptr) pt::FailNthCall(c.function, std::string(c.function) == "GlobalAlloc" ? 2 : 1);
    // A non-null start value is needed to see that every failing call sets the output to null.
    WCHAR untouched[] = TEXT("untouched");
    name = untouched;
    EXPECT_EQ(PAPER_GetFormNameRecord(hPrinter, c.form, &name), c.answer) << c.what;
    pt::ClearFailures();
    EXPECT_EQ(name, nullptr) << c.what;
  }
  EXPECT_EQ(PAPER_GetFormNameRecord(hPrinter, 9, nullptr), PAPER_FORMS_NO_MEMORY);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);

  // This variant returns the copy itself, still to be freed by the caller, and null in place of an
  // error code.
  name = PAPER_GetFormName(hPrinter, kFirstUserForm + 1);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(WText(name), TEXT("Custom paper"));
  GlobalFree(name);
  EXPECT_EQ(PAPER_GetFormName(hPrinter, kFirstUserForm + 2), nullptr);
}

TEST_F(SpoolerForms, ModelPaperCodeOpensAndClosesItsOwnContext) {
  // Handles are counted as well as blocks, because the function is given only a printer and has to
  // open and close the model context by itself.
  const std::size_t handles = pt::LiveHandleCount();
  const std::size_t blocks = pt::LiveHeapBlockCount();
  // The numbers accepted are the identifiers of the model's records: 256 is the custom paper here,
  // although its list entry carries code 0. A3 is a standard paper the model lacks, and 263 has no
  // record.
  struct Case {
    WORD code;
    BOOL model;
  } const cases[] = {{DMPAPER_A4, TRUE}, {DMPAPER_ENV_DL, TRUE}, {256, TRUE}, {DMPAPER_A3, FALSE}, {262, TRUE}, {263, FALSE}};
  for (const Case& c : cases) EXPECT_EQ(PAPER_IsModelPaperCode(hPrinter, c.code), c.model) << c.code;
  EXPECT_EQ(pt::LiveHandleCount(), handles);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
}

TEST_F(SpoolerForms, MapsFormsToPaperCodes) {
  // Form numbers and paper codes agree only for built-in papers. User form 119 leads to 262 and
  // user form 120 to 256, both through their names. The code column counts only for rows that
  // answer PAPER_FORMS_OK.
  struct Case {
    DWORD form;
    INT answer;
    WORD code;
  } const cases[] = {
      {DMPAPER_A4, PAPER_FORMS_OK, DMPAPER_A4},        // built in and a model paper
      {kFirstUserForm + 1, PAPER_FORMS_OK, 256},       // named like the custom paper's record
      {DMPAPER_A3, PAPER_FORMS_BEYOND, 0},             // no choice of that name: the choices ran out
      {kFirstUserForm, PAPER_FORMS_OK, 262},           // named like record 262, a choice of the item
      {kFirstUserForm + 2, PAPER_FORMS_NO_MEMORY, 0},  // no such form, so no name
  };
  // The same answers over a model context the caller holds open, which
  // stays open and usable for the next form.
  const std::size_t blocks = pt::LiveHeapBlockCount();
  // Opened after the block count was taken, so the count below also covers closing it.
  ModelContext* held = DDD_OpenModelContext(hPrinter);
  ASSERT_NE(held, nullptr);
  for (const Case& c : cases) {
    WORD code = 0, codeIn = 0;
    EXPECT_EQ(PAPER_MapFormToPaper(hPrinter, c.form, &code), c.answer) << c.form;
    // Using one held context for all rows, failing ones included, shows that a failed mapping does
    // not spoil it for the next form.
    EXPECT_EQ(PAPER_MapFormToPaperIn(hPrinter, held, c.form, &codeIn), c.answer) << c.form;
    if (c.answer == PAPER_FORMS_OK) {
      EXPECT_EQ(code, c.code) << c.form;
      EXPECT_EQ(codeIn, c.code) << c.form;
    }
  }
  WORD code = 0;
  EXPECT_EQ(PAPER_MapFormToPaperIn(hPrinter, nullptr, DMPAPER_A4, &code), PAPER_FORMS_NO_MEMORY);
  EXPECT_EQ(PAPER_MapFormToPaperIn(hPrinter, held, 0, &code), PAPER_FORMS_NO_MEMORY);
  DDD_CloseModelContext(held);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
  EXPECT_EQ(PAPER_MapFormToPaper(hPrinter, DMPAPER_A4, nullptr), PAPER_FORMS_NO_MEMORY);
  // A printer whose model database cannot be opened.
  World(WithSlotForm({}), TEXT("L:\\MISSING.DDD"));
  // World has replaced the printer with one whose data file is missing. The failure to open it is
  // reported with the same answer as a bad argument.
  EXPECT_EQ(PAPER_MapFormToPaper(hPrinter, DMPAPER_A4, &code), PAPER_FORMS_NO_MEMORY);
}

// Needs neither a spooler nor a database, hence no fixture. Missing arguments are told apart from
// an unsupported query, which is the answer when all arguments are present.
TEST(PaperOptionalQuery, IsNotSupported) {
  EXPECT_EQ(PAPER_OptionalQueryStub(nullptr), PAPER_QUERY_UNSUPPORTED);
  EXPECT_EQ(PAPER_OptionalQueryResultStub(nullptr, nullptr), PAPER_QUERY_NO_RESULT);
  ModelContext context{};
  BYTE request[4] = {};
  PaperQueryResult* result = nullptr;
  // A non-null value is enough for the argument check, so the address of a local serves as the
  // printer handle.
  HANDLE printer = reinterpret_cast<HANDLE>(&context);
  EXPECT_EQ(PAPER_RunOptionalQuery(nullptr, &context, request, &result), PAPER_QUERY_NO_ARGUMENT);
  EXPECT_EQ(PAPER_RunOptionalQuery(printer, &context, nullptr, &result), PAPER_QUERY_NO_ARGUMENT);
  const std::size_t blocks = pt::LiveHeapBlockCount();
  EXPECT_EQ(PAPER_RunOptionalQuery(printer, &context, request, &result), PAPER_QUERY_UNSUPPORTED);
  // The allocation comes before the query gives its answer, so a shortage of memory is reported in
  // place of PAPER_QUERY_UNSUPPORTED. The unchanged block count shows that the record is released
  // again when the query is refused.
  pt::FailNthCall("GlobalAlloc", 1);
  EXPECT_EQ(PAPER_RunOptionalQuery(printer, &context, request, &result), PAPER_QUERY_NO_MEMORY);
  pt::ClearFailures();
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
  // The record and its buffer are separate blocks, and PAPER_FreeQueryResult has to release both
  // for the count to return to its start. GPTR zeroes the record, so the fields not set here are
  // null or 0.
  auto* record = static_cast<PaperQueryResult*>(GlobalAlloc(GPTR, sizeof(PaperQueryResult)));
  record->pBuffer = GlobalAlloc(GPTR, 32);
  EXPECT_EQ(PAPER_FreeQueryResult(record), PAPER_OK);
  EXPECT_EQ(PAPER_FreeQueryResult(nullptr), PAPER_QUERY_NO_ARGUMENT);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
}

}  // namespace
