// Little CMS as a loose oracle: profiles it authors (v2, 'curv' TRCs and an
// 'mft2' lut) converted by our reader and by Little CMS itself to sRGB. The
// white adaptation here is our own, not Little CMS's Bradford, so saturated
// colours drift further than grays. From a D50 white our matrix leaves about
// 4.7 % linear red in pure blue (and -4.7 % green in pure red, clipped), which
// the sRGB curve lifts to about 60 levels at the dark end: the saturated bound
// is that, not noise. The tolerances are what was measured with headroom of a
// level or three; the converter's numbers are never tuned to them.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "color/icc_conversion.h"
#include "icc_test_conversions.h"

namespace {

std::vector<BYTE> Save(cmsHPROFILE profile) {
  cmsSetProfileVersion(profile, 2.1);
  cmsUInt32Number size = 0;
  EXPECT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
  std::vector<BYTE> bytes(size);
  EXPECT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
  return bytes;
}

double SrgbDecode(double v) {
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

cmsHPROFILE SrgbLikeMatrixProfile(bool tabulated) {
  cmsCIExyY d65;
  cmsWhitePointFromTemp(&d65, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* curve;
  if (tabulated) {
    std::vector<cmsUInt16Number> table(1024);
    for (std::size_t i = 0; i < table.size(); ++i) {
      table[i] = static_cast<cmsUInt16Number>(std::lround(65535.0 * SrgbDecode(i / 1023.0)));
    }
    curve = cmsBuildTabulatedToneCurve16(nullptr, static_cast<cmsUInt32Number>(table.size()), table.data());
  } else {
    curve = cmsBuildGamma(nullptr, 2.2);
  }
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
  cmsFreeToneCurve(curve);
  return profile;
}

// sRGB to Lab (D50) through Little CMS, written in the v2 Lab encoding of a lut16.
cmsInt32Number SampleSrgbToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  cmsHTRANSFORM toLab = static_cast<cmsHTRANSFORM>(cargo);
  cmsCIELab lab;
  cmsDoTransform(toLab, in, &lab, 1);
  out[0] = static_cast<cmsUInt16Number>(std::clamp(std::lround(lab.L / 100.0 * 65280.0), 0L, 65535L));
  out[1] = static_cast<cmsUInt16Number>(std::clamp(std::lround((lab.a + 128.0) * 256.0), 0L, 65535L));
  out[2] = static_cast<cmsUInt16Number>(std::clamp(std::lround((lab.b + 128.0) * 256.0), 0L, 65535L));
  return TRUE;
}

cmsHPROFILE SrgbLikeScannerProfile() {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                           cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 2.1);
  cmsSetDeviceClass(profile, cmsSigInputClass);
  cmsSetColorSpace(profile, cmsSigRgbData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
  cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
  cmsStageSampleCLut16bit(clut, SampleSrgbToLab, toLab, 0);
  cmsPipelineInsertStage(lut, cmsAT_END, clut);
  EXPECT_TRUE(cmsWriteTag(profile, cmsSigAToB0Tag, lut));
  EXPECT_TRUE(cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ()));
  cmsPipelineFree(lut);
  cmsDeleteTransform(toLab);
  cmsCloseProfile(lab);
  cmsCloseProfile(srgb);
  return profile;
}

struct Deviation {
  int gray = 0;       // R = G = B
  int lowChroma = 0;  // max - min of the input at most 48
  int saturated = 0;  // everything else
};

Deviation Compare(const std::vector<BYTE>& bytes, const char* typeExpected, int modeExpected) {
  icc_test::OwnedConversion ours;
  EXPECT_EQ(ICC_LoadProfileFromMemory(&ours, bytes.data(), static_cast<DWORD>(bytes.size())), ICC_OK);
  EXPECT_EQ(ours.mode, modeExpected);
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), typeExpected, typeExpected + 4), bytes.end());

  cmsHPROFILE source = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM oracle = cmsCreateTransform(source, TYPE_BGR_8, srgb, TYPE_BGR_8,
                                            INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  Deviation d;
  for (int r = 0; r < 256; r += 15) {
    for (int g = 0; g < 256; g += 15) {
      for (int b = 0; b < 256; b += 15) {
        const BYTE in[3] = {static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r)};
        BYTE mine[3];
        BYTE theirs[3];
        ICC_ApplyConversion(&ours, in, mine, 1);
        cmsDoTransform(oracle, in, theirs, 1);
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
          worst = std::max(worst, std::abs(mine[c] - theirs[c]));
        }
        const int chroma = std::max({r, g, b}) - std::min({r, g, b});
        int& slot = chroma == 0 ? d.gray : (chroma <= 48 ? d.lowChroma : d.saturated);
        slot = std::max(slot, worst);
      }
    }
  }
  cmsDeleteTransform(oracle);
  cmsCloseProfile(srgb);
  cmsCloseProfile(source);
  return d;
}

TEST(IccLcmsOracle, MatrixProfilesWithGammaAndTabulatedCurves) {
  for (bool tabulated : {false, true}) {
    cmsHPROFILE p = SrgbLikeMatrixProfile(tabulated);
    const std::vector<BYTE> bytes = Save(p);
    cmsCloseProfile(p);
    const Deviation d = Compare(bytes, "curv", ICC_MODE_MATRIX);
    // Measured: gray 1 (gamma curve) and 0 (table), low chroma 6, saturated 61.
    EXPECT_LE(d.gray, 2) << tabulated;
    EXPECT_LE(d.lowChroma, 8) << tabulated;
    EXPECT_LE(d.saturated, 64) << tabulated;
  }
}

TEST(IccLcmsOracle, ScannerProfileWithALut16) {
  cmsHPROFILE p = SrgbLikeScannerProfile();
  const std::vector<BYTE> bytes = Save(p);
  cmsCloseProfile(p);
  const Deviation d = Compare(bytes, "mft2", ICC_MODE_GRID);
  // Measured: gray 0, low chroma 5, saturated 61.
  EXPECT_LE(d.gray, 2);
  EXPECT_LE(d.lowChroma, 7);
  EXPECT_LE(d.saturated, 64);
}

}  // namespace
