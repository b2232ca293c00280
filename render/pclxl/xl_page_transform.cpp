// Device points and the page transform: fitting 32-bit coordinates into PCL XL
// points, packing point runs, and the cached page matrix.
#include "pclxl/xl_page_transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "device_record.h"
#include "pclxl/xl_operators.h"
#include "pclxl/xl_state_cache.h"

namespace {

// Typed as 64 bits so that std::clamp and the range tests work on wide differences without a
// narrowing conversion.
constexpr LONGLONG kSint16Min = -32768;
constexpr LONGLONG kSint16Max = 32767;
// The path writers take the point count as a WORD. The limit is also a multiple of 3 (3 x 21,845),
// so it does not cut a Bezier run inside a curve.
constexpr DWORD kMaxRunPoints = 65535;

XlPointShift NeutralShift() {
  return XlPointShift{0, 0, 0, 1.0f, 1.0f};
}

// A coordinate difference under a scale: divided in single precision and
// truncated toward zero. A result no 64-bit value can hold (a zero or broken
// scale) becomes a value that fits no point type.
LONGLONG ScaleValue(LONGLONG value, FLOAT scale) {
  // An unscaled value skips the division and stays exact; a float carries only 24 significant bits
  // and would round large coordinates.
  if (scale == 1.0f) {
    return value;
  }
  const FLOAT quotient = static_cast<FLOAT>(value) / scale;
  // The negated comparison also catches NaN, as from 0 / 0, which a plain "greater or equal" would
  // let through to an undefined cast. The bound lies just below 2^63.
  if (!(std::fabs(quotient) < 9.0e18f)) {
    return std::numeric_limits<LONGLONG>::max();
  }
  return static_cast<LONGLONG>(quotient);
}

// A float matrix offset truncated toward zero into a 32-bit coordinate, held
// at the ends of the range.
LONG TruncateToLong(FLOAT value) {
  if (std::isnan(value)) {
    return 0;
  }
  // The literal 2147483647 rounds to 2^31 as a float, so equality is already out of range for a
  // LONG and must be caught before the cast.
  if (value >= 2147483647.0f) {
    return std::numeric_limits<LONG>::max();
  }
  if (value <= -2147483648.0f) {
    return std::numeric_limits<LONG>::min();
  }
  return static_cast<LONG>(value);
}

LONGLONG Clamp16(LONGLONG value) {
  return std::clamp(value, kSint16Min, kSint16Max);
}

// Moves the page origin by (dx, dy) in steps of at most 16 bits; at least one
// SetPageOrigin is written. 64-bit so that an undo of -2^31 still fits.
INT OriginSteps(DeviceRecord* pdev, LONGLONG dx, LONGLONG dy) {
  // Each pass writes the largest step that fits and subtracts it. For dx = 70,000 the steps are
  // 32,767, 32,767 and 4,466. An axis that finishes first contributes 0 to the remaining steps.
  for (;;) {
    const LONGLONG stepX = Clamp16(dx);
    const LONGLONG stepY = Clamp16(dy);
    if (XL_SetPageOrigin(pdev, static_cast<SHORT>(stepX), static_cast<SHORT>(stepY)) != 0) {
      return -1;
    }
    if (stepX == dx && stepY == dy) {
      return 0;
    }
    dx -= stepX;
    dy -= stepY;
  }
}

// The centre that points from `low` to `high` are narrowed around: the middle
// with the half width truncated. For some widths (65,535, or 65,536 x n - 1)
// the highest point would then land on 32,768, one past the 16-bit range;
// there the middle is taken on the other side, which the lowest point can
// afford because the range reaches one further down.
LONGLONG NarrowingCentre(LONG low, LONG high, LONGLONG divisor) {
  // With low 0 and high 65,535 the half is 32,767, which leaves the top point 32,768 above the
  // centre. Taking 65,535 - 32,767 = 32,768 as centre instead puts the points at -32,768 to
  // 32,767.
  const LONGLONG half = (static_cast<LONGLONG>(high) - low) / 2;
  const LONGLONG centre = low + half;
  if ((high - centre) / divisor > kSint16Max) {
    return high - half;
  }
  return centre;
}

// The previous point of relative coordinates moves on after every point, or,
// in a Bezier run, after the end point of each curve.
bool AdvancesPrevious(DWORD index, BOOL bezier) {
  // True for indexes 2, 5, 8 and so on. The index counts from the start of the run, so a Bezier
  // run has to begin on a curve boundary.
  return !bezier || (index + 1) % 3 == 0;
}

void PutPointValue(BYTE*& out, BYTE pointType, LONGLONG value) {
  // Negative values go out in two's complement through the cast: -2 becomes FE as a byte, and FE
  // FF as a word with the low byte first. The caller has already chosen a type that holds the
  // value.
  if (pointType == XL_POINT_UBYTE || pointType == XL_POINT_SBYTE) {
    *out++ = static_cast<BYTE>(value);
  } else {
    const WORD word = static_cast<WORD>(value);
    *out++ = static_cast<BYTE>(word);
    *out++ = static_cast<BYTE>(word >> 8);
  }
}

using PathDataWriter = INT (*)(DeviceRecord*, WORD, const BYTE*, BYTE, LONG);

// Writes one encoded run under its shift and frees the run's buffer. 0 or -1.
INT WriteShiftedRun(DeviceRecord* pdev, const XlPointShift* shift, PathDataWriter write, WORD count,
                    BYTE* data, BYTE pointType, LONG relative) {
  // The shift is in force only around this one run, so the next run starts from the transform the
  // caller had. A failed step skips the ones after it, but the buffer is freed on each path.
  INT result = XL_ApplyPointShift(pdev, shift);
  if (result == 0) {
    result = write(pdev, count, data, pointType, relative);
  }
  if (result == 0) {
    result = XL_UndoPointShift(pdev, shift);
  }
  GlobalFree(data);
  return result;
}

}  // namespace

// Converts 28.4 fixed point to whole units. The shift rounds down, not toward zero: 40 (2.5) gives
// 2 and -8 (-0.5) gives -1. Each element is read before it is overwritten, so both pointers may
// name the same array.
void XL_FixToDevicePoints(POINTL* out, const POINTL* fix, DWORD count) {
  if (out == nullptr || fix == nullptr) {
    return;
  }
  for (DWORD i = 0; i < count; ++i) {
    out[i].x = fix[i].x >> 4;
    out[i].y = fix[i].y >> 4;
  }
}

// Rewrites the points in place and reports in the shift how to map them back. Points that already
// fit are left untouched with a neutral shift, as is an empty or null run.
INT XL_NarrowPoints(DeviceRecord*, DWORD count, POINTL* points, XlPointShift* shift) {
  *shift = NeutralShift();
  if (count == 0 || points == nullptr) {
    return 0;
  }
  LONG minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
  bool fits = true;
  for (DWORD i = 0; i < count; ++i) {
    const POINTL& p = points[i];
    fits = fits && p.x >= kSint16Min && p.x <= kSint16Max && p.y >= kSint16Min && p.y <= kSint16Max;
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  if (fits) {
    return 0;
  }
  // Widths and centres in 64 bits: far-apart 32-bit coordinates overflow.
  const LONGLONG width = static_cast<LONGLONG>(maxX) - minX;
  const LONGLONG height = static_cast<LONGLONG>(maxY) - minY;
  LONGLONG divisor = 1;
  // A span of 65,535 still fits 16 bits undivided. A width of 200,000 gives 200,000 / 65,536 + 1 =
  // 4, so the points land within 25,000 of the centre. Both axes share the larger divisor, which
  // keeps the proportions.
  if (width > 65535 || height > 65535) {
    divisor = std::max(height / 65536 + 1, width / 65536 + 1);
  }
  const LONGLONG centreX = NarrowingCentre(minX, maxX, divisor);
  const LONGLONG centreY = NarrowingCentre(minY, maxY, divisor);
  for (DWORD i = 0; i < count; ++i) {
    points[i].x = static_cast<LONG>((points[i].x - centreX) / divisor);
    points[i].y = static_cast<LONG>((points[i].y - centreY) / divisor);
  }
  shift->originX = static_cast<LONG>(centreX);
  shift->originY = static_cast<LONG>(centreY);
  shift->scaleX = static_cast<FLOAT>(divisor);
  shift->scaleY = static_cast<FLOAT>(divisor);
  return 0;
}

// Origin goes first and scale last, matching XL_ShiftPoint, which subtracts the origin in unscaled
// units and then divides. Neutral parts write no operator.
INT XL_ApplyPointShift(DeviceRecord* pdev, const XlPointShift* shift) {
  if ((shift->originX != 0 || shift->originY != 0) &&
      OriginSteps(pdev, shift->originX, shift->originY) != 0) {
    return -1;
  }
  if (shift->angle != 0 && XL_SetPageRotation(pdev, shift->angle) != 0) {
    return -1;
  }
  if ((shift->scaleX != 1.0f || shift->scaleY != 1.0f) &&
      XL_SetPageScale(pdev, shift->scaleX, shift->scaleY) != 0) {
    return -1;
  }
  return 0;
}

// Takes the steps back in reverse order, because each operator acts on the transform left by the
// ones before it. The origin was moved in unscaled, unrotated units, so it can only be moved back
// once scale and angle are undone.
INT XL_UndoPointShift(DeviceRecord* pdev, const XlPointShift* shift) {
  if ((shift->scaleX != 1.0f || shift->scaleY != 1.0f) &&
      XL_SetPageScale(pdev, 1.0f / shift->scaleX, 1.0f / shift->scaleY) != 0) {
    return -1;
  }
  if (shift->angle != 0 && XL_SetPageRotation(pdev, static_cast<SHORT>(-shift->angle)) != 0) {
    return -1;
  }
  if ((shift->originX != 0 || shift->originY != 0) &&
      OriginSteps(pdev, -static_cast<LONGLONG>(shift->originX), -static_cast<LONGLONG>(shift->originY)) !=
          0) {
    return -1;
  }
  return 0;
}

XlWidePoint XL_ShiftPoint(const XlPointShift* shift, POINTL point) {
  return {ScaleValue(static_cast<LONGLONG>(point.x) - shift->originX, shift->scaleX),
          ScaleValue(static_cast<LONGLONG>(point.y) - shift->originY, shift->scaleY)};
}

// The origin cancels out of a difference between two points, so only the scale applies here.
XlWidePoint XL_ShiftDelta(const XlPointShift* shift, POINTL point, POINTL previous) {
  return {ScaleValue(static_cast<LONGLONG>(point.x) - previous.x, shift->scaleX),
          ScaleValue(static_cast<LONGLONG>(point.y) - previous.y, shift->scaleY)};
}

// Answers the set of point types that hold the value; callers intersect the sets of a whole run.
// 200 fits all but the signed byte, -5 fits the two signed types, and together they leave only the
// signed word. 40,000 beside -5 leaves nothing.
DWORD XL_ClassifyCoordinate(LONGLONG value) {
  DWORD set = 0;
  if (value >= 0 && value <= 255) {
    set |= XL_FITS_UBYTE;
  }
  if (value >= -128 && value <= 127) {
    set |= XL_FITS_SBYTE;
  }
  if (value >= 0 && value <= 65535) {
    set |= XL_FITS_UINT16;
  }
  if (value >= kSint16Min && value <= kSint16Max) {
    set |= XL_FITS_SINT16;
  }
  return set;
}

// Byte types win over word types because they halve the data; within a size the signed type is
// preferred. An empty set gives XL_POINT_NONE and 0 bytes.
BYTE XL_ChoosePointType(DWORD set, DWORD* bytesPerPoint) {
  if (set & (XL_FITS_UBYTE | XL_FITS_SBYTE)) {
    *bytesPerPoint = 2;
    return (set & XL_FITS_SBYTE) ? XL_POINT_SBYTE : XL_POINT_UBYTE;
  }
  if (set & (XL_FITS_UINT16 | XL_FITS_SINT16)) {
    *bytesPerPoint = 4;
    return (set & XL_FITS_SINT16) ? XL_POINT_SINT16 : XL_POINT_UINT16;
  }
  *bytesPerPoint = 0;
  return XL_POINT_NONE;
}

// Encodes the longest prefix of the points that one type can hold. The caller owns the returned
// buffer and frees it with GlobalFree. `accepted` tells the outcomes apart: positive for points
// taken, 0 when the first point fits no type under this shift, -1 for bad input or lack of memory.
BYTE* XL_EncodePoints(DeviceRecord*, DWORD count, const POINTL* points, const XlPointShift* shift,
                      BYTE* pointType, LONG* accepted, POINTL* current, LONG* relative, BOOL bezier) {
  *pointType = XL_POINT_NONE;
  *accepted = 0;
  if (relative != nullptr) {
    *relative = 0;
  }
  if (count != 0 && points == nullptr) {
    *accepted = -1;
    return nullptr;
  }
  const bool relativeCandidate = current != nullptr && relative != nullptr;

  // 1. The longest run that some point type holds.
  DWORD absoluteSet = XL_FITS_ANY;
  // Without a current point the relative set starts empty, and since sets are only ever narrowed,
  // the relative form stays ruled out.
  DWORD relativeSet = relativeCandidate ? XL_FITS_ANY : 0;
  POINTL previous = relativeCandidate ? *current : POINTL{0, 0};
  const DWORD limit = std::min(count, kMaxRunPoints);
  DWORD taken = 0;
  for (; taken < limit; ++taken) {
    const POINTL& p = points[taken];
    const XlWidePoint a = XL_ShiftPoint(shift, p);
    const DWORD nextAbsolute = absoluteSet & XL_ClassifyCoordinate(a.x) & XL_ClassifyCoordinate(a.y);
    DWORD nextRelative = 0;
    if (relativeCandidate) {
      const XlWidePoint d = XL_ShiftDelta(shift, p, previous);
      nextRelative = relativeSet & XL_ClassifyCoordinate(d.x) & XL_ClassifyCoordinate(d.y);
    }
    // The run goes on while either form survives. A form whose set has become empty cannot return,
    // so the form chosen later holds for each point taken.
    if (nextAbsolute == 0 && nextRelative == 0) {
      break;
    }
    absoluteSet = nextAbsolute;
    relativeSet = nextRelative;
    if (AdvancesPrevious(taken, bezier)) {
      previous = p;
    }
  }
  // Not an error: `accepted` stays 0, which asks the caller to move the shift and try again.
  if (taken == 0) {
    return nullptr;
  }

  // 2. Absolute or relative: the shorter form, relative on a tie.
  DWORD absoluteBytes = 0;
  DWORD relativeBytes = 0;
  const BYTE absoluteType = XL_ChoosePointType(absoluteSet, &absoluteBytes);
  const BYTE relativeType =
      relativeCandidate ? XL_ChoosePointType(relativeSet, &relativeBytes) : XL_POINT_NONE;
  bool useRelative = false;
  // From (990, 995), the points (1000, 1000) and (1010, 1005) need 4 bytes each as absolute
  // values, but their differences (10, 5) fit signed bytes, so the relative form takes 2 bytes
  // each.
  if (relativeType != XL_POINT_NONE) {
    useRelative = absoluteType == XL_POINT_NONE || absoluteBytes >= relativeBytes;
  } else if (absoluteType == XL_POINT_NONE) {
    *accepted = -1;
    return nullptr;
  }
  const BYTE type = useRelative ? relativeType : absoluteType;
  const DWORD bytesPerPoint = useRelative ? relativeBytes : absoluteBytes;

  // 3. The point data, advancing the caller's current point as it goes.
  auto* buffer = static_cast<BYTE*>(GlobalAlloc(GPTR, taken * bytesPerPoint));
  if (buffer == nullptr) {
    *accepted = -1;
    return nullptr;
  }
  BYTE* out = buffer;
  // Follows the same advance rule as the measuring pass, so the differences written are the ones
  // that were checked against the type.
  POINTL base = current != nullptr ? *current : POINTL{0, 0};
  for (DWORD i = 0; i < taken; ++i) {
    const POINTL& p = points[i];
    const XlWidePoint v = useRelative ? XL_ShiftDelta(shift, p, base) : XL_ShiftPoint(shift, p);
    PutPointValue(out, type, v.x);
    PutPointValue(out, type, v.y);
    if (AdvancesPrevious(i, bezier)) {
      base = p;
    }
  }
  if (current != nullptr) {
    *current = base;
  }
  *pointType = type;
  *accepted = static_cast<LONG>(taken);
  if (relative != nullptr) {
    *relative = useRelative ? 1 : 0;
  }
  return buffer;
}

// Splits the line into runs and writes each with its own operator. `current` moves to the last
// point of each encoded run, so the next run can be relative to it; a null `current` gives
// absolute runs only.
INT XL_LinePath(DeviceRecord* pdev, DWORD count, const POINTL* points, POINTL* current) {
  if (count != 0 && points == nullptr) {
    return -1;
  }
  XlPointShift shift = NeutralShift();
  DWORD next = 0;
  bool originAtNext = false;
  while (next < count) {
    BYTE type;
    LONG accepted;
    LONG relative = 0;
    BYTE* data = XL_EncodePoints(pdev, count - next, points + next, &shift, &type, &accepted, current,
                                 &relative, FALSE);
    if (accepted < 0) {
      return -1;
    }
    if (accepted == 0) {
      // Nothing fits around the present origin: move it onto the next point,
      // which then fits any point type. Should even that fail, give up.
      if (originAtNext) {
        return -1;
      }
      // The next point becomes (0, 0) under the new origin. The origin is kept for later runs and
      // moves again only when another point fits neither the absolute nor the relative form.
      shift.originX = points[next].x;
      shift.originY = points[next].y;
      originAtNext = true;
      continue;
    }
    if (WriteShiftedRun(pdev, &shift, XL_WriteLinePathData, static_cast<WORD>(accepted), data, type,
                        relative) != 0) {
      return -1;
    }
    next += static_cast<DWORD>(accepted);
    originAtNext = false;
  }
  return 0;
}

// Works like XL_LinePath but writes whole curves of three points. `count` should be a multiple of
// 3: one or two left-over points make the call answer -1 after the complete curves have gone out.
INT XL_BezierPath(DeviceRecord* pdev, DWORD count, const POINTL* points, POINTL* current) {
  if (count != 0 && points == nullptr) {
    return -1;
  }
  XlPointShift shift = NeutralShift();
  DWORD next = 0;
  bool failedOnce = false;
  while (next < count) {
    BYTE type;
    LONG accepted;
    LONG relative = 0;
    BYTE* data = XL_EncodePoints(pdev, count - next, points + next, &shift, &type, &accepted, current,
                                 &relative, TRUE);
    if (accepted < 0) {
      return -1;
    }
    if (accepted < 3) {
      // Fewer than three points end no curve, so the current point has not moved.
      GlobalFree(data);
      if (failedOnce) {
        return -1;
      }
      // Fit the next curve around its own centre and keep that shift for the
      // runs that follow.
      POINTL curve[3];
      const DWORD curvePoints = std::min<DWORD>(3, count - next);
      std::copy(points + next, points + next + curvePoints, curve);
      // Only the shift is wanted here. The narrowed copy is dropped, and the caller's points are
      // encoded again through the new shift.
      XL_NarrowPoints(pdev, curvePoints, curve, &shift);
      failedOnce = true;
      continue;
    }
    // With 7 points accepted, 6 are written and the seventh is encoded again at the head of the
    // next run. The current point already matches, since it advances only at the end of a curve.
    const DWORD whole = static_cast<DWORD>(accepted) - static_cast<DWORD>(accepted) % 3;
    if (WriteShiftedRun(pdev, &shift, XL_WriteBezierPathData, static_cast<WORD>(whole), data, type,
                        relative) != 0) {
      return -1;
    }
    next += whole;
    failedOnce = false;
  }
  return 0;
}

INT XL_SetPageOriginSteps(DeviceRecord* pdev, LONG dx, LONG dy) {
  return OriginSteps(pdev, dx, dy);
}

// Finds the length by iteration, without a square root or squares of the inputs that could
// overflow. For 3 and 4, p goes from 4 to about 4.986 and then to about 5.000; q shrinks toward 0.
FLOAT XL_Hypot(FLOAT a, FLOAT b) {
  FLOAT p = std::max(std::fabs(a), std::fabs(b));
  FLOAT q = std::min(std::fabs(a), std::fabs(b));
  // Both inputs are zero here; going on would divide 0 by 0.
  if (p == 0.0f) {
    return 0.0f;
  }
  for (int round = 0; round < 3; ++round) {
    const FLOAT ratio = q / p;
    const FLOAT r = ratio * ratio;
    const FLOAT s = r / (4.0f + r);
    p = p + 2.0f * s * p;
    q = s * q;
  }
  return p;
}

// Splits the matrix (m11, m12, m21, m22, dx, dy) into an origin, two positive scales and a
// quarter-turn angle, the parts the page operators can express. It does not consult or update the
// cached matrix; XL_SetPageCtm does that.
INT XL_WritePageCtm(DeviceRecord* pdev, const FLOAT* matrix) {
  if (pdev == nullptr || matrix == nullptr) {
    return -1;
  }
  const FLOAT m11 = matrix[0], m12 = matrix[1], m21 = matrix[2], m22 = matrix[3];
  FLOAT scaleX;
  FLOAT scaleY;
  SHORT angle = 0;
  const CHAR* comment = nullptr;
  if (m12 == 0.0f && m21 == 0.0f) {
    scaleX = std::fabs(m11);
    scaleY = std::fabs(m22);
    if (m11 > 0.0f && m22 > 0.0f) {
      angle = 0;
    } else if (m11 < 0.0f && m22 < 0.0f) {
      angle = 180;
    } else {
      comment = "MIRROR!!!";
    }
  } else if (m11 == 0.0f && m22 == 0.0f) {
    scaleX = std::fabs(m12);
    scaleY = std::fabs(m21);
    // For m12 = -2 and m21 = 3 the scales are 2 and 3 and the angle is 90. Equal signs mean a
    // reflection, which positive scales and a rotation cannot express, so a comment in the output
    // marks it.
    if (m12 < 0.0f && m21 > 0.0f) {
      angle = 90;
    } else if (m12 > 0.0f && m21 < 0.0f) {
      angle = 270;
    } else {
      comment = "MIRROR!!!";
      angle = 90;
    }
  } else {
    // A general matrix keeps its scales; its rotation is lost.
    scaleX = XL_Hypot(m11, m12);
    scaleY = XL_Hypot(m21, m22);
    comment = "CTM!!!";
  }
  SHORT baseAngle = 0;
  switch (pdev->jobState.pageRotationCode) {
    case 2:
      baseAngle = 180;
      break;
    case 3:
      baseAngle = 90;
      break;
    case 4:
      baseAngle = 270;
      break;
    default:
      break;
  }
  if (comment != nullptr && XL_Comment(pdev, comment) != 0) {
    return -1;
  }
  if (XL_SetPageRotation(pdev, baseAngle) != 0 || XL_SetPageDefaultCtm(pdev) != 0 ||
      XL_SetPageOriginSteps(pdev, TruncateToLong(matrix[4]), TruncateToLong(matrix[5])) != 0 ||
      XL_SetPageScale(pdev, scaleX, scaleY) != 0 || XL_SetPageRotation(pdev, angle) != 0) {
    return -1;
  }
  return 0;
}

// Null means either that the transform is disabled or that an allocation failed. The context keeps
// `pdev` without owning it, so the device record has to outlive it.
XlPageTransform* XL_CreatePageTransform(DeviceRecord* pdev, INT enable) {
  if (pdev == nullptr || enable == 0) {
    return nullptr;
  }
  auto* context = static_cast<XlPageTransform*>(GlobalAlloc(GPTR, sizeof(XlPageTransform)));
  if (context == nullptr) {
    return nullptr;
  }
  auto* ctm = static_cast<XlPageCtm*>(GlobalAlloc(GPTR, sizeof(XlPageCtm)));
  if (ctm == nullptr) {
    GlobalFree(context);
    return nullptr;
  }
  // The allocation is zero-filled, so the cache starts out holding an all-zero matrix, and the
  // first matrix that differs from it is written.
  ctm->valid = 1;
  context->owner = pdev;
  context->mode = 1;
  context->resetPerCell = 1;
  context->ctm = ctm;
  context->channel = pdev->outputChannel;
  return context;
}

INT XL_FreePageTransform(XlPageTransform* context) {
  if (context != nullptr) {
    // The matrix goes first because its pointer is read from the context.
    GlobalFree(context->ctm);
    GlobalFree(context);
  }
  return 0;
}

INT XL_SetPageTransformMode(XlPageTransform* context, LONG mode, LONG resetPerCell) {
  if (context == nullptr) {
    return -1;
  }
  context->mode = mode;
  context->resetPerCell = resetPerCell;
  return 0;
}

LONG XL_EnablePageCtmCache(XlPageTransform* context, LONG flag) {
  if (context == nullptr) {
    return 0;
  }
  // Returns the old flag so that a caller can switch the cache off for a while and then restore
  // it. The stored matrix is kept either way.
  const LONG previous = context->ctm->valid;
  context->ctm->valid = flag;
  return previous;
}

INT XL_SetPageCtm(XlPageTransform* context, const FLOAT* matrix) {
  if (context == nullptr || matrix == nullptr) {
    return -1;
  }
  XlPageCtm* ctm = context->ctm;
  // Compares bits, not numbers: 0.0 and -0.0 count as different and cause another write. With the
  // flag off, the matrix is written each time.
  if (ctm->valid && std::memcmp(ctm->m, matrix, sizeof ctm->m) == 0) {
    return 0;
  }
  if (XL_WritePageCtm(context->owner, matrix) != 0) {
    return -1;
  }
  // Stored only after the write succeeded, so a matrix that failed to go out is not taken as the
  // printer's.
  std::memcpy(ctm->m, matrix, sizeof ctm->m);
  return 0;
}

INT XL_RecordPageCtm(XlPageTransform* context, const FLOAT* matrix) {
  if (context == nullptr || matrix == nullptr) {
    return -1;
  }
  // Writes nothing to the printer. Use it when the printer already holds this matrix; an
  // XL_SetPageCtm with the same values is then skipped while the cache is on.
  std::memcpy(context->ctm->m, matrix, sizeof context->ctm->m);
  return 0;
}

INT XL_GetPageCtm(XlPageTransform* context, FLOAT* matrix) {
  if (context == nullptr || matrix == nullptr) {
    return -1;
  }
  // Answers the stored copy, which is all zeros until a matrix has been set or recorded.
  std::memcpy(matrix, context->ctm->m, sizeof context->ctm->m);
  return 0;
}

INT XL_ApplyPendingClipReset(XlPageTransform* context) {
  if (context == nullptr) {
    return -1;
  }
  return XL_SetClipToPagePending(context->owner);
}
