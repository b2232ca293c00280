// Opening a model context from a printer: the data file of the printer's
// driver names the database.
#include <windows.h>
#include <winspool.h>

#include "../../tests/one_printer.h"
#include "ddd_test_support.h"
#include "model_queries.h"

using namespace ddd_test;

namespace {

// The spooler's world is state shared by the whole process, so each test here builds its own
// printer and TearDown clears it for the next one.
class DddModelContext : public DddTest {
 protected:
  // The spooler is reset first, while the state that DddTest set up is still in place; the base
  // teardown comes last.
  void TearDown() override {
    pt::ResetSpooler();
    DddTest::TearDown();
  }
  static HANDLE OpenPrinterWithDataFile(const WCHAR* dataFile) {
    return kest_test::OpenOnePrinter(TEXT("Query"), dataFile);
  }
};

TEST_F(DddModelContext, OpensTheDatabaseOfThePrintersDriver) {
  HANDLE printer = OpenPrinterWithDataFile(TEXT("F:\\queries\\QPLAIN.DDD"));
  ASSERT_NE(printer, nullptr);
  LPWSTR path = DDD_GetDataFilePath(printer);
  EXPECT_EQ(TextOf(path), W(u"F:\\queries\\QPLAIN.DDD"));
  DDD_FreeMemory(path);
  ModelContext* context = DDD_OpenModelContext(printer);
  ASSERT_NE(context, nullptr);
  WORD status = 99;
  LPWSTR model = DDD_GetModelName(context, &status);
  EXPECT_EQ(TextOf(model), W(u"Query Printer"));
  DDD_FreeMemory(model);
  // A context opened from a printer starts without overrides or policies; a caller that wants
  // policies has to load them into it.
  EXPECT_EQ(context->overrides, nullptr);
  EXPECT_EQ(context->policies, nullptr);
  DDD_CloseModelContext(context);
  ClosePrinter(printer);
  // The block count matches only once both strings, the context and the printer handle have been
  // given back.
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocksAtStart);
}

TEST_F(DddModelContext, NoPrinterNoDataFileOrNoDatabase) {
  EXPECT_EQ(DDD_OpenModelContext(nullptr), nullptr);
  EXPECT_EQ(DDD_GetDataFilePath(nullptr), nullptr);
  struct Case {
    const WCHAR* dataFile;
    const char* why;
  };
  const Case cases[] = {
      {TEXT(""), "no data file"},
      {TEXT("F:\\queries\\QPLAIN.DDX"), "not a database extension"},
      {TEXT("F:\\queries\\MISSING.DDD"), "no such file"},
  };
  for (const Case& c : cases) {
    HANDLE printer = OpenPrinterWithDataFile(c.dataFile);
    // The printer itself has to open, so the null context below comes from the data file and not
    // from a missing printer.
    ASSERT_NE(printer, nullptr) << c.why;
    EXPECT_EQ(DDD_OpenModelContext(printer), nullptr) << c.why;
    ClosePrinter(printer);
  }
  // A handle the spooler does not know.
  HANDLE printer = OpenPrinterWithDataFile(TEXT("F:\\queries\\QPLAIN.DDD"));
  ClosePrinter(printer);
  // The data file is the good one from the first test, so only the closed handle can make this
  // open fail.
  EXPECT_EQ(DDD_OpenModelContext(printer), nullptr);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocksAtStart);
}

}  // namespace
