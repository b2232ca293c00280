// kestnie loaded with its exports bound, and a fake colour-image library at a
// path the tests hand to NIE_LoadNIE32.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "bridge_library.h"
#include "fake_cil.h"
#include "kestnie.h"

// Loads kestnie, binds its exports by name and lets a test open a context on a fake colour-image
// library. Open registers the fake first, because Load looks for it at kCilPath, and remembers the
// context in opened_. TearDown then works backwards: blocks, context, fake, and last the armed
// failures, which would otherwise reach into the next test. Call Open once in a test, since only
// the latest context is remembered and freed.
class NieTest : public ::testing::Test {
 protected:
  // Must spell the same path as the wide literal in Open, or Load would not find the fake.
  static constexpr char kCilPath[] = "C:\\Imaging\\kestcil.dll";

  void SetUp() override {
    ASSERT_NE(nie_.module(), nullptr);
    ASSERT_NE(Load, nullptr);
  }

  // Registers the fake (without the named functions) and opens a context on it.
  NieContext* Open(std::set<std::string> missing = {}) {
    fake_ = std::make_unique<testsupport::FakeColourImageLibrary>(u"C:\\Imaging\\kestcil.dll",
                                                                  std::move(missing));
    NieContext* context = Load(kCilPath);
    opened_ = context;
    return context;
  }

  void TearDown() override {
    // Null when the test never opened a context, when loading failed, or when the test freed the
    // context and reset this itself.
    if (opened_ != nullptr) {
      ClearStored(opened_);
      Free(opened_);
    }
    fake_.reset();
    platform::testing::ClearFailures();
  }

  // Must stay ahead of the function pointers: members are initialised in the order they are
  // declared, and each Bind below uses it.
  BridgeLibrary nie_{"kestnie.dll"};
  std::unique_ptr<testsupport::FakeColourImageLibrary> fake_;
  NieContext* opened_ = nullptr;

  decltype(&NIE_LoadNIE32) Load = nie_.Bind<decltype(NIE_LoadNIE32)>("NIE_LoadNIE32");
  decltype(&NIE_FreeNIE32) Free = nie_.Bind<decltype(NIE_FreeNIE32)>("NIE_FreeNIE32");
  decltype(&NIE_CreateParam_Begin32) Begin =
      nie_.Bind<decltype(NIE_CreateParam_Begin32)>("NIE_CreateParam_Begin32");
  decltype(&NIE_CreateParam32) Param = nie_.Bind<decltype(NIE_CreateParam32)>("NIE_CreateParam32");
  decltype(&NIE_CreateParam_End32) End = nie_.Bind<decltype(NIE_CreateParam_End32)>("NIE_CreateParam_End32");
  decltype(&NIE_DeleteParam32) Delete = nie_.Bind<decltype(NIE_DeleteParam32)>("NIE_DeleteParam32");
  decltype(&NIE_ColorConvert32) Convert = nie_.Bind<decltype(NIE_ColorConvert32)>("NIE_ColorConvert32");
  decltype(&NIE_CreateImgBlock32) CreateBlock =
      nie_.Bind<decltype(NIE_CreateImgBlock32)>("NIE_CreateImgBlock32");
  decltype(&NIE_GetHeadImgBlock32) Head = nie_.Bind<decltype(NIE_GetHeadImgBlock32)>("NIE_GetHeadImgBlock32");
  decltype(&NIE_GetNextImgBlock32) Next = nie_.Bind<decltype(NIE_GetNextImgBlock32)>("NIE_GetNextImgBlock32");
  decltype(&NIE_StoreData32) Store = nie_.Bind<decltype(NIE_StoreData32)>("NIE_StoreData32");
  decltype(&NIE_GetStoredData32) Read = nie_.Bind<decltype(NIE_GetStoredData32)>("NIE_GetStoredData32");
  decltype(&NIE_ClearStoredData32) ClearStored =
      nie_.Bind<decltype(NIE_ClearStoredData32)>("NIE_ClearStoredData32");
};
