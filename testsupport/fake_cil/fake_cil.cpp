// The fake colour-image library: each exported function records its call on
// the one live fake and answers from its script.
#include "fake_cil.h"

#include <platform/testing.h>

#include <cstdio>

namespace testsupport {
namespace {

// Stands in for a colour-image library by exporting plain functions that all end in Record. Since
// exports carry no object pointer, Record finds the fake through this pointer, appends the call to
// its list and looks up the answer by function name. The constructor sets the pointer and the
// destructor clears it, so a test must keep the object alive while code under test may still call
// an export.
FakeColourImageLibrary* g_live = nullptr;

std::uintptr_t Arg(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p);
}

DWORD WINAPI CreateHandle() {
  return FakeColourImageLibrary::Record("cil_Create_Handle", {});
}

// The name is a template argument, so each instantiation is a separate function with its own
// address that knows which export it plays. The cast keeps the low 16 bits of the answer:
// 0x0001FFFF comes back as -1.
template <const char* Name>
SHORT WINAPI WithEngine(DWORD engine) {
  return static_cast<SHORT>(FakeColourImageLibrary::Record(Name, {engine}));
}

template <const char* Name>
SHORT WINAPI CreateParam(DWORD engine, LPVOID data, WORD value1, WORD value2) {
  return static_cast<SHORT>(FakeColourImageLibrary::Record(Name, {engine, Arg(data), value1, value2}));
}

template <const char* Name>
SHORT WINAPI Correct(DWORD engine, LPVOID data1, LPVOID data2, WORD value1, WORD value2) {
  return static_cast<SHORT>(
      FakeColourImageLibrary::Record(Name, {engine, Arg(data1), Arg(data2), value1, value2}));
}

SHORT WINAPI SetNieMode(DWORD engine, WORD mode) {
  return static_cast<SHORT>(FakeColourImageLibrary::Record("cil_SetNIEMode", {engine, mode}));
}

// Named arrays rather than literals, because a string literal cannot be a template argument.
constexpr char kDeleteHandle[] = "cil_Delete_Handle";
constexpr char kYcInit[] = "cil_Create_NIE_YC_Param_Init";
constexpr char kCbInit[] = "cil_Create_NIE_CB_Param_Init";
constexpr char kYcParam[] = "cil_Create_NIE_YC_Param";
constexpr char kCbParam[] = "cil_Create_NIE_CB_Param";
constexpr char kYcFinish[] = "cil_Create_NIE_YC_Param_Finish";
constexpr char kCbFinish[] = "cil_Create_NIE_CB_Param_Finish";
constexpr char kYcCorrect[] = "cil_NIE_YC_Correct";
constexpr char kCbCorrect[] = "cil_NIE_CB_Correct";

template <typename F>
FARPROC AsProc(F* f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(f));
}

std::map<std::string, FARPROC> AllFunctions() {
  return {
      {"cil_Create_Handle", AsProc(&CreateHandle)}, {kDeleteHandle, AsProc(&WithEngine<kDeleteHandle>)},
      {kYcInit, AsProc(&WithEngine<kYcInit>)},      {kCbInit, AsProc(&WithEngine<kCbInit>)},
      {kYcParam, AsProc(&CreateParam<kYcParam>)},   {kCbParam, AsProc(&CreateParam<kCbParam>)},
      {kYcFinish, AsProc(&WithEngine<kYcFinish>)},  {kCbFinish, AsProc(&WithEngine<kCbFinish>)},
      {kYcCorrect, AsProc(&Correct<kYcCorrect>)},   {kCbCorrect, AsProc(&Correct<kCbCorrect>)},
      {"cil_SetNIEMode", AsProc(&SetNieMode)},
  };
}

}  // namespace

// Prints arguments in hex and returns the stream to decimal after each, for example
// cil_SetNIEMode(0xc1e001, 0x2).
std::ostream& operator<<(std::ostream& out, const CilCall& call) {
  out << call.function << "(";
  for (std::size_t i = 0; i < call.arguments.size(); ++i)
    out << (i ? ", " : "") << "0x" << std::hex << call.arguments[i] << std::dec;
  return out << ")";
}

FakeColourImageLibrary::FakeColourImageLibrary(const std::u16string& fileName, std::set<std::string> missing)
    : fileName_(fileName) {
  // Set before a test can call SetAnswer, which may then overwrite it.
  answers_["cil_Create_Handle"] = kEngine;
  platform::testing::FakeModule module;
  for (const auto& [name, proc] : AllFunctions()) {
    if (missing.count(name) == 0) module.exports[name] = proc;
  }
  platform::testing::RegisterFakeModule(fileName_, std::move(module));
  g_live = this;
}

FakeColourImageLibrary::~FakeColourImageLibrary() {
  platform::testing::UnregisterFakeModule(fileName_);
  g_live = nullptr;
}

void FakeColourImageLibrary::SetAnswer(const std::string& function, DWORD answer) {
  answers_[function] = answer;
}

// Swapping hands over the recorded calls and leaves the list empty, so the next take starts fresh.
std::vector<CilCall> FakeColourImageLibrary::TakeCalls() {
  std::vector<CilCall> calls;
  calls.swap(calls_);
  return calls;
}

DWORD FakeColourImageLibrary::Record(const char* function, std::vector<std::uintptr_t> arguments) {
  // A call through a pointer kept after the fake is gone gets a message and 0 instead of a null
  // dereference.
  if (g_live == nullptr) {
    std::fprintf(stderr, "fake colour-image library: %s called with no fake alive\n", function);
    return 0;
  }
  g_live->calls_.push_back(CilCall{function, std::move(arguments)});
  auto it = g_live->answers_.find(function);
  return it == g_live->answers_.end() ? 0 : it->second;
}

}  // namespace testsupport
