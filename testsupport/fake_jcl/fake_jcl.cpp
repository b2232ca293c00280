// The fake job-control string library: each export records its call on the
// one live fake and writes the scripted text into the caller's buffer, never
// past the size it was given.
#include "fake_jcl.h"

#include <platform/testing.h>

#include <cstdio>
#include <cstring>

#include "counted_module.h"

namespace testsupport {
namespace {

// Imitates a library that builds job-control strings. Each export packs its arguments into a
// JclCall, composes a default text from them and passes both to Answer, which finds the fake
// through this pointer, records the call and fills the caller's buffer. Result and text are
// scripted separately, and either one falls back to its default when not set.
FakeJobControlLibrary* g_liveJcl = nullptr;

// Joins the codes in decimal: "NUP" with {2} gives "NUP:2", and "OWNER" with {3, 0, 11} gives
// "OWNER:3:0:11", to which OwnerFromInput adds the owner text.
std::string Joined(const char* head, std::initializer_list<DWORD> codes) {
  std::string text = head;
  for (DWORD code : codes) text += ":" + std::to_string(code);
  return text;
}

INT WINAPI Nup(DWORD code, LPSTR out, WORD* size, DWORD* extra) {
  if (extra != nullptr) *extra = 0;
  // The size is read before the call for the record; a null size pointer is recorded as 0.
  return FakeJobControlLibrary::Answer({FakeJobControlLibrary::kNup, {code}, "", size ? *size : WORD(0)}, out,
                                       size, Joined("NUP", {code}));
}

INT WINAPI HostAddress(LPSTR out, WORD* size, DWORD* extra) {
  if (extra != nullptr) *extra = 0;
  return FakeJobControlLibrary::Answer({FakeJobControlLibrary::kHostAddress, {}, "", size ? *size : WORD(0)}, out,
                                       size, "ADDR");
}

INT WINAPI OwnerFromInput(DWORD mode, LPCSTR owner, DWORD layout, DWORD tray, LPSTR out, WORD* size, DWORD* extra) {
  if (extra != nullptr) *extra = 0;
  const std::string text = owner != nullptr ? owner : "(null)";
  return FakeJobControlLibrary::Answer(
      {FakeJobControlLibrary::kOwnerFromInput, {mode, layout, tray}, text, size ? *size : WORD(0)}, out, size,
      Joined("OWNER", {mode, layout, tray}) + ":" + text);
}

INT WINAPI OwnerFromUserHost(DWORD mode, DWORD layout, DWORD tray, LPSTR out, WORD* size, DWORD* extra) {
  if (extra != nullptr) *extra = 0;
  return FakeJobControlLibrary::Answer(
      {FakeJobControlLibrary::kOwnerFromUserHost, {mode, layout, tray}, "", size ? *size : WORD(0)}, out, size,
      Joined("USERHOST", {mode, layout, tray}));
}

INT WINAPI HostName(DWORD value, LPSTR out, WORD* size, LPVOID reserved, DWORD* extra) {
  if (extra != nullptr) *extra = 0;
  // The second code is a flag for the reserved pointer, 0 for null and 1 otherwise, so a test can
  // check what was passed without knowing an address.
  return FakeJobControlLibrary::Answer(
      {FakeJobControlLibrary::kHostName, {value, reserved == nullptr ? 0u : 1u}, "", size ? *size : WORD(0)}, out,
      size, "HOST");
}

template <typename F>
FARPROC AsJclProc(F* f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(f));
}

}  // namespace

// The codes come first in decimal, then the owner in quotes and the size, as in
// DHGetTJCLStringOfNup(2, "", size 64).
std::ostream& operator<<(std::ostream& out, const JclCall& call) {
  out << call.function << "(";
  for (std::size_t i = 0; i < call.codes.size(); ++i) out << (i ? ", " : "") << call.codes[i];
  return out << ", \"" << call.owner << "\", size " << call.size << ")";
}

FakeJobControlLibrary::FakeJobControlLibrary(const std::u16string& fileName, std::set<std::string> missing)
    : fileName_(fileName) {
  const std::map<std::string, FARPROC> all = {
      {kNup, AsJclProc(&Nup)},
      {kHostAddress, AsJclProc(&HostAddress)},
      {kOwnerFromInput, AsJclProc(&OwnerFromInput)},
      {kOwnerFromUserHost, AsJclProc(&OwnerFromUserHost)},
      {kHostName, AsJclProc(&HostName)},
  };
  testsupport::RegisterCountedModule(fileName_, all, missing, &loads_);
  g_liveJcl = this;
}

FakeJobControlLibrary::~FakeJobControlLibrary() {
  platform::testing::UnregisterFakeModule(fileName_);
  g_liveJcl = nullptr;
}

void FakeJobControlLibrary::SetAnswer(const std::string& function, INT answer) {
  answers_[function] = answer;
}

// The bytes are stored as given with no zero added, which lets a test produce an unterminated
// answer.
void FakeJobControlLibrary::SetText(const std::string& function, const std::string& bytes) {
  texts_[function] = bytes;
}

std::vector<JclCall> FakeJobControlLibrary::TakeCalls() {
  std::vector<JclCall> calls;
  calls.swap(calls_);
  return calls;
}

INT FakeJobControlLibrary::Answer(JclCall call, LPSTR pszOut, WORD* pwSize, const std::string& defaultText) {
  if (g_liveJcl == nullptr) {
    std::fprintf(stderr, "fake job-control library: %s called with no fake alive\n", call.function.c_str());
    return 0;
  }
  FakeJobControlLibrary& fake = *g_liveJcl;
  // Copied first, because the move on the next line empties the call while the name is still
  // needed for both lookups.
  const std::string function = call.function;
  fake.calls_.push_back(std::move(call));
  const auto scripted = fake.texts_.find(function);
  // The default text gets its zero here; a scripted one is used exactly as it was set.
  std::string bytes = scripted != fake.texts_.end() ? scripted->second : defaultText + std::string(1, '\0');
  const WORD size = pwSize != nullptr ? *pwSize : 0;
  // Copies the smaller of text and buffer. "ADDR" with its zero is 5 bytes, so a size of 4
  // receives the four letters and no zero. A null buffer, a null size pointer or a size of 0
  // writes nothing, yet the answer below is still given.
  if (pszOut != nullptr && size != 0) std::memcpy(pszOut, bytes.data(), bytes.size() < size ? bytes.size() : size);
  const auto answer = fake.answers_.find(function);
  // The answer does not depend on what was copied: 1 unless scripted.
  return answer != fake.answers_.end() ? answer->second : 1;
}

}  // namespace testsupport
