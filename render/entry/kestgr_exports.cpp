// kestgr's exports: the library entry point and one traced wrapper per engine
// call. Each wrapper logs its entry, calls its body and logs its exit with the
// result, which it passes back unchanged. The engine's function table lists
// the wrappers in one fixed order; a row whose body is not built yet has no
// function and is left out of the table.
#include <windows.h>
#include <winddi.h>

#include "entry/driver_entry.h"
#include "job/job_sequence.h"
#include "fonts/device_fonts.h"
#include "fonts/text_out.h"
#include "raster/blit_core.h"
#include "vector/brushes.h"
#include "vector/paths.h"
#include "trace_log.h"

namespace {

// The DHPDEV the engine holds is the record's own address, as DrvEnablePDEV returned it, so a cast
// is the whole conversion. Nothing is checked here: a null or stale handle goes on to the body,
// where calls such as PDEV_Complete and PDEV_Disable test it with PDEV_IsValid.
DeviceRecord* RecordOf(DHPDEV dhpdev) {
  return reinterpret_cast<DeviceRecord*>(dhpdev);
}

// The device record behind a surface the engine hands a document call.
DeviceRecord* RecordOfSurface(SURFOBJ* pso) {
  // A null surface becomes a null record instead of a read through the pointer, so the document
  // call's body still runs and has to answer for a null record itself.
  return pso != nullptr ? RecordOf(pso->dhpdev) : nullptr;
}

// A pointer's low 32 bits, as the exit lines print results that are handles.
DWORD LowBits(const void* p) {
  // The format %08X takes a 32-bit argument, so a 64-bit pointer must be cut before it is printed:
  // 0x000001F2A0B0C0D0 shows as 0xA0B0C0D0. Two handles can therefore look alike in the log; the
  // wrappers return the uncut value.
  return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(p) & 0xFFFFFFFFu);
}

}  // namespace

extern "C" {

// Runs under the loader lock, so work added to either branch must not load libraries or wait for
// other threads. Thread attach and detach match neither test and do nothing.
BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
  if (dwReason == DLL_PROCESS_ATTACH) DRV_ProcessAttach(hInstance);
  // The reserved argument is not looked at, so an unload by FreeLibrary and the end of the process
  // take the same path.
  if (dwReason == DLL_PROCESS_DETACH) DRV_ProcessDetach();
  return TRUE;
}

// These functions are declared ahead because kDriverRows takes their addresses before their bodies
// appear. A parameter list changed here has to change at the definition too: with C linkage the
// two cannot stand as overloads. DrvEnableDriver, DrvDisableDriver and DrvQueryDriverInfo have no
// row and so need no declaration here.
DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns,
                              ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev,
                              LPWSTR pwszDeviceName, HANDLE hDriver);
BOOL APIENTRY DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
VOID APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev);
VOID APIENTRY DrvDisablePDEV(DHPDEV dhpdev);
HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev);
VOID APIENTRY DrvDisableSurface(DHPDEV dhpdev);
BOOL APIENTRY DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                        ROP4 rop4);
BOOL APIENTRY DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                            COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                            POINTL* pptlMask, ULONG iMode);
BOOL APIENTRY DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                          POINTL* pptlSrc);
BOOL APIENTRY DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                               COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                               POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4);
PIFIMETRICS APIENTRY DrvQueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid);
PVOID APIENTRY DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid);
LONG APIENTRY DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                               ULONG cjSize);
BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg, PVOID pvWidths,
                                    ULONG cGlyphs);
ULONG APIENTRY DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* pfo);
BOOL APIENTRY DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                            POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
BOOL APIENTRY DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                          FLONG flOptions);
BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                   LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                   FLONG flOptions);
BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                              XLATEOBJ* pxlo, ULONG iHatch);
BOOL APIENTRY DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                         BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
BOOL APIENTRY DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
BOOL APIENTRY DrvStartPage(SURFOBJ* pso);
BOOL APIENTRY DrvSendPage(SURFOBJ* pso);
BOOL APIENTRY DrvEndDoc(SURFOBJ* pso, FLONG fl);

}  // extern "C"

namespace {

// The engine's table holds every function under one pointer type; the cast
// goes through the generic function type the compiler accepts for that.
template <class F>
PFN Row(F function) {
  // The cast drops the signature, so the compiler cannot tell whether a function suits the index
  // beside it. The engine calls each entry by the prototype its index implies; a wrong pairing in
  // kDriverRows would compile and then fail at the call.
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

// The engine's table in its fixed order. Rows without a function join when
// their bodies are built: the document calls, DrvEscape and the drawing calls.
const DriverFunctionRow kDriverRows[DRV_TABLE_ROWS] = {
    {INDEX_DrvEnablePDEV, Row(&DrvEnablePDEV)},
    {INDEX_DrvResetPDEV, Row(&DrvResetPDEV)},
    {INDEX_DrvCompletePDEV, Row(&DrvCompletePDEV)},
    {INDEX_DrvDisablePDEV, Row(&DrvDisablePDEV)},
    {INDEX_DrvEnableSurface, Row(&DrvEnableSurface)},
    {INDEX_DrvDisableSurface, Row(&DrvDisableSurface)},
    {INDEX_DrvBitBlt, Row(&DrvBitBlt)},
    {INDEX_DrvStretchBlt, Row(&DrvStretchBlt)},
    {INDEX_DrvCopyBits, Row(&DrvCopyBits)},
    {INDEX_DrvTextOut, Row(&DrvTextOut)},
    {INDEX_DrvQueryFont, Row(&DrvQueryFont)},
    {INDEX_DrvQueryFontTree, Row(&DrvQueryFontTree)},
    {INDEX_DrvQueryFontData, Row(&DrvQueryFontData)},
    {INDEX_DrvQueryAdvanceWidths, Row(&DrvQueryAdvanceWidths)},
    {INDEX_DrvSendPage, Row(&DrvSendPage)},
    {INDEX_DrvStrokePath, Row(&DrvStrokePath)},
    {INDEX_DrvFillPath, Row(&DrvFillPath)},
    {INDEX_DrvStrokeAndFillPath, Row(&DrvStrokeAndFillPath)},
    {INDEX_DrvRealizeBrush, Row(&DrvRealizeBrush)},
    {INDEX_DrvStartPage, Row(&DrvStartPage)},
    {INDEX_DrvStartDoc, Row(&DrvStartDoc)},
    {INDEX_DrvEscape, nullptr},
    {INDEX_DrvEndDoc, Row(&DrvEndDoc)},
    {INDEX_DrvGetGlyphMode, Row(&DrvGetGlyphMode)},
    {INDEX_DrvStretchBltROP, Row(&DrvStretchBltROP)},
};

}  // namespace

extern "C" {

// The engine's way in: it learns the other functions from the table handed on here, so this call
// comes before those made through the table. The table has static storage and outlives the call.
BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  TRACE_LogEnter(TEXT("DrvEnableDriver"));
  const BOOL result = DRV_EnableDriver(iEngineVersion, cj, pded, kDriverRows, DRV_TABLE_ROWS);
  TRACE_LogExit(TEXT("DrvEnableDriver RetValue = %d"), result);
  return result;
}

// Counterpart of DrvEnableDriver. It has no result, so the exit line carries the name alone, as in
// the other VOID wrappers.
VOID APIENTRY DrvDisableDriver(VOID) {
  TRACE_LogEnter(TEXT("DrvDisableDriver"));
  DRV_DisableDriver();
  TRACE_LogExit(TEXT("DrvDisableDriver"));
}

// Not in the engine's table: callers reach it by its exported name, so it must not count on a
// device record. It takes none, and the answer goes into the caller's buffer, with the size
// through pcbNeeded.
BOOL APIENTRY DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
  TRACE_LogEnter(TEXT("DrvQueryDriverInfo"));
  const BOOL result = DRV_QueryDriverInfo(dwMode, pBuffer, cbBuf, pcbNeeded);
  TRACE_LogExit(TEXT("DrvQueryDriverInfo RetValue = %d"), result);
  return result;
}

// Creates the record that later calls bring back as dhpdev. The log address and device name are
// left unnamed because nothing here uses them. A null result refuses the device, for instance when
// the device mode is not the converted one; PDEV_Enable has then released what it had built, so
// there is no record to disable.
DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps,
                              ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR,
                              HANDLE hDriver) {
  // A changed kestdrv.cfg takes effect at every enable.
  TRACE_LoadSettings();
  // Logged after the settings are loaded, not first as in the other wrappers, so that this line
  // already follows the newly read settings.
  TRACE_LogEnter(TEXT("DrvEnablePDEV"));
  // The engine's hDriver is the printer handle here: PDEV_Enable keeps it in the record and opens
  // the model context with it.
  DeviceRecord* pdev = PDEV_Enable(pdm, cPat, phsurfPatterns, cjCaps, pdevcaps, cjDevInfo, pdi, hdev, hDriver);
  TRACE_LogExit(TEXT("DrvEnablePDEV RetValue = 0x%08X"), LowBits(pdev));
  return reinterpret_cast<DHPDEV>(pdev);
}

// Stores the engine's handle for the finished device in the record. It has to come before
// DrvEnableSurface, which associates the new surface with that stored handle. An invalid record
// only sets the last error, since there is no result to report it.
VOID APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  TRACE_LogEnter(TEXT("DrvCompletePDEV"));
  PDEV_Complete(RecordOf(dhpdev), hdev);
  TRACE_LogExit(TEXT("DrvCompletePDEV"));
}

// Both records exist during this call: the new one is already enabled and the old one not yet
// disabled. The two arguments share a type, so swapping them would compile and carry the state the
// wrong way.
BOOL APIENTRY DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  TRACE_LogEnter(TEXT("DrvResetPDEV"));
  const BOOL result = PDEV_Reset(RecordOf(dhpdevOld), RecordOf(dhpdevNew));
  TRACE_LogExit(TEXT("DrvResetPDEV RetValue = %d"), result);
  return result;
}

// The handle is dead after this call: the record lies on its own private heap, which PDEV_Disable
// destroys along with it. Nothing may be read through dhpdev for the exit line. PDEV_Disable does
// not delete the surface itself, so DrvDisableSurface belongs before it.
VOID APIENTRY DrvDisablePDEV(DHPDEV dhpdev) {
  TRACE_LogEnter(TEXT("DrvDisablePDEV"));
  PDEV_Disable(RecordOf(dhpdev));
  TRACE_LogExit(TEXT("DrvDisablePDEV"));
}

// The surface is sized from the document's paper and the print quality, and the record remembers
// it for DrvDisableSurface. Null comes back for an invalid record, a failed creation or a failed
// association; in the last case the new surface is deleted first.
HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev) {
  TRACE_LogEnter(TEXT("DrvEnableSurface"));
  HSURF surface = PDEV_EnableSurface(RecordOf(dhpdev));
  TRACE_LogExit(TEXT("DrvEnableSurface RetValue = 0x%08X"), LowBits(surface));
  return surface;
}

// Deletes the surface and clears the record's field, so a repeated call finds nothing to delete.
// The record itself stays usable until DrvDisablePDEV.
VOID APIENTRY DrvDisableSurface(DHPDEV dhpdev) {
  TRACE_LogEnter(TEXT("DrvDisableSurface"));
  PDEV_DisableSurface(RecordOf(dhpdev));
  TRACE_LogExit(TEXT("DrvDisableSurface"));
}

// rop4 holds two ternary operations: the low byte applies where the mask is 1, the next byte where
// it is 0. So 0xCCCC copies the source throughout, while 0xAACC copies it under the mask and keeps
// the destination elsewhere. Source, mask and brush may be null when the operation does not use
// them.
BOOL APIENTRY DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                        ROP4 rop4) {
  TRACE_LogEnter(TEXT("DrvBitBlt"));
  const BOOL result = RAS_BitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
  TRACE_LogExit(TEXT("DrvBitBlt RetValue = %d"), result);
  return result;
}

// Unlike DrvStretchBltROP, this passes the colour adjustment, halftone origin and stretch mode on
// to its body, and it has no raster operation or brush.
BOOL APIENTRY DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                            COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                            POINTL* pptlMask, ULONG iMode) {
  TRACE_LogEnter(TEXT("DrvStretchBlt"));
  const BOOL result =
      RAS_StretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
  TRACE_LogExit(TEXT("DrvStretchBlt RetValue = %d"), result);
  return result;
}

// An unscaled copy: the source is given by a point alone and takes its size from the destination.
// A target of (100,50)-(140,70) with source point (8,4) covers source (8,4)-(48,24).
BOOL APIENTRY DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                          POINTL* pptlSrc) {
  TRACE_LogEnter(TEXT("DrvCopyBits"));
  const BOOL result = RAS_CopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
  TRACE_LogExit(TEXT("DrvCopyBits RetValue = %d"), result);
  return result;
}

// The colour adjustment, halftone origin and stretch mode are the engine's
// concern; the destination surface and source rectangle are checked here.
BOOL APIENTRY DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                               COLORADJUSTMENT*, POINTL*, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG,
                               BRUSHOBJ* pbo, DWORD rop4) {
  TRACE_LogEnter(TEXT("DrvStretchBltROP"));
  // Destination comes before source for both the surfaces and the rectangles; each pair shares a
  // type, so the compiler would not notice a swap.
  const BOOL result = RAS_StretchBltRop(psoDest, psoSrc, psoMask, pco, pxlo, prclDest, prclSrc, pptlMask, pbo, rop4);
  TRACE_LogExit(TEXT("DrvStretchBltROP RetValue = %d"), result);
  return result;
}

// The engine goes on reading the metrics after the call returns. The table has no DrvFree row
// through which it could give them back, so their memory must be kept by the font code and not
// belong to this call.
PIFIMETRICS APIENTRY DrvQueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid) {
  TRACE_LogEnter(TEXT("DrvQueryFont"));
  PIFIMETRICS metrics = FONT_QueryFont(RecordOf(dhpdev), iFile, iFace, pid);
  TRACE_LogExit(TEXT("DrvQueryFont RetValue = 0x%08X"), LowBits(metrics));
  return metrics;
}

// iMode chooses which structure is wanted, such as the glyph set or the kerning pairs, hence the
// untyped pointer. As with DrvQueryFont, the engine keeps using the result after the return.
PVOID APIENTRY DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid) {
  TRACE_LogEnter(TEXT("DrvQueryFontTree"));
  PVOID tree = FONT_QueryFontTree(RecordOf(dhpdev), iFile, iFace, iMode, pid);
  TRACE_LogExit(TEXT("DrvQueryFontTree RetValue = 0x%08X"), LowBits(tree));
  return tree;
}

// The result is a byte count or the engine's error value of -1, so it is signed and logged with
// %ld. Zero is not the failure mark here, unlike in the BOOL calls.
LONG APIENTRY DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                               ULONG cjSize) {
  TRACE_LogEnter(TEXT("DrvQueryFontData"));
  const LONG result = FONT_QueryFontData(RecordOf(dhpdev), pfo, iMode, hg, pgd, pv, cjSize);
  TRACE_LogExit(TEXT("DrvQueryFontData RetValue = %ld"), result);
  return result;
}

// phg and pvWidths run in parallel, cGlyphs entries each: the width for phg[i] belongs at position
// i.
BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg, PVOID pvWidths,
                                    ULONG cGlyphs) {
  TRACE_LogEnter(TEXT("DrvQueryAdvanceWidths"));
  const BOOL result = FONT_QueryAdvanceWidths(RecordOf(dhpdev), pfo, iMode, phg, pvWidths, cGlyphs);
  TRACE_LogExit(TEXT("DrvQueryAdvanceWidths RetValue = %d"), result);
  return result;
}

// Neither the device nor the font reaches the body, so the answer does not depend on which of them
// the engine asks about.
ULONG APIENTRY DrvGetGlyphMode(DHPDEV, FONTOBJ*) {
  TRACE_LogEnter(TEXT("DrvGetGlyphMode"));
  const ULONG result = FONT_ReturnOne();
  TRACE_LogExit(TEXT("DrvGetGlyphMode RetValue = %ld"), result);
  return result;
}

// Path coordinates arrive in 28.4 fixed point, so 40 stands for 2.5 pixels. The line attributes
// hold the pen's width, joins and dashes, and pxo matters for geometric lines, whose width is in
// world units.
BOOL APIENTRY DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                            POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  TRACE_LogEnter(TEXT("DrvStrokePath"));
  // FALSE is more than a failure to the engine: it may then break the path into simpler calls,
  // whereas DDI_ERROR reports an error. The value must go back as the body gave it.
  const BOOL result = PATH_StrokePath(pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
  TRACE_LogExit(TEXT("DrvStrokePath RetValue = %d"), result);
  return result;
}

// flOptions carries the fill rule, alternate or winding, which decides whether overlapping figures
// leave holes. There is no transform, since a fill has no pen width to scale.
BOOL APIENTRY DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                          FLONG flOptions) {
  TRACE_LogEnter(TEXT("DrvFillPath"));
  const BOOL result = PATH_FillPath(pso, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
  TRACE_LogExit(TEXT("DrvFillPath RetValue = %d"), result);
  return result;
}

// One brush origin serves both brushes. The stroke brush comes before the line attributes and the
// fill brush after them; both have the same type, so a swap would compile and exchange outline and
// interior colours.
BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                   LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                   FLONG flOptions) {
  TRACE_LogEnter(TEXT("DrvStrokeAndFillPath"));
  const BOOL result =
      PATH_StrokeAndFillPath(pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill, flOptions);
  TRACE_LogExit(TEXT("DrvStrokeAndFillPath RetValue = %d"), result);
  return result;
}

// The engine calls this when drawing code asks for a realized brush through BRUSHOBJ_pvGetRbrush.
// Its log lines can therefore stand between the entry and exit of another drawing call.
BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                              XLATEOBJ* pxlo, ULONG iHatch) {
  TRACE_LogEnter(TEXT("DrvRealizeBrush"));
  const BOOL result = RAS_RealizeBrush(pbo, psoTarget, psoPattern, psoMask, pxlo, iHatch);
  TRACE_LogExit(TEXT("DrvRealizeBrush RetValue = %d"), result);
  return result;
}

// prclOpaque is null when the text has no background to paint; otherwise pboOpaque fills that
// rectangle behind the glyphs and pboFore colours the glyphs themselves.
BOOL APIENTRY DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                         BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  TRACE_LogEnter(TEXT("DrvTextOut"));
  const BOOL result = FONT_TextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
  TRACE_LogExit(TEXT("DrvTextOut RetValue = %d"), result);
  return result;
}

// Opens the job. The engine then brackets each page with DrvStartPage and DrvSendPage and closes
// with DrvEndDoc. All four get a surface instead of a dhpdev, so RecordOfSurface finds the record.
BOOL APIENTRY DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
  TRACE_LogEnter(TEXT("DrvStartDoc"));
  const BOOL result = PDEV_StartDoc(RecordOfSurface(pso), pwszDocName, dwJobId);
  TRACE_LogExit(TEXT("DrvStartDoc RetValue = %d"), result);
  return result;
}

BOOL APIENTRY DrvStartPage(SURFOBJ* pso) {
  TRACE_LogEnter(TEXT("DrvStartPage"));
  const BOOL result = PDEV_StartPage(RecordOfSurface(pso));
  TRACE_LogExit(TEXT("DrvStartPage RetValue = %d"), result);
  return result;
}

// Ends the page that DrvStartPage began; a FALSE from the body reaches the engine as a failed
// page.
BOOL APIENTRY DrvSendPage(SURFOBJ* pso) {
  TRACE_LogEnter(TEXT("DrvSendPage"));
  const BOOL result = PDEV_SendPage(RecordOfSurface(pso));
  TRACE_LogExit(TEXT("DrvSendPage RetValue = %d"), result);
  return result;
}

// fl tells a normal end from an aborted job by its ED_ABORTDOC bit, so it has to reach the body
// whole. FLONG and DWORD are both 32 bits wide and the cast loses nothing.
BOOL APIENTRY DrvEndDoc(SURFOBJ* pso, FLONG fl) {
  TRACE_LogEnter(TEXT("DrvEndDoc"));
  const BOOL result = PDEV_EndDoc(RecordOfSurface(pso), static_cast<DWORD>(fl));
  TRACE_LogExit(TEXT("DrvEndDoc RetValue = %d"), result);
  return result;
}

}  // extern "C"
