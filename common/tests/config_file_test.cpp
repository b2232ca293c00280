// The per-model configuration file: line lookup, section choice, the override
// table's entries and flags, and the values it writes in each mode.
#include <gtest/gtest.h>

#include <string>

#include "config_file.h"
#include "driver_env.h"

using namespace driver_env;

namespace {

// A section text as CFG_ReadSection hands it out.
WText SectionText(std::initializer_list<const char16_t*> lines) {
  // Each line ends with a zero and one more zero ends the list, so {a=1, b=2} becomes nine code
  // units.
  WText text;
  for (const char16_t* line : lines) {
    text += W(line);
    text.push_back(0);
  }
  text.push_back(0);
  return text;
}

WText Repeat(WCHAR c, std::size_t n) {
  return WText(n, c);
}

class ConfigFile : public DriverEnv {
 protected:
  WText path = DriverFile(u"MODEL.cfg");

  // The default model name has no section of its own in these files, so lookups fall to [default].
  // The result is null when no section fits; otherwise the caller frees it with
  // CFG_FreeOverrideTable.
  CfgOverrideTable* Load(const std::string& text, const char16_t* model = u"Model") {
    WriteText(path, text);
    return CFG_LoadOverrideTable(W(model), path.c_str());
  }
};

TEST(ConfigProfile, KeyOccurrenceGivesFirstMatchAndContinuesOrTakesTheLast) {
  const WText section = SectionText(
      {u"other=1", u"LOGOUT.DDMID=0x0101", u"x=2", u"logout.ddmid=257", u"LOGOUT.DDMID=", u"LOGOUT.DDMID=9"});
  LPWSTR value = nullptr;
  // The return value is the number of the matching line, so a caller continues the search by
  // passing that number plus one; 0 means no match.
  ASSERT_EQ(CFG_FindKeyOccurrence(1, FALSE, section.c_str(), W(u"LOGOUT.DDMID="), &value), 2);
  EXPECT_EQ(WText(value), W(u"0x0101"));
  GlobalFree(value);
  // The output must be null on entry, since a pointer that is already set makes the search refuse.
  // It has to be cleared after every free.
  value = nullptr;
  // Continuing from the next line finds the next match, compared without case;
  // a line no longer than the key does not match.
  ASSERT_EQ(CFG_FindKeyOccurrence(3, FALSE, section.c_str(), W(u"LOGOUT.DDMID="), &value), 4);
  EXPECT_EQ(WText(value), W(u"257"));
  GlobalFree(value);
  value = nullptr;
  ASSERT_EQ(CFG_FindKeyOccurrence(1, TRUE, section.c_str(), W(u"LOGOUT.DDMID="), &value), 6);
  EXPECT_EQ(WText(value), W(u"9"));

  // An output already set, line 0, no text or key: nothing, and the output stays.
  LPWSTR kept = value;
  EXPECT_EQ(CFG_FindKeyOccurrence(1, FALSE, section.c_str(), W(u"x="), &value), 0);
  EXPECT_EQ(value, kept);
  GlobalFree(value);
  value = nullptr;
  EXPECT_EQ(CFG_FindKeyOccurrence(0, FALSE, section.c_str(), W(u"x="), &value), 0);
  EXPECT_EQ(CFG_FindKeyOccurrence(1, FALSE, nullptr, W(u"x="), &value), 0);
  EXPECT_EQ(CFG_FindKeyOccurrence(1, FALSE, section.c_str(), nullptr, &value), 0);
  // The section has six lines, so starting at 7 is past the end and finds nothing.
  EXPECT_EQ(CFG_FindKeyOccurrence(7, FALSE, section.c_str(), W(u"x="), &value), 0);
  EXPECT_EQ(value, nullptr);
}

TEST(ConfigProfile, KeysBeyond46CharactersAreNeverFoundAndLongValuesAreCut) {
  // The limit counts the equals sign: 45 letters and the sign make 46 characters, which is found,
  // and one letter more is not.
  const WText key46 = Repeat(u'k', 45) + W(u"=");
  const WText key47 = Repeat(u'k', 46) + W(u"=");
  const WText value32 = Repeat(u'v', 32);
  const WText value40 = Repeat(u'w', 40);
  const WText section =
      SectionText({(key46 + value32).c_str(), (key47 + value40).c_str(), (W(u"long=") + value40).c_str()});
  WCHAR value[CFG_MAX_VALUE + 1] = {};
  ASSERT_TRUE(CFG_FindKeyValue(section.c_str(), key46.c_str(), value));
  EXPECT_EQ(WText(value), value32);
  // The line with this key is in the section, so only the key's length can make the lookup fail.
  EXPECT_FALSE(CFG_FindKeyValue(section.c_str(), key47.c_str(), value));
  ASSERT_TRUE(CFG_FindKeyValue(section.c_str(), W(u"long="), value));
  // A value of 40 characters comes back as its first 31, although the 32-character value above
  // came back whole.
  EXPECT_EQ(WText(value), Repeat(u'w', 31));
}

TEST_F(ConfigFile, SectionsAreFoundWithoutCaseAndReadWhole) {
  // The comment line is dropped and the blanks around the equals sign in "b = 2" go, so [Default]
  // reads as two lines, a=1 and b=2.
  WriteText(path, "[Default]\r\na=1\r\n; note\r\nb = 2\r\n[DME,1]\r\nbin.AUTO=7");
  EXPECT_TRUE(CFG_HasSection(path.c_str(), W(u"default")));
  EXPECT_TRUE(CFG_HasSection(path.c_str(), W(u"dme,1")));
  // Section names match as a whole: DME does not find [DME,1].
  EXPECT_FALSE(CFG_HasSection(path.c_str(), W(u"DME")));
  LPWSTR text = CFG_ReadSection(path.c_str(), W(u"DEFAULT"));
  ASSERT_NE(text, nullptr);
  // The count is explicit because the text holds zeros: 4 code units for each line with its
  // terminator, plus the closing one.
  EXPECT_EQ(WText(text, 9), SectionText({u"a=1", u"b=2"}));
  GlobalFree(text);
  // The last line has no line break: the buffer still holds the whole list.
  text = CFG_ReadSection(path.c_str(), W(u"DME,1"));
  ASSERT_NE(text, nullptr);
  // Ten characters, their terminator and the closing zero make 12.
  EXPECT_EQ(WText(text, 12), SectionText({u"bin.AUTO=7"}));
  GlobalFree(text);
  EXPECT_EQ(CFG_ReadSection(path.c_str(), W(u"none")), nullptr);
  EXPECT_EQ(CFG_ReadSection(DriverFile(u"MISSING.cfg").c_str(), W(u"default")), nullptr);
}

// One row per behaviour of the override table. Setting values are checked
// after applying mode 0 and mode 1 to a block where the setting holds `seed`;
// kUntouched means the apply left it there.
constexpr DWORD kUntouched = 0xFFFFFFFF;
// Has the same number as kUntouched but serves another column: this one marks an expected lack of
// a value, the other a setting that the apply leaves alone.
constexpr DWORD kNoValue = 0xFFFFFFFF;

// The flags and value describe what the table reports, and the last two columns what each apply
// mode leaves in the settings. The two can differ: an entry may be reported and still be applied
// by no mode.
struct OverrideCase {
  const char* what;
  const char* file;
  const char16_t* model;
  WORD setting;
  WORD flags;   // 0: no entry
  DWORD value;  // CFG_GetOverrideValue as an unsigned 32-bit value, or kNoValue
  DWORD seed;
  DWORD afterDefaults;
  DWORD afterEnforced;
};

// In every row that expects a write, the seed differs from the result, so a skipped write cannot
// pass. For staple.default=9 the seed 0 becomes 10 in the defaults mode and stays 0 in the
// enforced mode; an enforced value is written in both.
const OverrideCase kOverrideCases[] = {
    {"the model's section, blanks, slashes and dashes as underscores",
     "[default]\r\nColorMode.enforced=color\r\n[model_a_1_2]\r\nColorMode.enforced=gray\r\n", u"Model-A 1/2",
     270, CFG_FLAG_ENFORCED, 1, 0, 1, 1},
    {"a model without a section reads \"default\"",
     "[default]\r\nColorMode.enforced=color\r\n[Model_A_1_2]\r\n"
     "ColorMode.enforced=gray\r\n",
     u"Model-B", 270, CFG_FLAG_ENFORCED, 2, 0, 2, 2},
    {"enforced wins over default", "[default]\r\nColorMode.default=color\r\nColorMode.enforced=gray\r\n",
     u"Model", 270, CFG_FLAG_ENFORCED, 1, 0, 1, 1},
    {"a display line alone is reported but applied by no mode", "[default]\r\nColorMode.display=dimout\r\n",
     u"Model", 270, CFG_FLAG_DIMOUT, kNoValue, 2, kUntouched, kUntouched},
    {"a default applies when defaults are built, not after a merge", "[default]\r\nstaple.default=9\r\n",
     u"Model", 320, CFG_FLAG_DEFAULT, 10, 0, 10, kUntouched},
    {"staple 10 swaps to 9", "[default]\r\nstaple.enforced=10\r\n", u"Model", 320, CFG_FLAG_ENFORCED, 9, 0, 9,
     9},
    {"an active switch's group decides over the key line",
     "[default]\r\nColorMode.enforced=color\r\nMONOCOLOR_PRINT=on\r\n", u"Model", 270,
     CFG_FLAG_ENFORCED | CFG_FLAG_DIMOUT, 1, 0, 1, 1},
    {"the switch's second setting", "[default]\r\nMONOCOLOR_PRINT=on\r\n", u"Model", 4129, CFG_FLAG_ENFORCED,
     0, 1, 0, 0},
    {"a switch that is off enforces nothing", "[default]\r\nMONOCOLOR_PRINT=off\r\n", u"Model", 4129, 0,
     kNoValue, 1, kUntouched, kUntouched},
    {"a value outside the setting's map has no effect", "[default]\r\nJobType.default=7\r\n", u"Model", 334,
     CFG_FLAG_DEFAULT, kNoValue, 3, kUntouched, kUntouched},
    {"a number's leading digits count", "[default]\r\nduplex.default=1abc\r\n", u"Model", 16,
     CFG_FLAG_DEFAULT, 2, 1, 2, kUntouched},
    {"an unknown word on an enforced line is 0", "[default]\r\nColorMode.enforced=grey\r\n", u"Model", 270,
     CFG_FLAG_ENFORCED, 0, 2, 0, 0},
    {"an empty value is no line at all", "[default]\r\nColorMode.enforced=\r\n", u"Model", 270, 0, kNoValue,
     2, kUntouched, kUntouched},
    {"value words compare without case",
     "[default]\r\nfont_subst.enforced=TRUE\r\nfont_subst.display=Hide\r\n", u"Model", 292,
     CFG_FLAG_ENFORCED | CFG_FLAG_HIDE, 1, 0, 1, 1},
    {"a printer setting with a word of its own", "[default]\r\nOption_Finisher.default=FinisherA\r\n",
     u"Model", 4359, CFG_FLAG_DEFAULT, 10, 0, 10, kUntouched},
};

TEST_F(ConfigFile, OverrideCases) {
  LoadDataManager();
  for (const OverrideCase& c : kOverrideCases) {
    SCOPED_TRACE(c.what);
    CfgOverrideTable* table = Load(c.file, c.model);
    ASSERT_NE(table, nullptr);
    WORD flags = 0;
    // A setting without an entry returns FALSE and leaves no flags, so the flag word 0 in a row
    // stands for both.
    EXPECT_EQ(CFG_GetOverrideFlags(c.setting, table, &flags), c.flags != 0);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(CFG_IsItemEnforced(c.setting, table), (c.flags & CFG_FLAG_ENFORCED) != 0);
    ULONG_PTR value = 0;
    const BOOL hasValue = CFG_GetOverrideValue(c.setting, table, &value, DMA_TYPE_DWORD);
    EXPECT_EQ(hasValue, c.value != kNoValue);
    // An entry can have flags but no value, as with a display line alone, so the value is compared
    // only when one was returned.
    if (hasValue) {
      EXPECT_EQ(static_cast<DWORD>(value), c.value);
    }

    for (INT mode : {CFG_MODE_DEFAULTS, CFG_MODE_ENFORCED}) {
      // The seed is set again for each mode; otherwise the value written by the defaults mode
      // would hide what the enforced mode does.
      Set(c.setting, c.seed);
      // Returns 1 for any table, even when no setting was changed; only a null table gives 0.
      EXPECT_EQ(CFG_ApplyOverrides(table, settings.data(), printer.data(), mode), 1);
      const DWORD expected = mode == CFG_MODE_DEFAULTS ? c.afterDefaults : c.afterEnforced;
      EXPECT_EQ(Get(c.setting), expected == kUntouched ? c.seed : expected) << "mode " << mode;
    }
    CFG_FreeOverrideTable(table);
  }
}

TEST_F(ConfigFile, EntriesStandInReverseReadingOrderOnePerKey) {
  CfgOverrideTable* table = Load(
      "[default]\r\nColorMode.enforced=gray\r\nColorMode.default=color\r\nstaple.default=2\r\n"
      "SECURE_PRINT=1\r\nLOG=0\r\nUSE_SPECIAL1=maybe\r\n");
  ASSERT_NE(table, nullptr);
  // Three key lines give two entries: the enforced and default lines of ColorMode merge into one,
  // which keeps the enforced value 1 and not the default's 2.
  ASSERT_EQ(table->cKeys, 2);
  // The staple line was read last and so stands first.
  EXPECT_EQ(table->pKeys[0].wSetting, 320);
  EXPECT_EQ(table->pKeys[1].wSetting, 270);
  EXPECT_EQ(table->pKeys[1].nValue, 1);
  EXPECT_EQ(table->pKeys[1].wFlags, CFG_FLAG_ENFORCED);
  // A switch line without a value is ignored; the others keep their values.
  ASSERT_EQ(table->cSwitches, 2);
  EXPECT_EQ(table->pSwitches[0].wSwitch, CFG_SWITCH_LOG);
  EXPECT_EQ(table->pSwitches[0].nValue, 0);
  EXPECT_EQ(table->pSwitches[1].wSwitch, CFG_SWITCH_SECURE_PRINT);
  EXPECT_EQ(table->pSwitches[1].nValue, 1);
  // The active switch's group answers for its settings.
  EXPECT_TRUE(CFG_IsItemEnforced(4099, table));
  CFG_FreeOverrideTable(table);
}

TEST_F(ConfigFile, ValueWordsFollowTheAskedType) {
  CfgOverrideTable* table = Load("[default]\r\nColorMode.default=color\r\n");
  ASSERT_NE(table, nullptr);
  // The low 32 bits are replaced in the type's width; texts have no override.
  ULONG_PTR value = ~static_cast<ULONG_PTR>(0);
  ASSERT_TRUE(CFG_GetOverrideValue(270, table, &value, DMA_TYPE_WORD));
  // All bits were set beforehand, so reading 2 here shows that the upper half of the low 32 bits
  // was cleared as well.
  EXPECT_EQ(static_cast<DWORD>(value), 2u);
  EXPECT_FALSE(CFG_GetOverrideValue(270, table, &value, DMA_TYPE_TEXT));
  // 271 has no entry, unlike 270 just above, whose entry exists but gives nothing for the text
  // type.
  EXPECT_FALSE(CFG_GetOverrideValue(271, table, &value, DMA_TYPE_DWORD));
  CFG_FreeOverrideTable(table);
  // A null table answers that there is no entry and applies nothing.
  WORD flags = 0;
  EXPECT_FALSE(CFG_GetOverrideFlags(270, nullptr, &flags));
  EXPECT_FALSE(CFG_GetOverrideValue(270, nullptr, &value, DMA_TYPE_DWORD));
  EXPECT_EQ(CFG_ApplyOverrides(nullptr, settings.data(), printer.data(), CFG_MODE_DEFAULTS), 0);
}

TEST_F(ConfigFile, NoFileOrNoSectionGivesNoTable) {
  const std::size_t blocks = pt::LiveHeapBlockCount();
  EXPECT_EQ(CFG_LoadOverrideTable(W(u"Model"), DriverFile(u"MISSING.cfg").c_str()), nullptr);
  // A section exists, but neither the model's nor [default], so no table is made.
  EXPECT_EQ(Load("[other]\r\nColorMode.enforced=gray\r\n"), nullptr);
  EXPECT_EQ(Load(""), nullptr);
  EXPECT_EQ(CFG_LoadOverrideTable(W(u"Model"), nullptr), nullptr);
  // Each failed load must also release whatever it allocated on the way.
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
}

TEST_F(ConfigFile, TheModelCommentComesFromTheModelsSection) {
  WriteText(path,
            "[default]\r\nCOMMENT=fallback\r\n[Model_A]\r\ncomment=Deployed for floor 3 = east wing\r\n");
  // The blank in the model name matches the underscore in the section name, and the key matches
  // without case. Only the first equals sign separates key from value, so the second one stays in
  // the comment.
  LPWSTR comment = CFG_ReadModelComment(W(u"Model A"), path.c_str());
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(WText(comment), W(u"Deployed for floor 3 = east wing"));
  GlobalFree(comment);
  // This model has no section, so the comment comes from [default].
  comment = CFG_ReadModelComment(W(u"Other"), path.c_str());
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(WText(comment), W(u"fallback"));
  GlobalFree(comment);
  EXPECT_EQ(CFG_ReadModelComment(W(u"Other"), DriverFile(u"MISSING.cfg").c_str()), nullptr);
}

}  // namespace
