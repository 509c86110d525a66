// The administration records: copies that own their parts, system tables by
// their attributes, lists freed with what they hold.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "lib/brisant/records/adminrecords.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/adminrecords/records_fixture.h"

namespace ks::brisant {
namespace {

using Fixture = Records;

// Checks that copies of users and tables hold memory of their own, and that a system table is told
// by its attributes. Each test makes its own Records, whose queue takes the messages and whose
// heap holds the records and texts until its destructor frees both. User copies go to a second
// heap, destroyed before the queue it was created with. The lists are destroyed with an entry
// still in them, which covers freeing the contents as well.
TEST(UserRecords, ACopyOwnsItsIdPasswordAndPrivileges) {
    Fixture f;
    BNUSER_S* user = BNAllocUserS(f.queue, f.heap);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->userid, nullptr);
    EXPECT_EQ(ks_lscount(user->privileges), 0);
    user->userid = f.Text("U1");
    // The leading zero would end a string copy at once, so the copy has to go by `passwordlength`
    // to pass the memcmp below.
    KSBYTE_T password[3] = {0x00, 0xFF, 0x7F};
    user->password = password;
    user->passwordlength = 3;
    user->administrator = 1;
    for (const char* table : {"A", "B"}) {
        BNTABLEPRIVILEGES_S* p = BNAllocTablePrivilegesS(f.queue, f.heap);
        p->schema = f.Text("S");
        p->table = f.Text(table);
        p->userid = f.Text("U1");
        p->sel = 1;
        p->upd = table[0] == 'B' ? 1 : 0;
        ks_lsinsert(user->privileges, KS_LS_TAIL, p);
    }
    KSHEAP other = DBCCreateHeapS(f.queue, 512);
    BNUSER_S* copy = BNCopyUserS(f.queue, other, user);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->userid, "U1");
    EXPECT_NE(copy->userid, user->userid);
    ASSERT_EQ(copy->passwordlength, 3);
    EXPECT_EQ(std::memcmp(copy->password, password, 3), 0);
    EXPECT_EQ(copy->administrator, 1);
    ASSERT_EQ(ks_lscount(copy->privileges), 2);
    auto* second =
        static_cast<BNTABLEPRIVILEGES_S*>(ks_lssetpos(copy->privileges, KS_LS_LAST, nullptr));
    EXPECT_STREQ(second->table, "B");
    // Table B was given sel and upd, which makes 2; A has sel alone and would make 1.
    EXPECT_EQ(second->sel + second->upd + second->del + second->ins, 2);
    EXPECT_EQ(BNFreeUserS(f.queue, copy), DBC_SUCCESS);

    // A user without a password copies none.
    user->password = nullptr;
    user->passwordlength = 0;
    BNUSER_S* bare = BNCopyUserS(f.queue, other, user);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->password, nullptr);
    EXPECT_EQ(bare->passwordlength, 0);
    EXPECT_EQ(BNCopyUserS(f.queue, other, nullptr), nullptr);

    KSLIST list = ks_lscreate(other);
    // The list takes `bare` over: destroying the list frees the record too, so it gets no
    // BNFreeUserS of its own.
    ks_lsinsert(list, KS_LS_TAIL, bare);
    EXPECT_EQ(BNDestroyUserListS(f.queue, list), DBC_SUCCESS);
    DBCDestroyHeapS(other);
}

TEST(TableRecords, ASystemTableIsOneWhoseAttributesSaySo) {
    Fixture f;
    struct Case {
        const char* attributes;
        int system;
    };
    // Keyword and value have to match whole: "SystemTables" and the keyword "Type" both fail. The
    // last value runs to 44 characters.
    const Case cases[] = {
        {"TableType=SystemTable", 1},
        {"ReadOnly=Yes;TableType=SystemTable;X=1", 1},
        {"TableType=Table", 0},
        {"TableType=SystemTables", 0},
        {"Type=SystemTable", 0},
        {"", 0},
        {"TableType=SystemTableSystemTableSystemTableSystemTable", 0},  // longer than 31
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // The definition is null, so the answer has to come from the attributes alone.
        BNTABLE_S table{nullptr, f.Text(c.attributes), 0};
        EXPECT_EQ(BNIsSystemTableS(f.queue, &table), c.system);
    }
    EXPECT_EQ(BNIsSystemTableS(f.queue, nullptr), 0);
    // A null table is simply no system table, not an error.
    EXPECT_EQ(DBCGetMsgCodeS(f.queue), DBC_SUCCESS);
}

TEST(TableRecords, ACopyHasItsOwnDefinitionAndAttributes) {
    Fixture f;
    PDSTABLE_S definition = DSAllocTableS(f.queue);
    ASSERT_NE(definition, nullptr);
    BNTABLE_S table{definition, f.Text("TableType=SystemTable"), 7};
    BNTABLE_S* copy = BNCopyTableS(f.queue, f.heap, &table);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->definition, definition);
    EXPECT_STREQ(copy->attributes, "TableType=SystemTable");
    EXPECT_EQ(copy->dataformat, 7);
    EXPECT_EQ(BNFreeTableS(f.queue, copy), 1);
    EXPECT_EQ(BNCopyTableS(f.queue, f.heap, nullptr), nullptr);
    // The copy is already freed at this point, and the original definition is still the test's to
    // free; a shared one would be freed twice.
    DSFreeTableS(f.queue, definition);

    KSLIST list = ks_lscreate(f.heap);
    auto* entry = static_cast<BNTABLEENTRY_S*>(DBCAllocS(f.queue, f.heap, sizeof(BNTABLEENTRY_S)));
    // Both texts come from the same heap as the entry and the list, so the destroy call finds the
    // whole entry in one heap.
    entry->schema = f.Text("S");
    entry->table = f.Text("T");
    ks_lsinsert(list, KS_LS_TAIL, entry);
    EXPECT_EQ(BNDestroyTableListS(f.queue, list), DBC_SUCCESS);
    EXPECT_EQ(DBCGetMsgCodeS(f.queue), DBC_SUCCESS);
}

}  // namespace
}  // namespace ks::brisant
