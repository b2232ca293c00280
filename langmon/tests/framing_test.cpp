// The job-control identifiers, the own PJL header and trailer, and the
// reading of the driver's header lines.
#include <cstring>

#include "lm_fixture.h"
#include "jobs/lm_jobs.h"

namespace lmtest {
namespace {

namespace t = platform::testing;

// The status lines expected right after the universal exit when a header asks for them.
const std::string kStatus =
    "@PJL USTATUS DEVICE=ON\r\n@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=ON\r\n@PJL INFO STATUS\r\n";

// The standard CRC-16/ARC also gives 0x9738 for "abc", but 0xBB3D for "123456789", where this
// checksum gives 0x593C. Swapping in a standard routine would therefore change the identifiers.
// Empty input gives 0.
TEST(JobControlId, ChecksumDiffersFromCrc16ArcOnlyWhereItsTableDoes) {
  EXPECT_EQ(LM_IdChecksum(reinterpret_cast<const BYTE*>("abc"), 3), 0x9738);
  EXPECT_EQ(LM_IdChecksum(reinterpret_cast<const BYTE*>("123456789"), 9), 0x593C);
  EXPECT_EQ(LM_IdChecksum(reinterpret_cast<const BYTE*>(""), 0), 0);
}

// The 24 characters are 03, five bytes of the name in hex, a four-digit checksum and the tick
// count in eight digits. For ABC that is 03, 4142430000, 4721 and 0001E240. A shorter name is
// filled with zero bytes and a longer one is cut, so LONGCOMPUTERNAME contributes just LONGC.
TEST_F(MonitorTest, ComputerNameIdentifier) {
  // 24 characters and the terminator.
  char id[25];
  t::SetClockSpeed(1e-9);  // the tick count stands still
  t::SetComputerName(u"ABC");
  t::SetTickCount(0x0001E240);
  LM_MakeJobControlId(id);
  EXPECT_STREQ(id, "03414243000047210001E240");
  t::SetComputerName(u"");
  t::SetTickCount(0x12345678);
  LM_MakeJobControlId(id);
  EXPECT_STREQ(id, "030000000000C6A012345678");  // the checksum of "********"
  t::SetComputerName(u"LONGCOMPUTERNAME");
  LM_MakeJobControlId(id);
  EXPECT_EQ(std::string(id).substr(0, 12), "034C4F4E4743");
  EXPECT_EQ(std::strlen(id), 24u);
}

// The last eight bytes are printed without a leading zero: 01 02 0A FF 00 10 20 30 becomes
// 12AFF0102030. The text here is thus 28 characters long, and code that reads it must not count on
// 32.
TEST_F(MonitorTest, GuidIdentifierPrintsDataFourBytesWithoutPadding) {
  const GUID guid{0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x02, 0x0A, 0xFF, 0x00, 0x10, 0x20, 0x30}};
  t::SetFixedGuid(&guid);
  char id[33];
  LM_MakeJobControlIdGuid(id);
  EXPECT_STREQ(id, "123456789ABCDEF012AFF0102030");
  // With two digits for each byte the text reaches its longest, 32 characters, which fills id[33]
  // together with the terminator.
  const GUID wide{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  t::SetFixedGuid(&wide);
  LM_MakeJobControlIdGuid(id);
  EXPECT_EQ(std::strlen(id), 32u);
}

// Packs the three switches and the identifier for the two builders. The identifier is copied up to
// LM_ID_CHARS characters, and the rest of the structure starts zeroed.
HeaderOptions Options(DWORD status, DWORD job, DWORD name, const char* id) {
  HeaderOptions o{};
  o.statusLines = status;
  o.jobLine = job;
  o.nameFlag = name;
  std::strncpy(o.identifier, id, LM_ID_CHARS);
  return o;
}

// The returned count sets the length of the string, so bytes behind the header in the buffer
// cannot slip into a comparison and a count of 0 gives an empty string.
std::string Header(const PortRecord& record, const HeaderOptions& o) {
  char out[1024];
  const DWORD n = LM_BuildJobHeader(out, sizeof(out), &o, &record);
  return std::string(out, n);
}

std::string Trailer(const PortRecord& record, const HeaderOptions& o) {
  char out[256];
  const DWORD n = LM_BuildJobTrailer(out, sizeof(out), &o, &record);
  return std::string(out, n);
}

// The port kind selects the job line: USB gets JOB with a NAME, Standard TCP/IP gets SET JOBATTR
// with the identifier, even with the name flag off. When neither status lines nor a job line are
// asked for, not even the universal exit is written.
TEST(JobFraming, HeadersAndTrailersByPortAndLanguage) {
  PortRecord usb{};
  usb.kind = LM_KIND_OPEN | LM_KIND_USB | LM_KIND_BIDI;
  PortRecord tcp{};
  tcp.kind = LM_KIND_OPEN | LM_KIND_BIDI | LM_KIND_TCPIP;
  PortRecord com{};
  com.kind = LM_KIND_OPEN | LM_KIND_SERIAL;
  const char* id = "03414243000047210001E240";
  EXPECT_EQ(Header(usb, Options(1, 1, 1, id)), kUel + kStatus + "@PJL JOB NAME=\"" + id + "\"\r\n");
  EXPECT_EQ(Header(tcp, Options(0, 0, 0, id)), "");
  EXPECT_EQ(Header(tcp, Options(1, 1, 0, "ABCDEF")), kUel + kStatus + "@PJL SET JOBATTR=\"@JCID=ABCDEF\"\r\n");
  // Without the name flag the USB job line stays but loses its NAME, although an identifier was
  // given.
  EXPECT_EQ(Header(usb, Options(0, 1, 0, id)), kUel + "@PJL JOB\r\n");

  const std::string trailer = Trailer(usb, Options(0, 1, 1, id));
  EXPECT_EQ(trailer, "@PJL EOJ NAME=\"" + std::string(id) + "\"\r\n" + kUel);
  // 15 characters up to the opening quote, 24 of identifier, 3 for the closing quote and line end,
  // and 9 for the universal exit make 51.
  EXPECT_EQ(trailer.size(), 51u);
  EXPECT_EQ(Trailer(com, Options(0, 1, 1, id)), "@PJL EOJ\r\n" + kUel);  // the name needs a bidirectional port
  // The trailer depends on the job line switch; the name flag by itself produces nothing.
  EXPECT_EQ(Trailer(usb, Options(0, 0, 1, id)), "");
  // With the end mark set, a 0x04 byte and an extra universal exit go before the EOJ line, so the
  // printer is back in PJL when it reads that line.
  usb.postScriptEndMark = 1;
  EXPECT_EQ(Trailer(usb, Options(0, 1, 1, "X")), "\x04" + kUel + "@PJL EOJ NAME=\"X\"\r\n" + kUel);
}

struct SniffCase {
  const char* what;
  std::string stream;
  INT language;
  const char* identifier;  // the record's identifier afterwards
  DWORD driverId;
  const char* jobName;
  std::string streamAfter;  // the buffer after reading (empty: unchanged)
};

// Each row starts with OWN as the identifier, so a driver's identifier shows as a replacement and
// OWN as none found. A line cut by the end of the buffer is not used: DRV4 without its closing
// quote must not become the identifier, and PCL without a line end leaves the language as other.
// PostScript is also recognised by its opening %! without a universal exit.
TEST(JobFraming, DriverHeaderLines) {
  const std::string jobattr = "@PJL SET JOBATTR=\"@JCID=DRV42\"\r\n";
  // In the empty identifier row the six characters @JCID= are overwritten with six spaces in
  // place, so the buffer keeps its length.
  const SniffCase cases[] = {
      {"identifier and PCL XL", kUel + jobattr + "@PJL ENTER LANGUAGE=PCLXL\r\n) HP", LM_LANG_PCLXL, "DRV42", 1,
       "DRV42", ""},
      {"PostScript by ENTER", kUel + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!", LM_LANG_POSTSCRIPT, "OWN", 0, "OWN", ""},
      {"other language stays unknown then other", kUel + "@PJL ENTER LANGUAGE=PCL\r\n", LM_LANG_OTHER, "OWN", 0,
       "OWN", ""},
      {"empty identifier is blanked", kUel + "@PJL SET JOBATTR=\"@JCID=\"\r\n", LM_LANG_OTHER, "OWN", 0, "",
       kUel + "@PJL SET JOBATTR=\"      \"\r\n"},
      {"PostScript magic", "%!PS-Adobe-3.0\n", LM_LANG_POSTSCRIPT, "OWN", 0, "OWN", ""},
      {"no UEL", "@PJL JOB\r\n", LM_LANG_OTHER, "OWN", 0, "", ""},
      {"cut inside the JOBATTR line", kUel + "@PJL SET JOBATTR=\"@JCID=DRV4", LM_LANG_OTHER, "OWN", 0, "", ""},
      {"cut inside the prefix", kUel + "@PJL SET JOBATT", LM_LANG_OTHER, "OWN", 0, "", ""},
      {"cut after ENTER", kUel + "@PJL ENTER LANGUAGE=PCL", LM_LANG_OTHER, "OWN", 0, "OWN", ""},
      {"lines after ENTER are not read", kUel + "@PJL ENTER LANGUAGE=PCLXL\r\n" + jobattr, LM_LANG_PCLXL, "OWN", 0,
       "OWN", ""},
      {"only the UEL", kUel, LM_LANG_OTHER, "OWN", 0, "", ""},
  };
  for (const SniffCase& c : cases) {
    PortRecord record{};
    std::strcpy(record.jobControlId, "OWN");
    // The buffer is exactly the stream: no terminator behind it.
    std::vector<BYTE> buffer(c.stream.begin(), c.stream.end());
    // The length is the reader's one limit here, and the buffer is passed as writable because the
    // reader may blank part of it.
    LM_SniffJobStream(&record, buffer.data(), static_cast<DWORD>(buffer.size()));
    EXPECT_EQ(record.jobLanguage, c.language) << c.what;
    EXPECT_STREQ(record.jobControlId, c.identifier) << c.what;
    EXPECT_EQ(record.driverIdPresent, c.driverId) << c.what;
    EXPECT_STREQ(record.jobName, c.jobName) << c.what;
    // The whole buffer is compared in every row, which also catches a change to a stream that
    // should have been left alone.
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), c.streamAfter.empty() ? c.stream : c.streamAfter) << c.what;
  }
}

// An overlong identifier is shortened and still counts as the driver's. The first 80 of the 100
// characters are kept, and driverIdPresent is set.
TEST(JobFraming, IdentifiersOverEightyCharactersAreCut) {
  PortRecord record{};
  const std::string id(100, 'Z');
  const std::string stream = kUel + "@PJL SET JOBATTR=\"@JCID=" + id + "\"\r\n";
  std::vector<BYTE> buffer(stream.begin(), stream.end());
  LM_SniffJobStream(&record, buffer.data(), static_cast<DWORD>(buffer.size()));
  EXPECT_EQ(std::string(record.jobControlId), std::string(80, 'Z'));
  EXPECT_EQ(record.driverIdPresent, 1u);
}

// The stream would be taken for PostScript if the language were still open, yet the record keeps
// PCL XL. The call is not without effect, though: it clears driverIdPresent.
TEST(JobFraming, AKnownLanguageIsNotReadAgain) {
  PortRecord record{};
  record.jobLanguage = LM_LANG_PCLXL;
  record.driverIdPresent = 1;
  const std::string stream = "%!PS-Adobe";
  std::vector<BYTE> buffer(stream.begin(), stream.end());
  LM_SniffJobStream(&record, buffer.data(), static_cast<DWORD>(buffer.size()));
  EXPECT_EQ(record.jobLanguage, LM_LANG_PCLXL);
  EXPECT_EQ(record.driverIdPresent, 0u);
}

}  // namespace
}  // namespace lmtest
