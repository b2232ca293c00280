// The printer identifier, the per-user key, the user record and favourites.
#include <cstring>

#include "dm_client.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "store_env.h"
#include "stores/chunked_data.h"
#include "stores/margin_store.h"
#include "stores/user_store.h"

namespace {

using namespace store_env;

const char16_t* kUserBase = u"Software\\Corvane\\Store Test\\User\\";

class UserStore : public StoreEnv {
 protected:
  // The zero bias makes local time equal UTC, so the identifier, which depends on the clock, comes
  // out the same on every machine. The third SYSTEMTIME field is the day of the week: 3 January
  // 2024 is a Wednesday, hence 3 before the day of the month.
  void SetClock(WORD second) {
    pt::SetTimeZoneBias(0);
    SYSTEMTIME at{2024, 1, 3, 3, 9, 5, second, 0};
    pt::SetLocalTime(at);
  }

  // Writes PRNID straight into the printer data instead of going through USTORE_StorePrnId, so a
  // test can fix the digits it expects in the key path.
  void StoreId(const std::vector<BYTE>& id) { SetData(u"PRNID", REG_BINARY, id); }

  // The path comes back as a block the caller must release with GlobalFree, so it is copied into a
  // WText first. A null path becomes an empty text, which makes a failed call show up as a
  // mismatch in the comparing test.
  WText KeyPath(const char16_t* subkey = nullptr) {
    LPWSTR path = USTORE_GetUserKeyPath(printer, context, subkey ? W(subkey) : nullptr, FALSE);
    WText text = path ? WText(path) : WText();
    if (path) GlobalFree(path);
    return text;
  }

  // Whether the registry holds the key (HKCU, relative path).
  bool HasKey(const WText& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
};

std::string PrnIdHex(const BYTE* id) {
  std::string text;
  // Room for two digits and the terminator that snprintf writes. The 02 in the format keeps the
  // leading zero, so byte 0x0A gives "0A" and 16 bytes always give 32 digits.
  char two[3];
  for (DWORD i = 0; i < USTORE_PRNID_SIZE; ++i) {
    std::snprintf(two, sizeof two, "%02X", id[i]);
    text += two;
  }
  return text;
}

TEST_F(UserStore, TheIdentifierIsTheDigestOfTimeAndNameAndIsStoredOnce) {
  SetClock(7);  // 2024-01-03 09:05:07 UTC, 1,704,272,707 s
  BYTE id[16];
  ASSERT_TRUE(USTORE_MakePrnId(printer, id));
  EXPECT_EQ(PrnIdHex(id), "360D973D96AB382D5E5CBD2D0290CEAE");
  // One second later with the same printer name: the digest must differ, which shows that the time
  // takes part in it.
  SetClock(8);
  BYTE later[16];
  ASSERT_TRUE(USTORE_MakePrnId(printer, later));
  EXPECT_NE(PrnIdHex(later), PrnIdHex(id));

  // Both calls answer TRUE, but only the first one writes. The return value therefore means that
  // an identifier is present, not that the given one was stored, and the read back must yield the
  // first.
  ASSERT_TRUE(USTORE_StorePrnId(printer, id));
  EXPECT_TRUE(USTORE_StorePrnId(printer, later));  // present: kept
  BYTE read[16];
  ASSERT_TRUE(USTORE_ReadPrnId(printer, read));
  EXPECT_EQ(PrnIdHex(read), PrnIdHex(id));
  // A value of another size is not replaced either (its size probe answers ERROR_MORE_DATA).
  UsePrinter(u"STFONTS", u"Second printer");
  SetData(u"PRNID", REG_BINARY, Pattern(20));
  // The 20-byte value counts as present, so the call succeeds and leaves the bytes alone. The read
  // then refuses it because an identifier is exactly 16 bytes. A caller can thus see a successful
  // store followed by a failed read.
  EXPECT_TRUE(USTORE_StorePrnId(printer, id));
  EXPECT_EQ(pt::StoredPrinterData(W(u"Second printer"), W(u""), W(u"PRNID"))->bytes, Pattern(20));
  EXPECT_FALSE(USTORE_ReadPrnId(printer, read));
}

TEST_F(UserStore, TheKeyIsTheBaseAndTheIdentifierDigits) {
  std::vector<BYTE> id(16);
  // Bytes 0 to 15 give the digits 00 to 0F in order, so a swapped byte, a lost leading zero or
  // lower-case digits would all change the expected path.
  for (BYTE i = 0; i < 16; ++i) id[i] = i;
  StoreId(id);
  EXPECT_EQ(KeyPath(), WText(W(kUserBase)) + W(u"000102030405060708090A0B0C0D0E0F"));
  EXPECT_EQ(KeyPath(u"Stamps"), WText(W(kUserBase)) + W(u"000102030405060708090A0B0C0D0E0F\\Stamps"));
}

TEST_F(UserStore, ReadsNeverMakeAnIdentifierAndWritesDo) {
  BYTE value[4] = {};
  // With no identifier stored there is no key to look in, so the answer is "not found". The check
  // on PRNID two lines down holds the rule that reading leaves the printer data unchanged.
  EXPECT_EQ(USTORE_ReadUserValue(printer, context, value, 4, REG_BINARY, nullptr, W(u"X")), USTORE_READ_NOT_FOUND);
  EXPECT_FALSE(USTORE_UserSettingInfoExists(printer, context));
  EXPECT_FALSE(Data(u"PRNID"));
  const BYTE data[6] = {1, 2, 3, 4, 5, 6};
  // The first write creates the identifier as a side effect, because the key path cannot be formed
  // without it. The reads that follow find the value under that same identifier.
  ASSERT_TRUE(USTORE_WriteUserValue(printer, context, data, 6, REG_BINARY, nullptr, W(u"X")));
  ASSERT_TRUE(Data(u"PRNID"));
  // The destination's capacity bounds the read.
  EXPECT_EQ(USTORE_ReadUserValue(printer, context, value, 4, REG_BINARY, nullptr, W(u"X")), USTORE_READ_NOT_FOUND);
  BYTE whole[6] = {};
  // Receives the number of bytes actually read. The six-byte value fits the six-byte buffer
  // exactly, while the four-byte buffer above gets "not found" rather than a cut value.
  DWORD read = 0;
  EXPECT_EQ(USTORE_ReadUserValue(printer, context, whole, 6, REG_BINARY, nullptr, W(u"X"), &read), USTORE_READ_OK);
  EXPECT_EQ(read, 6u);
  EXPECT_EQ(std::memcmp(whole, data, 6), 0);
  // A null destination has its own result, so a caller can tell a wrong call from a value that is
  // absent.
  EXPECT_EQ(USTORE_ReadUserValue(printer, context, nullptr, 6, REG_BINARY, nullptr, W(u"X")),
            USTORE_READ_BAD_ARGUMENT);
  // A sized value: the size first, then the block.
  ASSERT_TRUE(USTORE_WriteSizedValue(printer, context, W(u"N_Dev"), data, 6));
  BYTE* block = nullptr;
  DWORD length = 0;
  // The function allocates the block itself and reports its length, so the caller needs no size
  // beforehand but must free the block, as done below.
  ASSERT_TRUE(USTORE_ReadSizedValue(printer, context, W(u"N_Dev"), &block, &length));
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(std::memcmp(block, data, 6), 0);
  GlobalFree(block);
  // Without a per-user base nothing is read or written.
  EXPECT_FALSE(USTORE_WriteUserValue(printer, nullptr, data, 6, REG_BINARY, nullptr, W(u"X")));
}

// ---- user record -------------------------------------------------------------------

class UserRecord : public UserStore {
 protected:
  // Printer settings whose user-record settings hold recognisable values.
  void FillPrinterSettings(const char16_t* text, DWORD number) {
    for (DWORD i = 0; i < g_UserRecordFieldCount; ++i) {
      const UserRecordField& f = g_UserRecordFields[i];
      // The header's settings are left as they are. The apply test relies on this when it compares
      // them with the values read before its loop.
      if (f.bPart == USTORE_FIELD_HEADER) continue;
      if (f.bKind == USTORE_FIELD_TEXT) {
        LPCWSTR pointer = W(text);
        // A text setting is passed as the address of a pointer, with its size in bytes including
        // the terminator: "Alfa" gives 2 * 4 + 2 = 10. A failed ASSERT here leaves only this
        // helper, not the test that called it.
        ASSERT_EQ(DMAC_SetValue(f.wSetting, nullptr, printer_settings(), DMA_TYPE_TEXT,
                                static_cast<INT>(2 * lstrlenW(pointer) + 2), &pointer),
                  DMA_OK)
            << f.wSetting;
      } else {
        // The table's field kind decides the type given to the accessor, and SETID_TypeWidth turns
        // that type into the matching size. A new field kind needs a branch here, as anything
        // unlisted is written as a word.
        const WORD type = f.bKind == USTORE_FIELD_DWORD ? DMA_TYPE_FLAG
                          : f.bKind == USTORE_FIELD_BYTE ? DMA_TYPE_BYTE
                                                         : DMA_TYPE_WORD;
        // Double-word fields are written as flags, so only the lowest bit is kept: 5 becomes 1 and
        // 2 becomes 0. The word and byte fields take the number unchanged.
        const DWORD value = f.bKind == USTORE_FIELD_DWORD ? (number & 1) : number;
        ASSERT_EQ(DMAC_SetValue(f.wSetting, nullptr, printer_settings(), type, SETID_TypeWidth(type), &value), DMA_OK)
            << f.wSetting;
      }
    }
  }
  // The qualified name is needed because plain "printer" in these tests is the handle passed to
  // the USTORE calls, whereas this is the settings buffer.
  LPVOID printer_settings() { return this->DriverEnv::printer.data(); }

  // For a text setting the accessor returns the address of the text in the value. The text is
  // copied at once, so the result stays valid when the settings are overwritten later, and a zero
  // address becomes an empty text.
  WText TextOf(WORD id) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(id, nullptr, printer_settings(), &type, &size, &value), DMA_OK) << id;
    return value != 0 ? WText(reinterpret_cast<LPCWSTR>(value)) : WText();
  }

  // Same accessor as TextOf, but the value itself is the number. It must not be used for text
  // settings, where it would return part of an address.
  DWORD Number(WORD id) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(id, nullptr, printer_settings(), &type, &size, &value), DMA_OK) << id;
    return static_cast<DWORD>(value);
  }

  // The record starts out zeroed, so nothing left on the stack can pass for a field. EXPECT is
  // used because the ASSERT macros return without a value and cannot stand in a function that
  // returns one.
  UserSettingRecord Built() {
    UserSettingRecord record{};
    EXPECT_TRUE(USTORE_BuildUserRecord(printer, context, printer_settings(), &record));
    return record;
  }
};

TEST_F(UserRecord, BuildReadsEveryFieldAndApplyWritesThePartsAsked) {
  FillPrinterSettings(u"Alfa", 5);
  const UserSettingRecord record = Built();
  // These three values fix the stored layout: part B's 548 bytes start at offset 432 and end at
  // 980, the size of the whole record. Changing any of them makes records already stored
  // unreadable at their old offsets.
  EXPECT_EQ(record.wVersion, 3);
  EXPECT_EQ(record.cbPartA, 354);
  EXPECT_EQ(record.cbPartB, 548);
  EXPECT_EQ(WText(record.szModelName), WText(W(u"ZQ Store Printer")));
  EXPECT_EQ(WText(record.szSetting5129), WText(W(u"Alfa")));
  EXPECT_EQ(WText(record.szSetting5150), WText(W(u"Alfa")));
  EXPECT_EQ(record.wSetting5146, 5);
  EXPECT_EQ(record.bSetting5183, 5);
  // The number 5 was reduced to its lowest bit when the settings were filled, so a double-word
  // field reads 1 while the word and byte fields above read 5.
  EXPECT_EQ(record.dwSetting5169, 1u);
  // Part 1 writes part B only, 2 and 3 write part A only, and 0 writes both. The number is a mode,
  // not the position of the part in the record.
  const struct {
    INT part;
    bool partA, partB;
  } cases[] = {{1, false, true}, {2, true, false}, {3, true, false}, {0, true, true}};
  // The header's settings are never written back.
  UserSettingRecord changed = record;
  // Two header values are changed in the copy only. If applying the record wrote the header too,
  // these numbers would turn up in the settings.
  changed.wSetting5137 = 77;
  changed.wSetting8204 = 0x1234;
  const DWORD before5137 = Number(5137);
  const DWORD before8204 = Number(8204);
  for (const auto& c : cases) {
    // Every round starts from "Beta" and 2, so "Alfa" and 5 can only come from the record applied
    // in that round and not from an earlier one.
    FillPrinterSettings(u"Beta", 2);
    ASSERT_TRUE(USTORE_ApplyUserRecord(printer_settings(), &changed, c.part));
    EXPECT_EQ(TextOf(5129), WText(W(c.partA ? u"Alfa" : u"Beta"))) << c.part;
    EXPECT_EQ(TextOf(5185), WText(W(c.partB ? u"Alfa" : u"Beta"))) << c.part;
    EXPECT_EQ(Number(5146), c.partA ? 5u : 2u) << c.part;
    EXPECT_EQ(Number(5178), c.partB ? 5u : 2u) << c.part;
    EXPECT_EQ(Number(5137), before5137);
    EXPECT_EQ(Number(8204), before8204);
  }
}

TEST(UserRecordFields, EachPartIsOneRunInsideItsBytes) {
  // The expected number of fields per part and the byte range they must lie in: 3 + 5 + 17 = 25
  // fields. A field added to the table has to be counted here as well.
  const struct {
    BYTE part;
    DWORD count;
    DWORD from, to;
  } parts[] = {{USTORE_FIELD_HEADER, 3, 0, 8},
               {USTORE_FIELD_PART_A, 5, USTORE_PART_A_OFFSET, USTORE_PART_A_OFFSET + USTORE_PART_A_LENGTH},
               {USTORE_FIELD_PART_B, 17, USTORE_PART_B_OFFSET, USTORE_USER_RECORD_SIZE}};
  DWORD total = 0;
  for (const auto& p : parts) {
    const UserRecordField* fields = nullptr;
    DWORD count = 0;
    ASSERT_TRUE(USTORE_GetUserRecordFields(p.part, &fields, &count));
    EXPECT_EQ(count, p.count);
    for (DWORD i = 0; i < count; ++i) {
      EXPECT_EQ(fields[i].bPart, p.part);
      EXPECT_GE(fields[i].wOffset, p.from) << fields[i].wSetting;
      // The end of the field is checked, not just its start, so a field that begins inside its
      // part but runs into the next one is caught.
      EXPECT_LE(fields[i].wOffset + fields[i].cbSize, p.to) << fields[i].wSetting;
    }
    total += count;
  }
  // The three parts together must account for the whole table, so a field marked with some other
  // part would make the sums differ.
  EXPECT_EQ(total, g_UserRecordFieldCount);
  const UserRecordField* fields = nullptr;
  DWORD count = 0;
  EXPECT_FALSE(USTORE_GetUserRecordFields(3, &fields, &count));
}

TEST_F(UserRecord, SaveModesKeepTheOtherStoredPart) {
  FillPrinterSettings(u"Kept", 1);
  UserSettingRecord stored = Built();
  ASSERT_TRUE(USTORE_SaveUserSettingInfo(printer, context, &stored, USTORE_SAVE_USER));
  FillPrinterSettings(u"Anew", 2);
  // Mode 1 replaces part B and keeps the stored part A; mode 2 does the reverse. "Kept" marks what
  // was stored before, "Anew" what the fresh record brings.
  const struct {
    INT mode;
    const char16_t* partA;
    const char16_t* partB;
  } cases[] = {{1, u"Kept", u"Anew"}, {2, u"Anew", u"Kept"}};
  for (const auto& c : cases) {
    // The complete "Kept" record is stored again in each round. Without this the second case would
    // start from the mixture the first one left behind.
    ASSERT_TRUE(USTORE_SaveUserSettingInfo(printer, context, &stored, USTORE_SAVE_USER));
    UserSettingRecord fresh = Built();
    ASSERT_TRUE(USTORE_SaveUserSettingInfo(printer, context, &fresh, c.mode));
    UserSettingRecord loaded{};
    ASSERT_TRUE(USTORE_LoadUserSettingInfo(printer, context, &loaded, USTORE_SAVE_USER, FALSE));
    EXPECT_EQ(WText(loaded.szSetting5147), WText(W(c.partA))) << c.mode;
    EXPECT_EQ(WText(loaded.szSetting5176), WText(W(c.partB))) << c.mode;
  }
  // Mode 3 writes printer data; loading with mode 3 ignores the per-user copy
  // and brings part B back to the defaults.
  UserSettingRecord shared = Built();
  ASSERT_TRUE(USTORE_SaveUserSettingInfo(printer, context, &shared, USTORE_SAVE_ALL_USERS));
  // The size is stored as a little-endian double word: 0x000003D4 is 980, the length of the
  // complete record.
  EXPECT_EQ(Data(u"UserSettingInfoSize"), (std::vector<BYTE>{0xD4, 0x03, 0, 0}));
  UserSettingRecord loaded{};
  ASSERT_TRUE(USTORE_LoadUserSettingInfo(printer, context, &loaded, USTORE_SAVE_ALL_USERS, FALSE));
  EXPECT_EQ(WText(loaded.szSetting5147), WText(W(u"Anew")));
  // The per-user copy still holds "Kept" here and the record just saved held "Anew". An empty text
  // shows that part B came from neither of them but from the defaults.
  EXPECT_EQ(WText(loaded.szSetting5176), WText());
  EXPECT_EQ(WText(loaded.szSetting5150), WText(W(u"User")));
  EXPECT_EQ(loaded.dwSetting5171, 1u);
  // Deleted per-user copy: printer data answers, with part B at its defaults.
  ASSERT_TRUE(USTORE_DeleteUserSettingInfo(printer, context));
  EXPECT_FALSE(USTORE_UserSettingInfoExists(printer, context));
  ASSERT_TRUE(USTORE_LoadUserSettingInfo(printer, context, &loaded, USTORE_SAVE_USER, FALSE));
  EXPECT_EQ(WText(loaded.szSetting5147), WText(W(u"Anew")));
  EXPECT_EQ(WText(loaded.szSetting5185), WText());
}

TEST_F(UserRecord, DefaultsAndOlderVersions) {
  UserSettingRecord loaded{};
  // Nothing is stored yet, and loading still succeeds: the record is then made up of defaults. A
  // TRUE result therefore does not prove that a stored record exists.
  ASSERT_TRUE(USTORE_LoadUserSettingInfo(printer, context, &loaded, USTORE_SAVE_USER, FALSE));
  EXPECT_EQ(WText(loaded.szSetting5150), WText(W(u"User")));
  EXPECT_EQ(WText(loaded.szSetting5174), WText(W(u"User")));
  EXPECT_EQ(loaded.dwSetting5169 + loaded.dwSetting5171 + loaded.dwSetting5173, 3u);
  UsePrinter(u"STNOUSER");  // capability mask 0x2000000
  // With this printer the same two texts default to empty instead of "User". It stays selected for
  // the rest of the test, so the checks below run against its defaults.
  ASSERT_TRUE(USTORE_LoadUserSettingInfo(printer, context, &loaded, USTORE_SAVE_USER, FALSE));
  EXPECT_EQ(WText(loaded.szSetting5150), WText());
  EXPECT_EQ(WText(loaded.szSetting5174), WText());

  // A version-1 record of a user: its six fields move to their places.
  std::vector<BYTE> v1(484, 0);
  v1[0] = 1;
  // Writes the low byte of each character at every second position. The high bytes and the
  // terminator come from the zero fill, so this works for plain ASCII text only: "Owner" at 72
  // fills bytes 72, 74, 76, 78 and 80.
  const auto put = [&v1](DWORD offset, const char16_t* text) {
    for (DWORD i = 0; text[i] != 0; ++i) v1[offset + 2 * i] = static_cast<BYTE>(text[i]);
  };
  put(72, u"Owner");
  put(164, u"Dept");
  v1[224] = 9;
  put(226, u"Note");
  // The flag affects only a field that version 1 does not supply: setting 5178 becomes 7 with it
  // and 0 without. The fields taken from the old record are the same both ways.
  for (BOOL flag : {FALSE, TRUE}) {
    ASSERT_TRUE(USTORE_WriteUserValue(printer, context, v1.data(), 484, REG_BINARY, nullptr, W(u"UserSettingInfo")));
    ASSERT_TRUE(USTORE_LoadUserSettingInfo(printer, context, &loaded, USTORE_SAVE_USER, flag));
    EXPECT_EQ(loaded.wVersion, 3);
    EXPECT_EQ(WText(loaded.szSetting5150), WText(W(u"Owner")));
    EXPECT_EQ(WText(loaded.szSetting5129), WText(W(u"Dept")));
    EXPECT_EQ(WText(loaded.szSetting5147), WText(W(u"Note")));
    EXPECT_EQ(loaded.wSetting5146, 9);
    EXPECT_EQ(loaded.wSetting5178, flag ? 7 : 0);
  }
  // Records too short for their version, or of an unknown version, leave the defaults.
  const struct {
    WORD version;
    DWORD size;
  } bad[] = {{3, 300}, {2, 555}, {1, 483}, {4, 980}};
  for (const auto& b : bad) {
    // The 0x41 fill makes every text field non-empty, so an accepted record would show up in
    // setting 5129. The version is a little-endian word, so its high byte has to be cleared again
    // below.
    std::vector<BYTE> stored(b.size, 0x41);
    stored[0] = static_cast<BYTE>(b.version);
    stored[1] = 0;
    ASSERT_TRUE(
        USTORE_WriteUserValue(printer, context, stored.data(), b.size, REG_BINARY, nullptr, W(u"UserSettingInfo")));
    ASSERT_TRUE(USTORE_LoadUserSettingInfo(printer, context, &loaded, USTORE_SAVE_USER, FALSE));
    EXPECT_EQ(WText(loaded.szSetting5129), WText()) << b.version << " " << b.size;
  }
}

TEST_F(UserRecord, APrinterDataRecordResetsAtMostPartB) {
  // A stored part-B length of 0xFFFF resets part B and nothing past it.
  std::vector<BYTE> stored(980, 0);
  stored[0] = 3;
  stored[428] = 0xFF;
  stored[429] = 0xFF;
  // Three characters at 74, 76 and 78 mark part A, and four from 432 on mark the start of part B.
  // After loading, "AAA" must survive and the B text must have given way to the default "User".
  for (DWORD i = 74; i < 80; i += 2) stored[i] = 'A';
  for (DWORD i = 432; i < 440; i += 2) stored[i] = 'B';
  // The record goes into the printer data only. As no per-user copy exists, the load below falls
  // back to it and takes the path that resets part B.
  ASSERT_TRUE(PRND_WriteIndexedData(printer, stored.data(), 980, PRND_USER_SETTINGS));
  UserSettingRecord loaded{};
  ASSERT_TRUE(USTORE_LoadUserSettingInfo(printer, context, &loaded, USTORE_SAVE_USER, FALSE));
  EXPECT_EQ(WText(loaded.szSetting5129), WText(W(u"AAA")));
  EXPECT_EQ(WText(loaded.szSetting5150), WText(W(u"User")));
}

// ---- favourites --------------------------------------------------------------------

class Favorites : public UserStore {};

TEST_F(Favorites, ValuesAreWrittenInOrder) {
  std::vector<BYTE> settings(USTORE_FAVORITE_DEVMODE_SIZE, 3);
  const DWORD flag = 2;
  ASSERT_TRUE(USTORE_WriteFavorite(printer, context, 7, settings.data(), W(u"Mine"), W(u"Note"), &flag));
  const std::string hive = pt::SnapshotRegistry();
  const size_t key = hive.find("\\UserSel07]");
  ASSERT_NE(key, std::string::npos);
  // Each search starts where the previous name was found, so a value written out of order is not
  // found after it. Starting at the key's own heading skips earlier keys with the same value
  // names.
  size_t at = key;
  for (const char* name : {"\"DEVMODE\"", "\"Name\"=sz:Mine", "\"Comment\"=sz:Note", "\"Flag\"=dword:"}) {
    const size_t next = hive.find(name, at);
    ASSERT_NE(next, std::string::npos) << name;
    at = next;
  }
  // The first failed value ends the write.
  pt::FailNthCall("RegSetValueExW", 2);
  EXPECT_FALSE(USTORE_WriteFavorite(printer, context, 8, settings.data(), W(u"Other"), W(u"Note"), &flag));
  WCHAR name[16];
  EXPECT_EQ(USTORE_ReadUserValue(printer, context, name, sizeof name, REG_SZ, W(u"Favorite\\UserSel08"), W(u"Name")),
            USTORE_READ_NOT_FOUND);
}

TEST_F(Favorites, FreeNumbers) {
  // The 0 ends the list, so the 3 after it does not count as taken and is the lowest free number.
  // In the next list 1 to 3 are all in use, and the answer is -1.
  const WORD a[] = {1, 2, 4, 0, 3};
  EXPECT_EQ(USTORE_FindFreeFavoriteIndex(a, 5), 3);
  const WORD b[] = {1, 2, 3};
  EXPECT_EQ(USTORE_FindFreeFavoriteIndex(b, 3), -1);
  const WORD c[] = {2, 1, 5};  // n entries at most, no 0 needed
  EXPECT_EQ(USTORE_FindFreeFavoriteIndex(c, 3), 3);
  EXPECT_EQ(USTORE_FindFreeFavoriteIndex(nullptr, 3), -1);
}

TEST_F(Favorites, ModelPresetsBecomeFavourites) {
  // Favourite 4 is a preset of the same name as option 2; 6 a user's own.
  const DWORD preset = 0, own = 1;
  ASSERT_TRUE(USTORE_WriteFavorite(printer, context, 4, nullptr, W(u"Plain"), W(u""), &preset));
  ASSERT_TRUE(USTORE_WriteFavorite(printer, context, 6, nullptr, W(u"Landscape draft"), W(u""), &own));
  // The list has six entries but only five are offered to the call; the sixth must still be 0
  // afterwards, which shows that nothing is written past the capacity.
  WORD list[6] = {4, 6, 0, 0, 0, 0};
  ASSERT_TRUE(USTORE_AddModelFavorites(printer, context, W(kPrinterName), list, 5));
  // The preset "Plain" is matched to favourite 4 and keeps its number. "Landscape draft" matches
  // only favourite 6, which is the user's own and is left alone, so that preset takes 1, the
  // lowest free number, at the end of the list.
  EXPECT_EQ(std::vector<WORD>(list, list + 6), (std::vector<WORD>{4, 6, 1, 0, 0, 0}));
  WORD index[5] = {};
  ASSERT_TRUE(USTORE_ReadFavoriteIndex(printer, context, index, 5));
  EXPECT_EQ(std::vector<WORD>(index, index + 5), (std::vector<WORD>{4, 6, 1, 0, 0}));

  const struct {
    const char16_t* key;
    const char16_t* name;
    const char16_t* comment;
    DWORD orientation;
    DWORD copies;
  } cases[] = {{u"Favorite\\UserSel01", u"Landscape draft", u"Turned, three copies", 2, 3},
               {u"Favorite\\UserSel04", u"Plain", u"", 0, 1}};  // the fixture has no orientation default
  for (const auto& c : cases) {
    WCHAR text[64] = {};
    ASSERT_EQ(USTORE_ReadUserValue(printer, context, text, sizeof text, REG_SZ, W(c.key), W(u"Name")), 0);
    EXPECT_EQ(WText(text), WText(W(c.name)));
    ASSERT_EQ(USTORE_ReadUserValue(printer, context, text, sizeof text, REG_SZ, W(c.key), W(u"Comment")), 0);
    EXPECT_EQ(WText(text), WText(W(c.comment)));
    // Starts at a value no favourite here uses, so a 0 afterwards must have been read from the
    // registry.
    DWORD flag = 9;
    ASSERT_EQ(USTORE_ReadUserValue(printer, context, &flag, 4, REG_DWORD, W(c.key), W(u"Flag")), 0);
    EXPECT_EQ(flag, 0u);
    std::vector<BYTE> settings(USTORE_FAVORITE_DEVMODE_SIZE);
    ASSERT_EQ(USTORE_ReadUserValue(printer, context, settings.data(), USTORE_FAVORITE_DEVMODE_SIZE, REG_BINARY,
                                   W(c.key), W(u"DEVMODE")),
              0);
    EXPECT_EQ(DMAC_GetInt(settings.data(), DriverEnv::printer.data(), SETID_ORIENTATION, DMA_TYPE_SHORT),
              c.orientation);
    EXPECT_EQ(DMAC_GetInt(settings.data(), DriverEnv::printer.data(), SETID_COPIES, DMA_TYPE_SHORT), c.copies);
  }
}

TEST_F(Favorites, FavouriteMarginsOnlyWhereTheyDiffer) {
  const LONG a4[4] = {10, 20, 30, 40};  // caller order, portrait
  // Only paper 9 is given margins of its own. The favourite must then hold exactly one entry,
  // named "9", and none for paper 1.
  ASSERT_EQ(USTORE_WriteUserMargins(printer, context, 9, a4, nullptr, USTORE_LAYOUT_PORTRAIT), USTORE_MARGIN_OK);
  ASSERT_TRUE(USTORE_WriteFavoriteMargins(printer, context, TRUE, 3, USTORE_LAYOUT_PORTRAIT));
  HKEY key = nullptr;
  ASSERT_TRUE(USTORE_OpenFavoriteMarginKey(printer, context, 3, &key));
  EXPECT_EQ(USTORE_ReadFavoriteMarginCount(key), 1u);
  LONG caller[4] = {};
  EXPECT_TRUE(USTORE_QueryMarginValue(key, W(u"9"), caller, USTORE_LAYOUT_PORTRAIT));
  EXPECT_EQ(std::vector<LONG>(caller, caller + 4), (std::vector<LONG>{10, 20, 30, 40}));
  EXPECT_FALSE(USTORE_QueryMarginValue(key, W(u"1"), caller, USTORE_LAYOUT_PORTRAIT));
  WCHAR name[8];
  EXPECT_TRUE(USTORE_EnumMarginValue(key, 0, name, 8, caller, USTORE_LAYOUT_LANDSCAPE));
  EXPECT_EQ(WText(name), WText(W(u"9")));
  // The same stored margins in the landscape order: the portrait values 10, 20, 30, 40 come back
  // as fourth, third, first, second. Reading and writing with different layouts therefore
  // rearranges the numbers but does not scale them.
  EXPECT_EQ(std::vector<LONG>(caller, caller + 4), (std::vector<LONG>{40, 30, 10, 20}));
  RegCloseKey(key);
}

}  // namespace
