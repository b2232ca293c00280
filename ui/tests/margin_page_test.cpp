// The paper margin page's side maps and side icons.
#include <gtest/gtest.h>

#include "pages/margin_page.h"

namespace margin_page_test {

TEST(MarginPageSides, CallerAndRowOrdersMapOntoEachOtherBothWays) {
  const LONG caller[MARGP_SIDES] = {11, 22, 33, 44};  // top, bottom, right, left
  INT32 row[MARGP_SIDES] = {};
  PG_MarginRowFromCaller(caller, row);
  const INT32 expected[MARGP_SIDES] = {44, 11, 33, 22};
  for (INT side = 0; side < MARGP_SIDES; ++side) EXPECT_EQ(row[side], expected[side]) << side;
  LONG back[MARGP_SIDES] = {};
  PG_MarginCallerFromRow(row, back);
  for (INT i = 0; i < MARGP_SIDES; ++i) EXPECT_EQ(back[i], caller[i]) << i;
  // Side 1 is setting 1827 and side 2 is 1826.
  EXPECT_EQ(MARGP_SideSettings[0], 1825);
  EXPECT_EQ(MARGP_SideSettings[1], 1827);
  EXPECT_EQ(MARGP_SideSettings[2], 1826);
  EXPECT_EQ(MARGP_SideSettings[3], 1828);
}

TEST(MarginPageSides, SideIconsFollowTheOrientationOfATwoEntryList) {
  struct Case {
    INT control;
    INT portrait;
    INT landscape;
  };
  const Case cases[] = {{1661, 876, 900}, {1662, 882, 881}, {1663, 884, 883}, {1664, 880, 879}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    INT icon = -1;
    ASSERT_TRUE(PG_MarginSideIcon(1, 2, c.control, &icon));
    EXPECT_EQ(icon, c.portrait);
    ASSERT_TRUE(PG_MarginSideIcon(2, 2, c.control, &icon));
    EXPECT_EQ(icon, c.landscape);
    // Three orientation entries: no icon is chosen, the control keeps its own.
    icon = -1;
    EXPECT_FALSE(PG_MarginSideIcon(1, 3, c.control, &icon));
    EXPECT_EQ(icon, -1);
    EXPECT_FALSE(PG_MarginSideIcon(3, 2, c.control, &icon));
    EXPECT_FALSE(PG_MarginSideIcon(0, 2, c.control, &icon));
  }
  INT icon = -1;
  EXPECT_FALSE(PG_MarginSideIcon(1, 2, 1665, &icon)) << "a control without icons";
  EXPECT_FALSE(PG_MarginSideIcon(1, 2, 1661, nullptr));
}

}  // namespace margin_page_test
