// DrvTextOut's body on strings of any shape: runs with or without a position
// array, glyph handles inside and outside the font, positions, increments,
// accelerator and simulation flags, font transforms and mixes, over DejaVu
// Sans (as outlines or as bitmap glyphs) and a device font, with and without
// a watermark overlay. Every stream written must decode.
#include <windows.h>
#include <winddi.h>

#include <platform/testing.h>
#include <platform/testing_engine.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "color/color_object.h"
#include "device_record.h"
#include "fuzz_linked_dm.h"
#include "fonts/device_fonts.h"
#include "fonts/font_download.h"
#include "fonts/text_out.h"
#include "output/output_channel.h"
#include "pclxl/xl_state_cache.h"
#include "pclxl_decoder.h"
#include "text_device_font.h"
#include "vector/clip_cache.h"

namespace {

namespace pt = platform::testing;

// The output channel opens this Windows-style name, and TextFuzzStream maps it to the host path to
// read the same file back.
constexpr const WCHAR* kTextFuzzPath = TEXT("C:\\Windows\\Temp\\fuzz_text.bin");
constexpr DWORD kTextFuzzMaxGlyphs = 300;

// Takes bytes from the input, zeros once it is used up.
class TextFuzzBytes {
 public:
  TextFuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // Past the end the cursor stays put and zeros come back, so a short input still describes a
  // whole call.
  BYTE Next() { return at_ < size_ ? data_[at_++] : 0; }
  WORD Word() { return static_cast<WORD>(Next() | (Next() << 8)); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

const std::vector<BYTE>& DejaVuFile() {
  static const std::vector<BYTE> file = [] {
    std::ifstream in(pt::DejaVuSansPath(), std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  return file;
}

std::vector<BYTE> TextFuzzStream() {
  std::ifstream file(pt::LinuxPathOf(kTextFuzzPath), std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Reads the byte as signed 64ths of the em scale: 64 gives em, 32 half of it, and 224 (-32 signed)
// minus half. The range is -2 em to just under 2 em, zero included.
FLOAT TransformTerm(BYTE b, FLOAT em) {
  return static_cast<FLOAT>(static_cast<signed char>(b)) / 64.0f * em;
}

}  // namespace

// Bytes are consumed in a fixed order: kind, accel, shape, optional transform, optional increment,
// count, start position, glyphs, run lengths, then ink, opaque rectangle and mix. Adding or moving
// a read changes what saved inputs mean, and text_out_seeds.cpp writes this layout by hand.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Colours are converted by the settings: the data manager reads them.
  static const bool loaded = [] {
    FUZZ_LoadLinkedDataManager(u"kesttextfuzz.dll");
    return true;
  }();
  (void)loaded;
  TextFuzzBytes in(data, size);
  const BYTE kind = in.Next();
  const BYTE accel = in.Next();
  const BYTE shape = in.Next();
  const FLOAT em = 50.0f / 2048.0f;
  XFORML transform{em, 0, 0, em, 0, 0};
  if ((shape & 0x01) != 0) {
    transform.eM11 = TransformTerm(in.Next(), em);
    transform.eM12 = TransformTerm(in.Next(), em);
    transform.eM21 = TransformTerm(in.Next(), em);
    transform.eM22 = TransformTerm(in.Next(), em);
  }

  pt::FontSpec fontSpec;
  fontSpec.bytes = DejaVuFile();
  fontSpec.transform = transform;
  static const FLONG kKinds[3] = {FO_TYPE_TRUETYPE, FO_TYPE_DEVICE, FO_TYPE_RASTER};
  // The remainder uses the whole byte, so the style bits also move the font type: 0x30 is 48,
  // remainder 0, TrueType with bold and italic, while 0x10 alone is 16, remainder 1, a bold device
  // font.
  fontSpec.flFontType = kKinds[kind % 3] | ((kind & 0x10) != 0 ? FO_SIM_BOLD : 0) |
                        ((kind & 0x20) != 0 ? FO_SIM_ITALIC : 0);
  fontSpec.iFace = (kind & 0x40) != 0 ? 2 : 1;  // face 2 is outside the list
  FONTOBJ* font = pt::BuildFont(fontSpec);
  if (font == nullptr) return 0;

  pt::StringSpec stringSpec;
  stringSpec.font = font;
  stringSpec.flAccel = ((accel & 0x01) != 0 ? SO_HORIZONTAL : SO_VERTICAL) | ((accel & 0x02) != 0 ? SO_REVERSED : 0) |
                       ((accel & 0x04) != 0 ? SO_GLYPHINDEX_TEXTOUT : 0);
  stringSpec.charInc = (accel & 0x08) != 0 ? in.Next() : 0;
  // With shape bit 0x02 the count can pass one byte: a low byte of 43 gives 299, but 44 gives 300,
  // which wraps to an empty string.
  const DWORD count = (static_cast<DWORD>(in.Next()) | ((shape & 0x02) != 0 ? 0x100u : 0u)) % kTextFuzzMaxGlyphs;
  LONG x = static_cast<SHORT>(in.Word());
  LONG y = static_cast<SHORT>(in.Word());
  for (DWORD i = 0; i < count; ++i) {
    const BYTE how = in.Next();
    // Bit 0x40 does double duty, as part of the character and as the switch to a raw glyph handle.
    // 0x28 gives 'H' with its own glyph; 0x45 gives 'e' with a handle taken from the input.
    const WCHAR c = static_cast<WCHAR>((how & 0x80) != 0 ? in.Word() : 0x20 + (how & 0x5F));
    stringSpec.text.push_back(static_cast<char16_t>(c));
    const HGLYPH glyph = (how & 0x40) != 0 ? in.Word() : pt::GlyphOf(font, c);
    x += static_cast<signed char>(in.Next());
    if ((accel & 0x10) != 0) y += static_cast<signed char>(in.Next());
    stringSpec.glyphs.push_back({glyph, POINTL{x, y}});
  }
  if ((shape & 0x04) != 0) {
    DWORD left = count;
    while (left > 0) {
      const DWORD run = in.Next() % 40;
      stringSpec.runs.push_back(run);
      // Clamped because `left` is unsigned: a run longer than the remainder would wrap it. The
      // stored run keeps its full length, so the runs may add up to more than the glyph count.
      left -= run < left ? run : left;
      // Zero-length runs make no progress, and a used-up input yields nothing else, so this cap is
      // what ends the loop.
      if (stringSpec.runs.size() > 64) break;
    }
  }
  STROBJ* string = pt::BuildString(stringSpec);

  auto pdev = std::make_unique<DeviceRecord>();
  std::vector<BYTE> printerSettings(PDEV_PRINTER_SETTINGS_SIZE, 0);
  // The record only borrows this buffer, so the vector has to stay alive through both text calls
  // and the cleanup.
  pdev->printerSettings = printerSettings.data();
  pdev->signature = PDEV_SIGNATURE;
  pdev->signatureTail = PDEV_SIGNATURE;
  pdev->heap = HeapCreate(0, 0, 0);
  pdev->jobState.jobFlags =
      RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE | RJOB_FLAG_LOGICAL_PAGE;
  if ((shape & 0x08) != 0) {
    pdev->jobState.watermarkMode = 1;
    pdev->jobSettings.watermarkClipped = 1;
    pdev->jobSettings.watermarkTreatment2 = 1;
  }
  auto* object = static_cast<ColorObject*>(GlobalAlloc(GPTR, sizeof(ColorObject)));
  pdev->colorObject = object;
  INT cell = 0;
  pdev->colorDetect = &cell;
  FontRecordEntry record{};
  DeviceFontEntry* deviceFonts[1] = {};
  OutputChannel* channel = OUT_CreateChannel(nullptr);
  // The tests run left to right, so the file is opened only once the heap, colour object, channel
  // and device font exist. Any failure skips to the shared cleanup.
  if (pdev->heap != nullptr && object != nullptr && channel != nullptr && text_device_font::AddOne(pdev.get(), deviceFonts, &record) &&
      OUT_OpenFile(channel, kTextFuzzPath, nullptr, 1) == 0) {
    pdev->outputChannel = channel;
    XL_MarkStateUnknown(pdev.get());
    PATH_ResetClipCache(pdev.get());
    FONT_ResetDownloadState(pdev.get());
    SURFOBJ surface{};
    surface.dhpdev = reinterpret_cast<DHPDEV>(pdev.get());
    pt::BrushSpec ink;
    ink.solidColor = static_cast<ULONG>(in.Next()) * 0x010101u;
    BRUSHOBJ* fore = pt::BuildBrush(ink);
    pt::BrushSpec paper;
    paper.solidColor = 0xFFFFFF;
    BRUSHOBJ* back = pt::BuildBrush(paper);
    CLIPOBJ* clip = (shape & 0x10) != 0 ? pt::BuildRectClip(RECTL{0, 0, 400, 300}) : nullptr;
    // Braces evaluate in order: left, top, right, bottom. Nothing sorts them, so inverted and
    // empty rectangles occur.
    RECTL opaque{static_cast<SHORT>(in.Word()), static_cast<SHORT>(in.Word()), static_cast<SHORT>(in.Word()),
                 static_cast<SHORT>(in.Word())};
    // The list of extra rectangles has no count; an all-zero rectangle ends it.
    RECTL extra[3] = {{10, 20, 200, 24}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    POINTL origin{0, 0};
    // Puts one mix from 1 to 16 in both the foreground and background bytes: an input byte of 12
    // gives 0x0D0D.
    const MIX mix = static_cast<MIX>(in.Next() % 16 + 1) * 0x101u;
    // Twice, so that the second call meets the first one's fonts and cache.
    for (int call = 0; call < 2; ++call) {
      // The result is ignored, since refusing odd input is allowed; only the stream is judged.
      FONT_TextOut(&surface, string, font, clip, (shape & 0x20) != 0 ? extra : nullptr,
                   (shape & 0x40) != 0 ? &opaque : nullptr, fore, back, &origin, mix);
    }
    FONT_RemoveDownloadedFonts(pdev.get());
    // Flushed after the font removal and before the read, so the decoder sees the complete output.
    OUT_Flush(channel);
    const std::vector<BYTE> stream = TextFuzzStream();
    // An empty stream passes, as a call may write nothing; an undecodable one traps, which the
    // fuzzer reports as a crash.
    if (!stream.empty() && !pclxl::Decode(stream).ok) __builtin_trap();
    if (clip != nullptr) EngDeleteClip(clip);
    pt::DeleteBrush(fore);
    pt::DeleteBrush(back);
  }
  if (channel != nullptr) OUT_Destroy(channel);
  // These releases take the device record, so they run while its heap still exists.
  FONT_FreeRecordWidths(pdev.get());
  PATH_ResetClipCache(pdev.get());
  if (pdev->heap != nullptr) HeapDestroy(pdev->heap);
  GlobalFree(object);
  pt::DeleteString(string);
  pt::DeleteFont(font);
  return 0;
}
