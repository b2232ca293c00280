// Security identifiers and the process token. The token's groups are a
// setting tests choose; the layer answers group questions from them the way
// Windows does (membership counts only for enabled, non-deny-only groups).
#include <platform/testing.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "../failure_injection.h"
#include "../kernel_objects.h"

namespace platform {
namespace {

// Answers SID and token questions from one in-memory token shared by the whole process: a fixed
// user and a list of groups, guarded by a mutex. The testing functions replace or edit that list,
// GetTokenInformation copies it into the caller's buffer and CheckTokenMembership searches it.
// Token handles hold no groups themselves, so a handle opened earlier sees later changes. SIDs are
// flat bytes, an 8-byte header and 4 bytes per sub-authority, and this size rule is shared by
// parsing, allocation and the length queries.
std::size_t SidSize(BYTE subAuthorities) {
  return 8 + 4 * static_cast<std::size_t>(subAuthorities);
}

// Looks at the header only. The bound on the count also bounds the length that GetLengthSid
// derives from it, and with it what EqualSid and CopySid read.
bool SidValid(const void* p) {
  const auto* sid = static_cast<const SID*>(p);
  return sid != nullptr && sid->Revision == SID_REVISION && sid->SubAuthorityCount <= SID_MAX_SUB_AUTHORITIES;
}

// Parses "S-1-<authority>-<sub>-..." into SID bytes; empty on a malformed text.
std::vector<BYTE> ParseSid(const std::string& text) {
  if (text.rfind("S-1-", 0) != 0) return {};
  std::vector<std::uint64_t> parts;
  std::size_t pos = 4;
  // Each round needs a number, then the end or a dash. After a trailing dash pos equals the size,
  // so one more round runs, finds no digits and rejects the text. "S-1-5-32-544" gives the parts
  // 5, 32 and 544.
  while (pos <= text.size()) {
    char* end = nullptr;
    const std::uint64_t v = std::strtoull(text.c_str() + pos, &end, 10);
    if (end == text.c_str() + pos) return {};
    parts.push_back(v);
    pos = static_cast<std::size_t>(end - text.c_str());
    if (pos == text.size()) break;
    if (text[pos] != '-') return {};
    ++pos;
  }
  // The first part is the authority, which has 48 bits in a SID; the rest are sub-authorities.
  // Checking the count here keeps the casts to BYTE below from cutting it. A number too big for 64
  // bits comes back from strtoull as the largest value and fails the range checks.
  if (parts.empty() || parts.size() - 1 > SID_MAX_SUB_AUTHORITIES || parts[0] > 0xFFFFFFFFFFFFull) return {};
  std::vector<BYTE> sid(SidSize(static_cast<BYTE>(parts.size() - 1)));
  sid[0] = SID_REVISION;
  sid[1] = static_cast<BYTE>(parts.size() - 1);
  for (int i = 0; i < 6; ++i) sid[2 + i] = static_cast<BYTE>(parts[0] >> (8 * (5 - i)));  // big-endian
  // Sub-authorities are stored in the machine's byte order, unlike the authority: 544 becomes 20
  // 02 00 00 on a little-endian machine.
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i] > 0xFFFFFFFFu) return {};
    const DWORD sub = static_cast<DWORD>(parts[i]);
    std::memcpy(&sid[8 + 4 * (i - 1)], &sub, 4);
  }
  return sid;
}

// The SID is kept in its binary form, so it can be compared and copied out byte for byte.
struct Group {
  std::vector<BYTE> sid;
  DWORD attributes;
};

// The lock guards the groups, which tests may change while other threads query them.
struct TokenState {
  std::mutex lock;
  std::vector<Group> groups;
  std::vector<BYTE> user = ParseSid("S-1-5-21-1004336348-1177238915-682003330-1001");
};

// SE_GROUP_ENABLED is the bit CheckTokenMembership requires; without it a group is listed but does
// not count.
constexpr DWORD kEnabledGroup = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;
const char kAdministrators[] = "S-1-5-32-544";

// Built on first use and never destroyed, so calls made during process exit still find it. It
// starts with Everyone, Users and Authenticated Users but not Administrators, so the process is no
// administrator until a test says so.
TokenState& Token() {
  static auto* s = [] {
    auto* state = new TokenState;
    for (const char* sid : {"S-1-1-0", "S-1-5-32-545", "S-1-5-11"}) {
      state->groups.push_back({ParseSid(sid), kEnabledGroup});
    }
    return state;
  }();
  return *s;
}

// Carries no state: its type alone lets the handle lookups tell a token from other kernel objects.
class AccessToken : public KernelObject {
 public:
  const char* Kind() const override { return "token"; }
};

}  // namespace

namespace testing {

// Replaces the whole list, including an entry made by SetAdministrator. Groups whose SID text does
// not parse are dropped silently. Parsing is done before the lock is taken.
void SetTokenGroups(const std::vector<TokenGroup>& groups) {
  std::vector<Group> parsed;
  for (const TokenGroup& g : groups) {
    std::vector<BYTE> sid = ParseSid(g.sid);
    if (!sid.empty()) parsed.push_back({std::move(sid), g.attributes});
  }
  TokenState& t = Token();
  std::lock_guard<std::mutex> guard(t.lock);
  t.groups = std::move(parsed);
}

void SetAdministrator(bool admin) {
  const std::vector<BYTE> adminSid = ParseSid(kAdministrators);
  TokenState& t = Token();
  std::lock_guard<std::mutex> guard(t.lock);
  // Removing first keeps repeated calls from adding duplicates, and also drops an Administrators
  // entry with other attributes, such as a deny-only one.
  std::erase_if(t.groups, [&](const Group& g) { return g.sid == adminSid; });
  if (admin) t.groups.push_back({adminSid, kEnabledGroup | SE_GROUP_OWNER});
}

}  // namespace testing
}  // namespace platform

extern "C" {

// The caller owns the new SID and releases it with FreeSid. At most eight sub-authorities are
// possible, as there are only eight arguments for them.
BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                                     DWORD nSubAuthority0, DWORD nSubAuthority1, DWORD nSubAuthority2,
                                     DWORD nSubAuthority3, DWORD nSubAuthority4, DWORD nSubAuthority5,
                                     DWORD nSubAuthority6, DWORD nSubAuthority7, PSID* pSid) {
  if (pIdentifierAuthority == nullptr || pSid == nullptr || nSubAuthorityCount > 8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* sid = static_cast<SID*>(std::calloc(1, platform::SidSize(nSubAuthorityCount)));
  if (sid == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  sid->Revision = SID_REVISION;
  sid->SubAuthorityCount = nSubAuthorityCount;
  sid->IdentifierAuthority = *pIdentifierAuthority;
  const DWORD subs[8] = {nSubAuthority0, nSubAuthority1, nSubAuthority2, nSubAuthority3,
                         nSubAuthority4, nSubAuthority5, nSubAuthority6, nSubAuthority7};
  // Copies only the values counted, as the block has room for no more: a count of 2 means 8 bytes
  // at offset 8 of a 16-byte block.
  std::memcpy(reinterpret_cast<BYTE*>(sid) + 8, subs, 4 * static_cast<std::size_t>(nSubAuthorityCount));
  *pSid = sid;
  return TRUE;
}

PVOID WINAPI FreeSid(PSID pSid) {
  std::free(pSid);
  return nullptr;
}

BOOL WINAPI IsValidSid(PSID pSid) {
  return platform::SidValid(pSid) ? TRUE : FALSE;
}

DWORD WINAPI GetLengthSid(PSID pSid) {
  if (!platform::SidValid(pSid)) return 0;
  return static_cast<DWORD>(platform::SidSize(static_cast<SID*>(pSid)->SubAuthorityCount));
}

BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2) {
  if (!platform::SidValid(pSid1) || !platform::SidValid(pSid2)) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  // Unequal and invalid SIDs both return FALSE; the cleared last error lets the caller tell them
  // apart.
  SetLastError(ERROR_SUCCESS);
  const DWORD n = GetLengthSid(pSid1);
  // The lengths are compared first, so memcmp never reads past the shorter SID.
  return n == GetLengthSid(pSid2) && std::memcmp(pSid1, pSid2, n) == 0 ? TRUE : FALSE;
}

BOOL WINAPI CopySid(DWORD nDestinationSidLength, PSID pDestinationSid, PSID pSourceSid) {
  if (!platform::SidValid(pSourceSid)) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  const DWORD n = GetLengthSid(pSourceSid);
  if (pDestinationSid == nullptr || nDestinationSidLength < n) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(pDestinationSid, pSourceSid, n);
  return TRUE;
}

BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD, PHANDLE TokenHandle) {
  if (TokenHandle == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (ProcessHandle != GetCurrentProcess()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Injected failures come after the argument checks, so bad arguments keep their own error codes.
  if (platform::ShouldFail("OpenProcessToken")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  *TokenHandle = platform::InsertHandle(std::make_shared<platform::AccessToken>());
  return TRUE;
}

BOOL WINAPI OpenThreadToken(HANDLE, DWORD, BOOL, PHANDLE TokenHandle) {
  // Threads never impersonate here, so they have no token of their own.
  if (TokenHandle != nullptr) *TokenHandle = nullptr;
  SetLastError(ERROR_NO_TOKEN);
  return FALSE;
}

// Meant to be called twice: first without a buffer to learn the size, then with one. If the groups
// grew in between, the second call fails again and reports the new size.
BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                LPVOID TokenInformation, DWORD TokenInformationLength, PDWORD ReturnLength) {
  if (platform::LookupHandleAs<platform::AccessToken>(TokenHandle) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (ReturnLength == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  if (platform::ShouldFail("GetTokenInformation")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // A copy taken under the lock, so that the size and the contents written below come from the
  // same list even if a test changes the groups meanwhile.
  std::vector<platform::Group> entries;
  std::size_t header = 0;
  {
    platform::TokenState& t = platform::Token();
    std::lock_guard<std::mutex> guard(t.lock);
    if (TokenInformationClass == TokenGroups) {
      entries = t.groups;
      // TOKEN_GROUPS already declares one array element, so the size is counted from the array's
      // offset. On 64-bit, three groups take 8 + 3 * 16 = 56 bytes.
      header = offsetof(TOKEN_GROUPS, Groups) + entries.size() * sizeof(SID_AND_ATTRIBUTES);
    } else if (TokenInformationClass == TokenUser) {
      entries.push_back({t.user, 0});
      header = sizeof(TOKEN_USER);
    } else {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  // The record, then the SIDs it points to, in the caller's one buffer.
  std::size_t needed = header;
  // Must round exactly as the copy loop below does. The three default groups have SIDs of 12, 16
  // and 12 bytes, which makes 56 + 40 = 96 bytes on 64-bit.
  for (const auto& e : entries) needed += (e.sid.size() + 3) & ~std::size_t{3};
  *ReturnLength = static_cast<DWORD>(needed);
  if (TokenInformation == nullptr || TokenInformationLength < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* base = static_cast<BYTE*>(TokenInformation);
  std::memset(base, 0, needed);
  SID_AND_ATTRIBUTES* slots;
  if (TokenInformationClass == TokenGroups) {
    auto* groups = static_cast<TOKEN_GROUPS*>(TokenInformation);
    groups->GroupCount = static_cast<DWORD>(entries.size());
    slots = groups->Groups;
  } else {
    slots = &static_cast<TOKEN_USER*>(TokenInformation)->User;
  }
  std::size_t offset = header;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::memcpy(base + offset, entries[i].sid.data(), entries[i].sid.size());
    // The pointer leads into the caller's own buffer, so the record is valid only while that
    // buffer stays where it is.
    slots[i].Sid = base + offset;
    slots[i].Attributes = entries[i].attributes;
    offset += (entries[i].sid.size() + 3) & ~std::size_t{3};
  }
  return TRUE;
}

// The return value says only whether the check could be made; the answer itself is in *IsMember.
BOOL WINAPI CheckTokenMembership(HANDLE TokenHandle, PSID SidToCheck, PBOOL IsMember) {
  if (IsMember == nullptr || !platform::SidValid(SidToCheck)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A null token means the caller's own (the process token, as no thread impersonates).
  if (TokenHandle != nullptr && platform::LookupHandleAs<platform::AccessToken>(TokenHandle) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const DWORD n = GetLengthSid(SidToCheck);
  const auto* bytes = static_cast<const BYTE*>(SidToCheck);
  *IsMember = FALSE;
  platform::TokenState& t = platform::Token();
  std::lock_guard<std::mutex> guard(t.lock);
  for (const auto& g : t.groups) {
    if (g.sid.size() == n && std::memcmp(g.sid.data(), bytes, n) == 0 &&
        (g.attributes & SE_GROUP_ENABLED) != 0 && (g.attributes & SE_GROUP_USE_FOR_DENY_ONLY) == 0) {
      *IsMember = TRUE;
    }
  }
  return TRUE;
}

}  // extern "C"
