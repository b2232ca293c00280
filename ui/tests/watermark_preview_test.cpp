// The watermark preview of page 17 painted into a memory DC and measured by
// the bounding boxes of the pixels the watermark drew: the framed text at
// the nine positions and turned, the circle, light and monochrome colours,
// tiling, and bitmaps sized by their resolution and scale; bad settings
// leave the page without watermark.
#include <gtest/gtest.h>
#include <platform/testing_pixels.h>

#include <climits>
#include <cmath>
#include <functional>

#include "watermark_env.h"

namespace watermark_preview_test {

using namespace watermark_env;

// Box searches compare with this colour exactly, so blended or dithered pixels would not count as
// ink.
constexpr COLORREF kInk = RGB(255, 0, 0);
constexpr WORD kSetResolution = 20;
constexpr WORD kSetOrientation = 7;
constexpr WORD kSetColourMode = 270;

struct Box {
  // The extreme start values let the first matching pixel set all four edges. Width and Height
  // mean something only once count is above zero, so callers that may get an empty box have to ask
  // Empty first.
  LONG left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // right, bottom inclusive
  LONG count = 0;
  bool Empty() const { return count == 0; }
  LONG Width() const { return right - left + 1; }
  LONG Height() const { return bottom - top + 1; }
};

// What one paint of the preview left in a memory DC of the control's size.
struct Picture {
  // Stored row by row from the top, the order At relies on: in a picture 200 wide, pixel (3, 2) is
  // entry 2 * 200 + 3 = 403. At does no range check.
  std::vector<COLORREF> pixels;
  LONG width = 0, height = 0;
  // Right and bottom are exclusive here, unlike in Box, so the last page column is page.right - 1.
  // The rectangle stays all zero when Paint finds neither corner colour.
  RECT page{};
  BOOL copied = FALSE;
  COLORREF At(LONG x, LONG y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  Box Of(COLORREF colour) const {
    Box box;
    for (LONG y = 0; y < height; ++y)
      for (LONG x = 0; x < width; ++x)
        if (At(x, y) == colour) {
          box.left = std::min(box.left, x);
          box.right = std::max(box.right, x);
          box.top = std::min(box.top, y);
          box.bottom = std::max(box.bottom, y);
          ++box.count;
        }
    return box;
  }
  bool Has(COLORREF colour) const { return !Of(colour).Empty(); }
};

class WatermarkPreview : public WatermarkEnv {
 protected:
  // Every test starts from one stored red text that is not turned; the tests then change single
  // settings on the open page through Paint.
  void SetUp() override {
    WatermarkEnv::SetUp();
    StampRecord framed = TextStamp(u"Framed", u"SAMPLE");
    framed.dwColor = kInk;
    framed.dwSetting1287 = 0;
    framed.bSetting302 = 1;
    framed.wSetting303 = 0x0101;
    framed.font.lfHeight = 60;
    framed.font.lfEscapement = framed.font.lfOrientation = 0;
    Store(framed);
    Use(framed);
    // Measure hands the same 600 to STAMP_BuildPreviewFont. Change both together, or the measured
    // text no longer has the size of the painted one.
    Put(kSetResolution, 600);
  }

  // Paints the page's preview once into a memory DC; `adjust` changes the
  // open sheet's settings first.
  Picture Paint(HWND page, const std::function<void()>& adjust = nullptr, const char* png = nullptr) {
    // Nothing is put back afterwards: the next Paint in the same RunPage starts from whatever
    // earlier adjust calls left. Tests that paint several times therefore reset what would disturb
    // them.
    if (adjust) adjust();
    Picture picture;
    HWND control = GetDlgItem(page, STAMP_PAGE_PREVIEW);
    RECT client{};
    GetClientRect(control, &client);
    HDC screen = GetDC(control);
    HDC memory = CreateCompatibleDC(screen);
    // Made from the screen DC on purpose. A new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would lose the colours the tests look for.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The result is kept rather than checked here, because one test expects FALSE for a frame
    // value the painter does not know.
    picture.copied = STAMP_PaintPreview(page, control, memory, &client);
    picture.width = client.right;
    picture.height = client.bottom;
    for (LONG y = 0; y < picture.height; ++y)
      for (LONG x = 0; x < picture.width; ++x) picture.pixels.push_back(GetPixel(memory, x, y));
    if (png != nullptr) {
      EXPECT_TRUE(pt::WriteDcPng(memory, PicturePath(png)));
    }
    // The page inside the picture, from the picture's corner pixel (it codes
    // the picture's number).
    const Box portrait = picture.Of(RGB(530 >> 8, 530 & 0xFF, 0xA5));
    const Box landscape = picture.Of(RGB(529 >> 8, 529 & 0xFF, 0xA5));
    const Box& corner = portrait.Empty() ? landscape : portrait;
    if (!corner.Empty()) {
      const LONG width = portrait.Empty() ? 151 : 106;
      const LONG height = portrait.Empty() ? 106 : 151;
      // The page starts two pixels right of and below the corner pixel. With the corner at (10,
      // 5), a portrait page spans x 12 to 117 and y 7 to 157, and the rectangle holds 12, 7, 118,
      // 158.
      picture.page = RECT{corner.left + 2, corner.top + 2, corner.left + 2 + width, corner.top + 2 + height};
    }
    // The bitmap has to leave the DC before it is deleted, since GDI does not delete a bitmap that
    // is still selected.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(control, screen);
    return picture;
  }

  // The text's size and the frame pen as the preview measures them.
  void Measure(HWND page, double* pW, double* pH, INT* pPen) {
    LOGFONTW font{};
    // A failed ASSERT returns from this helper only. The caller then goes on with its zero sizes,
    // which is why the position test asserts that w is above zero.
    ASSERT_TRUE(STAMP_BuildPreviewFont(page, &state, Settings(), Printer(), 600, &font, pPen));
    // The frame formulas start from the upright text box, so any angle the page set in the font is
    // taken out before measuring.
    font.lfEscapement = font.lfOrientation = 0;
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT made = CreateFontIndirectW(&font);
    HGDIOBJ old = SelectObject(dc, made);
    RECT bounds{0, 0, 0, 0};
    // DT_CALCRECT only fills in bounds and draws nothing. The 6 is the length of SAMPLE and has to
    // follow the text.
    DrawTextW(dc, W(u"SAMPLE"), 6, &bounds, DT_CALCRECT | DT_NOCLIP);
    SelectObject(dc, old);
    DeleteObject(made);
    DeleteDC(dc);
    *pW = bounds.right - bounds.left;
    *pH = bounds.bottom - bounds.top;
  }
};

TEST_F(WatermarkPreview, AFramedTextSitsAtEachOfTheNinePositions) {
  RunPage(
      [&](HWND, HWND page) {
        double w = 0, h = 0;
        INT pen = 0;
        Measure(page, &w, &h, &pen);
        ASSERT_GT(w, 0);
        // The frame is a fifth larger than the text each way, and the pen adds its width once,
        // half on either side. Text of 40 x 10 with a pen of 1 gives a frame of 49 x 13.
        const double frameW = 1.2 * w + pen;
        const double frameH = 1.2 * h + pen;
        for (WORD horizontal = 1; horizontal <= 3; ++horizontal) {
          for (WORD vertical = 1; vertical <= 3; ++vertical) {
            SCOPED_TRACE(testing::Message() << "position " << horizontal << "/" << vertical);
            // The horizontal place goes in the high byte and the vertical one in the low byte:
            // right and top, 3 and 1, make 0x0301.
            const Picture picture = Paint(page, [&] { Put(STAMP_SET_POSITION, (horizontal << 8) | vertical); });
            ASSERT_TRUE(picture.copied);
            const Box ink = picture.Of(kInk);
            ASSERT_FALSE(ink.Empty());
            EXPECT_NEAR(ink.Width(), frameW, 2.0);
            EXPECT_NEAR(ink.Height(), frameH, 2.0);
            const RECT& p = picture.page;
            // On a page 106 wide, a frame of 49 starts 0, 28.5 or 57 pixels from the page's left
            // edge. The top follows the same three cases with the heights.
            const double expectedLeft = horizontal == 1 ? p.left : horizontal == 2 ? (p.left + p.right - frameW) / 2 : p.right - frameW;
            const double expectedTop = vertical == 1 ? p.top : vertical == 2 ? (p.top + p.bottom - frameH) / 2 : p.bottom - frameH;
            EXPECT_NEAR(ink.left, expectedLeft, 2.0);
            EXPECT_NEAR(ink.top, expectedTop, 2.0);
            // The text is centred in its frame: ink inside the frame's middle third.
            const LONG cx = (ink.left + ink.right) / 2;
            const LONG cy = (ink.top + ink.bottom) / 2;
            // Only count is used; the edges keep their start values. The scan reaches a third of
            // the text size from the centre while the frame line lies about 0.6 of it away, so the
            // frame cannot pass for text.
            Box middle;
            for (LONG y = cy - static_cast<LONG>(h / 3); y <= cy + static_cast<LONG>(h / 3); ++y)
              for (LONG x = cx - static_cast<LONG>(w / 3); x <= cx + static_cast<LONG>(w / 3); ++x)
                if (picture.At(x, y) == kInk) ++middle.count;
            EXPECT_GT(middle.count, 0) << "the text inside the frame";
          }
        }
      },
      Page());
}

TEST_F(WatermarkPreview, TheCircleAndTheTurnedFrameHaveTheirSizes) {
  RunPage(
      [&](HWND, HWND page) {
        double w = 0, h = 0;
        INT pen = 0;
        Measure(page, &w, &h, &pen);
        // The circle goes around the text's corners, so it starts from the diagonal and adds the
        // pen on both sides: text of 40 x 30 with a pen of 1 gives 50 + 2 = 52.
        const double diameter = std::sqrt(w * w + h * h) + 2 * pen;
        const Picture circle = Paint(page, [&] {
          Put(STAMP_SET_FRAME, 2);
          Put(STAMP_SET_POSITION, 0x0202);
        });
        const Box round = circle.Of(kInk);
        EXPECT_NEAR(round.Width(), diameter, 2.0);
        EXPECT_NEAR(round.Height(), diameter, 2.0);
        EXPECT_NEAR((round.left + round.right) / 2.0, (circle.page.left + circle.page.right) / 2.0, 2.0);

        const double frameW = 1.2 * w + pen;
        const double frameH = 1.2 * h + pen;
        const double turn = 30.0 * 3.14159265358979 / 180.0;
        // The centred position from the circle paint still holds, which keeps the turned frame
        // away from the page edges. The angle is in tenths of a degree, so 300 is the 30 degrees
        // of turn.
        const Picture turned = Paint(page, [&] {
          Put(STAMP_SET_FRAME, 1);
          Put(STAMP_SET_ANGLE, 300);
        }, "watermark_preview_turned.png");
        const Box box = turned.Of(kInk);
        // Bounding box of a turned rectangle: each side adds its projection on the axis. A 49 x 13
        // frame at 30 degrees measures about 42.4 + 6.5 = 48.9 across and 24.5 + 11.3 = 35.8 down.
        // Slanted edges round less evenly, hence the wider tolerance.
        EXPECT_NEAR(box.Width(), frameW * std::cos(turn) + frameH * std::sin(turn), 3.0);
        EXPECT_NEAR(box.Height(), frameW * std::sin(turn) + frameH * std::cos(turn), 3.0);
      },
      Page());
}

TEST_F(WatermarkPreview, LightAndMonochromeChangeTheInk) {
  RunPage(
      [&](HWND, HWND page) {
        // Each channel is halved and raised by 128. With integer division 255 / 2 is 127, so red
        // stays at 255 and the other two become 128.
        const COLORREF light = RGB(128 + 255 / 2, 128, 128);
        const Picture lighter = Paint(page, [&] { Put(STAMP_SET_LIGHT, 1); });
        EXPECT_FALSE(lighter.Has(kInk));
        EXPECT_TRUE(lighter.Has(light)) << "palette entry 15";
        // Pure red has only its own share of the grey: 255 * 85 = 21675, divided by 256 and cut to
        // 84.
        const BYTE grey = static_cast<BYTE>((255 * 85) / 256);
        const Picture mono = Paint(page, [&] {
          // Light has to go off again, or the grey would be made from the lightened colour and
          // miss the expected value.
          Put(STAMP_SET_LIGHT, 0);
          Put(kSetColourMode, 1);
        });
        EXPECT_FALSE(mono.Has(kInk));
        EXPECT_TRUE(mono.Has(RGB(grey, grey, grey)));
      },
      Page());
}

TEST_F(WatermarkPreview, RepeatTilesThePage) {
  RunPage(
      [&](HWND, HWND page) {
        const Picture tiled = Paint(page, [&] { Put(STAMP_SET_REPEAT, 1); }, "watermark_preview_tiled_text.png");
        ASSERT_TRUE(tiled.copied);
        const RECT& p = tiled.page;
        const LONG midX = (p.left + p.right) / 2;
        const LONG midY = (p.top + p.bottom) / 2;
        // Ink counts by quarter, indexed top left 0, top right 1, bottom left 2, bottom right 3. A
        // single copy in one corner would leave some of them at zero.
        LONG quarters[4] = {};
        for (LONG y = p.top; y < p.bottom; ++y)
          for (LONG x = p.left; x < p.right; ++x)
            if (tiled.At(x, y) == kInk) ++quarters[(y >= midY ? 2 : 0) + (x >= midX ? 1 : 0)];
        for (LONG q : quarters) EXPECT_GT(q, 0);
        // Nothing outside the page.
        const Box ink = tiled.Of(kInk);
        EXPECT_GE(ink.left, p.left);
        // Box edges are inclusive and the page's are exclusive, so a last ink column equal to
        // p.right would already lie outside.
        EXPECT_LT(ink.right, p.right);
        EXPECT_LT(ink.bottom, p.bottom);
      },
      Page());
}

TEST_F(WatermarkPreview, BadSettingsDrawThePageWithoutWatermark) {
  RunPage(
      [&](HWND, HWND page) {
        const Picture none = Paint(page, [&] { Put(kSetResolution, 0); });
        EXPECT_TRUE(none.copied);
        // White pixels show that the page itself was still painted; missing ink alone would also
        // fit a blank picture.
        EXPECT_TRUE(none.Has(RGB(255, 255, 255)));
        EXPECT_FALSE(none.Has(kInk));
        // A repeated empty text has no box to repeat.
        const Picture empty = Paint(page, [&] {
          // The resolution has to be valid again, otherwise the zero from the paint before would
          // explain the missing ink instead of the empty text.
          Put(kSetResolution, 600);
          SetText(STAMP_SET_TEXT, u"");
          Put(STAMP_SET_REPEAT, 1);
          Put(STAMP_SET_FRAME, 0);
        });
        EXPECT_TRUE(empty.copied);
        EXPECT_FALSE(empty.Has(kInk));
        // An unknown frame stops painting: the picture is not copied.
        const Picture odd = Paint(page, [&] {
          // Text and repeat return to working values so that the frame value 3 is the only thing
          // left to stop the painter.
          SetText(STAMP_SET_TEXT, u"SAMPLE");
          Put(STAMP_SET_REPEAT, 0);
          Put(STAMP_SET_FRAME, 3);
        });
        EXPECT_FALSE(odd.copied);
      },
      Page());
}

class BitmapPreview : public WatermarkPreview {
 protected:
  // Empties the text the fixture's stamp brought along before naming the bitmap. A scale of 1000
  // is the bitmap's natural size.
  void UseBitmap(const char16_t* path, WORD position, WORD scale, DWORD repeat) {
    SetText(STAMP_SET_TEXT, u"");
    SetText(STAMP_SET_BITMAP_PATH, path);
    Put(STAMP_SET_POSITION, position);
    Put(STAMP_SET_BITMAP_SCALE, scale);
    Put(STAMP_SET_REPEAT, repeat);
  }
};

TEST_F(BitmapPreview, ABitmapIsSizedByItsResolutionAndScale) {
  // The files differ only in pixels per metre: 3780 is 96 dpi, 7560 is twice that, and 0 gives no
  // resolution, for which the cases expect the 96 dpi size.
  WriteBitmap(u"C:\\mark.bmp", 100, 50, 3780);
  WriteBitmap(u"C:\\nores.bmp", 100, 50, 0);
  WriteBitmap(u"C:\\fine.bmp", 100, 50, 7560);
  struct Case {
    const char16_t* path;
    WORD scale;
    LONG width, height;  // trunc(V), trunc(Q): 100 px at 96 dpi = 26.46 mm, 1.909 mm per pixel
  };
  // 26.46 mm / 1.909 = 13.86, cut to 13, and half of it, 6.93, to 6. Scale 2000 doubles before
  // cutting, so 27.7 becomes 27, not 26. The finer file halves the size and scale 2000 brings it
  // back to 13 x 6.
  const Case cases[] = {
      {u"C:\\mark.bmp", 1000, 13, 6},
      {u"C:\\nores.bmp", 1000, 13, 6},
      {u"C:\\mark.bmp", 2000, 27, 13},
      {u"C:\\fine.bmp", 2000, 13, 6},
  };
  RunPage(
      [&](HWND, HWND page) {
        for (const Case& c : cases) {
          // The index is the distance from the array's start, which works only while c is a
          // reference into cases and not a copy.
          SCOPED_TRACE(testing::Message() << "case " << (&c - cases) << ", scale " << c.scale);
          const Picture picture = Paint(page, [&] { UseBitmap(c.path, 0x0101, c.scale, 0); });
          ASSERT_TRUE(picture.copied);
          const Box red = picture.Of(kInk);
          EXPECT_EQ(red.Width(), c.width);
          EXPECT_EQ(red.Height(), c.height);
          EXPECT_EQ(red.left, picture.page.left);
          EXPECT_EQ(red.top, picture.page.top);
        }
        // Bottom right: PW - V - 2, PH - Q - 2 inside the page.
        const Picture corner = Paint(page, [&] { UseBitmap(u"C:\\mark.bmp", 0x0303, 1000, 0); });
        const Box red = corner.Of(kInk);
        // In numbers, the copy starts 106 - 13 - 2 = 91 pixels right of and 151 - 6 - 2 = 143
        // below the page's corner.
        EXPECT_EQ(red.left, corner.page.left + 106 - 13 - 2);
        EXPECT_EQ(red.top, corner.page.top + 151 - 6 - 2);
        // Repeated: the page tiled with whole copies from its corner.
        const Picture tiled = Paint(page, [&] { UseBitmap(u"C:\\mark.bmp", 0x0101, 1000, 1); },
                                    "watermark_preview_tiled_bitmap.png");
        const Box all = tiled.Of(kInk);
        EXPECT_EQ(all.left, tiled.page.left);
        EXPECT_EQ(all.top, tiled.page.top);
        EXPECT_EQ(all.right, tiled.page.right - 1);
        EXPECT_EQ(all.bottom, tiled.page.bottom - 1);
        // The four edges alone would allow gaps between copies; only the full count of 16006 rules
        // them out.
        EXPECT_EQ(all.count, 106 * 151) << "every page pixel";
      },
      Page());
}

TEST_F(BitmapPreview, TheOrientationPicksThePagePicture) {
  RunPage(
      [&](HWND, HWND page) {
        // The picture's corner pixel codes its resource number.
        const Picture portrait = Paint(page, [&] { Put(kSetOrientation, DMORIENT_PORTRAIT); });
        EXPECT_TRUE(portrait.Has(RGB(530 >> 8, 530 & 0xFF, 0xA5)));
        EXPECT_EQ(portrait.page.right - portrait.page.left, 106);
        EXPECT_EQ(portrait.page.bottom - portrait.page.top, 151);
        // Paint looks for the 530 colour first and takes the landscape size of 151 x 106 only when
        // no pixel has it.
        const Picture landscape = Paint(page, [&] { Put(kSetOrientation, DMORIENT_LANDSCAPE); });
        EXPECT_TRUE(landscape.Has(RGB(529 >> 8, 529 & 0xFF, 0xA5)));
        EXPECT_EQ(landscape.page.right - landscape.page.left, 151);
        EXPECT_EQ(landscape.page.bottom - landscape.page.top, 106);
      },
      Page());
}

TEST_F(BitmapPreview, TinyTilesAndMissingFilesLeaveThePageWithoutWatermark) {
  // One pixel at 96 dpi is 0.26 mm, about 0.14 preview pixels; scale 1 then leaves a thousandth of
  // that.
  WriteBitmap(u"C:\\dot.bmp", 1, 1, 3780);
  pt::ExpectedMessageBox box;
  box.answer = IDOK;
  box.textContains = WText(W(u"cannot be found"));
  // Registered before the page opens, because the box comes up in the middle of a paint and needs
  // its answer ready.
  pt::ExpectMessageBox(box);
  RunPage(
      [&](HWND, HWND page) {
        // Scale 1 of a one-pixel bitmap: a tile far under one pixel.
        const Picture tiny = Paint(page, [&] { UseBitmap(u"C:\\dot.bmp", 0x0101, 1, 1); });
        EXPECT_TRUE(tiny.copied);
        EXPECT_FALSE(tiny.Has(kInk));
        // However often it repaints, a missing file shows its box once.
        for (int i = 0; i < 3; ++i) {
          // Each round sets the same path again, so writing an unchanged path must not bring the
          // box back either.
          const Picture missing = Paint(page, [&] { UseBitmap(u"C:\\gone.bmp", 0x0101, 1000, 0); });
          EXPECT_TRUE(missing.copied);
          EXPECT_TRUE(missing.Has(RGB(255, 255, 255)));
        }
        EXPECT_EQ(pt::ShownMessageBoxes().size(), 1u);
      },
      Page());
}

}  // namespace watermark_preview_test

namespace watermark_preview_test {

// The page as a person sees it, with a framed text and with a tiled bitmap,
// upright and turned.
TEST_F(BitmapPreview, PicturesOfThePage) {
  // At 945 pixels per metre, 60 pixels are 63.5 mm, about 33 preview pixels at natural size: large
  // enough for the tiles to be seen singly.
  WriteBitmap(u"C:\\tile.bmp", 60, 30, 945, true);
  struct Case {
    const char* picture;
    bool bitmap;
    DWORD orientation;
  };
  for (const Case& c : {Case{"watermark_page_text_portrait.png", false, DMORIENT_PORTRAIT},
                        Case{"watermark_page_text_landscape.png", false, DMORIENT_LANDSCAPE},
                        Case{"watermark_page_bitmap_portrait.png", true, DMORIENT_PORTRAIT},
                        Case{"watermark_page_bitmap_landscape.png", true, DMORIENT_LANDSCAPE}}) {
    SCOPED_TRACE(c.picture);
    StampRecord stamp = c.bitmap ? BitmapStamp(u"Tiles", u"C:\\tile.bmp") : TextStamp(u"Framed", u"SAMPLE");
    if (c.bitmap) {
      stamp.dwSetting1288 = 1;
    } else {
      stamp.dwColor = kInk;
      stamp.dwSetting1287 = 0;
      stamp.bSetting302 = 1;
      stamp.wSetting303 = 0x0202;
      stamp.font.lfHeight = 60;
      stamp.font.lfEscapement = stamp.font.lfOrientation = 300;
    }
    // Stamp and orientation are in place before RunPage, so the page opens with them; the other
    // tests change settings while it is open. Each case gets a page of its own.
    Store(stamp);
    Use(stamp);
    Set(kSetOrientation, c.orientation);
    RunPage(
        [&](HWND sheetWindow, HWND page) {
          HWND preview = GetDlgItem(page, STAMP_PAGE_PREVIEW);
          // RDW_UPDATENOW makes the control paint before the call returns, so the PNG and the
          // pixels read below show the current settings.
          RedrawWindow(preview, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
          pt::PumpMessages();
          EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath(c.picture)));
          // The control shows the painted picture: the watermark's colour is on it.
          RECT client{};
          GetClientRect(preview, &client);
          // Both loops stop at the first red pixel, as reading a window pixel by pixel is slow and
          // one is enough.
          bool inked = false;
          for (LONG y = 0; y < client.bottom && !inked; ++y)
            for (LONG x = 0; x < client.right && !inked; ++x) inked = pt::WindowPixel(preview, x, y) == kInk;
          EXPECT_TRUE(inked);
        },
        Page());
  }
}

}  // namespace watermark_preview_test
