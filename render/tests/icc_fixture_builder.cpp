/*
 * Serialises colour profiles into byte vectors, all numbers big-endian, for tests and fuzz seeds
 * to feed to a profile reader. The Put functions append primitives, and Curv, Para, Xyz, Mft1 and
 * Mft2 use them to form complete tag bodies. ProfileBuilder collects those bodies under their
 * signatures, and Build lays out header, tag table and data in one pass. MatrixProfile and
 * ScannerProfile return a builder rather than bytes, so a caller can still override a tag or the
 * count before calling Build. SrgbLikeLut supplies the table values that Mft1 and Mft2 write.
 */
#include "icc_fixture_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace icc_fixture {

const double kD50[3] = {0.9642, 1.0, 0.8249};
const double kD65[3] = {0.9505, 1.0, 1.089};
// Each column adds up to the matching kD65 component, for example 0.4124 + 0.3576 + 0.1805 =
// 0.9505 for X, so full red, green and blue together give exactly that white. Changing one number
// breaks this.
const double kSrgbColorants[3][3] = {
    {0.4124, 0.2126, 0.0193},
    {0.3576, 0.7152, 0.1192},
    {0.1805, 0.0722, 0.9505},
};

void PutU16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}

void PutU32(Bytes& b, std::uint32_t v) {
  PutU16(b, static_cast<std::uint16_t>(v >> 16));
  PutU16(b, static_cast<std::uint16_t>(v));
}

// Rounds to the nearest 1/65536: 0.9642 becomes 63190, or 0x0000F6D6. Going through int32_t keeps
// negatives in two's complement, so -1.0 is written as 0xFFFF0000.
void PutS15Fixed16(Bytes& b, double v) {
  PutU32(b, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 65536.0))));
}

// Reads exactly four characters without looking for a terminator, so shorter signatures must be
// padded with spaces, as in "XYZ ".
void PutSig(Bytes& b, const char* sig) {
  for (int i = 0; i < 4; ++i) {
    b.push_back(static_cast<std::uint8_t>(sig[i]));
  }
}

// The entry count decides the meaning in the ICC format: none is the identity, one is a gamma in
// 1/256 steps, and more are a sampled curve.
Bytes Curv(const std::vector<std::uint16_t>& entries) {
  Bytes b;
  PutSig(b, "curv");
  PutU32(b, 0);
  PutU32(b, static_cast<std::uint32_t>(entries.size()));
  for (auto e : entries) {
    PutU16(b, e);
  }
  return b;
}

Bytes Para(std::uint16_t function, const std::vector<double>& parameters) {
  Bytes b;
  PutSig(b, "para");
  PutU32(b, 0);
  PutU16(b, function);
  // Two reserved bytes bring the parameters to offset 12.
  PutU16(b, 0);
  for (double p : parameters) {
    PutS15Fixed16(b, p);
  }
  return b;
}

Bytes Xyz(double x, double y, double z) {
  Bytes b;
  PutSig(b, "XYZ ");
  PutU32(b, 0);
  PutS15Fixed16(b, x);
  PutS15Fixed16(b, y);
  PutS15Fixed16(b, z);
  return b;
}

namespace {

// Writes the 48 bytes that both lut types share: 8 of type and reserved, 4 of channel counts, grid
// points and padding, and 36 for the matrix. The matrix stays an identity, so it leaves the input
// unchanged.
Bytes LutHeader(const char* type, const Lut& lut) {
  Bytes b;
  PutSig(b, type);
  PutU32(b, 0);
  b.push_back(lut.inputChannels);
  b.push_back(lut.outputChannels);
  b.push_back(lut.points);
  b.push_back(0);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (double v : identity) {
    PutS15Fixed16(b, v);
  }
  return b;
}

}  // namespace

// This type stores no table lengths, so each input and output table must hold exactly 256 entries
// or everything after it shifts.
Bytes Mft1(const Lut& lut) {
  Bytes b = LutHeader("mft1", lut);
  auto put = [&b](const std::vector<std::uint16_t>& values) {
    for (auto v : values) {
      b.push_back(static_cast<std::uint8_t>(v));
    }
  };
  for (const auto& t : lut.inputs) put(t);
  put(lut.clut);
  for (const auto& t : lut.outputs) put(t);
  return b;
}

Bytes Mft2(const Lut& lut) {
  Bytes b = LutHeader("mft2", lut);
  // Only the first table's length is recorded for each side, so the three input tables must be
  // equally long, and likewise the three outputs.
  PutU16(b, static_cast<std::uint16_t>(lut.inputs[0].size()));
  PutU16(b, static_cast<std::uint16_t>(lut.outputs[0].size()));
  auto put = [&b](const std::vector<std::uint16_t>& values) {
    for (auto v : values) {
      PutU16(b, v);
    }
  };
  for (const auto& t : lut.inputs) put(t);
  put(lut.clut);
  for (const auto& t : lut.outputs) put(t);
  return b;
}

// Needs n of at least 2, because the step divides by n - 1. Five 16-bit entries come out as 0,
// 16384, 32768, 49151 and 65535.
std::vector<std::uint16_t> IdentityTable(std::size_t n, bool eightBit) {
  const double top = eightBit ? 255.0 : 65535.0;
  std::vector<std::uint16_t> t(n);
  for (std::size_t k = 0; k < n; ++k) {
    t[k] = static_cast<std::uint16_t>(std::lround(top * static_cast<double>(k) / static_cast<double>(n - 1)));
  }
  return t;
}

// Tags keep the order they were added in, and that position is the index OverrideTag expects.
// Repeated signatures are not merged.
ProfileBuilder& ProfileBuilder::Add(const char* sig, Bytes data) {
  tags_.push_back(Tag{sig, std::move(data), std::nullopt, std::nullopt});
  return *this;
}

ProfileBuilder& ProfileBuilder::OverrideTag(std::size_t index, std::optional<std::uint32_t> offset,
                                            std::optional<std::uint32_t> size) {
  // An index beyond the added tags throws std::out_of_range. Passing nullopt brings back the real
  // value, and the data itself never moves.
  tags_.at(index).offset = offset;
  tags_.at(index).size = size;
  return *this;
}

Bytes ProfileBuilder::Build() const {
  Bytes header;
  PutU32(header, 0);  // size, patched below
  PutSig(header, "none");
  PutU32(header, 0x02100000);  // version 2.1
  PutSig(header, deviceClass_.c_str());
  PutSig(header, dataSpace_.c_str());
  PutSig(header, connectionSpace_.c_str());
  // The resize calls zero-fill up to fixed header offsets: the file signature belongs at 36, the
  // illuminant at 68, and the header ends at 128.
  header.resize(36, 0);  // creation date
  PutSig(header, fileSignature_.c_str());
  header.resize(68, 0);
  PutS15Fixed16(header, kD50[0]);  // illuminant
  PutS15Fixed16(header, kD50[1]);
  PutS15Fixed16(header, kD50[2]);
  header.resize(128, 0);

  Bytes out = header;
  // An overridden count changes only this field; the table below still gets one slot per added
  // tag.
  PutU32(out, tagCount_.value_or(static_cast<std::uint32_t>(tags_.size())));
  const std::size_t tableStart = out.size();
  // Reserving the table first makes the data offsets final. With two tags the data starts at 128 +
  // 4 + 24 = 156.
  out.resize(tableStart + 12 * tags_.size(), 0);
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    while (out.size() % 4 != 0) out.push_back(0);
    // Taken after the padding, so the real offset is a multiple of four. A one-entry curve has 14
    // bytes and is followed by two zeros before the next tag.
    const auto offset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), tags_[i].data.begin(), tags_[i].data.end());
    Bytes entry;
    PutSig(entry, tags_[i].sig.c_str());
    PutU32(entry, tags_[i].offset.value_or(offset));
    PutU32(entry, tags_[i].size.value_or(static_cast<std::uint32_t>(tags_[i].data.size())));
    std::copy(entry.begin(), entry.end(), out.begin() + static_cast<std::ptrdiff_t>(tableStart + 12 * i));
  }
  // Known only now that all data is in place. The last tag gets no padding, so the total need not
  // be a multiple of four.
  const auto size = static_cast<std::uint32_t>(out.size());
  out[0] = static_cast<std::uint8_t>(size >> 24);
  out[1] = static_cast<std::uint8_t>(size >> 16);
  out[2] = static_cast<std::uint8_t>(size >> 8);
  out[3] = static_cast<std::uint8_t>(size);
  return out;
}

// For OverrideTag, wtpt is index 0, the colorants are 1 to 3 and the curves 4 to 6. Each curve tag
// gets its own copy of trc.
ProfileBuilder MatrixProfile(const Bytes& trc) {
  ProfileBuilder p;
  p.DeviceClass("mntr").ConnectionSpace("XYZ ");
  p.Add("wtpt", Xyz(kD65[0], kD65[1], kD65[2]));
  p.Add("rXYZ", Xyz(kSrgbColorants[0][0], kSrgbColorants[0][1], kSrgbColorants[0][2]));
  p.Add("gXYZ", Xyz(kSrgbColorants[1][0], kSrgbColorants[1][1], kSrgbColorants[1][2]));
  p.Add("bXYZ", Xyz(kSrgbColorants[2][0], kSrgbColorants[2][1], kSrgbColorants[2][2]));
  p.Add("rTRC", trc).Add("gTRC", trc).Add("bTRC", trc);
  return p;
}

namespace {

double SrgbDecode(double v) {
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Both branches give 24/116 at the threshold 216/24389, so the curve has no jump. Zero maps to
// 16/116, which makes L* exactly 0 for black.
double LabF(double t) {
  return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}

}  // namespace

// Points and both entry counts must be at least 2, as each is reduced by one and used as a
// divisor. Any pcs other than exactly "Lab " is treated as XYZ.
Lut SrgbLikeLut(bool wide, std::uint8_t points, std::size_t inputEntries, std::size_t outputEntries,
                const char* pcs) {
  Lut lut;
  lut.points = points;
  const double top = wide ? 65535.0 : 255.0;
  const bool lab = std::strcmp(pcs, "Lab ") == 0;
  for (int c = 0; c < 3; ++c) {
    lut.inputs[c].resize(inputEntries);
    for (std::size_t k = 0; k < inputEntries; ++k) {
      // Lab works on the encoded values directly; XYZ needs linear light.
      const double v = static_cast<double>(k) / static_cast<double>(inputEntries - 1);
      lut.inputs[c][k] = static_cast<std::uint16_t>(std::lround(top * (lab ? v : SrgbDecode(v))));
    }
    lut.outputs[c] = IdentityTable(outputEntries, !wide);
  }
  for (int r = 0; r < points; ++r) {
    for (int g = 0; g < points; ++g) {
      for (int b = 0; b < points; ++b) {
        double rgb[3] = {r / (points - 1.0), g / (points - 1.0), b / (points - 1.0)};
        // With Lab the input tables are straight lines, so grid coordinates are still sRGB-encoded
        // and get decoded here. For XYZ the tables have already done it.
        if (lab) {
          for (double& v : rgb) v = SrgbDecode(v);
        }
        // Connection-space XYZ is relative to D50; the reader scales it to the
        // media white component by component, so undo exactly that.
        double xyz[3];
        for (int i = 0; i < 3; ++i) {
          xyz[i] = (kSrgbColorants[0][i] * rgb[0] + kSrgbColorants[1][i] * rgb[1] +
                    kSrgbColorants[2][i] * rgb[2]) *
                   kD50[i] / kD65[i];
        }
        double encoded[3];
        if (lab) {
          const double fx = LabF(xyz[0] / kD50[0]);
          const double fy = LabF(xyz[1] / kD50[1]);
          const double fz = LabF(xyz[2] / kD50[2]);
          const double l = 116.0 * fy - 16.0;
          const double a = 500.0 * (fx - fy);
          const double bb = 200.0 * (fy - fz);
          // Version 2 Lab encoding: L* 100 becomes 65280 (0xFF00) and a neutral a* or b* becomes
          // 32768 (0x8000).
          encoded[0] = l / 100.0 * 65280.0;
          encoded[1] = (a + 128.0) * 256.0;
          encoded[2] = (bb + 128.0) * 256.0;
        } else {
          // XYZ 1.0 is stored as 32768, which leaves headroom up to just under 2.0.
          for (int i = 0; i < 3; ++i) encoded[i] = xyz[i] * 32768.0;
        }
        for (double e : encoded) {
          // The 8-bit form is the 16-bit one divided by 256, so Lab white becomes 255, 128, 128.
          // Clamping before the cast keeps out-of-range values from wrapping around.
          const double scaled = wide ? e : e / 256.0;
          lut.clut.push_back(
              static_cast<std::uint16_t>(std::clamp(std::lround(scaled), 0L, wide ? 65535L : 255L)));
        }
      }
    }
  }
  return lut;
}

// The pcs must match the encoding used inside a2b0, since it only sets the header field and
// converts nothing.
ProfileBuilder ScannerProfile(const Bytes& a2b0, const char* pcs) {
  ProfileBuilder p;
  p.DeviceClass("scnr").ConnectionSpace(pcs);
  p.Add("A2B0", a2b0);
  p.Add("wtpt", Xyz(kD65[0], kD65[1], kD65[2]));
  return p;
}

// The folder must already exist, because opening a stream creates no directories. Existing files
// of the same names are overwritten.
int WriteSeeds(const std::string& folder) {
  std::vector<std::pair<std::string, Bytes>> seeds;
  // A single entry is a gamma in 1/256 steps: 563 / 256 is about 2.2.
  seeds.emplace_back("matrix_gamma", MatrixProfile(Curv({563})).Build());
  seeds.emplace_back("matrix_table", MatrixProfile(Curv({0, 1000, 9000, 30000, 65535})).Build());
  seeds.emplace_back("matrix_identity", MatrixProfile(Curv({})).Build());
  seeds.emplace_back("scanner_mft1", ScannerProfile(Mft1(SrgbLikeLut(false, 5, 256, 256, "XYZ "))).Build());
  seeds.emplace_back("scanner_mft2_lab",
                     ScannerProfile(Mft2(SrgbLikeLut(true, 3, 7, 9, "Lab ")), "Lab ").Build());
  seeds.emplace_back("scanner_mft2_xyz", ScannerProfile(Mft2(SrgbLikeLut(true, 2, 2, 2, "XYZ "))).Build());
  seeds.emplace_back("para_trc", MatrixProfile(Para(0, {2.2})).Build());
  int written = 0;
  for (const auto& [name, bytes] : seeds) {
    std::ofstream f(folder + "/" + name + ".icc", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in an error state, so the write does nothing and that seed
    // is not counted.
    if (f) {
      ++written;
    }
  }
  return written;
}

}  // namespace icc_fixture
