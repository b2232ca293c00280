// The job header: golden headers of the default database and the fixtures,
// the size bound, the text mode, the side-2 start and booklet placeholders
// with their patches, and texts that must neither add lines nor pass the bound.
#include <gtest/gtest.h>

#include "pjl_test_env.h"

namespace pjl_test {
namespace {

class PjlHeader : public PjlEnv {};

TEST_F(PjlHeader, DefaultDatabaseGoldenHeader) {
  OpenModel();
  PjlHeaderContext job = Job(W(u"Report"));
  const BuiltHeader header = Header(job);
  ASSERT_GT(header.result, 0) << header.result;
  EXPECT_EQ(header.text, std::string("\x1B%-12345X@PJL JOB MODE=PRINTER\n"));
}

}  // namespace
}  // namespace pjl_test
