// Booklet arithmetic: sides, pages per side, signatures.
#include "job/booklet_side_count.h"

INT BOOK_SideCount(INT first, INT last, BOOL singleSidedCover) {
  if (singleSidedCover && first == 0) return ((last + 6) / 4) * 2 - 1;
  return ((last - first + 4) / 4) * 2;
}

INT BOOK_PageForSide(INT first, INT last, INT side, INT binding, INT position, BOOL outsideIn, BOOL singleSidedCover) {
  const INT sides = BOOK_SideCount(first, last, singleSidedCover);
  const bool cover = singleSidedCover && first == 0;
  // The single-sided cover has no back: the sides after it (outside-in), or
  // the cover itself (inside-out, where it comes last), take the parity of
  // the side one further on.
  INT parity = side;
  if (cover && (outsideIn ? side != 0 : side == sides - 1)) parity = side + 1;
  const bool outer = ((parity % 2 != 0) != (binding == 1)) != (position == 1);
  INT page = 0;
  if (outsideIn) {
    page = outer ? first + 2 * sides - side - 1 : first + side;
  } else {
    page = outer ? first + sides - side - 1 : first + sides + side;
  }
  return page > last ? BOOK_BLANK_PAGE : page;
}

INT BOOK_SignatureFull(INT first, INT last, INT sheets, BOOL singleSidedCover) {
  if (sheets < 1) return BOOK_SIGNATURE_OPEN;
  const INT pages = 4 * sheets;
  if (singleSidedCover && first == 0) return last + 1 >= pages - 2 ? BOOK_SIGNATURE_FULL : BOOK_SIGNATURE_OPEN;
  return last - first + 1 >= pages ? BOOK_SIGNATURE_FULL : BOOK_SIGNATURE_OPEN;
}

INT BOOK_SplitSignatures(INT pages, BOOL reverse, INT sheets, BookSignature* records) {
  if (pages < 0) return -1;
  const INT sheetCount = (pages + 3) / 4;
  // Below one sheet a signature the whole run is one signature.
  const INT per = sheets >= 1 ? sheets : (sheetCount > 0 ? sheetCount : 1);
  const INT count = (per + sheetCount - 1) / per;
  if (records == nullptr) return count;
  if (count == 0) return 0;
  const INT each = sheetCount / count;
  const INT extra = sheetCount % count;
  INT next = 0;
  for (INT i = 0; i < count; ++i) {
    const INT held = i < extra ? each + 1 : each;
    INT last = next + 4 * held - 1;
    if (last > pages - 1) last = pages - 1;
    BookSignature& record = records[reverse ? count - 1 - i : i];
    record.firstPage = static_cast<WORD>(next);
    record.lastPage = static_cast<WORD>(last);
    next = last + 1;
  }
  return 0;
}

INT BOOK_ManualDuplexSide(INT step, INT sides, BOOL manualFeed) {
  const INT half = sides / 2;
  if (step >= half) return (step - half) * 2;
  if (manualFeed) return 2 * step + 1;
  // From a normal tray the backs go out from the last sheet's back down to
  // the first's; with an odd count the last sheet has no back.
  return sides - 1 - (sides % 2) - 2 * step;
}
