// The stored extension block in its three places: exchange file, printer data
// and the per-user store.
#include <cstring>

#include "fax_list_fixture.h"
#include "item_table.h"
#include "store_env.h"
#include "stores/chunked_data.h"
#include "stores/settings_blocks.h"
#include "stores/user_store.h"

namespace {

using namespace store_env;

// Saves the extension block with its optional fax list and TMBINFO data, then loads it back and
// compares bytes, for an exchange file, printer data and the per-user store. DeviceRecord and
// TmbRecord build stored bytes by hand, PutFile and PlantDevice put them in place past the save
// routine, and Load reads them and checks what a failed load leaves behind. A file holds device
// record, TMBINFO record and fax list in that order, while the stores keep the list behind the
// block in "N_Dev". Failing calls are injected to show what remains after a broken save.
constexpr DWORD kBlock = PRND_EXTENSION_BLOCK_SIZE;

// Stored bytes of a device record: header with a version and length, then
// the block's first `length` bytes (or `body` bytes when given).
std::vector<BYTE> DeviceRecord(DWORD version, DWORD length, const std::vector<BYTE>& block) {
  std::vector<BYTE> bytes(PRND_DEVICE_HEADER_SIZE);
  PRND_WriteDeviceHeader(bytes.data());
  // The header writer fills in its own version and length; both are replaced here, as
  // little-endian DWORDs at offsets 16 and 20.
  for (int i = 0; i < 4; ++i) {
    bytes[16 + i] = static_cast<BYTE>(version >> (8 * i));
    bytes[20 + i] = static_cast<BYTE>(length >> (8 * i));
  }
  // The copy stops at the end of the block, so a record claiming 4000 bytes carries only 3888
  // until the test pads it.
  bytes.insert(bytes.end(), block.begin(), block.begin() + std::min<size_t>(length, block.size()));
  return bytes;
}

std::vector<BYTE> TmbRecord(const std::vector<BYTE>& data) {
  std::vector<BYTE> bytes(PRND_TMB_HEADER_SIZE);
  // The header stores the length of the data, so it is written before the data is appended.
  PRND_WriteTmbHeader(bytes.data(), static_cast<DWORD>(data.size()));
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

class SettingsBlocks : public StoreEnv {
 protected:
  std::vector<BYTE> block = Pattern(kBlock, 1);

  WText Path(const char* name) { return WText(W(u"C:\\")) + WText(name, name + strlen(name)); }

  // Replaces whatever the file held. With no bytes it leaves an empty file, which is what a save
  // needs to find before its first write.
  void PutFile(const WText& path, const std::vector<BYTE>& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    if (!bytes.empty()) {
      ASSERT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    }
    CloseHandle(h);
  }

  // No value means that the file cannot be opened, which is different from an empty file.
  std::optional<std::vector<BYTE>> FileBytes(const WText& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<BYTE> bytes(GetFileSize(h, nullptr));
    DWORD read = 0;
    if (!bytes.empty()) {
      EXPECT_TRUE(ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr));
    }
    CloseHandle(h);
    return bytes;
  }

  // Plants raw "N_Dev" bytes in a store.
  void PlantDevice(INT store, const std::vector<BYTE>& bytes) {
    const DWORD size = static_cast<DWORD>(bytes.size());
    if (store == PRND_STORE_PRINTER_DATA) {
      ASSERT_TRUE(PRND_WriteChunkedData(printer, bytes.data(), size, W(u"N_Dev"), W(u"N_DevSize")));
    } else {
      ASSERT_TRUE(USTORE_WriteSizedValue(printer, context, W(u"N_Dev"), bytes.data(), size));
    }
  }

  // Loads from a file path or a store; on FALSE checks that nothing came out.
  BOOL Load(const WText* path, INT store, bool wantList, std::vector<BYTE>* out, std::vector<BYTE>* list = nullptr,
            std::vector<BYTE>* tmb = nullptr) {
    // The pointers start as 1 and the length as 77, so the checks below prove that a failed load
    // resets them and does not merely leave them alone.
    BYTE* faxList = reinterpret_cast<BYTE*>(1);
    BYTE* tmbData = reinterpret_cast<BYTE*>(1);
    DWORD tmbLength = 77;
    out->assign(kBlock, 0xEE);
    const BOOL ok = PRND_LoadSettingsBlocks(printer, context, path ? path->c_str() : nullptr, store,
                                            wantList ? &faxList : nullptr, out->data(), tmb ? &tmbData : nullptr,
                                            tmb ? &tmbLength : nullptr);
    // A failed load must hand out nulls and a zero length, so the caller has nothing to free.
    if (!ok) {
      if (wantList) {
        EXPECT_EQ(faxList, nullptr);
      }
      if (tmb) {
        EXPECT_EQ(tmbData, nullptr);
        EXPECT_EQ(tmbLength, 0u);
      }
      return ok;
    }
    // A load can succeed without a list, in which case the pointer is null.
    if (wantList && faxList != nullptr) {
      // A list carries no separate length; its size follows from the recipient count inside it.
      if (list) list->assign(faxList, faxList + FAXR_ListSize(FAXR_ListCount(faxList)));
      GlobalFree(faxList);
    } else if (list) {
      list->clear();
    }
    if (tmb) {
      tmb->assign(tmbData, tmbData + tmbLength);
      // Data and length go together: a null pointer exactly when the length is 0.
      EXPECT_EQ(tmbData == nullptr, tmbLength == 0);
      if (tmbData) GlobalFree(tmbData);
    }
    return ok;
  }

  // The defaults are obtained for a printer, so the fixture's printer has to be open.
  std::vector<BYTE> Defaults() {
    std::vector<BYTE> defaults(kBlock);
    EXPECT_TRUE(PRND_GetDefaultExtensionBlock(printer, defaults.data()));
    return defaults;
  }
};

TEST_F(SettingsBlocks, TheExchangeFileLayoutAndItsRoundTrip) {
  const WText path = Path("plain.tmp");
  // The save does not create files, so an empty one must be there first.
  PutFile(path, {});
  // With a path given, neither a printer nor a store code is needed.
  ASSERT_TRUE(PRND_SaveSettingsBlocks(nullptr, context, path.c_str(), 0, nullptr, 0, block.data(), nullptr, 0));
  auto bytes = FileBytes(path);
  ASSERT_TRUE(bytes);
  // 24 bytes of device header, 3888 of block and 20 of TMBINFO header; the last is written even
  // when there is no data.
  ASSERT_EQ(bytes->size(), 3932u);
  // Sixteen bytes of UTF-16 signature with its terminator, then version 0x5135, which is 20789,
  // and length 0x0F30, which is 3888.
  const BYTE header[24] = {'N', 0, 'D', 0, 'E', 0, 'V', 0, '0', 0, '0', 0, '1', 0, 0, 0,
                           0x35, 0x51, 0, 0, 0x30, 0x0F, 0, 0};
  EXPECT_EQ(memcmp(bytes->data(), header, 24), 0);
  EXPECT_EQ(memcmp(bytes->data() + 24, block.data(), kBlock), 0);
  // The same sixteen-byte signature form, followed by a length of 0.
  const BYTE tmb[20] = {'T', 0, 'M', 0, 'B', 0, 'I', 0, 'N', 0, 'F', 0, 'O', 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(bytes->data() + 3912, tmb, 20), 0);

  std::vector<BYTE> out, list, data;
  ASSERT_TRUE(Load(&path, 0, true, &out, &list, &data));
  std::vector<BYTE> expected = block;
  // The file keeps the block's own first two bytes, but loading puts the version 20789 there, low
  // byte first.
  expected[0] = 0x35;
  expected[1] = 0x51;
  EXPECT_EQ(out, expected);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(data.empty());

  // One recipient and TMBINFO data come back byte for byte.
  const auto fax = MakeFaxList(1);
  const auto tmbData = Pattern(100, 9);
  ASSERT_TRUE(PRND_SaveSettingsBlocks(nullptr, context, path.c_str(), 0, fax.data(), static_cast<WORD>(fax.size()),
                                      block.data(), tmbData.data(), 100));
  // The list with one recipient takes 2184 bytes and follows the 100 bytes of TMBINFO data.
  EXPECT_EQ(FileBytes(path)->size(), 3932u + 100 + 2184);
  ASSERT_TRUE(Load(&path, 0, true, &out, &list, &data));
  EXPECT_EQ(list, fax);
  EXPECT_EQ(data, tmbData);
  ASSERT_TRUE(PRND_SaveSettingsBlocks(nullptr, context, path.c_str(), 0, fax.data(), static_cast<WORD>(fax.size()),
                                      block.data(), nullptr, 0));
  // Now 100 bytes shorter than the file it replaced, so nothing of the longer one may remain at
  // the end.
  EXPECT_EQ(FileBytes(path)->size(), 3932u + 2184);
}

TEST_F(SettingsBlocks, PrinterDataAndTheUserStoreHoldTheSameRecords) {
  const auto fax = MakeFaxList(2);
  ASSERT_TRUE(PRND_SaveSettingsBlocks(printer, context, nullptr, PRND_STORE_PRINTER_DATA, nullptr, 0, block.data(),
                                      nullptr, 0));
  EXPECT_EQ(Data(u"N_DevSize"), (std::vector<BYTE>{0x48, 0x0F, 0, 0}));  // 3,912
  // Five chunks of 768 bytes are 3840, and the sixth holds the remaining 72 of the 3912.
  for (const char16_t* chunk : {u"N_Dev1", u"N_Dev2", u"N_Dev3", u"N_Dev4", u"N_Dev5"})
    EXPECT_EQ(Data(chunk)->size(), 768u);
  EXPECT_EQ(Data(u"N_Dev6")->size(), 72u);
  EXPECT_FALSE(Data(u"N_Dev7"));
  // The TMBINFO record is stored even without data, as its 20-byte header.
  EXPECT_EQ(Data(u"TMBInfoSize"), (std::vector<BYTE>{20, 0, 0, 0}));

  for (INT store : {PRND_STORE_PRINTER_DATA, PRND_STORE_USER}) {
    SCOPED_TRACE(store);
    const auto tmbData = Pattern(900, 5);
    ASSERT_TRUE(PRND_SaveSettingsBlocks(printer, context, nullptr, store, fax.data(), static_cast<WORD>(fax.size()),
                                        block.data(), tmbData.data(), 900));
    std::vector<BYTE> out, list, data;
    ASSERT_TRUE(Load(nullptr, store, true, &out, &list, &data));
    // The first two bytes are left out because loading replaces them with the version.
    EXPECT_EQ(memcmp(out.data() + 2, block.data() + 2, kBlock - 2), 0);
    EXPECT_EQ(list, fax);
    EXPECT_EQ(data, tmbData);
  }
  // An unknown store code is refused both ways.
  EXPECT_FALSE(PRND_SaveSettingsBlocks(printer, context, nullptr, 1, nullptr, 0, block.data(), nullptr, 0));
  std::vector<BYTE> out;
  // Only the codes for printer data and the user store are accepted; 1 and 4 lie on either side of
  // them.
  EXPECT_FALSE(Load(nullptr, 4, false, &out));
}

TEST_F(SettingsBlocks, TheUserStoreWritesTheSizeBeforeTheBlock) {
  // The second value written fails: the size is there, the block is not.
  pt::FailNthCall("RegSetValueExW", 2);
  // The save must report the failure although its first value was written.
  EXPECT_FALSE(PRND_SaveSettingsBlocks(printer, context, nullptr, PRND_STORE_USER, nullptr, 0, block.data(), nullptr, 0));
  // Zero turns the injected failure off again.
  pt::FailNthCall("RegSetValueExW", 0);
  DWORD size = 0;
  EXPECT_EQ(USTORE_ReadUserValue(printer, context, &size, sizeof size, REG_DWORD, nullptr, W(u"N_DevSize")),
            USTORE_READ_OK);
  EXPECT_EQ(size, 3912u);
  BYTE one = 0;
  // The size written first stays behind, so a failed save is not rolled back.
  EXPECT_EQ(USTORE_ReadUserValue(printer, context, &one, 1, REG_BINARY, nullptr, W(u"N_Dev")), USTORE_READ_NOT_FOUND);
}

// Version 20789 is the current one. A newer version is refused everywhere. An older one is refused
// in a file, but a store accepts it and fills in what the shorter block lacks.
TEST_F(SettingsBlocks, VersionsNewerAreRefusedAndOlderCompletedOnlyInStores) {
  const auto defaults = Defaults();
  const auto tmb = TmbRecord({});
  struct Case {
    DWORD version;
    bool fileAccepts;
    bool storeAccepts;
  } cases[] = {{20790, false, false}, {20788, false, true}, {20789, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // The other versions get 100 bytes, so an accepted old record leaves 3788 bytes to be filled
    // in.
    const DWORD length = c.version == 20789 ? kBlock : 100;
    auto record = DeviceRecord(c.version, length, block);
    // A file needs the TMBINFO record right behind the device record; in the stores it is a value
    // of its own.
    auto file = record;
    file.insert(file.end(), tmb.begin(), tmb.end());
    const WText path = Path("version.tmp");
    PutFile(path, file);
    std::vector<BYTE> out;
    EXPECT_EQ(Load(&path, 0, false, &out) != FALSE, c.fileAccepts);
    for (INT store : {PRND_STORE_PRINTER_DATA, PRND_STORE_USER}) {
      PlantDevice(store, record);
      ASSERT_EQ(Load(nullptr, store, false, &out) != FALSE, c.storeAccepts);
      if (!c.storeAccepts) continue;
      // Also holds for the 20788 record: once loaded, the block bears the current version.
      EXPECT_EQ(out[0] | (out[1] << 8), 20789);
      // Bytes 2 to 99 of the short record come from the store, and those from 100 on must equal
      // the defaults.
      EXPECT_EQ(memcmp(out.data() + 2, block.data() + 2, length - 2), 0);
      EXPECT_EQ(memcmp(out.data() + length, defaults.data() + length, kBlock - length), 0);
    }
  }
}

TEST_F(SettingsBlocks, ContractsOfSaveAndLoad) {
  const auto fax = MakeFaxList(1);
  const BYTE data[4] = {1, 2, 3, 4};
  // Data given with length 0, a list with length 0, no block: refused.
  EXPECT_FALSE(PRND_SaveSettingsBlocks(printer, context, nullptr, 2, nullptr, 0, block.data(), data, 0));
  EXPECT_FALSE(PRND_SaveSettingsBlocks(printer, context, nullptr, 2, fax.data(), 0, block.data(), nullptr, 0));
  EXPECT_FALSE(PRND_SaveSettingsBlocks(printer, context, nullptr, 2, nullptr, 0, nullptr, nullptr, 0));
  // Without a path the printer is required.
  EXPECT_FALSE(PRND_SaveSettingsBlocks(nullptr, context, nullptr, 2, nullptr, 0, block.data(), nullptr, 0));
  // All four refusals come before the first write, so not even a size is stored.
  EXPECT_FALSE(Data(u"N_DevSize"));

  // A path that does not exist: no file made.
  const WText missing = Path("missing.tmp");
  EXPECT_FALSE(PRND_SaveSettingsBlocks(nullptr, context, missing.c_str(), 0, nullptr, 0, block.data(), nullptr, 0));
  EXPECT_FALSE(FileBytes(missing));

  // "N_Dev" takes seven writes (size and six chunks); the eighth, "TMBInfoSize", fails.
  pt::FailNthCall("SetPrinterDataW", 8);
  // The block of 3912 bytes needs one size and six chunks of at most 768, so call 8 is the first
  // that belongs to TMBINFO.
  EXPECT_FALSE(PRND_SaveSettingsBlocks(printer, context, nullptr, 2, nullptr, 0, block.data(), data, 4));
  pt::FailNthCall("SetPrinterDataW", 0);
  // The device record written before the failure stays in place.
  EXPECT_TRUE(Data(u"N_DevSize"));
  EXPECT_FALSE(Data(u"TMBInfoSize"));

  // A load that fails on "TMBInfo" hands nothing out, not even the list.
  ASSERT_TRUE(PRND_SaveSettingsBlocks(printer, context, nullptr, 2, fax.data(), static_cast<WORD>(fax.size()),
                                      block.data(), nullptr, 0));
  // A stored size of 0 cannot hold even the 20-byte header, so this part fails after a good
  // "N_Dev".
  SetSize(u"TMBInfoSize", 0);
  const size_t live = pt::LiveHeapBlockCount();
  std::vector<BYTE> out, tmb, list;
  EXPECT_FALSE(Load(nullptr, 2, true, &out, &list, &tmb));
  // An equal count shows that the list was released by the failed load itself, since the caller
  // got no pointer to free.
  EXPECT_EQ(pt::LiveHeapBlockCount(), live);
  // The TMBINFO length is required with its data, the block always.
  BYTE* p = nullptr;
  EXPECT_FALSE(PRND_LoadSettingsBlocks(printer, context, nullptr, 2, nullptr, out.data(), &p, nullptr));
  EXPECT_FALSE(PRND_LoadSettingsBlocks(printer, context, nullptr, 2, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(SettingsBlocks, ABadFaxListFailsOnlyALoadThatAsksForIt) {
  const auto tmb = TmbRecord({});
  // One byte too few and one too many: the list must have exactly the size its count calls for.
  for (int delta : {-1, 1}) {
    SCOPED_TRACE(delta);
    auto fax = MakeFaxList(1);
    fax.resize(fax.size() + delta, 0);
    auto record = DeviceRecord(20789, kBlock, block);
    // In a store the list sits directly behind the block in the same value.
    record.insert(record.end(), fax.begin(), fax.end());
    auto file = DeviceRecord(20789, kBlock, block);
    // In a file the TMBINFO record comes between the block and the list.
    file.insert(file.end(), tmb.begin(), tmb.end());
    file.insert(file.end(), fax.begin(), fax.end());
    const WText path = Path("fax.tmp");
    PutFile(path, file);
    PlantDevice(PRND_STORE_PRINTER_DATA, record);
    const size_t live = pt::LiveHeapBlockCount();
    std::vector<BYTE> out;
    EXPECT_FALSE(Load(&path, 0, true, &out));
    // Without a list pointer the bytes behind the block are not judged, so the same file loads.
    EXPECT_TRUE(Load(&path, 0, false, &out));
    EXPECT_FALSE(Load(nullptr, PRND_STORE_PRINTER_DATA, true, &out));
    EXPECT_TRUE(Load(nullptr, PRND_STORE_PRINTER_DATA, false, &out));
    EXPECT_EQ(pt::LiveHeapBlockCount(), live);
  }
}

TEST_F(SettingsBlocks, UnpackingRefusesShortHeadersAndOverlongLengths) {
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
  };
  auto record = DeviceRecord(20789, kBlock, block);
  auto tooLong = DeviceRecord(20789, 4000, block);
  // Padded until all 4000 claimed bytes are present, so the refusal can only be due to a length
  // above the block's 3888.
  tooLong.resize(24 + 4000, 0);
  auto shortBody = DeviceRecord(20789, kBlock, block);
  // The header still claims 3888 bytes, but one is gone.
  shortBody.pop_back();
  // The header takes 24 bytes, so 23 is the largest size that cannot hold one.
  const Case device[] = {{"23 bytes", std::vector<BYTE>(record.begin(), record.begin() + 23)},
                         {"L = 4000", tooLong},
                         {"L past the data", shortBody}};
  std::vector<BYTE> out(kBlock);
  for (const Case& c : device) {
    SCOPED_TRACE(c.what);
    const BYTE* cursor = c.bytes.data();
    DWORD remain = static_cast<DWORD>(c.bytes.size());
    EXPECT_FALSE(PRND_ReadDeviceBlock(&cursor, &remain, out.data(), printer, PRND_GetDefaultExtensionBlock));
    // A refused record leaves the cursor where it was.
    EXPECT_EQ(cursor, c.bytes.data());
  }
  auto tmb = TmbRecord(Pattern(10));
  // 19 is one byte short of the header, and 29 is one short of the header and its 10 bytes of
  // data.
  for (DWORD size : {19u, 29u}) {
    const BYTE* cursor = tmb.data();
    DWORD remain = size;
    BYTE* data = reinterpret_cast<BYTE*>(1);
    DWORD length = 5;
    EXPECT_FALSE(PRND_ReadTmbInfoBlock(&cursor, &remain, &data, &length));
    EXPECT_EQ(data, nullptr);
  }
  const BYTE* cursor = tmb.data();
  DWORD remain = static_cast<DWORD>(tmb.size()) + 0;
  BYTE* data = nullptr;
  DWORD length = 0;
  ASSERT_TRUE(PRND_ReadTmbInfoBlock(&cursor, &remain, &data, &length));
  EXPECT_EQ(length, 10u);
  // A successful read uses up the header and the data, which brings the remaining count to 0.
  EXPECT_EQ(remain, 0u);
  GlobalFree(data);
  // A list that starts with another signature.
  auto fax = MakeFaxList(0);
  // Byte 12 is the seventh UTF-16 character of the signature; changing it alone is enough for a
  // refusal.
  fax[12] = '2';
  cursor = fax.data();
  remain = static_cast<DWORD>(fax.size());
  EXPECT_FALSE(PRND_UnpackFaxList(&cursor, &remain, &data, &length));
}

TEST_F(SettingsBlocks, OnlyLocalRegularFilesOfAtMostOneMebibyteAreRead) {
  // Store code 0 goes with a path; without one there is no place to save to.
  ASSERT_TRUE(PRND_SaveSettingsBlocks(nullptr, context, nullptr, 0, nullptr, 0, block.data(), nullptr, 0) == FALSE);
  const WText good = Path("good.tmp");
  PutFile(good, {});
  ASSERT_TRUE(PRND_SaveSettingsBlocks(nullptr, context, good.c_str(), 0, nullptr, 0, block.data(), nullptr, 0));
  const auto valid = *FileBytes(good);
  auto big = valid;
  // The content still starts as a valid exchange file, so its size of two mebibytes is the only
  // reason to refuse it.
  big.resize(2 * 1024 * 1024, 0);
  const WText large = Path("large.tmp");
  PutFile(large, big);
  ASSERT_TRUE(CreateDirectoryW(Path("folder").c_str(), nullptr));
  std::vector<BYTE> out;
  // A network share, two device-style prefixes, a folder, the oversized file and a path without a
  // drive each break one condition.
  for (const WText& path : {WText(W(u"\\\\server\\share\\good.tmp")), WText(W(u"\\\\.\\C:\\good.tmp")),
                            WText(W(u"\\\\?\\C:\\good.tmp")), Path("folder"), large, WText(W(u"good.tmp"))}) {
    EXPECT_FALSE(Load(&path, 0, false, &out));
  }
  // The same good file loads by its plain local path.
  EXPECT_TRUE(Load(&good, 0, false, &out));

  // Saving never overwrites a file that is neither empty nor an exchange file.
  const WText text = Path("notes.txt");
  const std::vector<BYTE> notes = {'k', 'e', 'e', 'p', '\r', '\n'};
  PutFile(text, notes);
  EXPECT_FALSE(PRND_SaveSettingsBlocks(nullptr, context, text.c_str(), 0, nullptr, 0, block.data(), nullptr, 0));
  // The refusal has to come before anything is written or cut off.
  EXPECT_EQ(FileBytes(text), notes);
  EXPECT_FALSE(PRND_SaveSettingsBlocks(nullptr, context, W(u"\\\\.\\C:\\good.tmp"), 0, nullptr, 0, block.data(),
                                       nullptr, 0));
  // An earlier exchange file (here one with TMBINFO data) is overwritten.
  const auto tmbData = Pattern(50);
  ASSERT_TRUE(PRND_SaveSettingsBlocks(nullptr, context, good.c_str(), 0, nullptr, 0, block.data(), tmbData.data(), 50));
  ASSERT_TRUE(PRND_SaveSettingsBlocks(nullptr, context, good.c_str(), 0, nullptr, 0, block.data(), nullptr, 0));
  // Equal to the first save byte for byte, so the 50 bytes of the longer file leave no trace.
  EXPECT_EQ(FileBytes(good), valid);
}

TEST_F(SettingsBlocks, DefaultsAreTheBlockOfADefaultBuffer) {
  std::vector<BYTE> buffer(DMA_SETTINGS_BUFFER_SIZE);
  // Builds a complete default settings buffer to compare with, independently of the function under
  // test.
  ITEM_BuildDefaults(context, buffer.data(), nullptr, W(u"DummyName"));
  const auto defaults = Defaults();
  // The extension block starts at offset 1568 of the settings buffer.
  EXPECT_EQ(memcmp(defaults.data(), buffer.data() + 1568, kBlock), 0);
  // Rules out that two zero blocks agree without any defaults having been set.
  EXPECT_NE(std::vector<BYTE>(kBlock, 0), defaults);
  std::vector<BYTE> out(kBlock);
  EXPECT_FALSE(PRND_GetDefaultExtensionBlock(nullptr, out.data()));
  EXPECT_FALSE(PRND_GetDefaultExtensionBlock(printer, nullptr));
}

}  // namespace
