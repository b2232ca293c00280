// Records: the round trip of every type at every format level, lookups,
// light and full reads, release, and the level-dependent accessors.
#include <cstring>
#include <fstream>
#include <string>

#include "ddd_test_support.h"

using namespace ddd_test;

namespace {

// The level checks below change at 512, 768, 1024, 1280 and 4096. 256 lies under all of these
// steps and 5632 above them, so both sides of each step are run. A new level also needs its own
// ROUNDTRP.DDD in a folder named after it.
constexpr DWORD kLevels[] = {256, 512, 768, 1024, 1280, 4096, 5632};

// Level 512 gives F:\L512\ROUNDTRP.DDD. Copying character by character widens the text correctly
// because the path is plain ASCII.
WText RoundTripPath(DWORD level) {
  const std::string path = "F:\\L" + std::to_string(level) + "\\ROUNDTRP.DDD";
  return WText(path.begin(), path.end());
}

// Copies the bytes instead of casting the pointer, so the data needs no alignment. It takes four
// bytes in every case, so use it only on values at least that long.
DWORD DwordAt(LPCVOID p) {
  DWORD v = 0;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Runs the same body once for each level, which arrives through GetParam.
class DddRoundTrip : public DddTest, public ::testing::WithParamInterface<DWORD> {
 protected:
  // Reads a record by its position, light or full.
  Record Read(OpenContext& db, WORD type, BOOL full, WORD position = 1) {
    // EXPECT is used because a fatal ASSERT cannot return from a function with a result. After a
    // failed read the caller still gets the Record, and the trace names the type.
    Record r;
    EXPECT_EQ(DDD_ReadRecordByIndex(full, db.main(), db.companion(), type, position, &r.p), DDD_OK)
        << "type " << type;
    return r;
  }
};

TEST_P(DddRoundTrip, EveryRecordTypeReadsBackToTheSource) {
  const DWORD level = GetParam();
  {
    // The inner block closes the databases before the heap count at the end of the test is
    // compared with its starting value.
    OpenContext db(RoundTripPath(level).c_str());
    ASSERT_NE(db.context, nullptr);
    EXPECT_EQ(db.main()->level, level);
    EXPECT_EQ(db.companion()->level, level);
    EXPECT_EQ(db.main()->version, DDD_ComposeVersion(2, 16, 300));
    // The same property number gives 999 in the main database and 55 in the companion, so the
    // lookup stays within the database it is handed.
    EXPECT_EQ(DDD_GetPropertyValue(db.main(), 4, 2, 0), 999u);
    EXPECT_EQ(DDD_GetPropertyValue(db.companion(), 4, 2, 0), 55u);
    // Highest and lowest bit are both set: a read cut to 16 bits would give 1 instead.
    EXPECT_EQ(DDD_GetPropertyValue(db.main(), 12, 4, 0), 0x80000001u);
    EXPECT_EQ(PropertyText(db.main(), 36, 2), W(u"m2"));
    EXPECT_EQ(PropertyText(db.main(), 30), W(u"Software\\Corvane\\Test\\"));

    // Both kinds of read must give the same fields. Where they differ, the expected value below is
    // chosen by full.
    for (BOOL full : {FALSE, TRUE}) {
      SCOPED_TRACE(full ? "full read" : "light read");
      {
        Record r = Read(db, DDD_REC_PRINTER_FEATURE, full);
        auto* f = r.as<DddFeatureRecord>();
        EXPECT_EQ(TextOf(f->pszName), W(u"Input Tray"));
        EXPECT_EQ(f->wAttribute, 2);
        EXPECT_EQ(f->wDefaultOption, 2);
        EXPECT_EQ(f->wValue, 9);
        // Fatal, because the next line indexes the second cell, which a shorter list would not
        // have.
        ASSERT_EQ(f->wOptionCount, 2);
        EXPECT_EQ(f->options.pCells[1].wFirst, 2);
        EXPECT_EQ(f->forward.wCount, 1);
        EXPECT_EQ(f->reverse.pCells[0].wFirst, 1);
        EXPECT_EQ(f->wPicture, 1);
        // The second name is filled from level 1024 on; at 768, for example, it compares as empty
        // text.
        EXPECT_EQ(TextOf(f->pszSecondName), level >= 1024 ? W(u"Tray") : W(u""));
      }
      {
        Record r = Read(db, DDD_REC_DOCUMENT_FEATURE, full);
        EXPECT_EQ(TextOf(DDD_GetRecordName(r.p)), W(u"Orientation"));
        EXPECT_EQ(r.as<DddFeatureRecord>()->wOptionCount, 2);
      }
      // Both range types share the minimum and maximum accessors, with limits 1 and 999. The name,
      // list and codes are checked only for the first type.
      for (WORD type : {DDD_REC_RANGE, DDD_REC_RANGE2}) {
        Record r = Read(db, type, full);
        ASSERT_NE(DDD_GetRangeMinimum(r.p), nullptr);
        EXPECT_EQ(DDD_GetRangeMinimum(r.p)->wFirst, 1);
        EXPECT_EQ(DDD_GetRangeMaximum(r.p)->wFirst, 999);
        if (type == DDD_REC_RANGE) {
          auto* range = r.as<DddRangeRecord>();
          EXPECT_EQ(TextOf(range->pszName), W(u"Copies"));
          EXPECT_EQ(range->wValue, 11);
          const DddCell* cell = nullptr;
          ASSERT_EQ(DDD_GetRangeListEntry(r.p, 3, &cell), DDD_OK);
          EXPECT_EQ(cell->wFirst, 3);
          WORD code = 0;
          ASSERT_EQ(DDD_GetRangeCode(r.p, 2, &code), DDD_OK);
          EXPECT_EQ(code, 20);
          // Positions count from 1. One past the end is not found, while 0 is no position at all
          // and gives an error.
          EXPECT_EQ(DDD_GetRangeCode(r.p, 4, &code), DDD_NOT_FOUND);
          EXPECT_EQ(DDD_GetRangeListEntry(r.p, 0, &cell), DDD_ERROR);
          // Two fields with different starting levels: at 512 the byte is already 4 while the
          // second name is still empty, and from 1024 both are filled.
          EXPECT_EQ(range->bByte, level >= 512 ? 4 : 0);
          EXPECT_EQ(TextOf(range->pszSecondName), level >= 1024 ? W(u"Cp") : W(u""));
        }
      }
      {
        Record r = Read(db, DDD_REC_CONSTRAINT, full);
        auto* c = r.as<DddConstraintRecord>();
        EXPECT_EQ(c->element.wFirst, 1);
        EXPECT_EQ(c->element.bByte, 2);
        EXPECT_EQ(c->element.wSecond, 270);
        // The typed value means something only when this flag is set, so the test stops here
        // before reading it.
        ASSERT_TRUE(c->element.fHasValue);
        EXPECT_EQ(c->element.value.wType, 3);
        EXPECT_EQ(*static_cast<const BYTE*>(DDD_TypedValueData(&c->element.value)), 1);
        EXPECT_EQ(c->wMode, 3);
        EXPECT_EQ(TextOf(c->pszText), W(u"No colour"));
        ASSERT_EQ(c->conditions.wCount, 1);
        EXPECT_EQ(c->conditions.pCells[0].wSecond, 271);
        EXPECT_EQ(c->conditions.pCells[0].bTrail, 8);
        EXPECT_EQ(c->conditions.pCells[0].value.wType, 5);
        EXPECT_EQ(DwordAt(DDD_TypedValueData(&c->conditions.pCells[0].value)), 9u);
        ASSERT_EQ(c->changes.wCount, 1);
        EXPECT_EQ(c->changes.pCells[0].wSecond, 293);
        EXPECT_EQ(DwordAt(DDD_TypedValueData(&c->changes.pCells[0].value)), 1u);  // a flag, as 32 bits
      }
      {
        Record r = Read(db, DDD_REC_CONSTRAINT2, full);
        auto* c = r.as<DddConstraintRecord>();
        EXPECT_EQ(c->element.wSecond, 454);
        // The counterpart of the record above: an element without a value, and a constraint
        // without text, whose pointer is null and not an empty string.
        EXPECT_FALSE(c->element.fHasValue);
        EXPECT_EQ(c->pszText, nullptr);
      }
      {
        Record r = Read(db, DDD_REC_IMAGE, full);
        WORD width = 0, height = 0;
        BYTE* data = nullptr;
        ASSERT_EQ(DDD_GetImageData(db.main(), db.companion(), r.p, &width, &height, &data), DDD_OK);
        EXPECT_EQ(width, 32);
        EXPECT_EQ(height, 16);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data[3], 4);
        // The image data is a separate allocation owned by the caller. Without this release the
        // heap count at the end would not match.
        DDD_FreeMemory(data);
      }
      {
        Record r = Read(db, DDD_REC_PAPER, full);
        EXPECT_EQ(TextOf(DDD_GetRecordName(r.p)), W(u"A4"));
        EXPECT_EQ(DDD_GetPaperSize(r.p)->wFirst, 2100);
        EXPECT_EQ(DDD_GetPaperSize(r.p)->wSecond, 2970);
        // The field is an unsigned WORD, so -10 is held as 65526 and the cast to SHORT restores
        // the sign.
        EXPECT_EQ(static_cast<SHORT>(DDD_GetPaperOrigin(r.p)->wFirst), -10);
        EXPECT_EQ(DDD_GetPaperMinimum(r.p)->wSecond, 1000);
        EXPECT_EQ(DDD_GetPaperMaximum(r.p)->wFirst, 3000);
        DddPair leftBottom{}, rightTop{};
        ASSERT_EQ(DDD_GetPaperAdjustments(r.p, &leftBottom, &rightTop), DDD_OK);
        EXPECT_EQ(leftBottom.wSecond, 50);
        EXPECT_EQ(rightTop.wFirst, 60);
        auto* paper = r.as<DddPaperRecord>();
        EXPECT_EQ(paper->wFourthId, level >= 512 ? 4 : 0);  // a companion pairs record
        EXPECT_EQ(paper->fourth[1].wSecond, level >= 512 ? 14 : 0);
        WORD extra = 0;
        // Below level 1280 the accessor refuses and must leave extra at the 0 it started with,
        // which the next line checks.
        EXPECT_EQ(DDD_GetRecordExtraValue(r.p, &extra), level >= 1280 ? DDD_OK : DDD_ERROR);
        EXPECT_EQ(extra, level >= 1280 ? 77 : 0);
      }
      {
        Record r = Read(db, DDD_REC_DEVICE_FONT, full);
        LPCWSTR face = nullptr;
        ASSERT_EQ(DDD_GetFontFaceName(r.p, 2, &face), DDD_OK);
        EXPECT_EQ(TextOf(face), W(u"Courier10"));
        // The faces are numbered from 1 and there are two of them, so 3 is just past the end.
        EXPECT_EQ(DDD_GetFontFaceName(r.p, 3, &face), DDD_NOT_FOUND);
        EXPECT_EQ(TextOf(r.as<DddFontRecord>()->pszSecondName), W(u"CourierPS"));
        EXPECT_EQ(r.as<DddFontRecord>()->secondList.wCount, 1);
        EXPECT_EQ(DDD_GetFontRecordSize(r.p), 4u);
        // The size is known after either read, but the attribute bytes come only with a full one.
        // A light read answers a null pointer, so callers have to check for it. Index 3 is the
        // last of the four bytes.
        if (full) {
          ASSERT_NE(DDD_GetFontAttributes(r.p), nullptr);
          EXPECT_EQ(DDD_GetFontAttributes(r.p)[3], 0x0d);
        } else {
          EXPECT_EQ(DDD_GetFontAttributes(r.p), nullptr);
        }
        WORD extra = 0, count = 0;
        // Unlike the paper's extra value, the font's is there at every level.
        EXPECT_EQ(DDD_GetRecordExtraValue(r.p, &extra), DDD_OK);
        EXPECT_EQ(extra, 5);
        ASSERT_EQ(DDD_GetValueListCount(r.p, &count), DDD_OK);
        // Below level 1024 the call still succeeds and answers a count of 0; it is not an error as
        // with the presets further down.
        EXPECT_EQ(count, level >= 1024 ? 2 : 0);
        if (level >= 1024) {
          WORD length = 0, type = 0;
          LPCVOID value = nullptr;
          ASSERT_EQ(DDD_GetValueListEntry(r.p, 1, &length, &type, &value), DDD_OK);
          EXPECT_EQ(type, DDD_VALUE_TEXT);
          // The length is in bytes and includes the terminator: 16 characters, with the padding
          // spaces kept, plus one.
          EXPECT_EQ(length, 17 * sizeof(WCHAR));
          EXPECT_EQ(TextOf(static_cast<LPCWSTR>(value)), W(u"Courier         "));
          ASSERT_EQ(DDD_GetValueListEntry(r.p, 2, &length, &type, &value), DDD_OK);
          EXPECT_EQ(type, 3);
          EXPECT_EQ(length, 2);
          // The entry is two bytes long, low byte first, so it is put together by hand: 21 + (1 <<
          // 8) = 277. DwordAt would read past its end.
          EXPECT_EQ(static_cast<const BYTE*>(value)[0] | (static_cast<const BYTE*>(value)[1] << 8), 277);
        }
      }
      {
        Record r = Read(db, DDD_REC_DATA, full);
        auto* d = r.as<DddDataRecord>();
        EXPECT_EQ(d->bForm, 1);
        EXPECT_EQ(d->wSecond, 4);
        // A light read fills the small fields but leaves the data out, so the size is 0 and the
        // pointer null together.
        EXPECT_EQ(d->cbData, full ? 4u : 0u);
        EXPECT_EQ(d->pData != nullptr, full != FALSE);
        // Positions run on from the main database into the companion: the second data record is
        // the companion's, as wSource shows.
        Record companionData = Read(db, DDD_REC_DATA, full, 2);
        EXPECT_EQ(companionData.p->wSource, DDD_KIND_COMPANION);
        EXPECT_EQ(companionData.as<DddDataRecord>()->bForm, 2);
      }
      {
        Record r = Read(db, DDD_REC_PRINTER_OPTION, full);
        auto* o = r.as<DddOptionRecord>();
        EXPECT_EQ(TextOf(o->pszName), W(u"Tray 1"));
        EXPECT_EQ(o->wRefType, DDD_REC_PAPER);
        EXPECT_EQ(o->value.wType, 3);
        EXPECT_EQ(o->value.wLength, 2);
        EXPECT_EQ(o->wPicture, 1);
        // The light read leaves the value and the constraint lists empty.
        EXPECT_EQ(o->wValue, full ? 7 : 0);
        EXPECT_EQ(o->forward.wCount, full ? 1 : 0);
        EXPECT_EQ(o->reverse.wCount, full ? 1 : 0);
        Record second = Read(db, DDD_REC_PRINTER_OPTION, full, 2);
        EXPECT_EQ(TextOf(static_cast<LPCWSTR>(DDD_TypedValueData(&second.as<DddOptionRecord>()->value))),
                  W(u"Manual"));
      }
      {
        Record flag = Read(db, DDD_REC_DOCUMENT_OPTION, full);
        // A flag is normalized on reading: whatever nonzero byte is stored, here 0x7F, becomes 1
        // in a four-byte value.
        EXPECT_EQ(DwordAt(DDD_TypedValueData(&flag.as<DddOptionRecord>()->value)), 1u);  // 0x7F
        EXPECT_EQ(flag.as<DddOptionRecord>()->value.wLength, 4);
        Record integer = Read(db, DDD_REC_DOCUMENT_OPTION, full, 2);
        EXPECT_EQ(integer.p->wSource, DDD_KIND_COMPANION);
        // The 32 bits hold 0xFFFFFFFB; read as signed they are -5, so the sign survives the
        // widening.
        EXPECT_EQ(static_cast<LONG>(DwordAt(DDD_TypedValueData(&integer.as<DddOptionRecord>()->value))), -5);
      }
      {
        Record r = Read(db, DDD_REC_COMMAND, full);
        EXPECT_EQ(TextOf(DDD_GetCommandText(r.p)), W(u"@PJL SET X"));
        EXPECT_EQ(TextOf(DDD_GetCommandValue(r.p)), W(u"ON"));
        EXPECT_EQ(r.as<DddCommandRecord>()->wValue, 3);
        WORD extra = 0;
        // The same accessor and the same level step as for the paper, but the value comes from the
        // command record's own field.
        EXPECT_EQ(DDD_GetRecordExtraValue(r.p, &extra), level >= 1280 ? DDD_OK : DDD_ERROR);
        EXPECT_EQ(extra, level >= 1280 ? 15 : 0);
      }
      {
        Record r = Read(db, DDD_REC_COND_BYTES, full);
        auto* b = r.as<DddCondBytesRecord>();
        EXPECT_EQ(b->bSecond, 2);
        ASSERT_EQ(b->cbBytes, 2);
        EXPECT_EQ(b->pBytes[0], 0x1b);
        EXPECT_EQ(b->conditions.pCells[0].wSecond, 301);
      }
      {
        Record r = Read(db, DDD_REC_PICTURE, full);
        ASSERT_NE(r.as<DddPictureRecord>()->pPicture, nullptr);
        // The picture is a block with a head of its own, and its kind is checked apart from the
        // type of the record that holds it.
        EXPECT_EQ(r.as<DddPictureRecord>()->pPicture->head.wKind, DDD_CELL_PICTURE);
        EXPECT_EQ(r.as<DddPictureRecord>()->pPicture->cbSize, 4);
      }
      {
        Record r;
        // Read directly and not through the fixture's helper, which expects success: below level
        // 512 this type has to be refused and the pointer left null.
        const WORD status =
            DDD_ReadRecordByIndex(full, db.main(), db.companion(), DDD_REC_FLAGGED_NAME, 1, &r.p);
        if (level < 512) {
          EXPECT_EQ(status, DDD_ERROR);  // the type does not exist below level 512
          EXPECT_EQ(r.p, nullptr);
        } else {
          ASSERT_EQ(status, DDD_OK);
          BYTE flag = 0;
          EXPECT_EQ(DDD_GetRecordFlagByte(r.p, &flag), DDD_OK);
          EXPECT_EQ(flag, 1);
          EXPECT_EQ(TextOf(r.as<DddFlaggedNameRecord>()->pszSecondName), level >= 1024 ? W(u"Sec") : W(u""));
        }
      }
      {
        Record r = Read(db, DDD_REC_VALUE_LIST, full);
        auto* v = r.as<DddValueListRecord>();
        EXPECT_EQ(v->bValueType, 3);
        ASSERT_EQ(v->wCount, 3);
        EXPECT_EQ(v->wElementSize, 2);
        // The elements are packed bytes. With an element size of 2 the third starts at offset 4,
        // low byte first: 44 + (1 << 8) = 300.
        EXPECT_EQ(v->pElements[4] | (v->pElements[5] << 8), 300);
        // The elements stay in the database copy.
        EXPECT_GE(v->pElements, db.main()->data);
        // Because the pointer lies inside the main database's buffer, the elements can be used
        // only while that database is open.
        EXPECT_LT(v->pElements, db.main()->data + db.main()->length);
      }
      {
        Record r = Read(db, DDD_REC_PRESET, full);
        WORD count = 0, setting = 0, length = 0, type = 0;
        const DddTypedValue* value = nullptr;
        // The record itself reads at every level, but below 768 its accessor answers an error.
        // This is why the entry checks sit behind the level test.
        EXPECT_EQ(DDD_GetPresetCount(r.p, &count), level >= 768 ? DDD_OK : DDD_ERROR);
        if (level >= 768) {
          EXPECT_EQ(count, 3);
          ASSERT_EQ(DDD_GetPresetEntry(r.p, 2, &setting, &length, &type, &value), DDD_OK);
          EXPECT_EQ(setting, 297);
          EXPECT_EQ(type, DDD_VALUE_TEXT);
          EXPECT_EQ(TextOf(static_cast<LPCWSTR>(DDD_TypedValueData(value))), W(u"Draft"));
          ASSERT_EQ(DDD_GetPresetEntry(r.p, 1, &setting, &length, &type, &value), DDD_OK);
          EXPECT_EQ(value->fInline, 1);
          // A short value is kept inside the value structure, and DDD_TypedValueData hides the
          // difference. 300 is 0x012C, stored as 2C 01, so the second byte is 1.
          EXPECT_EQ(static_cast<const BYTE*>(DDD_TypedValueData(value))[1], 1);  // 300
          EXPECT_EQ(DDD_GetPresetEntry(r.p, 4, &setting, &length, &type, &value), DDD_NOT_FOUND);
          EXPECT_EQ(DDD_GetPresetEntry(r.p, 0, &setting, &length, &type, &value), DDD_ERROR);
        }
      }
      {
        Record r = Read(db, DDD_REC_TEXT_LIST, full);
        EXPECT_EQ(r.p->wSource, DDD_KIND_COMPANION);
        auto* t = r.as<DddTextListRecord>();
        EXPECT_EQ(t->wValueLength, 4);  // forced for a flag type
        EXPECT_EQ(t->wThird, 5);
        LPCWSTR text = nullptr;
        ASSERT_EQ(DDD_GetRecordString(r.p, 2, &text), DDD_OK);
        EXPECT_EQ(TextOf(text), W(u"two"));
        // Past the end of a string list the answer is an error, not DDD_NOT_FOUND as for range,
        // face and preset entries.
        EXPECT_EQ(DDD_GetRecordString(r.p, 3, &text), DDD_ERROR);
        WORD extra = 0;
        // The latest step of the test: among the levels run, only 4096 and 5632 have this value.
        EXPECT_EQ(DDD_GetRecordExtraValue(r.p, &extra), level >= 4096 ? DDD_OK : DDD_ERROR);
        WORD count = 0;
        ASSERT_EQ(DDD_GetValueListCount(r.p, &count), DDD_OK);
        EXPECT_EQ(count, 2);
      }
      {
        Record r = Read(db, DDD_REC_COND_TRIPLES, full);
        auto* t = r.as<DddTriplesRecord>();
        ASSERT_EQ(t->triples.wCount, 2);
        EXPECT_EQ(t->triples.pCells[1].wThird, 6);
        EXPECT_EQ(t->conditions.pCells[0].value.wType, 3);
        // A condition can name a value type and still carry no value, so the type alone must not
        // be taken as a sign that there is data.
        EXPECT_FALSE(t->conditions.pCells[0].fHasValue);
      }
    }
  }
  // Whatever the reads allocated has to be gone by now, at each level and after light and full
  // reads alike.
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocksAtStart);
}

INSTANTIATE_TEST_SUITE_P(Levels, DddRoundTrip, ::testing::ValuesIn(kLevels));

class DddRecords : public DddTest {};

TEST_F(DddRecords, LookupsByIdentifierPositionAndOptionNumber) {
  OpenContext db(TEXT("F:\\L5632\\ROUNDTRP.DDD"));
  ASSERT_NE(db.context, nullptr);
  // There are five of these records over both databases. A type without records of its own, or a
  // null database, counts as 0 and is not an error the caller could see.
  EXPECT_EQ(DDD_GetRecordCount(db.main(), DDD_REC_PAIRS), 5);
  EXPECT_EQ(DDD_GetRecordCount(db.main(), DDD_REC_HEADER), 0);
  EXPECT_EQ(DDD_GetRecordCount(nullptr, DDD_REC_PAIRS), 0);
  struct Case {
    WORD type;
    WORD key;
    BOOL byId;
    WORD status;
  };
  // Two kinds of failure are kept apart. A valid type with no such identifier or position is not
  // found (6 of 5); position 0, the header and the types 2 and 24 are errors, whatever the key.
  const Case cases[] = {
      {DDD_REC_PAIRS, 4, TRUE, DDD_OK},
      {DDD_REC_PAIRS, 6, TRUE, DDD_NOT_FOUND},
      {DDD_REC_PAIRS, 5, FALSE, DDD_OK},
      {DDD_REC_PAIRS, 6, FALSE, DDD_NOT_FOUND},
      {DDD_REC_PAIRS, 0, FALSE, DDD_ERROR},
      {DDD_REC_HEADER, 1, TRUE, DDD_ERROR},
      {2, 1, TRUE, DDD_ERROR},
      {24, 1, TRUE, DDD_ERROR},
  };
  for (const Case& c : cases) {
    Record r;
    const WORD status = c.byId ? DDD_ReadRecord(FALSE, db.main(), db.companion(), c.type, c.key, 0, &r.p)
                               : DDD_ReadRecordByIndex(FALSE, db.main(), db.companion(), c.type, c.key, &r.p);
    EXPECT_EQ(status, c.status) << c.type << "/" << c.key;
    // The output is set exactly when the status is DDD_OK, so a caller may test either.
    EXPECT_EQ(r.p != nullptr, status == DDD_OK);
  }
  // The n-th option of a feature, read through the feature's option list.
  Record second;
  // A nonzero last number changes what is read: the key still names the feature, but the record
  // returned is its second option and has the option's type.
  ASSERT_EQ(DDD_ReadRecord(TRUE, db.main(), db.companion(), DDD_REC_PRINTER_FEATURE, 1, 2, &second.p),
            DDD_OK);
  EXPECT_EQ(second.p->wType, DDD_REC_PRINTER_OPTION);
  EXPECT_EQ(TextOf(DDD_GetRecordName(second.p)), W(u"Tray 2"));
  Record landscape;
  ASSERT_EQ(DDD_ReadRecord(FALSE, db.main(), db.companion(), DDD_REC_DOCUMENT_FEATURE, 1, 2, &landscape.p),
            DDD_OK);
  EXPECT_EQ(landscape.p->wType, DDD_REC_DOCUMENT_OPTION);
  EXPECT_EQ(TextOf(DDD_GetRecordName(landscape.p)), W(u"Landscape"));
  Record third;
  // The feature lists two options, so a third is not found and third.p stays without a record.
  EXPECT_EQ(DDD_ReadRecord(TRUE, db.main(), db.companion(), DDD_REC_PRINTER_FEATURE, 1, 3, &third.p),
            DDD_NOT_FOUND);
  // The record an option refers to.
  Record tray;
  ASSERT_EQ(DDD_ReadRecord(TRUE, db.main(), db.companion(), DDD_REC_PRINTER_OPTION, 1, 0, &tray.p), DDD_OK);
  Record paper;
  WORD type = 0;
  // Follows the reference type and identifier held in the option; type tells the caller which
  // record came back. Below, a paper passed in the option's place is refused.
  ASSERT_EQ(DDD_ReadOptionDetail(FALSE, db.main(), db.companion(), tray.p, &type, &paper.p), DDD_OK);
  EXPECT_EQ(type, DDD_REC_PAPER);
  EXPECT_EQ(TextOf(DDD_GetRecordName(paper.p)), W(u"A4"));
  Record notAnOption;
  EXPECT_EQ(DDD_ReadOptionDetail(FALSE, db.main(), db.companion(), paper.p, &type, &notAnOption.p),
            DDD_ERROR);
  // Picture data named by a property.
  WORD first = 0, secondValue = 0;
  BYTE* data = DDD_GetRawDataByProperty(db.main(), db.companion(), 40, &first, &secondValue);
  ASSERT_NE(data, nullptr);  // property 40 names data record 2, in the companion
  EXPECT_EQ(first, 5);
  EXPECT_EQ(data[0], 0xff);
  DDD_FreeMemory(data);
}

TEST_F(DddRecords, EdgeEncodingsOfRecords) {
  OpenContext db(TEXT("F:\\edges\\EDGES.DDD"));
  ASSERT_NE(db.context, nullptr);
  Record paper;
  ASSERT_EQ(DDD_ReadRecord(TRUE, db.main(), db.companion(), DDD_REC_PAPER, 1, 0, &paper.p), DDD_OK);
  // A name stored empty comes back as null, so callers cannot assume that a record has a text.
  EXPECT_EQ(DDD_GetRecordName(paper.p), nullptr);
  EXPECT_EQ(paper.as<DddPaperRecord>()->bByte, 7);  // follows the empty name directly
  EXPECT_EQ(paper.as<DddPaperRecord>()->wExtra, 9);
  Record empty;
  ASSERT_EQ(DDD_ReadRecord(FALSE, db.main(), db.companion(), DDD_REC_PRINTER_OPTION, 1, 0, &empty.p), DDD_OK);
  EXPECT_EQ(empty.as<DddOptionRecord>()->value.wType, 3);
  EXPECT_EQ(empty.as<DddOptionRecord>()->value.wLength, 0);
  // A value can have a type and a length of 0. Its data pointer is then null, so the length has to
  // be checked before the data is read.
  EXPECT_EQ(DDD_TypedValueData(&empty.as<DddOptionRecord>()->value), nullptr);
  Record flag;
  ASSERT_EQ(DDD_ReadRecord(FALSE, db.main(), db.companion(), DDD_REC_PRINTER_OPTION, 2, 0, &flag.p), DDD_OK);
  EXPECT_EQ(DwordAt(DDD_TypedValueData(&flag.as<DddOptionRecord>()->value)), 1u);
  // An attribute size far beyond the file is refused before anything is allocated.
  for (BOOL full : {FALSE, TRUE}) {
    Record font;
    // The light read refuses too, although it would not have fetched the attributes: the size is
    // checked in both.
    EXPECT_EQ(DDD_ReadRecord(full, db.main(), db.companion(), DDD_REC_DEVICE_FONT, 1, 0, &font.p), DDD_ERROR);
    EXPECT_EQ(font.p, nullptr);
  }
}

TEST_F(DddRecords, ValueListEntriesLeaveOutputsAloneOutsideTheList) {
  OpenContext db(TEXT("F:\\L5632\\ROUNDTRP.DDD"));
  ASSERT_NE(db.context, nullptr);
  Record font;
  ASSERT_EQ(DDD_ReadRecord(TRUE, db.main(), db.companion(), DDD_REC_DEVICE_FONT, 1, 0, &font.p), DDD_OK);
  // The font's list has two entries at this level, so 0 lies before it and 3 just after it.
  for (WORD index : {0, 3}) {
    // Marker values that no successful call would leave in place. The pointer is aimed at length
    // for the same reason, so any write to an output shows.
    WORD length = 0xAAAA, type = 0xBBBB;
    LPCVOID value = &length;
    EXPECT_EQ(DDD_GetValueListEntry(font.p, index, &length, &type, &value),
              index == 0 ? DDD_ERROR : DDD_NOT_FOUND);
    EXPECT_EQ(length, 0xAAAA);
    EXPECT_EQ(type, 0xBBBB);
    EXPECT_EQ(value, &length);
  }
  Record paper;
  ASSERT_EQ(DDD_ReadRecord(TRUE, db.main(), db.companion(), DDD_REC_PAPER, 1, 0, &paper.p), DDD_OK);
  WORD length = 0, type = 0, count = 0;
  LPCVOID value = nullptr;
  // A paper has no value list, so entry and count are both errors, unlike a font with an empty
  // list, which answers 0.
  EXPECT_EQ(DDD_GetValueListEntry(paper.p, 1, &length, &type, &value), DDD_ERROR);
  EXPECT_EQ(DDD_GetValueListCount(paper.p, &count), DDD_ERROR);
}

TEST_F(DddRecords, FreeRecordChecksTheTypeAndFreesOwnedParts) {
  OpenContext db(TEXT("F:\\L5632\\ROUNDTRP.DDD"));
  ASSERT_NE(db.context, nullptr);
  EXPECT_EQ(PropertyText(db.main(), 17), W(u"String zero"));  // the string cache has its buffer from here on
  // Taken only after the string lookup above; otherwise the cache's buffer would count as a leak.
  const std::size_t blocks = pt::LiveHeapBlockCount();
  ModelRecord* font = nullptr;
  ASSERT_EQ(DDD_ReadRecord(TRUE, db.main(), db.companion(), DDD_REC_DEVICE_FONT, 1, 0, &font), DDD_OK);
  // A type that does not match is refused and nothing is freed: the pointer stays set and the
  // record can still be released properly.
  EXPECT_EQ(DDD_FreeRecord(&font, DDD_REC_PAPER), DDD_ERROR);
  EXPECT_NE(font, nullptr);
  EXPECT_GT(pt::LiveHeapBlockCount(), blocks);
  // -1 accepts a record of any type. Success also clears the caller's pointer, so the repeated
  // call below finds null and answers an error instead of freeing twice.
  EXPECT_EQ(DDD_FreeRecord(&font, -1), DDD_OK);
  EXPECT_EQ(font, nullptr);
  EXPECT_EQ(DDD_FreeRecord(&font, -1), DDD_ERROR);
  EXPECT_EQ(DDD_FreeRecord(nullptr, -1), DDD_ERROR);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
  EXPECT_FALSE(DDD_ReleaseRecord(nullptr));
  EXPECT_FALSE(DDD_FreeFlatRecord(nullptr));
  // Records of known types start zero-filled with their head; others are not made.
  ModelRecord* fresh = DDD_NewRecord(db.main(), DDD_REC_PRESET);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->wType, DDD_REC_PRESET);
  EXPECT_EQ(fresh->pDatabase, db.main());
  EXPECT_TRUE(DDD_ReleaseRecord(fresh));
  // The same two type numbers that the lookups refuse give no record here either, so nothing is
  // left to release.
  EXPECT_EQ(DDD_NewRecord(db.main(), 2), nullptr);
  EXPECT_EQ(DDD_NewRecord(db.main(), 24), nullptr);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
}

TEST_F(DddRecords, LevelDependentFieldsAnswerByTheirOwnDatabase) {
  // Both opening orders are run, because a level remembered from the first or the last database
  // opened would pass in one order and fail in the other.
  for (bool highFirst : {true, false}) {
    SCOPED_TRACE(highFirst ? "1280 opened first" : "256 opened first");
    auto* first = DDD_OpenModelContextFromPath(highFirst ? TEXT("F:\\L1280\\ROUNDTRP.DDD")
                                                         : TEXT("F:\\L256\\ROUNDTRP.DDD"));
    auto* second = DDD_OpenModelContextFromPath(highFirst ? TEXT("F:\\L256\\ROUNDTRP.DDD")
                                                          : TEXT("F:\\L1280\\ROUNDTRP.DDD"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ModelContext* high = highFirst ? first : second;
    ModelContext* low = highFirst ? second : first;
    Record highPaper, lowPaper, lowPreset;
    ASSERT_EQ(DDD_ReadRecord(TRUE, high->main, high->companion, DDD_REC_PAPER, 1, 0, &highPaper.p), DDD_OK);
    ASSERT_EQ(DDD_ReadRecord(TRUE, low->main, low->companion, DDD_REC_PAPER, 1, 0, &lowPaper.p), DDD_OK);
    WORD extra = 0;
    EXPECT_EQ(DDD_GetRecordExtraValue(highPaper.p, &extra), DDD_OK);
    EXPECT_EQ(extra, 77);
    // Both contexts are open at this point, yet the paper from level 256 is refused while the one
    // from 1280 has just answered 77.
    EXPECT_EQ(DDD_GetRecordExtraValue(lowPaper.p, &extra), DDD_ERROR);
    ASSERT_EQ(DDD_ReadRecord(TRUE, low->main, low->companion, DDD_REC_PRESET, 1, 0, &lowPreset.p), DDD_OK);
    WORD count = 0;
    EXPECT_EQ(DDD_GetPresetCount(lowPreset.p, &count), DDD_ERROR);
    // Released by hand because the contexts close before the Record variables go out of scope.
    DDD_ReleaseRecord(highPaper.p);
    DDD_ReleaseRecord(lowPaper.p);
    DDD_ReleaseRecord(lowPreset.p);
    // Cleared so that the Record variables do not release the same records again at the end of the
    // pass.
    highPaper.p = lowPaper.p = lowPreset.p = nullptr;
    DDD_CloseModelContext(second);
    DDD_CloseModelContext(first);
  }
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocksAtStart);
}

// The database the package ships, compiled from its source by the model
// database compiler,
// read back section by section through the record-type table: every record,
// light and full, by its position and again by its identifier, released
// without a leak; types without a reader are refused.
TEST_F(DddRecords, EveryRecordOfTheDefaultDatabaseReadsBackThroughItsSection) {
  const std::size_t blocks = pt::LiveHeapBlockCount();
  {
    OpenContext db(TEXT("L:\\ZQM5530P.DDD"));
    ASSERT_NE(db.context, nullptr);
    unsigned records = 0;
    unsigned typesWithRecords = 0;
    for (const WORD type : DDD_SECTION_ORDER) {
      SCOPED_TRACE(type);
      const WORD count = DDD_GetRecordCount(db.main(), type);
      typesWithRecords += count != 0 ? 1 : 0;
      for (WORD position = 1; position <= count; ++position) {
        SCOPED_TRACE(position);
        for (const BOOL full : {FALSE, TRUE}) {
          Record byPosition;
          // Fatal, since the lines below use the record; the traces name its type and position.
          ASSERT_EQ(DDD_ReadRecordByIndex(full, db.main(), db.companion(), type, position, &byPosition.p),
                    DDD_OK);
          EXPECT_EQ(byPosition.p->wType, type);
          EXPECT_TRUE(byPosition.p->wSource == DDD_KIND_MAIN || byPosition.p->wSource == DDD_KIND_COMPANION);
          Record byId;
          // The identifier comes from the record just read, so this works for gaps in the
          // numbering as well.
          ASSERT_EQ(DDD_ReadRecord(full, db.main(), db.companion(), type, byPosition.p->wId, 0, &byId.p),
                    DDD_OK);
          EXPECT_EQ(byId.p->wType, type);
          EXPECT_EQ(byId.p->wId, byPosition.p->wId);
          EXPECT_EQ(byId.p->wSource, byPosition.p->wSource);
          const LPCWSTR a = DDD_GetRecordName(byPosition.p);
          const LPCWSTR b = DDD_GetRecordName(byId.p);
          // A null name is compared as empty text, because a string cannot be built from a null
          // pointer.
          EXPECT_EQ(a == nullptr ? WText() : WText(a), b == nullptr ? WText() : WText(b));
        }
        // Counted once for each position, outside the loop over light and full reads.
        ++records;
      }
      ModelRecord* beyond = nullptr;
      // One past the last position, which is position 1 for a type without records: not found, and
      // the pointer stays null.
      EXPECT_EQ(DDD_ReadRecordByIndex(TRUE, db.main(), db.companion(), type, count + 1u, &beyond), DDD_NOT_FOUND);
      EXPECT_EQ(beyond, nullptr);
    }
    // As many as the source defines, in more than one section.
    std::ifstream source(KEST_DEFAULT_DATABASE_SOURCE);
    unsigned defined = 0;
    // rfind with position 0 matches only at the start of a line, so an indented or quoted "record
    // " is not counted. If the source cannot be opened the count stays 0 and the comparison below
    // fails.
    for (std::string line; std::getline(source, line);) defined += line.rfind("record ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(records, defined);
    EXPECT_GT(typesWithRecords, 1u);
    // The cast makes all four list elements int, as the braced list needs a single type.
    for (const WORD type : {0, static_cast<int>(DDD_REC_HEADER), 2, 24}) {
      ModelRecord* none = nullptr;
      EXPECT_EQ(DDD_ReadRecordByIndex(TRUE, db.main(), db.companion(), type, 1, &none), DDD_ERROR) << type;
      EXPECT_EQ(DDD_ReadRecord(TRUE, db.main(), db.companion(), type, 1, 0, &none), DDD_ERROR) << type;
    }
  }
  // Checked outside the inner block, after the context has closed, so buffers the database held
  // are included.
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
}

}  // namespace
