// The page counter against streams cut into pieces of every size: whole
// operators only, embedded data that holds the page operators' tags and the
// escape byte, the end of the stream, and data that is not PCL XL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_counter.h"
#include "sim_job.h"

namespace {

using printer_sim::PageCounter;
using Pages = std::vector<PageCounter::Page>;
constexpr auto B = PageCounter::Page::kBegins;
constexpr auto E = PageCounter::Page::kEnds;

// ReadImage (no attributes the counter needs) with 4-byte-length data that
// is full of BeginPage and EndPage tags and escape bytes.
std::string PcDataOperator() {
  const std::string data =
      std::string(300, '\x43') + std::string(300, '\x44') + "\x1B%-12345X" + std::string(50, '\x44');
  const auto n = static_cast<std::uint32_t>(data.size());
  std::string op = "\xB1\xFA";
  for (int i = 0; i < 4; ++i) op.push_back(static_cast<char>(n >> (8 * i)));
  return op + data;
}

// The events of `stream` handed over in pieces of `piece` bytes.
Pages PcCount(const std::string& stream, std::size_t piece, PageCounter* counter) {
  counter->Begin();
  Pages all;
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    const Pages some = counter->Take(stream.data() + at, std::min(piece, stream.size() - at));
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

TEST(PageCounter, ThePagesAreTheSameHoweverTheStreamIsCut) {
  std::string stream = simtest::SimSessionStart();
  // Page 1 and 3 carry data; page 2 is bare.
  stream += simtest::SimUbyte(0, 40) + simtest::SimUbyte(1, 38) + simtest::SimUbyte(2, 37) + "\x43" +
            PcDataOperator() + "\x44";
  stream += simtest::SimPage(0);
  stream += simtest::SimUbyte(0, 40) + simtest::SimUbyte(1, 38) + simtest::SimUbyte(2, 37) + "\x43" +
            PcDataOperator() + PcDataOperator() + "\x44";
  stream += "\x49\x42" + simtest::kUel + "@PJL EOJ\r\n";
  // After the universal exit nothing counts, not even a page operator.
  stream += simtest::SimPage(1);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                  std::size_t{64}, std::size_t{4096}, stream.size()}) {
    SCOPED_TRACE(piece);
    PageCounter counter;
    EXPECT_EQ(PcCount(stream, piece, &counter), (Pages{B, E, B, E, B, E}));
    EXPECT_FALSE(counter.Lost());
  }
}

TEST(PageCounter, DataItCannotFollowCountsNoPages) {
  struct Case {
    const char* what;
    std::string stream;
  } cases[] = {
      {"no stream header", "%!PS-Adobe-3.0\n" + simtest::SimPage(1)},
      {"a malformed stream", simtest::SimSessionStart() + "\x01\x02\x03" + simtest::SimPage(1)},
      {"a header line that never ends", std::string(300, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageCounter counter;
    EXPECT_EQ(PcCount(c.stream, 5, &counter), Pages{});
    EXPECT_TRUE(counter.Lost());
  }
  // Begin() starts over: the next stream counts again.
  PageCounter counter;
  PcCount("%!PS\n", 5, &counter);
  EXPECT_EQ(
      PcCount(simtest::SimSessionStart() + simtest::SimPage(2) + "\x49\x42" + simtest::kUel, 9, &counter),
      (Pages{B, E}));
}

}  // namespace
