// Sides of a booklet run.
#include "job/booklet_side_count.h"

INT BOOK_SideCount(INT first, INT last, BOOL singleSidedCover) {
  if (singleSidedCover && first == 0) return ((last + 6) / 4) * 2 - 1;
  return ((last - first + 4) / 4) * 2;
}
