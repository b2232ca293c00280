// The job-information block: its lines and value tables, the first-write
// step, writing in parts, the chunked page table, and the end of a job with
// the block between the universal exit and the end-of-job line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "pjl/pjl_job_info.h"
#include "pjl/pjl_trailer.h"
#include "pjl_test_env.h"

namespace pjl_test {
namespace {

// Checks the job-information block: the record that collects its values, the writer that turns it
// into comment lines, and the chunked table that holds its pages. Tests fill a record through the
// JOBINFO setters, or directly where no setter is used, by storing the value and raising its flag
// in aiPresent. WriteJobInfo then calls the writer until nothing is left and joins the parts. The
// writer keeps its position in the record, so a block begun in one call goes on in the next and
// starts over only after a complete write. The closing tests place the block between the universal
// exit and the end-of-job line.
struct JobInfoDeleter {
  void operator()(JobInfoRecord* p) const { JOBINFO_Free(p); }
};
using JobInfoPtr = std::unique_ptr<JobInfoRecord, JobInfoDeleter>;

JobInfoPtr NewJobInfo(DWORD capacity = 10, DWORD growth = 10) {
  // The unique_ptr frees the record through JOBINFO_Free. A failed creation gives null, so tests
  // that can meet one check the pointer first.
  return JobInfoPtr(JOBINFO_Create(capacity, growth));
}

struct JobInfoWrite {
  std::string text;
  // Holds what the latest call stored, so after a full write it is the verdict of the last part.
  WORD incomplete = 0;
  int calls = 0;
};

// The whole block in parts of cbPart bytes; every part is checked to stay
// inside its buffer.
JobInfoWrite WriteJobInfo(JobInfoRecord* record, INT cbPart = 1 << 20) {
  JobInfoWrite out;
  // The extra bytes lie past the size given to the writer; filled with the guard value, they
  // reveal a write beyond the part.
  std::vector<char> buffer(static_cast<size_t>(cbPart) + kGuardBytes);
  // Starts at 1 only to enter the loop; the writer sets it on return.
  DWORD more = 1;
  // The cap on calls ends the test if the writer keeps reporting more without finishing.
  while (more != 0 && out.calls < 100000) {
    std::fill(buffer.begin(), buffer.end(), kGuard);
    const INT cb = JOBINFO_WriteBlock(record, buffer.data(), cbPart, &more, &out.incomplete);
    ++out.calls;
    EXPECT_GE(cb, 0);
    EXPECT_LE(cb, cbPart);
    for (size_t i = static_cast<size_t>(cbPart); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kGuard);
    // No bytes while more is still set means that the next line does not fit into this part. A
    // retry with the same size would never advance, so the loop stops with a failure.
    if (more != 0 && cb == 0) {
      ADD_FAILURE() << "a part of " << cbPart << " bytes holds no line";
      break;
    }
    // The byte count marks the end of a part, since the writer adds no terminating zero.
    out.text.append(buffer.data(), static_cast<size_t>(cb));
  }
  return out;
}

const std::string kJobInfoPrefixText = "@PJL COMMENT ZQJOBINFO ";

// The block's line texts without prefix and line end.
std::vector<std::string> JobInfoTexts(const std::string& block) {
  std::vector<std::string> texts;
  for (const std::string& line : HeaderLines(block)) {
    // Each line is checked for the prefix before its 23 characters are cut off.
    EXPECT_EQ(line.compare(0, kJobInfoPrefixText.size(), kJobInfoPrefixText), 0) << line;
    texts.push_back(line.substr(kJobInfoPrefixText.size()));
  }
  return texts;
}

// A page with every setter used.
void AddFullPage(JobInfoRecord* record, const char* size, INT mode, INT colors, DWORD tray, INT duplex) {
  // Adding a page also selects it, and the setters below act on the selected page, so this call
  // has to come first.
  ASSERT_EQ(JOBINFO_AddPage(record), 1);
  JOBINFO_SetPageSize(record, size);
  JOBINFO_SetPageMode(record, mode);
  JOBINFO_SetPageColors(record, colors);
  JOBINFO_SetPageInTray(record, tray);
  JOBINFO_SetPageDuplex(record, duplex);
}

// A print job with everything required set and two pages.
JobInfoPtr CompletePrintJob() {
  JobInfoPtr record = NewJobInfo();
  JOBINFO_SetPdl(record.get(), 3, "3.0");
  JOBINFO_SetJobType(record.get(), 0);
  JOBINFO_SetJobCopies(record.get(), 2);
  JOBINFO_SetPageCopies(record.get(), 1);
  JOBINFO_SetDuplexType(record.get(), 1);
  JOBINFO_SetLogicalPages(record.get(), 4);
  JOBINFO_SetEstimatedSheets(record.get(), 1);
  // One colour page and one monochrome page, because the two are written differently: the
  // monochrome one has no COLORS part.
  AddFullPage(record.get(), "210.0X297.0", 1, 5, 2, 1);
  AddFullPage(record.get(), "210.0X297.0", 2, 0, 2, 1);
  return record;
}

TEST(JobInfoBlock, FreshRecordWritesVersionBeginEndAndIsIncomplete) {
  JobInfoPtr record = NewJobInfo();
  ASSERT_NE(record, nullptr);
  const JobInfoWrite block = WriteJobInfo(record.get());
  EXPECT_EQ(block.text,
            "@PJL COMMENT ZQJOBINFO VERSION=1.1.0\n"
            "@PJL COMMENT ZQJOBINFO BEGIN\n"
            "@PJL COMMENT ZQJOBINFO END\n");
  // The three framing lines are written even when no value is present, and the missing required
  // lines are reported through the flag, not as a failed write.
  EXPECT_EQ(block.incomplete, JOBINFO_INCOMPLETE_REQUIRED);
}

TEST(JobInfoBlock, CompleteJobWithPagesAndEmptyPagesNotCounted) {
  JobInfoPtr record = CompletePrintJob();
  // This page gets only a size and a mode. Its line still shows INTRAY[0] and DUPLEX[SIMPLEX],
  // because the presence flags belong to the whole record and the earlier pages have raised them.
  ASSERT_EQ(JOBINFO_AddPage(record.get()), 1);  // a blank page
  JOBINFO_SetPageSize(record.get(), "210.0X297.0");
  JOBINFO_SetPageMode(record.get(), 3);
  // Page numbers start at 1, so the third page added is number 3.
  EXPECT_EQ(JOBINFO_GetSelectedPage(record.get()), 3u);
  const JobInfoWrite block = WriteJobInfo(record.get());
  // PHYSICALPAGES stays at 2, as the page with mode 3 is not counted, yet it keeps its own
  // PAGEINFO line.
  EXPECT_EQ(block.incomplete, 0);
  EXPECT_EQ(JobInfoTexts(block.text),
            (std::vector<std::string>{
                "VERSION=1.1.0",
                "BEGIN",
                "PDLTYPE=PDL[PCLXL]:VERSION[3.0]",
                "JOBTYPE=PRINT",
                "JOBCOPIES=2",
                "PAGECOPIES=1",
                "DUPLEXTYPE=DUPLEX",
                "PHYSICALPAGES=2",
                "LOGICALPAGES=4",
                "ESTIMATEDSHEETS=1",
                "PAGEINFOBEGIN",
                "PAGEINFO=SIZE[210.0X297.0]:MODE[COLOR]:COLORS[5]:INTRAY[2]:DUPLEX[DUPLEX]",
                "PAGEINFO=SIZE[210.0X297.0]:MODE[MONOCHROME]:INTRAY[2]:DUPLEX[DUPLEX]",
                "PAGEINFO=SIZE[210.0X297.0]:MODE[EMPTY]:INTRAY[0]:DUPLEX[SIMPLEX]",
                "PAGEINFOEND",
                "END",
            }));
}

TEST(JobInfoBlock, PageLineOfEverySubField) {
  JobInfoPtr record = NewJobInfo();
  AddFullPage(record.get(), "210.0X297.0", 1, 5, 2, 0);
  // The page line is at index 4, after VERSION, BEGIN, PHYSICALPAGES and PAGEINFOBEGIN.
  EXPECT_EQ(JobInfoTexts(WriteJobInfo(record.get()).text)[4],
            "PAGEINFO=SIZE[210.0X297.0]:MODE[COLOR]:COLORS[5]:INTRAY[2]:DUPLEX[SIMPLEX]");

  // The fields without setters, filled directly; values outside their tables
  // keep only their separators.
  const struct {
    INT mode, colors, duplex, orientation;
    const char* size;
    std::string expected;
  } cases[] = {
      {1, -1, 2, 4, "A4",
       "PAGEINFO=SIZE[A4]:MODE[COLOR]::INTRAY[7]:DUPLEX[TUMBLE]:ORIENTATION[REVLANDSCAPE]:POS[9]"},
      {2, 5, 0, 1, "A4",
       "PAGEINFO=SIZE[A4]:MODE[MONOCHROME]:INTRAY[7]:DUPLEX[SIMPLEX]:ORIENTATION[PORTRAIT]:POS[9]"},
      {4, 5, 3, 5, "A4", "PAGEINFO=SIZE[A4]::INTRAY[7]:::POS[9]"},
      {1, 0, 1, 0, "", "PAGEINFO=MODE[COLOR]:COLORS[0]:INTRAY[7]:DUPLEX[DUPLEX]:ORIENTATION[UNKNOWN]:POS[9]"},
  };
  // Colours of -1 on a colour page leave an empty part, hence the double colon, while a page in
  // another mode drops the part with its separator. In the third row mode, duplex and orientation
  // are all outside their tables, which gives "::INTRAY[7]:::POS[9]". An empty size drops out
  // entirely, and the line starts with MODE.
  for (const auto& c : cases) {
    JobInfoPtr r = NewJobInfo();
    AddFullPage(r.get(), c.size, c.mode, c.colors, 7, c.duplex);
    // A value alone is not written; its presence flag has to be raised as well.
    r->aiPresent[JOBINFO_FIELD_ORIENTATION] = 1;
    r->aiPresent[JOBINFO_FIELD_POS] = 1;
    JobInfoPage* page = &r->pPages->pChunks[0].pEntries[0];
    page->iOrientation = c.orientation;
    page->dwPos = 9;
    EXPECT_EQ(JobInfoTexts(WriteJobInfo(r.get()).text)[4], c.expected);
  }
}

TEST(JobInfoBlock, PagelessRecordHasNoPageLines) {
  JobInfoPtr record = NewJobInfo();
  // A value of 0 is written here, since presence depends on the flag and not on the number.
  JOBINFO_SetLogicalPages(record.get(), 0);
  const std::string text = WriteJobInfo(record.get()).text;
  EXPECT_EQ(text.find("PHYSICALPAGES"), std::string::npos);
  EXPECT_EQ(text.find("PAGEINFO"), std::string::npos);
  EXPECT_NE(text.find("LOGICALPAGES=0\n"), std::string::npos);
}

// The text of one line of a record prepared by a setter; lines without a
// setter are filled directly.
using JobInfoSetter = void (*)(JobInfoRecord*, INT);

TEST(JobInfoBlock, ValueTablesAndOnePastTheirEnds) {
  // Each row names a line, a way to set its value, and the expected texts with the value as index.
  // The list must follow the order of the writer's table and be complete, because the loop adds
  // the first invalid value itself.
  const struct {
    INT line;
    JobInfoSetter set;
    std::vector<std::string> texts;  // by index; the one past the end writes an empty value
  } tables[] = {
      {JOBINFO_LINE_PDLTYPE,
       [](JobInfoRecord* r, INT v) { JOBINFO_SetPdl(r, v, "1.0"); },
       {"PDLTYPE=PDL[UNKNOWN]:VERSION[1.0]", "PDLTYPE=PDL[MORAV]:VERSION[1.0]",
        "PDLTYPE=PDL[POSTSCRIPT]:VERSION[1.0]", "PDLTYPE=PDL[PCLXL]:VERSION[1.0]"}},
      {JOBINFO_LINE_JOBTYPE,
       JOBINFO_SetJobType,
       {"JOBTYPE=PRINT", "JOBTYPE=QUORLIN", "JOBTYPE=INTERNETFAX", "JOBTYPE=FORMREGISTRATION"}},
      {JOBINFO_LINE_STOREDJOBTYPE,
       JOBINFO_SetStoredJobType,
       {"STOREDJOBTYPE=IMMEDIATE", "STOREDJOBTYPE=SECURITY", "STOREDJOBTYPE=PROOF", "STOREDJOBTYPE=DELAY",
        "STOREDJOBTYPE=QUICKCOPY", "STOREDJOBTYPE=PERSONALBOX"}},
      {JOBINFO_LINE_DUPLEXTYPE,
       JOBINFO_SetDuplexType,
       {"DUPLEXTYPE=SIMPLEX", "DUPLEXTYPE=DUPLEX", "DUPLEXTYPE=TUMBLE"}},
      {JOBINFO_LINE_BOOKLETTYPE,
       [](JobInfoRecord* r, INT v) { JOBINFO_SetBooklet(r, v, 8); },
       {"BOOKLETTYPE=TYPE[NOBOOKLET]", "BOOKLETTYPE=TYPE[NONEDIVIDE]",
        "BOOKLETTYPE=TYPE[AUTODIVIDE]:THRESHOLD[8]", "BOOKLETTYPE=TYPE[MANUALDIVIDE]:THRESHOLD[8]"}},
      {JOBINFO_LINE_OUTTRAY,
       [](JobInfoRecord* r, INT v) {
         r->iOutTray = v;
         // Only tray value 2 uses the bin number, and writes it as OUTBIN3.
         r->iOutBin = 3;
         r->aiPresent[JOBINFO_LINE_OUTTRAY] = 1;
       },
       {"OUTTRAY=MAINTRAY", "OUTTRAY=SIDETRAY", "OUTTRAY=OUTBIN3", "OUTTRAY=BOOKLETTRAY",
        "OUTTRAY=FOLDERTRAY"}},
      {JOBINFO_LINE_PAGEORDER, JOBINFO_SetPageOrder, {"PAGEORDER=1TON", "PAGEORDER=NTO1"}},
      {JOBINFO_LINE_STAPLE,
       [](JobInfoRecord* r, INT v) {
         r->iStaple = v;
         r->aiPresent[JOBINFO_LINE_STAPLE] = 1;
       },
       {"STAPLE=NOSTAPLE", "STAPLE=TOPLEFT", "STAPLE=TOPDUAL", "STAPLE=TOPRIGHT", "STAPLE=RIGHTDUAL",
        "STAPLE=BOTTOMRIGHT", "STAPLE=BOTTOMDUAL", "STAPLE=BOTTOMLEFT", "STAPLE=LEFTDUAL", "STAPLE=SADDLE"}},
      {JOBINFO_LINE_PUNCH,
       [](JobInfoRecord* r, INT v) {
         r->iPunchHoles = v;
         // Position 3 is BOTTOM. It appears for hole values 1 to 4, while value 0, no punching,
         // leaves the position out.
         r->iPunchPosition = 3;
         r->aiPresent[JOBINFO_LINE_PUNCH] = 1;
       },
       {"PUNCH=HOLES[NOPUNCH]", "PUNCH=HOLES[UNKNOWN]:POSITION[BOTTOM]", "PUNCH=HOLES[TWO]:POSITION[BOTTOM]",
        "PUNCH=HOLES[THREE]:POSITION[BOTTOM]", "PUNCH=HOLES[FOUR]:POSITION[BOTTOM]"}},
      {JOBINFO_LINE_PUNCH,
       [](JobInfoRecord* r, INT v) {
         // The holes stay at a valid value so that only the position is under test.
         r->iPunchHoles = 2;
         r->iPunchPosition = v;
         r->aiPresent[JOBINFO_LINE_PUNCH] = 1;
       },
       {"PUNCH=HOLES[TWO]:POSITION[TOP]", "PUNCH=HOLES[TWO]:POSITION[LEFT]",
        "PUNCH=HOLES[TWO]:POSITION[RIGHT]", "PUNCH=HOLES[TWO]:POSITION[BOTTOM]"}},
      {JOBINFO_LINE_FOLD,
       [](JobInfoRecord* r, INT v) {
         r->iFold = v;
         r->aiPresent[JOBINFO_LINE_FOLD] = 1;
       },
       {"FOLD=NOFOLD", "FOLD=BIFOLDINSIDE", "FOLD=BIFOLDOUTSIDE", "FOLD=ZFOLDLEFT", "FOLD=ZFOLDRIGHT",
        "FOLD=TRIZFOLDINSIDE", "FOLD=TRIZFOLDOUTSIDE", "FOLD=TRICFOLDINSIDE", "FOLD=TRICFOLDOUTSIDE"}},
      {JOBINFO_LINE_SLIPSHEET,
       JOBINFO_SetSlipSheet,
       {"SLIPSHEET=NOSLIPSHEET", "SLIPSHEET=EMPTY", "SLIPSHEET=COPY"}},
      {JOBINFO_LINE_TONERSAVE, JOBINFO_SetTonerSave, {"TONERSAVE=OFF", "TONERSAVE=ON"}},
      {JOBINFO_LINE_PAGEINFO,
       [](JobInfoRecord* r, INT v) {
         AddFullPage(r, "A4", v, 0, 1, 0);
         // Clears the flags raised by AddFullPage, so the line holds just size and mode.
         r->aiPresent[JOBINFO_FIELD_COLORS] = 0;
         r->aiPresent[JOBINFO_FIELD_INTRAY] = 0;
         r->aiPresent[JOBINFO_FIELD_DUPLEX] = 0;
       },
       {"PAGEINFO=SIZE[A4]:MODE[UNKNOWN]", "PAGEINFO=SIZE[A4]:MODE[COLOR]",
        "PAGEINFO=SIZE[A4]:MODE[MONOCHROME]", "PAGEINFO=SIZE[A4]:MODE[EMPTY]"}},
      {JOBINFO_LINE_PAGEINFO,
       [](JobInfoRecord* r, INT v) {
         ASSERT_EQ(JOBINFO_AddPage(r), 1);
         JOBINFO_SetPageSize(r, "A4");
         JOBINFO_SetPageDuplex(r, v);
       },
       {"PAGEINFO=SIZE[A4]:DUPLEX[SIMPLEX]", "PAGEINFO=SIZE[A4]:DUPLEX[DUPLEX]",
        "PAGEINFO=SIZE[A4]:DUPLEX[TUMBLE]"}},
      {JOBINFO_LINE_PAGEINFO,
       [](JobInfoRecord* r, INT v) {
         ASSERT_EQ(JOBINFO_AddPage(r), 1);
         JOBINFO_SetPageSize(r, "A4");
         r->aiPresent[JOBINFO_FIELD_ORIENTATION] = 1;
         // A fresh record has its first page in the first entry of the first chunk.
         r->pPages->pChunks[0].pEntries[0].iOrientation = v;
       },
       {"PAGEINFO=SIZE[A4]:ORIENTATION[UNKNOWN]", "PAGEINFO=SIZE[A4]:ORIENTATION[PORTRAIT]",
        "PAGEINFO=SIZE[A4]:ORIENTATION[LANDSCAPE]", "PAGEINFO=SIZE[A4]:ORIENTATION[REVPORTRAIT]",
        "PAGEINFO=SIZE[A4]:ORIENTATION[REVLANDSCAPE]"}},
  };
  for (const auto& table : tables) {
    std::vector<std::string> expected = table.texts;
    // The index after the last text lies outside the table. An ordinary line then keeps its prefix
    // with nothing behind it, while a page line keeps the valid size and the separator of the
    // empty part. For job type 4 the text after the prefix is therefore empty.
    expected.push_back(table.line == JOBINFO_LINE_PAGEINFO ? "PAGEINFO=SIZE[A4]:" : "");
    for (size_t index = 0; index < expected.size(); ++index) {
      // A new record for every value, so flags raised for one index cannot add lines to the next.
      JobInfoPtr record = NewJobInfo();
      table.set(record.get(), static_cast<INT>(index));
      const std::vector<std::string> texts = JobInfoTexts(WriteJobInfo(record.get()).text);
      // VERSION and BEGIN come first; with pages PHYSICALPAGES and PAGEINFOBEGIN too.
      const size_t at = table.line == JOBINFO_LINE_PAGEINFO ? 4 : 2;
      // The access below needs that index to exist, so a block that is too short stops the test
      // here.
      ASSERT_GT(texts.size(), at);
      EXPECT_EQ(texts[at], expected[index]) << "line " << table.line << " index " << index;
    }
  }
}

TEST(JobInfoBlock, ConditionsOfSingleLines) {
  const struct {
    void (*set)(JobInfoRecord*);
    std::string expected;
  } cases[] = {
      {[](JobInfoRecord* r) { JOBINFO_SetBooklet(r, 2, 0); }, ""},
      {[](JobInfoRecord* r) { JOBINFO_SetBooklet(r, 3, -1); }, ""},
      {[](JobInfoRecord* r) { JOBINFO_SetBooklet(r, 1, 0); }, "BOOKLETTYPE=TYPE[NONEDIVIDE]"},
      {[](JobInfoRecord* r) { JOBINFO_SetBooklet(r, -1, 4); }, ""},
      {[](JobInfoRecord* r) {
         r->iOutTray = 2;
         r->aiPresent[JOBINFO_LINE_OUTTRAY] = 1;
       },
       ""},
      {[](JobInfoRecord* r) {
         r->iPunchHoles = 0;
         r->iPunchPosition = 9;
         r->aiPresent[JOBINFO_LINE_PUNCH] = 1;
       },
       "PUNCH=HOLES[NOPUNCH]"},
      {[](JobInfoRecord* r) {
         r->iPunchHoles = 3;
         r->iPunchPosition = 4;
         r->aiPresent[JOBINFO_LINE_PUNCH] = 1;
       },
       ""},
      {[](JobInfoRecord* r) { JOBINFO_SetJobCopies(r, 0); }, ""},
      {[](JobInfoRecord* r) { JOBINFO_SetPageCopies(r, -3); }, ""},
      {[](JobInfoRecord* r) { JOBINFO_SetNup(r, 4); }, "NUP=4"},
      {[](JobInfoRecord* r) { JOBINFO_SetNup(r, 0); }, ""},
      {[](JobInfoRecord* r) { JOBINFO_SetPoster(r, 2); }, "POSTER=2"},
      {[](JobInfoRecord* r) { JOBINFO_SetEstimatedSheets(r, 4000000000u); }, "ESTIMATEDSHEETS=4000000000"},
      {[](JobInfoRecord* r) { JOBINFO_SetPdl(r, 1, std::string(70, 'v').c_str()); },
       "PDLTYPE=PDL[MORAV]:VERSION[" + std::string(64, 'v') + "]"},
      {[](JobInfoRecord* r) { JOBINFO_SetPdl(r, 4, "1.0"); }, ""},
      {[](JobInfoRecord* r) {
         ASSERT_EQ(JOBINFO_AddPage(r), 1);
         JOBINFO_SetPageSize(r, "12345678901234567890");
       },
       "PHYSICALPAGES=1"},
  };
  // One invalid part empties the whole line: a dividing booklet without a positive threshold, tray
  // 2 without a bin number, or three holes with position 4. Parts that are not used do no harm, so
  // no punching ignores position 9. Copies of 0 or less also leave the line empty, and a version
  // is cut to 64 characters.
  for (const auto& c : cases) {
    JobInfoPtr record = NewJobInfo();
    c.set(record.get());
    const std::vector<std::string> texts = JobInfoTexts(WriteJobInfo(record.get()).text);
    ASSERT_GT(texts.size(), 2u);
    EXPECT_EQ(texts[2], c.expected);
  }
  // A page size keeps 15 characters.
  JobInfoPtr record = NewJobInfo();
  ASSERT_EQ(JOBINFO_AddPage(record.get()), 1);
  JOBINFO_SetPageSize(record.get(), "12345678901234567890");
  EXPECT_EQ(JobInfoTexts(WriteJobInfo(record.get()).text)[4], "PAGEINFO=SIZE[123456789012345]");
  // Without a selected page the page setters change nothing.
  JobInfoPtr empty = NewJobInfo();
  JOBINFO_SetPageSize(empty.get(), "A4");
  JOBINFO_SetPageMode(empty.get(), 1);
  // The flag must stay down too, otherwise the block would claim page data that no page has.
  EXPECT_EQ(empty->aiPresent[JOBINFO_LINE_PAGEINFO], 0);
}

TEST(JobInfoBlock, RequiredLinesByJobType) {
  const struct {
    INT jobType;
    INT missing;  // a line or sub-field left out; 0 none
    WORD incomplete;
    bool pageWithoutSize = false;  // a second page whose size stays empty
  } cases[] = {
      {0, 0, 0},
      {0, JOBINFO_LINE_JOBCOPIES, 1},
      {0, JOBINFO_LINE_PAGECOPIES, 1},
      {0, JOBINFO_LINE_PDLTYPE, 1},
      {0, JOBINFO_FIELD_SIZE, 1},
      {1, JOBINFO_LINE_JOBCOPIES, 0},
      {2, JOBINFO_LINE_PAGECOPIES, 0},
      {3, JOBINFO_LINE_PDLTYPE, 1},
      {3, JOBINFO_LINE_PAGEINFO, 1},
      {3, 0, 0},
      {7, JOBINFO_LINE_PDLTYPE, 0},
      {1, 0, 1, true},
      {7, 0, 1, true},
  };
  // Job type 0 needs both copy counts, the PDL and a page size. Types 1 and 2 do without the copy
  // count tested for them, type 3 needs the PDL and the page lines, and type 7 can lack the PDL. A
  // page with an empty size makes the block incomplete even for types 1 and 7.
  for (const auto& c : cases) {
    JobInfoPtr record = NewJobInfo();
    JOBINFO_SetPdl(record.get(), 3, "3.0");
    JOBINFO_SetJobType(record.get(), c.jobType);
    JOBINFO_SetJobCopies(record.get(), 1);
    JOBINFO_SetPageCopies(record.get(), 1);
    ASSERT_EQ(JOBINFO_AddPage(record.get()), 1);
    JOBINFO_SetPageMode(record.get(), 2);
    JOBINFO_SetPageSize(record.get(), "A4");
    if (c.pageWithoutSize) {
      // The first page has already raised the size flag for the record, so this page lacks only
      // its own value. That shows that the check looks at every page and not just at the flag.
      ASSERT_EQ(JOBINFO_AddPage(record.get()), 1);
      JOBINFO_SetPageMode(record.get(), 2);
    }
    // Lowering the flag after the setters ran removes the item while its value stays stored.
    if (c.missing != 0) record->aiPresent[c.missing] = 0;
    EXPECT_EQ(WriteJobInfo(record.get()).incomplete, c.incomplete) << c.jobType << " " << c.missing;
  }
}

TEST(JobInfoBlock, PartsConcatenateToTheWholeBlock) {
  for (bool crlf : {false, true}) {
    for (DWORD pages : {2u, 2000u}) {
      // Two equal records, because writing moves the position kept inside the record and the two
      // ways of writing must not disturb each other.
      JobInfoPtr whole = CompletePrintJob();
      JobInfoPtr parted = CompletePrintJob();
      for (JobInfoRecord* r : {whole.get(), parted.get()}) {
        JOBINFO_SetLineEnd(r, crlf ? 1 : 0);
        for (DWORD i = 2; i < pages; ++i) AddFullPage(r, "297.0X420.0", 2, 0, i % 5, 0);
      }
      const JobInfoWrite one = WriteJobInfo(whole.get());
      // The odd size of 513 makes part borders fall at changing places relative to the lines.
      const JobInfoWrite parts = WriteJobInfo(parted.get(), 513);
      EXPECT_EQ(one.calls, 1);
      EXPECT_EQ(parts.text, one.text);
      EXPECT_EQ(parts.incomplete, one.incomplete);
      // Lines are not split, so parts usually end with unused room and more calls are needed than
      // the plain division gives.
      EXPECT_GT(parts.calls, static_cast<int>(one.text.size() / 513));
      const auto lineEnds = static_cast<DWORD>(std::count(one.text.begin(), one.text.end(), '\n'));
      // Besides one line per page there are 13 others: ten from VERSION to ESTIMATEDSHEETS, then
      // PAGEINFOBEGIN, PAGEINFOEND and END.
      EXPECT_EQ(lineEnds, pages + 13);
      EXPECT_EQ(static_cast<DWORD>(std::count(one.text.begin(), one.text.end(), '\r')), crlf ? lineEnds : 0u);
      // With CRLF chosen no carriage return may be doubled, and without it none may appear.
      EXPECT_EQ(one.text.find(crlf ? "\r\r" : "\r"), std::string::npos);
    }
  }
}

TEST(JobInfoBlock, TooSmallBufferAndWritingAgain) {
  JobInfoPtr record = CompletePrintJob();
  const std::string first = WriteJobInfo(record.get()).text;

  // Room for everything but the line end of the first line: nothing, more 1.
  char small[64];
  DWORD more = 0;
  // Starts at 9 to show that the writer stores 0 even when it has written nothing yet.
  WORD incomplete = 9;
  // The first line takes 37 bytes: 23 for the prefix, 13 for the text and one for the line end.
  EXPECT_EQ(JOBINFO_WriteBlock(record.get(), small, 36, &more, &incomplete), 0);
  EXPECT_EQ(more, 1u);
  EXPECT_EQ(incomplete, 0);
  // Exactly one line: prefix, text and line end, no terminating zero.
  EXPECT_EQ(JOBINFO_WriteBlock(record.get(), small, 37, &more, nullptr), 37);
  EXPECT_EQ(std::string(small, 37), "@PJL COMMENT ZQJOBINFO VERSION=1.1.0\n");
  EXPECT_EQ(more, 1u);

  // A complete write makes the next one start over, with the first counts
  // even when pages were added since.
  (void)WriteJobInfo(record.get());
  AddFullPage(record.get(), "A4", 3, 0, 1, 0);
  EXPECT_EQ(WriteJobInfo(record.get()).text, first);
}

TEST(JobInfoPages, GrowsAcrossChunksKeepingEveryEntry) {
  JobInfoPtr record = NewJobInfo(10, 3000);
  ASSERT_NE(record, nullptr);
  // The same pointer is used after all the growing below, so the table itself must stay in place
  // while its chunks change.
  const JobInfoPageTable* table = record->pPages;
  EXPECT_EQ(table->cChunks, 1u);
  // 0 means that no page is selected.
  EXPECT_EQ(JOBINFO_GetSelectedPage(record.get()), 0u);
  constexpr DWORD kPages = 3500;
  for (DWORD i = 0; i < kPages; ++i) {
    ASSERT_EQ(JOBINFO_AddPage(record.get()), 1) << i;
    ASSERT_EQ(JOBINFO_GetSelectedPage(record.get()), i + 1);
    // A distinct tray value for each page, so that a lost or moved entry shows up when read back.
    JOBINFO_SetPageInTray(record.get(), i * 7);
  }
  // 3500 pages exceed 10 + 3000, so the table grows twice by the full step and ends at 6010
  // entries.
  EXPECT_EQ(table->cCapacity, 10u + 3000u + 3000u);
  EXPECT_EQ(table->cUsed, kPages);
  ASSERT_EQ(table->cChunks, 4u);
  // The first chunk began with room for 10 entries and is enlarged to the full chunk size before
  // further chunks follow.
  EXPECT_EQ(table->pChunks[0].cEntries, JOBINFO_CHUNK_ENTRIES);
  EXPECT_EQ(table->pChunks[1].cEntries, JOBINFO_CHUNK_ENTRIES);
  EXPECT_EQ(table->pChunks[2].cEntries, JOBINFO_CHUNK_ENTRIES);
  // The last chunk holds only the rest of the 6010 entries and not a full chunk.
  EXPECT_EQ(table->pChunks[3].cEntries, 6010u - 3 * JOBINFO_CHUNK_ENTRIES);
  EXPECT_EQ(table->pChunks[1].cUsed, JOBINFO_CHUNK_ENTRIES);
  EXPECT_EQ(table->pChunks[2].cUsed, kPages - 2 * JOBINFO_CHUNK_ENTRIES);
  EXPECT_EQ(table->pChunks[3].cUsed, 0u);
  // Every entry kept, selected by index.
  for (DWORD i = 1; i <= kPages; ++i) {
    ASSERT_EQ(JOBINFO_SelectPage(record->pPages, i), i);
    JOBINFO_SetPageMode(record.get(), 2);
    // Page numbers count from 1 and entries from 0, hence i - 1 in both the chunk and the entry
    // index.
    EXPECT_EQ(
        table->pChunks[(i - 1) / JOBINFO_CHUNK_ENTRIES].pEntries[(i - 1) % JOBINFO_CHUNK_ENTRIES].dwInTray,
        (i - 1) * 7);
  }
  // Selecting past the last page or page 0 answers 0 and leaves the selection where it was, as the
  // check after these shows.
  EXPECT_EQ(JOBINFO_SelectPage(record->pPages, kPages + 1), 0u);
  EXPECT_EQ(JOBINFO_SelectPage(record->pPages, 0), 0u);
  EXPECT_EQ(JOBINFO_GetSelectedPage(record.get()), kPages);
  const std::string text = WriteJobInfo(record.get(), 513).text;
  // Tray 22393 is 3199 times 7 and so belongs to page 3200. No size was set, so its line starts
  // with MODE.
  EXPECT_NE(text.find("PAGEINFO=MODE[MONOCHROME]:INTRAY[22393]\n"), std::string::npos);
  EXPECT_NE(text.find("PHYSICALPAGES=3500\n"), std::string::npos);
}

TEST(JobInfoPages, FailedAllocationsAddNothingAndFreeLeavesNothing) {
  // Counted before any record exists and compared after the inner scope has freed them all.
  const size_t before = pt::LiveHeapBlockCount();
  {
    JobInfoPtr record = NewJobInfo(10, 3000);
    // Fills the initial capacity exactly, so the next page has to grow the table.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(JOBINFO_AddPage(record.get()), 1);
    // The next page needs the chunk list enlarged, a new chunk and the last
    // chunk enlarged: each failing adds nothing.
    const struct {
      const char* function;
      unsigned n;
    } failures[] = {{"GlobalReAlloc", 1}, {"GlobalAlloc", 1}, {"GlobalReAlloc", 2}};
    for (const auto& f : failures) {
      const size_t live = pt::LiveHeapBlockCount();
      // Makes the nth call of that function fail. The second GlobalReAlloc comes after the list
      // and the new chunk have succeeded, so that row also tests undoing work already done.
      pt::FailNthCall(f.function, f.n);
      EXPECT_EQ(JOBINFO_AddPage(record.get()), 0) << f.function << f.n;
      pt::ClearFailures();
      EXPECT_EQ(record->pPages->cUsed, 10u);
      EXPECT_EQ(record->pPages->cCapacity, 10u);
      EXPECT_EQ(record->pPages->cChunks, 1u);
      EXPECT_EQ(JOBINFO_GetSelectedPage(record.get()), 10u);
      // An unchanged block count shows that a new chunk allocated before the failure was released
      // again.
      EXPECT_EQ(pt::LiveHeapBlockCount(), live);
    }
    // After three failed attempts the same record still grows normally.
    EXPECT_EQ(JOBINFO_AddPage(record.get()), 1);
    EXPECT_EQ(record->pPages->cCapacity, 3010u);
    // A table that may not grow stays full.
    JobInfoPtr fixed = NewJobInfo(1, 0);
    EXPECT_EQ(JOBINFO_AddPage(fixed.get()), 1);
    EXPECT_EQ(JOBINFO_AddPage(fixed.get()), 0);
    // Creation failing at any of its allocations leaves nothing.
    for (unsigned n = 1; n <= 6; ++n) {
      const size_t live = pt::LiveHeapBlockCount();
      pt::FailNthCall("GlobalAlloc", n);
      EXPECT_EQ(JOBINFO_Create(3300, 10), nullptr) << n;
      pt::ClearFailures();
      EXPECT_EQ(pt::LiveHeapBlockCount(), live);
    }
  }
  // Freeing null is allowed and does nothing.
  JOBINFO_Free(nullptr);
  EXPECT_EQ(pt::LiveHeapBlockCount(), before);
}

// The end of a job with the block: the universal exit, the block in parts
// and the end-of-job line, against the golden file.
class PjlJobEnd : public PjlEnv {
 protected:
  std::string EndOfJob(JobInfoRecord* record, INT cbPart) {
    std::string out;
    std::vector<char> buffer(static_cast<size_t>(cbPart));
    // The exit sequence is written into the part buffer, so cbPart has to be at least as large as
    // that sequence.
    const INT uel = PJL_WriteUel(buffer.data(), PJL_GetUelSize());
    EXPECT_EQ(uel, PJL_UEL_LENGTH);
    out.append(buffer.data(), static_cast<size_t>(uel));
    out += WriteJobInfo(record, cbPart).text;
    // The size is asked for first because the end-of-job line depends on the model and the
    // command.
    const INT eojSize = PJL_GetEojSize(context->main, context->companion);
    std::vector<char> eoj(static_cast<size_t>(eojSize));
    const INT cb = PJL_WriteEoj(context->main, context->companion, eoj.data(), eojSize);
    EXPECT_GT(cb, 0);
    if (cb > 0) out.append(eoj.data(), static_cast<size_t>(cb));
    return out;
  }
};

std::string ReadJobInfoGolden(const char* name) {
  // Binary mode keeps the line ends as stored, which the byte comparison relies on. A file that
  // cannot be opened gives an empty string.
  std::ifstream file(std::string(KEST_PJL_GOLDEN) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST_F(PjlJobEnd, RendererJobEndMatchesGolden) {
  OpenModel("PJLLIBS");
  PJL_SetUtf8Mode();
  JobInfoPtr record = CompletePrintJob();
  JOBINFO_SetStoredJobType(record.get(), 2);
  JOBINFO_SetPageOrder(record.get(), 1);
  JOBINFO_SetTonerSave(record.get(), 0);
  // Adds 28 pages to the two already there, switching between colour for even i and monochrome for
  // odd i.
  for (DWORD i = 2; i < 30; ++i) AddFullPage(record.get(), "210.0X297.0", 1 + i % 2, 4, 1, 1);
  const std::string golden = ReadJobInfoGolden("job_end_with_block.pjl");
  // Reports a missing golden file as such, instead of as a mismatch in the comparison below.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(EndOfJob(record.get(), 513), golden);
  // No universal exit follows the end-of-job line.
  EXPECT_EQ(golden.rfind("\x1B"), 0u);
  EXPECT_EQ(golden.substr(golden.size() - 9), "@PJL EOJ\n");
}

TEST_F(PjlJobEnd, SavedJobFormInOneBuffer) {
  OpenModel("PJLPLAIN");
  JobInfoPtr record = NewJobInfo();
  JOBINFO_SetPdl(record.get(), 1, "1.8.2");
  // Type 3 requires page lines, and this record never gets a page.
  JOBINFO_SetJobType(record.get(), 3);
  JobInfoWrite block;
  {
    std::vector<char> buffer(1025);
    DWORD more = 1;
    const INT cb = JOBINFO_WriteBlock(record.get(), buffer.data(), 1025, &more, &block.incomplete);
    // The whole block fits into 1025 bytes, so a single call finishes it.
    EXPECT_EQ(more, 0u);
    block.text.assign(buffer.data(), static_cast<size_t>(cb));
  }
  EXPECT_EQ(block.text,
            "@PJL COMMENT ZQJOBINFO VERSION=1.1.0\n"
            "@PJL COMMENT ZQJOBINFO BEGIN\n"
            "@PJL COMMENT ZQJOBINFO PDLTYPE=PDL[MORAV]:VERSION[1.8.2]\n"
            "@PJL COMMENT ZQJOBINFO JOBTYPE=FORMREGISTRATION\n"
            "@PJL COMMENT ZQJOBINFO END\n");
  // A form job without pages lacks its page lines.
  EXPECT_EQ(block.incomplete, JOBINFO_INCOMPLETE_REQUIRED);
  // The block written above was complete, so the writer starts again from the first line and gives
  // the same text. The last line is the end-of-job command of this model.
  EXPECT_EQ(EndOfJob(record.get(), 1025), "\x1B%-12345X" + block.text + "@EOJO\n");
}

}  // namespace
}  // namespace pjl_test
