// Test controls of the application's device context: a recording DC that
// keeps every drawing, mode and object call a driver's user interface makes
// at print time, measures text with a fixed metric model, and hands escapes
// to a target the test chooses. Only tests and tools include this header.
#pragma once

#include <windows.h>

#include <winddi.h>

#include <functional>
#include <string>
#include <vector>

namespace platform::testing {

// Answers ExtEscape: the escape code, its input bytes and the output buffer
// (outputSize bytes, null when the caller gave none). The result is
// ExtEscape's.
using EscapeHandler =
    std::function<int(int code, const std::vector<BYTE>& input, BYTE* output, int outputSize)>;

// A device context that records. Without a handler every escape answers 0
// (not supported).
HDC CreateRecordingDC(EscapeHandler escape = nullptr);

// Gives any application device context (a pixel memory DC too) an escape
// target, so a test can answer its ExtEscape calls; null takes it away
// (every escape then answers 0). FALSE for a printer DC or an unknown handle.
BOOL SetDcEscapeHandler(HDC dc, EscapeHandler escape);

// The calls recorded since the last take, one line each, e.g.
//   SelectObject font#2
//   TextOutW 120,80 "Page 1" font=font#2 color=0x000000FF align=0 bk=1
// Objects are named by kind and a number counted from 1 per process.
std::vector<std::string> TakeDcRecord(HDC dc);

// Ends a recording DC and answers what it left behind: saved states not
// restored, objects still selected, created GDI objects never deleted, and
// misuse seen on the way (deleting a selected object, unknown handles, a
// restore to a level that does not exist). Empty when the drawing was clean.
// Objects are the process's, not the DC's: every live created object counts
// (shared images, LoadIconW's, excepted: they are the system's),
// and the report frees it so that a leak is reported once.
std::vector<std::string> FinishRecordingDC(HDC dc);

// The metric model of the recording DC: a font's cell height is |lfHeight|
// (12 when 0), a character advances by |lfWidth| or, when that is 0, by half
// the cell height rounded up; East Asian wide characters advance twice that.
LONG RecordingDcTextWidth(const LOGFONTW& font, const std::u16string& text);

// What a printer DC (made by CreateDCW) passed between the application and
// its drivers since the last take, in order: each document event raised to
// the user-interface driver with its answer, e.g. "STARTPAGE -> 1", and each
// escape with its code, its input's size and bytes (in hex up to 16 bytes,
// else their 32-bit FNV-1a hash), its output's size and the rendering
// driver's answer, e.g. "ExtEscape 0x5001 in=4:01000000 out=44 -> 1",
// "ExtEscape 0x5005 in=5456:fnv=1A2B3C4D out=0 -> 1" (or "... refused by the
// event" when the ESCAPE event failed it, "... no driver" when no driver
// took it). The ESCAPE event itself has no line of its own. Events and
// escapes raised while an event is being handled (the driver printing on its
// own DC) are indented two spaces per level under it. A DC keeps at most
// 100,000 lines between takes; the take then ends with "(N more lines not
// kept)". Empty for any other DC.
std::vector<std::string> TakePrinterDcRecord(HDC dc);

// An escape target that is a real driver: each ExtEscape reaches drvEscape
// with the device's surface, as the graphics engine passes it on.
EscapeHandler EscapeThroughDriver(PFN_DrvEscape drvEscape, SURFOBJ* surface);

}  // namespace platform::testing
