// Builds ICC v2 profiles byte by byte for the colour-matching tests and the
// fuzz seeds: well-formed ones and ones broken in exactly one place.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace icc_fixture {

using Bytes = std::vector<std::uint8_t>;

void PutU16(Bytes& b, std::uint16_t v);
void PutU32(Bytes& b, std::uint32_t v);
void PutS15Fixed16(Bytes& b, double v);
void PutSig(Bytes& b, const char* sig);

// Tag contents.
Bytes Curv(const std::vector<std::uint16_t>& entries);
Bytes Para(std::uint16_t function, const std::vector<double>& parameters);
Bytes Xyz(double x, double y, double z);

// A lut with three input and three output channels unless told otherwise.
// inputs/outputs: three tables each (entries in the tag's width); clut:
// points^3 x 3 values, red index slowest.
struct Lut {
  std::uint8_t inputChannels = 3;
  std::uint8_t outputChannels = 3;
  std::uint8_t points = 2;
  std::array<std::vector<std::uint16_t>, 3> inputs;
  std::vector<std::uint16_t> clut;
  std::array<std::vector<std::uint16_t>, 3> outputs;
};
Bytes Mft1(const Lut& lut);  // values are bytes (only the low 8 bits are written)
Bytes Mft2(const Lut& lut);

// An identity table of n entries in 16-bit scale (or 8-bit scale for mft1).
std::vector<std::uint16_t> IdentityTable(std::size_t n, bool eightBit);

class ProfileBuilder {
 public:
  ProfileBuilder& DeviceClass(const char* sig) {
    deviceClass_ = sig;
    return *this;
  }
  ProfileBuilder& DataSpace(const char* sig) {
    dataSpace_ = sig;
    return *this;
  }
  ProfileBuilder& ConnectionSpace(const char* sig) {
    connectionSpace_ = sig;
    return *this;
  }
  ProfileBuilder& FileSignature(const char* sig) {
    fileSignature_ = sig;
    return *this;
  }
  ProfileBuilder& Add(const char* sig, Bytes data);
  // Makes the table claim another offset or size for tag `index` than where it lies.
  ProfileBuilder& OverrideTag(std::size_t index, std::optional<std::uint32_t> offset,
                              std::optional<std::uint32_t> size);
  // Makes the header claim another tag count than the table holds.
  ProfileBuilder& TagCount(std::uint32_t count) {
    tagCount_ = count;
    return *this;
  }
  Bytes Build() const;

 private:
  struct Tag {
    std::string sig;
    Bytes data;
    std::optional<std::uint32_t> offset;
    std::optional<std::uint32_t> size;
  };
  std::string deviceClass_ = "mntr";
  std::string dataSpace_ = "RGB ";
  std::string connectionSpace_ = "XYZ ";
  std::string fileSignature_ = "acsp";
  std::optional<std::uint32_t> tagCount_;
  std::vector<Tag> tags_;
};

// D50, D65 and the sRGB primaries relative to D65.
extern const double kD50[3];
extern const double kD65[3];
extern const double kSrgbColorants[3][3];  // [colorant][X, Y, Z]

// A display profile with the sRGB colorants, 'curv' TRCs (all three the same)
// and a D65 white point: the reader needs no adaptation for it.
ProfileBuilder MatrixProfile(const Bytes& trc);

// A scanner profile whose lut maps sRGB-encoded input through the sRGB decoding
// curve (input tables) and the linear sRGB-to-XYZ(D50) matrix (CLUT) to the
// connection space; output tables are identities. With wtpt D65.
// pcs: "XYZ " or "Lab " (Lab computes each CLUT point directly).
Lut SrgbLikeLut(bool wide, std::uint8_t points, std::size_t inputEntries, std::size_t outputEntries,
                const char* pcs);
ProfileBuilder ScannerProfile(const Bytes& a2b0, const char* pcs = "XYZ ");

// Writes every fuzz seed into the folder (one file each); returns how many.
int WriteSeeds(const std::string& folder);

}  // namespace icc_fixture
