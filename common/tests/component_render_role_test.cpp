// The renderer's role of the optional features, linked ahead of the common
// library: the constraint checks' probe never creates the COM component, and
// the optional query's status never reads as success.
#include <gtest/gtest.h>
#include <objbase.h>
#include <platform/testing.h>

#include "component_role.h"
#include "model_db/model_db.h"

namespace pt = platform::testing;

namespace {

TEST(ComponentRenderRole, TheProbeReportsTheComponentAbsentWithoutCreatingIt) {
  pt::MapDrive('F', KEST_DDD_FIXTURES);
  // The database has capability bit 43, and the component is registered: the
  // user-interface driver would find it.
  ModelContext* caps = DDD_OpenModelContextFromPath(TEXT("F:\\queries\\QCAPS.DDD"));
  ASSERT_NE(caps, nullptr);
  int created = 0;
  const CLSID clsid = {0xF2A5AEC9, 0x686E, 0x4C95, {0xBD, 0x6D, 0xDD, 0x58, 0xDD, 0x40, 0xE3, 0xA7}};
  const IID iid = {0xF8CEAD2F, 0xBF3E, 0x4DA0, {0xA9, 0x61, 0x29, 0x74, 0x14, 0xCF, 0xCA, 0x4C}};
  pt::RegisterComObject(clsid, iid, [&created](void** ppv) {
    ++created;
    *ppv = nullptr;
    return E_NOINTERFACE;
  });

  for (auto probe : {UTIL_ProbeComComponentStub, UTIL_ProbeComComponentForRole}) {
    BOOL present = TRUE;
    EXPECT_TRUE(probe(caps->main, &present));
    EXPECT_FALSE(present);
    EXPECT_FALSE(probe(nullptr, &present));
    EXPECT_FALSE(probe(caps->main, nullptr));
  }
  EXPECT_EQ(created, 0);
  EXPECT_EQ(pt::ComInitializationDepth(), 0);
  pt::ResetComObjects();
  DDD_CloseModelContext(caps);
}

TEST(ComponentRenderRole, TheOptionalQueryStatusNeverReadsAsSuccess) {
  HANDLE held = reinterpret_cast<HANDLE>(0x1234);
  HANDLE none = nullptr;
  HANDLE invalid = INVALID_HANDLE_VALUE;
  int argument = 0;
  struct Case {
    const HANDLE* holder;
    INT mode;
    const void* argument;
    INT expected;
  };
  const Case cases[] = {
      {nullptr, 1, &argument, -1}, {&held, 1, nullptr, -1}, {&held, 1, &argument, -7},
      {&held, 0, &argument, -9},   {&held, 2, &argument, -9}, {&none, 1, &argument, -10},
      {&invalid, 2, &argument, -10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UTIL_OptionalQueryStatus(c.holder, c.mode, c.argument), c.expected)
        << "mode " << c.mode << (c.holder == nullptr ? ", no holder" : "") << (c.argument ? "" : ", no argument");
  }
}

}  // namespace
