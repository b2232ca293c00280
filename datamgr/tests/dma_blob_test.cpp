// The document-property blobs of the three builds: blocks written to the files
// that settings 374 and 375 name, and the exchange file read back and split.
#include <fstream>
#include <iterator>

#include "dma_builds.h"

namespace dma_test {
namespace {

// Blocks of a settings exchange file, built the way the drivers write them.
std::vector<BYTE> WideSignature(const char* text) {
  // Sixteen zeroed bytes hold up to eight two-byte characters. A seven-letter text such as NDEV001
  // fills the even offsets 0 to 12, and the zeros left over supply the high bytes and the
  // terminator.
  std::vector<BYTE> out(16, 0);
  for (int i = 0; text[i] != 0; ++i) out[2 * static_cast<size_t>(i)] = static_cast<BYTE>(text[i]);
  return out;
}
// The length field counts only the payload after the 24-byte header, so a length of 3888 makes a
// block of 3912 bytes. The signature takes bytes 0 to 15, the version starts at 16 and the length
// at 20.
std::vector<BYTE> DeviceBlock(DWORD version, DWORD length) {
  std::vector<BYTE> b = WideSignature("NDEV001");
  b.resize(24 + static_cast<size_t>(length), 0x5A);
  LE_WriteDword(b.data() + 16, version);
  LE_WriteDword(b.data() + 20, length);
  return b;
}
// There is no version here, so the length follows the signature directly and the header is 20
// bytes: a length of 12 makes a 32-byte block.
std::vector<BYTE> TmbBlock(DWORD length) {
  std::vector<BYTE> b = WideSignature("TMBINFO");
  b.resize(20 + static_cast<size_t>(length), 0x6B);
  LE_WriteDword(b.data() + 16, length);
  return b;
}
// The announced count and the entries really present are separate arguments, so that a test can
// make them disagree. No byte length is stored, only the count: one entry makes 1442 + 742 = 2184
// bytes.
std::vector<BYTE> FaxBlock(WORD announced, DWORD entries) {
  std::vector<BYTE> b = WideSignature("QRLN001");
  b.resize(1442 + 742 * static_cast<size_t>(entries), 0x7C);
  LE_WriteWord(b.data() + 16, announced);
  return b;
}
std::vector<BYTE> Join(std::initializer_list<std::vector<BYTE>> parts) {
  std::vector<BYTE> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class DocPropBlobs : public DmaBuildTest {
 protected:
  // The base must run first, because it allocates the settings and printer blocks that Field
  // points into.
  void SetUp() override {
    DmaBuildTest::SetUp();
    PutText(Field(374), "C:\\doc.bin");
    PutText(Field(375), "C:\\once.bin");
  }
  std::string Linux(const WCHAR* path) { return pt::LinuxPathOf(path); }
  // A file that cannot be opened gives an empty vector, the same as an empty file.
  std::vector<BYTE> ReadFileBytes(const WCHAR* path) {
    std::ifstream in(Linux(path), std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Truncation matters because tests reuse one path: a shorter layout must not keep the tail of a
  // longer one. The stream closes on return, before the library opens the file.
  void WriteFileBytes(const WCHAR* path, const std::vector<BYTE>& bytes) {
    std::ofstream out(Linux(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  bool Exists(const WCHAR* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }
};

TEST_P(DocPropBlobs, EmptyPathTouchesNoFile) {
  PutText(Field(374), "");
  PutText(Field(375), "");
  std::vector<BYTE> device = DeviceBlock(20789, 8);
  std::vector<BYTE> tmb = TmbBlock(4);
  DmaBlobBuffers buffers{device.data(), static_cast<DWORD>(device.size()), tmb.data(),
                         static_cast<DWORD>(tmb.size()), tmb.data(), 4};
  EXPECT_EQ(fn.extractDocProp(&context, &buffers), 1);
  EXPECT_EQ(fn.extractOneTime(&context, &buffers), 1);
  // With no path the call reports success instead of the -5 of a size query, and the caller's
  // sizes stay as they were.
  EXPECT_EQ(fn.replaceDocProp(&context, &buffers), 1);
  EXPECT_EQ(buffers.cbDevice, device.size());
  EXPECT_FALSE(Exists(TEXT("C:\\doc.bin")));
}

TEST_P(DocPropBlobs, WrittenAsGivenAndSplitBack) {
  std::vector<BYTE> device = DeviceBlock(20789, 3888);
  std::vector<BYTE> tmb = TmbBlock(12);
  std::vector<BYTE> fax = FaxBlock(2, 2);
  DmaBlobBuffers out{device.data(), static_cast<DWORD>(device.size()), tmb.data(), static_cast<DWORD>(tmb.size()),
                     fax.data(), static_cast<DWORD>(fax.size())};
  ASSERT_EQ(fn.extractDocProp(&context, &out), 1);
  EXPECT_EQ(ReadFileBytes(TEXT("C:\\doc.bin")), Join({device, tmb, fax}));

  // A size query with no buffers, then the blocks whole.
  DmaBlobBuffers sizes{};
  ASSERT_EQ(fn.replaceDocProp(&context, &sizes), -5);
  // Sizes include the headers: 24 + 3888 = 3912 for the device block and 20 + 12 = 32 for TMBINFO.
  EXPECT_EQ(sizes.cbDevice, 3912u);
  EXPECT_EQ(sizes.cbTmbInfo, 32u);
  EXPECT_EQ(sizes.cbThird, 1442u + 2 * 742u);
  // The third buffer is one byte short on purpose, while the first two fit exactly.
  std::vector<BYTE> a(sizes.cbDevice), b(sizes.cbTmbInfo), c(sizes.cbThird - 1);
  DmaBlobBuffers in{a.data(), sizes.cbDevice, b.data(), sizes.cbTmbInfo, c.data(), sizes.cbThird - 1};
  EXPECT_EQ(fn.replaceDocProp(&context, &in), -5) << "the fax list does not fit";
  // Growing the vector may move its storage, so the structure is filled again afterwards with the
  // new pointer.
  c.resize(sizes.cbThird);
  in = DmaBlobBuffers{a.data(), sizes.cbDevice, b.data(), sizes.cbTmbInfo, c.data(), sizes.cbThird};
  ASSERT_EQ(fn.replaceDocProp(&context, &in), 1);
  EXPECT_EQ(a, device);
  EXPECT_EQ(b, tmb);
  EXPECT_EQ(c, fax);

  // Without a third block only the first two are written.
  out.cbThird = 0;
  ASSERT_EQ(fn.extractDocProp(&context, &out), 1);
  EXPECT_EQ(ReadFileBytes(TEXT("C:\\doc.bin")), Join({device, tmb}));
  out.pTmbInfo = nullptr;
  EXPECT_EQ(fn.extractDocProp(&context, &out), -10);
  EXPECT_EQ(fn.extractDocProp(nullptr, &out), -10);

  // The one-time data goes to the file of 375.
  ASSERT_EQ(fn.extractOneTime(&context, &out), 1);
  EXPECT_TRUE(ReadFileBytes(TEXT("C:\\once.bin")).empty());
  std::vector<BYTE> once = {1, 2, 3};
  // The first two blocks are null with size 0, which shows that the one-time export needs only the
  // third.
  DmaBlobBuffers third{nullptr, 0, nullptr, 0, once.data(), 3};
  ASSERT_EQ(fn.extractOneTime(&context, &third), 1);
  EXPECT_EQ(ReadFileBytes(TEXT("C:\\once.bin")), once);
  third.pThird = nullptr;
  EXPECT_EQ(fn.extractOneTime(&context, &third), -10);
}

TEST_P(DocPropBlobs, LayoutsReadBack) {
  struct Case {
    const char* what;
    std::vector<BYTE> file;
    INT result;
    DWORD sizes[3];
  };
  // Sizes are compared only for -5. A tail too short for the next header counts as an absent
  // block, not a bad layout: 23 bytes miss the 24-byte device header by one, and 19 miss the
  // TMBINFO header by one.
  const Case cases[] = {
      {"one device block", DeviceBlock(20789, 3888), -5, {3912, 0, 0}},
      {"short file", std::vector<BYTE>(23, 0), -5, {0, 0, 0}},
      {"other version", DeviceBlock(20790, 3888), -16, {}},
      {"device block past the end", [] {
         auto b = DeviceBlock(20789, 16);
         // The payload has 16 bytes but 17 are announced, the smallest possible overrun.
         LE_WriteDword(b.data() + 20, 17);
         return b;
       }(), -16, {}},
      {"huge device length", [] {
         auto b = DeviceBlock(20789, 16);
         // Adding the 24-byte header in 32 bits would wrap to 8, which would seem to fit in this
         // 40-byte file.
         LE_WriteDword(b.data() + 20, 0xFFFFFFF0);
         return b;
       }(), -16, {}},
      {"bad TMBINFO signature", Join({DeviceBlock(20789, 8), WideSignature("TMBINFX"), std::vector<BYTE>(4, 0)}), -16, {}},
      {"huge TMBINFO length", [] {
         auto t = TmbBlock(4);
         // The same wrap for the 20-byte header: the sum would come out as 4.
         LE_WriteDword(t.data() + 16, 0xFFFFFFF0);
         return Join({DeviceBlock(20789, 8), t});
       }(), -16, {}},
      {"19 bytes after the device block", Join({DeviceBlock(20789, 8), std::vector<BYTE>(19, 1)}), -5, {32, 0, 0}},
      {"two announced, one entry", Join({DeviceBlock(20789, 8), TmbBlock(0), FaxBlock(2, 1)}), -16, {}},
      {"bad fax signature", [] {
         auto f = FaxBlock(0, 0);
         f[0] = 'X';
         return Join({DeviceBlock(20789, 8), TmbBlock(0), f});
       }(), -16, {}},
      {"fax list", Join({DeviceBlock(20789, 8), TmbBlock(0), FaxBlock(1, 1)}), -5, {32, 20, 2184}},
  };
  for (const Case& c : cases) {
    WriteFileBytes(TEXT("C:\\doc.bin"), c.file);
    // Fresh zero sizes and null buffers for each case, so a file with a valid layout answers -5
    // and never 1.
    DmaBlobBuffers sizes{};
    EXPECT_EQ(fn.replaceDocProp(&context, &sizes), c.result) << c.what;
    if (c.result == -5) {
      EXPECT_EQ(sizes.cbDevice, c.sizes[0]) << c.what;
      EXPECT_EQ(sizes.cbTmbInfo, c.sizes[1]) << c.what;
      EXPECT_EQ(sizes.cbThird, c.sizes[2]) << c.what;
    }
  }
}

TEST_P(DocPropBlobs, FileFailures) {
  std::vector<BYTE> device = DeviceBlock(20789, 8);
  std::vector<BYTE> tmb = TmbBlock(4);
  DmaBlobBuffers out{device.data(), static_cast<DWORD>(device.size()), tmb.data(), static_cast<DWORD>(tmb.size()),
                     tmb.data(), 4};
  const std::size_t handles = pt::LiveHandleCount();
  pt::FailNthCall("CreateFileW", 1);
  EXPECT_EQ(fn.extractDocProp(&context, &out), -13);
  // The first write, the device block, succeeds and the second, TMBINFO, fails, so the file holds
  // exactly the device block.
  pt::FailNthCall("WriteFile", 2);
  EXPECT_EQ(fn.extractDocProp(&context, &out), -14);
  EXPECT_EQ(ReadFileBytes(TEXT("C:\\doc.bin")), device) << "what was written stays";
  pt::FailNthCall("CreateFileW", 1);
  EXPECT_EQ(fn.extractOneTime(&context, &out), -17);
  pt::FailNthCall("WriteFile", 1);
  EXPECT_EQ(fn.extractOneTime(&context, &out), -18);

  // Writes the complete file again, since the failed export above left only its first block for
  // the reads below.
  ASSERT_EQ(fn.extractDocProp(&context, &out), 1);
  DmaBlobBuffers in{};
  pt::FailNthCall("CreateFileW", 1);
  EXPECT_EQ(fn.replaceDocProp(&context, &in), -13);
  pt::FailNthCall("ReadFile", 1);
  EXPECT_EQ(fn.replaceDocProp(&context, &in), -15);
  // The injected failures are used up, so the same call now reaches the splitter and answers the
  // size query.
  EXPECT_EQ(fn.replaceDocProp(&context, &in), -5);
  EXPECT_EQ(pt::LiveHandleCount(), handles) << "every file was closed";
  // The directory does not exist, so opening for reading and creating for writing both fail with
  // the code of the injected open failure.
  PutText(Field(374), "C:\\missing\\doc.bin");
  EXPECT_EQ(fn.replaceDocProp(&context, &in), -13);
  EXPECT_EQ(fn.extractDocProp(&context, &out), -13);
  EXPECT_EQ(fn.replaceDocProp(&context, nullptr), -10);
  context.pSettings = nullptr;
  EXPECT_EQ(fn.replaceDocProp(&context, &in), -10) << "setting 374 cannot be read";
}

INSTANTIATE_TEST_SUITE_P(Builds, DocPropBlobs, ::testing::ValuesIn(kBuilds), BuildName);

}  // namespace
}  // namespace dma_test
