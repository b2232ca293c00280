// The sheet's fax recipients: their record behind the extension block, the
// store and load calls through the three places a block is kept, and the
// phone-book button's work.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include "fax/fax_list.h"
#include "fax_list_fixture.h"
#include "page_engine/sheet_state.h"
#include "stores/fax_records.h"
#include "stores/settings_blocks.h"
#include "ui_entry_env.h"
#include "utilities.h"

namespace ui_entry_test {
namespace {

constexpr DWORD kBlockSize = PRND_EXTENSION_BLOCK_SIZE;

// A recipient whose number and name are its letter, the rest patterned.
std::vector<BYTE> Recipient(char letter) {
  // Each byte is the letter plus i * 13 cut to eight bits: 'A' starts 65, 78, 91 and wraps to 4 at
  // i = 15. Two different letters therefore differ in every patterned byte, so comparing whole
  // entries tells recipients apart.
  FaxListEntry entry{};
  auto* raw = reinterpret_cast<BYTE*>(&entry);
  for (std::size_t i = 0; i < sizeof(entry); ++i) raw[i] = static_cast<BYTE>(letter + i * 13);
  // One character and a terminator make both texts readable while the pattern stays behind the
  // terminator. A copy that stopped at the end of the string would lose those bytes and fail the
  // comparisons below.
  entry.szNumber[0] = static_cast<WCHAR>(letter);
  entry.szNumber[1] = 0;
  entry.szName[0] = static_cast<WCHAR>(letter);
  entry.szName[1] = 0;
  return std::vector<BYTE>(raw, raw + sizeof(entry));
}

// Gives a test an open printer, a patterned block and an empty sheet list. TearDown releases only
// `list` and then compares the heap count with the one from SetUp, so a test must itself release
// any second list, TMB buffer or record it obtains, or that comparison fails.
class FaxRecipients : public UiEntryEnv {
 protected:
  SheetFaxList list{};
  HANDLE handle = nullptr;
  std::vector<BYTE> block = std::vector<BYTE>(kBlockSize);
  std::size_t heapBefore = 0;

  void SetUp() override {
    UiEntryEnv::SetUp();
    pt::ConfigureSpooler(Describe(kDefaultDatabase));
    handle = OpenPrinter();
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<BYTE>(i * 5 + 1);
    // The stores write their own version into the block's first word.
    block[0] = 0x35;
    // The pattern alone would leave 1 and 6 in the first two bytes. The round-trip test compares
    // the loaded block with this one byte for byte, so the version must already stand here.
    block[1] = 0x51;
    // The model keeps its record index once a first lookup has read it.
    LPWSTR base = nullptr;
    // Without this lookup the first store call of a test would allocate the index after the count
    // was taken, and TearDown would report it as a block left allocated.
    DDD_GetRegistryPath(context->main, 1, &base);
    DDD_FreeMemory(base);
    // Taken after the printer is open and the index is read, but before the list is created: the
    // list's own memory must be gone again when TearDown compares.
    heapBefore = pt::LiveHeapBlockCount();
    list.pEntries = PG_CreateList();
    ASSERT_NE(list.pEntries, nullptr);
  }

  void TearDown() override {
    // A failure armed by a test that stopped early would otherwise still be waiting during the
    // clean-up calls and in the next test.
    pt::ClearFailures();
    // The entries go first, because they are reached through the list that the next call destroys.
    FAXL_FreeEntries(&list);
    PG_DestroyList(&list.pEntries);
    EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore) << "a block was left allocated";
    // The printer was opened before the heap was counted, so it is closed only after the
    // comparison. The null check matters because googletest runs TearDown even when SetUp failed.
    if (handle != nullptr) ClosePrinter(handle);
    UiEntryEnv::TearDown();
  }

  void Add(SheetFaxList& to, const std::vector<BYTE>& entry) {
    // The list keeps this pointer, not the vector's bytes, so the copy must come from GlobalAlloc
    // and live until FAXL_FreeEntries releases it. An ASSERT here ends only this helper; the
    // calling test goes on.
    auto* copy = static_cast<BYTE*>(GlobalAlloc(GPTR, entry.size()));
    ASSERT_NE(copy, nullptr);
    std::memcpy(copy, entry.data(), entry.size());
    ASSERT_TRUE(PG_PushListNode(to.pEntries, FAXL_ENTRY_KEY, FAXL_ENTRY_SUBKEY, copy));
  }

  // The list's recipients from the oldest (position 0) to the head.
  std::vector<std::vector<BYTE>> Entries(const SheetFaxList& of) {
    // Copies the bytes out, so a result taken before a call can still be compared after the list
    // has changed or been freed.
    std::vector<std::vector<BYTE>> entries;
    for (INT i = 0; i < PG_GetListCount(of.pEntries); ++i) {
      const auto* p = static_cast<const BYTE*>(PG_GetListDataAt(of.pEntries, i));
      entries.emplace_back(p, p + FAXR_ENTRY_SIZE);
    }
    return entries;
  }

  std::vector<BYTE> Pack(const SheetFaxList& from) {
    const INT count = PG_GetListCount(from.pEntries);
    // The 0xEE filling makes any byte the packing leaves unwritten differ from the recipients'
    // patterns. The size is exact for the count, so the call has no byte to spare.
    std::vector<BYTE> record(FAXR_ListSize(static_cast<DWORD>(count)), 0xEE);
    EXPECT_EQ(FAXL_PackList(count, &from, record.data(), static_cast<DWORD>(record.size())), 1);
    return record;
  }

  // An empty exchange file on drive C:, which the store may write over.
  WText ExchangeFile() {
    const WText path = TEXT("C:\\settings.kst");
    // CREATE_ALWAYS empties a file left by an earlier test. Share mode 0 shuts out any other
    // opening while this handle lives, hence the close before the path is handed to a store.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    return path;
  }

  // The raw record a store holds, through the store's own load.
  std::vector<BYTE> StoredRecord(INT store) {
    BYTE* record = nullptr;
    std::vector<BYTE> out(kBlockSize);
    EXPECT_TRUE(PRND_LoadSettingsBlocks(handle, context, nullptr, store, &record, out.data(), nullptr, nullptr));
    std::vector<BYTE> bytes;
    // The record's length is not returned by the load; it is read from the allocated buffer
    // itself. A store without a record gives an empty vector here.
    if (record != nullptr) bytes.assign(record, record + UTIL_GetBufferSize(record));
    UTIL_FreeIfSet(record);
    return bytes;
  }
};

TEST_F(FaxRecipients, RecipientsAreStoredAndComeBackInTheOrderTheyWereAdded) {
  lstrcpyW(list.szFirstText, TEXT("From: Accounts"));
  lstrcpyW(list.szSecondText, TEXT("Please call back"));
  for (char c : {'A', 'B', 'C'}) Add(list, Recipient(c));
  const std::vector<BYTE> record = Pack(list);

  ASSERT_EQ(record.size(), FAXR_ListSize(3));
  EXPECT_TRUE(FAXR_HasListSignature(record.data()));
  EXPECT_EQ(FAXR_ListCount(record.data()), 3);
  const auto* header = reinterpret_cast<const FaxListHeader*>(record.data());
  EXPECT_EQ(WText(header->szFirstText), TEXT("From: Accounts"));
  EXPECT_EQ(WText(header->szSecondText), TEXT("Please call back"));
  const char order[] = {'A', 'B', 'C'};
  // FAXR_ListSize(i) doubles as the offset of entry i, since the header and i entries lie before
  // it. With a header of 1442 bytes and entries of 742, entry 0 starts at 1442, entry 1 at 2184
  // and entry 2 at 2926.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(std::vector<BYTE>(record.begin() + FAXR_ListSize(i), record.begin() + FAXR_ListSize(i + 1)),
              Recipient(order[i]))
        << i;

  SheetFaxList back{};
  back.pEntries = PG_CreateList();
  ASSERT_EQ(FAXL_UnpackList(record.data(), static_cast<DWORD>(record.size()), &back), 1);
  // The record runs from oldest to newest, and unpacking pushes in that order. The last one
  // pushed, C, therefore ends at the head, which is what the check of the first list data
  // confirms.
  EXPECT_EQ(Entries(back), Entries(list));
  KeyedListNode* next = nullptr;
  const auto* head = static_cast<const BYTE*>(PG_GetFirstListData(back.pEntries, &next));
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(std::vector<BYTE>(head, head + FAXR_ENTRY_SIZE), Recipient('C'));
  EXPECT_EQ(WText(back.szFirstText), TEXT("From: Accounts"));
  EXPECT_EQ(WText(back.szSecondText), TEXT("Please call back"));
  FAXL_FreeEntries(&back);
  PG_DestroyList(&back.pEntries);
}

TEST_F(FaxRecipients, PackingRefusesAShortListAShortRecordAndMoreThan86) {
  for (char c : {'A', 'B'}) Add(list, Recipient(c));
  // Room for 87 entries keeps the record's size from being the reason for a refusal, except in the
  // call that passes a smaller length on purpose.
  std::vector<BYTE> record(FAXR_ListSize(87));
  EXPECT_EQ(FAXL_PackList(3, &list, record.data(), static_cast<DWORD>(record.size())), 0);
  // Two entries need 1442 + 2 * 742 = 2926 bytes; the call is told 2925.
  EXPECT_EQ(FAXL_PackList(2, &list, record.data(), FAXR_ListSize(2) - 1), 0);
  // The first two from the head are the newest: a count of 1 packs B alone.
  ASSERT_EQ(FAXL_PackList(1, &list, record.data(), FAXR_ListSize(1)), 1);
  EXPECT_EQ(std::vector<BYTE>(record.begin() + FAXR_HEADER_SIZE, record.begin() + FAXR_ListSize(1)), Recipient('B'));
  // These 85 join A and B, which makes 87. The list and the record could both serve a count of 87,
  // so the refusal that follows comes from the limit alone, and 86 out of the same list is
  // accepted.
  for (int i = 2; i < 87; ++i) Add(list, Recipient(static_cast<char>('A' + i % 26)));
  EXPECT_EQ(FAXL_PackList(87, &list, record.data(), static_cast<DWORD>(record.size())), 0);
  EXPECT_EQ(FAXL_PackList(86, &list, record.data(), static_cast<DWORD>(record.size())), 1);
}

TEST_F(FaxRecipients, ABadRecordLeavesTheSheetListAsItWas) {
  lstrcpyW(list.szFirstText, TEXT("kept"));
  Add(list, Recipient('K'));
  SheetFaxList source{};
  source.pEntries = PG_CreateList();
  for (char c : {'A', 'B'}) Add(source, Recipient(c));
  // Two recipients make 2926 bytes. Each bad record below is this one with a single property
  // changed, so a check that is dropped shows up under its own case name.
  const std::vector<BYTE> good = Pack(source);
  FAXL_FreeEntries(&source);
  PG_DestroyList(&source.pEntries);

  struct Case {
    const char* name;
    std::vector<BYTE> record;
  };
  std::vector<Case> cases;
  cases.push_back({"wrong signature", good});
  // Byte 2 is the low half of the signature's second character.
  cases.back().record[2] = 'X';
  cases.push_back({"one byte more than its count", good});
  cases.back().record.push_back(0);
  // The count still says 2, but 2184 bytes hold only one entry.
  cases.push_back({"one entry short of its count", std::vector<BYTE>(good.begin(), good.end() - FAXR_ENTRY_SIZE)});
  cases.push_back({"count says one more", good});
  // The signature takes seven characters and a terminator, 16 bytes, so byte 16 is the low byte of
  // the count. Three entries would need 3668 bytes, and the record still has 2926.
  cases.back().record[16] = 3;
  cases.push_back({"header alone, cut", std::vector<BYTE>(good.begin(), good.begin() + FAXR_HEADER_SIZE - 1)});
  cases.push_back({"nothing", {}});

  const auto before = Entries(list);
  // K and the text "kept" are on the sheet beforehand, so a refusal that first cleared the list or
  // copied the texts would be noticed, not only a wrong return value.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FAXL_UnpackList(c.record.data(), static_cast<DWORD>(c.record.size()), &list), 0);
    EXPECT_EQ(Entries(list), before);
    EXPECT_EQ(WText(list.szFirstText), TEXT("kept"));
  }

  // No memory for the second recipient: the first is taken back off.
  pt::FailNthCall("GlobalAlloc", 3);
  // By the time the memory fails, one recipient already lies on top of K. The unpacking must
  // remove exactly what it added and free it: Entries checks the list, and TearDown's heap count
  // checks the memory.
  EXPECT_EQ(FAXL_UnpackList(good.data(), static_cast<DWORD>(good.size()), &list), 0);
  pt::ClearFailures();
  EXPECT_EQ(Entries(list), before);
  EXPECT_EQ(WText(list.szFirstText), TEXT("kept"));
}

TEST_F(FaxRecipients, HeaderTextsWithoutTheirEndAreCutWithinTheirFields) {
  FaxListHeader header{};
  lstrcpyW(header.szSignature, TEXT("QRLN001"));
  // Fills the whole array, including the place of the terminator, so a plain string copy would run
  // on into the next field.
  for (WCHAR& c : header.szFirstText) c = 'F';
  for (WCHAR& c : header.szSecondText) c = 'S';
  std::vector<BYTE> record(FAXR_HEADER_SIZE);
  std::memcpy(record.data(), &header, sizeof(header));
  ASSERT_EQ(FAXL_UnpackList(record.data(), static_cast<DWORD>(record.size()), &list), 1);
  // The fields hold 41 and 671 characters, and the last place of each is given up for a
  // terminator. The sizes add up to the header: 16 bytes of signature, 2 of count, 82 and 1342 of
  // text make 1442.
  EXPECT_EQ(WText(list.szFirstText), WText(40, 'F'));
  EXPECT_EQ(WText(list.szSecondText), WText(670, 'S'));
  EXPECT_EQ(PG_GetListCount(list.pEntries), 0);
}

TEST_F(FaxRecipients, TheStoredRecordHasTheLengthOfItsCountUpTo86) {
  // No recipients: the header alone.
  ASSERT_EQ(FAXL_SaveSettingsBlocks(handle, context, nullptr, PRND_STORE_PRINTER_DATA, &list, block.data(), nullptr,
                                    0),
            1);
  std::vector<BYTE> stored = StoredRecord(PRND_STORE_PRINTER_DATA);
  ASSERT_EQ(stored.size(), 1442u);
  EXPECT_EQ(FAXR_ListCount(stored.data()), 0);

  for (int i = 0; i < 86; ++i) Add(list, Recipient(static_cast<char>('a' + i % 26)));
  ASSERT_EQ(FAXL_SaveSettingsBlocks(handle, context, nullptr, PRND_STORE_USER, &list, block.data(), nullptr, 0), 1);
  stored = StoredRecord(PRND_STORE_USER);
  // 1442 + 86 * 742 = 65254. One more entry would make 65996, above 65535, the largest value a
  // 16-bit length can hold.
  ASSERT_EQ(stored.size(), 65254u);
  EXPECT_EQ(FAXR_ListCount(stored.data()), 86);

  // An 87th does not fit the record's length: nothing is stored.
  Add(list, Recipient('z'));
  // Registry and printer data are both recorded first, because the two refused saves aim at
  // different stores and neither may leave a partial write. The record of 86 must still load
  // afterwards.
  const std::string registryBefore = pt::SnapshotRegistry();
  const auto devBefore = Data(u"N_Dev1");
  EXPECT_EQ(FAXL_SaveSettingsBlocks(handle, context, nullptr, PRND_STORE_USER, &list, block.data(), nullptr, 0), 0);
  EXPECT_EQ(FAXL_SaveSettingsBlocks(handle, context, nullptr, PRND_STORE_PRINTER_DATA, &list, block.data(), nullptr,
                                    0),
            0);
  EXPECT_EQ(pt::SnapshotRegistry(), registryBefore);
  EXPECT_EQ(Data(u"N_Dev1")->bytes, devBefore->bytes);
  EXPECT_EQ(StoredRecord(PRND_STORE_USER).size(), 65254u);
}

TEST_F(FaxRecipients, SaveAndLoadRestoreTheBlockTheTmbDataAndTheListInEveryPlace) {
  lstrcpyW(list.szFirstText, TEXT("Header"));
  for (char c : {'A', 'B', 'C'}) Add(list, Recipient(c));
  std::vector<BYTE> tmb(300);
  // The pattern passes through zero, for example at i = 83, where 83 * 3 + 7 = 256. A copy that
  // took the data for a string would end there.
  for (std::size_t i = 0; i < tmb.size(); ++i) tmb[i] = static_cast<BYTE>(i * 3 + 7);
  const WText file = ExchangeFile();
  struct Place {
    const char* name;
    const WCHAR* path;
    HANDLE printer;
    INT store;
  };
  // A path selects the exchange file and needs no printer; without a path the printer and the
  // store number name the place.
  const Place places[] = {{"exchange file", file.c_str(), nullptr, 0},
                          {"printer data", nullptr, handle, PRND_STORE_PRINTER_DATA},
                          {"per-user store", nullptr, handle, PRND_STORE_USER}};
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    ASSERT_EQ(FAXL_SaveSettingsBlocks(p.printer, context, p.path, p.store, &list, block.data(), tmb.data(),
                                      static_cast<DWORD>(tmb.size())),
              1);
    SheetFaxList back{};
    back.pEntries = PG_CreateList();
    // Starts out different from `block`, so a load that reports success without filling the buffer
    // fails the comparison.
    std::vector<BYTE> out(kBlockSize, 0xEE);
    BYTE* tmbOut = nullptr;
    DWORD cbTmbOut = 0;
    ASSERT_EQ(FAXL_LoadSettingsBlocks(p.printer, context, p.path, p.store, &back, out.data(), &tmbOut, &cbTmbOut),
              1);
    EXPECT_EQ(out, block);
    ASSERT_NE(tmbOut, nullptr);
    EXPECT_EQ(std::vector<BYTE>(tmbOut, tmbOut + cbTmbOut), tmb);
    // The caller owns the loaded TMB data and frees it with GlobalFree.
    GlobalFree(tmbOut);
    EXPECT_EQ(Entries(back), Entries(list));
    EXPECT_EQ(WText(back.szFirstText), TEXT("Header"));
    FAXL_FreeEntries(&back);
    PG_DestroyList(&back.pEntries);

    // Without a sheet list the block still loads.
    out.assign(kBlockSize, 0xEE);
    // With no place to hand the list or the TMB data to, the load must release what it read
    // itself; TearDown's heap count would show a leftover.
    EXPECT_EQ(FAXL_LoadSettingsBlocks(p.printer, context, p.path, p.store, nullptr, out.data(), nullptr, nullptr), 1);
    EXPECT_EQ(out, block);
  }
}

TEST_F(FaxRecipients, NoPlaceNoBlockOrNoListIsRefused) {
  std::vector<BYTE> out(kBlockSize);
  // Neither a path nor a printer is given, so there is no place to store to, although the store
  // number is valid.
  EXPECT_EQ(FAXL_SaveSettingsBlocks(nullptr, context, nullptr, PRND_STORE_USER, &list, block.data(), nullptr, 0), 0);
  EXPECT_EQ(FAXL_SaveSettingsBlocks(handle, context, nullptr, PRND_STORE_USER, &list, nullptr, nullptr, 0), 0);
  EXPECT_EQ(FAXL_LoadSettingsBlocks(nullptr, context, nullptr, PRND_STORE_USER, &list, out.data(), nullptr, nullptr),
            0);
  EXPECT_EQ(FAXL_LoadSettingsBlocks(handle, context, nullptr, PRND_STORE_USER, &list, nullptr, nullptr, nullptr), 0);
  // A sheet list without its list counts -1 and stores nothing.
  SheetFaxList broken{};
  EXPECT_EQ(FAXL_SaveSettingsBlocks(handle, context, nullptr, PRND_STORE_USER, &broken, block.data(), nullptr, 0), 0);
  EXPECT_FALSE(Data(u"N_Dev1").has_value());
  // Nothing stored yet: the load fails and the list stays empty.
  EXPECT_EQ(FAXL_LoadSettingsBlocks(handle, context, nullptr, PRND_STORE_PRINTER_DATA, &list, out.data(), nullptr,
                                    nullptr),
            0);
  EXPECT_EQ(PG_GetListCount(list.pEntries), 0);
  // A block stored without a list loads with the sheet list untouched.
  Add(list, Recipient('Q'));
  // Saving with a null list is allowed, unlike a sheet list whose entry list is null: it stores
  // the block alone. The later load returns 1 and Q stays.
  ASSERT_EQ(FAXL_SaveSettingsBlocks(handle, context, nullptr, PRND_STORE_PRINTER_DATA, nullptr, block.data(), nullptr,
                                    0),
            1);
  EXPECT_EQ(FAXL_LoadSettingsBlocks(handle, context, nullptr, PRND_STORE_PRINTER_DATA, &list, out.data(), nullptr,
                                    nullptr),
            1);
  EXPECT_EQ(Entries(list), std::vector<std::vector<BYTE>>{Recipient('Q')});
}

// ---- the phone book ----

struct PhoneBookCall {
  HWND owner;
  WText keyPath;
};
// The fake entry has no parameter for test data, so its calls are kept in a global. Both
// phone-book tests clear it first.
std::vector<PhoneBookCall> g_phoneBookCalls;

INT WINAPI FakePhoneBook(HWND owner, LPCWSTR keyPath) {
  // The key path is copied, because the caller's string need not outlive the call. A null path is
  // recorded as an empty text.
  g_phoneBookCalls.push_back({owner, keyPath != nullptr ? WText(keyPath) : WText()});
  return 1;
}

TEST_F(FaxRecipients, ThePhoneBookIsLoadedCalledOnceWithThePageAndTheKeyAndFreed) {
  g_phoneBookCalls.clear();
  pt::FakeModule book;
  book.exports["uiPhonebook"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FakePhoneBook));
  pt::RegisterFakeModule(u"C:\\Drivers\\x64\\3\\kestfax.dll", book);
  pt::RegisterFakeModule(u"C:\\Drivers\\x64\\3\\nobook.dll", pt::FakeModule{});
  // No window stands behind this handle. The fake only records it, so any recognisable value will
  // do.
  HWND page = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x5200));

  EXPECT_EQ(FAXL_CallPhoneBook(TEXT("C:\\Drivers\\x64\\3\\kestfax.dll"), page, TEXT("Software\\Book")), 1);
  ASSERT_EQ(g_phoneBookCalls.size(), 1u);
  EXPECT_EQ(g_phoneBookCalls[0].owner, page);
  EXPECT_EQ(g_phoneBookCalls[0].keyPath, TEXT("Software\\Book"));
  // A use count of 0 after the call shows that the load was matched by a free; the library without
  // the entry is held to the same below.
  EXPECT_EQ(pt::ModuleUseCount(u"C:\\Drivers\\x64\\3\\kestfax.dll"), 0u);

  // A library without the entry is freed again; a missing one or no path
  // calls nothing.
  EXPECT_EQ(FAXL_CallPhoneBook(TEXT("C:\\Drivers\\x64\\3\\nobook.dll"), page, TEXT("Software\\Book")), 0);
  EXPECT_EQ(pt::ModuleUseCount(u"C:\\Drivers\\x64\\3\\nobook.dll"), 0u);
  EXPECT_EQ(FAXL_CallPhoneBook(TEXT("C:\\Drivers\\x64\\3\\missing.dll"), page, TEXT("Software\\Book")), 0);
  EXPECT_EQ(FAXL_CallPhoneBook(nullptr, page, TEXT("Software\\Book")), 0);
  EXPECT_EQ(g_phoneBookCalls.size(), 1u);
}

TEST_F(FaxRecipients, ThePhoneBookButtonNamesTheSharedFolderInTheUsersKeyAndLoadsNothing) {
  g_phoneBookCalls.clear();
  SheetState state{};
  state.hPrinter = handle;
  SheetData sheet{};
  sheet.pState = &state;
  HWND page = CreateWindowExW(0, TEXT("#32770"), TEXT("Fax"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_NE(page, nullptr);
  // FAXL_OpenPhoneBook gets only the window, so the sheet and, through its state, the printer are
  // hung on DWLP_USER. The dialog class "#32770" provides that slot.
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet));
  WCHAR folder[MAX_PATH + 1] = {};
  ASSERT_TRUE(UTIL_GetSharedFolder(FAXL_PHONE_BOOK_FOLDER_KIND, folder, MAX_PATH + 1));
  // The folder must be absent beforehand, or its presence later would not prove that the button
  // created it.
  ASSERT_EQ(GetFileAttributesW(folder), INVALID_FILE_ATTRIBUTES);

  // The library's name is a model string the model database never answers.
  EXPECT_EQ(FAXL_OpenPhoneBook(page), 0);
  EXPECT_NE(GetFileAttributesW(folder) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so the check above would
  // pass for a missing folder too.
  EXPECT_NE(GetFileAttributesW(folder), INVALID_FILE_ATTRIBUTES);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Corvane\\ZQ KBN Printer Driver\\Phone Book"), 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  WCHAR value[MAX_PATH + 1] = {};
  DWORD type = 0;
  DWORD cb = sizeof(value);
  EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(value), &cb), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // 522 bytes are 261 characters of two bytes, the full MAX_PATH + 1 buffer. The value is written
  // at that size whatever the folder's length, and the text ends at its terminator.
  EXPECT_EQ(cb, 522u);
  EXPECT_EQ(WText(value), WText(folder));
  EXPECT_TRUE(g_phoneBookCalls.empty());

  // A page without a sheet still names the folder, and calls nothing.
  SetWindowLongPtrW(page, DWLP_USER, 0);
  EXPECT_EQ(FAXL_OpenPhoneBook(page), 0);
  DestroyWindow(page);
}

// ---- the direct-fax page's templates ----

INT_PTR CALLBACK PlainPage(HWND, UINT message, WPARAM, LPARAM) {
  // TRUE for WM_INITDIALOG lets the dialog manager set the first focus; FALSE leaves the other
  // messages to its default handling.
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

TEST_F(FaxRecipients, TheDirectFaxTemplatesHoldTheirControls) {
  HMODULE resources = UTIL_GetResourceModule();
  ASSERT_NE(resources, nullptr);
  HWND frame = CreateWindowExW(0, TEXT("#32770"), TEXT("Fax"), WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 440, 360,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  struct Case {
    WORD templateId;
    bool reportGroup;  // controls 6005-6008
    const char* picture;
  };
  for (const Case& c : {Case{517, true, "direct_fax_template_517.png"},
                        Case{6011, false, "direct_fax_template_6011.png"}}) {
    SCOPED_TRACE(c.templateId);
    HWND page = CreateDialogParamW(resources, MAKEINTRESOURCEW(c.templateId), frame, &PlainPage, 0);
    ASSERT_NE(page, nullptr);
    for (int id = 6000; id <= 6010; ++id) {
      // For template 6011, ids 6005 to 6008 fail all three conditions and must be absent, while
      // 6004 and 6009 must exist. Template 517 must hold all eleven.
      const bool expected = c.reportGroup || id < 6005 || id > 6008;
      EXPECT_EQ(GetDlgItem(page, id) != nullptr, expected) << id;
    }
    EXPECT_NE(GetDlgItem(page, 1090), nullptr);
    ShowWindow(page, SW_SHOW);
    // Painting is done through messages, so they are worked off before the frame is written as a
    // picture.
    pt::PumpMessages();
    EXPECT_TRUE(pt::WriteWindowPng(frame, std::string(KEST_UI_PICTURES) + "/" + c.picture));
    // Removed before the next turn, so that the second template is not pictured together with the
    // first.
    DestroyWindow(page);
  }
  DestroyWindow(frame);
}

}  // namespace
}  // namespace ui_entry_test
