// The fake device-communication library: each export forwards to the one
// live fake, which records the call and answers from its table.
#include "fake_device_library.h"

#include <platform/testing.h>

#include <cstdio>
#include <cstring>

#include "counted_module.h"

namespace testsupport {
namespace {

// Plays a device library whose exports are free functions that reach the live object through this
// pointer and forward to its member of the same purpose. The members write each call down before
// deciding the answer, so refused calls show up in TakeCalls too. A handle must come from Open and
// still be in open_ for the other calls to succeed. Scripted values, attributes and handles belong
// to the object and end with it.
FakeDeviceLibrary* g_liveDcl = nullptr;

// Lets a null argument appear in the call text, since building a std::string from a null pointer
// is undefined.
std::string Text(LPCSTR text) {
  return text != nullptr ? std::string(text) : std::string("(null)");
}

HANDLE WINAPI FakeOpen(LPCSTR key, LPCSTR family, DWORD reserved) {
  FakeDeviceLibrary* fake = FakeDeviceLibrary::Live();
  // With no live fake the answer is a failure: null here, 1 from the other exports.
  return fake != nullptr ? fake->Open(key, family, reserved) : nullptr;
}

INT WINAPI FakeClose(HANDLE device) {
  FakeDeviceLibrary* fake = FakeDeviceLibrary::Live();
  return fake != nullptr ? fake->Close(device) : 1;
}

INT WINAPI FakeSelect(HANDLE device, HWND window, LPCSTR port, LPCSTR model, LPCSTR selectKey) {
  FakeDeviceLibrary* fake = FakeDeviceLibrary::Live();
  return fake != nullptr ? fake->Select(device, window, port, model, selectKey) : 1;
}

INT WINAPI FakeSetAttribute(HANDLE device, LPCSTR name, LPVOID value) {
  FakeDeviceLibrary* fake = FakeDeviceLibrary::Live();
  return fake != nullptr ? fake->SetAttribute(device, name, value) : 1;
}

// One body serves the four typed getters. The name travels on to GetValue, which needs it both for
// the call text and to know how many bytes the output can take, as the type T is lost in the
// LPVOID.
template <const char* kFunction, typename T>
INT WINAPI FakeGet(HANDLE device, LPCSTR name, WORD index, T* out) {
  FakeDeviceLibrary* fake = FakeDeviceLibrary::Live();
  return fake != nullptr ? fake->GetValue(kFunction, device, name, index, out) : 1;
}

template <typename F>
FARPROC AsProc(F* f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(f));
}

// The attributes whose value is a 16-bit number; the others are ANSI texts.
bool IsNumberAttribute(const std::string& name) {
  return name == "_ZQZADC_LangId" || name == "_ZQZADC_Mode";
}

}  // namespace

FakeDeviceLibrary::FakeDeviceLibrary(const std::u16string& fileName, std::set<std::string> missing)
    : fileName_(fileName) {
  const std::map<std::string, FARPROC> all = {
      {kOpen, AsProc(&FakeOpen)},
      {kClose, AsProc(&FakeClose)},
      {kSelect, AsProc(&FakeSelect)},
      {kSetAttribute, AsProc(&FakeSetAttribute)},
      {kBoolean, AsProc(&FakeGet<kBoolean, WORD>)},
      {kInteger, AsProc(&FakeGet<kInteger, INT>)},
      {kUInteger, AsProc(&FakeGet<kUInteger, DWORD>)},
      {kString, AsProc(&FakeGet<kString, CHAR>)},
  };
  // The address of loads_ is handed over, so this object has to stay where it is while registered;
  // copying is deleted in the class.
  testsupport::RegisterCountedModule(fileName_, all, missing, &loads_);
  g_liveDcl = this;
}

FakeDeviceLibrary::~FakeDeviceLibrary() {
  platform::testing::UnregisterFakeModule(fileName_);
  g_liveDcl = nullptr;
}

FakeDeviceLibrary* FakeDeviceLibrary::Live() {
  if (g_liveDcl == nullptr) std::fprintf(stderr, "fake device library: called with no fake alive\n");
  return g_liveDcl;
}

void FakeDeviceLibrary::SetValue(const std::string& name, WORD index, Answer answer) {
  values_[{name, index}] = std::move(answer);
}

void FakeDeviceLibrary::SetInteger(const std::string& name, WORD index, std::int32_t value) {
  // Stores the four bytes in host order. The boolean getter copies just the first two of them,
  // which on a little-endian host is the low word: a stored 1 reads as 1 through either getter.
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  SetValue(name, index, Answer{0, bytes});
}

void FakeDeviceLibrary::SetText(const std::string& name, WORD index, const std::string& text) {
  // The extra zero is part of the stored bytes, so "ab" is kept as three bytes and the reader gets
  // a terminated text.
  SetValue(name, index, Answer{0, text + std::string(1, '\0')});
}

void FakeDeviceLibrary::RefuseAttribute(const std::string& name) {
  refused_.insert(name);
}

void FakeDeviceLibrary::FailOpen(bool fail) {
  failOpen_ = fail;
}

void FakeDeviceLibrary::SetSelectResult(INT result) {
  selectResult_ = result;
}

std::vector<std::string> FakeDeviceLibrary::TakeCalls() {
  std::vector<std::string> calls;
  calls.swap(calls_);
  return calls;
}

// Still answers for a closed handle, because Close leaves attributes_ alone; a handle with nothing
// set gives an empty map.
std::map<std::string, std::string> FakeDeviceLibrary::AttributesOf(HANDLE device) const {
  const auto it = attributes_.find(device);
  return it != attributes_.end() ? it->second : std::map<std::string, std::string>{};
}

std::set<HANDLE> FakeDeviceLibrary::OpenHandles() const {
  return open_;
}

std::string FakeDeviceLibrary::HandleText(HANDLE device) const {
  return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(device));
}

HANDLE FakeDeviceLibrary::Open(LPCSTR key, LPCSTR family, DWORD reserved) {
  calls_.push_back(std::string(kOpen) + "(" + Text(key) + ", " + Text(family) + ", " + std::to_string(reserved) + ")");
  if (failOpen_) return nullptr;
  // Numbers start at 1, so a handle differs from the null of a failed open, and they are not
  // reused after Close, so a stale handle stays recognisable. A failed open uses up no number.
  HANDLE device = reinterpret_cast<HANDLE>(nextHandle_++);
  open_.insert(device);
  return device;
}

INT FakeDeviceLibrary::Close(HANDLE device) {
  calls_.push_back(std::string(kClose) + "(" + HandleText(device) + ")");
  // The erase count tells whether the handle was open, so closing the same handle twice answers 0
  // and then 1.
  return open_.erase(device) == 1 ? 0 : 1;
}

INT FakeDeviceLibrary::Select(HANDLE device, HWND window, LPCSTR port, LPCSTR model, LPCSTR selectKey) {
  // The window is shown as present or null, not by value, so expected texts do not depend on a
  // handle that varies between runs.
  calls_.push_back(std::string(kSelect) + "(" + HandleText(device) + ", " + (window != nullptr ? "window" : "null") +
                   ", " + Text(port) + ", " + Text(model) + ", " + Text(selectKey) + ")");
  // The scripted result applies to open handles; a closed or unknown one answers 1 whatever was
  // scripted.
  return open_.count(device) == 1 ? selectResult_ : 1;
}

INT FakeDeviceLibrary::SetAttribute(HANDLE device, LPCSTR name, LPVOID value) {
  const std::string attribute = Text(name);
  std::string shown = "(null)";
  if (value != nullptr) {
    if (IsNumberAttribute(attribute)) {
      WORD number = 0;
      // Copying the bytes makes no demand on the alignment of the caller's pointer.
      std::memcpy(&number, value, sizeof number);
      shown = std::to_string(number);
    } else {
      shown = static_cast<LPCSTR>(value);
    }
  }
  calls_.push_back(std::string(kSetAttribute) + "(" + HandleText(device) + ", " + attribute + ", " + shown + ")");
  // Checked after the call is recorded, so a refused attribute is seen in TakeCalls but not in
  // AttributesOf.
  if (open_.count(device) == 0 || refused_.count(attribute) == 1) return 1;
  attributes_[device][attribute] = shown;
  return 0;
}

INT FakeDeviceLibrary::GetValue(const char* function, HANDLE device, LPCSTR name, WORD index, LPVOID out) {
  const std::string value = Text(name);
  calls_.push_back(std::string(function) + "(" + HandleText(device) + ", " + value + ", " + std::to_string(index) + ")");
  if (open_.count(device) == 0) return 1;
  const auto it = values_.find({value, index});
  if (it == values_.end()) return 1;
  // At most what the function's output holds: its value, or the text buffer
  // its callers hand it.
  const std::string& bytes = it->second.bytes;
  // Compares text, not pointers. The result is 2 bytes for the boolean getter, 4096 for the string
  // getter and 4 for both integer getters.
  const std::size_t room = function == std::string(kBoolean)   ? sizeof(WORD)
                           : function == std::string(kString) ? kTextBufferBytes
                                                               : sizeof(DWORD);
  // Copies the smaller of the stored length and the room: a 3-byte text writes 3 bytes and leaves
  // the rest of the buffer as it was. The bytes are written even when the scripted result is a
  // failure.
  if (out != nullptr) std::memcpy(out, bytes.data(), bytes.size() < room ? bytes.size() : room);
  return it->second.result;
}

}  // namespace testsupport
