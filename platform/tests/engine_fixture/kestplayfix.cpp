// A small rendering driver for the engine player's tests: one device with a
// 24-bit surface that hooks bit-block transfers and copies, writing what it is
// asked to draw as text lines to the printer through the engine. Transfers it
// does not draw itself (anything but a solid fill) go back to EngBitBlt, as a
// real driver hands four-operand operations back to the engine.
#include <windows.h>

#include <winddi.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Pdev {
  HANDLE printer = nullptr;
  HDEV hdev = nullptr;
  HSURF surface = nullptr;
  SIZEL size{0, 0};
};

Pdev* PdevOf(SURFOBJ* pso) {
  return pso == nullptr ? nullptr : reinterpret_cast<Pdev*>(pso->dhpdev);
}

BOOL Put(Pdev* pdev, const std::string& text) {
  DWORD written = 0;
  return pdev != nullptr &&
         EngWritePrinter(pdev->printer, const_cast<char*>(text.data()), static_cast<DWORD>(text.size()),
                         &written) &&
         written == text.size();
}

std::string Rect(const RECTL* r) {
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", r->left, r->top, r->right, r->bottom);
  return text;
}

DHPDEV APIENTRY PlayEnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG, HSURF*, ULONG cjCaps, ULONG* pdevcaps,
                               ULONG cjDevInfo, DEVINFO* pdi, HDEV, LPWSTR, HANDLE hDriver) {
  if (hDriver == nullptr || pdevcaps == nullptr || pdi == nullptr || cjCaps < sizeof(GDIINFO) ||
      cjDevInfo < sizeof(DEVINFO))
    return nullptr;
  // The resolution comes from the device mode's print quality; the page is Letter.
  const LONG dpi = (pdm != nullptr && (pdm->dmFields & DM_PRINTQUALITY) && pdm->dmPrintQuality > 0)
                       ? pdm->dmPrintQuality
                       : 600;
  auto* pdev = new Pdev;
  pdev->printer = hDriver;
  pdev->size = {dpi * 17 / 2, dpi * 11};
  GDIINFO gdi{};
  gdi.ulVersion = 0x5000;
  gdi.ulTechnology = 2;  // a raster printer
  gdi.ulHorzRes = static_cast<ULONG>(pdev->size.cx);
  gdi.ulVertRes = static_cast<ULONG>(pdev->size.cy);
  gdi.cBitsPixel = 24;
  gdi.cPlanes = 1;
  gdi.ulLogPixelsX = static_cast<ULONG>(dpi);
  gdi.ulLogPixelsY = static_cast<ULONG>(dpi);
  gdi.szlPhysSize = pdev->size;
  std::memcpy(pdevcaps, &gdi, sizeof gdi);
  DEVINFO info{};
  info.iDitherFormat = BMF_24BPP;
  *pdi = info;
  return reinterpret_cast<DHPDEV>(pdev);
}

VOID APIENTRY PlayCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  reinterpret_cast<Pdev*>(dhpdev)->hdev = hdev;
}

VOID APIENTRY PlayDisablePDEV(DHPDEV dhpdev) {
  delete reinterpret_cast<Pdev*>(dhpdev);
}

HSURF APIENTRY PlayEnableSurface(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  pdev->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), pdev->size, BMF_24BPP);
  if (pdev->surface == nullptr) return nullptr;
  if (!EngAssociateSurface(pdev->surface, pdev->hdev, HOOK_BITBLT | HOOK_COPYBITS)) {
    EngDeleteSurface(pdev->surface);
    pdev->surface = nullptr;
  }
  return pdev->surface;
}

VOID APIENTRY PlayDisableSurface(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  if (pdev->surface != nullptr) EngDeleteSurface(pdev->surface);
  pdev->surface = nullptr;
}

VOID APIENTRY PlayDisableDriver() {}

BOOL APIENTRY PlayStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
  std::string name;
  for (const WCHAR* p = pwszDocName; p != nullptr && *p != 0; ++p)
    name.push_back(static_cast<char>(*p & 0x7F));
  return Put(PdevOf(pso), "start \"" + name + "\" job " + std::to_string(dwJobId) + "\n");
}

BOOL APIENTRY PlayStartPage(SURFOBJ* pso) {
  return Put(PdevOf(pso), "page\n");
}

BOOL APIENTRY PlaySendPage(SURFOBJ* pso) {
  return Put(PdevOf(pso), "endpage\n");
}

BOOL APIENTRY PlayEndDoc(SURFOBJ* pso, FLONG fl) {
  return Put(PdevOf(pso), (fl & ED_ABORTDOC) ? "abort\n" : "end\n");
}

BOOL APIENTRY PlayBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                         RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                         ROP4 rop4) {
  if (rop4 == 0xF0F0 && pbo != nullptr && pbo->iSolidColor != 0xFFFFFFFF && psoTrg->iType == STYPE_DEVICE) {
    char color[16];
    std::snprintf(color, sizeof color, "0x%06X", pbo->iSolidColor);
    return Put(PdevOf(psoTrg), "rect " + Rect(prclTrg) + " color=" + color + "\n");
  }
  return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}

BOOL APIENTRY PlayCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ*, XLATEOBJ*, RECTL* prclDest,
                           POINTL* pptlSrc) {
  // Reading the page back: a printer keeps nothing, so the engine sees white.
  if (psoSrc->iType == STYPE_DEVICE) {
    Put(PdevOf(psoSrc), "readback " + Rect(prclDest) + "\n");
    return EngEraseSurface(psoDest, prclDest, 0xFFFFFFFF);
  }
  // An image for the page: its pixels as hex, row by row.
  std::string line = "image " + Rect(prclDest);
  for (LONG y = 0; y < prclDest->bottom - prclDest->top; ++y) {
    const BYTE* row = static_cast<const BYTE*>(psoSrc->pvScan0) + (pptlSrc->y + y) * psoSrc->lDelta;
    line += " ";
    for (LONG x = 0; x < prclDest->right - prclDest->left; ++x) {
      char pixel[8];
      const BYTE* p = row + 3 * (pptlSrc->x + x);
      std::snprintf(pixel, sizeof pixel, "%02X%02X%02X", p[2], p[1], p[0]);
      line += pixel;
    }
  }
  return Put(PdevOf(psoDest), line + "\n");
}

ULONG APIENTRY PlayEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  // The one private escape answers the sum of its input bytes in its first output byte.
  if (pso == nullptr || iEsc != 0x5100) return 0;
  BYTE sum = 0;
  for (ULONG i = 0; i < cjIn; ++i) sum = static_cast<BYTE>(sum + static_cast<const BYTE*>(pvIn)[i]);
  if (cjOut < 1 || pvOut == nullptr) return static_cast<ULONG>(-1);
  static_cast<BYTE*>(pvOut)[0] = sum;
  return 1;
}

// The table keeps every entry as the engine's generic function pointer.
template <class F>
PFN Entry(F* function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

DRVFN g_functions[] = {
    {INDEX_DrvEnablePDEV, Entry(PlayEnablePDEV)},
    {INDEX_DrvCompletePDEV, Entry(PlayCompletePDEV)},
    {INDEX_DrvDisablePDEV, Entry(PlayDisablePDEV)},
    {INDEX_DrvEnableSurface, Entry(PlayEnableSurface)},
    {INDEX_DrvDisableSurface, Entry(PlayDisableSurface)},
    {INDEX_DrvDisableDriver, Entry(PlayDisableDriver)},
    {INDEX_DrvStartDoc, Entry(PlayStartDoc)},
    {INDEX_DrvEndDoc, Entry(PlayEndDoc)},
    {INDEX_DrvStartPage, Entry(PlayStartPage)},
    {INDEX_DrvSendPage, Entry(PlaySendPage)},
    {INDEX_DrvBitBlt, Entry(PlayBitBlt)},
    {INDEX_DrvCopyBits, Entry(PlayCopyBits)},
    {INDEX_DrvEscape, Entry(PlayEscape)},
};

}  // namespace

extern "C" BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  if (iEngineVersion < DDI_DRIVER_VERSION_NT5 || pded == nullptr || cj < sizeof(DRVENABLEDATA)) return FALSE;
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT5;
  pded->c = sizeof g_functions / sizeof g_functions[0];
  pded->pdrvfn = g_functions;
  return TRUE;
}
