// Form matching by size, by name or form index, the custom-size range and the
// custom paper names, over the default database and a spooler world with a
// few user forms.
#include <gtest/gtest.h>

#include <cstring>

#include "paper_world.h"

namespace {

using namespace paper_test;

// User forms after the slot form (119).
constexpr WORD kLandscapeCustom = kFirstUserForm + 1;  // "Custom paper", 297 x 210 mm: the model knows the name
// The number follows from the order of the forms in SetUp: after the slot form come "Custom paper"
// (120), "Office A4" (121), "Banner small" (122) and "Poster" (123). Change both together.
constexpr WORD kOfficeA4 = kFirstUserForm + 2;         // 210 x 297 mm under a name the model does not know

// A name as the matching hands names out: a GlobalAlloc copy.
LPWSTR NewName(const WCHAR* text) {
  const SIZE_T cb = (lstrlenW(text) + 1) * sizeof(WCHAR);
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, cb));
  memcpy(copy, text, cb);
  return copy;
}

// Holds the world the tests share and turns each match into an Outcome that owns its text, so a
// test can compare results without having to free a name.
class FormMatch : public PaperWorld {
 public:
  struct Outcome {
    BOOL found;
    WORD code, width, length;
    WText name;
  };

 protected:
  // Form sizes here are in thousandths of a millimetre, while the keys and results of the tests
  // are in tenths. The forms cover the branches of the matching: A4 turned under a known name, A4
  // under an unknown name, an unknown size inside the custom range and one outside it.
  void SetUp() override {
    PaperWorld::SetUp();
    World(WithSlotForm({Form(TEXT("Custom paper"), 297000, 210000), Form(TEXT("Office A4"), 210000, 297000),
                        Form(TEXT("Banner small"), 150000, 250000), Form(TEXT("Poster"), 500000, 700000)}));
    Open();
    DefaultSlotNames();
  }

  // The kinds add up as bits: 2 matches by size, 1 prefers the form with the key's name, 4 the
  // form with the key's code. The const_cast is there only because the name field is not const.
  Outcome BySize(WORD kinds, WORD width, WORD length, WORD code, const WCHAR* name) {
    const PaperSpec key{code, width, length, const_cast<LPWSTR>(name)};
    PaperSpec result{};
    return Take(PAPER_MatchFormBySize(context, settings.data(), printer.data(), hPrinter, kinds, &key, &result),
                &result);
  }

  // The key's size stays 0, as the form is found by name (kind 1) or by number (kind 4) and brings
  // its own size.
  Outcome ByNameOrIndex(WORD kind, WORD code, const WCHAR* name) {
    const PaperSpec key{code, 0, 0, const_cast<LPWSTR>(name)};
    PaperSpec result{};
    return Take(
        PAPER_MatchFormByNameOrIndex(context, settings.data(), printer.data(), hPrinter, kind, &key, &result),
        &result);
  }

  // The match has already filled *result when this body runs, as the call is one of the arguments.
  // The name is copied before it is freed, and freed after a failed match too, which the block
  // count in the size test depends on. A null name becomes "(none)", the text the tables expect
  // with code 256.
  static Outcome Take(BOOL found, PaperSpec* result) {
    Outcome o{found, result->wPaperCode, result->wWidth, result->wLength,
              result->pszName != nullptr ? WText(result->pszName) : WText(TEXT("(none)"))};
    PAPER_FreeSpecName(result);
    return o;
  }
};

// A failed ASSERT_TRUE returns from this helper only, so the remaining rows of a table still run.
void Expect(const char* what, const FormMatch::Outcome& o, WORD code, WORD width, WORD length, const WCHAR* name) {
  ASSERT_TRUE(o.found) << what;
  EXPECT_EQ(o.code, code) << what;
  EXPECT_EQ(o.width, width) << what;
  EXPECT_EQ(o.length, length) << what;
  EXPECT_EQ(o.name, name) << what;
}

TEST_F(FormMatch, BySizeInEitherOrientationWithThePreferences) {
  // The database's string buffers are made by the first lookup and live with
  // the context: count blocks from the second.
  BySize(2, 2100, 2970, 0, nullptr);
  const std::size_t blocks = pt::LiveHeapBlockCount();
  // Rows give the key, then the expected form. The size found is the form's, in the form's own
  // orientation: a 2100 by 2970 key that prefers form 120 yields 2970 by 2100. A side may differ
  // by up to 10 tenths: 2105 by 2975 still gives A4, while 2111 is 11 off and comes back unchanged
  // under code 256.
  struct Case {
    const char* what;
    WORD kinds, width, length, code;
    const WCHAR* name;
    WORD wantCode, wantWidth, wantLength;
    const WCHAR* wantName;
  } const cases[] = {
      {"the first form the model knows", 2, 2100, 2970, 0, nullptr, 9, 2100, 2970, TEXT("A4")},
      {"the key's code names the turned form", 4 | 2, 2100, 2970, kLandscapeCustom, nullptr, kLandscapeCustom, 2970,
       2100, TEXT("Custom paper")},
      {"a code the model does not know ends the index preference", 4 | 2, 2100, 2970, 77, nullptr, 9, 2100, 2970,
       TEXT("A4")},
      {"the key's name", 1 | 2, 2100, 2970, 0, TEXT("Custom paper"), kLandscapeCustom, 2970, 2100,
       TEXT("Custom paper")},
      {"a name the model does not know", 1 | 2, 2100, 2970, 0, TEXT("A4 Small"), 9, 2100, 2970, TEXT("A4")},
      {"5 within 10", 2, 2105, 2975, 0, nullptr, 9, 2100, 2970, TEXT("A4")},
      {"11 off: no form, inside the custom range", 2, 2111, 2970, 9, TEXT("A4"), 256, 2111, 2970, TEXT("(none)")},
      {"the slot form of 100 x 150 mm, named like the model's first custom slot", 2, 1000, 1500, 0, nullptr,
       kFirstUserForm, 1000, 1500, TEXT("Custom Paper1")},
      {"a size of 100 x 160 mm no form has", 2, 1000, 1600, 0, nullptr, 256, 1000, 1600, TEXT("(none)")},
      // Named after the first custom slot ("Custom Paper1"): no preference by name.
      {"a custom slot's name", 1 | 2, 2100, 2970, 0, TEXT("Custom Paper1 landscape"), 9, 2100, 2970, TEXT("A4")},
  };
  for (const Case& c : cases)
    Expect(c.what, BySize(c.kinds, c.width, c.length, c.code, c.name), c.wantCode, c.wantWidth, c.wantLength,
           c.wantName);
  // One side is a single step past the custom maximum, so neither a form nor code 256 can answer.
  EXPECT_FALSE(BySize(2, kMaxWidth + 1, 2970, 0, nullptr).found);
  EXPECT_FALSE(BySize(2, 3000, kMaxLength + 1, 0, nullptr).found);
  // The key that gave A4 in the first row now finds nothing, since the forms cannot be enumerated;
  // code 256 does not stand in for a failed read.
  pt::FailNthCall("EnumFormsW", 1);
  EXPECT_FALSE(BySize(2, 2100, 2970, 0, nullptr).found);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
}

TEST_F(FormMatch, TheNamePreferenceStepsAsideForCustomSlotNames) {
  // A slot the user named "Custom": a key beginning with it is not taken by name.
  SetText(SETID_SLOT_NAME_FIRST, TEXT("Custom"));
  // Without that slot name the same key gives form 120 by its name. Here the name preference is
  // dropped and the size alone decides, which leads to A4.
  Expect("slot 0 named Custom", BySize(1 | 2, 2100, 2970, 0, TEXT("Custom paper")), 9, 2100, 2970, TEXT("A4"));
  // Empty slot names begin every text but name no slot: the preference runs.
  for (WORD slot = 0; slot < 20; ++slot) SetText(static_cast<WORD>(SETID_SLOT_NAME_FIRST + slot), TEXT(""));
  // If an empty name counted as a prefix, this key would fall back to A4 as above.
  Expect("empty slot names", BySize(1 | 2, 2100, 2970, 0, TEXT("Custom paper")), kLandscapeCustom, 2970, 2100,
         TEXT("Custom paper"));
}

TEST_F(FormMatch, ByNameOrIndexAcceptsWhatThePrinterCanTake) {
  // A built-in form is taken even when the model lacks it (A3). An unknown user form is replaced
  // by the model paper of its size, or becomes code 256 without a name when only the custom range
  // fits.
  struct Case {
    const char* what;
    WORD kind, code;
    const WCHAR* name;
    WORD wantCode, wantWidth, wantLength;
    const WCHAR* wantName;
  } const cases[] = {
      {"by name, built in", 1, 0, TEXT("A4"), 9, 2100, 2970, TEXT("A4")},
      {"by index, built in", 4, 9, nullptr, 9, 2100, 2970, TEXT("A4")},
      {"built in, not a model paper", 1, 0, TEXT("A3"), 8, 2970, 4200, TEXT("A3")},
      {"a user form the model knows by name", 4, kLandscapeCustom, nullptr, kLandscapeCustom, 2970, 2100,
       TEXT("Custom paper")},
      {"a user form of a model paper's size", 1, 0, TEXT("Office A4"), 9, 2100, 2970, TEXT("A4")},
      {"an unknown form inside the custom range", 1, 0, TEXT("Banner small"), 256, 1500, 2500, TEXT("(none)")},
  };
  for (const Case& c : cases)
    Expect(c.what, ByNameOrIndex(c.kind, c.code, c.name), c.wantCode, c.wantWidth, c.wantLength, c.wantName);
  // Index 124 is one past the last form. The last two rows carry code 9, which would give A4 under
  // kind 4, so they show that kind 1 does not fall back to the code and that kind 2 is refused
  // here.
  struct Refused {
    const char* what;
    WORD kind, code;
    const WCHAR* name;
  } const refused[] = {{"an unknown form outside the range", 1, 0, TEXT("Poster")},
                       {"no such form", 1, 0, TEXT("Nowhere")},
                       {"no such index", 4, kFirstUserForm + 5, nullptr},
                       {"kind 1 without a name", 1, 9, nullptr},
                       {"kind 2", 2, 9, TEXT("A4")}};
  for (const Refused& r : refused) EXPECT_FALSE(ByNameOrIndex(r.kind, r.code, r.name).found) << r.what;
}

TEST_F(FormMatch, WithThePaperListTheFormIsTakenAsItIs) {
  // With the list on, the two forms that were replaced by A4 or refused in the test above keep
  // their own number, size and name, and the custom range no longer matters.
  OpenForList();
  Expect("paper list on", ByNameOrIndex(1, 0, TEXT("Office A4")), kOfficeA4, 2100, 2970, TEXT("Office A4"));
  Expect("paper list on, outside the range", ByNameOrIndex(1, 0, TEXT("Poster")), kOfficeA4 + 2, 5000, 7000,
         TEXT("Poster"));
}

// The spec is both input and output, and its name must be a GlobalAlloc block because acceptance
// may replace it. The test frees whatever name the spec holds afterwards, on success and on
// refusal.
TEST_F(FormMatch, AcceptanceReplacesAFormOfAModelPapersSize) {
  PaperSpec paper{kOfficeA4, 2100, 2970, NewName(TEXT("Office A4"))};
  ASSERT_TRUE(PAPER_AcceptForm(context, settings.data(), printer.data(), hPrinter, &paper));
  EXPECT_EQ(paper.wPaperCode, 9);
  EXPECT_EQ(WText(paper.pszName), TEXT("A4"));
  PAPER_FreeSpecName(&paper);
  // This size lies inside the custom range, yet acceptance refuses it and leaves the name as it
  // was: the answer 256 seen for this form comes from the matching by name, not from here.
  PaperSpec odd{kOfficeA4 + 1, 1500, 2500, NewName(TEXT("Banner small"))};
  EXPECT_FALSE(PAPER_AcceptForm(context, settings.data(), printer.data(), hPrinter, &odd));
  EXPECT_EQ(WText(odd.pszName), TEXT("Banner small"));
  PAPER_FreeSpecName(&odd);
}

TEST_F(FormMatch, CustomSizeRangeOfARecord) {
  DWORD minW = 0, minL = 0, maxW = 0, maxL = 0;
  ASSERT_TRUE(PAPER_GetCustomSizeRange(context, 262, &minW, &minL, &maxW, &maxL));
  EXPECT_EQ(minW, kMinWidth);
  EXPECT_EQ(minL, kMinLength);
  EXPECT_EQ(maxW, kMaxWidth);
  EXPECT_EQ(maxL, kMaxLength);
  // Record 263 gives no range, and a single missing output pointer or a null context is enough for
  // a refusal.
  EXPECT_FALSE(PAPER_GetCustomSizeRange(context, 263, &minW, &minL, &maxW, &maxL));
  EXPECT_FALSE(PAPER_GetCustomSizeRange(context, 262, &minW, nullptr, &maxW, &maxL));
  EXPECT_FALSE(PAPER_GetCustomSizeRange(nullptr, 262, &minW, &minL, &maxW, &maxL));
}

TEST_F(FormMatch, CustomPaperNamesBySource) {
  SetText(static_cast<WORD>(SETID_SLOT_NAME_FIRST + 4), TEXT("Photo"));
  // A text is custom when it begins with a slot name, case included; "Custom Paper" is shorter
  // than any default name and fails. Source 1 reads the current names, so renaming the fifth slot
  // to "Photo" makes "Custom Paper5" fail there, while source 2 still accepts it and does not know
  // "Photo". Other sources answer FALSE.
  struct Case {
    const WCHAR* text;
    INT source;
    BOOL custom;
  } const cases[] = {{TEXT("Custom Paper1"), 1, TRUE},   {TEXT("Custom Paper20 wide"), 1, TRUE},
                     {TEXT("Photo 10x15"), 1, TRUE},     {TEXT("Custom Paper5"), 1, FALSE},
                     {TEXT("Custom Paper"), 1, FALSE},   {TEXT("custom paper1"), 1, FALSE},
                     {TEXT("Custom Paper5"), 2, TRUE},   {TEXT("Photo 10x15"), 2, FALSE},
                     {TEXT("Custom Paper1"), 3, FALSE},  {TEXT("Custom Paper1"), 0, FALSE}};
  for (const Case& c : cases)
    EXPECT_EQ(PAPER_IsCustomPaperName(settings.data(), printer.data(), c.text, c.source), c.custom)
        << WText(c.text).size() << " source " << c.source;
  EXPECT_FALSE(PAPER_IsCustomPaperName(settings.data(), printer.data(), nullptr, 1));
  // An empty slot name matches nothing.
  SetText(SETID_SLOT_NAME_FIRST, TEXT(""));
  // Every text begins with the empty string, so this would be TRUE if an empty slot name were
  // compared like the others.
  EXPECT_FALSE(PAPER_IsCustomPaperName(settings.data(), printer.data(), TEXT("Anything"), 1));
  EXPECT_FALSE(PAPER_IsCustomPaperName(settings.data(), printer.data(), TEXT("Custom Paper1"), 1));
  // A failed read of the slot names answers 0.
  EXPECT_FALSE(PAPER_IsCustomPaperName(settings.data(), nullptr, TEXT("Custom Paper2"), 1));
}

}  // namespace
