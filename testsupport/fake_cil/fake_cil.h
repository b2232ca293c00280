// A stand-in for the outside colour-image library that kestnie loads by path:
// registered with the layer's loader under a name, it records every call of
// its cil_ functions and answers what the test scripted.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

struct CilCall {
  std::string function;
  std::vector<std::uintptr_t> arguments;  // as passed: handles, pointers, values
  bool operator==(const CilCall&) const = default;
};
std::ostream& operator<<(std::ostream& out, const CilCall& call);

class FakeColourImageLibrary {
 public:
  // The engine handle cil_Create_Handle answers unless scripted otherwise.
  static constexpr DWORD kEngine = 0x00C1E001;

  // Registers the fake under a file name or path, without the functions named
  // in `missing`. One fake exists at a time.
  explicit FakeColourImageLibrary(const std::u16string& fileName, std::set<std::string> missing = {});
  ~FakeColourImageLibrary();
  FakeColourImageLibrary(const FakeColourImageLibrary&) = delete;
  FakeColourImageLibrary& operator=(const FakeColourImageLibrary&) = delete;

  // What a function answers from now on (0 for every one but
  // cil_Create_Handle until set). 16-bit answers keep their low word.
  void SetAnswer(const std::string& function, DWORD answer);
  // The calls since the last take, oldest first.
  std::vector<CilCall> TakeCalls();

  // Used by the fake's functions.
  static DWORD Record(const char* function, std::vector<std::uintptr_t> arguments);

 private:
  std::u16string fileName_;
  std::map<std::string, DWORD> answers_;
  std::vector<CilCall> calls_;
};

}  // namespace testsupport
