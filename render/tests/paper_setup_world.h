// A device record over the real data manager, a compiled paper fixture (the
// default database with added papers and a custom-size granularity) and a
// spooler world with the built-in forms and the test's user forms.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "device_record.h"
#include "paper/paper_setup.h"
#include "paper_world.h"
#include "units.h"

namespace paper_setup_test {

namespace pt = platform::testing;

// A model value in 0.1 mm as master units.
inline LONG M(LONG tenths) { return UNIT_FromMicrons(tenths * 100); }

// An imageable area in 0.1 mm positions from the top-left corner.
struct AreaTenths {
  LONG left, top, right, bottom;
};

class PaperSetupWorld : public paper_test::PaperWorld {
 protected:
  DeviceRecord* pdev = nullptr;
  std::size_t heapAtStart = 0;

  void SetUp() override {
    PaperWorld::SetUp();
    pdev = static_cast<DeviceRecord*>(GlobalAlloc(GPTR, sizeof(DeviceRecord)));
    ASSERT_NE(pdev, nullptr);
  }

  void TearDown() override {
    if (pdev != nullptr) {
      PAPER_FreeRecords(pdev);
      GlobalFree(pdev);
    }
    pdev = nullptr;
    PaperWorld::TearDown();
  }

  // The fixture of granularity 1 or 8 and a printer with these user forms.
  void Fixture(int granularity, const std::vector<pt::SpoolerForm>& forms = {}) {
    const std::u16string path = granularity == 8 ? u"F:\\g8\\ZQM5530P.DDD" : u"F:\\g1\\ZQM5530P.DDD";
    Open(path.c_str());
    World(forms, driver_env::W(path.c_str()));
  }

  // Copies the test's settings into the record and binds the world to it.
  void Bind(DWORD paperListMode = 0) {
    static_assert(PDEV_SETTINGS_BUFFER_SIZE <= DMA_SETTINGS_BUFFER_SIZE);
    std::memcpy(pdev->settings, settings.data(), PDEV_SETTINGS_BUFFER_SIZE);
    pdev->printerSettings = printer.data();
    pdev->printer = hPrinter;
    pdev->modelContext = context;
    pdev->paperListMode = paperListMode;
  }

  // PAPER_Setup with the heap's block count taken first. The database makes
  // its reusable string buffers on first use, so one set-up runs before.
  INT SetUpPapers(DWORD paperListMode = 0) {
    Bind(paperListMode);
    PAPER_Setup(pdev);
    PAPER_FreeRecords(pdev);
    heapAtStart = pt::LiveHeapBlockCount();
    return PAPER_Setup(pdev);
  }

  // Frees the papers' records: the heap is back where the set-up found it.
  void ExpectNothingLeaked() {
    PAPER_FreeRecords(pdev);
    EXPECT_EQ(pt::LiveHeapBlockCount(), heapAtStart);
  }
};

inline void ExpectArea(const PaperRecord& paper, AreaTenths area) {
  EXPECT_EQ(paper.left, M(area.left));
  EXPECT_EQ(paper.top, M(area.top));
  EXPECT_EQ(paper.right, M(area.right));
  EXPECT_EQ(paper.bottom, M(area.bottom));
}

inline driver_env::WText NameOf(const PaperRecord& paper) { return driver_env::WText(paper.name); }

}  // namespace paper_setup_test
