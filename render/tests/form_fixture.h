// Hand-made form files: PCL XL page content built token by token, with the
// byte offsets of the values a resolution change rewrites, and a device
// record whose output channel writes into a file on the test drive.
#pragma once

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device_record.h"
#include "output/output_channel.h"

namespace form_test {

using Bytes = std::vector<BYTE>;

// Codes of the published PCL XL format, written out here so that the
// fixtures do not borrow the encoder's tables.
constexpr BYTE kTagUbyte = 0xC0;
constexpr BYTE kTagUint16 = 0xC1;
constexpr BYTE kTagUint32 = 0xC2;
constexpr BYTE kTagUbyteArray = 0xC8;
constexpr BYTE kTagUint16Array = 0xC9;
constexpr BYTE kTagSint16Xy = 0xD3;
constexpr BYTE kTagReal32Xy = 0xD5;
constexpr BYTE kTagUint16Box = 0xE1;
constexpr BYTE kTagAttr = 0xF8;
constexpr BYTE kTagData = 0xFA;
constexpr BYTE kTagDataByte = 0xFB;
constexpr BYTE kAttrPageOrigin = 0x2A;
constexpr BYTE kAttrPageScale = 0x2B;
constexpr BYTE kAttrCommentData = 0x81;
constexpr BYTE kAttrBoundingBox = 0x42;
constexpr BYTE kAttrPenWidth = 0x4B;
constexpr BYTE kOpComment = 0x47;
constexpr BYTE kOpPopGs = 0x60;
constexpr BYTE kOpPushGs = 0x61;
constexpr BYTE kOpSetPageOrigin = 0x75;
constexpr BYTE kOpSetPageScale = 0x77;
constexpr BYTE kOpSetPenWidth = 0x7A;
constexpr BYTE kOpNewPath = 0x85;
constexpr BYTE kOpRectangle = 0xA0;
constexpr BYTE kOpReadImage = 0xB1;

inline void PutWord(Bytes& b, WORD v) {
  b.push_back(static_cast<BYTE>(v));
  b.push_back(static_cast<BYTE>(v >> 8));
}
inline void PutDword(Bytes& b, DWORD v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}
inline void PutFloat(Bytes& b, FLOAT f) {
  DWORD bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  PutDword(b, bits);
}

// A form's bytes and where its page origins and scales sit: the offset of
// each value's first number.
struct FormBytes {
  Bytes bytes;
  std::vector<size_t> origins;
  std::vector<size_t> scales;

  FormBytes& Header() {
    const std::string line = ") HP-PCL XL;2;1;ZQRPL2-0.0.0,WINNT-5.1,RPL2DRV-2.6.6.0\n";
    bytes.insert(bytes.end(), line.begin(), line.end());
    return *this;
  }
  FormBytes& Comment(const std::string& text) {
    bytes.push_back(kTagUbyteArray);
    if (text.size() < 256) {
      bytes.push_back(kTagUbyte);
      bytes.push_back(static_cast<BYTE>(text.size()));
    } else {
      bytes.push_back(kTagUint16);
      PutWord(bytes, static_cast<WORD>(text.size()));
    }
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.insert(bytes.end(), {kTagAttr, kAttrCommentData, kOpComment});
    return *this;
  }
  // The three comments of a form made at `x` by `y` in colour mode `mode`.
  FormBytes& Facts(int x, int y, int mode) {
    return Comment("FormResoX=" + std::to_string(x))
        .Comment("FormResoY=" + std::to_string(y))
        .Comment("ColorMode=" + std::to_string(mode));
  }
  FormBytes& Origin(SHORT x, SHORT y) {
    bytes.push_back(kTagSint16Xy);
    origins.push_back(bytes.size());
    PutWord(bytes, static_cast<WORD>(x));
    PutWord(bytes, static_cast<WORD>(y));
    bytes.insert(bytes.end(), {kTagAttr, kAttrPageOrigin, kOpSetPageOrigin});
    return *this;
  }
  FormBytes& Scale(FLOAT x, FLOAT y) {
    bytes.push_back(kTagReal32Xy);
    scales.push_back(bytes.size());
    PutFloat(bytes, x);
    PutFloat(bytes, y);
    bytes.insert(bytes.end(), {kTagAttr, kAttrPageScale, kOpSetPageScale});
    return *this;
  }
  FormBytes& Op(BYTE op) {
    bytes.push_back(op);
    return *this;
  }
  // A rectangle: a uint16 box, NewPath and Rectangle.
  FormBytes& Box(WORD x1, WORD y1, WORD x2, WORD y2) {
    bytes.push_back(kOpNewPath);
    bytes.push_back(kTagUint16Box);
    for (WORD v : {x1, y1, x2, y2}) PutWord(bytes, v);
    bytes.insert(bytes.end(), {kTagAttr, kAttrBoundingBox, kOpRectangle});
    return *this;
  }
  // An operator followed by `length` bytes of embedded data (the 4-byte form
  // from 256 bytes on).
  FormBytes& Data(DWORD length, BYTE seed = 0x5A) {
    bytes.push_back(kOpReadImage);
    if (length < 256) {
      bytes.push_back(kTagDataByte);
      bytes.push_back(static_cast<BYTE>(length));
    } else {
      bytes.push_back(kTagData);
      PutDword(bytes, length);
    }
    for (DWORD i = 0; i < length; ++i) bytes.push_back(static_cast<BYTE>(seed + i * 7));
    return *this;
  }
};

// The record a form is read with: only what the reader touches is set up,
// its channel writing into `path` (created afresh).
struct FormRecord {
  std::unique_ptr<DeviceRecord> pdev = std::make_unique<DeviceRecord>();
  explicit FormRecord(const WCHAR* path) {
    pdev->signature = PDEV_SIGNATURE;
    pdev->signatureTail = PDEV_SIGNATURE;
    pdev->outputChannel = OUT_CreateChannel(nullptr);
    if (pdev->outputChannel != nullptr) OUT_OpenFile(pdev->outputChannel, path, nullptr, 1);
  }
  ~FormRecord() {
    if (pdev->outputChannel != nullptr) {
      OUT_Close(pdev->outputChannel);
      OUT_Destroy(pdev->outputChannel);
    }
  }
  // Writes what the channel holds into its file and closes it.
  void Close() { OUT_CloseFile(pdev->outputChannel, nullptr); }
};

// Writes `bytes` as the file `path`; false when it cannot.
inline bool WriteForm(const WCHAR* path, const Bytes& bytes) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

}  // namespace form_test
