// Strings that refer to string resources of the resource libraries.
#include "ddd_test_support.h"

using namespace ddd_test;

namespace {

class DddReferences : public DddTest {};

TEST_F(DddReferences, PrimaryStaysLoadedOtherLibrariesOnlyForTheirLookup) {
  {
    OpenContext refs(TEXT("F:\\refs\\REFS.DDD"));
    ASSERT_NE(refs.context, nullptr);
    EXPECT_EQ(PropertyText(refs.main(), 17), W(u"Text from library one"));
    EXPECT_EQ(pt::ModuleUseCount(u"kestddr1.dll"), 1u);
    EXPECT_EQ(PropertyText(refs.main(), 18), W(u"Text from library two"));
    EXPECT_EQ(pt::ModuleUseCount(u"kestddr2.dll"), 0u);
    // A lookup that fails falls back to the stored text and keeps references on.
    EXPECT_EQ(PropertyText(refs.main(), 19), W(u"no such string"));
    EXPECT_EQ(PropertyText(refs.main(), 20), W(u"no third library"));
    EXPECT_EQ(refs.main()->strings->fResourceRefs, 1);
    EXPECT_EQ(PropertyText(refs.main(), 21), W(u"plain"));
    // Library 2 of a companion string is the companion's own second library.
    Record list;
    ASSERT_EQ(DDD_ReadRecordByIndex(TRUE, refs.main(), refs.companion(), DDD_REC_TEXT_LIST, 1, &list.p),
              DDD_OK);
    EXPECT_EQ(list.p->wSource, DDD_KIND_COMPANION);
    LPCWSTR text = nullptr;
    ASSERT_EQ(DDD_GetRecordString(list.p, 1, &text), DDD_OK);
    EXPECT_EQ(TextOf(text), W(u"Companion text from library two"));
    EXPECT_EQ(pt::ModuleUseCount(u"kestddr1.dll"), 1u);  // loaded once for the database
  }
  EXPECT_EQ(pt::ModuleUseCount(u"kestddr1.dll"), 0u);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocksAtStart);
}

TEST_F(DddReferences, AMissingPrimaryTurnsReferencesOffForThatDatabase) {
  OpenContext nolib(TEXT("F:\\nolib\\NOLIB.DDD"));
  ASSERT_NE(nolib.context, nullptr);
  EXPECT_EQ(PropertyText(nolib.main(), 17), W(u"first fallback"));
  EXPECT_EQ(nolib.main()->strings->fResourceRefs, 0);
  // Even once the library exists, this database no longer asks for it.
  pt::FakeModule late;
  late.strings[100] = u"from the late library";
  pt::RegisterFakeModule(u"kestnone.dll", late);
  EXPECT_EQ(PropertyText(nolib.main(), 18), W(u"second fallback"));
  EXPECT_EQ(pt::ModuleUseCount(u"kestnone.dll"), 0u);
  // Another database still resolves its references.
  OpenContext refs(TEXT("F:\\refs\\REFS.DDD"));
  ASSERT_NE(refs.context, nullptr);
  EXPECT_EQ(PropertyText(refs.main(), 17), W(u"Text from library one"));
}

TEST_F(DddReferences, LibraryNamesWithFolderPartsAreNeverLoaded) {
  pt::FakeModule evil;
  evil.strings[100] = u"loaded from outside";
  evil.strings[200] = u"loaded from outside";
  pt::RegisterFakeModule(u"kestevil.dll", evil);
  OpenContext bad(TEXT("F:\\badrefs\\BADREFS.DDD"));
  ASSERT_NE(bad.context, nullptr);
  EXPECT_EQ(PropertyText(bad.main(), 18), W(u"safe two"));
  EXPECT_EQ(PropertyText(bad.main(), 17), W(u"safe one"));
  EXPECT_EQ(pt::ModuleUseCount(u"kestevil.dll"), 0u);
}

}  // namespace
