/*
 * Checks a doubly linked list with a current position, first through its ks_ls calls and then
 * through DBC calls that report failures to a message queue. Elements are pointers to single
 * letters, so that a list can be compared with a string. Most tests build a list from such a
 * string, set the position, make one call and compare both the contents and the position
 * afterwards. The position matters throughout, because deleting and inserting before or after work
 * relative to it. The ks_ls calls that change a list answer -1 for success and 0 for refusal.
 */
#include "lib/base/containers/list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lib/dbc/messages/dbclist.h"
#include "tests/list/letters.h"
#include "tests/support/queue_records.h"

namespace {

using ks::test::Letter;
using ks::test::Name;

// Appends at the tail, so the list reads in the order of the string. Tests that depend on the
// current position set it themselves afterwards, and the caller destroys the list.
KSLIST MakeList(const std::string& letters) {
    KSLIST list = ks_lscreate(nullptr);
    for (char c : letters) {
        ks_lsinsert(list, KS_LS_TAIL, Letter(c));
    }
    return list;
}

// The list read forwards, then checked backwards against the same order.
std::string Contents(KSLIST list) {
    std::string forward, backward;
    // Follows the links directly instead of calling ks_lssetpos, which would move the current
    // position. Callers can therefore still check Current() after Contents().
    for (auto* node = list->first; node != nullptr; node = node->next) {
        forward += Name(node->element);
    }
    for (auto* node = list->last; node != nullptr; node = node->prev) {
        // Each letter goes to the front, so the backward walk yields the forward order when the
        // links agree.
        backward.insert(backward.begin(), Name(node->element));
    }
    EXPECT_EQ(forward, backward) << "links disagree";
    EXPECT_EQ(ks_lscount(list), static_cast<int>(forward.size()));
    return forward;
}

char Current(KSLIST list) {
    return list->current != nullptr ? Name(list->current->element) : '-';
}

// Sets up the position a case starts from. The element search finds the node because Letter()
// gives the same address for the same letter; a letter that is not in the list would leave no
// position.
void SetCurrent(KSLIST list, char c) {
    if (c == '-') {
        list->current = nullptr;
    } else {
        ks_lssetpos(list, KS_LS_ELEMENT, Letter(c));
    }
}

// Walking off either end, or looking for an element or number that is not there, returns null and
// clears the position. An unknown code, or one meant for inserting such as KS_LS_TAIL, returns
// null too but leaves the position alone. Numbers count from 1, and 0 is taken as the first node.
TEST(List, PositionCodes) {
    int zero = 0, one = 1, three = 3, five = 5;
    struct Case {
        char current;  // before the call; '-' for none
        int code;
        // Depends on the code: the element itself for KS_LS_ELEMENT, the address of an int for
        // KS_LS_NUMBER, null for the others.
        void* argument;
        char result;  // '-' for null
        char current_after;
    } cases[] = {
        {'B', KS_LS_CURRENT, nullptr, 'B', 'B'},
        {'-', KS_LS_CURRENT, nullptr, '-', '-'},
        {'C', KS_LS_FIRST, nullptr, 'A', 'A'},
        {'A', KS_LS_LAST, nullptr, 'D', 'D'},
        {'B', KS_LS_NEXT, nullptr, 'C', 'C'},
        {'D', KS_LS_NEXT, nullptr, '-', '-'},
        {'-', KS_LS_NEXT, nullptr, '-', '-'},
        {'C', KS_LS_PREVIOUS, nullptr, 'B', 'B'},
        {'A', KS_LS_PREVIOUS, nullptr, '-', '-'},
        {'-', KS_LS_PREVIOUS, nullptr, '-', '-'},
        {'A', KS_LS_ELEMENT, Letter('C'), 'C', 'C'},
        {'A', KS_LS_ELEMENT, Letter('H'), '-', '-'},
        {'D', KS_LS_NUMBER, &zero, 'A', 'A'},
        {'D', KS_LS_NUMBER, &one, 'A', 'A'},
        {'A', KS_LS_NUMBER, &three, 'C', 'C'},
        {'A', KS_LS_NUMBER, &five, '-', '-'},
        {'B', 11, nullptr, '-', 'B'},
        {'B', -1, nullptr, '-', 'B'},
        {'B', KS_LS_TAIL, nullptr, '-', 'B'},
    };
    for (const Case& c : cases) {
        KSLIST list = MakeList("ABCD");
        SetCurrent(list, c.current);
        EXPECT_EQ(Name(ks_lssetpos(list, c.code, c.argument)), c.result)
            << "code " << c.code << " from " << c.current;
        EXPECT_EQ(Current(list), c.current_after) << "code " << c.code << " from " << c.current;
        ks_lsdestroy(list);
    }
}

// Every node by its number, from the first on.
std::string ByNumbers(KSLIST list) {
    std::string read;
    for (int n = 1; n <= ks_lscount(list); ++n) {
        read += Name(ks_lssetpos(list, KS_LS_NUMBER, &n));
    }
    return read;
}

// Reading by numbers stays right whatever changed the list between two
// walks (the walk remembers where it was).
TEST(List, NumbersFollowEveryChange) {
    const struct {
        const char* change;
        void (*apply)(KSLIST);
        const char* after;
    } cases[] = {
        {"append", [](KSLIST l) { ks_lsinsert(l, KS_LS_TAIL, Letter('E')); }, "ABCDE"},
        {"insert at the head", [](KSLIST l) { ks_lsinsert(l, KS_LS_HEAD, Letter('Z')); }, "ZABCD"},
        {"insert before the third",
         [](KSLIST l) {
             int third = 3;
             // KS_LS_BEFORE works from the current node, so the third node, C, is selected first;
             // Y then lands between B and C.
             ks_lssetpos(l, KS_LS_NUMBER, &third);
             ks_lsinsert(l, KS_LS_BEFORE, Letter('Y'));
         },
         "ABYCD"},
        {"delete the second",
         [](KSLIST l) {
             int second = 2;
             ks_lssetpos(l, KS_LS_NUMBER, &second);
             ks_lsdelete(l);
         },
         "ACD"},
    };
    for (const auto& c : cases) {
        KSLIST list = MakeList("ABCD");
        // The first walk makes the list remember a place, which the change then has to keep right
        // or give up.
        EXPECT_EQ(ByNumbers(list), "ABCD");
        int last = 4;
        ks_lssetpos(list, KS_LS_NUMBER, &last);  // the walk stands at the end
        c.apply(list);
        EXPECT_EQ(ByNumbers(list), c.after) << c.change;
        // One past the new count, for example 6 after the append, must not be answered from the
        // remembered place.
        int beyond = ks_lscount(list) + 1;
        EXPECT_EQ(ks_lssetpos(list, KS_LS_NUMBER, &beyond), nullptr) << c.change;
        int zero = 0;
        EXPECT_EQ(Name(ks_lssetpos(list, KS_LS_NUMBER, &zero)), c.after[0]) << c.change;
        ks_lsdestroy(list);
    }
}

// Head and tail insertion leave the position where it was in a list that has nodes, while before
// and after move it to the new node. Before and after are refused without a position, as is an
// unknown code. An empty list is the exception: there even code 42 inserts, and the new node
// becomes current.
TEST(List, InsertCodes) {
    struct Case {
        std::string before;
        char current;
        int code;
        int result;
        std::string after;
        char current_after;
    } cases[] = {
        {"ABC", 'B', KS_LS_HEAD, -1, "XABC", 'B'},
        {"ABC", 'B', KS_LS_TAIL, -1, "ABCX", 'B'},
        {"ABC", 'B', KS_LS_BEFORE, -1, "AXBC", 'X'},
        {"ABC", 'A', KS_LS_BEFORE, -1, "XABC", 'X'},
        {"ABC", 'B', KS_LS_AFTER, -1, "ABXC", 'X'},
        {"ABC", 'C', KS_LS_AFTER, -1, "ABCX", 'X'},
        {"ABC", '-', KS_LS_BEFORE, 0, "ABC", '-'},
        {"ABC", '-', KS_LS_AFTER, 0, "ABC", '-'},
        {"ABC", 'B', 3, 0, "ABC", 'B'},
        {"", '-', KS_LS_BEFORE, -1, "X", 'X'},
        {"", '-', KS_LS_HEAD, -1, "X", 'X'},
        {"", '-', 42, -1, "X", 'X'},
    };
    static const char x = 'X';
    for (const Case& c : cases) {
        KSLIST list = MakeList(c.before);
        SetCurrent(list, c.current);
        EXPECT_EQ(ks_lsinsert(list, c.code, const_cast<char*>(&x)), c.result)
            << c.before << " code " << c.code;
        EXPECT_EQ(Contents(list), c.after) << c.before << " code " << c.code;
        EXPECT_EQ(Current(list), c.current_after) << c.before << " code " << c.code;
        ks_lsdestroy(list);
    }
}

TEST(List, DeleteMakesTheFollowerCurrent) {
    KSLIST list = MakeList("ABC");
    ks_lssetpos(list, KS_LS_FIRST, nullptr);
    EXPECT_EQ(ks_lsdelete(list), -1);
    EXPECT_EQ(Current(list), 'B');
    EXPECT_EQ(Contents(list), "BC");
    ks_lssetpos(list, KS_LS_LAST, nullptr);
    EXPECT_EQ(ks_lsdelete(list), -1);
    EXPECT_EQ(Current(list), '-');
    EXPECT_EQ(ks_lsdelete(list), 0);
    EXPECT_EQ(Contents(list), "B");
    ks_lsdestroy(list);
}

TEST(List, DeletingWhileWalkingNeedsNoExtraStep) {
    KSLIST list = MakeList("ABCDEFGH");
    for (void* e = ks_lssetpos(list, KS_LS_FIRST, nullptr); e != nullptr;) {
        if ((Name(e) - 'A') % 2 == 1) {
            ks_lsdelete(list);
            // Deleting has already made the follower current, so it is read in place; KS_LS_NEXT
            // would skip it. After H, the last node, there is no follower, so this returns null
            // and ends the loop.
            e = ks_lssetpos(list, KS_LS_CURRENT, nullptr);
        } else {
            e = ks_lssetpos(list, KS_LS_NEXT, nullptr);
        }
    }
    EXPECT_EQ(Contents(list), "ACEG");
    ks_lsdestroy(list);
}

TEST(List, CopyAppendsAndLeavesTheSourceWithoutPosition) {
    KSLIST target = MakeList("A");
    KSLIST source = MakeList("BC");
    // Gives the source a position, so that finding none after the copy shows that the copy cleared
    // it.
    ks_lssetpos(source, KS_LS_FIRST, nullptr);
    EXPECT_EQ(ks_lscopy(target, source), -1);
    EXPECT_EQ(Contents(target), "ABC");
    EXPECT_EQ(Contents(source), "BC");
    EXPECT_EQ(Current(source), '-');
    // Copying a list into itself doubles it once.
    EXPECT_EQ(ks_lscopy(target, target), -1);
    EXPECT_EQ(Contents(target), "ABCABC");
    ks_lsdestroy(target);
    ks_lsdestroy(source);
}

TEST(List, ListInTheCallersHeapReturnsItsNodes) {
    KSHEAP heap = ks_hpcreate(1024);
    KSLIST list = ks_lscreate(heap);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->heaptype, 1);
    // The first nodes lie in the list record; the one after them is a block
    // of its own.
    for (char letter : std::string("ABC")) {
        ks_lsinsert(list, KS_LS_TAIL, Letter(letter));
    }
    // Kept before the list is destroyed, because the address is needed afterwards to recognise the
    // block when the heap hands it out again.
    void* node = list->last;
    EXPECT_NE(node, static_cast<void*>(&list->record_nodes[0]));
    EXPECT_NE(node, static_cast<void*>(&list->record_nodes[1]));
    EXPECT_EQ(ks_lsdestroy(list), -1);
    // The list record came first; both blocks are free again.
    EXPECT_EQ(ks_hpalloc(heap, sizeof(ks::list::tagLIST)), static_cast<void*>(list));
    EXPECT_EQ(ks_hpalloc(heap, sizeof(ks::list::tagELEMENT)), node);
    ks_hpdestroy(heap);
}

// Nodes of the list record and of the heap, taken, given back and taken
// again in every order, against a plain model of the list.
TEST(List, RecordNodesAndHeapNodesMixInAnyOrder) {
    KSHEAP heap = ks_hpcreate(1024);
    KSLIST list = ks_lscreate(heap);
    ASSERT_NE(list, nullptr);
    std::string model;
    std::mt19937 rng(17);
    for (int step = 0; step < 2000; ++step) {
        // kLetters holds eleven letters, so the remainder stays clear of its terminating zero.
        const char letter = ks::test::kLetters[step % 11];
        const auto choice = static_cast<unsigned>(rng() % 5);
        // An empty model forces an insertion, as there is nothing to select and the modulo below
        // would divide by zero. Otherwise 0 and 1 insert at the ends, 2 deletes, and 3 and 4
        // insert before and after a chosen node.
        if (choice < 2 || model.empty()) {
            ASSERT_EQ(ks_lsinsert(list, choice == 0 ? KS_LS_HEAD : KS_LS_TAIL, Letter(letter)), -1);
            model = choice == 0 ? letter + model : model + letter;
        } else {
            int at = static_cast<int>(rng() % model.size()) + 1;
            ASSERT_NE(ks_lssetpos(list, KS_LS_NUMBER, &at), nullptr);
            if (choice == 2) {
                ASSERT_EQ(ks_lsdelete(list), -1);
                model.erase(static_cast<std::size_t>(at - 1), 1);
            } else {
                ASSERT_EQ(
                    ks_lsinsert(list, choice == 3 ? KS_LS_BEFORE : KS_LS_AFTER, Letter(letter)),
                    -1);
                // List numbers start at 1 and string offsets at 0. With at = 2 in "ABC", before
                // inserts at offset 1 and gives "AXBC", after inserts at offset 2 and gives
                // "ABXC".
                model.insert(static_cast<std::size_t>(choice == 3 ? at - 1 : at), 1, letter);
            }
        }
        ASSERT_EQ(Contents(list), model) << step;
        ASSERT_EQ(ks_lscount(list), static_cast<int>(model.size()));
    }
    EXPECT_EQ(ks_lsdestroy(list), -1);
    ks_hpdestroy(heap);
}

TEST(List, NullListIsRefused) {
    EXPECT_EQ(ks_lsdestroy(nullptr), 0);
    EXPECT_EQ(ks_lssetpos(nullptr, KS_LS_FIRST, nullptr), nullptr);
    EXPECT_EQ(ks_lsinsert(nullptr, KS_LS_TAIL, nullptr), 0);
    EXPECT_EQ(ks_lsdelete(nullptr), 0);
    EXPECT_EQ(ks_lscount(nullptr), 0);
    EXPECT_EQ(ks_lscopy(nullptr, nullptr), 0);
}

TEST(DbcList, FailedInsertionsAreReportedAsNoMemory) {
    ks::test::ScopedQueue queue;
    KSLIST list = DBCCreateListS(queue, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(DBCAppendListS(queue, list, Letter('A')), DBC_SUCCESS);
    EXPECT_EQ(DBCInsertListS(queue, list, KS_LS_HEAD, Letter('B')), DBC_SUCCESS);
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_SUCCESS);
    // Appending to a null list counts as success and adds no report; the queue holds a single
    // record further down.
    EXPECT_EQ(DBCAppendListS(queue, nullptr, Letter('C')), DBC_SUCCESS);
    EXPECT_EQ(Contents(list), "BA");

    // Without a position KS_LS_BEFORE is refused in a list that has nodes, which provokes a
    // failure without running out of memory.
    list->current = nullptr;
    EXPECT_EQ(DBCInsertListS(queue, list, KS_LS_BEFORE, Letter('C')), DBC_ERROR);
    EXPECT_EQ(DBCCopyListS(queue, nullptr, list), DBC_ERROR);
    EXPECT_EQ(Contents(list), "BA");
    auto records = ks::test::DrainQueue(queue);
    // Two calls have failed by now, but the queue holds one record for both.
    ASSERT_EQ(records.size(), 1u) << "one out-of-memory report";
    EXPECT_EQ(records[0].state, "HY001");

    KSLIST copy = DBCCreateListS(queue, nullptr);
    // The queue has already taken an error, yet this succeeds: the copy answers with its own
    // result.
    EXPECT_EQ(DBCCopyListS(queue, copy, list), DBC_SUCCESS);
    EXPECT_EQ(Contents(copy), "BA");
    DBCDestroyListS(copy);
    DBCDestroyListS(list);
}

}  // namespace
