// The PJL reply parser: a corpus of reply blocks, each read whole and cut at
// every byte offset across two reads with the same result; panel texts;
// incomplete, repeated, oversized and foreign blocks; cancel reports.
#include <functional>

#include "reply_fixture.h"
#include "replies/lm_replies.h"
#include "status/lm_status.h"

namespace {

using lmtest::JobBlock;
using lmtest::JobFields;
using lmtest::kFirstId;
using lmtest::NameLine;
using RpValueMap = std::map<std::string, std::vector<BYTE>>;

// Feeds PJL reply text to port records and compares the stored status values with ones the Rp
// helpers build byte by byte. Corpus cases compare the values before and after a block, so they
// also fail when a block touches something it does not list. A port carries state from one feed to
// the next, above all the unread remainder in replyCarry, so both halves of a cut block go to one
// record and each case starts with a fresh one. Most tests use scratch ports that were not opened;
// the host cancel needs an opened port with a job in the spooler.
std::vector<BYTE> RpDword(DWORD value) {
  return lmtest::Bytes({value});
}

// A PrinterDisplay value: 16, then the text in 32 UTF-16 units, zero-filled.
std::vector<BYTE> RpPanel(const std::u16string& text) {
  // 132 bytes are the 4 of the header and 32 units of 2 bytes. The text is copied without a length
  // check, so callers must keep it to 32 units.
  std::vector<BYTE> value(132, 0);
  const DWORD header = 16;
  std::memcpy(value.data(), &header, 4);
  std::memcpy(value.data() + 4, text.data(), text.size() * sizeof(char16_t));
  return value;
}

// All bytes other than the two fields are zero, so comparing with this value also requires the
// rest of the record to be empty.
std::vector<BYTE> RpJobRecord(DWORD job, DWORD pages) {
  std::vector<BYTE> value(LM_JOB_RECORD_BYTES, 0);
  std::memcpy(value.data() + LM_JOB_NUMBER_AT, &job, 4);
  std::memcpy(value.data() + LM_JOB_PAGES_AT, &pages, 4);
  return value;
}

// PrinterOptConfig: the count, then {number, value, extra} per option.
std::vector<BYTE> RpOptions(std::initializer_list<std::pair<WORD, WORD>> options) {
  // Each option takes 8 bytes, low byte first: 6001 is 0x1771 and is written as 71 17. Two options
  // make 4 + 2 x 8 = 20 bytes.
  std::vector<BYTE> value = RpDword(static_cast<DWORD>(options.size()));
  for (const auto& [number, v] : options) {
    const BYTE element[8] = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(v),
                             static_cast<BYTE>(v >> 8), 0, 0, 0, 0};
    value.insert(value.end(), element, element + 8);
  }
  return value;
}

// PrinterBinConfig with the two trays a status record reports: feeder 2001
// and feeder 1, each of tray kind `kind`.
std::vector<BYTE> RpBinConfig(WORD firstKind, WORD secondKind) {
  // The size is 4 + 2 x 12 = 28 bytes. Each element has the feeder in bytes 0 and 1, the kind in
  // bytes 2 and 3, and zeros in the other eight.
  std::vector<BYTE> value = RpDword(2);
  const WORD feeders[2] = {2001, 1};
  const WORD kinds[2] = {firstKind, secondKind};
  for (int i = 0; i < 2; ++i) {
    BYTE element[12] = {};
    std::memcpy(element, &feeders[i], 2);
    std::memcpy(element + 2, &kinds[i], 2);
    value.insert(value.end(), element, element + 12);
  }
  return value;
}

// Must not be 0, which stands for "nothing named" in the name cases, nor 12, the number of the
// second job there.
constexpr DWORD kRpJob = 7;

// A free function, because the corpus checks are lambdas built outside the fixture class.
StatusVariable* RpJobRow(PortRecord* record) {
  return LM_FindVariableNoAlloc("PrintingJobInfo2", record->statusValues, record);
}

// A row without data gives 0xFFFFFFFF in both fields, which no expected record contains, so a
// missing value fails a comparison instead of crashing it.
JobFields RpJobRowFields(PortRecord* record) {
  const StatusVariable* row = RpJobRow(record);
  if (row == nullptr || row->data == nullptr) return JobFields{0xFFFFFFFFu, 0xFFFFFFFFu};
  return lmtest::FieldsOf(std::vector<BYTE>(row->data, row->data + LM_JOB_RECORD_BYTES));
}

// Adds to the shared fixture a port filled the way the corpus needs it and a short way to feed
// text. Ports made here are scratch ports, so the base class destroys them together with their
// queues at tear-down.
class ReplyParserTest : public lmtest::ReplyTest {
 protected:
  // A fresh port with job 7 queued under kFirstId, options 1001 and 1 and
  // two trays, as the corpus expects to find them.
  PortRecord* CorpusPort() {
    PortRecord* record = ScratchPort(u"LPT7:");
    if (record == nullptr) return nullptr;
    // The job gets no printer node, so its record is built but cannot be pushed, and the row stays
    // dirty as the START case expects.
    QueueNamed(record, kRpJob, nullptr, kFirstId);
    // The INFO CONFIG case expects options 1 and 6001 afterwards. 1001 is put in here so that its
    // disappearance can be seen.
    LM_AddOption(1001, 1001, 0, record);
    LM_AddOption(1, 1, 0, record);
    StatusVariable* bins = Row(record, "PrinterBinConfig");
    // The first tray of the replies is feeder 1, set to kind 2 here, so the change to kind 3 by
    // INTRAY1TYPE=LARGE shows up as a difference.
    const std::vector<BYTE> config = RpBinConfig(2001, 2);
    LM_StoreValue(bins, config.data(), TRUE);
    return record;
  }

  static void Feed(PortRecord* record, const std::string& text) { LM_FeedReplies(record, text.c_str(), FALSE); }
};

// One block of the corpus: what runs before it, the block, the values it
// changes (every other value stays), and what else it leaves on the port.
struct RpCorpusCase {
  const char* label;
  std::string before;
  std::string block;
  RpValueMap changes;
  // Runs after the values were compared, for flags and port fields that the value map does not
  // contain; null when there is nothing more to check.
  std::function<void(PortRecord*)> check;
  // Copied into the record before anything is fed. The service tag and display language cases set
  // it to 1.
  DWORD statusRequest = 0;
};

// Serves as a corpus block of its own and as the lead-in of the END and PAGE cases, which need a
// printing record to work on.
const std::string kRpStartBlock = JobBlock({"START", NameLine(kFirstId)});

// An empty change map is a check in itself: the block must be read completely and leave all stored
// values as they were.
std::vector<RpCorpusCase> RpCorpus() {
  return {
      {"INFO STATUS",
       "",
       "@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\"Ready\"\r\nONLINE=TRUE\r\n\f",
       {{"PrinterDisplay", RpPanel(u"Ready")}},
       nullptr},
      {"USTATUS DEVICE",
       "",
       "@PJL USTATUS DEVICE\r\nCODE=10023\r\nDISPLAY=\"Printing\"\r\nONLINE=TRUE\r\n\f",
       {{"PrinterDisplay", RpPanel(u"Printing")}},
       nullptr},
      {"USTATUS JOB START and NAME",
       "",
       kRpStartBlock,
       {{"PrintingJobInfo2", RpJobRecord(kRpJob, 0)}},
       [](PortRecord* record) {
         // Matching the start empties the entry's first text, so the same start cannot be matched
         // to this job again.
         EXPECT_STREQ(record->queueHead.load()->firstId, "") << "the start was named";
         StatusVariable* row = RpJobRow(record);
         EXPECT_EQ(row->flags, LM_JOB_STARTED | LM_JOB_KEPT);
         EXPECT_EQ(row->dirty, 1u);
       }},
      {"USTATUS JOB END and NAME",
       kRpStartBlock,
       JobBlock({"END", NameLine(kFirstId)}),
       {},
       [](PortRecord* record) {
         EXPECT_EQ(RpJobRowFields(record), (JobFields{kRpJob, 0}));
         // The end changes no byte of the record, which is why the change map is empty. Only the
         // flag tells that the job has ended.
         EXPECT_EQ(RpJobRow(record)->flags, LM_JOB_STARTED | LM_JOB_ENDED | LM_JOB_KEPT);
       }},
      {"USTATUS PAGE", kRpStartBlock, "@PJL USTATUS PAGE\r\n3\r\n\f", {{"PrintingJobInfo2", RpJobRecord(kRpJob, 3)}}, nullptr},
      {"USTATUS EOJ",
       "",
       "@PJL USTATUS EOJ\r\nEND\r\nNAME=\"" + kFirstId + "\"\r\nPAGE=3\r\n\f",
       {},
       [](PortRecord* record) { EXPECT_EQ(RpJobRow(record)->data, nullptr) << "no job record built"; }},
      {"INFO VARIABLES",
       "",
       "@PJL INFO VARIABLES\r\nCOPIES=1 [2 RANGE]\r\n\t1\r\n\t999\r\nORIENTATION=LANDSCAPE [2 ENUMERATED]\r\n"
       "\tPORTRAIT\r\n\tLANDSCAPE\r\nRET=MEDIUM\r\nECONOMODE=OFF\r\nINTRAY1SIZE=A4\r\nINTRAYMTDIR=LONG\r\n"
       "POWERSAVETIME2=30\r\nPOWERSAVETIME=15\r\nPOWERSAVE=ON\r\nPAPERSORT=ON\r\nPAPERTYPE2=HEAVY\r\nPAPER=A4\r\n"
       "TIMEOUT=15\r\nDUPLEX=OFF\r\nBINDPOSITION=LONGEDGE\r\nLPARM:PCL FONTSOURCE=I\r\nOUTBIN=OUTTRAY2\r\n\f",
       {{"OppIntrayMTDir", RpDword(1)},
        {"OppPowerSaveTime2", RpDword(30)},
        {"OppPowerSaveTime", RpDword(15)},
        {"OppPaperSort", RpDword(1)},
        {"OppPaperType2", RpDword(18)},
        {"OppOuttray", RpDword(2)}},
       [](PortRecord* record) { EXPECT_NE(record->replyFlags & static_cast<INT>(0x80000000u), 0); }},
      {"INFO VARIABLES, a landscape orientation alone",
       "",
       "@PJL INFO VARIABLES\r\nORIENTATION=LANDSCAPE\r\n\f",
       {},
       nullptr},
      {"INQUIRE PAPERTYPE3", "", "@PJL INQUIRE PAPERTYPE3\r\nLABEL\r\n\f", {{"OppPaperType3", RpDword(6)}}, nullptr},
      {"INFO CONFIG",
       "",
       "@PJL INFO CONFIG\r\nMEMORY=65536\r\nIN TRAYS [2 ENUMERATED]\r\n\tINTRAY1\r\n\tINTRAY2\r\n"
       "INTRAY1TYPE=LARGE\r\nDUPLEX\r\nOUT TRAYS=OUTTRAY2\r\nLANGUAGES [2 ENUMERATED]\r\n\tPCL\r\n\tPOSTSCRIPT\r\n"
       "PAPER SIZES [2 ENUMERATED]\r\n\tA4\r\n\tLETTER\r\nUSTATUS [1 ENUMERATED]\r\n\tJOB\r\n\f",
       {{"PrinterOptConfig", RpOptions({{1, 1}, {6001, 6001}})}, {"PrinterBinConfig", RpBinConfig(2001, 3)}},
       nullptr},
      {"INFO SERVICETAG",
       "",
       "@PJL INFO SERVICETAG\r\nAB12CD3XYZ\r\n\f",
       {{"ServiceTag", [] {
          // The reply has ten characters, AB12CD3XYZ, and the first seven are kept. The rest of
          // the 32 bytes stays zero.
          std::vector<BYTE> tag(32, 0);
          std::memcpy(tag.data(), "AB12CD3", 7);
          return tag;
        }()}},
       [](PortRecord* record) { EXPECT_STREQ(record->serviceTag, "AB12CD3"); },
       1},
      {"DINQUIRE LANG",
       "",
       "@PJL DINQUIRE LANG\r\nFRENCH\r\n\f",
       {{"DisplayLang", RpDword(2)}},
       [](PortRecord* record) { EXPECT_EQ(record->displayLang, 2); },
       1},
      {"INFO PAGECOUNT", "", "@PJL INFO PAGECOUNT\r\nPAGECOUNT=1234\r\n\f", {{"PageCount", RpDword(1234)}}, nullptr},
  };
}

TEST_F(ReplyParserTest, CorpusWholeAndCutAtEveryOffset) {
  for (const RpCorpusCase& c : RpCorpus()) {
    // Offset 0 reads the block whole; every other offset cuts it in two reads.
    for (std::size_t cut = 0; cut < c.block.size(); ++cut) {
      SCOPED_TRACE(std::string(c.label) + ", cut at " + std::to_string(cut));
      // A new port for each offset, so a half-read block of one round cannot influence the next.
      PortRecord* record = CorpusPort();
      ASSERT_NE(record, nullptr);
      record->statusRequest = c.statusRequest;
      if (!c.before.empty()) Feed(record, c.before);
      // Taken after the lead-in block, so its changes are not charged to the block under test.
      const RpValueMap before = Values(record);
      if (cut > 0) {
        Feed(record, c.block.substr(0, cut));
        // The cut stops at the last byte at the latest, so the first part lacks at least the form
        // feed and must not count as complete.
        ASSERT_NE(record->replyState->lastResult, LM_PJL_COMPLETE) << "a cut block is not complete";
      }
      Feed(record, c.block.substr(cut));
      EXPECT_EQ(record->replyState->lastResult, LM_PJL_COMPLETE);
      // Nothing may be left over: a remainder here would be put in front of the next reply.
      EXPECT_EQ(record->replyCarry, nullptr);
      EXPECT_EQ(Changed(record, before), c.changes);
      if (c.check) c.check(record);
      // Ends at the first failing offset, since the following ones would mostly repeat the same
      // message.
      if (HasFailure()) return;
    }
  }
}

TEST_F(ReplyParserTest, PanelTexts) {
  const std::u16string old = u"Old text";
  struct Case {
    const char* label;
    std::string line;
    std::u16string shown;
  };
  // The input is 23 letters, the icon U+E001 at index 23, seven letters, and the icon U+E002 at
  // index 31. With both icons in place, everything from index 23 on becomes blank: 23 letters and
  // 9 spaces, again 32 units. The next case lacks the second icon and keeps its text unchanged.
  const std::u16string icons = std::u16string(23, u'a') + u"         ";
  const Case cases[] = {
      {"check mark", "DISPLAY=\"\xE2\x9C\x93 Done\"", u"V Done"},
      {"over 32 characters", "DISPLAY=\"" + std::string(40, 'x') + "\"", std::u16string(32, u'x')},
      {"icon pair at 23 and 31", "DISPLAY=\"" + std::string(23, 'a') + "\xEE\x80\x81" + "bbbbbbb" + "\xEE\x80\x82\"",
       icons},
      {"icon at 23 without its pair", "DISPLAY=\"" + std::string(23, 'a') + "\xEE\x80\x81" + "bbbbbbbb\"",
       std::u16string(23, u'a') + u"\xE001" + u"bbbbbbbb"},
      {"empty quoted text", "DISPLAY=\"\"", u""},
      {"nothing after the quote", "DISPLAY=\"", u""},
      {"no quote", "DISPLAY=Ready", old},
      {"no equals sign", "DISPLAY \"Ready\"", old},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PortRecord* record = ScratchPort(u"LPT8:");
    ASSERT_NE(record, nullptr);
    const std::vector<BYTE> stored = RpPanel(old);
    // The old text is stored first to tell two results apart: a line without a quote or equals
    // sign leaves it standing, while an empty text after the quote clears it.
    LM_StoreValue(Row(record, "PrinterDisplay"), stored.data(), TRUE);
    Feed(record, "@PJL INFO STATUS\r\n" + c.line + "\r\n\f");
    // A malformed DISPLAY line does not hold the block up; its form feed still completes it.
    EXPECT_EQ(record->replyState->lastResult, LM_PJL_COMPLETE);
    EXPECT_EQ(Value(record, "PrinterDisplay"), RpPanel(c.shown));
  }
}

TEST_F(ReplyParserTest, ACutBlockIsKeptAndCompletedByTheNextRead) {
  PortRecord* record = ScratchPort(u"LPT7:");
  ASSERT_NE(record, nullptr);
  const std::string first = "@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\"Ready\"\r\n";
  LPCSTR cursor = first.c_str();
  // The result 1 means that more text is needed. The cursor then stands at the first part that has
  // to be seen again, so the CODE line before it is already used up.
  EXPECT_EQ(LM_ParseReplies(first.c_str(), &cursor, record, &record->replyFlags, FALSE), 1);
  // The DISPLAY line may still be continued, so it waits with the rest.
  EXPECT_EQ(std::string(cursor), "DISPLAY=\"Ready\"\r\n");
  // The caller has to put the remainder in front of the next read. It is copied into a new string
  // before the cursor is moved there.
  const std::string second = std::string(cursor) + "ONLINE=TRUE\r\n\f";
  cursor = second.c_str();
  EXPECT_EQ(LM_ParseReplies(second.c_str(), &cursor, record, &record->replyFlags, FALSE), 0);
  EXPECT_EQ(*cursor, 0) << "the cursor stands after the form feed";
  EXPECT_EQ(Value(record, "PrinterDisplay"), RpPanel(u"Ready"));
}

TEST_F(ReplyParserTest, BlocksThatAreGivenUpOrSkipped) {
  // Follows the bad block in each case. A page count of 55 proves that the parser found its way to
  // the next header.
  const std::string next = "@PJL INFO PAGECOUNT\r\nPAGECOUNT=55\r\n\f";
  struct Case {
    const char* label;
    // The reads are fed one after the other. An empty one brings no new text, so the parser sees
    // the same remainder once more.
    std::vector<std::string> reads;
  };
  const Case cases[] = {
      // An unknown line holds a status block; the third unchanged sight gives it up.
      {"the same remainder three times", {"@PJL USTATUS DEVICE\r\nFOO=1\r\nDISPLAY=\"X\"\r\n\f" + next, "", ""}},
      {"given up before its form feed arrives",
       {"@PJL USTATUS DEVICE\r\nFOO=1\r\n", "", "", "DISPLAY=\"X\"\r\n\f" + next}},
      {"more than 64 KiB without a form feed",
       {"@PJL INQUIRE PAPERTYPE3\r\n" + std::string(70000, 'A'), "DISPLAY=\"X\"\r\n\f" + next}},
      {"text that does not begin with @", {"garbage\r\nDISPLAY=\"X\"\r\n\f" + next}},
      {"a complete line that is no known header", {"@PJL ECHO X\r\nDISPLAY=\"X\"\r\n\f" + next}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PortRecord* record = ScratchPort(u"LPT7:");
    ASSERT_NE(record, nullptr);
    for (const std::string& read : c.reads) {
      Feed(record, read);
      if (record->replyCarry != nullptr) {
        // The remainder must stay within the limit even after the case that feeds 70,000
        // characters, more than the 65,536 of 64 KiB.
        EXPECT_LE(std::strlen(record->replyCarry), LM_READ_LIMIT);
      }
    }
    EXPECT_EQ(Value(record, "PageCount"), RpDword(55)) << "the block after it is read";
    // Each skipped block contains DISPLAY="X", so a line taken from it by mistake would show up
    // here.
    EXPECT_NE(Value(record, "PrinterDisplay"), RpPanel(u"X")) << "nothing of the skipped block";
    EXPECT_EQ(record->replyCarry, nullptr);
  }
}

TEST_F(ReplyParserTest, AnIncompleteBlockSeenTwiceIsStillRead) {
  PortRecord* record = ScratchPort(u"LPT7:");
  ASSERT_NE(record, nullptr);
  Feed(record, "@PJL INFO STATUS\r\nDISPLAY=\"Ready\"\r\n");
  // The second sight of an unchanged remainder. A third would give the block up, but the next read
  // brings the form feed and so changes it.
  Feed(record, "");
  Feed(record, "\f");
  EXPECT_EQ(Value(record, "PrinterDisplay"), RpPanel(u"Ready"));
}

TEST_F(ReplyParserTest, OutputTraysOtherThanTheSecondLeaveTheRestOfTheConfiguration) {
  PortRecord* record = ScratchPort(u"LPT7:");
  ASSERT_NE(record, nullptr);
  const std::vector<BYTE> config = RpBinConfig(2001, 2);
  LM_StoreValue(Row(record, "PrinterBinConfig"), config.data(), TRUE);
  Feed(record, "@PJL INFO CONFIG\r\nOUT TRAYS=OUTTRAY1\r\nINTRAY1TYPE=LARGE\r\nDUPLEX\r\n\f");
  EXPECT_EQ(record->replyState->lastResult, LM_PJL_COMPLETE);
  // OUTTRAY1 adds no option 6001, and the lines after it still count: option 1 appears and feeder
  // 1 goes from kind 2 to kind 3.
  EXPECT_EQ(Value(record, "PrinterOptConfig"), RpOptions({{1, 1}}));
  EXPECT_EQ(Value(record, "PrinterBinConfig"), RpBinConfig(2001, 3));
}

TEST_F(ReplyParserTest, NameValuesThatNameNoJob) {
  struct Case {
    const char* label;
    std::string value;
    DWORD job;  // 0: nothing named
  };
  const Case cases[] = {
      {"quoted identifier", "\"" + kFirstId + "\"", kRpJob},
      {"identifier without quote", kFirstId, kRpJob},
      {"MSJOB number", "\"MSJOB 12\"", 12},
      {"neither quote nor 03", "X" + kFirstId, 0},
      {"identifier of 23 characters", "\"" + kFirstId.substr(0, 23) + "\"", 0},
      {"identifier of 23 characters without quote", kFirstId.substr(0, 23), 0},
      {"identifier no job has", "\"030000000000C6A000000099\"", 0},
      {"MSJOB without number", "\"MSJOB \"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PortRecord* record = ScratchPort(u"LPT7:");
    ASSERT_NE(record, nullptr);
    QueueNamed(record, kRpJob, nullptr, kFirstId);
    // A second entry behind the first, so the MSJOB case must find a job by its number and cannot
    // pass by taking the head of the queue.
    QueueNamed(record, 12, nullptr, lmtest::kSecondId);
    Feed(record, JobBlock({"START", "NAME=" + c.value}));
    EXPECT_EQ(record->replyState->lastResult, LM_PJL_COMPLETE);
    if (c.job == 0) {
      EXPECT_TRUE(Value(record, "PrintingJobInfo2").empty());
      // The head keeps its identifier, so a later start with the right name can still be matched
      // to it.
      EXPECT_EQ(record->queueHead.load()->firstId, kFirstId);
    } else {
      EXPECT_EQ(Printing(record), (JobFields{c.job, 0}));
    }
  }
}

TEST_F(ReplyParserTest, HostCancelDuringAJobEndsTheQueueWithCancelling) {
  PortRecord* record = OpenIdentified(u"USB001");
  ASSERT_NE(record, nullptr);
  PrinterNode* p1 = Attach(record, u"P1");
  const DWORD job = SpoolDocument(u"P1", u"Doc");
  QueueNamed(record, job, p1, kFirstId);
  // Node and state bits are set by hand to put the port in the middle of a job, without sending a
  // document.
  record->currentNode = p1;
  record->state |= LM_STATE_JOB_RUNNING | LM_STATE_HEADER_DONE;
  // A value that is not the host's cancel changes nothing.
  Feed(record, JobBlock({"RESULT=OK"}));
  EXPECT_TRUE(lmtest::JobCommands(JOB_CONTROL_DELETE).empty());
  EXPECT_EQ(record->jobEndSeen, 0);
  Feed(record, JobBlock({"RESULT=HOST_CANCELED"}));
  const auto deleted = lmtest::JobCommands(JOB_CONTROL_DELETE);
  // Ends the test before the first element is read from a list that may be empty.
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].jobId, job);
  EXPECT_EQ(record->jobEndSeen, 1);
  // The job is deleted at the spooler, and the port discards what is still to come of the running
  // document.
  EXPECT_NE(record->state & LM_STATE_DISCARDING, 0u);
  // The bits set by hand are taken back, so tear-down does not find a job that appears to be
  // running.
  record->state &= ~(LM_STATE_JOB_RUNNING | LM_STATE_HEADER_DONE);
}

TEST_F(ReplyParserTest, ACancelWithoutValueDuringAPostScriptJobHidesTheNextName) {
  PortRecord* record = ScratchPort(u"LPT7:");
  ASSERT_NE(record, nullptr);
  QueueNamed(record, kRpJob, nullptr, kFirstId);
  // Outside a PostScript job the line is passed over.
  Feed(record, JobBlock({"CANCELED"}));
  EXPECT_EQ(record->cancelSeen, 0);
  // The same line now counts, because the port is marked as being in a PostScript job.
  record->postScriptJob = 1;
  Feed(record, JobBlock({"CANCELED"}));
  EXPECT_EQ(record->cancelSeen, 1);
  // This start is used up by the cancel: its name is ignored and the mark is cleared, so just one
  // name is lost.
  Feed(record, kRpStartBlock);
  EXPECT_TRUE(Value(record, "PrintingJobInfo2").empty()) << "the name after the cancel is ignored";
  EXPECT_EQ(record->cancelSeen, 0);
  EXPECT_EQ(record->queueHead.load()->firstId, kFirstId);
  // The identical block works this time, because the entry kept its identifier and no cancel is
  // pending.
  Feed(record, kRpStartBlock);
  EXPECT_EQ(Printing(record), (JobFields{kRpJob, 0}));
  // "RESULT=" with nothing after it counts as a cancel without value.
  Feed(record, JobBlock({"RESULT="}));
  EXPECT_EQ(record->cancelSeen, 1);
}

}  // namespace
