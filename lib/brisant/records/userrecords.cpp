// Users and their table privileges.
#include <string_view>

#include "lib/brisant/records/adminrecords.h"
#include "lib/brisant/records/recordtext.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

using ks::brisant::AllocZeroed;
using ks::brisant::CopyBytes;
using ks::brisant::CopyText;
using ks::brisant::FirstOf;
using ks::brisant::FreeBlock;
using ks::brisant::Guarded;
using ks::brisant::View;

}  // namespace

BNTABLEPRIVILEGES_S* BNAllocTablePrivilegesS(DBCHANDLE hMsgQueue, KSHEAP Heap) {
    return static_cast<BNTABLEPRIVILEGES_S*>(
        AllocZeroed(hMsgQueue, Heap, sizeof(BNTABLEPRIVILEGES_S)));
}

// The three texts are read from the record, so the record's own block is freed last. Null texts
// are skipped, which lets the copy below hand over an incomplete record.
DBCRETURN BNFreeTablePrivilegesS(DBCHANDLE hMsgQueue, BNTABLEPRIVILEGES_S* Privileges) {
    if (Privileges != nullptr) {
        FreeBlock(Privileges->schema);
        FreeBlock(Privileges->table);
        FreeBlock(Privileges->userid);
        FreeBlock(Privileges);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

// Also used by BNReceiveTablePrivilegesS to turn its temporary record into one that owns its
// texts, so the source may point to memory that goes away after the call.
BNTABLEPRIVILEGES_S* BNCopyTablePrivilegesS(DBCHANDLE hMsgQueue, KSHEAP Heap,
                                            const BNTABLEPRIVILEGES_S* Privileges) {
    return Guarded(
        hMsgQueue, static_cast<BNTABLEPRIVILEGES_S*>(nullptr), [&]() -> BNTABLEPRIVILEGES_S* {
            if (Privileges == nullptr) {
                return nullptr;
            }
            BNTABLEPRIVILEGES_S* copy = BNAllocTablePrivilegesS(hMsgQueue, Heap);
            if (copy == nullptr) {
                return nullptr;
            }
            // View turns a null text into an empty one, so all three fields of a finished copy are
            // set and a null among them means a failed allocation.
            copy->schema = CopyText(hMsgQueue, Heap, View(Privileges->schema));
            copy->table = CopyText(hMsgQueue, Heap, View(Privileges->table));
            copy->userid = CopyText(hMsgQueue, Heap, View(Privileges->userid));
            if (copy->schema == nullptr || copy->table == nullptr || copy->userid == nullptr) {
                BNFreeTablePrivilegesS(hMsgQueue, copy);
                return nullptr;
            }
            copy->del = Privileges->del;
            copy->ins = Privileges->ins;
            copy->sel = Privileges->sel;
            copy->upd = Privileges->upd;
            return copy;
        });
}

// A user from here has an empty list from the start, so BNReceiveUserS and BNCopyUserS insert
// without creating one.
BNUSER_S* BNAllocUserS(DBCHANDLE hMsgQueue, KSHEAP Heap) {
    auto* user = static_cast<BNUSER_S*>(AllocZeroed(hMsgQueue, Heap, sizeof(BNUSER_S)));
    if (user == nullptr) {
        return nullptr;
    }
    user->privileges = ks_lscreate(Heap);
    if (user->privileges == nullptr) {
        // ks_lscreate is not given the queue, so its failure has to be registered here.
        // AllocZeroed needs no such step, as it passes the queue on.
        DBCRegisterMsgS(hMsgQueue, "HY001", 0, DBC_ERROR, "Memory allocation error");
        FreeBlock(user);
        return nullptr;
    }
    return user;
}

// Releases the user with everything it owns, including privileges inserted so far, which makes it
// the clean-up for users that were only partly received or copied.
DBCRETURN BNFreeUserS(DBCHANDLE hMsgQueue, BNUSER_S* User) {
    if (User == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    FreeBlock(User->userid);
    FreeBlock(User->password);
    // The list holds pointers to the records, so these are freed one by one before ks_lsdestroy
    // takes the list that leads to them.
    for (void* e = FirstOf(User->privileges); e != nullptr;
         e = ks_lssetpos(User->privileges, KS_LS_NEXT, nullptr)) {
        BNFreeTablePrivilegesS(hMsgQueue, static_cast<BNTABLEPRIVILEGES_S*>(e));
    }
    ks_lsdestroy(User->privileges);
    FreeBlock(User);
    return DBCGetMsgCodeS(hMsgQueue);
}

BNUSER_S* BNCopyUserS(DBCHANDLE hMsgQueue, KSHEAP Heap, const BNUSER_S* User) {
    return Guarded(hMsgQueue, static_cast<BNUSER_S*>(nullptr), [&]() -> BNUSER_S* {
        if (User == nullptr) {
            return nullptr;
        }
        BNUSER_S* copy = BNAllocUserS(hMsgQueue, Heap);
        if (copy == nullptr) {
            return nullptr;
        }
        copy->userid = CopyText(hMsgQueue, Heap, View(User->userid));
        copy->administrator = User->administrator;
        // A length of 0 or less leaves the copy with a null password and length 0, as the record
        // was allocated.
        if (User->passwordlength > 0) {
            copy->password = CopyBytes(hMsgQueue, Heap, User->password, User->passwordlength);
            copy->passwordlength = copy->password != nullptr ? User->passwordlength : 0;
        }
        // A positive length promises password bytes. If there is no copy of them, the whole user
        // is given up rather than returned without its password.
        if (copy->userid == nullptr || (User->passwordlength > 0 && copy->password == nullptr)) {
            BNFreeUserS(hMsgQueue, copy);
            return nullptr;
        }
        // The walk moves the position kept in the source's list, although User is const, so the
        // caller must not be in the middle of its own walk through it.
        for (void* e = FirstOf(User->privileges); e != nullptr;
             e = ks_lssetpos(User->privileges, KS_LS_NEXT, nullptr)) {
            BNTABLEPRIVILEGES_S* entry =
                BNCopyTablePrivilegesS(hMsgQueue, Heap, static_cast<const BNTABLEPRIVILEGES_S*>(e));
            // An entry that cannot be copied is passed over, and one that cannot be inserted is
            // freed at once because no list owns it. The loop goes on in both cases, so a returned
            // copy may hold fewer privileges than the source.
            if (entry != nullptr && ks_lsinsert(copy->privileges, KS_LS_TAIL, entry) == 0) {
                BNFreeTablePrivilegesS(hMsgQueue, entry);
            }
        }
        return copy;
    });
}

DBCRETURN BNDestroyUserListS(DBCHANDLE hMsgQueue, KSLIST List) {
    // BNFreeUserS walks the privileges of the user it is given, which is a different list, so the
    // position in this one is not disturbed.
    for (void* e = FirstOf(List); e != nullptr; e = ks_lssetpos(List, KS_LS_NEXT, nullptr)) {
        BNFreeUserS(hMsgQueue, static_cast<BNUSER_S*>(e));
    }
    ks_lsdestroy(List);
    return DBCGetMsgCodeS(hMsgQueue);
}
