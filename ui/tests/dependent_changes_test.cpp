#include "page_conflict_env.h"
