// The user-information prompt's switches, the user-information object (the
// fields it is told, the answer it gives, every failure) and the rule texts
// it is handed.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_kernel.h>
#include <platform/testing_shell.h>
#include <platform/testing_user.h>

#include <string>
#include <vector>

#include "user_info_env.h"

namespace ui_entry_test {
namespace {

using namespace std::string_literals;

// Plays the user-information prompt from its switches down to the stored texts. The fixture's
// model supplies settings and printer bytes, a scripted COM object or a scripted modal dialog
// stands in for the user, and the answer is 1 when the job may go on and -1 when it is refused.
// Scripts must be set before the prompt runs, because the fake copies its answer and records what
// it saw during the call. Some tests enter lower down, at the object query or at the parser of its
// answer, and the rule texts are built from a fake string module without the fixture.
class UserInfo : public UserInfoEnv {
 protected:
  // A dialog that the user cancels.
  void ExpectCancelledDialog() {
    // Both expectations are queued before the prompt runs: clicking 1091 closes the dialog, and
    // the warning box that follows is answered with IDOK.
    pt::ExpectModal({3550u, std::nullopt, [](HWND dialog) { EXPECT_TRUE(pt::ClickDlgItem(dialog, 1091)); }});
    pt::ExpectMessageBox({IDOK, std::nullopt, WText(W(u"Printer Settings")), MB_ICONWARNING});
  }
};

// The row "object registered" has 5164 and 5165 both 0 and still expects a question, so the object
// does not depend on the mode's switch. With no object registered, that switch decides between the
// dialog and going on with 1.
TEST_F(UserInfo, SwitchesChooseNothingTheObjectOrTheDialog) {
  struct Case {
    const char* what;
    DWORD enabled, mode, adminSwitch, userSwitch, useObject;
    bool registered, brokenModel;
    INT answer;
    bool object, dialog;
  } const cases[] = {
      {"prompt off", 0, 0, 1, 1, 1, true, false, 1, false, false},
      {"administrator mode reads 5164 (off)", 1, 0, 0, 1, 0, true, false, 1, false, false},
      {"user mode reads 5165 (off)", 1, 1, 1, 0, 0, true, false, 1, false, false},
      {"administrator mode reads 5164 (on)", 1, 0, 1, 0, 0, false, false, -1, false, true},
      {"user mode reads 5165 (on)", 1, 1, 0, 1, 0, false, false, -1, false, true},
      {"object registered", 1, 0, 0, 0, 1, true, false, 1, true, false},
      {"object asked, probe fails", 1, 0, 1, 1, 1, true, true, -1, false, false},
      {"no object: the dialog", 1, 1, 0, 1, 1, false, false, -1, false, true},
      {"no object, switch off", 1, 1, 0, 0, 1, false, false, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture, so leftover registrations and scripts would reach the next row.
    // Assigning to fake keeps its address, which g_fake still points to.
    pt::ResetComObjects();
    pt::ResetModals();
    pt::ResetMessageBoxes();
    fake = FakeUserInfo{};
    // The s suffix keeps the embedded NULs; a plain literal converted to std::string would end
    // after "ID=a".
    fake.answer = "ID=a\0TXT=b\0PIN=c\0"s;
    // Rebuilds the defaults, so it has to come before the Set calls, which it would otherwise
    // overwrite.
    UseModel(kAccountModel);
    Set(5203, c.enabled);
    Set(5163, c.mode);
    Set(5164, c.adminSwitch);
    Set(5165, c.userSwitch);
    Set(5186, c.useObject);
    if (c.registered) RegisterObject();
    if (c.dialog) ExpectCancelledDialog();
    // Taken after the switches are set, so a later difference can only come from the prompt.
    const std::vector<BYTE> settingsBefore = settings, printerBefore = printer;
    // Keeps only the companion. In the row that uses it the answer is -1 and Ask is never reached.
    ModelContext broken{nullptr, context->companion, nullptr, nullptr, nullptr};
    const INT answer = DOCEV_RunUserInfoPrompt(handle, Dc(), settings.data(), printer.data(),
                                               c.brokenModel ? &broken : context);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(fake.asked, c.object ? 1 : 0);
    // Compared with each other and not with a fixed number, since the probe and the question may
    // each create an object.
    EXPECT_EQ(fake.released, fake.created) << "created and released in pairs";
    EXPECT_EQ(pt::ComInitializationDepth(), 0);
    EXPECT_EQ(pt::ShownModals().size(), c.dialog ? 1u : 0u);
    EXPECT_EQ(pt::PendingModals(), 0u);
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
    if (!c.object) {
      EXPECT_EQ(settings, settingsBefore) << "settings byte-identical";
      EXPECT_EQ(printer, printerBefore);
    }
  }
}

TEST_F(UserInfo, TheObjectsAnswerFillsTheTextsAndSwitchesThePromptOff) {
  for (const char16_t* model : {kAccountModel, kScrambleModel}) {
    const bool scrambled = model == kScrambleModel;
    SCOPED_TRACE(scrambled ? "capability 0x40000000" : "plain");
    fake = FakeUserInfo{};
    fake.answer = "ID=a\0TXT=b\0PIN=c\0"s;
    UseModel(model);
    RegisterObject();
    // Starts 5164 at 0, and 5183 is set to 1 below, so the values checked after the prompt prove
    // that both were written.
    AskInMode(true, 0);
    Set(5186, 1);
    Set(5183, 1);
    ASSERT_EQ(Prompt(), 1);
    EXPECT_EQ(Text(5174), W(u"a"));
    EXPECT_EQ(Text(5176), W(u"b"));
    if (scrambled) {
      // The stored text must differ from the answer and still decode back to it; either check
      // alone would miss a text left plain or one damaged.
      EXPECT_NE(Text(5175), W(u"c"));
      EXPECT_EQ(Unscrambled(5175), W(u"c"));
    } else {
      EXPECT_EQ(Text(5175), W(u"c"));
    }
    EXPECT_EQ(Get(5164), 1u) << "the prompt switch of the mode";
    EXPECT_EQ(Get(5183), 0u);
    EXPECT_EQ(fake.askSize, 1024);
    EXPECT_EQ(fake.asked, 1);
    EXPECT_EQ(fake.released, fake.created);
  }
}

TEST_F(UserInfo, TheObjectIsToldEachFieldByteForByte) {
  fake.answer = "ID=a\0TXT=b\0PIN=c\0"s;
  RegisterObject();
  // Calls the query directly, so none of the prompt's switches matter here.
  ASSERT_EQ(DOCEV_QueryUserInfoObject(nullptr, settings.data(), printer.data(), context->main), 1);
  ASSERT_EQ(fake.described.size(), 3u);
  EXPECT_EQ(fake.described[0].first, "ID");
  // The fake packs three texts with their NULs, so the comparison covers the terminators too.
  EXPECT_EQ(fake.described[0].second, "CHARS=30-39,41-5A,61-7A,20-2F,3A-40,5B-60,7B-7E,81-9F,E0-FC\0MAXLEN=32\0MASK=0\0"s);
  EXPECT_EQ(fake.described[1].first, "TXT");
  EXPECT_EQ(fake.described[1].second, "CHARS=30-39,41-5A,61-7A\0MAXLEN=32\0MASK=0\0"s);
  EXPECT_EQ(fake.described[2].first, "PIN");
  EXPECT_EQ(fake.described[2].second, "CHARS=30-39,41-5A,61-7A\0MAXLEN=12\0MASK=1\0"s);
  EXPECT_EQ(fake.names, "ID\0TXT\0PIN\0"s);
}

TEST_F(UserInfo, ABadAnswerOrAFailedCallRefusesTheJob) {
  // 40 characters exceed the MAXLEN=32 that the object is told for ID.
  const std::string tooLong(40, 'x');
  struct Case {
    const char* what;
    std::string answer;
    HRESULT describe, ask;
  } const cases[] = {
      {"a text without =", "ID=a\0TXTb\0PIN=c\0"s, S_OK, S_OK},
      {"only two texts", "ID=a\0TXT=b\0"s, S_OK, S_OK},
      {"a value longer than its setting", "ID=" + tooLong + "\0TXT=b\0PIN=c\0"s, S_OK, S_OK},
      {"a failed answer", "ID=a\0TXT=b\0PIN=c\0"s, S_OK, E_FAIL},
      {"a failed field description", "ID=a\0TXT=b\0PIN=c\0"s, E_FAIL, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetComObjects();
    fake = FakeUserInfo{};
    fake.answer = c.answer;
    fake.describeResult = c.describe;
    fake.askResult = c.ask;
    UseModel(kAccountModel);
    RegisterObject();
    AskInMode(true, 0);
    Set(5186, 1);
    EXPECT_EQ(Prompt(), -1);
    // AskInMode set it to 0 and an accepted answer would make it 1, so 0 shows that the refusal
    // came before that write.
    EXPECT_EQ(Get(5164), 0u) << "the prompt switch stays";
    EXPECT_EQ(fake.released, fake.created);
    EXPECT_EQ(pt::ComInitializationDepth(), 0);
  }
}

TEST_F(UserInfo, TheAnswerIsReadOnlyWithinItsBuffer) {
  // The last text ends at the buffer's end when it has no NUL.
  const std::string unended = "ID=a\0TXT=b\0PIN=cdXX"s;
  // The texts take 5, 6 and 8 bytes, 19 in all. A size of 17 ends right after "PIN=cd", so an X in
  // the stored text would mean a read past the given size.
  EXPECT_EQ(DOCEV_StoreUserInfoAnswer(unended.data(), static_cast<INT>(unended.size()) - 2, settings.data(),
                                      printer.data(), context->main),
            1);
  EXPECT_EQ(Text(5175), W(u"cd"));
  // A buffer that ends inside the second text leaves the third missing.
  EXPECT_EQ(DOCEV_StoreUserInfoAnswer(unended.data(), 8, settings.data(), printer.data(), context->main), -1);
  // The answer's texts are ANSI in the system code page.
  const std::string accented = "ID=caf\xE9\0TXT=b\0PIN=c\0"s;
  EXPECT_EQ(DOCEV_StoreUserInfoAnswer(accented.data(), static_cast<INT>(accented.size()), settings.data(),
                                      printer.data(), context->main),
            1);
  // Byte E9 becomes U+00E9, as in Windows-1252.
  EXPECT_EQ(Text(5174), W(u"caf\u00E9"));
}

TEST(UserInfoRuleText, RangesFromTheRuleLists) {
  namespace pt = platform::testing;
  pt::FakeModule module;
  // String 9266 supplies the prefix, which is why an expected text starts with "R=" even when both
  // lists are empty.
  module.strings[9266] = u"R=";
  module.strings[1] = u"30,39";
  module.strings[2] = u"41,5A";
  module.strings[3] = u"5A,41";
  module.strings[4] = u"41,41";
  // Four values describe one double-byte range, and list B keeps the first and third: 81,40,9F,FC
  // gives 81-9F and E0,40,FC,FC gives E0-FC.
  module.strings[5] = u"81,40,9F,FC,E0,40,FC,FC";
  module.strings[6] = u"00";
  module.strings[7] = u"81,40,84,BE";
  module.strings[8] = u"30,39,7A,61";
  pt::RegisterFakeModule(u"ruletexts.dll", module);
  HMODULE texts = LoadLibraryW(reinterpret_cast<LPCWSTR>(u"ruletexts.dll"));
  ASSERT_NE(texts, nullptr);
  struct Case {
    std::vector<UINT> a, b;
    const char* expected;  // null: no text
  } const cases[] = {
      {{1, 2}, {}, "R=30-39,41-5A"},
      {{3, 1}, {}, "R=30-39"},         // a reversed range is dropped with its comma
      {{8}, {}, "R=30-39"},            // ... and cuts the text when it is the last
      {{4, 1}, {}, "R=41,30-39"},      // an equal range keeps its one value
      {{1}, {5}, "R=30-39,81-9F,E0-FC"},
      {{}, {7}, "R=81-84"},            // list B keeps the lead bytes
      {{}, {5}, "R=81-9F,E0-FC"},
      {{1}, {6}, "R=30-39"},           // an empty part adds no comma
      {{}, {}, "R="},
      {{1, 99}, {}, nullptr},          // a missing string
  };
  for (const Case& c : cases) {
    std::vector<UINT> a = c.a, b = c.b;
    // The lists end with a 0, so 0 cannot serve as a string number; the copies also give the call
    // writable arrays.
    a.push_back(0);
    b.push_back(0);
    LPSTR text = DOCEV_BuildRuleText(texts, a.data(), b.data());
    if (c.expected == nullptr) {
      EXPECT_EQ(text, nullptr);
      continue;
    }
    ASSERT_NE(text, nullptr) << c.expected;
    EXPECT_STREQ(text, c.expected);
    // The caller owns the returned text and frees it with GlobalFree.
    GlobalFree(text);
  }
  FreeLibrary(texts);
  // No fixture cleans up after this test, so it removes the fake module itself, once the library
  // is freed.
  pt::ClearFakeModules();
}

}  // namespace
}  // namespace ui_entry_test
