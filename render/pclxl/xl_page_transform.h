// Device points and the page transform. PCL XL points, boxes and page origins
// are at most 16 bits wide while the graphics engine's coordinates are 32-bit:
// a point shift moves the page origin (and scales the page when needed) around
// each operator whose coordinates do not fit, and polylines and Bezier runs are
// packed with the narrowest point type that holds them. The page-transform
// context caches the page matrix that the job code sets, so that it is written
// only when it changes.
#pragma once

#include <windows.h>

struct DeviceRecord;
struct OutputChannel;

// The shift under which narrowed coordinates are written.
struct XlPointShift {
  LONG originX;  // page-origin move, device units
  LONG originY;
  SHORT angle;   // page rotation around the operator, degrees
  FLOAT scaleX;  // page scale around the operator; 1.0 for none
  FLOAT scaleY;
};

// A shift or a difference of two points, wide enough for any pair of 32-bit
// coordinates.
struct XlWidePoint {
  LONGLONG x;
  LONGLONG y;
};

// Point-type membership bits of a coordinate.
constexpr DWORD XL_FITS_UBYTE = 0x1;
constexpr DWORD XL_FITS_SBYTE = 0x2;
constexpr DWORD XL_FITS_UINT16 = 0x4;
constexpr DWORD XL_FITS_SINT16 = 0x8;
constexpr DWORD XL_FITS_ANY = 0xF;

// PCL XL point types.
constexpr BYTE XL_POINT_UBYTE = 0;
constexpr BYTE XL_POINT_SBYTE = 1;
constexpr BYTE XL_POINT_UINT16 = 2;
constexpr BYTE XL_POINT_SINT16 = 3;
constexpr BYTE XL_POINT_NONE = 255;

// The cached page matrix: a valid flag and m11, m12, m21, m22, dx, dy.
struct XlPageCtm {
  LONG valid;
  FLOAT m[6];
};

// One per device record, made at document start by the job code.
struct XlPageTransform {
  DeviceRecord* owner;     // the record whose stream the matrix goes to
  LONG mode;               // page-transform mode word of the job code
  LONG resetPerCell;       // the job code's reset-per-cell flag
  XlPageCtm* ctm;          // zero-filled global memory of its own
  OutputChannel* channel;  // the owner's output channel at creation
};

// Converts `count` 28.4 fixed-point points at `fix` (read) to device units in
// `out` (written): an arithmetic shift right by 4, rounding toward minus infinity.
void XL_FixToDevicePoints(POINTL* out, const POINTL* fix, DWORD count);

// Fits `count` points (changed in place) into 16 bits around the shift written
// to `shift`. Always 0.
INT XL_NarrowPoints(DeviceRecord* pdev, DWORD count, POINTL* points, XlPointShift* shift);

// Writes `shift` before an operator, or its inverse after it. 0 or -1.
INT XL_ApplyPointShift(DeviceRecord* pdev, const XlPointShift* shift);
INT XL_UndoPointShift(DeviceRecord* pdev, const XlPointShift* shift);

// A point under a shift, and the difference of two points under a shift's
// scale: divided only for a scale other than 1.0, in single precision,
// truncated toward zero.
XlWidePoint XL_ShiftPoint(const XlPointShift* shift, POINTL point);
XlWidePoint XL_ShiftDelta(const XlPointShift* shift, POINTL point, POINTL previous);

// The XL_FITS_* bits of the point types that hold `value`.
DWORD XL_ClassifyCoordinate(LONGLONG value);

// The PointType a set of XL_FITS_* bits selects (XL_POINT_NONE for an empty
// set) and its bytes per point (0 for none) in `bytesPerPoint` (written).
BYTE XL_ChoosePointType(DWORD set, DWORD* bytesPerPoint);

// Packs the longest run (at most 65,535 points) from `points` that one point
// type holds, absolute under `shift` or, when `current` and `relative` are
// given, relative to the previous point where that is not longer. With
// `bezier` the previous point advances only at the end of each curve. Answers
// a zero-filled buffer the caller frees with GlobalFree, or null; writes the
// type, the accepted count (0 none fits, -1 failure) and the relative choice,
// and advances `current` to the run's last point (last curve end).
BYTE* XL_EncodePoints(DeviceRecord* pdev, DWORD count, const POINTL* points, const XlPointShift* shift,
                      BYTE* pointType, LONG* accepted, POINTL* current, LONG* relative, BOOL bezier);

// Writes a polyline as LinePath or LineRelPath operators. `current` (read and
// written, may be null) is the path's current point. 0 or -1.
INT XL_LinePath(DeviceRecord* pdev, DWORD count, const POINTL* points, POINTL* current);

// Writes whole Bezier curves (three points each) as BezierPath or
// BezierRelPath operators. 0 or -1.
INT XL_BezierPath(DeviceRecord* pdev, DWORD count, const POINTL* points, POINTL* current);

// Moves the page origin by any amount in steps that fit 16 bits; always writes
// at least one SetPageOrigin. 0 or -1.
INT XL_SetPageOriginSteps(DeviceRecord* pdev, LONG dx, LONG dy);

// Writes the six-float page matrix at `matrix` (read) as page operators. 0 or -1.
INT XL_WritePageCtm(DeviceRecord* pdev, const FLOAT* matrix);

// The length of (a, b) by three rounds of the Moler-Morrison iteration.
FLOAT XL_Hypot(FLOAT a, FLOAT b);

// The context of `pdev`, or null when the record is missing, `enable` is 0
// or memory runs out.
XlPageTransform* XL_CreatePageTransform(DeviceRecord* pdev, INT enable);
INT XL_FreePageTransform(XlPageTransform* context);
INT XL_SetPageTransformMode(XlPageTransform* context, LONG mode, LONG resetPerCell);
// Sets the cached matrix's valid flag; answers the previous flag.
LONG XL_EnablePageCtmCache(XlPageTransform* context, LONG flag);
// Writes `matrix` (read) when it differs from the cached one or the cache is
// not valid, then caches it. -1 when the write fails (cache unchanged), else 0.
INT XL_SetPageCtm(XlPageTransform* context, const FLOAT* matrix);
// Caches `matrix` without writing it. 0.
INT XL_RecordPageCtm(XlPageTransform* context, const FLOAT* matrix);
// Copies the cached six floats to `matrix` (written). 0.
INT XL_GetPageCtm(XlPageTransform* context, FLOAT* matrix);
// XL_SetClipToPagePending for the context's record. 0 or -1.
INT XL_ApplyPendingClipReset(XlPageTransform* context);
