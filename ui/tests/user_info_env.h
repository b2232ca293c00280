// What the user-information tests share: the printer of an account model (the
// default database with the five texts of the prompt and the variant's
// capabilities), its defaults as the job's settings, and a C-style
// user-information object with a scripted answer that records its calls.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_shell.h>
#include <platform/testing_user.h>

#include <string>
#include <vector>

#include "document_events_env.h"
#include "events/user_info/user_info.h"
#include "utilities.h"

namespace ui_entry_test {

inline constexpr const char16_t* kAccountModel = u"F:\\UIACCT.DDD";
inline constexpr const char16_t* kScrambleModel = u"F:\\UIACCTS.DDD";
inline constexpr const char16_t* kHiddenModel = u"F:\\UIACCTH.DDD";
inline constexpr const char16_t* kFaxModel = u"F:\\UIACCTF.DDD";

// The fake object's script and what it saw.
struct FakeUserInfo {
  std::string answer;          // copied into the buffer (at most its size)
  HRESULT askResult = S_OK;
  HRESULT describeResult = S_OK;
  std::vector<std::pair<std::string, std::string>> described;  // name, description bytes
  std::string names;           // the packed names Ask was given
  int askSize = 0;
  HWND askOwner = nullptr;
  int asked = 0;               // Ask calls
  int created = 0;             // the probe's and the question's objects
  int released = 0;
};
inline FakeUserInfo* g_fake = nullptr;

struct FakeObject;
struct FakeFunctions {
  HRESULT (*QueryInterface)(FakeObject*, REFIID, void**);
  ULONG (*AddRef)(FakeObject*);
  ULONG (*Release)(FakeObject*);
  HRESULT (*Unused3)(FakeObject*);
  HRESULT (*Unused4)(FakeObject*);
  HRESULT (*DescribeField)(FakeObject*, LPCSTR, LPCSTR);
  HRESULT (*Ask)(FakeObject*, HWND, LPCSTR, LPSTR, INT);
};
struct FakeObject {
  const FakeFunctions* table;
  ULONG refs;
};

// A packed run of NUL-ended texts: up to and with the empty text that ends it
// or, for descriptions, the given number of texts.
inline std::string PackedTexts(LPCSTR p, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const std::string text(p);
    out += text;
    out += '\0';
    p += text.size() + 1;
  }
  return out;
}

inline HRESULT FakeQueryInterface(FakeObject* self, REFIID, void** ppv) {
  ++self->refs;
  *ppv = self;
  return S_OK;
}
inline ULONG FakeAddRef(FakeObject* self) {
  return ++self->refs;
}
inline ULONG FakeRelease(FakeObject* self) {
  const ULONG left = --self->refs;
  if (left == 0) {
    ++g_fake->released;
    delete self;
  }
  return left;
}
inline HRESULT FakeUnused(FakeObject*) {
  ADD_FAILURE() << "kestui calls only the sixth and seventh methods";
  return E_NOTIMPL;
}
inline HRESULT FakeDescribe(FakeObject*, LPCSTR name, LPCSTR description) {
  g_fake->described.emplace_back(name, PackedTexts(description, 3));
  return g_fake->describeResult;
}
inline HRESULT FakeAsk(FakeObject*, HWND owner, LPCSTR names, LPSTR answer, INT size) {
  ++g_fake->asked;
  g_fake->askOwner = owner;
  g_fake->names = PackedTexts(names, 3);
  g_fake->askSize = size;
  g_fake->answer.copy(answer, std::min<std::size_t>(g_fake->answer.size(), static_cast<std::size_t>(size)));
  return g_fake->askResult;
}
inline const platform::testing::ComObjectTable<IUserInfoSource, FakeFunctions> kFakeTable{
    0, &typeid(IUserInfoSource),
    {FakeQueryInterface, FakeAddRef, FakeRelease, FakeUnused, FakeUnused, FakeDescribe, FakeAsk}};

class UserInfoEnv : public DocumentEvents {
 protected:
  FakeUserInfo fake;

  void SetUp() override {
    DocumentEvents::SetUp();
    g_fake = &fake;
    UseModel(kAccountModel);
  }
  void TearDown() override {
    pt::ResetComObjects();
    pt::ResetModals();
    pt::ResetMessageBoxes();
    pt::ResetLaunches();
    g_fake = nullptr;
    DocumentEvents::TearDown();
  }

  // The printer of an account model installed as an installer does (kestui
  // gives it its identifier), its model context, and its defaults as the
  // job's settings.
  void UseModel(const char16_t* model, const WText& helpFile = WText()) {
    if (handle != nullptr) ClosePrinter(handle);
    handle = nullptr;
    AddPrinter(model, helpFile);
    handle = OpenPrinter(PRINTER_ACCESS_USE);
    Open(model);
    ASSERT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), W(kPrinterName)), 1);
  }

  void RegisterObject() {
    pt::RegisterComObject(DOCEV_USER_INFO_CLASS, DOCEV_USER_INFO_INTERFACE, [this](void** ppv) {
      ++fake.created;
      *ppv = new FakeObject{kFakeTable.Table(), 1};
      return S_OK;
    });
  }

  void SetText(WORD id, const char16_t* text) {
    const WCHAR* value = W(text);
    const INT size = static_cast<INT>((std::char_traits<char16_t>::length(text) + 1) * sizeof(WCHAR));
    ASSERT_EQ(DMAC_SetValue(id, settings.data(), printer.data(), DMA_TYPE_TEXT, size, &value), DMA_OK) << id;
  }

  // The plain form of a scrambled text setting.
  WText Unscrambled(WORD id) {
    const WText stored = Text(id);
    if (stored.empty()) return stored;
    LPWSTR plain = nullptr;
    EXPECT_TRUE(CODEC_TransformText(CODEC_TRANSFORM_DECODE, stored.c_str(), &plain)) << id;
    WText out = plain != nullptr ? WText(plain) : WText();
    if (plain != nullptr) GlobalFree(plain);
    return out;
  }

  INT Prompt() {
    return DOCEV_RunUserInfoPrompt(handle, Dc(), settings.data(), printer.data(), context);
  }

  // The account mode's switches: prompt on, the mode and its prompt switch.
  void AskInMode(bool admin, DWORD promptSwitch = 1) {
    Set(5203, 1);
    Set(5163, admin ? 0 : 1);
    Set(admin ? 5164 : 5165, promptSwitch);
  }
};

}  // namespace ui_entry_test
