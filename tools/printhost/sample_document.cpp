// The built-in sample: three pages that show what the driver prints. Page 1
// has text in several faces and sizes and colour and grey fills; page 2 lines,
// curves, a clipped shape, a photo-like picture and a picture with sharp
// edges; page 3 is a landscape page.
#include <cmath>

#include "documents.h"
#include "picture_document.h"

namespace printhost {
namespace {

// Selects a GDI object for a scope and deletes it afterwards.
class Selected {
 public:
  // The object that SelectObject hands back is the one the context held before; it is kept so the
  // destructor can put it back.
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
  // The earlier object goes back first because GDI does not delete a pen or brush that is still
  // selected into a device context.
  ~Selected() {
    SelectObject(dc_, old_);
    DeleteObject(object_);
  }
  // A copy would restore and delete the same handles a second time.
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ old_;
};

// A smooth picture of a sky, sea and sun: many colours, no sharp edge.
Picture PhotoPicture(std::uint32_t width, std::uint32_t height) {
  Picture p;
  p.width = width;
  p.height = height;
  // DIB rows are padded to a multiple of four bytes: 33 pixels take 99 bytes, and (99 + 3) with
  // its low two bits cleared gives 100. The width is widened before the multiplication so that the
  // product is not limited to 32 bits.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
  p.bits.assign(stride * height, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    // The rows are stored bottom up, so the top row (y = 0) is written last in the buffer.
    BYTE* row = p.bits.data() + stride * (height - 1 - y);
    const double v = static_cast<double>(y) / height;
    for (std::uint32_t x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      const double dx = u - 0.7, dy = v - 0.3;
      // The glow is 1 at the sun's centre (0.7, 0.3) and falls off smoothly: at a distance of 0.2
      // it is exp(-1.6), about 0.2.
      const double sun = std::exp(-(dx * dx + dy * dy) * 40.0);
      double r, g, b;
      // The horizon lies at 55% of the height: in a picture 320 rows high the sea starts at row
      // 176.
      if (v < 0.55) {
        r = 80 + 120 * v + 175 * sun;
        g = 140 + 80 * v + 115 * sun;
        b = 230 - 60 * v + 25 * sun * 0.2;
      } else {
        const double wave = 0.5 + 0.5 * std::sin(u * 40.0 + v * 90.0);
        r = 20 + 30 * wave;
        g = 80 + 60 * (1 - v) + 20 * wave;
        b = 140 + 60 * (1 - v) + 30 * wave;
      }
      // A 24-bit DIB holds blue, green, red in that order. The cap is needed near the sun, where
      // red reaches about 80 + 36 + 175 = 291, more than a BYTE can hold; no lower limit is
      // needed, as neither formula goes below zero.
      row[x * 3] = static_cast<BYTE>(std::min(255.0, b));
      row[x * 3 + 1] = static_cast<BYTE>(std::min(255.0, g));
      row[x * 3 + 2] = static_cast<BYTE>(std::min(255.0, r));
    }
  }
  BITMAPINFOHEADER& h = p.info.bmiHeader;
  h.biSize = sizeof h;
  h.biWidth = static_cast<LONG>(width);
  // A positive height declares the rows bottom up, matching the order they were filled in above.
  h.biHeight = static_cast<LONG>(height);
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = BI_RGB;
  return p;
}

// A picture with sharp edges: black and white bars and a checkerboard, as a
// diagram or a scanned form has them.
Picture SharpPicture(std::uint32_t side) {
  // Only the buffer and the header are wanted from here: the loop below overwrites every pixel.
  Picture p = PhotoPicture(side, side);
  const std::size_t stride = (static_cast<std::size_t>(side) * 3 + 3) & ~static_cast<std::size_t>(3);
  for (std::uint32_t y = 0; y < side; ++y) {
    BYTE* row = p.bits.data() + stride * (side - 1 - y);
    for (std::uint32_t x = 0; x < side; ++x) {
      // The top half has vertical bars 4 pixels wide, the bottom half squares of 8. With a side of
      // 64, pixel (0, 32) gives 0 + 4, even, so black; (8, 32) gives 1 + 4, odd, so white.
      const bool dark = y < side / 2 ? (x / 4) % 2 == 0 : ((x / 8) + (y / 8)) % 2 == 0;
      const BYTE level = dark ? 0 : 255;
      row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = level;
    }
  }
  return p;
}

class SampleDocument : public Document {
 public:
  std::string Kind() const override { return "sample"; }
  // Nothing to measure ahead: the positions are worked out from the page's frame as it is drawn.
  void Layout(HDC dc) override { (void)dc; }
  int PageCount() const override { return 3; }
  // Pages count from 0, so 2 is the third page. The others return 0, which is neither of the
  // DMORIENT values.
  SHORT PageOrientation(int page) const override { return page == 2 ? DMORIENT_LANDSCAPE : 0; }

  void DrawPage(HDC dc, int page) override {
    // Read again for each page, since the landscape page differs in width and height.
    const PageFrame f = FrameOf(dc);
    const DrawCheck check(page);
    SetBkMode(dc, TRANSPARENT);
    if (page == 0) TextAndFills(dc, f, check);
    if (page == 1) LinesAndPictures(dc, f, check);
    if (page == 2) Landscape(dc, f, check);
  }

 private:
  // Takes the lowest digit first and puts each one in front: 24 gives "4", then "24". The loop
  // runs at least once, so 0 gives "0"; `n` must not be negative.
  static std::basic_string<WCHAR> Digits(int n) {
    std::basic_string<WCHAR> text;
    do {
      text.insert(text.begin(), static_cast<WCHAR>(u'0' + n % 10));
      n /= 10;
    } while (n > 0);
    return text;
  }

  // Millimetres in device pixels.
  static int Mm(const PageFrame& f, double mm) { return static_cast<int>(mm * f.dpiX / 25.4 + 0.5); }

  // `points10` is in tenths of a point, so 280 is 28 pt. The font lives only for this call, while
  // the text colour stays set in the context.
  static void Text(HDC dc, const DrawCheck& check, int x, int y, const WCHAR* face, int points10, int weight,
                   bool italic, COLORREF color, const std::basic_string<WCHAR>& text) {
    Selected font(dc, MakeFont(dc, face, points10, weight, italic));
    SetTextColor(dc, color);
    check(TextOutW(dc, x, y, text.data(), static_cast<int>(text.size())), "TextOutW");
  }

  static void Box(HDC dc, const DrawCheck& check, const RECT& r, COLORREF fill) {
    Selected brush(dc, CreateSolidBrush(fill));
    // The null pen leaves the fill without an outline.
    Selected pen(dc, CreatePen(PS_NULL, 0, 0));
    check(Rectangle(dc, r.left, r.top, r.right, r.bottom), "Rectangle");
  }

  void TextAndFills(HDC dc, const PageFrame& f, const DrawCheck& check) {
    const int x = Mm(f, 15);
    int y = Mm(f, 15);
    Text(dc, check, x, y, TEXT("Arial"), 280, FW_BOLD, false, RGB(0, 0, 0), TEXT("ZQ Lumora M5530"));
    y += Mm(f, 14);
    Text(dc, check, x, y, TEXT("Arial"), 140, FW_NORMAL, false, RGB(0, 70, 160),
         TEXT("A sample page printed through the PCL 6 driver"));
    y += Mm(f, 12);
    struct Sample {
      const WCHAR* face;
      int points10;
      int weight;
      bool italic;
    };
    const Sample samples[] = {{TEXT("Times New Roman"), 240, FW_NORMAL, false},
                              {TEXT("Times New Roman"), 120, FW_NORMAL, true},
                              {TEXT("Arial"), 180, FW_BOLD, false},
                              {TEXT("Arial"), 100, FW_NORMAL, false},
                              {TEXT("Courier New"), 110, FW_NORMAL, false},
                              {TEXT("Arial"), 70, FW_NORMAL, false}};
    for (const Sample& s : samples) {
      const std::basic_string<WCHAR> line =
          std::basic_string<WCHAR>(s.face) + TEXT(" ") + Digits(s.points10 / 10) +
          TEXT(" pt: The quick brown fox jumps over the lazy dog 0123456789");
      Text(dc, check, x, y, s.face, s.points10, s.weight, s.italic, RGB(0, 0, 0), line);
      // Tenths of a point become pixels through 720 to the inch, then half as much again for the
      // line spacing: 24 pt at 600 dpi is 200 pixels, so y moves by 300.
      y += MulDiv(s.points10, f.dpiY, 720) * 3 / 2;
    }
    y += Mm(f, 8);
    // Colour fills: the primaries and secondaries.
    const COLORREF colors[] = {RGB(220, 30, 30), RGB(30, 160, 60), RGB(30, 60, 200),
                               RGB(0, 170, 220), RGB(210, 0, 140), RGB(250, 210, 0)};
    const int cell = Mm(f, 28);
    for (int i = 0; i < 6; ++i)
      Box(dc, check, RECT{x + i * cell, y, x + i * cell + cell - Mm(f, 2), y + cell}, colors[i]);
    y += cell + Mm(f, 8);
    // Grey fills: a ramp from white to black.
    const int step = Mm(f, 16);
    for (int i = 0; i < 11; ++i) {
      // Integer steps that reach both ends exactly: 255 at i = 0, 128 at i = 5, 0 at i = 10.
      const BYTE level = static_cast<BYTE>(255 - i * 255 / 10);
      Box(dc, check, RECT{x + i * step, y, x + (i + 1) * step, y + Mm(f, 20)}, RGB(level, level, level));
    }
  }

  void LinesAndPictures(HDC dc, const PageFrame& f, const DrawCheck& check) {
    const int x = Mm(f, 15);
    int y = Mm(f, 15);
    Text(dc, check, x, y, TEXT("Arial"), 180, FW_BOLD, false, RGB(0, 0, 0),
         TEXT("Lines, curves and pictures"));
    y += Mm(f, 14);
    // Lines of several widths and colours.
    const COLORREF penColors[] = {RGB(0, 0, 0), RGB(200, 0, 0), RGB(0, 120, 0), RGB(0, 0, 200)};
    for (int i = 0; i < 4; ++i) {
      // The first pen is one pixel wide at any resolution; at 600 dpi the four are 1, 13, 25 and
      // 37 pixels.
      Selected pen(dc, CreatePen(PS_SOLID, 1 + i * Mm(f, 0.5), penColors[i]));
      POINT zigzag[7];
      for (int k = 0; k < 7; ++k) zigzag[k] = POINT{x + k * Mm(f, 12), y + i * Mm(f, 9) + (k % 2) * Mm(f, 6)};
      check(Polyline(dc, zigzag, 7), "Polyline");
    }
    // Curves: a wave of Béziers and an ellipse.
    {
      Selected pen(dc, CreatePen(PS_SOLID, Mm(f, 0.7), RGB(120, 0, 160)));
      // Two joined segments: a start point, then two control points and an end point for each,
      // hence seven. The control points on either side of the shared middle point lie in line with
      // it, so the wave has no corner there.
      POINT wave[7] = {{x + Mm(f, 90), y + Mm(f, 15)},  {x + Mm(f, 105), y - Mm(f, 5)},
                       {x + Mm(f, 115), y + Mm(f, 35)}, {x + Mm(f, 130), y + Mm(f, 15)},
                       {x + Mm(f, 145), y - Mm(f, 5)},  {x + Mm(f, 155), y + Mm(f, 35)},
                       {x + Mm(f, 170), y + Mm(f, 15)}};
      check(PolyBezier(dc, wave, 7), "PolyBezier");
      // The pen above is still selected, so it outlines the ellipse that this brush fills.
      Selected brush(dc, CreateSolidBrush(RGB(255, 200, 120)));
      check(Ellipse(dc, x + Mm(f, 100), y + Mm(f, 40), x + Mm(f, 170), y + Mm(f, 70)), "Ellipse");
    }
    y += Mm(f, 45);
    // A clipped shape: stripes seen through a circle.
    {
      // Between BeginPath and EndPath the ellipse is recorded, not drawn; SelectClipPath needs the
      // finished path.
      check(BeginPath(dc), "BeginPath");
      check(Ellipse(dc, x, y, x + Mm(f, 60), y + Mm(f, 60)), "Ellipse");
      check(EndPath(dc), "EndPath");
      check(SelectClipPath(dc, RGN_COPY), "SelectClipPath");
      for (int i = 0; i < 12; ++i)
        Box(dc, check, RECT{x, y + i * Mm(f, 5), x + Mm(f, 60), y + i * Mm(f, 5) + Mm(f, 2.5)},
            i % 2 == 0 ? RGB(0, 90, 180) : RGB(240, 120, 0));
      // Lifts the clip; otherwise the pictures below would be cut to the circle.
      SelectClipRgn(dc, nullptr);
    }
    y += Mm(f, 70);
    // A photo-like picture and a picture with sharp edges.
    const Picture photo = PhotoPicture(480, 320);
    // 105 by 70 mm keeps the 3:2 shape of the 480 by 320 picture, so it is not distorted.
    DrawPicture(dc, photo, RECT{x, y, x + Mm(f, 105), y + Mm(f, 70)}, check);
    const Picture sharp = SharpPicture(64);
    DrawPicture(dc, sharp, RECT{x + Mm(f, 115), y, x + Mm(f, 175), y + Mm(f, 60)}, check);
  }

  void Landscape(HDC dc, const PageFrame& f, const DrawCheck& check) {
    const int x = Mm(f, 15);
    const int y = Mm(f, 15);
    Text(dc, check, x, y, TEXT("Arial"), 240, FW_BOLD, false, RGB(0, 0, 0), TEXT("A page in landscape"));
    // A wide bar chart across the page.
    const int base = f.height - Mm(f, 30);
    const int bars = 12;
    const int width = (f.width - 2 * x) / bars;
    for (int i = 0; i < bars; ++i) {
      // Spreads the heights without a table, between 20 and 109 mm: i = 3 gives 111 % 90 = 21, so
      // 41 mm.
      const int h = Mm(f, 20 + (i * 37) % 90);
      Box(dc, check, RECT{x + i * width, base - h, x + (i + 1) * width - Mm(f, 3), base},
          RGB(40 + i * 15, 90, 200 - i * 12));
    }
    // Selected after the bars, whose boxes each bring and remove their own pen; it serves the axis
    // alone.
    Selected pen(dc, CreatePen(PS_SOLID, Mm(f, 0.5), RGB(0, 0, 0)));
    POINT axis[3] = {{x, y + Mm(f, 20)}, {x, base}, {f.width - x, base}};
    check(Polyline(dc, axis, 3), "Polyline");
  }
};

}  // namespace

std::unique_ptr<Document> MakeSampleDocument() {
  return std::make_unique<SampleDocument>();
}

}  // namespace printhost
