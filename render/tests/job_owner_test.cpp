// The job owner of the PJL job header: the process's user, or Winlogon's
// default user when the renderer runs as the system account.
#include <gtest/gtest.h>
#include <windows.h>

#include <platform/testing.h>

#include <string>

#include "job/job_owner.h"

namespace pt = platform::testing;

namespace {

using WText = std::basic_string<WCHAR>;

// Copies up to the first terminator, as only a pointer is passed on; the cast relies on WCHAR
// being as wide as char16_t.
WText W(const std::u16string& text) {
  return WText(reinterpret_cast<const WCHAR*>(text.c_str()));
}

class JobOwner : public ::testing::Test {
 protected:
  // The user name, registry and planned failures are set through free functions and outlive a test
  // object, so they are put back here for whichever test runs next.
  void TearDown() override {
    pt::SetUserName(u"User");
    pt::ResetRegistry();
    pt::ClearFailures();
  }
};

TEST_F(JobOwner, TheUserOrWinlogonsDefaultUser) {
  // Longer than the 64 characters an owner can have, so its row expects the first 64 and not a
  // failure.
  const std::u16string seventy(70, u'n');
  struct Case {
    std::u16string user;        // empty: GetUserNameW fails
    std::u16string registered;  // empty: no "DefaultUserName"
    const char* failing;        // a function made to fail once, or null
    std::u16string owner;
    INT answer;
  };
  const Case cases[] = {
      {u"Alice", u"bob", nullptr, u"Alice", 0},
      {u"SYSTEM", u"bob", nullptr, u"bob", 0},
      {u"System", u"bob", nullptr, u"System", 0},  // only the exact spelling is the system account
      {u"SYSTEM", seventy, nullptr, seventy.substr(0, 64), 0},
      {std::u16string(64, u'a'), u"bob", nullptr, std::u16string(64, u'a'), 0},
      {std::u16string(65, u'a'), u"bob", nullptr, u"bob", 0},  // too long to be read
      {u"", u"bob", nullptr, u"bob", 0},
      {u"SYSTEM", u"", nullptr, u"", -1},
      {u"", u"", nullptr, u"", -1},
      {u"SYSTEM", u"bob", "RegQueryValueExW", u"", -1},
      {u"SYSTEM", u"bob", "GlobalAlloc", u"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "user of " << c.user.size() << " characters, value of "
                                    << c.registered.size() << (c.failing ? ", failing " : "")
                                    << (c.failing ? c.failing : ""));
    // Without this, a row with no registered value would still find the "DefaultUserName" seeded
    // by the row before it.
    pt::ResetRegistry();
    pt::ClearFailures();
    if (!c.registered.empty()) {
      ASSERT_TRUE(pt::SeedRegistry("[HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon]\n"
                                   "\"DefaultUserName\"=sz:" +
                                   std::string(c.registered.begin(), c.registered.end()) + "\n"));
    }
    if (c.user.empty()) {
      pt::FailNthCall("GetUserNameW", 1);
    } else {
      pt::SetUserName(c.user);
    }
    // Armed after the seeding, so that no setup call can use up the single failure.
    if (c.failing != nullptr) pt::FailNthCall(c.failing, 1);
    WCHAR owner[RJOB_OWNER_CHARS + 4];
    // The fill shows how far the call writes: 64 characters take elements 0 to 63, the terminator
    // takes 64, and element 65 must still be '#'.
    for (WCHAR& ch : owner) ch = TEXT('#');
    RenderOwnerContext context{};
    EXPECT_EQ(RJOB_GetJobOwnerName(&context, nullptr, owner), c.answer);
    // Rows answering -1 expect an empty string, so the buffer must be terminated on failure too.
    EXPECT_EQ(WText(owner), W(c.owner));
    EXPECT_EQ(owner[RJOB_OWNER_CHARS], TEXT('#')) << "65 characters at most";
  }
  EXPECT_EQ(RJOB_GetJobOwnerName(nullptr, nullptr, nullptr), -1);
}

TEST_F(JobOwner, TheContextKeepsItsValueAndForgetsItsPointer) {
  int data = 0;
  // Starts with a non-null pointer, so the null expected below can only come from the call.
  RenderOwnerContext context{&data, 0};
  EXPECT_EQ(RJOB_InitOwnerContext(&context, nullptr, 7), 0);
  EXPECT_EQ(context.pData, nullptr);
  EXPECT_EQ(context.dwValue, 7u);
  EXPECT_EQ(RJOB_InitOwnerContext(nullptr, nullptr, 7), -1);
}

}  // namespace
