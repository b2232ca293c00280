// Whole jobs through the engine player: the framing of a job around its
// pages, as the printer receives it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "job_world.h"

namespace kestgr_test {
namespace {

using JobTest = JobWorld;

std::string ReadGolden(const char* name) {
  std::ifstream file(std::string(KEST_JOB_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST_F(JobTest, OnePageJobIsFramedAsThePrinterExpects) {
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestgr.dll")) << player.Error();
  ASSERT_TRUE(player.EnableDevice(kPrinterName, MonoPage())) << player.Error();
  ASSERT_TRUE(player.StartDoc(u"Report")) << player.Error();
  ASSERT_TRUE(player.StartPage()) << player.Error();
  ASSERT_TRUE(player.SendPage()) << player.Error();
  ASSERT_TRUE(player.EndDoc()) << player.Error();
  const std::vector<BYTE> bytes = JobBytes();
  const pclxl::Job job = Decode(bytes);
  ASSERT_TRUE(job.ok) << job.error;
  const std::string listing = pclxl::FormatJob(job);
  EXPECT_EQ(listing, ReadGolden("one_page_job.txt")) << listing;
  ExpectValidJob(bytes);
  EXPECT_EQ(Comments(job), (std::vector<std::string>{"\"[2024,01/03,09:05:07][Report][LPT1:]\"", "ZQPC=01",
                                                      "\"[0ms]StartPage\"", "ZQSR=00", "\"[0ms]EndPage of Logical\"",
                                                      "\"[0ms]EndPage of Physical\"", "\"[0ms]EndJob\""}));
  // The job ends with the universal exit and the end-of-job line, nothing after them.
  const std::string tail = "\x1b%-12345X@EOJO\n";
  ASSERT_GE(bytes.size(), tail.size());
  EXPECT_EQ(std::string(bytes.end() - static_cast<std::ptrdiff_t>(tail.size()), bytes.end()), tail);
}

}  // namespace
}  // namespace kestgr_test
