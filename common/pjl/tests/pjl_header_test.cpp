// The job header: golden headers of the default database and the fixtures,
// the size bound, the text mode, the side-2 start and booklet placeholders
// with their patches, and outside texts that must neither add lines nor pass
// the bound.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "fake_jcl.h"
#include "pjl_test_env.h"

namespace pjl_test {
namespace {

using testsupport::FakeJobControlLibrary;

// The universal exit sequence opens each header and has no line break of its own, so it shares a
// line with whichever record is written first.
const std::string kExit = "\x1B%-12345X";

class PjlHeader : public PjlEnv {
 protected:
  // Optional, so that the fake is created after the base SetUp and destroyed before the base
  // TearDown; a plain member would exist before the one and after the other.
  std::optional<FakeJobControlLibrary> jcl;

  void SetUp() override {
    PjlEnv::SetUp();
    jcl.emplace();
  }
  void TearDown() override {
    jcl.reset();
    PjlEnv::TearDown();
  }

};

TEST_F(PjlHeader, DefaultDatabaseGoldenHeader) {
  OpenModel();
  PjlHeaderContext job = Job(W(u"Report"));
  const BuiltHeader header = Header(job);
  // The result counts the bytes of the text without its terminator.
  EXPECT_EQ(header.result, static_cast<INT>(header.text.size()));
  EXPECT_TRUE(header.terminated);
  // The whole text is compared, so the order of the records counts as much as their content. Date,
  // time and user name are literal, which relies on the test environment holding them fixed.
  EXPECT_EQ(header.text, kExit +
                             "@PJL JOB MODE=PRINTER\n"
                             "@PJL SET STRINGCODESET=UTF8\n"
                             "@PJL COMMENT DATE=01/03/2024\n"
                             "@PJL COMMENT TIME=09:05:07\n"
                             "@PJL COMMENT DNAME=Report\n"
                             "@PJL SET JOBATTR=\"@DOCN=Report\"\n"
                             "@PJL SET JOBATTR=\"@USER=User\"\n"
                             "@PJL SET COPIES=1\n"
                             "@PJL SET DUPLEX=OFF\n"
                             "@PJL ENTER LANGUAGE=PCLXL\n");
  // Zero is the mark for "no placeholder written": no header text can start there, as the exit
  // sequence does.
  EXPECT_EQ(job.dwBookletOffset, 0u);
  EXPECT_EQ(job.dwSide2Offset, 0u);
  EXPECT_TRUE(PJL_IsUtf8Mode());

  // A saved job sent again: only the records marked for it.
  Set(336, 1);
  // The user, copies and duplex lines fall away, while the lines that open the job, name the
  // document and enter the language stay.
  const BuiltHeader saved = Header(job);
  EXPECT_EQ(saved.text, kExit +
                            "@PJL JOB MODE=PRINTER\n"
                            "@PJL SET STRINGCODESET=UTF8\n"
                            "@PJL COMMENT DATE=01/03/2024\n"
                            "@PJL COMMENT TIME=09:05:07\n"
                            "@PJL COMMENT DNAME=Report\n"
                            "@PJL SET JOBATTR=\"@DOCN=Report\"\n"
                            "@PJL ENTER LANGUAGE=PCLXL\n");
}

TEST_F(PjlHeader, PlainFixtureGoldenHeaderAndDuplexCondition) {
  OpenModel("PJLPLAIN");
  Set(16, 2);
  Set(12, 3);
  Set(410, 9);
  // This model writes the memo value without quotes; PJLFULL puts the same setting in quotes,
  // which decides how its text is cleaned.
  SetText(1806, W(u"memo"));
  PjlHeaderContext job = Job(W(u"Plan"));
  const BuiltHeader header = Header(job);
  EXPECT_EQ(header.text, kExit +
                             "@PJL JOB MODE=PRINTER\n"
                             "@PJL SET STRINGCODESET=UTF8\n"
                             "@PJL COMMENT DATE=01/03/2024\n"
                             "@PJL COMMENT TIME=09:05:07\n"
                             "@PJL COMMENT DNAME=Plan\n"
                             // A job attribute keeps its key on every model; with the job
                             // name (1831) empty it would have no value and is left out.
                             "@PJL SET COPIES=3\n"
                             "@PJL SET MEMO=memo\n"
                             "@PJL SET PAPER=A4\n"
                             "@PJL SET USERNAME=User\n"
                             "@PJL ENTER LANGUAGE=PCLXL\n");
  SetText(1831, W(u"Q3"));
  // The line breaks at both ends require the attribute to fill a line of its own.
  EXPECT_NE(Header(job).text.find("\n@PJL SET JOBATTR=\"@JOBN=Q3\"\n"), std::string::npos);
}

TEST_F(PjlHeader, Utf8ModeNeedsAJobModeRecordButWindows95DoesNot) {
  OpenModel("PJLNOMOD");
  PjlHeaderContext job = Job(W(u"A"));
  EXPECT_EQ(Header(job).result, PJL_ERR_JOB);

  // Both resets come before the version is changed, so that the second build decides on the text
  // mode anew and does not keep what the first one left.
  PJL_ResetTextMode();
  UTIL_ResetProcessCaches();
  pt::SetWindowsVersion(pt::WindowsVersion::Win95);
  const BuiltHeader header = Header(job);
  ASSERT_GT(header.result, 0);
  EXPECT_FALSE(PJL_IsUtf8Mode());
  EXPECT_EQ(header.text.find("STRINGCODESET"), std::string::npos);
  // The record walk writes the first record as any other.
  EXPECT_EQ(HeaderLines(header.text)[0], kExit + "@PJL COMMENT DATE=01/03/2024");
  EXPECT_NE(header.text.find("\n@PJL JOB NAME=PRINTER\n"), std::string::npos);
}

TEST_F(PjlHeader, SizeBoundByCapabilitiesAndFaxLines) {
  // The valid rows share the terms 4096, 9, 178, 55 and 10263, which make 14601; the other terms
  // depend on the fixture. PJLPLAIN adds 84 and 47 and gets 14732.
  const struct {
    const char* fixture;
    INT expected;
  } cases[] = {
      {"PJLPLAIN", 4096 + 9 + 84 + 47 + 178 + 55 + 10263},
      {"PJLFULL", 4096 + 9 + 20 + 125 + 37 + 66 + 66 + 178 + 55 + 10263},  // bits 2, 18, 21, 26
      {"PJLLIBS", 4096 + 9 + 20 + 84 + 37 + 47 + 66 + 178 + 55 + 10263},  // bits 2, 3, 18
      {"PJLBARE", 4096 + 9 + 125 + 18 + 28 + 47 + 47 + 178 + 55 + 10263},  // bits 2, 3, 21, 26
      {"PJLFAX", 4096 + 9 + 20 + 84 + 66 + 178 + 2 * 300 + 40 + 55 + 10263},  // kind 2, bit 18
      {"PJLNOP2", PJL_ERR_HEADER_BOUND},
      {"PJLNOP24", PJL_ERR_HEADER_BOUND},  // kind 4 with property 24 at 0
  };
  for (const auto& c : cases) {
    Open(W((u"F:\\" + std::u16string(c.fixture, c.fixture + std::strlen(c.fixture)) + u".DDD").c_str()));
    EXPECT_EQ(PJL_GetHeaderSize(context->main, context->companion), c.expected) << c.fixture;
  }
  // No header without a bound.
  OpenModel("PJLNOP2");
  PjlHeaderContext job = Job();
  // Only 64 bytes, far less than a header may need: the call has to fail before it writes
  // anything.
  std::vector<char> buffer(64, kGuard);
  EXPECT_EQ(PJL_WriteJobHeader(context->main, context->companion, &job, buffer.data()), PJL_ERR_HEADER_BOUND);
}

TEST_F(PjlHeader, SideTwoStartLineAndItsPatch) {
  OpenModel("PJLFULL");  // bit 55
  // The number is right-aligned in five places, so 0 is written as four spaces and a digit, and
  // 65535, the largest WORD, fills the field. With duplex at 1 there is no line, whatever the
  // start value.
  const struct {
    DWORD duplex;
    WORD start;
    const char* line;
  } cases[] = {{2, 0, "@PJL SET IWASIDE2START=    0"},
               {3, 0xFFFF, "@PJL SET IWASIDE2START=65535"},
               {1, 7, nullptr}};
  for (const auto& c : cases) {
    Set(16, c.duplex);
    PjlHeaderContext job = Job(W(u"D"));
    job.wSide2Start = c.start;
    const BuiltHeader header = Header(job);
    ASSERT_GT(header.result, 0) << header.result;
    if (c.line == nullptr) {
      EXPECT_EQ(header.text.find("IWASIDE2START"), std::string::npos);
      EXPECT_EQ(job.dwSide2Offset, 0u);
      continue;
    }
    ASSERT_NE(job.dwSide2Offset, 0u);
    // The offset points at the first character of the line itself, not at its number.
    EXPECT_EQ(header.text.substr(job.dwSide2Offset, std::strlen(c.line) + 1), std::string(c.line) + "\n");
    // Right after DNAME.
    EXPECT_EQ(header.text.substr(job.dwSide2Offset - 3, 3), "=D\n");

    std::string patched = header.text;
    EXPECT_EQ(PJL_PatchSide2Start(context->main, context->companion, 12, job.dwSide2Offset, patched.data(),
                                  static_cast<DWORD>(patched.size())),
              1);
    EXPECT_EQ(patched.size(), header.text.size());
    // The line is 28 characters and a line break. 12 takes the place of the old number in the same
    // five places, so the length of the header and all later offsets stay valid.
    EXPECT_EQ(patched.substr(job.dwSide2Offset, 29), "@PJL SET IWASIDE2START=   12\n");
    EXPECT_EQ(HeaderLines(patched).size(), HeaderLines(header.text).size());
    // A patch that would pass the header's end writes nothing.
    std::string cut = header.text.substr(0, job.dwSide2Offset + 20);
    // The cut text ends 20 bytes into the 28-byte line, before the number. The patch answers 0 and
    // must leave even the part that is there unchanged.
    const std::string before = cut;
    EXPECT_EQ(PJL_PatchSide2Start(context->main, context->companion, 12, job.dwSide2Offset, cut.data(),
                                  static_cast<DWORD>(cut.size())),
              0);
    EXPECT_EQ(cut, before);
  }
  std::string any = "unchanged";
  // Offset 0 comes from a header without the line. Patching it counts as success and touches
  // nothing, so a caller need not ask whether the line was written.
  EXPECT_EQ(PJL_PatchSide2Start(context->main, context->companion, 5, 0, any.data(), 9), 1);
  EXPECT_EQ(any, "unchanged");

  OpenModel("PJLPLAIN");  // no bit 55
  Set(16, 2);
  PjlHeaderContext job = Job();
  EXPECT_EQ(Header(job).text.find("IWASIDE2START"), std::string::npos);
}

TEST_F(PjlHeader, BookletPlaceholderAndItsPatch) {
  // The placeholder is a line of 38 spaces. The patched attribute for 12 has 27 characters, so 11
  // spaces remain behind it and the line break stays where it was.
  const struct {
    const char* fixture;
    size_t spaces;
    const char* patched;
  } cases[] = {{"PJLFULL", 38, "@PJL SET JOBATTR=\"@BKTP=12\""},
               // Without the attribute syntax too: a bare "@BKTP=" line is no PJL command.
               {"PJLBARE", 38, "@PJL SET JOBATTR=\"@BKTP=12\""}};
  for (const auto& c : cases) {
    OpenModel(c.fixture);
    Set(321, 2);
    Set(446, 1);
    Set(1328, 1);
    PjlHeaderContext job = Job(W(u"B"));
    const BuiltHeader header = Header(job);
    ASSERT_GT(header.result, 0) << c.fixture << " " << header.result;
    // The job's booklet value is still zero here, and that is what makes the header leave a
    // placeholder instead of the attribute.
    ASSERT_NE(job.dwBookletOffset, 0u) << c.fixture;
    EXPECT_EQ(header.text.substr(job.dwBookletOffset, c.spaces + 1), std::string(c.spaces, ' ') + "\n");

    std::string patched = header.text;
    // ASSERT, because the comparisons below mean nothing if the patch was refused.
    ASSERT_EQ(PJL_PatchBookletCount(context->main, context->companion, 12, job.dwBookletOffset, patched.data(),
                                    static_cast<DWORD>(patched.size())),
              1);
    const std::string text(c.patched);
    EXPECT_EQ(patched.size(), header.text.size());
    EXPECT_EQ(patched.substr(job.dwBookletOffset, c.spaces + 1),
              text + std::string(c.spaces - text.size(), ' ') + "\n");
    EXPECT_EQ(HeaderLines(patched).size(), HeaderLines(header.text).size());

    // With a value the attribute is written at once and nothing is patched.
    job.wBookletValue = 4;
    // The same job context is used again, so the header has to put the offset back to 0 and not
    // leave the one from the previous build.
    const BuiltHeader valued = Header(job);
    EXPECT_EQ(job.dwBookletOffset, 0u);
    EXPECT_NE(valued.text.find("\n@PJL SET JOBATTR=\"@BKTP=4\"\n"), std::string::npos)
        << valued.text;

    // Not without its enabling setting.
    Set(1328, 0);
    job.wBookletValue = 0;
    // Only the offset matters here, so the returned header is dropped.
    Header(job);
    EXPECT_EQ(job.dwBookletOffset, 0u);
  }
}

TEST_F(PjlHeader, OutsideTextsAddNoLines) {
  OpenModel("PJLPLAIN");
  SetText(1806, W(u"a\r\n@PJL SET X=\"1\""));
  // The name carries a line break that would start a command of its own and an escape character
  // that could open an exit sequence.
  PjlHeaderContext job = Job(W(u"Doc\n@PJL SET ECHO=1\x1B"));
  const BuiltHeader plain = Header(job);
  ASSERT_GT(plain.result, 0);
  const std::vector<std::string> lines = HeaderLines(plain.text);
  // A line break let through would raise this count and shift the indexes below.
  EXPECT_EQ(lines.size(), 9u) << plain.text;
  EXPECT_EQ(lines[4], "@PJL COMMENT DNAME=Doc @PJL SET ECHO=1 ");
  // CR and LF are replaced one by one, which leaves two spaces after "a". The quotes stay, since
  // this value is not written in quotes.
  EXPECT_EQ(lines[6], "@PJL SET MEMO=a  @PJL SET X=\"1\"");
  EXPECT_EQ(plain.text.find('\r'), std::string::npos);
  // The search starts at 1 to pass over the escape character of the exit sequence at position 0.
  EXPECT_EQ(plain.text.find('\x1B', 1), std::string::npos);

  // In quoted form the double quotes go too.
  OpenModel("PJLFULL");
  SetText(1806, W(u"a\r\n@PJL SET X=\"1\""));
  const BuiltHeader quoted = Header(job);
  ASSERT_GT(quoted.result, 0);
  // Inside quotes a double quote would end the value early, so each becomes a space: X="1" turns
  // into X= 1 followed by a space.
  EXPECT_NE(quoted.text.find("\n@PJL SET MEMO=\"a  @PJL SET X= 1 \"\n"), std::string::npos) << quoted.text;
}

TEST_F(PjlHeader, QuotesCannotEndAQuotedAttribute) {
  OpenModel();  // the document and user names go in quoted attributes
  pt::SetUserName(u"a\"b");
  PjlHeaderContext job = Job(W(u"Q\"x"));
  const BuiltHeader header = Header(job);
  // Restored before the first ASSERT, which would leave the test on failure and keep the changed
  // name.
  pt::SetUserName(u"User");
  ASSERT_GT(header.result, 0);
  const std::vector<std::string> lines = HeaderLines(header.text);
  // The same name appears in two forms: the comment line is not quoted and keeps the double quote,
  // while the quoted attribute gets a space instead.
  EXPECT_EQ(lines[4], "@PJL COMMENT DNAME=Q\"x");
  EXPECT_EQ(lines[5], "@PJL SET JOBATTR=\"@DOCN=Q x\"");
  EXPECT_EQ(lines[6], "@PJL SET JOBATTR=\"@USER=a b\"");
}

TEST_F(PjlHeader, LongDocumentNameIsCutNotFailed) {
  OpenModel();
  const WText name(40000, 'x');
  PjlHeaderContext job = Job(name.c_str());
  const BuiltHeader header = Header(job);
  ASSERT_GT(header.result, 0);
  // The name is limited to 640 bytes after conversion, and the rest is dropped without an error.
  EXPECT_EQ(HeaderLines(header.text)[4], "@PJL COMMENT DNAME=" + std::string(640, 'x'));

  // Cut on a character: 639 bytes of ASCII and a two-byte character.
  WText mixed(639, 'y');
  // Each of these characters takes two bytes in UTF-8. After 639 bytes the first would end at 641,
  // so it is left out whole; a plain cut at 640 would keep half of it.
  mixed += W(u"\u00E9\u00E9");
  job.pszDocumentName = mixed.c_str();
  EXPECT_EQ(HeaderLines(Header(job).text)[4], "@PJL COMMENT DNAME=" + std::string(639, 'y'));
}

TEST_F(PjlHeader, StoredTextIsWrittenOnceThenCleared) {
  OpenModel("PJLFULL");
  SetStoredText("Note 1");
  PjlHeaderContext job = Job(W(u"N"));
  EXPECT_NE(Header(job).text.find("\n@PJL SET JOBATTR=\"@NOTE=Note 1\"\n"), std::string::npos);
  // Building the header uses the text up, so the order of these two calls is what the test is
  // about.
  EXPECT_EQ(Header(job).text.find("@NOTE"), std::string::npos);
}

TEST_F(PjlHeader, TextsPastTheBoundFailWithoutWritingPastIt) {
  OpenModel("PJLTINY");
  // The user name, memo and document name are made long so that the fixed part of the header takes
  // up much of the bound, and 334 with 4125 makes it a fax job, without which the file would not
  // be appended.
  pt::SetUserName(std::u16string(255, u'u'));
  Set(334, 5);
  Set(4125, 1);
  SetText(1806, WText(28, 'm'));
  const WText name(700, 'n');
  PjlHeaderContext job = Job(name.c_str());
  const INT bound = PJL_GetHeaderSize(context->main, context->companion);

  // A header whose fax information file holds `bytes` bytes.
  const auto withFile = [&](size_t bytes) {
    WCHAR path[MAX_PATH + 1] = {};
    EXPECT_TRUE(UTIL_MakeTempFileName(path, W(u"ZQF")));
    WriteText(path, std::string(bytes, 'f'));
    SetText(1799, path);
    return Header(job);
  };
  const BuiltHeader small = withFile(1);
  ASSERT_GT(small.result, 0) << small.result;
  // What the header takes without the file's text. With a bound of 1000 and a result of 901 for
  // one byte, 900 is fixed and 99 bytes fit: 900 + 99 and the terminator fill the 1000 exactly.
  const INT fixed = small.result - 1;
  const INT fits = bound - 1 - fixed;  // the text and its terminator fill the bound
  ASSERT_GT(fits, 0);
  ASSERT_LE(fits, 9600);

  const BuiltHeader full = withFile(static_cast<size_t>(fits));
  // The largest file that fits: the terminator takes the last byte of the bound and the guard
  // behind it is untouched.
  EXPECT_EQ(full.result, bound - 1);
  EXPECT_TRUE(full.guardIntact);
  const BuiltHeader over = withFile(static_cast<size_t>(fits) + 1);
  // One byte more fails the whole header. The file's text is not cut to fit, unlike a document
  // name that is too long.
  EXPECT_EQ(over.result, PJL_ERR_CONVERT);
  EXPECT_TRUE(over.guardIntact);
}

}  // namespace
}  // namespace pjl_test
