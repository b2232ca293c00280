// The fake image-enhancement library: each exported function records its
// call on the one live fake and answers from its script.
#include "fake_nie.h"

#include <platform/testing.h>

#include <cstdio>

namespace testsupport {
namespace {

// Plain exported functions carry no object, so they reach the fake through this pointer, which the
// constructor sets and the destructor clears. An export packs its name and arguments into a
// NieCall and hands it to Record, which logs the call and looks up the answer. The module's entry
// point logs loading and unloading the same way, so both stand in one ordered list with the calls.
FakeEnhancementLibrary* g_liveNie = nullptr;

std::uintptr_t NieArg(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p);
}

DWORD WINAPI LoadNie(LPCWSTR path) {
  std::u16string text;
  if (path != nullptr) {
    for (LPCWSTR p = path; *p != 0; ++p) text.push_back(static_cast<char16_t>(*p));
  }
  return FakeEnhancementLibrary::Record(NieCall{"NIE_LoadNIE32", {NieArg(path)}, text});
}

// The name is a template argument so that each one-handle function logs its own name. It has to be
// a named array, since a string literal cannot be a template argument. The cast keeps the low 16
// bits of the answer: 0xFFFFFFFF comes back as -1.
template <const char* Name>
SHORT WINAPI WithHandle(DWORD handle) {
  return static_cast<SHORT>(FakeEnhancementLibrary::Record(NieCall{Name, {handle}, {}}));
}

SHORT WINAPI BeginParam(DWORD handle, BYTE mode) {
  return static_cast<SHORT>(FakeEnhancementLibrary::Record(NieCall{"NIE_CreateParam_Begin32", {handle, mode}, {}}));
}

SHORT WINAPI AddParam(DWORD handle, LPVOID pixels, WORD width, WORD height) {
  return static_cast<SHORT>(
      FakeEnhancementLibrary::Record(NieCall{"NIE_CreateParam32", {handle, NieArg(pixels), width, height}, {}}));
}

SHORT WINAPI ColorConvert(DWORD handle, LPVOID source, LPVOID destination, WORD width, WORD height) {
  const auto answer = static_cast<SHORT>(FakeEnhancementLibrary::Record(
      NieCall{"NIE_ColorConvert32", {handle, NieArg(source), NieArg(destination), width, height}, {}}));
  // Pixels change only on answer 0, so a nonzero script leaves the destination as it was.
  if (answer == 0 && source != nullptr && destination != nullptr) {
    const auto* in = static_cast<const BYTE*>(source);
    auto* out = static_cast<BYTE*>(destination);
    // Three bytes per pixel and no row padding: 4 by 2 pixels give 24 bytes. Widening before the
    // multiplication keeps large sizes from overflowing int.
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
    for (std::size_t i = 0; i < bytes; ++i) out[i] = FakeEnhancementLibrary::Corrected(in[i]);
  }
  return answer;
}

constexpr char kNieFree[] = "NIE_FreeNIE32";
constexpr char kNieEnd[] = "NIE_CreateParam_End32";
constexpr char kNieDelete[] = "NIE_DeleteParam32";

template <typename F>
FARPROC NieProc(F* f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(f));
}

std::map<std::string, FARPROC> AllNieFunctions() {
  return {
      {"NIE_LoadNIE32", NieProc(&LoadNie)},
      {kNieFree, NieProc(&WithHandle<kNieFree>)},
      {"NIE_CreateParam_Begin32", NieProc(&BeginParam)},
      {"NIE_CreateParam32", NieProc(&AddParam)},
      {kNieEnd, NieProc(&WithHandle<kNieEnd>)},
      {kNieDelete, NieProc(&WithHandle<kNieDelete>)},
      {"NIE_ColorConvert32", NieProc(&ColorConvert)},
  };
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const NieCall& call) {
  out << call.function << "(";
  for (std::size_t i = 0; i < call.arguments.size(); ++i)
    out << (i ? ", " : "") << "0x" << std::hex << call.arguments[i] << std::dec;
  return out << ")";
}

FakeEnhancementLibrary::FakeEnhancementLibrary(const std::u16string& fileName, std::set<std::string> missing)
    : fileName_(fileName) {
  // Record answers 0 for a function without a script, so a load that succeeds needs this entry.
  answers_["NIE_LoadNIE32"] = kHandle;
  platform::testing::FakeModule module;
  // Loading and unloading show in the call log, so that a test sees the
  // library unloaded after its last call.
  module.entry = [](HMODULE, DWORD reason) {
    if (reason == DLL_PROCESS_ATTACH || reason == DLL_PROCESS_DETACH) {
      FakeEnhancementLibrary::Record(NieCall{reason == DLL_PROCESS_ATTACH ? "attach" : "detach", {}, {}});
    }
    return TRUE;
  };
  for (const auto& [name, proc] : AllNieFunctions()) {
    if (missing.count(name) == 0) module.exports[name] = proc;
  }
  platform::testing::RegisterFakeModule(fileName_, std::move(module));
  g_liveNie = this;
}

FakeEnhancementLibrary::~FakeEnhancementLibrary() {
  // Unregistering comes first, so that an entry call made during it would still find this fake.
  platform::testing::UnregisterFakeModule(fileName_);
  g_liveNie = nullptr;
}

void FakeEnhancementLibrary::SetAnswer(const std::string& function, DWORD answer) {
  answers_[function] = answer;
}

std::vector<NieCall> FakeEnhancementLibrary::TakeCalls() {
  std::vector<NieCall> calls;
  calls.swap(calls_);
  return calls;
}

// Goes through TakeCalls and so empties the log too; the arguments of these calls cannot be read
// afterwards.
std::vector<std::string> FakeEnhancementLibrary::TakeNames() {
  std::vector<std::string> names;
  for (const NieCall& call : TakeCalls()) names.push_back(call.function);
  return names;
}

DWORD FakeEnhancementLibrary::Record(NieCall call) {
  if (g_liveNie == nullptr) {
    std::fprintf(stderr, "fake enhancement library: %s called with no fake alive\n", call.function.c_str());
    return 0;
  }
  // Copied because the call is moved into the log before its name is looked up.
  const std::string function = call.function;
  g_liveNie->calls_.push_back(std::move(call));
  auto it = g_liveNie->answers_.find(function);
  return it == g_liveNie->answers_.end() ? 0 : it->second;
}

}  // namespace testsupport
