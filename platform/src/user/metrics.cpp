// System metrics of the headless screen: a 1024 x 768 display in the classic
// style, sizes scaled from 96 DPI to the screen's resolution.
#include <windows.h>

#include "../gdi/gdi_world.h"
#include "thread_state.h"

namespace platform::user {

// The display's resolution is the pixel GDI's (LOGPIXELSY), which tests set.
int CurrentDpi() {
  gdi::World& world = gdi::TheWorld();
  // The resolution is read afresh under the world's lock at each call, so a change shows in the
  // next metric asked for.
  gdi::WorldLock lock(world.mutex);
  return world.dpi;
}

}  // namespace platform::user

using platform::user::CurrentDpi;

extern "C" int WINAPI GetSystemMetrics(int index) {
  // MulDiv rounds to the nearest whole number: 19 pixels at 120 DPI are 23.75 and become 24.
  auto scaled = [](int at96) { return MulDiv(at96, CurrentDpi(), 96); };
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
      return 1024;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return 768;
    case SM_CYFULLSCREEN:
      // The height left below a caption: 768 - 19 = 749 at 96 DPI and 768 - 24 = 744 at 120. The
      // width loses nothing, so SM_CXFULLSCREEN shares the screen's value.
      return 768 - scaled(19);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return scaled(17);
    case SM_CYCAPTION:
    case SM_CYMENU:
      return scaled(19);
    case SM_CYSMCAPTION:
      return scaled(15);
    case SM_CXBORDER:
    case SM_CYBORDER:
      // Borders, frames and edges are fixed pixel counts and do not grow with the resolution.
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return scaled(32);
    case SM_CXSMICON:
    case SM_CYSMICON:
      return scaled(16);
    case SM_CXSIZE:
    case SM_CYSIZE:
      return scaled(18);
    case SM_CXMIN:
      return scaled(112);
    case SM_CYMIN:
      return scaled(27);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
      return scaled(13);
    case SM_CMONITORS:
    case SM_MOUSEPRESENT:
      return 1;
    case SM_REMOTESESSION:
      return 0;
    default:
      // An index not listed gives 0, which a caller cannot tell from a metric that is really 0.
      return 0;
  }
}

extern "C" UINT WINAPI GetDoubleClickTime(void) {
  // Milliseconds, the usual Windows default.
  return 500;
}
