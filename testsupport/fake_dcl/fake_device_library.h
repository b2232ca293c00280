// A stand-in for the outside device-communication library (zqzadc.dll): its
// eight ZQZADC_ functions answer from a table keyed by value name and index,
// any export can be left out and any attribute refused, and every call is
// recorded in order. What a device handle holds (open or closed, the
// attributes set on it) lives in this object, outside the module, so the
// unload after every call loses nothing.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class FakeDeviceLibrary {
 public:
  static constexpr char kOpen[] = "ZQZADC_OpenDevice";
  static constexpr char kClose[] = "ZQZADC_CloseDevice";
  static constexpr char kSelect[] = "ZQZADC_SelectDevice";
  static constexpr char kSetAttribute[] = "ZQZADC_SetAttribute";
  static constexpr char kBoolean[] = "ZQZADC_GetValueBoolean";
  static constexpr char kInteger[] = "ZQZADC_GetValueInteger";
  static constexpr char kUInteger[] = "ZQZADC_GetValueUInteger";
  static constexpr char kString[] = "ZQZADC_GetValueString";

  // What a caller hands ZQZADC_GetValueString; a longer text is cut there.
  static constexpr std::size_t kTextBufferBytes = 4096;

  // One scripted answer: the function's result and the bytes it writes to
  // the caller's output (as they are: a text needs its own zero), at most
  // the size of the function's output.
  struct Answer {
    INT result = 0;
    std::string bytes;
  };

  // Registers the fake under a file name, without the functions in
  // `missing`. One fake exists at a time.
  explicit FakeDeviceLibrary(const std::u16string& fileName = u"zqzadc.dll", std::set<std::string> missing = {});
  ~FakeDeviceLibrary();
  FakeDeviceLibrary(const FakeDeviceLibrary&) = delete;
  FakeDeviceLibrary& operator=(const FakeDeviceLibrary&) = delete;

  // ---- script ----
  // The answer of every GetValue function for {name, index}; a pair not in
  // the table answers 1 and writes nothing.
  void SetValue(const std::string& name, WORD index, Answer answer);
  void SetInteger(const std::string& name, WORD index, std::int32_t value);
  void SetText(const std::string& name, WORD index, const std::string& text);  // written with its zero
  // SetAttribute of this name answers 1 (refused).
  void RefuseAttribute(const std::string& name);
  // OpenDevice answers null from now on (or a handle again).
  void FailOpen(bool fail);
  void SetSelectResult(INT result);

  // ---- what happened ----
  // Every call in order, as text: "ZQZADC_GetValueInteger(#1, Name, 0)".
  std::vector<std::string> TakeCalls();
  // Attributes set on a handle, by name: u16 values as numbers, texts as they came.
  std::map<std::string, std::string> AttributesOf(HANDLE device) const;
  // Handles opened and not closed.
  std::set<HANDLE> OpenHandles() const;
  // How often the module was attached so far.
  unsigned Loads() const { return loads_; }
  const std::u16string& FileName() const { return fileName_; }

  // ---- used by the fake's functions ----
  static FakeDeviceLibrary* Live();
  HANDLE Open(LPCSTR key, LPCSTR family, DWORD reserved);
  INT Close(HANDLE device);
  INT Select(HANDLE device, HWND window, LPCSTR port, LPCSTR model, LPCSTR selectKey);
  INT SetAttribute(HANDLE device, LPCSTR name, LPVOID value);
  INT GetValue(const char* function, HANDLE device, LPCSTR name, WORD index, LPVOID out);

 private:
  std::string HandleText(HANDLE device) const;

  std::u16string fileName_;
  std::map<std::pair<std::string, WORD>, Answer> values_;
  std::set<std::string> refused_;
  bool failOpen_ = false;
  INT selectResult_ = 0;
  std::vector<std::string> calls_;
  std::map<HANDLE, std::map<std::string, std::string>> attributes_;
  std::set<HANDLE> open_;
  std::uintptr_t nextHandle_ = 1;
  unsigned loads_ = 0;
};

}  // namespace testsupport
