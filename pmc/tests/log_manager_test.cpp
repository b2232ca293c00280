// Log sessions, the master session "All", the manager and the exported logging
// functions.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <string>
#include <thread>

#include "log/pmc_log.h"
#include "log_capture.h"

namespace {

// Exercises named log sessions, the master session "All", outputs and the exported functions
// through the manager that pmc_get_log_manager returns. A session drops lines its level mask
// excludes, formats the rest and hands them to its outputs; "All" passes its settings and outputs
// on to the attached sessions and to ones created later. The manager's state outlives a test, so
// the fixture resets it before and after each. Where the text matters, a CaptureOutput keeps the
// lines for comparison.
class PmcLog : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = pmc_get_log_manager();
    ASSERT_NE(manager, nullptr);
    manager->reset();
  }
  void TearDown() override {
    manager->reset();
    platform::testing::ResetClock();
  }

  IPmcLogSession* Session(const char* name) {
    // Starts as an error, so the check below proves that create_session stored its result.
    NPmcResult::ECode result = NPmcResult::kError;
    IPmcLogSession* session = manager->create_session(name, nullptr, &result);
    EXPECT_EQ(result, NPmcResult::kSuccess);
    return session;
  }

  IPmcLogSession* All() { return Session("All"); }

  IPmcLogManager* manager = nullptr;
};

std::string Stamp(const char* format, DWORD id) {
  char text[16];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(id));
  return text;
}

TEST_F(PmcLog, LinesCarryTheClockAndTheIds) {
  SYSTEMTIME now{};
  now.wYear = 2031;
  now.wMonth = 12;
  now.wDay = 24;
  now.wHour = 23;
  now.wMinute = 59;
  now.wSecond = 58;
  now.wMilliseconds = 7;
  platform::testing::SetLocalTime(now);
  CaptureOutput out("capture");
  IPmcLogSession* session = Session("socket");
  session->set_level(NPmcLogging::kLogAll);
  ASSERT_EQ(session->add_output(&out), NPmcResult::kSuccess);
  // No set_header or set_radix call comes first, so this line also shows that a new session prints
  // the time and both ids, in decimal.
  ASSERT_EQ(session->write(NPmcLogging::kLogInfo, "%s=%d", "n", 7), NPmcResult::kSuccess);
  ASSERT_EQ(session->set_radix(16), NPmcResult::kSuccess);
  ASSERT_EQ(session->write(NPmcLogging::kLogInfo, "%s=%d", "n", 7), NPmcResult::kSuccess);
  const std::string pid = std::to_string(GetCurrentProcessId());
  const std::string tid = std::to_string(GetCurrentThreadId());
  // pad.substr(n) yields 8 - n blanks: the id 1234 gets four. An id of more than eight digits
  // would make substr throw.
  const std::string pad(8, ' ');
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{
                             "2031/12/24 23:59:58:007, " + pad.substr(pid.size()) + pid + ", " +
                                 pad.substr(tid.size()) + tid + ", socket          , Info , n=7",
                             "2031/12/24 23:59:58:007, " + Stamp("%08X", GetCurrentProcessId()) + ", " +
                                 Stamp("%08X", GetCurrentThreadId()) + ", socket          , Info , n=7"}));
}

TEST_F(PmcLog, LevelMaskAndSettings) {
  CaptureOutput out("capture");
  IPmcLogSession* session = Session("snmp");
  session->add_output(&out);
  // A masked line is not an error: the write answers success and the output sees nothing.
  EXPECT_EQ(session->write(NPmcLogging::kLogError, "masked"), NPmcResult::kSuccess);  // mask 0
  // The level is a set of bits, not a threshold: Debug alone does not let Error through.
  session->set_level(NPmcLogging::kLogDebug);
  EXPECT_EQ(session->write(NPmcLogging::kLogError, "masked"), NPmcResult::kSuccess);
  EXPECT_TRUE(out.Lines().empty());
  session->set_level(NPmcLogging::kLogError);
  session->set_header(0);
  // 3 shares bit 1 with the mask, so the line passes, though it gets no level word.
  EXPECT_EQ(session->write(static_cast<NPmcLogging::ELogLevel>(3), "two bits"), NPmcResult::kSuccess);
  const char* noFormat = nullptr;
  // A missing format is what this checks, not a mistake to warn about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
  EXPECT_EQ(session->write(NPmcLogging::kLogError, noFormat), NPmcResult::kSuccess);
#pragma GCC diagnostic pop
  ASSERT_EQ(out.Lines().size(), 2u);
  // Header 0 blanks the time (23 characters) and both ids (8 each); the columns stay in place.
  EXPECT_EQ(out.Lines()[0], std::string(23, ' ') + ", " + std::string(8, ' ') + ", " + std::string(8, ' ') +
                                ", snmp            , two bits");
  // Column 63 is where the level word starts: 23 + 8 + 8 + 16 characters and four separators of
  // two.
  EXPECT_EQ(out.Lines()[1].substr(63), "Error, (client was about to output null message...)");
  EXPECT_EQ(session->set_radix(12), NPmcResult::kInvalidArgument);
  EXPECT_EQ(session->get_radix(), 10u);
  session->set_indent(3);
  EXPECT_EQ(session->get_indent(), 3u);
  EXPECT_EQ(session->write_message(NPmcLogging::kLogError, nullptr), NPmcResult::kNotSupported);
  // The master passes settings and outputs on but takes no lines itself.
  EXPECT_EQ(All()->write(NPmcLogging::kLogError, "master"), NPmcResult::kNotSupported);
  EXPECT_EQ(session->reserved_operation(nullptr, nullptr), NPmcResult::kNotImplemented);
}

TEST_F(PmcLog, AllHandsItsSettingsAndOutputsToEverySession) {
  IPmcLogSession* before = Session("before");
  All()->set_level(31);
  All()->set_header(2);
  All()->set_indent(1);
  All()->set_radix(16);
  // Made after the calls above, so it must pick up the master's settings at creation, while
  // "before" got them pushed.
  IPmcLogSession* after = Session("after");
  for (IPmcLogSession* s : {before, after}) {
    EXPECT_EQ(s->get_level(), 31u);
    EXPECT_EQ(s->get_header(), 2u);
    EXPECT_EQ(s->get_indent(), 1u);
    EXPECT_EQ(s->get_radix(), 16u);
  }
  // A change to one session goes neither up to the master nor across to another.
  after->set_level(1);
  EXPECT_EQ(All()->get_level(), 31u);
  EXPECT_EQ(before->get_level(), 31u);
  // A radix an ordinary session refuses leaves it unchanged.
  All()->set_radix(12);
  EXPECT_EQ(All()->get_radix(), 12u);
  EXPECT_EQ(before->get_radix(), 16u);

  CaptureOutput out("shared");
  CaptureOutput twin("shared");
  ASSERT_EQ(All()->add_output(&out), NPmcResult::kSuccess);
  // "before" already holds out from the master under the target "shared"; the second output is
  // dropped, yet the call succeeds.
  ASSERT_EQ(before->add_output(&twin), NPmcResult::kSuccess);  // same target: kept once
  IPmcLogSession* late = Session("late");
  before->write(NPmcLogging::kLogError, "b");
  after->write(NPmcLogging::kLogError, "a");
  late->write(NPmcLogging::kLogError, "l");
  EXPECT_EQ(out.Lines().size(), 3u);
  EXPECT_TRUE(twin.Lines().empty());
}

TEST_F(PmcLog, AWriteAnswersTheLastFailingOutput) {
  CaptureOutput ok("ok");
  CaptureOutput full("full", NPmcResult::kNoResult);
  CaptureOutput ok2("ok2");
  IPmcLogSession* session = Session("s");
  session->set_level(1);
  session->add_output(&ok);
  session->add_output(&full);
  session->add_output(&ok2);
  // The failure in the middle neither stops the line from reaching ok2 nor is covered by ok2's
  // success.
  EXPECT_EQ(session->write(NPmcLogging::kLogError, "x"), NPmcResult::kNoResult);
  EXPECT_EQ(ok2.Lines().size(), 1u);
  EXPECT_EQ(session->add_output(nullptr), NPmcResult::kInvalidArgument);
}

TEST_F(PmcLog, SessionGroups) {
  Session("socket");
  // Before each call result holds a value other than the expected one, so a call that leaves it
  // untouched fails the check.
  NPmcResult::ECode result = NPmcResult::kSuccess;
  // "socket" exists but is no group, which answers kError; a name without a session answers
  // kNotSupported.
  EXPECT_EQ(manager->get_session_group("socket", &result), nullptr);
  EXPECT_EQ(result, NPmcResult::kError);
  EXPECT_EQ(manager->get_session_group("unknown", &result), nullptr);
  EXPECT_EQ(result, NPmcResult::kNotSupported);
  IPmcLogSessionGroup* group = manager->get_session_group(CPmcString("All"), &result);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(result, NPmcResult::kSuccess);
  EXPECT_STREQ(group->get_name(), "All");
  // A null name yields a null object, not a null pointer, so a caller must look at result to
  // notice.
  IPmcLogSessionGroup* nullGroup = manager->get_session_group(static_cast<const char*>(nullptr), &result);
  EXPECT_EQ(result, NPmcResult::kInvalidArgument);
  EXPECT_STREQ(nullGroup->get_name(), "null_session");

  // Detaching a session stops "All" from reaching it.
  IPmcLogSession* s = Session("detached");
  EXPECT_EQ(group->detach(s), s);
  EXPECT_EQ(group->detach(s), nullptr);
  All()->set_level(8);
  // Still 0: the detached session missed the 8, and attaching it again hands it the master's
  // current level.
  EXPECT_EQ(s->get_level(), 0u);
  EXPECT_EQ(group->attach(s), NPmcResult::kSuccess);
  EXPECT_EQ(s->get_level(), 8u);
}

TEST_F(PmcLog, CreateSession) {
  NPmcResult::ECode result = NPmcResult::kSuccess;
  IPmcLogSession* none = manager->create_session(static_cast<const char*>(nullptr), nullptr, &result);
  EXPECT_EQ(result, NPmcResult::kInvalidArgument);
  EXPECT_STREQ(none->get_name(), "null_session");
  EXPECT_EQ(none->get_radix(), 10u);

  CaptureOutput out("given");
  IPmcLogSession* made = manager->create_session("made", &out, &result);
  EXPECT_EQ(result, NPmcResult::kSuccess);
  EXPECT_STREQ(made->get_name(), "made");
  // An existing session comes back as it is; a given output is not added.
  CaptureOutput other("other");
  EXPECT_EQ(manager->create_session("made", &other, &result), made);
  made->set_level(1);
  made->write(NPmcLogging::kLogError, "x");
  EXPECT_EQ(out.Lines().size(), 1u);
  EXPECT_TRUE(other.Lines().empty());
  EXPECT_EQ(manager->create_session(CPmcString("made"), nullptr), made);
  // Names are compared with letter case, and the result pointer may be null.
  EXPECT_NE(manager->create_session("Made", nullptr, nullptr), made);
}

TEST_F(PmcLog, OutputsByKindAndTarget) {
  IPmcLogOutput* console = manager->create_output("stdout", "t");
  ASSERT_NE(console, nullptr);
  EXPECT_STREQ(console->get_name(), "stdout");
  EXPECT_STREQ(console->get_target(), "t");
  EXPECT_EQ(manager->create_output("stdout", "t"), console);
  // Target "t" already belongs to the console output, so asking for a file under it yields the
  // null file output.
  EXPECT_STREQ(manager->create_output("file", "t")->get_name(), "null_file");
  EXPECT_STREQ(manager->create_output("file", nullptr)->get_name(), "null_file");
  EXPECT_STREQ(manager->create_output(nullptr, "t")->get_name(), "null_standard");
  // An unknown kind gives a null pointer, whereas a null kind or target gives a null object.
  EXPECT_EQ(manager->create_output("socket", "u"), nullptr);

  NPmcResult::ECode result = NPmcResult::kError;
  EXPECT_EQ(manager->get_output("t", &result), console);
  EXPECT_EQ(result, NPmcResult::kSuccess);
  // An unknown target still answers success; the name of the returned output is the sign that
  // nothing was found.
  EXPECT_STREQ(manager->get_output("none", &result)->get_name(), "null_standard");
  EXPECT_EQ(result, NPmcResult::kSuccess);
  EXPECT_STREQ(manager->get_output(nullptr, &result)->get_name(), "null_standard");
  EXPECT_EQ(result, NPmcResult::kInvalidArgument);

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(console->write("a console line"), NPmcResult::kSuccess);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a console line\n");
}

TEST_F(PmcLog, EachObjectAnswersItsIdentifiers) {
  IPmcLogOutput* file = manager->create_output("file", "f");
  IPmcLogOutput* console = manager->create_output("stdout", "c");
  IPmcLogObject* nullFile = manager->create_output("file", nullptr);
  IPmcLogObject* nullStandard = manager->create_output("stdout", nullptr);
  IPmcLogObject* session = Session("s");
  IPmcLogObject* master = All();
  IPmcLogObject* nullSession = manager->create_session(static_cast<const char*>(nullptr), nullptr, nullptr);
  // The order matters: letter i of each answers string below belongs to ids[i], and the loop's 7
  // is their number.
  const char* ids[] = {NPmcLogIds::kLogObject,
                       NPmcLogIds::kLogOutput,
                       NPmcLogIds::kFileLogOutput,
                       NPmcLogIds::kLogSession,
                       NPmcLogIds::kLogSessionGroup,
                       NPmcLogIds::kLogSessionObject,
                       NPmcLogIds::kMasterLogSessionObject};
  const struct {
    IPmcLogObject* object;
    const char* answers;  // one letter per identifier above: y answers, n does not
  } cases[] = {{file, "yyynnnn"},         {nullFile, "yyynnnn"}, {console, "yynnnnn"},
               {nullStandard, "yynnnnn"}, {session, "ynnynyn"},  {master, "ynnyyyy"},
               {nullSession, "ynnyynn"}};
  for (const auto& c : cases) {
    for (int i = 0; i < 7; ++i) {
      // A non-null start value shows that a refused query clears the pointer.
      void* out = reinterpret_cast<void*>(1);
      const NPmcResult::ECode result = c.object->query_interface(ids[i], &out);
      if (c.answers[i] == 'y') {
        EXPECT_EQ(result, NPmcResult::kSuccess) << c.object->get_name() << " " << ids[i];
        EXPECT_NE(out, nullptr);
      } else {
        EXPECT_EQ(result, NPmcResult::kNoInterface) << c.object->get_name() << " " << ids[i];
        EXPECT_EQ(out, nullptr);
      }
      // Letter case counts.
      std::string upper = ids[i];
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      out = reinterpret_cast<void*>(1);
      EXPECT_EQ(c.object->get_interface(upper.c_str(), &out), NPmcResult::kNoInterface);
      EXPECT_EQ(out, nullptr);
    }
    void* out = nullptr;
    EXPECT_EQ(c.object->query_interface(nullptr, &out), NPmcResult::kInvalidArgument);
    EXPECT_EQ(c.object->query_interface(NPmcLogIds::kLogObject, nullptr), NPmcResult::kInvalidArgument);
  }
  // The master's own identifier and its group interface are one pointer.
  void* group = nullptr;
  void* self = nullptr;
  master->query_interface(NPmcLogIds::kLogSessionGroup, &group);
  master->query_interface(NPmcLogIds::kMasterLogSessionObject, &self);
  EXPECT_EQ(group, self);
  // The file-output interface reaches the file's operations.
  void* fileOut = nullptr;
  // The void pointer has to be cast back to exactly the interface asked for, since static_cast
  // from void* adjusts nothing.
  ASSERT_EQ(file->query_interface(NPmcLogIds::kFileLogOutput, &fileOut), NPmcResult::kSuccess);
  EXPECT_TRUE(static_cast<IPmcFileLogOutput*>(fileOut)->set_max_size(10));
  EXPECT_EQ(static_cast<IPmcFileLogOutput*>(fileOut)->set_file_name(nullptr), NPmcResult::kInvalidArgument);
}

TEST_F(PmcLog, ExportedFunctions) {
  CaptureOutput out("capture");
  // "PSW" is given no output of its own; it gets this one through the master.
  All()->add_output(&out);
  pmc_set_log_level("PSW", 1);
  pmc_set_log_header("PSW", 0);
  EXPECT_EQ(pmc_get_log_session("PSW")->get_level(), 1u);
  EXPECT_EQ(pmc_log_write("PSW", NPmcLogging::kLogError, "call %s failed", "x"), NPmcResult::kSuccess);
  EXPECT_EQ(pmc_log_write("PSW", NPmcLogging::kLogDebug, "masked"), NPmcResult::kSuccess);
  ASSERT_EQ(out.Lines().size(), 1u);
  // Column 45 is the start of the session name, past the blanked time and ids.
  EXPECT_EQ(out.Lines()[0].substr(45), "PSW             , Error, call x failed");
  EXPECT_EQ(pmc_log_write(nullptr, NPmcLogging::kLogError, "x"), NPmcResult::kInvalidArgument);
  // The cast picks the message overload; message objects are not supported, and
  // pmc_create_log_message gives none.
  EXPECT_EQ(pmc_log_write("PSW", NPmcLogging::kLogError, static_cast<IPmcLogMessage*>(nullptr)),
            NPmcResult::kNotSupported);
  EXPECT_EQ(pmc_create_log_message(), nullptr);
}

TEST_F(PmcLog, TheLibrarysSessionsWorkAfterReset) {
  manager->reset();
  CaptureOutput out("capture");
  All()->set_level(31);
  All()->add_output(&out);
  // Neither session is created here: writing by name must work straight after a reset, with the
  // master's level and output.
  EXPECT_EQ(pmc_log_write("socket", NPmcLogging::kLogInfo, "s"), NPmcResult::kSuccess);
  EXPECT_EQ(pmc_log_write("snmp", NPmcLogging::kLogInfo, "n"), NPmcResult::kSuccess);
  EXPECT_EQ(out.Lines().size(), 2u);
}

TEST_F(PmcLog, ResetWhileAnotherThreadWrites) {
  std::atomic<bool> done{false};
  CaptureOutput out("capture");
  // The results of these writes are ignored, because a line that falls between reset and
  // add_output may reach no output.
  std::thread writer([&] {
    while (!done) pmc_log_write("socket", NPmcLogging::kLogError, "line %d", 1);
  });
  for (int i = 0; i < 1000; ++i) {
    manager->reset();
    All()->set_level(1);
    All()->add_output(&out);
  }
  done = true;
  writer.join();
  // Counted after the join, when no other thread can add a line.
  const std::size_t before = out.Lines().size();
  EXPECT_EQ(pmc_log_write("socket", NPmcLogging::kLogError, "last"), NPmcResult::kSuccess);
  // Exactly one more: a thousand rounds of reset and add_output must not leave the output attached
  // more than once.
  EXPECT_EQ(out.Lines().size(), before + 1);
}

}  // namespace
