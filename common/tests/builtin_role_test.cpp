// The rules of the user-information component in the driver this program
// links: the user-interface driver probes the component, the renderer always
// reports it absent. The same source runs in both roles.
#include <gtest/gtest.h>
#include <objbase.h>

#include <vector>

#include "constraint_env.h"

namespace {

using constraint_env::ConstraintEnv;
using constraint_env::Entries;
using constraint_env::HeldResult;
using constraint_env::TakeList;
using V = std::vector<WORD>;
namespace pt = platform::testing;

#ifdef KEST_RENDER_ROLE
constexpr bool kProbes = false;
#else
constexpr bool kProbes = true;
#endif

// The component: a C-style IUnknown whose Release counts.
struct UserInfoObject;
// COM calls methods by slot, so these three must stay in IUnknown's order.
struct UserInfoFunctions {
  HRESULT (*QueryInterface)(UserInfoObject* self, REFIID riid, void** ppv);
  ULONG (*AddRef)(UserInfoObject* self);
  ULONG (*Release)(UserInfoObject* self);
};
// The table pointer must remain the first member, because a COM caller reads it from the start of
// the object.
struct UserInfoObject {
  const UserInfoFunctions* table;
  ULONG refs;
};
HRESULT UserInfoQuery(UserInfoObject*, REFIID, void** ppv) {
  *ppv = nullptr;
  return E_NOINTERFACE;
}
ULONG UserInfoAddRef(UserInfoObject* self) {
  return ++self->refs;
}
// Reaching 0 frees nothing, since the object is a member of the fixture. One release too many
// would wrap the count and fail the final comparison with 0.
ULONG UserInfoRelease(UserInfoObject* self) {
  return --self->refs;
}
const pt::ComObjectTable<IUnknown, UserInfoFunctions> kUserInfoTable{
    0, &typeid(IUnknown), {UserInfoQuery, UserInfoAddRef, UserInfoRelease}};

class UserInfoRules : public ConstraintEnv {
 protected:
  UserInfoObject object{kUserInfoTable.Table(), 0};

  void TearDown() override {
    // The registered factory captures this, so it has to be dropped before the fixture is
    // destroyed.
    pt::ResetComObjects();
    ConstraintEnv::TearDown();
  }

  void RegisterComponent() {
    const CLSID clsid = {0xF2A5AEC9, 0x686E, 0x4C95, {0xBD, 0x6D, 0xDD, 0x58, 0xDD, 0x40, 0xE3, 0xA7}};
    const IID iid = {0xF8CEAD2F, 0xBF3E, 0x4DA0, {0xA9, 0x61, 0x29, 0x74, 0x14, 0xCF, 0xCA, 0x4C}};
    pt::RegisterComObject(clsid, iid, [this](void** ppv) {
      // Creation hands the caller one reference; counting starts from 0, so balanced use ends at
      // 0.
      ++object.refs;
      *ppv = &object;
      return S_OK;
    });
  }

  // The code after a check of the stored value; 99 when no rule touched it.
  WORD StoredCode(WORD wId, V* pOut = nullptr) {
    HeldResult result;
    result->wConflictCode = 99;
    WORD* out = nullptr;
    EXPECT_EQ(Check(CNF_MODE_PLAIN, wId, result.p, &out), 0);
    const V list = TakeList(out);
    if (pOut != nullptr) *pOut = list;
    return result->wConflictCode;
  }
  WORD ProposedCode(WORD wId, WORD wType) {
    HeldResult result;
    result->wConflictCode = 99;
    EXPECT_EQ(CheckProposed(CNF_MODE_PLAIN, wId, wType, 1, result.p), 0);
    return result->wConflictCode;
  }
};

// With 5186 stored as 1 the missing component gives code 6. Proposed values leave 99 in place, so
// the rule looks at stored values here.
TEST_F(UserInfoRules, WithoutTheComponent) {
  Set(5186, 1);
  EXPECT_EQ(StoredCode(5186), 6);
  EXPECT_EQ(StoredCode(5163), 99);
  EXPECT_EQ(ProposedCode(5186, DMA_TYPE_FLAG), 99);
  EXPECT_EQ(ProposedCode(5163, DMA_TYPE_BYTE), 99);
}

TEST_F(UserInfoRules, WithTheComponentRegistered) {
  RegisterComponent();
  Set(5186, 1);
  V out;
  if (kProbes) {
    EXPECT_EQ(StoredCode(5186), 99) << "present: no rule";
    EXPECT_EQ(StoredCode(5163, &out), 1);
    // The list names the opposing setting, then the checked one, and ends with 0.
    EXPECT_EQ(out, (V{5186, 5163, 0}));
    HeldResult result;
    ASSERT_EQ(Check(CNF_MODE_PLAIN, 5163, result.p), 0);
    EXPECT_EQ(Entries(result->pwRefresh, result->wRefreshCount), V{5186});
    // With 5186 at 0 the rule for 5163 no longer applies, even though the component is present.
    Set(5186, 0);
    EXPECT_EQ(StoredCode(5163), 99);
  } else {
    EXPECT_EQ(StoredCode(5186), 6) << "the renderer never finds it";
    EXPECT_EQ(StoredCode(5163), 99);
  }
  EXPECT_EQ(object.refs, 0u) << "every object made was released";
  EXPECT_EQ(ProposedCode(5186, DMA_TYPE_FLAG), 99);
}

}  // namespace
