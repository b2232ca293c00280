// A stand-in for the outside job-control string library (kestjcl.dll): its
// five DHGetTJCLString functions record every call and answer the scripted
// result and text, so tests see the codes the drivers pass and what the job
// header makes of the answers.
#pragma once

#include <windows.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

struct JclCall {
  std::string function;
  std::vector<DWORD> codes;  // the numbers in argument order
  std::string owner;         // the owner text of ...FromInputA
  WORD size = 0;             // the buffer size given
  bool operator==(const JclCall&) const = default;
};
std::ostream& operator<<(std::ostream& out, const JclCall& call);

class FakeJobControlLibrary {
 public:
  static constexpr char kNup[] = "DHGetTJCLStringOfNup";
  static constexpr char kHostAddress[] = "DHGetTJCLStringOfHostAddress";
  static constexpr char kOwnerFromInput[] = "DHGetTJCLStringOfJobOwnerFromInputA";
  static constexpr char kOwnerFromUserHost[] = "DHGetTJCLStringOfJobOwnerStringFromUserHostName";
  static constexpr char kHostName[] = "DHGetTJCLStringOfHostNameEx";

  // Registers the fake under a file name ("kestjcl.dll"), without the
  // functions named in `missing`. Every function answers 1 with a text naming
  // it and its codes ("NUP:2", "OWNER:3:0:11:text", "ADDR", "HOST") until
  // scripted otherwise. One fake exists at a time.
  explicit FakeJobControlLibrary(const std::u16string& fileName = u"kestjcl.dll",
                                 std::set<std::string> missing = {});
  ~FakeJobControlLibrary();
  FakeJobControlLibrary(const FakeJobControlLibrary&) = delete;
  FakeJobControlLibrary& operator=(const FakeJobControlLibrary&) = delete;

  // What a function answers from now on, and the bytes it writes (up to and
  // with the text's own end; a text without a zero fills the buffer).
  void SetAnswer(const std::string& function, INT answer);
  void SetText(const std::string& function, const std::string& bytes);
  std::vector<JclCall> TakeCalls();
  const std::u16string& FileName() const { return fileName_; }
  // How often the library was loaded into the process (attached) so far.
  unsigned Loads() const { return loads_; }

  // Used by the fake's functions.
  static INT Answer(JclCall call, LPSTR pszOut, WORD* pwSize, const std::string& defaultText);

 private:
  std::u16string fileName_;
  std::map<std::string, INT> answers_;
  std::map<std::string, std::string> texts_;
  std::vector<JclCall> calls_;
  unsigned loads_ = 0;
};

}  // namespace testsupport
