/*
 * Exercises copying of values into a heap and the value collections built on such copies. Copies
 * must own their data, which the tests prove by changing the source afterwards and reading the
 * copy again. Collections look items up by comparison, so a probe may differ from the stored item
 * in type or trailing blanks. Single copies are released with FreeValue and collections with their
 * destroy call, both while the heap still exists.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/values/value.h"
#include "tests/support/queue_states.h"
#include "tests/values/value_builders.h"

namespace {

using namespace ks::test;

// Owns a heap for one test. It is declared after the queue, so it is destroyed first, and pointers
// to copies made in it must not be used beyond that scope.
class ScopedHeap {
  public:
    ScopedHeap() : heap_(ks_hpcreate(1024)) {}
    ~ScopedHeap() { ks_hpdestroy(heap_); }
    operator KSHEAP() const { return heap_; }

  private:
    KSHEAP heap_;
};

TEST(CopyValue, CharacterCopiesOwnTheirTextWithoutTrailingBlanks) {
    ScopedQueue queue;
    ScopedHeap heap;
    std::string text = "abc  ";
    DBCVALUE source = Chars(text);
    PDBCVALUE copy = DBCCopyValueS(queue, heap, &source);
    ASSERT_NE(copy, nullptr);
    text.assign("XXXXX");  // the copy does not share the source's characters
    EXPECT_EQ(copy->type, DBC_VALUE_CHAR);
    // The length leaves out the two trailing blanks, 3 instead of 5, and maxlength is one more
    // than that. The stored text still holds all five characters, as the check of the data shows.
    EXPECT_EQ(copy->data.string.length, 3);
    EXPECT_EQ(copy->maxlength, 4);
    EXPECT_EQ(copy->buffer, copy->data.string.data);
    EXPECT_STREQ(copy->data.string.data, "abc  ") << "all characters, NUL-terminated";
    ks::dbc::FreeValue(copy);
}

// For binary data the trailing zero byte counts: length and maxlength are both 4, with nothing
// added for a terminator.
TEST(CopyValue, BinaryAndOtherValues) {
    ScopedQueue queue;
    ScopedHeap heap;
    unsigned char bytes[] = {1, 0, 2, 0};
    DBCVALUE source = Bytes(bytes, 4);
    PDBCVALUE copy = DBCCopyValueS(queue, heap, &source);
    ASSERT_NE(copy, nullptr);
    bytes[0] = 9;
    EXPECT_EQ(copy->data.binary.length, 4);
    EXPECT_EQ(copy->maxlength, 4);
    EXPECT_EQ(std::memcmp(copy->data.binary.data, "\x01\x00\x02\x00", 4), 0);
    ks::dbc::FreeValue(copy);

    DBCVALUE stamp = Stamp(2024, 1, 2, 3, 4, 5, 6);
    copy = DBCCopyValueS(queue, heap, &stamp);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Describe(*copy), Describe(stamp));
    ks::dbc::FreeValue(copy);
    // Copying nothing gives nullptr without a record, unlike a failed allocation, so callers
    // cannot take nullptr alone as an error.
    EXPECT_EQ(DBCCopyValueS(queue, heap, nullptr), nullptr);
    EXPECT_EQ(DrainStates(queue), "");
}

TEST(CopyValue, AHeapThatCannotGrowGivesNoMemory) {
    ScopedQueue queue;
    std::string text(100, 'x');
    DBCVALUE source = Chars(text);
    // Without a heap the copy has nowhere to go: the result is nullptr and a single HY001 record.
    EXPECT_EQ(DBCCopyValueS(queue, nullptr, &source), nullptr);
    auto records = ks::test::DrainQueue(queue);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "HY001");
}

TEST(ValueCollection, FindsTheFirstEqualValue) {
    ScopedQueue queue;
    ScopedHeap heap;
    DBCHANDLE collection = DBCCreateValueCollectionS(queue, heap);
    ASSERT_NE(collection, nullptr);
    std::string abc = "abc", def = "def";
    // The loop runs over pointers so that the values refer to abc and def themselves; changing abc
    // later then really tests the stored copy.
    for (const std::string* text : {&abc, &def}) {
        DBCVALUE v = Chars(*text);
        EXPECT_EQ(DBCInsertValueCollectionItemS(queue, collection, &v), DBC_SUCCESS);
    }
    abc.assign("zzz");  // the collection holds copies
    // The trailing blanks do not matter to the comparison, so this finds "def". The pointer
    // returned is to the stored item, not to the probe.
    DBCVALUE probe = Chars("def  ");
    PDBCVALUE stored = DBCGetValueCollectionItemS(queue, collection, &probe);
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->data.string.data, "def");
    probe = Chars("abc");
    stored = DBCGetValueCollectionItemS(queue, collection, &probe);
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->data.string.data, "abc");
    probe = Chars("zzz");
    EXPECT_EQ(DBCGetValueCollectionItemS(queue, collection, &probe), nullptr);
    EXPECT_EQ(DBCDestroyValueCollectionS(queue, collection), DBC_SUCCESS);

    collection = DBCCreateValueCollectionS(queue, heap);
    DBCVALUE five = Int(5), half = Dbl(0.5);
    DBCInsertValueCollectionItemS(queue, collection, &five);
    DBCInsertValueCollectionItemS(queue, collection, &half);
    // Equality crosses numeric types: the probe 5.0 finds the integer 5, and the type check shows
    // that the stored value comes back.
    DBCVALUE five_as_double = Dbl(5.0);
    stored = DBCGetValueCollectionItemS(queue, collection, &five_as_double);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->type, DBC_VALUE_INTEGER);
    DBCDestroyValueCollectionS(queue, collection);
    EXPECT_EQ(DrainStates(queue), "");
}

// A mismatch does not count as "not equal": the search stops at the text "1" and returns it for
// the number 1. The HY000 record is the sole sign that the two were never equal, so callers have
// to look at the queue too.
TEST(ValueCollection, AValueThatCannotBeComparedCountsAsFound) {
    ScopedQueue queue;
    ScopedHeap heap;
    DBCHANDLE collection = DBCCreateValueCollectionS(queue, heap);
    DBCVALUE text = Chars("1");
    DBCInsertValueCollectionItemS(queue, collection, &text);
    DBCVALUE number = Int(1);
    PDBCVALUE stored = DBCGetValueCollectionItemS(queue, collection, &number);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->type, DBC_VALUE_CHAR);
    EXPECT_EQ(DrainStates(queue), "HY000");
    DBCDestroyValueCollectionS(queue, collection);
}

TEST(ValueCollection, DestroyingFreesEveryCopy) {
    ScopedQueue queue;
    ScopedHeap heap;
    // Many rounds in one heap: the storage of destroyed collections is reused,
    // so the heap does not grow beyond its first areas.
    std::string text(200, 'y');
    DBCVALUE value = Chars(text);
    // 200 rounds of 10 copies with 200 characters make 400,000 characters in all. If destroying a
    // collection kept its copies, the heap would have to grow with the rounds.
    for (int round = 0; round < 200; ++round) {
        DBCHANDLE collection = DBCCreateValueCollectionS(queue, heap);
        ASSERT_NE(collection, nullptr);
        for (int i = 0; i < 10; ++i) {
            DBCInsertValueCollectionItemS(queue, collection, &value);
        }
        DBCDestroyValueCollectionS(queue, collection);
    }
    int areas = 0;
    // The heap handle is itself the first area, and the others hang on its next pointers.
    for (KSHEAP area = heap; area != nullptr; area = area->next) {
        ++areas;
    }
    EXPECT_LE(areas, 8);
    EXPECT_EQ(DrainStates(queue), "");
}

}  // namespace
