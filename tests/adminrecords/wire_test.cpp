// Wire forms of users, privileges and tables: the bytes sent, records
// received back whole, and replies that break the form.
#include <gtest/gtest.h>

#include <string>

#include "lib/brisant/records/adminrecords.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/adminrecords/records_fixture.h"
#include "tests/support/wire_loop.h"

namespace ks::brisant {
namespace {

using ks::test::WireFields;
using ks::test::WireLoop;

// Sends records through a WireLoop and compares the bytes, then plays bytes back as a reply and
// checks the record built from them. User builds a record in the fixture's heap, and Sent turns it
// into the bytes that went out. Those bytes are either held against WireFields or given to a
// second loop, from which BNReceiveUserS makes a new record. The last test writes its replies by
// hand, to end too early or break a limit.
struct UserRecords : Records {
    BNUSER_S* User(const std::string& id, std::string password, int grants) {
        BNUSER_S* user = BNAllocUserS(queue, heap);
        user->userid = Text(id);
        // The length counts raw bytes, zeros included; the terminator that Text adds lies beyond
        // it and is not part of the password.
        user->passwordlength = static_cast<DBCLEN>(password.size());
        user->password = reinterpret_cast<KSBYTE_T*>(Text(password));
        user->administrator = 1;
        for (int i = 0; i < grants; ++i) {
            BNTABLEPRIVILEGES_S* p = BNAllocTablePrivilegesS(queue, heap);
            p->schema = Text("S");
            p->table = Text("T" + std::to_string(i));
            p->userid = Text(id);
            p->del = 1;
            p->upd = 1;
            ks_lsinsert(user->privileges, KS_LS_TAIL, p);
        }
        return user;
    }
};

std::string Sent(const BNUSER_S* user) {
    WireLoop loop;
    EXPECT_EQ(BNSendUserS(loop.queue(), loop.connection(), nullptr, user), DBC_SUCCESS);
    return loop.Sent();
}

TEST(RecordWire, AUserIsSentFieldByFieldWithItsPrivilegesAndAnEnd) {
    UserRecords r;
    EXPECT_EQ(Sent(nullptr), WireFields({"0"}));
    // In order: a record follows, the id, a password length of 0, the administrator flag, and the
    // 0 that ends the privileges.
    EXPECT_EQ(Sent(r.User("U1", "", 0)), WireFields({"1", "U1", "0", "1", "0"}));
    const std::string raw("\x00\xFFz", 3);
    // The three password bytes follow their length unframed. After the administrator flag a 1
    // announces a privilege: schema, table, user, four flags for the rights, then the closing 0.
    EXPECT_EQ(Sent(r.User("U1", raw, 1)),
              WireFields({"1", "U1", "3"}) + raw +
                  WireFields({"1", "1", "S", "T0", "U1", "1", "0", "0", "1", "0"}));
}

TEST(RecordWire, WhatIsSentArrivesWhole) {
    UserRecords r;
    const std::string raw("\x01\x00\x02", 3);
    BNUSER_S* back = nullptr;
    {
        // The loop is gone before the checks below, so the record has to stand in the fixture's
        // heap without leaning on the connection.
        WireLoop reply(Sent(r.User("USER", raw, 2)));
        back = BNReceiveUserS(r.queue, reply.connection(), nullptr, r.heap);
    }
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->userid, "USER");
    ASSERT_EQ(back->passwordlength, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back->password), 3), raw);
    EXPECT_EQ(back->administrator, 1);
    ASSERT_EQ(ks_lscount(back->privileges), 2);
    auto* last =
        static_cast<BNTABLEPRIVILEGES_S*>(ks_lssetpos(back->privileges, KS_LS_LAST, nullptr));
    EXPECT_STREQ(last->table, "T1");
    // The weights give each right its own bit: del 1 and upd 8 make 9, and a flag that arrived in
    // another's place would change the sum.
    EXPECT_EQ(last->del + last->ins * 2 + last->sel * 4 + last->upd * 8, 9);
    EXPECT_EQ(DBCGetMsgCodeS(r.queue), DBC_SUCCESS);

    PDSTABLE_S definition = DSAllocTableS(r.queue);
    BNTABLE_S table{definition, r.Text("TableType=SystemTable;X={a;b}"), 3};
    std::string bytes;
    {
        WireLoop loop;
        EXPECT_EQ(BNSendTableS(loop.queue(), loop.connection(), nullptr, &table), DBC_SUCCESS);
        bytes = loop.Sent();
    }
    // Freed before the bytes are played back, so the received table needs a definition of its own.
    DSFreeTableS(r.queue, definition);
    WireLoop reply(bytes);
    BNTABLE_S* received = BNReceiveTableS(r.queue, reply.connection(), nullptr, r.heap);
    ASSERT_NE(received, nullptr) << DBCGetMsgCodeS(r.queue);
    EXPECT_NE(received->definition, nullptr);
    EXPECT_STREQ(received->attributes, "TableType=SystemTable;X={a;b}");
    EXPECT_EQ(received->dataformat, 3);
    EXPECT_EQ(BNFreeTableS(r.queue, received), 1);
}

TEST(RecordWire, RepliesThatBreakTheFormGiveNoRecord) {
    const std::string long_id(300, 'u');
    struct Case {
        const char* what;
        std::string reply;
        DBCRETURN code;
    };
    // Only "absent" is a well-formed reply, hence its DBC_SUCCESS. The 257 password bytes are
    // really there, so that case fails on its length and not on missing data; the one announcing 8
    // bytes brings 3. The last stops after the administrator flag, where the closing 0 belongs.
    const Case cases[] = {
        {"absent", WireFields({"0"}), DBC_SUCCESS},
        {"id longer than its field", WireFields({"1", long_id, "0", "0", "0"}), DBC_ERROR},
        {"password too long", WireFields({"1", "U", "257"}) + std::string(257, 'p'), DBC_ERROR},
        {"negative password length", WireFields({"1", "U", "-1", "0", "0"}), DBC_ERROR},
        {"ends in the password", WireFields({"1", "U", "8"}) + "abc", DBC_ERROR},
        {"ends in a privilege", WireFields({"1", "U", "0", "0", "1", "S", "T"}), DBC_ERROR},
        {"no end of the privileges", WireFields({"1", "U", "0", "0"}), DBC_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new queue for each case keeps the code of one reply from showing up in the next.
        UserRecords r;
        WireLoop reply(c.reply);
        EXPECT_EQ(BNReceiveUserS(r.queue, reply.connection(), nullptr, r.heap), nullptr);
        // Null comes back for an absent record and for a broken reply alike; the message code
        // tells them apart.
        EXPECT_EQ(DBCGetMsgCodeS(r.queue), c.code);
    }
}

}  // namespace
}  // namespace ks::brisant
