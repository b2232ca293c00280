// The administrator question, asked the two ways Windows code asks it.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <vector>

namespace {

// Walks the token's groups for BUILTIN\Administrators, enabled or not.
bool AdministratorsInTokenGroups() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD needed = 0;
  // The first call passes no buffer and is meant to fail; it serves to learn the size in needed,
  // which varies with the number of groups.
  EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  bool found = false;
  if (GetTokenInformation(token, TokenGroups, buffer.data(), needed, &needed)) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                             &admins);
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
      // Attributes are ignored here, so a group marked for deny only still counts. That is the
      // difference from MemberOfAdministrators.
      if (EqualSid(groups->Groups[i].Sid, admins)) found = true;
    }
    FreeSid(admins);
  }
  CloseHandle(token);
  return found;
}

bool MemberOfAdministrators() {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                0, &admins)) {
    return false;
  }
  BOOL member = FALSE;
  // A null token means the caller's own. The call's return value says whether the check worked,
  // and the answer itself arrives in member.
  EXPECT_TRUE(CheckTokenMembership(nullptr, admins, &member));
  FreeSid(admins);
  return member != FALSE;
}

// The group list and planned failures outlive a test, so TearDown puts back a list without the
// Administrators group, S-1-5-32-544.
class Security : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::testing::SetTokenGroups({{"S-1-1-0", 7}, {"S-1-5-32-545", 7}, {"S-1-5-11", 7}});
    platform::testing::ClearFailures();
  }
};

TEST_F(Security, AdministratorCheckFollowsTheGroups) {
  // Both helpers run several times before the count is compared, so a token handle left open by
  // either would show.
  const std::size_t handles = platform::testing::LiveHandleCount();
  EXPECT_FALSE(AdministratorsInTokenGroups());
  EXPECT_FALSE(MemberOfAdministrators());
  platform::testing::SetAdministrator(true);
  EXPECT_TRUE(AdministratorsInTokenGroups());
  EXPECT_TRUE(MemberOfAdministrators());
  // A filtered administrator token (UAC): the group is there for deny only.
  platform::testing::SetTokenGroups(
      {{"S-1-1-0", SE_GROUP_ENABLED}, {"S-1-5-32-544", SE_GROUP_USE_FOR_DENY_ONLY}});
  EXPECT_TRUE(AdministratorsInTokenGroups()) << "present whether or not enabled";
  EXPECT_FALSE(MemberOfAdministrators()) << "membership needs an enabled group";
  EXPECT_EQ(platform::testing::LiveHandleCount(), handles);

  // With OpenProcessToken failing, the helper returns before it has a handle to close or groups to
  // read.
  platform::testing::FailNthCall("OpenProcessToken", 1);
  EXPECT_FALSE(AdministratorsInTokenGroups()) << "an unreadable token answers no";
}

TEST_F(Security, SidBasics) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID a = nullptr, b = nullptr;
  // These numbers spell S-1-5-32-544, the SID the helpers build from named constants; b differs
  // only in the last part.
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, 32, 544, 0, 0, 0, 0, 0, 0, &a));
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, 32, 545, 0, 0, 0, 0, 0, 0, &b));
  EXPECT_TRUE(IsValidSid(a));
  // 8 bytes hold the revision, count and authority, and two sub-authorities take 4 bytes each,
  // which makes 16. That is why a copy into 8 bytes fails below.
  EXPECT_EQ(GetLengthSid(a), 16u);
  EXPECT_FALSE(EqualSid(a, b));
  BYTE copy[SECURITY_MAX_SID_SIZE];
  EXPECT_FALSE(CopySid(8, copy, a));
  ASSERT_TRUE(CopySid(sizeof copy, copy, a));
  EXPECT_TRUE(EqualSid(copy, a));
  EXPECT_FALSE(AllocateAndInitializeSid(&nt, 9, 0, 0, 0, 0, 0, 0, 0, 0, &b)) << "at most 8 sub-authorities";
  FreeSid(a);
  FreeSid(b);
}

}  // namespace
