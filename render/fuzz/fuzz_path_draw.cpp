// The three path bodies under libFuzzer: random batches (flags, counts,
// curves), path flags, clips, brushes (solid, hatches, patterns of formats
// 1-6 up to 148 x 148), line attributes (widths, joins, caps, styles),
// transforms, mixes, fill options and overlay modes. Every stream written
// must decode, and every engine object fetched must be given back.
#include <windows.h>
#include <winddi.h>

#include <platform/testing.h>
#include <platform/testing_engine.h>
#include <platform/testing_xlate.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "color/color_object.h"
#include "device_record.h"
#include "fuzz_linked_dm.h"
#include "settings/event_settings_block.h"
#include "fuzz_stream_file.h"
#include "output/output_channel.h"
#include "pclxl/xl_page_transform.h"
#include "pclxl/xl_state_cache.h"
#include "pclxl_decoder.h"
#include "raster/image_queue.h"
#include "vector/brushes.h"
#include "vector/clip_cache.h"
#include "vector/paths.h"

namespace {

namespace pt = platform::testing;

constexpr const WCHAR* kPathFuzzStream = TEXT("C:\\Windows\\Temp\\fuzz_paths.bin");
constexpr ULONG kPathFuzzFormats[6] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP};

// Takes bytes from the input, zeros once it is used up.
class PathFuzzBytes {
 public:
  // Keeps the caller's pointer and copies nothing, so the input bytes must outlive the reader.
  PathFuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // Reading past the end gives 0 instead of failing, so the builders below need no length checks.
  // Every loop they run is bounded by a count taken from a byte, so an input that is used up still
  // ends: FuzzBatches, for one, then gives a single batch with no flags and no points.
  BYTE Next() { return at_ < size_ ? data_[at_++] : 0; }
  WORD Next16() { return static_cast<WORD>(Next() | Next() << 8); }
  bool Left() const { return at_ < size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The engine objects of one input, deleted with it.
struct PathFuzzObjects {
  std::vector<PATHOBJ*> paths;
  std::vector<CLIPOBJ*> clips;
  std::vector<BRUSHOBJ*> brushes;
  std::vector<HBITMAP> bitmaps;
  std::vector<XLATEOBJ*> xlates;
  std::vector<XFORMOBJ*> xforms;
  // Brushes go before the bitmaps and translations that their specs name, so no brush is left
  // holding a deleted pattern.
  ~PathFuzzObjects() {
    for (PATHOBJ* p : paths) EngDeletePath(p);
    for (CLIPOBJ* c : clips) EngDeleteClip(c);
    for (BRUSHOBJ* b : brushes) pt::DeleteBrush(b);
    for (HBITMAP b : bitmaps) EngDeleteSurface(reinterpret_cast<HSURF>(b));
    for (XLATEOBJ* x : xlates) pt::DeleteXlate(x);
    for (XFORMOBJ* x : xforms) pt::DeleteXform(x);
  }
};

// A FIX coordinate mostly on the page, now and then far outside it.
FIX FuzzCoordinate(PathFuzzBytes& in) {
  // FIX counts sixteenths of a pixel. With the top bit clear the value is 0 to 32767, up to just
  // under 2048 pixels. With it set, the signed value is scaled by 4096 and the low four bits are
  // added again as a fraction: 0x8001 gives -32768 * 4096 + 1 = -134217727, over eight million
  // pixels to the negative side. Far coordinates are thus negative ones.
  const WORD raw = in.Next16();
  if ((raw & 0x8000) != 0) return static_cast<FIX>(static_cast<SHORT>(raw)) * 4096 + (raw & 0xF);
  return static_cast<FIX>(raw & 0x7FFF);
}

std::vector<pt::PathBatch> FuzzBatches(PathFuzzBytes& in) {
  // One to four batches of 0 to 13 points each. The flags are drawn apart from the count, so a
  // batch marked as curves may hold a number of points that is not a multiple of three, and start
  // or end flags may fall on any batch.
  std::vector<pt::PathBatch> batches(in.Next() % 4 + 1);
  for (pt::PathBatch& batch : batches) {
    batch.flags = in.Next() & PD_ALL;
    const BYTE count = in.Next() % 14;
    for (BYTE i = 0; i < count; ++i) {
      const FIX x = FuzzCoordinate(in);
      batch.points.push_back(POINTFIX{x, FuzzCoordinate(in)});
    }
  }
  return batches;
}

CLIPOBJ* FuzzClip(PathFuzzBytes& in) {
  const BYTE kind = in.Next() % 5;
  // The four sides are read even when the answer is a null clip. They are independent, so the
  // rectangle may be empty or inverted: bytes 200, 0, 10, 50 give left 800 but right 80.
  const RECTL rect{in.Next() * 4, in.Next() * 4, in.Next() * 8, in.Next() * 8};
  switch (kind) {
    case 0: return nullptr;
    case 1: return pt::BuildTrivialClip(rect);
    case 2: return pt::BuildRectClip(rect);
    case 3: return pt::BuildComplexClip({rect, RECTL{rect.left + 3, rect.top + 5, rect.right + 40, rect.bottom + 9}});
    default: return pt::BuildPathClip(FuzzBatches(in), {rect});
  }
}

XLATEOBJ* FuzzTranslation(ULONG format, PathFuzzBytes& in) {
  if (format == BMF_16BPP || format == BMF_32BPP) {
    // The byte is repeated in all three colour channels and applied by exclusive or: 0x0F makes
    // the mask 0x0F0F0F, which turns 0x123456 into 0x1D3B59. The lambda holds the mask by value
    // because it is called after this function has returned.
    const ULONG mask = in.Next() * 0x010101u;
    return pt::BuildFunctionXlate([mask](ULONG color) { return (color ^ mask) & 0xFFFFFF; });
  }
  if (format == BMF_24BPP) return in.Next() & 1 ? pt::BuildTrivialXlate() : nullptr;
  // One to twenty entries whatever the format, so a table may be shorter than the 16 or 256
  // colours that a 4 or 8 bit pattern can index.
  const ULONG entries = in.Next() % 20 + 1;
  std::vector<ULONG> indices(entries);
  std::vector<ULONG> colors(entries);
  for (ULONG i = 0; i < entries; ++i) {
    indices[i] = i;
    colors[i] = in.Next() * 0x010203u;
  }
  return pt::BuildTableXlate(indices, colors);
}

// The first byte modulo 4 picks no brush, a solid one, a hatch or a pattern. Bitmaps, translations
// and brushes are handed to `objects` as they are made, so the caller deletes nothing itself. The
// spec keeps `target`, which therefore has to outlive the brush.
BRUSHOBJ* FuzzBrush(PathFuzzBytes& in, PathFuzzObjects& objects, SURFOBJ* target) {
  const BYTE kind = in.Next();
  if (kind % 4 == 0) return nullptr;
  pt::BrushSpec spec;
  if (kind % 4 == 1) {
    spec.solidColor = in.Next() * 0x010305u;
    spec.rgb = spec.solidColor;
  } else {
    const bool hatch = kind % 4 == 2;
    const ULONG format = hatch ? BMF_1BPP : kPathFuzzFormats[in.Next() % 6];
    // Mostly small patterns; the largest the realizer meets now and then.
    const LONG side = (kind & 0x80) != 0 ? 148 : in.Next() % 20 + 1;
    const LONG height = (kind & 0x80) != 0 ? 148 : in.Next() % 20 + 1;
    HBITMAP bitmap = EngCreateBitmap(SIZEL{side, height}, 0, format, BMF_TOPDOWN, nullptr);
    if (bitmap == nullptr) return nullptr;
    objects.bitmaps.push_back(bitmap);
    SURFOBJ* surface = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    // The stride is taken without its sign to count the bytes of a row, while the row address uses
    // the signed lDelta, so the fill holds for either direction. Padding bytes at the row ends are
    // filled too.
    const LONG stride = surface->lDelta < 0 ? -surface->lDelta : surface->lDelta;
    for (LONG y = 0; y < height; ++y) {
      BYTE* row = static_cast<BYTE*>(surface->pvScan0) + static_cast<std::ptrdiff_t>(y) * surface->lDelta;
      for (LONG i = 0; i < stride; ++i) row[i] = in.Next();
    }
    EngUnlockSurface(surface);
    spec.pattern = bitmap;
    spec.xlate = FuzzTranslation(format, in);
    if (spec.xlate != nullptr) objects.xlates.push_back(spec.xlate);
    spec.hatch = hatch ? in.Next() % 6 : RAS_FIRST_PATTERN_INDEX;
    spec.target = target;
    // The driver's own realizer is plugged in here, so pattern and hatch brushes go through the
    // real realization code when they are drawn with.
    spec.realize = RAS_RealizeBrush;
  }
  BRUSHOBJ* brush = pt::BuildBrush(spec);
  objects.brushes.push_back(brush);
  return brush;
}

FLOAT FuzzFloat(PathFuzzBytes& in) {
  const BYTE b = in.Next();
  // Most bytes are signed quarters: 0x04 is 1.0, 0x80 is -32.0. 0xFF instead takes four more bytes
  // as raw float bits, which is how NaN, infinities and huge or denormal values get in.
  if (b == 0xFF) {
    DWORD bits = in.Next16() | static_cast<DWORD>(in.Next16()) << 16;
    FLOAT f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  return static_cast<FLOAT>(static_cast<signed char>(b)) / 4.0f;
}

XFORMOBJ* FuzzTransform(PathFuzzBytes& in, PathFuzzObjects& objects) {
  // 0 is no transform, 1 the identity, 2 a scaling and 3 adds shear and a horizontal shift. The
  // factors may be zero or NaN, so the matrix need not be invertible.
  const BYTE kind = in.Next() % 4;
  if (kind == 0) return nullptr;
  XFORML m{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  if (kind >= 2) {
    m.eM11 = FuzzFloat(in);
    m.eM22 = FuzzFloat(in);
  }
  if (kind == 3) {
    m.eM12 = FuzzFloat(in);
    m.eM21 = FuzzFloat(in);
    m.eDx = FuzzFloat(in);
  }
  XFORMOBJ* xform = pt::BuildXform(m);
  objects.xforms.push_back(xform);
  return xform;
}

// A settings buffer of a colour job, written once through the linked data
// manager; every input's record starts from a copy.
const std::vector<BYTE>& PathFuzzSettings() {
  static const std::vector<BYTE> settings = [] {
    FUZZ_LoadLinkedDataManager(u"kestpathfuzz.dll");
    std::vector<BYTE> made(PDEV_SETTINGS_BUFFER_SIZE, 0);
    for (auto [id, value] : {std::pair<WORD, DWORD>{293, 2}, {270, 2}, {20, 600}, {348, 600}}) {
      kest_test::SetSettingNumber(made.data(), nullptr, id, value);
    }
    return made;
  }();
  return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PathFuzzBytes in(data, size);
  // Counted before this input makes any engine object, as the baseline for the comparison after
  // the drawing block.
  const std::size_t objectsAtStart = pt::LiveEngineObjectCount();
  const std::vector<BYTE>& settings = PathFuzzSettings();
  auto pdev = std::make_unique<DeviceRecord>();
  std::memcpy(pdev->settings, settings.data(), settings.size());
  pdev->signature = PDEV_SIGNATURE;
  pdev->signatureTail = PDEV_SIGNATURE;
  pdev->heap = HeapCreate(0, 0, 0);
  // No document or page start runs here, so the record is marked by hand as being in the middle of
  // a page.
  pdev->documentFlags = PDEV_DOC_STARTED;
  pdev->jobState.jobFlags =
      RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE | RJOB_FLAG_LOGICAL_PAGE;
  // One bit per switch, from the lowest up: 0x0B turns on annotation, watermark and the unclipped
  // watermark setting, and leaves the other two off.
  const BYTE overlay = in.Next();
  pdev->jobState.annotationMode = overlay & 1;
  pdev->jobState.watermarkMode = (overlay >> 1) & 1;
  pdev->jobSettings.watermarkClipped = (overlay >> 2) & 1;
  pdev->jobSettings.watermarkUnclipped = (overlay >> 3) & 1;
  pdev->jobSettings.watermarkTreatment2 = (overlay >> 4) & 1;
  auto* object = static_cast<ColorObject*>(GlobalAlloc(GPTR, sizeof(ColorObject)));
  pdev->colorObject = object;
  INT cell = 0;
  pdev->colorDetect = &cell;
  ImageQueue* queue = nullptr;
  RAS_CreateImageQueue(&queue);
  pdev->imageQueue = queue;
  OutputChannel* channel = OUT_CreateChannel(nullptr);
  OUT_OpenFile(channel, kPathFuzzStream, nullptr, 1);
  pdev->outputChannel = channel;
  pdev->pageTransform = XL_CreatePageTransform(pdev.get(), 1);
  XL_MarkStateUnknown(pdev.get());
  PATH_ResetClipCache(pdev.get());
  // A surface without bits: only dhpdev is set, and it leads back to the record. It is declared
  // outside the block below because the brushes keep its address.
  SURFOBJ surface{};
  surface.dhpdev = reinterpret_cast<DHPDEV>(pdev.get());

  {
    // The block ends the life of all engine objects of this input before they are counted again.
    PathFuzzObjects objects;
    // Up to four draws share one record, clip cache and stream, so a later draw meets the state an
    // earlier one left.
    for (int call = 0; call < 4 && in.Left(); ++call) {
      // This byte is used several times: modulo 3 it picks the body, 0x10 marks an ellipse, 0x20
      // drops the style array and 0x40 passes a brush origin. 0x52 is 82, so it strokes an ellipse
      // with an origin.
      const BYTE which = in.Next();
      const FLONG pathFlags = (which & 0x10) != 0 ? PO_ELLIPSE : 0;
      PATHOBJ* path = pt::BuildPath(FuzzBatches(in), pathFlags);
      objects.paths.push_back(path);
      CLIPOBJ* clip = FuzzClip(in);
      if (clip != nullptr) objects.clips.push_back(clip);
      BRUSHOBJ* stroke = FuzzBrush(in, objects, &surface);
      BRUSHOBJ* fill = FuzzBrush(in, objects, &surface);
      XFORMOBJ* transform = FuzzTransform(in, objects);
      POINTL origin{static_cast<SHORT>(in.Next16()), static_cast<SHORT>(in.Next16())};
      LINEATTRS line{};
      line.fl = in.Next() & (LA_GEOMETRIC | LA_ALTERNATE | LA_STARTGAP | LA_STYLED);
      line.iJoin = in.Next() % 4;
      line.iEndCap = in.Next() % 4;
      line.eMiterLimit = FuzzFloat(in);
      // Width, style entries and style state are unions: floats for geometric lines, integers for
      // cosmetic ones. Each must be filled through the member that the flag selects.
      const bool geometric = (line.fl & LA_GEOMETRIC) != 0;
      if (geometric) {
        line.elWidth.e = FuzzFloat(in);
      } else {
        line.elWidth.l = static_cast<SHORT>(in.Next16());
      }
      std::vector<FLOAT_LONG> style(in.Next() % 12);
      for (FLOAT_LONG& s : style) {
        if (geometric) {
          s.e = FuzzFloat(in);
        } else {
          s.l = static_cast<SHORT>(in.Next16());
        }
      }
      line.cstyle = static_cast<ULONG>(style.size());
      // cstyle keeps its count when 0x20 drops the array, so the bodies also meet a non-zero count
      // with a null pointer.
      line.pstyle = style.empty() || (which & 0x20) != 0 ? nullptr : style.data();
      if (geometric) {
        line.elStyleState.e = FuzzFloat(in);
      } else {
        line.elStyleState.l = in.Next();
      }
      const MIX mix = in.Next16();
      // 0 to 3 covers alternate and winding fill as well as neither and both.
      const FLONG options = in.Next() % 4;
      POINTL* origins = (which & 0x40) != 0 ? &origin : nullptr;
      // The answers are ignored, since a body may refuse such input. What is checked is the object
      // count and the stream.
      switch (which % 3) {
        case 0:
          PATH_FillPath(&surface, path, clip, fill, origins, mix, options);
          break;
        case 1:
          PATH_StrokePath(&surface, path, clip, transform, stroke, origins, &line, mix);
          break;
        default:
          PATH_StrokeAndFillPath(&surface, path, clip, transform, stroke, &line, fill, origins, mix, options);
          break;
      }
    }
  }
  if (pt::LiveEngineObjectCount() != objectsAtStart) __builtin_trap();

  // The channel is flushed and destroyed before the file is read back, so that the check sees the
  // whole stream.
  OUT_Flush(channel);
  OUT_Destroy(channel);
  const std::vector<BYTE> stream = FuzzReadStreamFile(kPathFuzzStream);
  // An empty file passes, as an input may draw nothing at all.
  if (!stream.empty() && !pclxl::Decode(stream).ok) __builtin_trap();

  XL_FreePageTransform(pdev->pageTransform);
  RAS_DestroyImageQueue(&queue);
  PATH_ResetClipCache(pdev.get());
  GlobalFree(object);
  // The heap goes after the last call that takes the record, while the record itself is freed on
  // return.
  HeapDestroy(pdev->heap);
  return 0;
}
