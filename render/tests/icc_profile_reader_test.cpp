// Loading ICC profiles: the result codes over built fixtures, the choice of
// grid or matrix mode, the length checks, memory failures and the file path.
#include <gtest/gtest.h>

#include <platform/testing.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "color/icc_conversion.h"
#include "icc_test_conversions.h"
#include "icc_fixture_builder.h"

namespace {

using namespace icc_fixture;

int Load(const Bytes& profile, ColorConversion* c) {
  return ICC_LoadProfileFromMemory(c, profile.data(), static_cast<DWORD>(profile.size()));
}

// The sRGB decoding curve at 1,024 even steps from 0 to 1. Steps up to 41 fall on the straight
// part (41 / 1023 is about 0.0401, below 0.04045) and step 42 is the first on the power curve;
// entry 41 becomes 203 and the last entry 65535.
Bytes Srgb256Trc() {
  std::vector<std::uint16_t> entries(1024);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const double v = static_cast<double>(i) / 1023.0;
    const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    entries[i] = static_cast<std::uint16_t>(std::lround(65535.0 * linear));
  }
  return Curv(entries);
}

// An 8-bit lut with 9 grid points a side. The mft1 layout carries no table counts: its tables hold
// 256 entries, so both sizes are 256 here.
Bytes Lut8Profile() {
  return ScannerProfile(Mft1(SrgbLikeLut(false, 9, 256, 256, "XYZ "))).Build();
}
// The 16-bit form states its own table sizes. 256 in and 4,096 out are the sizes tables get
// resampled to, so these need no stretching.
Bytes Lut16Profile() {
  return ScannerProfile(Mft2(SrgbLikeLut(true, 9, 256, 4096, "XYZ "))).Build();
}
Bytes MatrixSet() {
  return MatrixProfile(Srgb256Trc()).Build();
}

// A profile with the matrix set and then one more tag.
ProfileBuilder MatrixPlus(const char* sig, Bytes data) {
  // The matrix set already has tags such as 'rTRC'; sig may name one of them again, as the curve
  // count case does.
  ProfileBuilder p = MatrixProfile(Srgb256Trc());
  p.Add(sig, std::move(data));
  return p;
}

// A lut with chosen grid points and table lengths. The grid is resized along with its count, to 0,
// 3 or 24 values for 0, 1 or 2 points, so the data length agrees with the stated counts and a
// refusal comes from the counts themselves, not from a length check.
Lut Degenerate(std::uint8_t points, std::size_t inputs, std::size_t outputs) {
  Lut lut = SrgbLikeLut(true, 2, 2, 2, "XYZ ");
  lut.points = points;
  lut.clut.resize(3u * points * points * points, 0x4000);
  for (auto& t : lut.inputs) t = IdentityTable(inputs, false);
  for (auto& t : lut.outputs) t = IdentityTable(outputs, false);
  return lut;
}

// Works on its own copy. At size 131 the result ends one byte short of the 128-byte header plus
// the 4-byte tag count.
Bytes Cut(Bytes b, std::size_t size) {
  b.resize(size);
  return b;
}

// The largest difference, over a set of colours, between each converted
// component and its input: a conversion built from an sRGB-like profile should
// come close to leaving sRGB as it is.
int WorstDeviationFromIdentity(const ColorConversion& c) {
  // The steps 17, 51 and 85 all divide 255, so each component is tried at both 0 and 255, in 16 *
  // 6 * 4 = 384 colours. Pixels are laid out blue, green, red.
  int worst = 0;
  for (int r = 0; r < 256; r += 17) {
    for (int g = 0; g < 256; g += 51) {
      for (int b = 0; b < 256; b += 85) {
        const BYTE in[3] = {static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r)};
        BYTE out[3];
        ICC_ApplyConversion(&c, in, out, 1);
        for (int ch = 0; ch < 3; ++ch) {
          // BYTE operands widen to int before the subtraction, so an output below its input gives
          // a negative number for abs and does not wrap.
          worst = std::max(worst, std::abs(out[ch] - in[ch]));
        }
      }
    }
  }
  return worst;
}

// Takes the number of live heap blocks before each test, so that a test can tell what loading left
// behind. The difference is unsigned: dropping below the starting count would show as a huge
// number and also fail a comparison with 0. Failures armed in a test are cleared in TearDown, even
// when an ASSERT leaves the test early.
class IccLoad : public ::testing::Test {
 protected:
  void SetUp() override { heapBlocks_ = platform::testing::LiveHeapBlockCount(); }
  void TearDown() override { platform::testing::ClearFailures(); }
  std::size_t LiveBlocksSinceStart() const { return platform::testing::LiveHeapBlockCount() - heapBlocks_; }

 private:
  std::size_t heapBlocks_ = 0;
};

// Apart from the scanner without a white point, the rejected fixtures start from a loadable matrix
// set and change one thing, so the code returned can be put down to that change.
TEST_F(IccLoad, ResultCodesOverBuiltProfiles) {
  struct Case {
    const char* what;
    Bytes profile;
    int result;
    int mode;
  };
  ProfileBuilder noAcsp = MatrixProfile(Srgb256Trc());
  noAcsp.FileSignature("ascp");
  ProfileBuilder cmyk = MatrixProfile(Srgb256Trc());
  cmyk.DataSpace("CMYK");
  ProfileBuilder labMonitor = MatrixProfile(Srgb256Trc());
  labMonitor.ConnectionSpace("Lab ");
  ProfileBuilder printer = MatrixProfile(Srgb256Trc());
  printer.DeviceClass("prtr");
  ProfileBuilder rgbPcs = MatrixProfile(Srgb256Trc());
  rgbPcs.ConnectionSpace("RGB ");
  ProfileBuilder noTags = MatrixProfile(Srgb256Trc());
  noTags.TagCount(0);
  ProfileBuilder shortWhite = MatrixProfile(Srgb256Trc());
  shortWhite.OverrideTag(0, std::nullopt, 12);  // 'wtpt' claims 12 of its 20 bytes
  // Has neither a white point nor a matrix set to fall back on, so a readable lut alone must not
  // be enough.
  ProfileBuilder lutNoWhite;
  lutNoWhite.DeviceClass("scnr").Add("A2B0", Mft2(SrgbLikeLut(true, 3, 2, 2, "XYZ ")));

  const Case cases[] = {
      {"131 bytes", Cut(MatrixSet(), 131), ICC_ERR_READ, ICC_MODE_NONE},
      {"tag cut short", shortWhite.Build(), ICC_ERR_READ, ICC_MODE_NONE},
      {"no acsp", noAcsp.Build(), ICC_ERR_SIGNATURE, ICC_MODE_NONE},
      {"CMYK data", cmyk.Build(), ICC_ERR_COLOR_SPACE, ICC_MODE_NONE},
      {"mntr with Lab", labMonitor.Build(), ICC_ERR_COLOR_SPACE, ICC_MODE_NONE},
      {"prtr class", printer.Build(), ICC_ERR_COLOR_SPACE, ICC_MODE_NONE},
      {"RGB connection space", rgbPcs.Build(), ICC_ERR_INCOMPLETE, ICC_MODE_NONE},
      {"tag count 0", noTags.Build(), ICC_ERR_INCOMPLETE, ICC_MODE_NONE},
      {"scnr lut without wtpt", lutNoWhite.Build(), ICC_ERR_INCOMPLETE, ICC_MODE_NONE},
      {"matrix profile", MatrixSet(), ICC_OK, ICC_MODE_MATRIX},
      {"mft1 scanner", Lut8Profile(), ICC_OK, ICC_MODE_GRID},
      {"mft2 scanner", Lut16Profile(), ICC_OK, ICC_MODE_GRID},
  };
  for (const auto& c : cases) {
    icc_test::OwnedConversion conv;
    conv.mode = 7;  // anything: loading decides
    EXPECT_EQ(Load(c.profile, &conv), c.result) << c.what;
    EXPECT_EQ(conv.mode, c.mode) << c.what;
    EXPECT_EQ(conv.grid != nullptr, c.mode == ICC_MODE_GRID) << c.what;
    // Checked while conv is still in scope, so the loader itself must have freed its blocks. A
    // loaded grid lives until the destructor runs at the end of its pass, which is why the
    // successful cases are only counted after the loop.
    if (c.result != ICC_OK) {
      EXPECT_EQ(LiveBlocksSinceStart(), 0u) << c.what;
    }
  }
  EXPECT_EQ(LiveBlocksSinceStart(), 0u);
  // The temporary profile lasts to the end of the full expression, so its pointer stays valid for
  // the call.
  EXPECT_EQ(ICC_LoadProfileFromMemory(nullptr, MatrixSet().data(), 500), ICC_ERR_NULL);
}

TEST_F(IccLoad, AddedLengthAndContentChecks) {
  struct Case {
    const char* what;
    Bytes profile;
    int result;
  };
  ProfileBuilder pastEnd = MatrixProfile(Srgb256Trc());
  // With the 20 bytes of an XYZ tag, 0xFFFFFFF0 + 20 comes to 4 in 32 bits, which would look like
  // an end inside the file. The bounds check must not depend on that sum.
  pastEnd.OverrideTag(1, 0xFFFFFFF0u, std::nullopt);  // 'rXYZ' far past the end, offset + size wraps 32 bits
  ProfileBuilder sizePastEnd = MatrixProfile(Srgb256Trc());
  sizePastEnd.OverrideTag(4, std::nullopt, 100000);  // a TRC running past the end
  Bytes curvTooLong = Srgb256Trc();
  // Bytes 8 to 11 hold the count, high byte first. 1,024 is 00 00 04 00, and writing 0x10 into
  // byte 10 makes it 00 00 10 00, or 4,096 entries.
  curvTooLong[10] = 0x10;  // count 0x1000 + 1024 in a tag of 1024 entries
  ProfileBuilder manyTags = MatrixProfile(Srgb256Trc());
  // At 12 bytes an entry the tag table would need 0xC0000000 bytes, far more than the file has.
  manyTags.TagCount(0x10000000);
  // In 16.16 units the X values round to 32768, 26214 and -58982, which add up to exactly 0. No
  // scale factor can bring such a sum to the white's X.
  ProfileBuilder zeroSum;
  zeroSum.Add("wtpt", Xyz(kD50[0], kD50[1], kD50[2]))
      .Add("rXYZ", Xyz(0.5, 0.2, 0.0))
      .Add("gXYZ", Xyz(0.4, 0.7, 0.1))
      .Add("bXYZ", Xyz(-0.9, 0.1, 0.7))  // X column sums to 0
      .Add("rTRC", Curv({}))
      .Add("gTRC", Curv({}))
      .Add("bTRC", Curv({}));
  // Only the white's Y is 0. The colorants are usable, their Y values adding up to 0.2225 + 0.7169
  // + 0.0606 = 1.0, so the refusal comes from the white point.
  ProfileBuilder noWhiteMatrix;
  noWhiteMatrix.Add("wtpt", Xyz(0.9642, 0.0, 0.8249))
      .Add("rXYZ", Xyz(0.4361, 0.2225, 0.0139))
      .Add("gXYZ", Xyz(0.3851, 0.7169, 0.0971))
      .Add("bXYZ", Xyz(0.1431, 0.0606, 0.7141))
      .Add("rTRC", Curv({}))
      .Add("gTRC", Curv({}))
      .Add("bTRC", Curv({}));
  ProfileBuilder zeroWhiteScanner = ScannerProfile(Mft2(SrgbLikeLut(true, 3, 2, 2, "XYZ ")));
  // Just the red curve is parametric. One TRC of a type the reader does not take rules out the
  // whole matrix set, and there is no lut to use instead.
  ProfileBuilder paraTrc;
  paraTrc.Add("wtpt", Xyz(kD50[0], kD50[1], kD50[2]))
      .Add("rXYZ", Xyz(0.4361, 0.2225, 0.0139))
      .Add("gXYZ", Xyz(0.3851, 0.7169, 0.0971))
      .Add("bXYZ", Xyz(0.1431, 0.0606, 0.7141))
      .Add("rTRC", Para(0, {2.2}))
      .Add("gTRC", Curv({}))
      .Add("bTRC", Curv({}));
  // This scanner has no matrix set behind its lut, so a channel count the reader does not take
  // ends as ICC_ERR_INCOMPLETE.
  Lut fourIn = SrgbLikeLut(true, 2, 2, 2, "XYZ ");
  fourIn.inputChannels = 4;
  Bytes clutCut = Mft2(SrgbLikeLut(true, 5, 2, 2, "XYZ "));
  // Three output tables of two 16-bit entries take the last 12 bytes, so cutting 13 also removes
  // one byte of the grid.
  clutCut.resize(clutCut.size() - 13);  // short of its output tables
  // Colorants that cancel out except for a sliver: RGB white needs a matrix
  // far beyond what 16.16 coefficients hold.
  ProfileBuilder hugeCoefficients;
  // Each value fits 16.16 by itself. The X values add up to 0.6431, so reaching a D50 white X of
  // about 0.964 takes a factor of about 1.5, and 30000 becomes about 45000, past the limit of
  // 32768.
  hugeCoefficients.Add("wtpt", Xyz(kD50[0], kD50[1], kD50[2]))
      .Add("rXYZ", Xyz(30000.0, 0.2225, 0.0139))
      .Add("gXYZ", Xyz(-29999.5, 0.7169, 0.0971))
      .Add("bXYZ", Xyz(0.1431, 0.0606, 0.7141))
      .Add("rTRC", Curv({}))
      .Add("gTRC", Curv({}))
      .Add("bTRC", Curv({}));

  // There are two kinds of refusal here: an offset, size or count that reaches past the bytes
  // present gives ICC_ERR_READ, while data that is present but cannot make a conversion gives
  // ICC_ERR_INCOMPLETE.
  const Case cases[] = {
      {"tag offset past the file end", pastEnd.Build(), ICC_ERR_READ},
      {"tag size past the file end", sizePastEnd.Build(), ICC_ERR_READ},
      {"curv count past its tag", MatrixPlus("rTRC", curvTooLong).Build(), ICC_ERR_READ},
      {"tag count 0x10000000", manyTags.Build(), ICC_ERR_READ},
      {"lut shorter than its counts", ScannerProfile(clutCut).Build(), ICC_ERR_READ},
      {"grid points 0", ScannerProfile(Mft2(Degenerate(0, 2, 2))).Build(), ICC_ERR_INCOMPLETE},
      {"grid points 1", ScannerProfile(Mft2(Degenerate(1, 2, 2))).Build(), ICC_ERR_INCOMPLETE},
      {"1-entry input tables", ScannerProfile(Mft2(Degenerate(2, 1, 2))).Build(), ICC_ERR_INCOMPLETE},
      {"1-entry output tables", ScannerProfile(Mft2(Degenerate(2, 2, 1))).Build(), ICC_ERR_INCOMPLETE},
      {"zero colorant sum", zeroSum.Build(), ICC_ERR_INCOMPLETE},
      {"white Y of 0, matrix", noWhiteMatrix.Build(), ICC_ERR_INCOMPLETE},
      {"para TRC", paraTrc.Build(), ICC_ERR_INCOMPLETE},
      {"coefficient beyond 16.16", hugeCoefficients.Build(), ICC_ERR_INCOMPLETE},
      {"4-channel lut", ScannerProfile(Mft2(fourIn)).Build(), ICC_ERR_INCOMPLETE},
  };
  for (const auto& c : cases) {
    icc_test::OwnedConversion conv;
    EXPECT_EQ(Load(c.profile, &conv), c.result) << c.what;
    EXPECT_EQ(conv.mode, ICC_MODE_NONE) << c.what;
    EXPECT_EQ(conv.grid, nullptr) << c.what;
    EXPECT_EQ(LiveBlocksSinceStart(), 0u) << c.what;
  }

  // A white of (0, 0, 0) in a scanner profile.
  Bytes scanner = zeroWhiteScanner.Build();
  const Bytes white = Xyz(kD65[0], kD65[1], kD65[2]);
  // The tag is found by its bytes, which works as long as ScannerProfile writes the D65 white. If
  // that changes, the ASSERT stops the test before the fill can run past the end.
  const auto at = std::search(scanner.begin(), scanner.end(), white.begin(), white.end());
  ASSERT_NE(at, scanner.end());
  // An XYZ tag opens with a 4-byte type and 4 reserved bytes; bytes 8 to 19 are its three numbers.
  // Clearing just these leaves a well-formed tag.
  std::fill(at + 8, at + 20, 0);
  icc_test::OwnedConversion conv;
  EXPECT_EQ(Load(scanner, &conv), ICC_ERR_INCOMPLETE);
  EXPECT_EQ(LiveBlocksSinceStart(), 0u);
}

TEST_F(IccLoad, ModeChoice) {
  // A scanner with both a lut and the full matrix set uses the grid.
  ProfileBuilder both = MatrixProfile(Srgb256Trc());
  both.DeviceClass("scnr").Add("A2B0", Mft2(SrgbLikeLut(true, 9, 256, 4096, "XYZ ")));
  // A display with an 'A2B0' never uses it.
  ProfileBuilder monitorWithLut = MatrixProfile(Srgb256Trc());
  monitorWithLut.Add("A2B0", Mft2(SrgbLikeLut(true, 9, 256, 4096, "XYZ ")));
  // A lut this reader does not take falls to the matrix set.
  Lut fourOut = SrgbLikeLut(true, 2, 2, 2, "XYZ ");
  fourOut.outputChannels = 4;
  ProfileBuilder scannerFourOut = MatrixProfile(Srgb256Trc());
  scannerFourOut.DeviceClass("scnr").Add("A2B0", Mft2(fourOut));
  Bytes otherType = Mft2(SrgbLikeLut(true, 2, 2, 2, "XYZ "));
  // Replaces only the 4-byte type and leaves the mft2 body behind it, so the type alone has to
  // turn the reader away.
  std::memcpy(otherType.data(), "mAB ", 4);
  ProfileBuilder scannerOtherType = MatrixProfile(Srgb256Trc());
  scannerOtherType.DeviceClass("scnr").Add("A2B0", otherType);

  struct Case {
    const char* what;
    Bytes profile;
    int mode;
  };
  const Case cases[] = {
      {"scnr with lut and matrix set", both.Build(), ICC_MODE_GRID},
      {"mntr with lut and matrix set", monitorWithLut.Build(), ICC_MODE_MATRIX},
      {"scnr with a 4-output lut", scannerFourOut.Build(), ICC_MODE_MATRIX},
      {"scnr with an mAB lut", scannerOtherType.Build(), ICC_MODE_MATRIX},
  };
  for (const auto& c : cases) {
    icc_test::OwnedConversion conv;
    ASSERT_EQ(Load(c.profile, &conv), ICC_OK) << c.what;
    EXPECT_EQ(conv.mode, c.mode) << c.what;
    // The mode alone would not show that the chosen path works. Grid and matrix both describe an
    // sRGB-like device here, so one tolerance serves both.
    EXPECT_LE(WorstDeviationFromIdentity(conv), 4) << c.what;
  }
}

TEST_F(IccLoad, SrgbLikeLutsComeCloseToIdentityInBothConnectionSpaces) {
  struct Case {
    const char* what;
    Bytes profile;
    // Set a little above the measured deviation, for example 3 for a measured 2 and 32 for a
    // measured 29, so a small rounding change passes and a real loss of accuracy does not.
    int tolerance;
  };
  // Odd table sizes get resampled to 256 input and 4,096 output entries.
  // Measured: 2, 2, 1 for the 16-bit luts; the 8-bit ones quantise (linear
  // light in 8 bits loses the darks, Lab in 8 bits loses saturated steps):
  // 29 and 18.
  const Case cases[] = {
      {"mft2 XYZ", Lut16Profile(), 3},
      {"mft2 XYZ, 37 in, 1001 out", ScannerProfile(Mft2(SrgbLikeLut(true, 9, 37, 1001, "XYZ "))).Build(), 3},
      {"mft2 Lab, 37 in, 1001 out",
       ScannerProfile(Mft2(SrgbLikeLut(true, 17, 37, 1001, "Lab ")), "Lab ").Build(), 4},
      {"mft1 XYZ", Lut8Profile(), 32},
      {"mft1 Lab", ScannerProfile(Mft1(SrgbLikeLut(false, 17, 256, 256, "Lab ")), "Lab ").Build(), 20},
  };
  for (const auto& c : cases) {
    icc_test::OwnedConversion conv;
    ASSERT_EQ(Load(c.profile, &conv), ICC_OK) << c.what;
    ASSERT_EQ(conv.mode, ICC_MODE_GRID) << c.what;
    const int worst = WorstDeviationFromIdentity(conv);
    EXPECT_LE(worst, c.tolerance) << c.what;
  }

  // The input curve of a resampled table keeps both ends.
  Lut odd = SrgbLikeLut(true, 3, 37, 1001, "XYZ ");
  // Stretching 37 entries over 256 puts entry i at i * 36 / 255, which is exactly 0 and 36 at the
  // ends, so these values must arrive unblended. An identity table would not have them, and only
  // channel 1 is changed.
  odd.inputs[1].front() = 1234;
  odd.inputs[1].back() = 60000;
  icc_test::OwnedConversion conv;
  ASSERT_EQ(Load(ScannerProfile(Mft2(odd)).Build(), &conv), ICC_OK);
  EXPECT_EQ(conv.inputCurves[1][0], 1234);
  EXPECT_EQ(conv.inputCurves[1][255], 60000);
}

TEST_F(IccLoad, EveryAllocationFailureAnswersOutOfMemoryAndLeavesNothing) {
  for (const Bytes& profile : {Lut16Profile(), MatrixSet()}) {
    int result = ICC_ERR_NO_MEMORY;
    unsigned n = 1;
    // Fails the first allocation, then the second, and so on, until a load makes fewer than n
    // allocations and succeeds. The limit of 64 ends the loop if loading never recovers.
    for (; result == ICC_ERR_NO_MEMORY && n < 64; ++n) {
      platform::testing::FailNthCall("GlobalAlloc", n);
      icc_test::OwnedConversion conv;
      result = Load(profile, &conv);
      platform::testing::ClearFailures();
      if (result == ICC_ERR_NO_MEMORY) {
        EXPECT_EQ(conv.mode, ICC_MODE_NONE) << n;
        EXPECT_EQ(conv.grid, nullptr) << n;
        EXPECT_EQ(LiveBlocksSinceStart(), 0u) << n;
      }
    }
    EXPECT_EQ(result, ICC_OK);
    // With k allocations, passes 1 to k fail, pass k + 1 succeeds and the last increment leaves n
    // at k + 2. More than 3 therefore means at least two allocations were made to fail.
    EXPECT_GT(n, 3u);  // the table, the tags and (for the lut) grid and work tables each failed once
  }
}

TEST_F(IccLoad, ReleaseFreesTheGridAndResetsTheRecord) {
  icc_test::OwnedConversion conv;
  ASSERT_EQ(Load(Lut16Profile(), &conv), ICC_OK);
  EXPECT_EQ(LiveBlocksSinceStart(), 1u);  // only the grid stays
  // Set by hand so that the check after release shows this field being cleared too, along with the
  // mode and the grid.
  conv.whitePreserving = 1;
  EXPECT_EQ(ICC_ReleaseConversion(&conv), 0);
  EXPECT_EQ(conv.mode, ICC_MODE_NONE);
  EXPECT_EQ(conv.grid, nullptr);
  EXPECT_EQ(conv.whitePreserving, 0);
  EXPECT_EQ(LiveBlocksSinceStart(), 0u);
  EXPECT_EQ(ICC_ReleaseConversion(nullptr), -1);

  // Loading again into a loaded record does not lose the first grid.
  ASSERT_EQ(Load(Lut16Profile(), &conv), ICC_OK);
  // The block count is the proof: still 1 after the second load means the first grid was freed.
  ASSERT_EQ(Load(Lut8Profile(), &conv), ICC_OK);
  EXPECT_EQ(LiveBlocksSinceStart(), 1u);
}

TEST_F(IccLoad, ThroughTheFileLayer) {
  // This host folder stands for the C: drive, so profiles/scanner.icc below it is what the loader
  // opens as C:\profiles\scanner.icc.
  const std::string folder = platform::testing::FileSystemRoot() + "/profiles";
  std::filesystem::create_directories(folder);
  const Bytes profile = Lut16Profile();
  {
    // The inner scope closes the stream, which flushes the bytes before the loader opens the file.
    std::ofstream f(folder + "/scanner.icc", std::ios::binary);
    f.write(reinterpret_cast<const char*>(profile.data()), static_cast<std::streamsize>(profile.size()));
  }
  const std::size_t handles = platform::testing::LiveHandleCount();

  icc_test::OwnedConversion conv;
  EXPECT_EQ(ICC_LoadProfile(&conv, "C:\\profiles\\scanner.icc"), ICC_OK);
  EXPECT_EQ(conv.mode, ICC_MODE_GRID);
  BYTE fromFile[3];
  const BYTE pixel[3] = {30, 140, 220};
  ICC_ApplyConversion(&conv, pixel, fromFile, 1);
  icc_test::OwnedConversion fromMemory;
  ASSERT_EQ(Load(profile, &fromMemory), ICC_OK);
  BYTE expected[3];
  ICC_ApplyConversion(&fromMemory, pixel, expected, 1);
  EXPECT_EQ(0, std::memcmp(fromFile, expected, 3));
  EXPECT_EQ(platform::testing::LiveHandleCount(), handles);

  icc_test::OwnedConversion missing;
  EXPECT_EQ(ICC_LoadProfile(&missing, "C:\\profiles\\absent.icc"), ICC_ERR_OPEN);
  EXPECT_EQ(ICC_LoadProfile(&missing, nullptr), ICC_ERR_OPEN);
  EXPECT_EQ(missing.mode, ICC_MODE_NONE);

  // A fresh baseline is needed because conv and fromMemory still hold their grids.
  const std::size_t blocks = platform::testing::LiveHeapBlockCount();
  // Only closing the file fails, after a profile known to load. The call still counts as failed,
  // so no grid may remain and the mode must be ICC_MODE_NONE.
  platform::testing::FailNthCall("CloseHandle", 1);
  icc_test::OwnedConversion unclosed;
  EXPECT_EQ(ICC_LoadProfile(&unclosed, "C:\\profiles\\scanner.icc"), ICC_ERR_CLOSE);
  platform::testing::ClearFailures();
  EXPECT_EQ(unclosed.mode, ICC_MODE_NONE);
  EXPECT_EQ(unclosed.grid, nullptr);
  EXPECT_EQ(platform::testing::LiveHeapBlockCount(), blocks);
  EXPECT_EQ(ICC_LoadProfile(nullptr, "C:\\profiles\\scanner.icc"), ICC_ERR_NULL);
}

}  // namespace
