// Wire forms of the administration records.
#include <string>
#include <vector>

#include "lib/brisant/records/adminrecords.h"
#include "lib/brisant/records/recordtext.h"
#include "lib/datasrc/tables/dstable_wire.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/wire_io.h"

namespace {

using ks::brisant::AllocZeroed;
using ks::brisant::CopyBytes;
using ks::brisant::CopyText;
using ks::brisant::FirstOf;
using ks::brisant::Guarded;
using ks::brisant::View;

// The longest texts and password a receiver takes.
constexpr DBCLEN kNameMax = 511;
// These limits count characters without the terminator, which ReceiveText adds to its buffer.
constexpr DBCLEN kPrivilegeUserMax = 127;
constexpr DBCLEN kUserIdMax = 255;
// The sender and the receiver of a user both apply this limit: 256 bytes pass, 257 are refused.
constexpr DBCLEN kPasswordMax = 256;
constexpr DBCLEN kAttributesMax = 4095;

// The senders below ignore this result for the fields in the middle of a record.
// BNSendTablePrivilegesS reads the outcome from the queue at its end.
DBCRETURN SendText(DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE table, const KSTCHAR_T* text) {
    return DBCSendStringS(queue, connection, table, text, DBC_NTS);
}

// A received text of at most `most` characters; a longer one fails the
// receive rather than arrive cut.
bool ReceiveText(DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE table, DBCLEN most,
                 std::string& text) {
    // One byte more than the limit, for the terminator: a limit of 127 gives a buffer of 128.
    std::vector<char> buffer(static_cast<std::size_t>(most) + 1, 0);
    const ks::wire::ReceivedString got =
        ks::wire::ReceiveWireString(queue, connection, table, buffer.data(), most + 1);
    if (!got.ok) {
        return false;
    }
    if (got.cut) {
        ks::wire::ReportProtocolError(queue, "a text of a record is longer than its field");
        return false;
    }
    // Reached only after a whole receive, so `text` keeps its old value on failure. The assignment
    // reads up to the first zero byte.
    text = buffer.data();
    return true;
}

// Looks at the queue rather than at one result, so a single call can cover several receives made
// before it.
bool Failed(DBCHANDLE queue) {
    return DBCGetMsgCodeS(queue) == DBC_ERROR;
}

}  // namespace

// The null case does double duty: besides standing for a missing record, the long 0 is what ends
// the privileges in BNSendUserS.
DBCRETURN BNSendTablePrivilegesS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                                 const BNTABLEPRIVILEGES_S* Privileges) {
    return Guarded(hMsgQueue, DBC_ERROR, [&] {
        if (Privileges == nullptr) {
            return DBCSendLongS(hMsgQueue, hConnect, hCodeTable, 0);
        }
        DBCSendLongS(hMsgQueue, hConnect, hCodeTable, 1);
        SendText(hMsgQueue, hConnect, hCodeTable, Privileges->schema);
        SendText(hMsgQueue, hConnect, hCodeTable, Privileges->table);
        SendText(hMsgQueue, hConnect, hCodeTable, Privileges->userid);
        // The order delete, insert, select, update is part of the wire form.
        // BNReceiveTablePrivilegesS takes the flags by position, so both must change together.
        for (std::int32_t flag :
             {Privileges->del, Privileges->ins, Privileges->sel, Privileges->upd}) {
            DBCSendLongS(hMsgQueue, hConnect, hCodeTable, flag);
        }
        return DBCGetMsgCodeS(hMsgQueue);
    });
}

// Null means either an absent record or a failure. BNReceiveUserS relies on this and asks the
// queue which of the two it was.
BNTABLEPRIVILEGES_S* BNReceiveTablePrivilegesS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect,
                                               DBCHANDLE hCodeTable, KSHEAP Heap) {
    return Guarded(hMsgQueue, static_cast<BNTABLEPRIVILEGES_S*>(nullptr),
                   [&]() -> BNTABLEPRIVILEGES_S* {
                       if (DBCReceiveLongS(hMsgQueue, hConnect, hCodeTable) == 0) {
                           return nullptr;
                       }
                       std::string schema;
                       std::string table;
                       std::string user;
                       if (!ReceiveText(hMsgQueue, hConnect, hCodeTable, kNameMax, schema) ||
                           !ReceiveText(hMsgQueue, hConnect, hCodeTable, kNameMax, table) ||
                           !ReceiveText(hMsgQueue, hConnect, hCodeTable, kPrivilegeUserMax, user)) {
                           return nullptr;
                       }
                       std::int32_t flags[4] = {};
                       // A received flag cannot itself show an error, since it is an ordinary
                       // number, so the queue is checked once after all four.
                       for (std::int32_t& flag : flags) {
                           flag = DBCReceiveLongS(hMsgQueue, hConnect, hCodeTable);
                       }
                       if (Failed(hMsgQueue)) {
                           return nullptr;
                       }
                       // A temporary record that borrows the buffers of the local strings. It must
                       // not be passed to BNFreeTablePrivilegesS; only the copy returned below
                       // owns its texts, in Heap. The initialiser goes by position and so depends
                       // on the field order of BNTABLEPRIVILEGES_S.
                       BNTABLEPRIVILEGES_S record{nullptr,  nullptr,  nullptr, flags[0],
                                                  flags[1], flags[2], flags[3]};
                       record.schema = schema.data();
                       record.table = table.data();
                       record.userid = user.data();
                       return BNCopyTablePrivilegesS(hMsgQueue, Heap, &record);
                   });
}

DBCRETURN BNSendUserS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                      const BNUSER_S* User) {
    return Guarded(hMsgQueue, DBC_ERROR, [&] {
        if (User == nullptr) {
            return DBCSendLongS(hMsgQueue, hConnect, hCodeTable, 0);
        }
        // Without password bytes the length sent is 0, whatever the record's own length field
        // says, so the receiver never waits for bytes that do not come.
        const DBCLEN length = User->password != nullptr ? User->passwordlength : 0;
        // Checked before the presence long goes out. A refused user has then put nothing on the
        // stream, and the receiver is not left in the middle of a record.
        if (length > kPasswordMax || length < 0) {
            DBCRegisterMsgS(hMsgQueue, "HY000", 0, DBC_ERROR,
                            "A stored password of more than 256 bytes cannot be sent");
            return DBCGetMsgCodeS(hMsgQueue);
        }
        DBCSendLongS(hMsgQueue, hConnect, hCodeTable, 1);
        SendText(hMsgQueue, hConnect, hCodeTable, User->userid);
        DBCSendLongS(hMsgQueue, hConnect, hCodeTable, static_cast<std::int32_t>(length));
        // The bytes go out without the code table, because a stored password is binary and a
        // character conversion would change it.
        if (length > 0) {
            ks::wire::SendBytes(hMsgQueue, hConnect, User->password, length);
        }
        DBCSendLongS(hMsgQueue, hConnect, hCodeTable, User->administrator);
        // The walk uses the position kept in the list itself, so nothing called in the loop may
        // move through the same list.
        for (void* e = FirstOf(User->privileges); e != nullptr;
             e = ks_lssetpos(User->privileges, KS_LS_NEXT, nullptr)) {
            BNSendTablePrivilegesS(hMsgQueue, hConnect, hCodeTable,
                                   static_cast<const BNTABLEPRIVILEGES_S*>(e));
        }
        // Ends the privileges. A user with two of them sends 1 and fields, 1 and fields, then 0; a
        // user with none sends just this 0.
        return DBCSendLongS(hMsgQueue, hConnect, hCodeTable, 0);
    });
}

// Reads the fields before the privileges into locals and allocates the user only when they have
// all arrived, so the early returns have no record to free. The privileges then go straight into
// the user's list.
BNUSER_S* BNReceiveUserS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                         KSHEAP Heap) {
    return Guarded(hMsgQueue, static_cast<BNUSER_S*>(nullptr), [&]() -> BNUSER_S* {
        if (DBCReceiveLongS(hMsgQueue, hConnect, hCodeTable) == 0) {
            return nullptr;
        }
        std::string user_id;
        if (!ReceiveText(hMsgQueue, hConnect, hCodeTable, kUserIdMax, user_id)) {
            return nullptr;
        }
        const std::int32_t length = DBCReceiveLongS(hMsgQueue, hConnect, hCodeTable);
        // The range is tested before the length sizes the vector: a negative value would turn into
        // a huge unsigned size, and a large one would let the sender choose how much memory is
        // taken.
        if (length < 0 || length > kPasswordMax) {
            ks::wire::ReportProtocolError(hMsgQueue, "a password length is out of range");
            return nullptr;
        }
        std::vector<KSBYTE_T> password(static_cast<std::size_t>(length));
        if (length > 0 && !ks::wire::ReceiveBytes(hMsgQueue, hConnect, password.data(), length)) {
            return nullptr;
        }
        const std::int32_t administrator = DBCReceiveLongS(hMsgQueue, hConnect, hCodeTable);
        if (Failed(hMsgQueue)) {
            return nullptr;
        }
        BNUSER_S* user = BNAllocUserS(hMsgQueue, Heap);
        if (user == nullptr) {
            return nullptr;
        }
        user->userid = CopyText(hMsgQueue, Heap, user_id);
        user->password = CopyBytes(hMsgQueue, Heap, password.data(), length);
        user->passwordlength = length;
        user->administrator = administrator;
        // CopyBytes also gives null for a length of 0, so a missing password counts as a failure
        // only when bytes were expected.
        bool whole = user->userid != nullptr && (length == 0 || user->password != nullptr);
        // Each round takes one privilege record until the absent one arrives. With two records on
        // the wire there are two inserts, and the third receive gives null with no error, so
        // `whole` stays true.
        while (whole) {
            BNTABLEPRIVILEGES_S* entry =
                BNReceiveTablePrivilegesS(hMsgQueue, hConnect, hCodeTable, Heap);
            if (entry == nullptr) {
                // Tells the regular end of the list from a broken stream or a failed allocation,
                // which give the same null.
                whole = !Failed(hMsgQueue);
                break;
            }
            // The user owns the entry only once it is in the list. If the insert fails,
            // BNFreeUserS would not find it, so it is freed here.
            if (ks_lsinsert(user->privileges, KS_LS_TAIL, entry) == 0) {
                BNFreeTablePrivilegesS(hMsgQueue, entry);
                whole = false;
            }
        }
        // A user with only part of its privileges is never handed out; the entries already
        // inserted are freed with it.
        if (!whole) {
            BNFreeUserS(hMsgQueue, user);
            return nullptr;
        }
        return user;
    });
}

DBCRETURN BNSendTableS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                       const BNTABLE_S* Table) {
    return Guarded(hMsgQueue, DBC_ERROR, [&] {
        if (Table == nullptr) {
            return DBCSendLongS(hMsgQueue, hConnect, hCodeTable, 0);
        }
        DBCSendLongS(hMsgQueue, hConnect, hCodeTable, 1);
        // Definition, attributes and data format must keep this order, since BNReceiveTableS reads
        // them one after the other without any field names.
        DSSendTableS(hMsgQueue, hConnect, hCodeTable, Table->definition);
        SendText(hMsgQueue, hConnect, hCodeTable, Table->attributes);
        return DBCSendLongS(hMsgQueue, hConnect, hCodeTable, Table->dataformat);
    });
}

BNTABLE_S* BNReceiveTableS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                           KSHEAP Heap) {
    return Guarded(hMsgQueue, static_cast<BNTABLE_S*>(nullptr), [&]() -> BNTABLE_S* {
        if (DBCReceiveLongS(hMsgQueue, hConnect, hCodeTable) == 0) {
            return nullptr;
        }
        // The definition is received without Heap and has its own free function. Until it is
        // attached to the table below, each failure has to release it separately.
        PDSTABLE_S definition = DSReceiveTableS(hMsgQueue, hConnect, hCodeTable);
        std::string attributes;
        // Each step runs only if the one before it succeeded, so nothing more is read from the
        // stream after an error.
        const bool read = !Failed(hMsgQueue) &&
                          ReceiveText(hMsgQueue, hConnect, hCodeTable, kAttributesMax, attributes);
        const std::int32_t format = read ? DBCReceiveLongS(hMsgQueue, hConnect, hCodeTable) : 0;
        auto* table = read && !Failed(hMsgQueue)
                          ? static_cast<BNTABLE_S*>(AllocZeroed(hMsgQueue, Heap, sizeof(BNTABLE_S)))
                          : nullptr;
        if (table != nullptr) {
            table->attributes = CopyText(hMsgQueue, Heap, attributes);
        }
        // Covers a failed receive and both failed allocations. The table block does not hold the
        // definition yet, so the two are freed apart, and either may be null.
        if (table == nullptr || table->attributes == nullptr) {
            ks::brisant::FreeBlock(table);
            if (definition != nullptr) {
                DSFreeTableS(hMsgQueue, definition);
            }
            return nullptr;
        }
        // From here the table owns the definition, and BNFreeTableS releases both.
        table->definition = definition;
        table->dataformat = format;
        return table;
    });
}
