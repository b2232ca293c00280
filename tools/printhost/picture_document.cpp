// A PNG or JPEG picture printed on one page.
#include "picture_document.h"

#include "host_failure.h"

namespace printhost {
namespace {

class PictureDocument : public Document {
 public:
  PictureDocument(PictureFormat format, Picture picture) : format_(format), picture_(std::move(picture)) {}

  std::string Kind() const override {
    return std::string(format_ == PictureFormat::kPng ? "PNG" : "JPEG") + " picture of " +
           std::to_string(picture_.width) + " x " + std::to_string(picture_.height);
  }
  // A picture wider than tall goes on a landscape page.
  SHORT PreferredOrientation() const override {
    return picture_.width > picture_.height ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  }
  void Layout(HDC dc) override { frame_ = FrameOf(dc); }
  int PageCount() const override { return 1; }
  void DrawPage(HDC dc, int page) override {
    DrawPicture(dc, picture_, FitPicture(picture_.width, picture_.height, frame_.width, frame_.height),
                DrawCheck(page));
  }

 private:
  PictureFormat format_;
  Picture picture_;
  PageFrame frame_;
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

std::unique_ptr<Document> MakePictureDocument(const std::string& path, const std::string& bytes,
                                              PictureFormat format) {
  Picture picture;
  std::string problem;
  if (!DecodePicture(bytes, format, &picture, &problem)) FailPrint(path + ": " + problem);
  return std::make_unique<PictureDocument>(format, std::move(picture));
}

}  // namespace printhost
