// The generic behaviour of each item kind: the handler an item runs when it
// has none of its own, and the next handler its own one passes messages to.
#pragma once

#include <windows.h>

#include "page_engine/window_catalogue.h"

// One row of the kind table; the table ends with a row without handler.
struct KindHandlerRow {
  SHORT nKind;
  PG_ItemHandler pfnHandler;
};

// The generic handler of an item kind; null for kind 0, kind 3 and every kind
// whose behaviour the table does not hold.
PG_ItemHandler CTL_GetKindHandler(SHORT nKind);

// The rows of the kinds whose generic behaviour lives above the engine (the
// picture items), ended by a row without handler: part of the window
// catalogue's table (catalogue/window_catalogue.cpp), which the engine does
// not include.
const KindHandlerRow* PG_GetCatalogueKindRows();
