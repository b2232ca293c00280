// dma_GetValue and dma_SetValue of each build against the row walk of the
// identifier table: every 16-bit identifier read over cleared, sparse and
// random blocks, and every setting of the table written with its own, a wrong
// and a random type and a spread of sizes, on twin blocks that must stay equal.
#include <random>
#include <sstream>

#include "dma_builds.h"
#include "value_access_reference.h"

namespace dma_test {
namespace {

using Answer = ReferenceAccess::Answer;

class ValueAccessAgainstRowWalk : public DmaBuildTest {
 protected:
  // Reads through the build's export, starting from the caller's words as given.
  Answer ReadThroughExport(WORD id, BYTE* pSettings, BYTE* pPrinter, Answer start) {
    Answer a = start;
    BYTE area[8];
    LE_WriteBytes(area, start.area, 8);
    BYTE size[4];
    LE_WriteDword(size, start.size);
    a.result = fn.getValue(id, pSettings, pPrinter, &a.type, size, area, &a.block);
    a.area = LE_ReadQword(area);
    a.size = LE_ReadDword(size);
    return a;
  }

  static std::string Describe(const Answer& a) {
    std::ostringstream out;
    out << "result " << a.result << " type " << a.type << " size " << a.size << " area 0x" << std::hex << a.area
        << std::dec << " block " << a.block;
    return out.str();
  }

  // Several fills: cleared, mostly zero (texts end early), uniform random.
  static void Fill(std::vector<BYTE>& block, int kind, std::mt19937& random) {
    for (BYTE& b : block) {
      if (kind == 0) b = 0;
      if (kind == 1) b = (random() % 3 == 0) ? static_cast<BYTE>(random()) : 0;
      if (kind == 2) b = static_cast<BYTE>(random());
    }
  }

  // Counts a mismatch; reports the first few.
  void Mismatch(const std::string& what) {
    if (++mismatches_ <= 10) ADD_FAILURE() << B().name << ": " << what;
  }

  int mismatches_ = 0;
};

TEST_P(ValueAccessAgainstRowWalk, EveryIdentifierReadsAlike) {
  const ReferenceAccess reference(B());
  std::mt19937 random(0x51075);
  const DWORD escapement = B().ansi ? 380 : 596;
  const DWORD orientation = B().ansi ? 382 : 600;
  for (int fill = 0; fill < 4; ++fill) {
    Fill(settings, fill % 3, random);
    Fill(printer, fill % 3, random);
    // The last round reads the watermark angle while both halves agree.
    // (The two fields lie side by side: two bytes each in the ANSI build, four in the others.)
    if (fill == 3) std::memcpy(settings.data() + orientation, settings.data() + escapement, orientation - escapement);
    for (unsigned id = 0; id <= 0xFFFF; ++id) {
      for (int blocks = 0; blocks < 3; ++blocks) {
        BYTE* pSettings = blocks == 1 ? nullptr : settings.data();
        BYTE* pPrinter = blocks == 2 ? nullptr : printer.data();
        const Answer start{0xBEEF, 0xBEEF, 0xEEEEEEEEu, (ULONGLONG{random()} << 32) | random(), 0xBEEF};
        const Answer expected = reference.Get(static_cast<WORD>(id), pSettings, pPrinter, start);
        const Answer got = ReadThroughExport(static_cast<WORD>(id), pSettings, pPrinter, start);
        if (got.result != expected.result || got.type != expected.type || got.size != expected.size ||
            got.area != expected.area || got.block != expected.block) {
          Mismatch("read " + std::to_string(id) + " fill " + std::to_string(fill) + " blocks " +
                   std::to_string(blocks) + ": " + Describe(got) + ", expected " + Describe(expected));
        }
      }
    }
  }
  EXPECT_EQ(mismatches_, 0);
}

TEST_P(ValueAccessAgainstRowWalk, EveryWriteChangesTheSameBytes) {
  const ReferenceAccess reference(B());
  std::mt19937 random(0xC0FFEE);
  Fill(settings, 1, random);
  Fill(printer, 1, random);
  std::vector<BYTE> twinSettings = settings;
  std::vector<BYTE> twinPrinter = printer;

  // Text sources: letters with a terminator somewhere in the first 600 bytes;
  // a font record of random bytes.
  std::vector<BYTE> text(1200);
  for (BYTE& b : text) b = static_cast<BYTE>('a' + random() % 26);
  std::vector<BYTE> font(DMA_FONT_RECORD_SIZE);
  for (BYTE& b : font) b = static_cast<BYTE>(random());

  std::vector<WORD> ids = {0, 26, 289, 471, 1377, 8213, 0xFFFF};
  for (const DmaIdRange* range = B().table; range->pEntries != nullptr; ++range) {
    for (const DmaIdEntry* row = range->pEntries; row->wId != 0; ++row) ids.push_back(row->wId);
  }

  for (const WORD id : ids) {
    const DmaIdEntry& row = Row(id);
    const WORD types[] = {row.wType, row.wReportedType, static_cast<WORD>(random() % 12)};
    for (const WORD type : types) {
      const INT width = static_cast<INT>(reference.TypeWidth(type));
      const INT capacity = static_cast<INT>(row.dwCapacity);
      const INT sizes[] = {0, 1, 2, 4, 8, width, capacity, capacity + 1, static_cast<INT>(random() % 130)};
      for (const INT size : sizes) {
        if (id == SETID_STAPLE || id == SETID_PUNCH) {
          // Orientation and edge values that have position codes, and some that do not.
          const BYTE orientationValue[2] = {static_cast<BYTE>(1 + random() % 3), 0};
          const BYTE edgeValue[1] = {static_cast<BYTE>(random() % 4)};
          reference.Set(SETID_ORIENTATION, settings.data(), printer.data(), DMA_TYPE_SHORT, 2, orientationValue);
          reference.Set(SETID_FINISH_EDGE, settings.data(), printer.data(), DMA_TYPE_BYTE, 1, edgeValue);
          twinSettings = settings;
          twinPrinter = printer;
        }
        BYTE value[8];
        if (type == DMA_TYPE_TEXT || type == DMA_TYPE_FONT) {
          // Text sources end at a random place; one in eight is a null pointer.
          const size_t end = 600 + random() % 598;
          text[end] = 0;
          text[end + 1] = 0;
          const BYTE* source = random() % 8 == 0 ? nullptr
                               : type == DMA_TYPE_FONT ? font.data()
                                                       : text.data() + 600 - random() % 600;
          std::memcpy(value, &source, sizeof(source));
        } else {
          LE_WriteBytes(value, (ULONGLONG{random()} << 32) | random(), 8);
          if (random() % 3 == 0) value[0] = static_cast<BYTE>(random() % 12);
        }
        const WORD got = fn.setValue(id, settings.data(), printer.data(), type, size, value);
        const WORD expected = reference.Set(id, twinSettings.data(), twinPrinter.data(), type, size, value);
        const std::string call = "write " + std::to_string(id) + " type " + std::to_string(type) + " size " +
                                 std::to_string(size);
        if (got != expected) Mismatch(call + ": " + std::to_string(got) + ", expected " + std::to_string(expected));
        if (settings != twinSettings || printer != twinPrinter) {
          Mismatch(call + ": the blocks differ");
          twinSettings = settings;
          twinPrinter = printer;
        }
      }
    }
    // Without a value, or without the block the setting lives in.
    // A text or font record is given by address: one with a terminator at once.
    BYTE value[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    static const BYTE kEmpty[DMA_FONT_RECORD_SIZE] = {};
    if (row.wType == DMA_TYPE_TEXT || row.wType == DMA_TYPE_FONT) {
      const BYTE* source = kEmpty;
      std::memcpy(value, &source, sizeof(source));
    }
    const INT width = static_cast<INT>(reference.TypeWidth(row.wType));
    if (fn.setValue(id, settings.data(), printer.data(), row.wType, width, nullptr) !=
        reference.Set(id, twinSettings.data(), twinPrinter.data(), row.wType, width, nullptr)) {
      Mismatch("write " + std::to_string(id) + " without a value");
    }
    if (fn.setValue(id, nullptr, printer.data(), row.wType, width, value) !=
            reference.Set(id, nullptr, twinPrinter.data(), row.wType, width, value) ||
        fn.setValue(id, settings.data(), nullptr, row.wType, width, value) !=
            reference.Set(id, twinSettings.data(), nullptr, row.wType, width, value)) {
      Mismatch("write " + std::to_string(id) + " with a block missing");
    }
    if (settings != twinSettings || printer != twinPrinter) {
      Mismatch("write " + std::to_string(id) + " with a block missing: the blocks differ");
      twinSettings = settings;
      twinPrinter = printer;
    }
  }
  EXPECT_EQ(mismatches_, 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, ValueAccessAgainstRowWalk, ::testing::ValuesIn(kBuilds), BuildName);

}  // namespace
}  // namespace dma_test
