// Graphics-state cache: marking it unknown and carrying it across a device
// reset.
#include "pclxl/xl_state_cache.h"

#include <cstring>

#include "device_record.h"
#include "pclxl/xl_page_transform.h"

namespace {

// The gray level and pattern bytes keep their old contents; the unknown kind is what voids them,
// since each counts only under its own kind.
void MarkSourceUnknown(XlSourceCache& source) {
  source.kind = XL_SOURCE_UNKNOWN;
  source.patternColorSpace = 255;
  source.patternPaletteLength = 0;
  source.rgb[0] = source.rgb[1] = source.rgb[2] = 0;
}

}  // namespace

void XL_ResetFontState(DeviceRecord* pdev) {
  if (pdev == nullptr) {
    return;
  }
  XlGraphicsStateCache& cache = pdev->xlState;
  // The values stored below, such as scale 1.0 and angle 0, are ordinary ones that a setter may be
  // asked for. Comparing would then suppress the write, so this flag has to force it.
  cache.fontStateForced = 1;
  cache.charScaleX = 1.0f;
  cache.charScaleY = 1.0f;
  std::strcpy(cache.fontName, "No Font");
  cache.charAngle = 0;
  cache.charShearX = 0.0f;
  cache.charShearY = 0.0f;
  cache.charBoldValue = 0.0f;
  cache.charSubMode = 0;
  cache.writingMode = 0;
  cache.charSize = 0.0f;
  cache.symbolSet = 0;
}

void XL_MarkStateUnknown(DeviceRecord* pdev) {
  if (pdev == nullptr) {
    return;
  }
  XlGraphicsStateCache& cache = pdev->xlState;
  cache.colorSpace = 255;
  cache.paletteLength = 0;
  MarkSourceUnknown(cache.brush);
  MarkSourceUnknown(cache.pen);
  cache.clipState = XL_CLIP_UNKNOWN;
  cache.clipMode = 255;
  cache.clipRegion = 255;
  cache.fillMode = 255;
  // The signed fields use -1, which no byte-sized ROP or non-negative width can equal. The clip
  // rectangle and dash entries stay as they are, because clipState and dashCount already mark them
  // unknown.
  cache.miterLimit = -1;
  cache.realMiterLimit = -1.0f;
  cache.lineCap = 255;
  cache.lineJoin = 255;
  cache.dashCount = -1;
  cache.penWidth = -1;
  cache.patternTxMode = 255;
  cache.sourceTxMode = 255;
  cache.rop3 = -1;
  XL_ResetFontState(pdev);
}

void XL_ResetGraphicsState(XlPageTransform* context) {
  if (context != nullptr) {
    XL_MarkStateUnknown(context->owner);
  }
}

INT XL_RestartPageTransform(XlPageTransform* context) {
  if (context == nullptr) {
    return -1;
  }
  XL_MarkStateUnknown(context->owner);
  // Only the six floats are cleared, not the valid flag: any matrix with a nonzero element then
  // differs from the cache and is written.
  std::memset(context->ctm->m, 0, sizeof context->ctm->m);
  return 0;
}

INT XL_MoveStateToNewPdev(DeviceRecord* oldPdev, DeviceRecord* newPdev) {
  if (oldPdev == nullptr || newPdev == nullptr) {
    return 0;
  }
  // Before the document starts there is nothing to carry over, so this counts as success and
  // leaves newPdev untouched.
  if (!(oldPdev->documentFlags & PDEV_DOC_STARTED)) {
    return 1;
  }
  XlPageTransform* context = oldPdev->pageTransform;
  if (context == nullptr) {
    return 0;
  }
  newPdev->downloadedFonts = oldPdev->downloadedFonts;
  newPdev->xlState = oldPdev->xlState;
  newPdev->pageTransform = context;
  // Functions that reach the record through the context, such as XL_ResetGraphicsState, act on the
  // new record from here on.
  context->owner = newPdev;
  return 1;
}
