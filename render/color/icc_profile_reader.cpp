// Reading an ICC v2 profile of an RGB input device or display: the header, the
// tag table and the few tags that give either a lut (grid mode) or colorants,
// curves and a white point (matrix mode). Any user can name a profile file, so
// every offset, size and count is checked against the bytes that exist.
#include <windows.h>

#include <cmath>

#include "color/icc_constants.h"
#include "color/icc_internal.h"
#include "color/icc_lut.h"
#include "color/icc_matrix.h"

namespace {

constexpr DWORD kHeaderSize = 128;
constexpr DWORD kTagTableStart = 132;  // header and the tag count
constexpr DWORD kTagEntrySize = 12;    // signature, offset, size
constexpr DWORD kXyzTagSize = 20;      // type, reserved, X, Y, Z

constexpr DWORD kSigAcsp = IccSig('a', 'c', 's', 'p');
constexpr DWORD kSigRgb = IccSig('R', 'G', 'B', ' ');
constexpr DWORD kSigXyz = IccSig('X', 'Y', 'Z', ' ');
constexpr DWORD kSigLab = IccSig('L', 'a', 'b', ' ');
constexpr DWORD kSigMonitor = IccSig('m', 'n', 't', 'r');
constexpr DWORD kSigScanner = IccSig('s', 'c', 'n', 'r');
constexpr DWORD kSigA2B0 = IccSig('A', '2', 'B', '0');
constexpr DWORD kSigLut8 = IccSig('m', 'f', 't', '1');
constexpr DWORD kSigLut16 = IccSig('m', 'f', 't', '2');
constexpr DWORD kSigPara = IccSig('p', 'a', 'r', 'a');
constexpr DWORD kSigWhitePoint = IccSig('w', 't', 'p', 't');
constexpr DWORD kTrcSigs[3] = {IccSig('r', 'T', 'R', 'C'), IccSig('g', 'T', 'R', 'C'),
                               IccSig('b', 'T', 'R', 'C')};
constexpr DWORD kColorantSigs[3] = {IccSig('r', 'X', 'Y', 'Z'), IccSig('g', 'X', 'Y', 'Z'),
                                    IccSig('b', 'X', 'Y', 'Z')};

// What the tag walk found. Owns the lut buffer and the tag table.
struct ProfileContents {
  BYTE* tagTable = nullptr;
  BYTE* lut = nullptr;  // whole 'A2B0' tag of a supported lut type
  DWORD lutSize = 0;
  bool lutWide = false;
  bool curves[3] = {};
  bool colorants[3] = {};
  double colorantXyz[3][3] = {};  // [red, green, blue][X, Y, Z]
  bool whiteRead = false;
  double white[3] = {};

  ~ProfileContents() {
    ICC_FreeLocked(lut);
    ICC_FreeLocked(tagTable);
  }
};

bool IsTagOfInterest(DWORD sig) {
  if (sig == kSigA2B0 || sig == kSigWhitePoint) {
    return true;
  }
  for (int i = 0; i < 3; ++i) {
    if (sig == kTrcSigs[i] || sig == kColorantSigs[i]) {
      return true;
    }
  }
  return false;
}

void ReadXyz(const BYTE* tag, double xyz[3]) {
  for (int i = 0; i < 3; ++i) {
    xyz[i] = IccReadS15Fixed16(tag + 8 + 4 * i);
  }
}

// Takes in one whole tag (read). The lut buffer passes to contents; other
// buffers stay the caller's. Returns 0 or -3 for a tag too short for itself.
int TakeTag(DWORD sig, BYTE*& buffer, DWORD size, ProfileContents* contents) {
  if (size < 4) {
    return ICC_ERR_READ;
  }
  const DWORD type = IccReadU32(buffer);
  if (sig == kSigA2B0) {
    if (type != kSigLut8 && type != kSigLut16) {
      return ICC_OK;  // other lut types are not used
    }
    if (size < 12) {
      return ICC_ERR_READ;
    }
    // Only three input and three output channels map RGB to the connection
    // space; other luts are left out like other lut types.
    if (buffer[8] != 3 || buffer[9] != 3) {
      return ICC_OK;
    }
    const bool wide = type == kSigLut16;
    IccLutLayout layout;
    const int parsed = IccParseLut(buffer, size, wide, &layout);
    if (parsed != ICC_OK) {
      return parsed;
    }
    ICC_FreeLocked(contents->lut);
    contents->lut = buffer;
    contents->lutSize = size;
    contents->lutWide = wide;
    buffer = nullptr;
    return ICC_OK;
  }
  if (sig == kSigWhitePoint) {
    if (size < kXyzTagSize) {
      return ICC_ERR_READ;
    }
    ReadXyz(buffer, contents->white);
    contents->whiteRead = true;
    return ICC_OK;
  }
  for (int i = 0; i < 3; ++i) {
    if (sig == kColorantSigs[i]) {
      if (size < kXyzTagSize) {
        return ICC_ERR_READ;
      }
      ReadXyz(buffer, contents->colorantXyz[i]);
      contents->colorants[i] = true;
      return ICC_OK;
    }
  }
  return ICC_OK;
}

// Reads one tag of interest whole and takes it in.
int ReadTag(IccByteSource* source, DWORD sig, DWORD offset, DWORD size, ColorConversion* conversion,
            ProfileContents* contents) {
  BYTE* buffer = static_cast<BYTE*>(ICC_AllocLocked(size));
  if (buffer == nullptr) {
    return ICC_ERR_NO_MEMORY;
  }
  int result = ICC_OK;
  if (!source->Seek(offset) || ICC_ReadFully(source, buffer, size) != size) {
    result = ICC_ERR_READ;
  } else {
    bool trc = false;
    for (int i = 0; i < 3; ++i) {
      if (sig == kTrcSigs[i]) {
        trc = true;
        // A parametric curve is not a form this reader knows; it is left out.
        if (size >= 4 && IccReadU32(buffer) == kSigPara) {
          break;
        }
        result = ICC_BuildCurveFromTrc(buffer, size, conversion->inputCurves[i]);
        contents->curves[i] = result == ICC_OK;
      }
    }
    if (!trc) {
      result = TakeTag(sig, buffer, size, contents);
    }
  }
  ICC_FreeLocked(buffer);
  return result;
}

bool WhiteIsPositive(const double white[3]) {
  return white[0] > 0.0 && white[1] > 0.0 && white[2] > 0.0;
}

// Matrix mode: the colorants scaled so that RGB white lands on the media
// white, then adapted and converted to linear sRGB.
int BuildMatrixMode(ColorConversion* conversion, const ProfileContents& contents) {
  if (!WhiteIsPositive(contents.white)) {
    return ICC_ERR_INCOMPLETE;
  }
  double colorants[9];
  for (int row = 0; row < 3; ++row) {
    const double sum =
        contents.colorantXyz[0][row] + contents.colorantXyz[1][row] + contents.colorantXyz[2][row];
    if (sum == 0.0) {
      return ICC_ERR_INCOMPLETE;
    }
    for (int col = 0; col < 3; ++col) {
      colorants[row * 3 + col] = contents.colorantXyz[col][row] * (contents.white[row] / sum);
    }
  }
  double adaptation[9];
  ICC_BuildAdaptationMatrix(contents.white, adaptation);
  double product[9];
  ICC_MultiplyMatrix3(adaptation, colorants, product);
  if (!IccStoreFixedMatrix(product, conversion->matrix)) {
    return ICC_ERR_INCOMPLETE;
  }
  conversion->mode = ICC_MODE_MATRIX;
  return ICC_OK;
}

int BuildGridMode(ColorConversion* conversion, const ProfileContents& contents, DWORD connectionSpace) {
  conversion->grid = static_cast<WORD*>(ICC_AllocLocked(ICC_GRID_BYTES));
  if (conversion->grid == nullptr) {
    return ICC_ERR_NO_MEMORY;
  }
  const int built = contents.lutWide ? ICC_BuildGridFromLut16(conversion, contents.lut, contents.lutSize,
                                                              connectionSpace, contents.white)
                                     : ICC_BuildGridFromLut8(conversion, contents.lut, contents.lutSize,
                                                             connectionSpace, contents.white);
  if (built != ICC_OK) {
    ICC_FreeLocked(conversion->grid);
    conversion->grid = nullptr;
    return built;
  }
  conversion->mode = ICC_MODE_GRID;
  return ICC_OK;
}

}  // namespace

DWORD ICC_ReadFully(IccByteSource* source, BYTE* buffer, DWORD count) {
  DWORD total = 0;
  while (total < count) {
    DWORD got = 0;
    if (!source->Read(buffer + total, count - total, &got) || got == 0) {
      break;
    }
    total += got;
  }
  return total;
}

int ICC_LoadProfileFromSource(ColorConversion* conversion, IccByteSource* source) {
  if (conversion == nullptr) {
    return ICC_ERR_NULL;
  }
  conversion->mode = ICC_MODE_NONE;
  conversion->whitePreserving = 0;
  // A record loaded twice would otherwise lose its first grid.
  ICC_FreeLocked(conversion->grid);
  conversion->grid = nullptr;

  BYTE header[kTagTableStart];
  if (!source->Seek(0) || ICC_ReadFully(source, header, kTagTableStart) != kTagTableStart) {
    return ICC_ERR_READ;
  }
  if (IccReadU32(header + 36) != kSigAcsp) {
    return ICC_ERR_SIGNATURE;
  }
  if (IccReadU32(header + 16) != kSigRgb) {
    return ICC_ERR_COLOR_SPACE;
  }
  const DWORD connectionSpace = IccReadU32(header + 20);
  if (connectionSpace != kSigXyz && connectionSpace != kSigLab) {
    return ICC_ERR_INCOMPLETE;
  }
  const DWORD deviceClass = IccReadU32(header + 12);
  if (!(deviceClass == kSigMonitor && connectionSpace == kSigXyz) && deviceClass != kSigScanner) {
    return ICC_ERR_COLOR_SPACE;
  }

  const DWORD tagCount = IccReadU32(header + kHeaderSize);
  if (tagCount == 0) {
    return ICC_ERR_INCOMPLETE;
  }
  // The table must fit in the file; this also keeps count x 12 far from overflow.
  if (source->Size() < kTagTableStart || tagCount > (source->Size() - kTagTableStart) / kTagEntrySize) {
    return ICC_ERR_READ;
  }
  ProfileContents contents;
  const DWORD tableSize = tagCount * kTagEntrySize;
  contents.tagTable = static_cast<BYTE*>(ICC_AllocLocked(tableSize));
  if (contents.tagTable == nullptr) {
    return ICC_ERR_NO_MEMORY;
  }
  if (ICC_ReadFully(source, contents.tagTable, tableSize) != tableSize) {
    return ICC_ERR_READ;
  }

  for (DWORD i = 0; i < tagCount; ++i) {
    const BYTE* entry = contents.tagTable + i * kTagEntrySize;
    const DWORD sig = IccReadU32(entry);
    const DWORD offset = IccReadU32(entry + 4);
    const DWORD size = IccReadU32(entry + 8);
    if (static_cast<std::uint64_t>(offset) + size > source->Size()) {
      return ICC_ERR_READ;
    }
    if (!IsTagOfInterest(sig)) {
      continue;
    }
    const int result = ReadTag(source, sig, offset, size, conversion, &contents);
    if (result != ICC_OK) {
      return result;
    }
  }

  int result = ICC_ERR_INCOMPLETE;
  if (contents.lut != nullptr && contents.whiteRead && deviceClass == kSigScanner) {
    result = BuildGridMode(conversion, contents, connectionSpace);
  } else if (contents.whiteRead && contents.curves[0] && contents.curves[1] && contents.curves[2] &&
             contents.colorants[0] && contents.colorants[1] && contents.colorants[2]) {
    result = BuildMatrixMode(conversion, contents);
  }
  if (result != ICC_OK) {
    conversion->mode = ICC_MODE_NONE;
  }
  return result;
}

int ICC_LoadProfileFromMemory(ColorConversion* conversion, const BYTE* data, DWORD size) {
  if (conversion == nullptr) {
    return ICC_ERR_NULL;
  }
  if (data == nullptr) {
    conversion->mode = ICC_MODE_NONE;
    conversion->whitePreserving = 0;
    return ICC_ERR_OPEN;
  }
  IccMemorySource source(data, size);
  return ICC_LoadProfileFromSource(conversion, &source);
}

int ICC_LoadProfile(ColorConversion* conversion, LPCSTR path) {
  if (conversion == nullptr) {
    return ICC_ERR_NULL;
  }
  conversion->mode = ICC_MODE_NONE;
  conversion->whitePreserving = 0;
  IccFileSource file;
  const int opened = file.Open(path);
  if (opened != ICC_OK) {
    return opened;
  }
  const int result = ICC_LoadProfileFromSource(conversion, &file);
  const BOOL closed = file.Close();
  if (result == ICC_OK && !closed) {
    // The profile is usable, but the call failed as a whole: leave nothing built.
    ICC_ReleaseConversion(conversion);
    return ICC_ERR_CLOSE;
  }
  return result;
}
