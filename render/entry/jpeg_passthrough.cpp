// Escape 4210: JPEG data passed straight into the PCL XL stream, one image
// in one or several parts. The block is the application's: every offset and
// length in it is checked against the bytes handed over before one is read.
#include <windows.h>
#include <winddi.h>

#include <algorithm>

#include "device_record.h"
#include "entry/feature_escapes.h"
#include "job/job_sequence.h"
#include "le_bytes.h"
#include "output/page_recording.h"
#include "pclxl/xl_operators.h"
#include "raster/image_queue.h"
#include "vector/clip_cache.h"

namespace {

// The block: a head of 40 bytes, the parts found by their offsets.
enum : DWORD {
  kJpegSizeAt = 0,
  kJpegDescriptorAt = 8,
  kJpegTotalAt = 12,
  kJpegOffsetAt = 16,
  kJpegLengthAt = 20,
  kJpegImageAt = 24,
  kJpegRotationAt = 26,
  kJpegClipAt = 36,
  kJpegHeadSize = 40,
};
// The image descriptor: destination x, y, width, height; source x, y; source
// width, height; offsets of the data and of the bitmap header; the ROP.
enum : DWORD {
  kJpegDescDestAt = 0,
  kJpegDescSourceAt = 8,
  kJpegDescSourceSizeAt = 12,
  kJpegDescDataAt = 16,
  kJpegDescHeaderAt = 20,
  kJpegDescRopAt = 24,
  kJpegDescSize = 28,
};
constexpr DWORD kJpegBitmapHeaderSize = 40;
constexpr DWORD kJpegBitmapWidthAt = 4;
constexpr DWORD kJpegBitmapHeightAt = 8;
constexpr DWORD kJpegBitmapCompressionAt = 16;
constexpr DWORD kJpegClipSize = 8;
constexpr DWORD kJpegBiJpeg = 4;
constexpr DWORD kJpegSourceCopy = 0xCC0020;
constexpr BYTE kJpegRop3 = 0xCC;
constexpr WORD kJpegLastNumber = 0x3FFF;
constexpr BYTE kJpegColorSpaceGray = 1;
constexpr BYTE kJpegColorSpaceSrgb = 6;
constexpr BYTE kJpegFillEvenOdd = 1;
constexpr BYTE kJpegDirectPixel = 0;
constexpr BYTE kJpeg8Bit = 2;
constexpr BYTE kJpegCompression = 2;
constexpr WORD kJpegPadMultiple = 3;
// What an image may announce beyond its pixels: room for the tables, colour
// profiles and other application markers ahead of a small image's data.
constexpr ULONGLONG kJpegMarkerRoom = 1u << 20;
// The most any image may announce, whatever its size.
constexpr ULONGLONG kJpegLargestImage = 256u << 20;
// Components assumed when the first part shows no frame header.
constexpr ULONGLONG kJpegMostComponents = 4;

// One part as the block describes it.
struct JpegPart {
  SHORT dest[4];  // x, y, width, height
  SHORT sourceX, sourceY;
  WORD sourceWidth, sourceHeight;
  const BYTE* data;
  DWORD length;
  DWORD offset;
  DWORD total;
  WORD image;
  SHORT rotation;
  bool hasClip;
  SHORT clip[4];  // left, top, width, height
  DWORD rop;
  LONG headerWidth, headerHeight;
  DWORD compression;
};

// Whether `length` bytes at `offset` (not 0: absent) lie within `limit`.
bool JpegWithin(DWORD offset, ULONGLONG length, DWORD limit) {
  return offset != 0 && offset <= limit && length <= static_cast<ULONGLONG>(limit - offset);
}

// Reads the block's head, descriptor, bitmap header and clip within the
// bytes handed over (and within a non-zero size field). false when any of
// them does not lie inside.
bool JpegReadPart(ULONG cjIn, const BYTE* in, JpegPart* part) {
  if (in == nullptr || cjIn < kJpegHeadSize) return false;
  const DWORD sizeField = LE_ReadDword(in + kJpegSizeAt);
  const DWORD limit = sizeField != 0 ? std::min<DWORD>(sizeField, cjIn) : cjIn;
  if (limit < kJpegHeadSize) return false;
  const DWORD descriptor = LE_ReadDword(in + kJpegDescriptorAt);
  if (!JpegWithin(descriptor, kJpegDescSize, limit)) return false;
  const BYTE* desc = in + descriptor;
  for (int i = 0; i < 4; ++i) part->dest[i] = static_cast<SHORT>(LE_ReadWord(desc + kJpegDescDestAt + 2 * i));
  part->sourceX = static_cast<SHORT>(LE_ReadWord(desc + kJpegDescSourceAt));
  part->sourceY = static_cast<SHORT>(LE_ReadWord(desc + kJpegDescSourceAt + 2));
  part->sourceWidth = LE_ReadWord(desc + kJpegDescSourceSizeAt);
  part->sourceHeight = LE_ReadWord(desc + kJpegDescSourceSizeAt + 2);
  part->rop = LE_ReadDword(desc + kJpegDescRopAt);
  const DWORD header = LE_ReadDword(desc + kJpegDescHeaderAt);
  if (!JpegWithin(header, kJpegBitmapHeaderSize, limit)) return false;
  part->headerWidth = static_cast<LONG>(LE_ReadDword(in + header + kJpegBitmapWidthAt));
  part->headerHeight = static_cast<LONG>(LE_ReadDword(in + header + kJpegBitmapHeightAt));
  part->compression = LE_ReadDword(in + header + kJpegBitmapCompressionAt);
  part->total = LE_ReadDword(in + kJpegTotalAt);
  part->offset = LE_ReadDword(in + kJpegOffsetAt);
  part->length = LE_ReadDword(in + kJpegLengthAt);
  part->image = LE_ReadWord(in + kJpegImageAt);
  part->rotation = static_cast<SHORT>(LE_ReadWord(in + kJpegRotationAt));
  const DWORD data = LE_ReadDword(desc + kJpegDescDataAt);
  if (!JpegWithin(data, part->length, limit)) return false;
  part->data = in + data;
  const DWORD clip = LE_ReadDword(in + kJpegClipAt);
  part->hasClip = clip != 0;
  if (part->hasClip) {
    if (!JpegWithin(clip, kJpegClipSize, limit)) return false;
    for (int i = 0; i < 4; ++i) part->clip[i] = static_cast<SHORT>(LE_ReadWord(in + clip + 2 * i));
  }
  return true;
}

bool JpegRotationKnown(SHORT rotation) {
  return rotation == 0 || rotation == 90 || rotation == 180 || rotation == 270;
}

// Whether the total a first part announces is one its image can have: at
// most its pixels uncompressed (width x height x components) plus the marker
// room, and at most the driver's limit. An image dropped before its end is
// filled with zeros up to its announced total, so a larger announcement is
// refused before anything of it is written.
bool JpegTotalBelievable(const JpegPart& part) {
  INT components = 0;
  ULONGLONG perPixel = kJpegMostComponents;
  if (FEAT_ScanJpegComponents(part.data, part.length, &components) == 0 && components > 0 &&
      static_cast<ULONGLONG>(components) <= kJpegMostComponents)
    perPixel = static_cast<ULONGLONG>(components);
  const ULONGLONG pixels = static_cast<ULONGLONG>(part.sourceWidth) * part.sourceHeight * perPixel;
  return part.total <= std::min(pixels + kJpegMarkerRoom, kJpegLargestImage);
}

// Takes the part into the sequence of its image: -4 when it does not fit
// (an open image is then dropped), else 0 with `first` and `complete` set.
INT JpegSequence(DeviceRecord* pdev, const JpegPart& part, bool* first, bool* complete) {
  FeatureRecord& features = pdev->features;
  *first = features.receivingImage == 0;
  if (*first) {
    if (part.offset != 0 || part.image != 0) return -4;
    features.lastImage = features.lastImage >= kJpegLastNumber ? 1 : static_cast<WORD>(features.lastImage + 1);
    features.receivingImage = features.lastImage;
    features.imageLength = part.total;
    features.imageReceived = 0;
    features.imageRotation = JpegRotationKnown(part.rotation) ? part.rotation : 0;
  } else if (part.image != features.receivingImage || part.offset != features.imageReceived) {
    FEAT_CloseOpenImage(pdev);
    return -4;
  }
  const ULONGLONG after = static_cast<ULONGLONG>(features.imageReceived) + part.length;
  if (after > features.imageLength) {
    // Nothing of a first part was written yet: the image is simply forgotten.
    if (*first) {
      features.receivingImage = 0;
    } else {
      FEAT_CloseOpenImage(pdev);
    }
    return -4;
  }
  *complete = after == features.imageLength;
  return 0;
}

// The operators that open the image, before its first part.
INT JpegBeginImage(DeviceRecord* pdev, const JpegPart& part, INT* answer) {
  const LONG x = part.dest[0], y = part.dest[1], w = part.dest[2], h = part.dest[3];
  POINTL position{x, y};
  switch (part.rotation) {
    case 90: position = POINTL{y, -x - w}; break;
    case 180: position = POINTL{-x - w, -y - h}; break;
    case 270: position = POINTL{-y - h, x}; break;
    default: break;
  }
  INT components = 0;
  const bool scanned = FEAT_ScanJpegComponents(part.data, part.length, &components) == 0;
  if (scanned && components > 1 && RJOB_IsPageColorDecided(pdev) == 0) RJOB_MarkPageColor(pdev);
  if (!scanned) *answer = -1;
  else if (!JpegRotationKnown(part.rotation)) *answer = -5;
  INT failed = 0;
  CLIPOBJ clip{};
  if (part.hasClip) {
    clip.iDComplexity = DC_RECT;
    clip.rclBounds = RECTL{part.clip[0], part.clip[1], part.clip[0] + part.clip[2], part.clip[1] + part.clip[3]};
  }
  if (PATH_ApplyClip(pdev, part.hasClip ? &clip : nullptr, nullptr) == 0) failed = -1;
  failed |= XL_SetFillMode(pdev, kJpegFillEvenOdd);
  failed |= XL_SetPatternTxMode(pdev, 0);
  failed |= XL_SetSourceTxMode(pdev, 0);
  failed |= XL_SetRop(pdev, kJpegRop3);
  failed |= XL_SetColorSpace(pdev, scanned && components == 1 ? kJpegColorSpaceGray : kJpegColorSpaceSrgb);
  const SHORT rotation = pdev->features.imageRotation;
  if (rotation != 0) failed |= XL_SetPageRotation(pdev, static_cast<SHORT>(360 - rotation));
  failed |= XL_SetCursor(pdev, position);
  failed |= XL_BeginImage(pdev, kJpegDirectPixel, kJpeg8Bit, part.sourceWidth, part.sourceHeight,
                          static_cast<WORD>(w), static_cast<WORD>(h));
  failed |= XL_ReadImage(pdev, 0, part.sourceHeight, kJpegCompression, kJpegPadMultiple, part.total);
  return failed != 0 ? -1 : 0;
}

// The operators that close the image after its last byte.
INT JpegEndImage(DeviceRecord* pdev) {
  FeatureRecord& features = pdev->features;
  features.receivingImage = 0;
  INT failed = XL_EndImage(pdev);
  if (features.imageRotation != 0) failed |= XL_SetPageRotation(pdev, features.imageRotation);
  return failed != 0 ? -1 : 0;
}

// Writes one part: 0, -5 (written, but the rotation is not one of the four)
// or -1 (a write failed or the marker scan did).
INT JpegEmbed(DeviceRecord* pdev, const JpegPart& part, bool first, bool complete) {
  INT answer = 0;
  INT failed = RAS_FlushImageQueue(pdev, 1);
  if (first) failed |= JpegBeginImage(pdev, part, &answer);
  // A part goes out whole, however long: the image's length is announced.
  failed |= XL_WriteImageData(pdev, part.length, part.data);
  pdev->features.imageReceived += part.length;
  if (complete) failed |= JpegEndImage(pdev);
  return failed != 0 ? -1 : answer;
}

// Whether the job prints in black and white and the image's first part is
// not a one-component (grey) JPEG. The printer decodes the bytes as they
// are, so a colour image passed through would put colour on a page the job
// calls monochrome; declined, the application draws it as a bitmap, which
// is greyed like every other image of such a job.
bool JpegColourInMonochrome(const DeviceRecord* pdev, const JpegPart& part) {
  if (pdev->jobSettings.colorMode != RJOB_PAGE_COLOR_MONO) return false;
  INT components = 0;
  return FEAT_ScanJpegComponents(part.data, part.length, &components) != 0 || components != 1;
}

bool JpegStartOfFrame(BYTE marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

INT FEAT_ScanJpegComponents(const BYTE* data, size_t length, INT* components) {
  constexpr size_t kScanComponentsAt = 9;  // from the 0xFF of the frame marker
  *components = 0;
  if (data == nullptr) return -1;
  size_t i = 0;
  while (i + 1 < length) {
    if (data[i] != 0xFF || data[i + 1] == 0x00) {
      ++i;
      continue;
    }
    const BYTE marker = data[i + 1];
    if (marker == 0xFF) {  // a fill byte before the marker
      ++i;
    } else if (marker == 0xD8) {
      if (i != 0) return 0;
      i += 2;
    } else if (marker >= 0xD0 && marker <= 0xD7) {
      i += 2;
    } else if (JpegStartOfFrame(marker)) {
      if (i + kScanComponentsAt >= length) return -1;
      *components = data[i + kScanComponentsAt];
      return 0;
    } else if (marker == 0xD9) {
      return 0;
    } else {
      if (i + 3 >= length) return -1;
      i += 2 + ((static_cast<size_t>(data[i + 2]) << 8) | data[i + 3]);
    }
  }
  return -1;
}

INT FEAT_CloseOpenImage(DeviceRecord* pdev) {
  if (pdev == nullptr || pdev->features.receivingImage == 0) return 0;
  FeatureRecord& features = pdev->features;
  static const BYTE kJpegZeros[4096] = {};
  INT failed = 0;
  while (features.imageReceived < features.imageLength && failed == 0) {
    const DWORD chunk = std::min<DWORD>(features.imageLength - features.imageReceived, sizeof kJpegZeros);
    failed |= XL_WriteImageData(pdev, chunk, kJpegZeros);
    features.imageReceived += chunk;
  }
  failed |= JpegEndImage(pdev);
  return failed != 0 ? -1 : 0;
}

INT FEAT_PassJpeg(DeviceRecord* pdev, ULONG cjIn, const void* pvIn) {
  if (!FEAT_IsEnabled(pdev) || FEAT_LookupFeature(pdev, FEAT_JPEG, nullptr) != 0) return 0;
  JpegPart part{};
  if (!JpegReadPart(cjIn, static_cast<const BYTE*>(pvIn), &part)) return -4;
  if (part.rop != kJpegSourceCopy) return 0;
  if (RJOB_EnsurePageStarted(pdev) != 0) return -1;
  // Decided once the page has begun: the job's colour mode is final then.
  if (pdev->features.receivingImage == 0 && JpegColourInMonochrome(pdev, part)) return 0;
  if (part.sourceX != 0 || part.sourceY != 0 || part.headerWidth != part.sourceWidth ||
      part.headerHeight != part.sourceHeight)
    return -5;
  if (part.compression != kJpegBiJpeg) return -1;
  if (pdev->features.receivingImage == 0 && !JpegTotalBelievable(part)) return -4;
  bool first = false;
  bool complete = false;
  if (JpegSequence(pdev, part, &first, &complete) != 0) return -4;
  const WORD number = pdev->features.lastImage;
  const INT embedded = JpegEmbed(pdev, part, first, complete);
  if (embedded != 0) return embedded;
  if (RJOB_IsPageColorDecided(pdev) == 0) RJOB_MarkPageColor(pdev);
  CLR_DisableColorCollector(&pdev->jobState.colorCollector);
  return number;
}
