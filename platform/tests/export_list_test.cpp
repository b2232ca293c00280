// Each library exports exactly what its .def lists, and the ordinals of the
// .def travel inside the library for GetProcAddress by ordinal.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include "exports/dynamic_symbols.h"

namespace {

TEST(ExportList, LibraryExportsExactlyItsDefList) {
  EXPECT_EQ(kest_test::DynamicSymbols(KEST_EXPFIX_PATH), (std::set<std::string>{"ExpFix_First", "ExpFix_Second"}));
}

TEST(ExportList, OrdinalTableMapsOrdinalToName) {
  void* h = dlopen(KEST_EXPFIX_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  auto table = platform::testing::ReadOrdinalTable(h);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].ordinal, 7u);
  EXPECT_EQ(table[0].name, "ExpFix_Second");
  // The named export is the function the ordinal stands for.
  using Fn = int (*)(int);
  auto second = reinterpret_cast<Fn>(dlsym(h, table[0].name.c_str()));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second(2), 8);
  EXPECT_EQ(dlsym(h, "ExpFix_Hidden"), nullptr);
  dlclose(h);
}

TEST(ExportList, UnknownHandleHasNoTable) {
  EXPECT_TRUE(platform::testing::ReadOrdinalTable(nullptr).empty());
}

}  // namespace
