// The command line and the option table: what is accepted, how each option
// lands in the job's options, and what a refusal names.
#include <gmock/gmock.h>

#include "host_failure.h"
#include "host_options.h"
#include "printhost_world.h"

namespace printhost_test {
namespace {

using printhost::CommandLine;
using printhost::HostFailure;
using printhost::JobOptions;
using printhost::ModelChoices;

// The order of papers, resolutions and numberUps matters: refusals and listings print the choices
// in it, as in "A4, Letter, A3, Legal". No custom-size range is set, so tests that need one fill
// it into their own copy.
ModelChoices SmallModel() {
  ModelChoices m;
  m.papers = {{9, "A4"}, {1, "Letter"}, {8, "A3"}, {5, "Legal"}};
  m.resolutions = {600, 1200};
  m.maxCopies = 999;
  m.duplex = true;
  m.colorDevice = true;
  m.numberUps = {1, 2, 4, 16};
  // One byte for each side of the poster: 0x0202 is offered and read as "2x2", 0x0303 as "3x3".
  m.posterSizes = {0x0202, 0x0303};
  // These show up in the listing as "(default 1)" and "(default A4)". ResolveOptions does not copy
  // them into a job.
  m.defaults = {{"copies", "1"}, {"media", "A4"}};
  return m;
}

// The failure's status and line, or {0, ""} when the call succeeds.
template <class F>
std::pair<int, std::string> Outcome(F f) {
  // Any other exception type passes through and fails the calling test, so a returned status comes
  // either from a HostFailure or from a call that finished.
  try {
    f();
  } catch (const HostFailure& failure) {
    return {failure.status(), failure.what()};
  }
  return {0, ""};
}

TEST(HostCommandLine, ReadsDocumentOptionsAndSwitches) {
  // The arguments start after the program name. An option's name=value may follow -o as the next
  // argument or be joined to it, and both forms are mixed here.
  const CommandLine line = printhost::ParseCommandLine(
      {"report.txt", "-o", "copies=2", "-osides=two-sided-long-edge", "--output", "out/job.prn", "--dump"});
  EXPECT_EQ(line.document, "report.txt");
  EXPECT_EQ(line.output, "out/job.prn");
  EXPECT_TRUE(line.dump);
  EXPECT_FALSE(line.listOptions);
  // Comparing whole vectors also checks the order of the options, which must be kept because a
  // later duplicate wins when they are resolved.
  EXPECT_EQ(line.options, (std::vector<std::pair<std::string, std::string>>{
                              {"copies", "2"}, {"sides", "two-sided-long-edge"}}));
  // An empty command line parses without a failure: the document stays empty and the output falls
  // back to document.prn.
  const CommandLine none = printhost::ParseCommandLine({});
  EXPECT_EQ(none.document, "");
  EXPECT_EQ(none.output, "document.prn");
  EXPECT_EQ(printhost::ParseCommandLine({"--output=x.prn", "--list-options"}).output, "x.prn");
  // A value may itself hold '='.
  EXPECT_EQ(printhost::ParseCommandLine({"-o", "document-name=a=b"}).options[0].second, "a=b");
}

TEST(HostCommandLine, WrongLinesAreUsageFailures) {
  struct Case {
    std::vector<std::string> args;
    const char* mention;
  };
  // An unknown name is refused here, while a known name with a bad value passes the parser and is
  // refused by ResolveOptions, which has the model to check it against.
  const Case cases[] = {
      {{"-o"}, "-o needs name=value"},
      {{"-o", "=3"}, "options are written name=value"},
      {{"-o", "copies"}, "options are written name=value"},
      {{"-o", "staple=yes"}, "unknown option staple (options: copies, collate, sides, number-up"},
      {{"a.txt", "b.txt"}, "one document at a time"},
      {{"--output="}, "--output needs a file name"},
      {{"-x"}, "unknown argument -x"},
  };
  for (const Case& c : cases) {
    const auto [status, text] = Outcome([&] { printhost::ParseCommandLine(c.args); });
    EXPECT_EQ(status, printhost::kExitUsage) << c.mention;
    EXPECT_THAT(text, testing::HasSubstr(c.mention));
  }
}

TEST(HostOptionTable, EachOptionLandsInTheJobsOptions) {
  const ModelChoices model = SmallModel();
  // Values are chosen to go together: booklet is given as false because booklet=true conflicts
  // with number-up=16.
  const JobOptions job = printhost::ResolveOptions({{"copies", "3"},
                                                    {"collate", "true"},
                                                    {"sides", "two-sided-short-edge"},
                                                    {"number-up", "16"},
                                                    {"orientation", "landscape"},
                                                    {"media", "letter"},
                                                    {"color", "mono"},
                                                    {"resolution", "1200"},
                                                    {"reverse", "true"},
                                                    {"booklet", "false"},
                                                    {"document-name", "Quarterly report"}},
                                                   model);
  EXPECT_EQ(job.copies, 3);
  EXPECT_EQ(job.collate, true);
  // Short-edge binding is DMDUP_HORIZONTAL and long-edge binding DMDUP_VERTICAL, which is easy to
  // swap by mistake.
  EXPECT_EQ(job.duplex, DMDUP_HORIZONTAL);
  EXPECT_EQ(job.numberUp, 16);
  EXPECT_EQ(job.orientation, DMORIENT_LANDSCAPE);
  // Paper names match without regard to case: "letter" finds "Letter" in the model and yields its
  // code, 1.
  EXPECT_EQ(job.paperCode, 1);
  EXPECT_EQ(job.colorMode, 1);
  EXPECT_EQ(job.resolution, 1200);
  EXPECT_EQ(job.reverse, true);
  EXPECT_EQ(job.booklet, false);
  // Poster needs a call of its own, since it conflicts with both the two-sided and the number-up
  // settings used above.
  EXPECT_EQ(printhost::ResolveOptions({{"poster", "2x2"}}, model).posterSize, 0x0202);
  EXPECT_EQ(job.documentName, "Quarterly report");

  // Options not given stay unset, so the model's defaults hold.
  const JobOptions none = printhost::ResolveOptions({}, model);
  EXPECT_FALSE(none.copies || none.duplex || none.paperCode || none.colorMode || none.numberUp);
  // The later of two equal options wins; "600dpi" and "600" are one value.
  EXPECT_EQ(printhost::ResolveOptions({{"copies", "2"}, {"copies", "5"}}, model).copies, 5);
  EXPECT_EQ(printhost::ResolveOptions({{"resolution", "600dpi"}}, model).resolution, 600);
  EXPECT_EQ(printhost::ResolveOptions({{"sides", "two-sided-long-edge"}}, model).duplex, DMDUP_VERTICAL);
  // The three colour modes are 0 for auto, 1 for mono and 2 for color, so 0 is a choice in its own
  // right and must be kept apart from an option not given.
  EXPECT_EQ(printhost::ResolveOptions({{"color", "auto"}}, model).colorMode, 0);
  EXPECT_EQ(printhost::ResolveOptions({{"color", "color"}}, model).colorMode, 2);
}

TEST(HostOptionTable, ValuesTheModelDoesNotOfferAreRefusedWithTheAllowedOnes) {
  // Not const, because the last checks take features away from this copy.
  ModelChoices model = SmallModel();
  struct Case {
    std::pair<std::string, std::string> option;
    const char* line;
  };
  // The first two cases pin the whole refusal, the rest just its list of choices. Copies fails in
  // three ways: above the maximum, negative, and with letters after the number.
  const Case cases[] = {
      {{"number-up", "5"}, "-o number-up=5: not a value of number-up (allowed: 1, 2, 4, 16)"},
      {{"copies", "1000"}, "-o copies=1000: not a value of copies (allowed: 1-999)"},
      {{"copies", "-1"}, "(allowed: 1-999)"},
      {{"copies", "2x"}, "(allowed: 1-999)"},
      {{"media", "B9"}, "(allowed: A4, Letter, A3, Legal)"},
      {{"resolution", "300dpi"}, "(allowed: 600dpi, 1200dpi)"},
      {{"collate", "yes"}, "(allowed: true, false)"},
      {{"poster", "5x5"}, "(allowed: none, 2x2, 3x3)"},
      {{"orientation", "sideways"}, "(allowed: portrait, landscape)"},
  };
  for (const Case& c : cases) {
    const auto [status, text] = Outcome([&] { printhost::ResolveOptions({c.option}, model); });
    EXPECT_EQ(status, printhost::kExitUsage) << c.line;
    EXPECT_THAT(text, testing::HasSubstr(c.line));
  }
  // A model without duplex or colour offers only one side and mono.
  model.duplex = false;
  // The lambdas below hold the model by reference and so see both changes.
  model.colorDevice = false;
  EXPECT_THAT(Outcome([&] {
                printhost::ResolveOptions({{"sides", "two-sided-long-edge"}}, model);
              }).second,
              testing::HasSubstr("(allowed: one-sided)"));
  EXPECT_THAT(Outcome([&] {
                printhost::ResolveOptions({{"color", "color"}}, model);
              }).second,
              testing::HasSubstr("(allowed: mono)"));
}

TEST(HostOptionTable, CustomMediaSizesAreReadAsLpWritesThemWithinTheModelsRange) {
  struct Case {
    const char* text;
    DWORD width, length;  // tenths of a millimetre; 0 when not a custom size
  };
  // Sizes are rounded to the nearest tenth of a millimetre. Four inches are 4 x 254 = 1016.
  // Without a unit the numbers are points, 72 to the inch: 100 x 254 / 72 = 352.8 gives 353, and
  // 150 gives 529. Refused are a missing side, four decimals, a negative or zero side, and a
  // number too large.
  const Case cases[] = {
      {"Custom.100x150mm", 1000, 1500}, {"custom.10x15CM", 1000, 1500}, {"Custom.4x6in", 1016, 1524},
      {"Custom.283.46x425.2", 1000, 1500} /* points, lp's unit */, {"Custom.210.5x297mm", 2105, 2970},
      {"Custom.100x150", 353, 529},     {"Custom.x150mm", 0, 0},        {"Custom.100x", 0, 0},
      {"Custom.1.2345x2mm", 0, 0},      {"Custom.-1x2mm", 0, 0},        {"Custom.100mm", 0, 0},
      {"Custom.0x150mm", 0, 0},         {"Custom.9999999x1mm", 0, 0},   {"A4", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto size = printhost::ParseCustomMedia(c.text);
    // A width of 0 in the table stands for "no size", so the two sides must agree. The assertion
    // ends the test on a mismatch, before the values are compared.
    ASSERT_EQ(size.has_value(), c.width != 0);
    if (size) {
      EXPECT_EQ(size->first, c.width);
      EXPECT_EQ(size->second, c.length);
    }
  }

  ModelChoices model = SmallModel();
  // Without a custom-size range the model takes none.
  EXPECT_THAT(Outcome([&] { printhost::ResolveOptions({{"media", "Custom.100x150mm"}}, model); }).second,
              testing::HasSubstr("(allowed: A4, Letter, A3, Legal)"));
  // The range is in tenths of a millimetre, like the parsed sizes: 846 is printed as 84.6mm.
  model.customMinWidth = 846;
  model.customMinLength = 1354;
  model.customMaxWidth = 2243;
  model.customMaxLength = 3640;
  const JobOptions job = printhost::ResolveOptions({{"media", "Custom.100x150mm"}}, model);
  ASSERT_TRUE(job.customSize.has_value());
  EXPECT_EQ(*job.customSize, std::make_pair(WORD{1000}, WORD{1500}));
  // A custom size and a paper code exclude each other here: the job carries the size and leaves
  // the code unset.
  EXPECT_FALSE(job.paperCode.has_value());
  // The limits are inclusive; a size beyond them names the range.
  EXPECT_TRUE(printhost::ResolveOptions({{"media", "Custom.84.6x364mm"}}, model).customSize.has_value());
  // The first three are one tenth beyond a single limit: 845 under the least width 846, 3641 over
  // the greatest length 3640, 2244 over the greatest width 2243. The last is too small both ways.
  for (const char* outside : {"Custom.84.5x150mm", "Custom.100x364.1mm", "Custom.224.4x150mm", "Custom.1x1mm"}) {
    const auto [status, text] = Outcome([&] { printhost::ResolveOptions({{"media", outside}}, model); });
    EXPECT_EQ(status, printhost::kExitUsage) << outside;
    EXPECT_THAT(text, testing::HasSubstr("takes custom sizes from 84.6x135.4mm to 224.3x364.0mm")) << outside;
  }
  // Text that starts like a custom size but cannot be read gets a hint on how to write one,
  // instead of the range.
  EXPECT_THAT(Outcome([&] { printhost::ResolveOptions({{"media", "Custom.wide"}}, model); }).second,
              testing::HasSubstr("a custom size is written Custom.WxHmm"));
  EXPECT_THAT(printhost::ListOptions(model),
              testing::HasSubstr("media: A4, Letter, A3, Legal, Custom.WxHmm from 84.6x135.4mm to 224.3x364.0mm"));
}

TEST(HostOptionTable, OptionsThatCannotBePrintedTogetherAreRefusedNamingBoth) {
  const ModelChoices model = SmallModel();
  struct Case {
    std::vector<std::pair<std::string, std::string>> options;
    const char* line;
  };
  // The message names the two options in an order of its own, whatever order they were given in:
  // the third case gives poster first but the line begins with booklet, and the fourth gives sides
  // first but begins with poster.
  const Case cases[] = {
      {{{"booklet", "true"}, {"number-up", "4"}}, "-o booklet=true and -o number-up=4 conflict: "},
      {{{"poster", "2x2"}, {"number-up", "2"}}, "-o poster=2x2 and -o number-up=2 conflict: "},
      {{{"poster", "3x3"}, {"booklet", "true"}}, "-o booklet=true and -o poster=3x3 conflict: "},
      {{{"sides", "two-sided-short-edge"}, {"poster", "3x3"}},
       "-o poster=3x3 and -o sides=two-sided-short-edge conflict: "},
  };
  for (const Case& c : cases) {
    const auto [status, text] = Outcome([&] { printhost::ResolveOptions(c.options, model); });
    EXPECT_EQ(status, printhost::kExitUsage) << c.line;
    // Stricter than a substring: the refusal must open with the two options. What follows
    // "conflict: " is left free, except that it must stay on one line.
    EXPECT_THAT(text, testing::StartsWith(c.line));
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  }
  // Turned off, they go with anything.
  EXPECT_EQ(Outcome([&] {
              // The values that switch a feature off count as absent in the conflict check, so
              // booklet=false and poster=none pass beside number-up=4 and two-sided printing.
              printhost::ResolveOptions(
                  {{"booklet", "false"}, {"poster", "none"}, {"number-up", "4"}, {"sides", "two-sided-long-edge"}}, model);
            }).first,
            0);
}

TEST(HostOptionTable, ListingShowsEveryOptionWithValuesAndDefault) {
  // The leading newline lets the first option match the same "\n" + name + ": " pattern as the
  // others, which ties each name to the start of a line.
  const std::string listing = "\n" + printhost::ListOptions(SmallModel());
  EXPECT_THAT(listing, testing::HasSubstr("copies: 1-999 (default 1)\n"));
  EXPECT_THAT(listing, testing::HasSubstr("media: A4, Letter, A3, Legal (default A4)\n"));
  EXPECT_THAT(listing, testing::HasSubstr("document-name: any text"));
  // Names come from OptionNames, so an option added there without a line in the listing fails this
  // loop.
  for (const std::string& name : printhost::OptionNames())
    EXPECT_THAT(listing, testing::HasSubstr("\n" + name + ": ")) << name;
}

}  // namespace
}  // namespace printhost_test
