// A printer device context's driver side, as the graphics engine keeps it:
// the printer handle, the user-interface driver that hears the document
// events, the rendering driver enabled for the device (PDEV and surface), and
// the job the document runs. The GDI side (platform/src/gdi/printer_dc.cpp)
// maps an application's coordinates and objects to device terms; this side
// turns them into DDI calls, or into the engine's own drawing where the
// driver does not hook a call. Every call holds the device's own lock, so
// calls from several threads are serialised per DC; the lock is recursive
// because a driver's document event may call back into its own DC.
#pragma once

#include <windows.h>

#include <winddi.h>
#include <winddiui.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../uncleared_vector.h"
#include "device_path.h"
#include "engine_objects.h"

namespace platform::engine {

using Text16 = std::basic_string<WCHAR>;

// A picture in device terms: a DIB converted to 32-bit rows, top row first.
struct Picture {
  LONG width = 0;
  LONG height = 0;
  UnclearedVector<ULONG> pixels;  // 0x00RRGGBB per pixel, each written by the picture's maker
};

// What a drawing call draws with, in device terms.
struct DrawStyle {
  bool pen = true;  // false for PS_NULL
  COLORREF penColor = 0;
  LONG penWidth = 0;  // device pixels; 0 is a cosmetic one-pixel line
  bool fill = true;   // false for a hollow brush
  COLORREF fillColor = RGB(255, 255, 255);
  // A hatched or pattern brush: one tile of it, its hatch style
  // (HS_DDI_MAX for a pattern) and the brush origin in device pixels.
  std::shared_ptr<const Picture> fillTile;
  ULONG hatch = HS_DDI_MAX;
  POINTL brushOrigin{0, 0};
  MIX mix = R2_COPYPEN | (R2_COPYPEN << 8);
  bool clipped = false;
  std::vector<RECTL> clip;  // device rectangles when clipped
};

// A run of glyphs laid out by the GDI side: character codes and their
// device positions on the baseline.
struct TextRun {
  ULONG deviceFace = 0;  // a device face's index, or 0 for the TrueType file
  std::string fontFile;
  ULONG emHeight = 0;
  std::u16string text;
  std::vector<POINTL> positions;
  COLORREF color = 0;
  bool opaque = false;
  COLORREF background = RGB(255, 255, 255);
  RECTL bounds{};
};

// A face of the printer's own, as the driver's DrvQueryFont reported it.
struct DeviceFace {
  ULONG index = 0;  // iFace, from 1
  Text16 family;
  std::vector<BYTE> ifi;  // its IFIMETRICS, names included
  const IFIMETRICS& Metrics() const { return *reinterpret_cast<const IFIMETRICS*>(ifi.data()); }
};

// A run of text in a device face measured at an em height in device pixels.
struct DeviceTextMetrics {
  ULONG emHeight = 0;
  LONG ascent = 0;
  LONG descent = 0;
  std::vector<LONG> advances;  // one per character
};

// A copy of a device mode, public and private part, after checking that its
// sizes are ones a device mode can have and that every byte they claim can be
// read; empty with ERROR_INVALID_PARAMETER otherwise.
std::vector<BYTE> CopyCheckedDevMode(const DEVMODEW* devmode);

// The engine objects one drawing call makes and frees.
struct CallObjects;

class PrinterDevice {
 public:
  // Opens the printer, runs CREATEDCPRE, loads and enables the rendering
  // driver with the device mode the event returned (or the caller's). Null
  // with the last error set when a step fails; nothing stays loaded then.
  static std::shared_ptr<PrinterDevice> Create(const Text16& printer, const DEVMODEW* devmode, bool infoContext);
  ~PrinterDevice();
  PrinterDevice(const PrinterDevice&) = delete;
  PrinterDevice& operator=(const PrinterDevice&) = delete;

  // CREATEDCPOST with the new DC (or none when the DC could not be made).
  void Created(HDC hdc);
  // DELETEDC, an abort of an open document, then the tear-down.
  void Delete();

  // The document calls: GDI's answers (> 0 success, SP_ERROR failure).
  int StartDoc(const Text16& document, const Text16& output, const Text16& datatype);
  int StartPage();
  int EndPage();
  int EndDoc();
  int AbortDoc();
  int Escape(int code, int cbIn, const void* in, int cbOut, void* out);
  void SetAbortProc(ABORTPROC proc);
  // The application asked to stop: the abort procedure answered FALSE.
  bool AbortRequested();
  // The document events raised and the escapes passed to the rendering
  // driver since the last take, one line each, in order (see
  // platform::testing::TakePrinterDcRecord).
  std::vector<std::string> TakeRecord();

  // ResetDCW: RESETDCPRE (its device mode replaces the caller's), a new PDEV
  // and surface, DrvResetPDEV from the old one, the old one disabled, then
  // RESETDCPOST. The DC keeps its old device when a step fails. An
  // information context becomes a printer DC.
  bool Reset(const DEVMODEW* devmode);

  // The device's capabilities as the driver filled them.
  const GDIINFO& Info() const { return pdev_.gdiInfo; }
  const DEVINFO& DevInfo() const { return pdev_.devInfo; }
  bool InformationOnly() const { return infoContext_; }

  // Drawing: a closed or open polyline (Béziers when `beziers`, 1 + 3n
  // points) in device coordinates. The fill path and the stroke path may
  // differ (a rectangle's outline stops one pixel short of its fill).
  BOOL DrawFigure(const std::vector<POINTL>& fill, const std::vector<POINTL>& stroke, bool closed, bool beziers,
                  const DrawStyle& style);
  // A path filled (its figures closed) and stroked (as its figures say);
  // either may be null.
  BOOL DrawPath(const DevicePath* fill, const DevicePath* stroke, const DrawStyle& style);
  // The page's pixels inside a path's figures (each closed), by the
  // alternate rule, as rectangles: rows with the same runs joined in bands.
  std::vector<RECTL> PathRegion(const DevicePath& path);
  BOOL DrawText(const TextRun& run, const DrawStyle& style);

  // The printer's own faces (DrvQueryFont), asked once per enabled device.
  std::vector<DeviceFace> DeviceFaces();
  // The index of the device face whose family is `name` (ignoring case), or 0.
  ULONG FindDeviceFace(const Text16& name);
  // Measures text in a device face at a height in device pixels (negative:
  // the em; positive: the cell, ascent and descent): advances from
  // DrvQueryAdvanceWidths (the face's average width where the driver has
  // none), ascent and descent from its metrics. False for an unknown face.
  bool MeasureDeviceText(ULONG face, LONG height, const std::u16string& text, DeviceTextMetrics* out);
  // A raster operation (the index byte of a ROP3 code) onto `dest` with the
  // picture's `source` rectangle (stretched to fit) and the fill colour as
  // its pattern; `picture` may be null when the operation reads no source.
  BOOL DrawPicture(const Picture* picture, const RECTL& dest, const RECTL& source, BYTE rop3,
                   const DrawStyle& style);

 private:
  PrinterDevice() = default;
  // One enabling of the driver for a device mode: the engine's device, the
  // driver's PDEV and the surface it made, and what it reported.
  struct EnabledPdev {
    std::vector<BYTE> devmode;
    HDEV hdev = nullptr;
    DHPDEV dhpdev = nullptr;
    HSURF hsurf = nullptr;
    SURFOBJ* surface = nullptr;
    FLONG hooks = 0;
    GDIINFO gdiInfo{};
    DEVINFO devInfo{};
    bool facesLoaded = false;
    std::vector<DeviceFace> faces;
    std::vector<std::vector<std::pair<char16_t, HGLYPH>>> glyphs;  // per face, from index 1
    std::vector<bool> glyphsLoaded;
  };

  int Event(int event, ULONG cbIn, PVOID in, ULONG cbOut, PVOID out);
  // A record line at the depth of the events being raised; false when the
  // record is full and the line was only counted.
  bool Note(std::string line);
  // Loads the rendering driver and takes its function table.
  bool LoadRenderer(const Text16& rendererFile);
  // DrvEnablePDEV, DrvCompletePDEV, DrvEnableSurface; on failure what was
  // made is disabled again and the driver's last error kept.
  bool EnablePdev(std::vector<BYTE> devmode, EnabledPdev* pdev);
  void DisablePdev(EnabledPdev* pdev);
  void Disable();
  // The driver's function under an INDEX_Drv* number, or null.
  template <class F>
  F Fn(ULONG index) const {
    return index < functions_.size() ? FunctionAs<F>(functions_[index]) : nullptr;
  }
  bool Hooked(FLONG hook) const { return (pdev_.hooks & hook) != 0; }
  CLIPOBJ* MakeClip(const DrawStyle& style) const;
  // Asks the driver for its faces once; the lock is held.
  void LoadDeviceFaces();
  // The face's characters and glyph handles (DrvQueryFontTree), asked once.
  const std::vector<std::pair<char16_t, HGLYPH>>& DeviceGlyphs(ULONG face);
  // The FONTOBJ of a device face at an em height; null for an unknown face.
  FONTOBJ* DeviceFont(ULONG face, ULONG emHeight);
  // The FONTOBJ of a TrueType face file at an em height for this device's
  // resolution: realised once and kept, as the engine keeps realised fonts,
  // until the PDEV goes; null when the file cannot be opened. The lock is held.
  FONTOBJ* RealizedTrueType(const std::string& file, ULONG emHeight);
  void FreeRealizedFonts();
  // The BRUSHOBJ of the style's fill: a solid colour, or a pattern the
  // driver realizes through DrvRealizeBrush when it asks for it.
  BRUSHOBJ* FillBrush(const DrawStyle& style, CallObjects* objects) const;

  std::recursive_mutex lock_;
  Text16 printerName_;
  HANDLE printer_ = nullptr;
  HDC hdc_ = nullptr;
  bool infoContext_ = false;
  HMODULE ui_ = nullptr;
  using DocumentEventFn = int(WINAPI*)(HANDLE, HDC, int, ULONG, PVOID, ULONG, PVOID);
  DocumentEventFn documentEvent_ = nullptr;
  PDEVMODEW createdOut_ = nullptr;  // CREATEDCPRE's block, until CREATEDCPOST
  HMODULE renderer_ = nullptr;
  bool driverEnabled_ = false;
  std::vector<PFN> functions_;
  EnabledPdev pdev_;  // the one the DC draws on
  DWORD jobId_ = 0;
  bool inDoc_ = false;
  bool inPage_ = false;
  ABORTPROC abortProc_ = nullptr;
  bool aborted_ = false;
  // What TakeRecord hands out; events raised inside an event's handling
  // (a driver printing on its own DC) are indented one step per level. A DC
  // that prints for long without being taken keeps the first lines only.
  static constexpr std::size_t kMaxRecordLines = 100000;
  std::vector<std::string> record_;
  std::size_t droppedLines_ = 0;
  int eventDepth_ = 0;
  // Realised TrueType fonts by face file, em height and resolution, oldest
  // first; at most kMaxRealizedFonts are kept.
  struct RealizedFont {
    std::string file;
    ULONG emHeight = 0;
    ULONG dpi = 0;
    FONTOBJ* font = nullptr;
  };
  static constexpr std::size_t kMaxRealizedFonts = 32;
  std::vector<RealizedFont> realized_;
};

}  // namespace platform::engine
