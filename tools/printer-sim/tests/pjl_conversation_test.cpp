// The printer's PJL conversation heard in pieces of every size: what each
// role answers, where page-description data begins and ends, and the
// unsolicited status it was asked for.
#include <gtest/gtest.h>

#include <string>

#include "pjl_conversation.h"

namespace {

using testsupport::PjlConversation;

const std::string kUel = "\x1B%-12345X";

// Records the page-description data as the conversation hands it on.
class PcvData : public PjlConversation::Listener {
 public:
  void LanguageBegins() override { text += "<"; }
  void LanguageData(const char* bytes, std::size_t count) override { text.append(bytes, count); }
  void LanguageEnds() override { text += ">"; }
  std::string text;
};

struct PcvHeard {
  std::string replies;
  std::string data;
};

PcvHeard PcvHear(PjlConversation::Role role, const std::string& bytes, std::size_t piece) {
  PjlConversation conversation(role);
  conversation.SetDeviceId("MFG:ZQ;MDL:X;");
  PcvData data;
  PcvHeard heard;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    conversation.Hear(bytes.data() + at, std::min(piece, bytes.size() - at), &heard.replies, &data);
  heard.data = data.text;
  return heard;
}

TEST(PjlConversation, EachRoleAnswersWhatItKnowsHoweverTheBytesAreCut) {
  const auto role = PjlConversation::Role::kPrinter;
  const auto reports = PjlConversation::Role::kJobReports;
  struct Case {
    const char* what;
    PjlConversation::Role role;
    std::string bytes;
    std::string replies;
    std::string data;  // "<" data ">" for each stretch of page-description data
  } cases[] = {
      {"inquiries", role, kUel + "@PJL INFO ID\r\n@PJL ECHO A B\r\n@PJL INFO STATUS\n",
       "@PJL INFO ID\r\n\"MFG:ZQ;MDL:X;\"\r\n\f@PJL ECHO A B\r\n\f"
       "@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n\f",
       ""},
      {"the fake port's printer answers no inquiry", reports, kUel + "@PJL INFO ID\r\n@PJL ECHO A\r\n", "",
       ""},
      {"job reports, lower-case values", role,
       "@PJL USTATUS JOB=on\r\n@PJL JOB NAME=\"N\"\r\n@PJL EOJ NAME=\"N\"\r\n",
       "@PJL USTATUS JOB\r\nSTART\r\nNAME=\"N\"\r\n\f@PJL USTATUS JOB\r\nEND\r\nNAME=\"N\"\r\nPAGES=0\r\n\f",
       ""},
      {"the fake port's job end has no page count", reports, "@PJL USTATUS JOB=ON\r\n@PJL EOJ NAME=\"N\"\r\n",
       "@PJL USTATUS JOB\r\nEND\r\nNAME=\"N\"\r\n\f", ""},
      {"no reports unasked or after USTATUSOFF", role,
       "@PJL JOB NAME=\"N\"\r\n@PJL USTATUS JOB=ON\r\n@PJL USTATUSOFF\r\n@PJL EOJ NAME=\"N\"\r\n", "", ""},
      // The data runs to the universal exit, whose bytes go with it; the
      // lines after it are heard again.
      {"data after ENTER LANGUAGE", role,
       "@PJL USTATUS JOB=ON\r\n@PJL ENTER LANGUAGE=PCLXL\r\n) X\n\x1B\x44\n@PJL ECHO no" + kUel +
           "@PJL EOJ NAME=\"Z\"\r\n",
       "@PJL USTATUS JOB\r\nEND\r\nNAME=\"Z\"\r\nPAGES=0\r\n\f", "<) X\n\x1B\x44\n@PJL ECHO no" + kUel + ">"},
      {"a line that is not PJL begins data", role, kUel + ") HP-PCL XL;2;1\r\nAB" + kUel + "@PJL ECHO E\r\n",
       "@PJL ECHO E\r\n\f", "<) HP-PCL XL;2;1\r\nAB" + kUel + ">"},
      {"blank and zero bytes between lines are not data", role,
       kUel + "\r\n\r\n" + std::string(3, '\0') + kUel + std::string(2, '\0') + "@PJL ECHO Z\r\n",
       "@PJL ECHO Z\r\n\f", ""},
      {"the fake port's printer takes no line as data", reports,
       ") HP-PCL XL\n@PJL USTATUS JOB=ON\n@PJL JOB\n", "@PJL USTATUS JOB\r\nSTART\r\nNAME=\"\"\r\n\f", ""},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{9}, c.bytes.size()}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
      const PcvHeard heard = PcvHear(c.role, c.bytes, piece);
      EXPECT_EQ(heard.replies, c.replies);
      // Data is handed on in runs; joined, it is the same whatever the pieces.
      EXPECT_EQ(heard.data, c.data);
    }
  }
}

TEST(PjlConversation, DeviceAndPageStatusAndHeldJobEnds) {
  PjlConversation conversation(PjlConversation::Role::kPrinter);
  std::string out;
  const PjlConversation::Status jam{42202, "PAPER JAM", false};
  conversation.SetStatus(jam, &out);
  EXPECT_EQ(out, "") << "device status unasked";
  const std::string on = "@PJL USTATUS DEVICE=VERBOSE\r\n@PJL USTATUS PAGE=ON\r\n@PJL USTATUS JOB=ON\r\n";
  conversation.Hear(on.data(), on.size(), &out);
  conversation.SetStatus(jam, &out);
  EXPECT_EQ(out, "") << "no change, no report";
  conversation.SetStatus(PjlConversation::Status{}, &out);
  EXPECT_EQ(out, "@PJL USTATUS DEVICE\r\nCODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n\f");

  // An END held while pages wait names the pages printed when it goes.
  out.clear();
  conversation.HoldJobEnds(true, &out);
  const std::string end = "@PJL EOJ NAME=\"H\"\r\n";
  conversation.Hear(end.data(), end.size(), &out);
  EXPECT_EQ(out, "");
  conversation.PagePrinted(&out);
  conversation.PagePrinted(&out);
  conversation.HoldJobEnds(false, &out);
  EXPECT_EQ(out,
            "@PJL USTATUS PAGE\r\n1\r\n\f@PJL USTATUS PAGE\r\n2\r\n\f"
            "@PJL USTATUS JOB\r\nEND\r\nNAME=\"H\"\r\nPAGES=2\r\n\f");

  // A new channel forgets what was asked.
  out.clear();
  conversation.NewChannel();
  conversation.PagePrinted(&out);
  conversation.SetStatus(jam, &out);
  EXPECT_EQ(out, "");
}

TEST(PjlConversation, TimedStatusFallsDueAtItsInterval) {
  PjlConversation conversation(PjlConversation::Role::kPrinter);
  std::string out;
  EXPECT_EQ(conversation.NextTimedReport(), UINT64_MAX);
  for (const char* refused :
       {"@PJL USTATUS TIMED=0\r\n", "@PJL USTATUS TIMED=301\r\n", "@PJL USTATUS TIMED=x\r\n"}) {
    conversation.Hear(refused, std::string(refused).size(), &out);
    EXPECT_EQ(conversation.NextTimedReport(), UINT64_MAX) << refused;
  }
  const std::string timed = "@PJL USTATUS TIMED=5\r\n";
  conversation.Hear(timed.data(), timed.size(), &out);
  conversation.Tick(1000, &out);  // the interval counts from here
  conversation.Tick(5999, &out);
  EXPECT_EQ(out, "");
  EXPECT_EQ(conversation.NextTimedReport(), 6000u);
  conversation.Tick(6000, &out);
  EXPECT_EQ(out, "@PJL USTATUS TIMED\r\nCODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n\f");
  EXPECT_EQ(conversation.NextTimedReport(), 11000u);
}

// The job's name: its job line's NAME, else the identifier of the JOBATTR
// line before it (the language monitor's framing on a network port), which
// the printer's job table shows; the START report echoes the job line alone.
TEST(PjlConversation, AJobIsNamedByItsJobLineElseByItsJobattrIdentifier) {
  const std::string attr = "@PJL SET JOBATTR=\"@JCID=C19301\"\r\n";
  struct Case {
    std::string bytes;
    std::string name;
    std::string start;
  } cases[] = {
      {"@PJL JOB NAME=\"N\"\r\n", "N", "N"},
      {attr + "@PJL JOB MODE=PRINTER\n", "C19301", ""},
      {attr + "@PJL JOB NAME=\"N\"\r\n", "N", "N"},
      {attr, "C19301", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    PjlConversation conversation(PjlConversation::Role::kPrinter);
    std::string replies;
    const std::string bytes = kUel + "@PJL USTATUS JOB=ON\r\n" + c.bytes;
    conversation.Hear(bytes.data(), bytes.size(), &replies);
    EXPECT_EQ(conversation.JobName(), c.name);
    const std::string start = "@PJL USTATUS JOB\r\nSTART\r\nNAME=\"" + c.start + "\"\r\n\f";
    EXPECT_EQ(replies, c.bytes.find("@PJL JOB") != std::string::npos ? start : "");
  }
}

}  // namespace
