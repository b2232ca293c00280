// A PNG or JPEG picture printed on one page.
#include "picture_document.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host_failure.h"
#include "picture_shrink.h"

namespace printhost {
namespace {

// The driver's feature escapes: 4209 enables the family and describes its
// features, 4210 carries a JPEG image in parts.
constexpr int kFeatureControl = 4209;
constexpr int kJpegImage = 4210;
constexpr WORD kEnableFamily = 1;
constexpr WORD kDescribeFeature = 3;
constexpr WORD kJpegFeature = 4354;
// The longest part of a JPEG image one escape carries.
constexpr std::size_t kJpegPartBytes = 65280;
// The JPEG escape's block: its head, the image descriptor, the bitmap
// header and the part's bytes, at these offsets.
constexpr std::size_t kDescriptorAt = 40, kHeaderAt = 68, kDataAt = 108;

void PutWord(std::vector<BYTE>* b, std::size_t at, WORD v) {
  (*b)[at] = static_cast<BYTE>(v);
  (*b)[at + 1] = static_cast<BYTE>(v >> 8);
}
void PutDword(std::vector<BYTE>* b, std::size_t at, DWORD v) {
  for (int k = 0; k < 4; ++k) (*b)[at + k] = static_cast<BYTE>(v >> (8 * k));
}

bool EscapeSupported(HDC dc, int escape) {
  const DWORD code = static_cast<DWORD>(escape);
  return ExtEscape(dc, QUERYESCSUPPORT, sizeof code, reinterpret_cast<LPCSTR>(&code), 0, nullptr) > 0;
}

// Enables the feature family and asks whether JPEG images are available.
bool JpegFeatureReady(HDC dc) {
  if (!EscapeSupported(dc, kFeatureControl)) return false;
  std::vector<BYTE> control(8, 0);
  PutDword(&control, 0, 8);
  PutWord(&control, 4, kEnableFamily);
  PutWord(&control, 6, kJpegFeature);
  if (ExtEscape(dc, kFeatureControl, 8, reinterpret_cast<LPCSTR>(control.data()), 0, nullptr) != 1) return false;
  PutWord(&control, 4, kDescribeFeature);
  std::vector<BYTE> row(18, 0);
  PutDword(&row, 0, 18);
  if (ExtEscape(dc, kFeatureControl, 8, reinterpret_cast<LPCSTR>(control.data()), static_cast<int>(row.size()),
                reinterpret_cast<LPSTR>(row.data())) != 1)
    return false;
  return EscapeSupported(dc, kJpegImage);
}

// Why a JPEG goes as pixels, or "" when the printer can take its bytes.
std::string PixelReason(const PictureFacts& facts) {
  if (facts.cmyk) return "CMYK";
  if (!facts.baseline) return "progressive";
  if (facts.components != 1 && facts.components != 3) return std::to_string(facts.components) + " components";
  if (facts.orientation != 1) return "turned by its EXIF orientation";
  if (facts.width > 0x7FFF || facts.height > 0x7FFF) return "larger than the escape's sizes";
  return std::string();
}

class PictureDocument : public Document {
 public:
  PictureDocument(std::string path, PictureFacts facts) : path_(std::move(path)), facts_(facts) {}

  std::string Kind() const override {
    std::string kind = std::string(facts_.format == PictureFormat::kPng ? "PNG" : "JPEG") + " picture of " +
                       std::to_string(facts_.width) + " x " + std::to_string(facts_.height);
    if (facts_.orientation != 1) kind += " (EXIF orientation " + std::to_string(facts_.orientation) + ")";
    return kind;
  }
  // A picture wider than tall (once turned) goes on a landscape page.
  SHORT PreferredOrientation() const override {
    return facts_.OrientedWidth() > facts_.OrientedHeight() ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  }
  void Layout(HDC dc) override { frame_ = FrameOf(dc); }
  int PageCount() const override { return 1; }
  std::string Note() const override { return note_; }

  void DrawPage(HDC dc, int page) override {
    const DrawCheck check(page);
    const RECT to = FitPicture(facts_.OrientedWidth(), facts_.OrientedHeight(), frame_.width, frame_.height);
    if (facts_.format == PictureFormat::kJpeg) {
      std::string reason = PixelReason(facts_);
      if (reason.empty()) {
        // The driver may take JPEG and still decline one picture (a colour
        // JPEG in a monochrome job): the note says which.
        if (!JpegFeatureReady(dc)) {
          reason = "the driver does not take JPEG";
        } else if (SendJpegFile(dc, path_, facts_, to, check)) {
          note_ = "JPEG sent as JPEG";
          return;
        } else {
          reason = "the driver declined this JPEG";
        }
      }
      note_ = "JPEG sent as pixels (" + reason + ")";
    }
    PictureSource source;
    source.path = path_;
    std::string problem;
    const int destW = to.right - to.left, destH = to.bottom - to.top;
    // A picture with more pixels than the device has under it is shrunk to
    // the device's pixels before it is drawn; a smaller one goes as it is and
    // the printer enlarges it.
    const std::uint32_t fromW = facts_.OrientedWidth(), fromH = facts_.OrientedHeight();
    const std::uint32_t width = std::min(fromW, static_cast<std::uint32_t>(destW));
    const std::uint32_t height = std::min(fromH, static_cast<std::uint32_t>(destH));
    const BandSink draw = [&](std::uint32_t top, const BITMAPINFO& info, const BYTE* bits) {
      // Each band goes to its share of the destination's rows; the shares
      // tile the destination exactly.
      const std::uint32_t rows = static_cast<std::uint32_t>(info.bmiHeader.biHeight);
      const auto edge = [&](std::uint32_t y) {
        return to.top + static_cast<int>((static_cast<std::uint64_t>(y) * destH + height / 2) / height);
      };
      const int y0 = edge(top), y1 = edge(top + rows);
      if (y1 <= y0) return true;
      const int lines = StretchDIBits(dc, to.left, y0, destW, y1 - y0, 0, 0, info.bmiHeader.biWidth,
                                      static_cast<int>(rows), bits, &info, DIB_RGB_COLORS, SRCCOPY);
      check(lines > 0, "StretchDIBits");
      return true;
    };
    bool read = false;
    if (width == fromW && height == fromH) {
      read = ReadPictureBands(source, facts_, kBandBytes, draw, &problem);
    } else {
      PictureShrinker shrinker(fromW, fromH, width, height, draw);
      read = ReadPictureBands(
          source, facts_, kBandBytes,
          [&](std::uint32_t top, const BITMAPINFO& info, const BYTE* bits) { return shrinker.Take(top, info, bits); },
          &problem);
      if (read) {
        if (!note_.empty()) note_ += "; ";
        note_ += "picture shrunk to " + std::to_string(width) + " x " + std::to_string(height) + " device pixels";
      }
    }
    if (!read) FailPrint(path_ + ": " + problem);
  }

 private:
  std::string path_;
  PictureFacts facts_;
  PageFrame frame_;
  std::string note_;
};

}  // namespace

RECT FitPicture(std::uint32_t w, std::uint32_t h, int areaW, int areaH) {
  // Compare w / h with areaW / areaH without rounding.
  const bool fitWidth = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(areaH) >=
                        static_cast<std::uint64_t>(h) * static_cast<std::uint64_t>(areaW);
  int width = areaW, height = areaH;
  if (fitWidth) {
    height = static_cast<int>((static_cast<std::uint64_t>(areaW) * h + w / 2) / w);
  } else {
    width = static_cast<int>((static_cast<std::uint64_t>(areaH) * w + h / 2) / h);
  }
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  const int left = (areaW - width) / 2;
  const int top = (areaH - height) / 2;
  return RECT{left, top, left + width, top + height};
}

void DrawPicture(HDC dc, const Picture& picture, const RECT& to, const DrawCheck& check) {
  const int lines = StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, 0, 0,
                                  static_cast<int>(picture.width), static_cast<int>(picture.height),
                                  picture.bits.data(), &picture.info, DIB_RGB_COLORS, SRCCOPY);
  check(lines > 0, "StretchDIBits");
}

bool SendJpegFile(HDC dc, const std::string& path, const PictureFacts& facts, const RECT& to,
                  const DrawCheck& check) {
  if (!JpegFeatureReady(dc)) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) FailPrint(path + ": cannot be read (no such file, or no permission)");
  std::fseek(file, 0, SEEK_END);
  const long long total = std::ftell(file);  // NOLINT: the C library's own type
  std::fseek(file, 0, SEEK_SET);
  if (total <= 0 || total > 0x7FFFFFFFLL) {
    std::fclose(file);
    return false;
  }
  std::vector<BYTE> block(kDataAt + kJpegPartBytes, 0);
  // The head and descriptor, the same for every part.
  PutDword(&block, 8, static_cast<DWORD>(kDescriptorAt));
  PutDword(&block, 12, static_cast<DWORD>(total));
  const SHORT dest[4] = {static_cast<SHORT>(to.left), static_cast<SHORT>(to.top),
                         static_cast<SHORT>(to.right - to.left), static_cast<SHORT>(to.bottom - to.top)};
  for (int i = 0; i < 4; ++i) PutWord(&block, kDescriptorAt + 2 * i, static_cast<WORD>(dest[i]));
  PutWord(&block, kDescriptorAt + 12, static_cast<WORD>(facts.width));
  PutWord(&block, kDescriptorAt + 14, static_cast<WORD>(facts.height));
  PutDword(&block, kDescriptorAt + 16, static_cast<DWORD>(kDataAt));
  PutDword(&block, kDescriptorAt + 20, static_cast<DWORD>(kHeaderAt));
  PutDword(&block, kDescriptorAt + 24, SRCCOPY);
  PutDword(&block, kHeaderAt, sizeof(BITMAPINFOHEADER));
  PutDword(&block, kHeaderAt + 4, facts.width);
  PutDword(&block, kHeaderAt + 8, facts.height);
  PutWord(&block, kHeaderAt + 12, 1);
  PutWord(&block, kHeaderAt + 14, 24);
  PutDword(&block, kHeaderAt + 16, BI_JPEG);
  PutDword(&block, kHeaderAt + 20, static_cast<DWORD>(total));
  WORD image = 0;
  for (long long offset = 0; offset < total;) {  // NOLINT: as ftell's
    const std::size_t part = static_cast<std::size_t>(std::min<long long>(kJpegPartBytes, total - offset));
    if (std::fread(block.data() + kDataAt, 1, part, file) != part) {
      std::fclose(file);
      FailPrint(path + ": cannot be read (the file changed while it printed)");
    }
    const DWORD size = static_cast<DWORD>(kDataAt + part);
    PutDword(&block, 0, size);
    PutDword(&block, 16, static_cast<DWORD>(offset));
    PutDword(&block, 20, static_cast<DWORD>(part));
    PutWord(&block, 24, image);
    const int answer = ExtEscape(dc, kJpegImage, static_cast<int>(size), reinterpret_cast<LPCSTR>(block.data()), 0,
                                 nullptr);
    if (answer <= 0) {
      std::fclose(file);
      // Nothing is drawn until the first part is taken.
      if (offset == 0) return false;
      SetLastError(ERROR_SUCCESS);
      check(FALSE, "the JPEG escape");
    }
    image = static_cast<WORD>(answer);
    offset += static_cast<long long>(part);
  }
  std::fclose(file);
  return true;
}

std::unique_ptr<Document> MakePictureDocument(const std::string& path, PictureFormat format) {
  PictureFacts facts;
  std::string problem;
  PictureSource source;
  source.path = path;
  if (!ReadPictureFacts(source, format, &facts, &problem)) FailPrint(path + ": " + problem);
  // A JPEG that may go to the printer as its own bytes is decoded whole
  // first: the printer cannot say it failed to decode it, and a damaged one
  // would print as a job that looks good. One decoded as pixels fails as it
  // is drawn, before the job is put in place.
  if (facts.format == PictureFormat::kJpeg && PixelReason(facts).empty() && !JpegDecodes(source, &problem))
    FailPrint(path + ": " + problem);
  return std::make_unique<PictureDocument>(path, facts);
}

}  // namespace printhost
