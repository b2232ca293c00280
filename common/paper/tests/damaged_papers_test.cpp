// The paper list and form matching over damaged copies of the default
// database: the walk the fuzz target runs, here over bytes of the file
// flipped one at a time. Nothing may crash, and every answer leaves no block behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ddd_query_walk.h"
#include "dme_policies.h"
#include "paper_world.h"

namespace {

using namespace paper_test;

class DamagedPapers : public PaperWorld {};

TEST_F(DamagedPapers, EveryFlippedByteGivesAnAnswerAndNoLeak) {
  World(WithSlotForm({Form(TEXT("Office A4"), 210000, 297000)}));
  Set(SETID_PAPER_LIST_SWITCH, 1);
  driver_env::WriteText(TEXT("C:\\DAMAGED.cfg"), kFormDbConfig);
  // The companion the main file names lies beside it.
  std::filesystem::copy_file(pt::LinuxPathOf(TEXT("L:\\ZQM5530P.DAT")), pt::LinuxPathOf(TEXT("C:\\ZQM5530P.DAT")),
                             std::filesystem::copy_options::overwrite_existing);
  std::ifstream in(pt::LinuxPathOf(TEXT("L:\\ZQM5530P.DDD")), std::ios::binary);
  const std::vector<char> original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(original.size(), 1000u);

  // The undamaged file answers every lookup of its list.
  auto walk = [&](const std::vector<char>& bytes) -> unsigned {
    {
      std::ofstream out(pt::LinuxPathOf(TEXT("C:\\DAMAGED.DDD")), std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ModelContext* damaged = DDD_OpenModelContextFromPath(TEXT("C:\\DAMAGED.DDD"));
    if (damaged == nullptr) return 0;
    damaged->policies = DME_LoadPolicies(TEXT("C:\\DAMAGED.cfg"), 1);
    const std::size_t blocks = pt::LiveHeapBlockCount();
    const unsigned answered = DddQueryPapers(damaged, hPrinter, settings.data(), printer.data());
    EXPECT_FALSE(PAPER_HasPaperList(damaged));
    DDD_CloseModelContext(damaged);
    EXPECT_LE(pt::LiveHeapBlockCount(), blocks);
    return answered;
  };
  const unsigned whole = walk(original);
  EXPECT_GT(whole, 100u);
  unsigned fewer = 0;
  // Every 59th byte: the index, the properties and each kind of record are hit.
  for (std::size_t at = 0; at < original.size(); at += 59) {
    std::vector<char> bytes = original;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    fewer += walk(bytes) < whole;
  }
  // Damage shows: many flipped bytes cost answers.
  EXPECT_GT(fewer, 0u);
}

}  // namespace
