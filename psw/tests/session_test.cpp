// Sessions, the community commands, the address forms and the answers every
// export gives to missing arguments.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "psw_address.h"
#include "psw_device_finder.h"
#include "psw_exports.h"
#include "psw_session.h"
#include "psw_test_support.h"
#include "psw_text.h"
#include "reply_builder.h"

namespace {

using psw_test::NewSession;

// The live heap block count is taken before the first call, so the refused PSWInit and the full
// pair of PSWInit and PSWUnInit are both measured against one baseline.
TEST(PswSession, InitWithoutOutPointerAllocatesNothingAndUnInitOfNullDoesNothing) {
  const std::size_t blocks = platform::testing::LiveHeapBlockCount();
  EXPECT_EQ(PSWInit(nullptr), -2);
  EXPECT_EQ(platform::testing::LiveHeapBlockCount(), blocks);
  PSWUnInit(nullptr);

  PSWHANDLE handle = nullptr;
  ASSERT_EQ(PSWInit(&handle), 0);
  EXPECT_NE(handle, nullptr);
  // Without this check, a PSWInit that allocated nothing would also pass the leak comparison
  // below.
  EXPECT_GT(platform::testing::LiveHeapBlockCount(), blocks);
  PSWUnInit(handle);
  EXPECT_EQ(platform::testing::LiveHeapBlockCount(), blocks);
}

// FailNthCall makes the nth HeapAlloc fail: with 1 nothing has been built yet, with 2 the session
// exists and has to be taken down again when its finder cannot be made.
TEST(PswSession, InitWithoutMemoryAnswersMinus3AndLeavesNothing) {
  const std::size_t blocks = platform::testing::LiveHeapBlockCount();
  for (unsigned failing : {1u, 2u}) {  // the session, then its finder
    // The handle starts as a recognisable non-null value, so a failing PSWInit that wrote anything
    // to it, even null, would show.
    PSWHANDLE handle = reinterpret_cast<PSWHANDLE>(0x1);
    platform::testing::FailNthCall("HeapAlloc", failing);
    EXPECT_EQ(PSWInit(&handle), -3) << failing;
    // Failures are cleared before the checks, so the injected fault reaches nothing but PSWInit.
    platform::testing::ClearFailures();
    EXPECT_EQ(handle, reinterpret_cast<PSWHANDLE>(0x1));
    EXPECT_EQ(platform::testing::LiveHeapBlockCount(), blocks) << failing;
  }
}

// The lambdas in both tables capture the handle and the locals by reference, so the session and
// these buffers have to stay in scope until the loops have run.
TEST(PswSession, EveryExportAnswersItsNullArgumentCode) {
  auto session = NewSession();
  PSWHANDLE h = session.get();
  std::int32_t count = 0;
  std::int32_t value = 0;
  char a[64], b[64], c[64], d[64];
  PSWStorageInfo storage;
  PSWDeviceInfo device;
  PSWPrinterInfo printer;
  PSWInputTrayInfo input;
  PSWOutputTrayInfo output;
  PSWTonerInfo toner;
  PSWAlertInfo alert;
  PSWJobInfo job;
  struct Case {
    const char* what;
    std::function<std::int32_t()> call;
    std::int32_t expected;
  };
  // The codes are not uniform: a null command is -2 for PSWCommandString but -5 for
  // PSWCommandInteger. PSWGetDeviceNext answers 0 for a null argument and also for a fresh session
  // with nothing to list, so its callers cannot tell the two apart.
  const std::vector<Case> cases = {
      {"command, null handle", [&] { return PSWCommandString(nullptr, "CmdSetCommunityFind", "x"); }, -2},
      {"command, null command", [&] { return PSWCommandString(h, nullptr, "x"); }, -2},
      {"command, null value", [&] { return PSWCommandString(h, "CmdSetCommunityFind", nullptr); }, -2},
      {"integer command, null handle", [&] { return PSWCommandInteger(nullptr, "x", &value); }, -2},
      {"integer command, null command", [&] { return PSWCommandInteger(h, nullptr, &value); }, -5},
      {"integer command, null value", [&] { return PSWCommandInteger(h, "x", nullptr); }, -2},
      {"find, null handle", [&] { return PSWFindDeviceSNMP(nullptr, nullptr, 1, 10, 0, &count); }, -2},
      {"find, null count", [&] { return PSWFindDeviceSNMP(h, nullptr, 1, 10, 0, nullptr); }, -2},
      {"filter, null handle", [&] { return PSWFindAddFilter(nullptr, "1.3"); }, -2},
      {"filter, null text", [&] { return PSWFindAddFilter(h, nullptr); }, -2},
      {"next, null handle", [&] { return std::int32_t{PSWGetDeviceNext(nullptr, a, b, c, d)}; }, 0},
      {"next, null address", [&] { return std::int32_t{PSWGetDeviceNext(h, nullptr, b, c, d)}; }, 0},
      {"next, null model", [&] { return std::int32_t{PSWGetDeviceNext(h, a, nullptr, c, d)}; }, 0},
      {"next, null third", [&] { return std::int32_t{PSWGetDeviceNext(h, a, b, nullptr, d)}; }, 0},
      {"next, null sysObjectID", [&] { return std::int32_t{PSWGetDeviceNext(h, a, b, c, nullptr)}; }, 0},
      {"next, fresh session", [&] { return std::int32_t{PSWGetDeviceNext(h, a, b, c, d)}; }, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
  // These two calls have no answer to compare; the test is that they return when given a null
  // handle.
  PSWFindClearFilter(nullptr);
  PSWFindResetPosition(nullptr);

  // The status exports: -2 for a null handle or out, -8 on a session without
  // a status object; the selection and the character set are checked first.
  struct StatusCase {
    const char* what;
    // The flag tells whether a real out pointer is passed, which lets one row serve the three
    // calls made in the loop below.
    std::function<std::int32_t(PSWHANDLE, bool)> call;
  };
  // The job count uses selection 2 and the character set selection 1, both accepted values, so
  // these rows reach the check for a status object instead of stopping at the selection.
  const std::vector<StatusCase> status = {
      {"storage count", [&](PSWHANDLE s, bool out) { return PSWGetNumberOfStorageInfo(s, out ? &count : nullptr); }},
      {"storage", [&](PSWHANDLE s, bool out) { return PSWGetStorageInfo(s, 0, out ? &storage : nullptr); }},
      {"device count", [&](PSWHANDLE s, bool out) { return PSWGetNumberOfDeviceInfo(s, out ? &count : nullptr); }},
      {"device", [&](PSWHANDLE s, bool out) { return PSWGetDeviceInfo(s, 0, out ? &device : nullptr); }},
      {"printer", [&](PSWHANDLE s, bool out) { return PSWGetPrinterInfo(s, out ? &printer : nullptr); }},
      {"input count", [&](PSWHANDLE s, bool out) { return PSWGetNumberOfInputTrayInfo(s, out ? &count : nullptr); }},
      {"input", [&](PSWHANDLE s, bool out) { return PSWGetInputTrayInfo(s, 0, out ? &input : nullptr); }},
      {"output count",
       [&](PSWHANDLE s, bool out) { return PSWGetNumberOfOutputTrayInfo(s, out ? &count : nullptr); }},
      {"output", [&](PSWHANDLE s, bool out) { return PSWGetOutputTrayInfo(s, 0, out ? &output : nullptr); }},
      {"toner count", [&](PSWHANDLE s, bool out) { return PSWGetNumberOfTonerInfo(s, out ? &count : nullptr); }},
      {"toner", [&](PSWHANDLE s, bool out) { return PSWGetTonerInfo(s, 0, out ? &toner : nullptr); }},
      {"alert count", [&](PSWHANDLE s, bool out) { return PSWGetNumberOfAlertInfo(s, out ? &count : nullptr); }},
      {"alert", [&](PSWHANDLE s, bool out) { return PSWGetAlertInfo(s, 0, out ? &alert : nullptr); }},
      {"job count", [&](PSWHANDLE s, bool out) { return PSWGetNumberOfJobInfo(s, 2, out ? &count : nullptr); }},
      {"job", [&](PSWHANDLE s, bool out) { return PSWGetJobInfo(s, 0, out ? &job : nullptr); }},
      {"character set", [&](PSWHANDLE s, bool out) { return PSWGetCharSet(s, 1, out ? &value : nullptr); }},
  };
  for (const StatusCase& c : status) {
    EXPECT_EQ(c.call(nullptr, true), -2) << c.what;
    // This session has no status object either, so getting -2 here and not -8 shows that the out
    // pointer is checked before the status object is looked for.
    EXPECT_EQ(c.call(h, false), -2) << c.what;
    EXPECT_EQ(c.call(h, true), -8) << c.what;
  }
  // Handle and out pointer are good in these two calls, and only the selection is out of range.
  // Were the status object looked for first, the answer would be -8.
  EXPECT_EQ(PSWGetNumberOfJobInfo(h, 3, &count), -2);
  EXPECT_EQ(PSWGetCharSet(h, 2, &value), -2);
}

// The communities are read back from the session object behind the handle, so the test sees what
// was stored and not just the answer of the command.
TEST(PswSession, CommandsSetTheirCommunityExactlyByName) {
  auto session = NewSession();
  CPSWSession* s = PSW_SessionOf(session.get());
  EXPECT_EQ(PSWCommandString(session.get(), "CmdSetCommunityGetOption", "options"), 0);
  EXPECT_EQ(PSWCommandString(session.get(), "CmdSetCommunityFind", "finding"), 0);
  EXPECT_STREQ(s->option_community(), "options");
  EXPECT_STREQ(s->find_community(), "finding");
  // A name with a letter added, in another case, cut short or empty is unknown and answers -5; the
  // check after the loop shows that none of them changed the stored value.
  for (const char* other : {"CmdSetCommunityFindX", "cmdsetcommunityfind", "CmdSetCommunity", ""})
    EXPECT_EQ(PSWCommandString(session.get(), other, "other"), -5) << other;
  EXPECT_STREQ(s->find_community(), "finding");

  // 255 characters fit; 256 are refused and the old value stays.
  const std::string longest(255, 'c');
  EXPECT_EQ(PSWCommandString(session.get(), "CmdSetCommunityFind", longest.c_str()), 0);
  EXPECT_EQ(s->find_community(), longest);
  // One character past the limit is refused as a whole, not cut to 255: the stored text below is
  // still the run of 'c', and the other community still reads "options".
  EXPECT_EQ(PSWCommandString(session.get(), "CmdSetCommunityFind", std::string(256, 'd').c_str()), -2);
  EXPECT_EQ(PSWCommandString(session.get(), "CmdSetCommunityGetOption", std::string(256, 'd').c_str()), -2);
  EXPECT_EQ(s->find_community(), longest);
  EXPECT_STREQ(s->option_community(), "options");
  // An empty value is accepted, unlike a null one, and replaces the 255 characters stored before.
  EXPECT_EQ(PSWCommandString(session.get(), "CmdSetCommunityFind", ""), 0);
  EXPECT_STREQ(s->find_community(), "");

  // The integer command does not know even a name that the string command accepts, and on -5 it
  // leaves the caller's variable as it was.
  std::int32_t value = 7;
  EXPECT_EQ(PSWCommandInteger(session.get(), "CmdSetCommunityFind", &value), -5);
  EXPECT_EQ(value, 7);
}

// Protocol 1 takes the dotted form and protocol 2 the colon form; a text that is good for one is
// refused for the other.
TEST(PswAddress, FormsAndTheirProtocols) {
  struct Case {
    const char* text;
    std::int32_t protocol;
    NPmcResult::ECode expected;
  };
  // The address itself has 8 + 1 + 12 = 21 characters, and 42 spaces bring it to 63, the longest
  // text accepted. One more space makes 64, which is refused although the address in front is
  // unchanged.
  const std::string longest = "00000001:0000c0ffee01" + std::string(42, ' ');  // 63 characters
  const std::string tooLong = longest + " ";
  // Two rows point into longest and tooLong, so both strings have to outlive the table and stay
  // unmodified.
  const Case cases[] = {
      {"127.0.0.1", 1, NPmcResult::kSuccess},
      {"255.255.255.255", 1, NPmcResult::kSuccess},
      {" 10.0.0.1", 1, NPmcResult::kSuccess},       // white space before a field, as scanf
      {"10.0.0.1:161", 1, NPmcResult::kSuccess},    // what follows the fourth field is not read
      {"127.0.0.256", 1, NPmcResult::kInvalidArgument},
      {"127.0.-1.1", 1, NPmcResult::kInvalidArgument},
      {"127.0.0.1", 2, NPmcResult::kInvalidArgument},
      {"127.0.0", 1, NPmcResult::kInvalidArgument},
      {"printer", 1, NPmcResult::kInvalidArgument},
      {"", 1, NPmcResult::kInvalidArgument},
      {"00000001:0000c0ffee01", 2, NPmcResult::kSuccess},
      {"0:0:0", 2, NPmcResult::kInvalidArgument},
      {"1234:123456", 2, NPmcResult::kInvalidArgument},  // fields of one or two digits: too few read
      {"00000001:0000c0ffee01", 1, NPmcResult::kInvalidArgument},
      {"0000000g:0000c0ffee01", 2, NPmcResult::kInvalidArgument},
      {longest.c_str(), 2, NPmcResult::kSuccess},
      {tooLong.c_str(), 2, NPmcResult::kInvalidArgument},
  };
  for (const Case& c : cases) EXPECT_EQ(PSW_CheckAddress(c.text, c.protocol), c.expected) << "\"" << c.text << "\"";
  // A dotted text with a field out of range is not tried as IPX.
  EXPECT_EQ(PSW_AddressForm("127.0.0.256"), EPswAddressForm::kOutOfRange);
  // PSW_AddressForm is given no protocol and tells the form from the text alone.
  EXPECT_EQ(PSW_AddressForm("1.2.3.4"), EPswAddressForm::kIp);
  EXPECT_EQ(PSW_AddressForm("00000001:0000c0ffee01"), EPswAddressForm::kIpx);
}

// Which bytes are lead bytes depends on the ANSI code page, so the page is set before each cut:
// under 932 the byte 82 opens a two-byte character, under 1252 it is a character of its own.
TEST(PswText, ACutTextNeverEndsInHalfADoubleByteCharacter) {
  ASSERT_TRUE(platform::testing::SetAnsiCodePage(932));
  // "a" then three double-byte characters: cut to 4 bytes the third one does
  // not fit, and its lead byte is left out with it.
  const char text[] = "a\x82\xa0\x82\xa2\x82\xa4";
  // Five bytes leave four for text: 61 82 A0 82. The last one is a lead byte without its partner,
  // so the copy ends after three bytes.
  char field[5];
  psw_text::CopyCut(field, sizeof field, text);
  EXPECT_STREQ(field, "a\x82\xa0");
  // Six bytes leave five for text, 1 + 2 + 2, so the cut falls exactly between two characters and
  // nothing extra is dropped.
  char wider[6];
  psw_text::CopyCut(wider, sizeof wider, text);
  EXPECT_STREQ(wider, "a\x82\xa0\x82\xa2");
  ASSERT_TRUE(platform::testing::SetAnsiCodePage(1252));
  psw_text::CopyCut(field, sizeof field, text);
  EXPECT_EQ(std::string(field), std::string(text, 4)) << "single-byte text is cut at the field";
}

TEST(PswFinder, ModelRowsNeedADotBoundaryAndFiltersDoNot) {
  // The rules alone, over replies made by hand; the discovery tests run
  // them against agents.
  struct Case {
    const char* objectId;
    const char* filter;
    const char* model;  // null: dropped
  };
  // A model row matches its own identifier or one that goes on with a dot: "39.1" covers "39.1.5"
  // but not "39.10". The filter ending in "27.4" covers "27.40", yet drops an identifier under
  // "27.39" even though the model table knows it.
  const Case cases[] = {
      {"1.3.6.1.4.1.64002.1.11.93.1.27.39.1", "", "Lumora M5530"},
      {"1.3.6.1.4.1.64002.1.11.93.1.27.39.1.5", "", "Lumora M5530"},
      {"1.3.6.1.4.1.64002.1.11.93.1.27.39.10", "", nullptr},
      {"1.3.6.1.4.1.64002.1.11.93.1.27.39.1.1.9", "", "Lumora M5530"},
      {"1.3.6.1.4.1.64002.1.11.93.1.27.40.1.1.2", "", "Lumora M5530 B"},
      {"1.3.6.1.4.1.64002.1.11.93.1.27.40", "", nullptr},
      {"1.3.6.1.4.1.64999.1", "", nullptr},
      // A filter is a plain prefix: no dot boundary.
      {"1.3.6.1.4.1.64002.1.11.93.1.27.40.1.1", "1.3.6.1.4.1.64002.1.11.93.1.27.4", "Lumora M5530 B"},
      {"1.3.6.1.4.1.64002.1.11.93.1.27.39.1.1", "1.3.6.1.4.1.64002.1.11.93.1.27.4", nullptr},
  };
  for (const Case& c : cases) {
    // Each case gets its own finder, so neither a filter nor a found printer carries over into the
    // next one.
    CPSWDeviceFinder finder;
    ASSERT_EQ(finder.reset_results(), NPmcResult::kSuccess);
    // An empty filter in the table stands for no filter, so add_filter is not called for it.
    if (c.filter[0] != '\0') finder.add_filter(c.filter);
    IPmcSnmpPacketList* replies = psw_replies::FinderReplies({{"127.0.0.9", c.objectId}});
    EXPECT_EQ(finder.take_replies(kPswModelTable, replies), NPmcResult::kSuccess);
    // The replies are destroyed before the results are read, so the finder has to hold its own
    // copies of the address and the model.
    replies->destroy();
    const PswFoundList* found = finder.results();
    if (c.model == nullptr) {
      EXPECT_EQ(found->count, 0) << c.objectId;
    } else {
      // This has to be an ASSERT: with an empty list the next lines would follow a head that may
      // not be there.
      ASSERT_EQ(found->count, 1) << c.objectId;
      EXPECT_STREQ(found->head->szModel, c.model);
      EXPECT_STREQ(found->head->szAddress, "127.0.0.9");
    }
  }
}

TEST(PswFinder, ALongSysObjectIdIsListedCutBetweenGuardBytes) {
  std::string objectId = "1.3.6.1.4.1.64002.1.11.93.1.27.39.1";
  // A hundred more arcs make the identifier several times longer than the 64-byte field it is
  // listed in.
  for (int arc = 0; arc < 100; ++arc) objectId += "." + std::to_string(arc);
  CPSWDeviceFinder finder;
  ASSERT_EQ(finder.reset_results(), NPmcResult::kSuccess);
  IPmcSnmpPacketList* replies = psw_replies::FinderReplies({{"127.0.0.9", objectId}});
  ASSERT_EQ(finder.take_replies(kPswModelTable, replies), NPmcResult::kSuccess);
  replies->destroy();

  struct Guarded {
    char before[8];
    char text[64];
    char after[8];
  } address, model, third, oid;
  // Filling the whole struct, text included, makes three things visible: a write before the field,
  // a write past it, and a field that was never written.
  for (Guarded* g : {&address, &model, &third, &oid}) std::memset(g, 0x5A, sizeof *g);
  ASSERT_EQ(finder.next(address.text, model.text, third.text, oid.text), true);
  // The 64-byte field holds 63 characters and the terminator. The text is cut, not refused, and
  // the printer is still listed under its model.
  EXPECT_EQ(std::string(oid.text), objectId.substr(0, 63));
  EXPECT_STREQ(model.text, "Lumora M5530");
  // The third text comes back empty although its buffer was filled with 0x5A, so next() does write
  // it.
  EXPECT_STREQ(third.text, "");
  for (Guarded* g : {&address, &model, &third, &oid}) {
    EXPECT_EQ(std::string(g->before, 8), std::string(8, 0x5A));
    EXPECT_EQ(std::string(g->after, 8), std::string(8, 0x5A));
  }
}

}  // namespace
