// A stand-in for the outside image-enhancement library the renderer binds by
// the model database's name: registered with the layer's loader under a file
// name, it records every call of its seven NIE_ functions, answers what the
// test scripted and visibly changes the pixels it corrects.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

struct NieCall {
  std::string function;
  std::vector<std::uintptr_t> arguments;  // handles, pointers and values as passed
  std::u16string text;                    // the path given to NIE_LoadNIE32
  bool operator==(const NieCall&) const = default;
};
std::ostream& operator<<(std::ostream& out, const NieCall& call);

class FakeEnhancementLibrary {
 public:
  // The handle NIE_LoadNIE32 answers unless scripted otherwise.
  static constexpr DWORD kHandle = 0x4E1E0001;

  // Registers the fake under a file name, without the functions named in
  // `missing`. One fake exists at a time.
  explicit FakeEnhancementLibrary(const std::u16string& fileName, std::set<std::string> missing = {});
  ~FakeEnhancementLibrary();
  FakeEnhancementLibrary(const FakeEnhancementLibrary&) = delete;
  FakeEnhancementLibrary& operator=(const FakeEnhancementLibrary&) = delete;

  // What a function answers from now on (kHandle for NIE_LoadNIE32, 0 for the
  // others until set).
  void SetAnswer(const std::string& function, DWORD answer);
  // The calls since the last take, oldest first; loading and unloading the
  // library show as "attach" and "detach".
  std::vector<NieCall> TakeCalls();
  // Only the function names of TakeCalls.
  std::vector<std::string> TakeNames();

  // NIE_ColorConvert32's visible change: each byte b becomes 255 - b.
  static BYTE Corrected(BYTE b) { return static_cast<BYTE>(255 - b); }

  // Used by the fake's functions.
  static DWORD Record(NieCall call);

 private:
  std::u16string fileName_;
  std::map<std::string, DWORD> answers_;
  std::vector<NieCall> calls_;
};

}  // namespace testsupport
