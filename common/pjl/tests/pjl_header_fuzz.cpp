// Builds job headers from fuzzed settings, document names and command records
// built in memory: every call answers a byte count within its room or a
// negative code, and nothing is written past the room (guard bytes, ASan).
//
// Input: a byte choosing the fixture, then setting writes (u16 index into the
// identifiers below, u32 value or a short text), a document name, and command
// records with their conditions, each part ended by the input running out.
#include <windows.h>

#include <platform/testing.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "dm_client.h"
#include "fake_jcl.h"
#include "fax_list_builder.h"
#include "item_table.h"
#include "model_db/model_queries.h"
#include "module_paths.h"
#include "pjl/pjl_commands.h"
#include "pjl/pjl_header.h"
#include "settings_ids.h"
#include "value_access.h"

namespace {

namespace pt = platform::testing;
using WText = std::basic_string<WCHAR>;

// Buffers are filled with this byte before a call and made longer than the room by the guard
// length. It is not zero, so a terminator written one byte too far shows up.
constexpr char kGuardByte = '\x5A';
constexpr size_t kGuardLength = 32;

// Settings the header and its records read.
constexpr WORD kSettings[] = {12,   13,   16,   18,   265,  295,  296,  321,  329,  334,  335,  336,  380,
                              388,  404,  405,  406,  407,  408,  409,  410,  411,  412,  413,  435,  438,
                              446,  451,  452,  465,  1321, 1328, 1333, 1799, 1800, 1801, 1802, 1803, 1806,
                              1831, 1834, 1835, 1859, 1860, 1865, 4099, 4123, 4125, 5121, 5127, 5150, 5163,
                              5164, 5165, 5174, 5178, 5183, 5203, 8193, 8201, 8205, 0x8010, 0x9026, 3000};

// Decodes the fuzzed bytes front to back. Past the end each read gives zero instead of failing, so
// callers need no checks, but a loop must be bounded by a count or by More.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return pos_ < size_; }
  BYTE Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  WORD Word() { return static_cast<WORD>(Byte() | (Byte() << 8)); }
  DWORD Dword() { return Word() | (static_cast<DWORD>(Word()) << 16); }
  WText Text(size_t maximum) {
    // The length is the byte modulo maximum + 1, so it runs from 0 to maximum: with a maximum of
    // 40, a byte of 41 gives an empty text.
    const size_t length = Byte() % (maximum + 1);
    WText text;
    for (size_t i = 0; i < length; ++i) {
      const BYTE b = Byte();
      // Bytes from 0xF0 up become 0x30F0 to 0x30FF, which take three bytes each in UTF-8, so the
      // converted text can be longer than its character count. Other bytes, zero and control
      // characters included, keep their value.
      text.push_back(b >= 0xF0 ? static_cast<WCHAR>(0x3000 + b) : static_cast<WCHAR>(b));
    }
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// State built once and shared by all inputs. The same index selects a model context and the
// default settings built from it, so the two must be used as a pair.
struct World {
  ModelContext* contexts[2] = {};
  std::vector<BYTE> defaults[2];
  std::vector<BYTE> printer = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  testsupport::FakeJobControlLibrary* jcl = nullptr;
};

template <typename F>
FARPROC AsFuzzProc(F* f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(f));
}

World& Setup() {
  // The static initializer runs on the first input only. Its order matters: the fake modules are
  // registered before the driver is loaded, and the data manager is loaded before the default
  // settings are built.
  static World world = [] {
    World w;
    pt::MapDrive('F', KEST_PJL_FIXTURES);
    pt::SetDriverDirectory(TEXT("C:\\Drivers\\"));
    // The data manager is linked in: a stand-in module hands out its entries.
    pt::FakeModule dataManager;
    dataManager.exports["dma_GetValue"] = AsFuzzProc(&dma_GetValue);
    dataManager.exports["dma_SetValue"] = AsFuzzProc(&dma_SetValue);
    pt::RegisterFakeModule(u"kestdm.dll", dataManager);
    pt::FakeModule driver;
    driver.strings[DMAC_IDS_DATA_MANAGER] = u"kestdm.dll";
    pt::RegisterFakeModule(u"kestfuzzdrv.dll", driver);
    HMODULE module = LoadLibraryW(TEXT("kestfuzzdrv.dll"));
    UTIL_InitModulePaths(module, nullptr);
    // A failed setup aborts at once, since later inputs would otherwise run without a data
    // manager.
    if (!DMAC_LoadDataManager(module)) std::abort();
    const WCHAR* paths[2] = {TEXT("F:\\PJLFULL.DDD"), TEXT("F:\\PJLFAX.DDD")};
    for (int i = 0; i < 2; ++i) {
      w.contexts[i] = DDD_OpenModelContextFromPath(paths[i]);
      if (w.contexts[i] == nullptr) std::abort();
      w.defaults[i].assign(DMA_SETTINGS_BUFFER_SIZE, 0);
      ITEM_BuildDefaults(w.contexts[i], w.defaults[i].data(), w.printer.data(), TEXT("Fuzz Printer"));
    }
    w.jcl = new testsupport::FakeJobControlLibrary();
    return w;
  }();
  return world;
}

void WriteSetting(Input& in, BYTE* settings, BYTE* printer) {
  const WORD id = kSettings[in.Word() % (sizeof(kSettings) / sizeof(kSettings[0]))];
  WORD type = 0;
  INT size = 0;
  ULONG_PTR current = 0;
  // Reading first yields the type and size needed for the write. If the read fails, nothing is
  // written and no value bytes are taken from the input.
  if (DMAC_GetValue(id, settings, printer, &type, &size, &current) != DMA_OK) return;
  if (type == DMA_TYPE_TEXT) {
    const WText text = in.Text(40);
    LPCWSTR pointer = text.c_str();
    // A text is passed as the address of its pointer, and its size counts bytes with the
    // terminator: 3 characters give (3 + 1) * 2 = 8.
    DMAC_SetValue(id, settings, printer, type, static_cast<INT>((text.size() + 1) * sizeof(WCHAR)), &pointer);
  } else {
    const DWORD value = in.Dword();
    DMAC_SetValue(id, settings, printer, type, size, &value);
  }
}

// Checks one writer's answer against its room and the guard behind it.
void CheckWrite(INT result, const std::vector<char>& buffer, size_t room) {
  // The terminator needs a byte too, so a room of 10 allows a result of 9 at most. Negative codes
  // pass here, but the guard is still checked for them.
  if (result >= static_cast<INT>(room)) std::abort();
  if (result > 0 && buffer[static_cast<size_t>(result)] != 0) std::abort();
  for (size_t i = room; i < buffer.size(); ++i)
    if (buffer[i] != kGuardByte) std::abort();
}

// In-memory command records with their conditions, run through the filter,
// the condition walk and the record writer.
void FuzzRecords(Input& in, ModelContext* context, PjlHeaderContext* job) {
  // Records and cells keep raw pointers into these containers. A deque leaves its elements in
  // place when it grows at the end, whereas a vector would move short strings, whose characters
  // lie inside the string object.
  std::deque<WText> texts;
  std::deque<std::vector<BYTE>> values;
  std::deque<std::vector<DddCell>> cells;
  PjlRecordFilter filter = {};
  filter.dwMode = in.Byte() & 1;
  PjlBuildContext build = {};
  build.pJob = job;
  build.pMain = context->main;
  build.pCompanion = context->companion;
  // The first capability word and the mask given to the filter hold the same value; the second
  // word varies on its own.
  build.adwCapabilityWords[0] = build.dwCapabilities = in.Dword();
  build.adwCapabilityWords[1] = in.Dword();
  for (int r = 0; r < 8 && in.More(); ++r) {
    DddCommandRecord record = {};
    record.head.wType = DDD_REC_COMMAND;
    record.head.pDatabase = context->main;
    // Bits 1 and 2 decide whether the command and value texts are attached or stay null, and bit 4
    // whether a setting is named. Both texts are read from the input in any case.
    const BYTE shape = in.Byte();
    texts.push_back(in.Text(24));
    if (shape & 1) record.pszCommand = texts.back().data();
    texts.push_back(in.Text(24));
    if (shape & 2) record.pszValueText = texts.back().data();
    record.wValue = (shape & 4) ? kSettings[in.Word() % (sizeof(kSettings) / sizeof(kSettings[0]))] : 0;
    record.wExtra = in.Byte();
    cells.emplace_back();
    const int count = in.Byte() % 5;
    for (int c = 0; c < count; ++c) {
      DddCell cell = {};
      cell.head.wKind = DDD_CELL_CONDITION;
      cell.head.pDatabase = context->main;
      cell.bByte = in.Byte() % 15;
      cell.wSecond = kSettings[in.Word() % (sizeof(kSettings) / sizeof(kSettings[0]))];
      cell.bTrail = in.Byte() % 8;
      cell.value.wType = in.Byte() % 12;
      const WORD length = in.Byte() % 9;
      values.emplace_back(length);
      for (BYTE& b : values.back()) b = in.Byte();
      cell.value.wLength = length;
      cell.value.u.pValue = values.back().data();
      // A length of 0 marks the condition as having no value; its pointer may then be null.
      cell.fHasValue = length == 0 ? 0 : 1;
      cells.back().push_back(cell);
    }
    record.conditions.wKind = DDD_CELL_CONDITION;
    record.conditions.wCount = static_cast<WORD>(cells.back().size());
    // Taken only after the last cell is added, because the vector may move its cells while it
    // grows.
    record.conditions.pCells = cells.back().empty() ? nullptr : cells.back().data();

    // Only a record that passes the filter and whose conditions evaluate to exactly 1 is written.
    if (PJL_IsRecordFiltered(&record.head, job, &filter, build.dwCapabilities)) continue;
    if (PJL_EvaluateConditions(&record.head, job) != 1) continue;
    // Rooms run from 1 to 256 bytes, so many records meet a room too small for them.
    const size_t room = in.Byte() + 1;
    std::vector<char> out(room + kGuardLength, kGuardByte);
    const INT written = PJL_WriteCommandRecord(context->main, context->companion, &record.head, job, &build,
                                               out.data(), static_cast<INT>(room));
    CheckWrite(written, out, room);
  }
  // The job-control library is loaded by the attributes only inside headers.
  if (build.hJobControl != nullptr) FreeLibrary(build.hJobControl);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& world = Setup();
  Input in(data, size);
  const int which = in.Byte() & 1;
  ModelContext* context = world.contexts[which];
  // Settings are copied for each input, so its writes do not change the shared defaults and a
  // finding can be repeated from that input alone.
  std::vector<BYTE> settings = world.defaults[which];
  std::vector<BYTE> printer = world.printer;
  const int writes = in.Byte() % 24;
  for (int i = 0; i < writes; ++i) WriteSetting(in, settings.data(), printer.data());
  const WText name = in.Text(200);
  const BYTE flags = in.Byte();
  // The text mode outlives a single call, so it is set on each run rather than inherited from the
  // previous input.
  if (flags & 1) {
    PJL_ResetTextMode();
  } else {
    PJL_SetUtf8Mode();
  }

  PjlHeaderContext job = {};
  job.pSettings = settings.data();
  job.pPrinterSettings = printer.data();
  job.pszDocumentName = (flags & 2) ? name.c_str() : nullptr;
  job.fAttributeLines = flags & 4;
  job.fOwnerText = (flags & 8) ? 1 : 0;
  // Twelve bytes are the 11 characters and the terminator. The line break inside tests an owner
  // text that could split a line.
  std::memcpy(job.szOwnerText, "fuzz\n owner", 12);
  job.wBookletValue = in.Word();
  job.wSide2Start = in.Word();
  const std::vector<BYTE> faxList = pjl_test::MakeFaxList(2);
  // The list has entries 0 and 1, while the indexes run from 0 to 2, so ranges past the end and
  // reversed ones (1 to 0) occur as well.
  FaxRecipientRange range = {static_cast<WORD>(in.Byte() % 3), static_cast<WORD>(in.Byte() % 3), faxList.data()};
  if (flags & 16) job.pFaxRange = &range;

  const INT bound = PJL_GetHeaderSize(context->main, context->companion);
  if (bound <= 0) std::abort();
  // The header writer is given no room, so it has to keep to the bound by itself; the buffer is
  // exactly that long plus the guard.
  std::vector<char> header(static_cast<size_t>(bound) + kGuardLength, kGuardByte);
  const INT written = PJL_WriteJobHeader(context->main, context->companion, &job, header.data());
  CheckWrite(written, header, static_cast<size_t>(bound));
  if (written > 0) {
    // Offsets must point inside the written text. An offset of 0 means that no placeholder was
    // written.
    if (job.dwBookletOffset >= static_cast<DWORD>(written) || job.dwSide2Offset >= static_cast<DWORD>(written))
      std::abort();
    PJL_PatchBookletCount(context->main, context->companion, in.Word(), job.dwBookletOffset, header.data(),
                          static_cast<DWORD>(written));
    PJL_PatchSide2Start(context->main, context->companion, in.Word(), job.dwSide2Offset, header.data(),
                        static_cast<DWORD>(written));
    // The patches replace text in place, so the terminator must still stand at the same position
    // and the guard must be untouched.
    CheckWrite(written, header, static_cast<size_t>(bound));
  }
  if (pt::ModuleUseCount(u"kestjcl.dll") != 0) std::abort();

  FuzzRecords(in, context, &job);
  return 0;
}
