// Administration of tables and users on a location.
#include "lib/brisant/client.h"
#include "lib/brisant/client_entry.h"

namespace {

using ks::brisant::CodeOn;
using ks::brisant::Entry;
using ks::brisant::Location;
using ks::brisant::LocationRecord;
using ks::brisant::Text;
using ks::brisant::ValueOn;

// Every administration operation reaches the data source.
constexpr Entry kAdministration = Entry::kUnlessError;

}  // namespace

// Gives 0 for a null handle, for a queue already in error and for an exception, so 0 alone does
// not tell an empty table from a failure; the queue's code does.
std::int32_t BNNumTableRowsS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, BNTABLE_S* Table) {
    return ValueOn<LocationRecord>(
        hMsgQueue, hLocation, kAdministration, std::int32_t{0},
        [&](Location& location) { return location.NumTableRows(hMsgQueue, Table); });
}

// Scope goes on to the location unchecked. An empty KSLIST comes back when the call is skipped or
// throws.
KSLIST BNGetTableListS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, KSHEAP Heap, int Scope) {
    return ValueOn<LocationRecord>(
        hMsgQueue, hLocation, kAdministration, KSLIST{},
        [&](Location& location) { return location.GetTableList(hMsgQueue, Heap, Scope); });
}

BNTABLE_S* BNLoadTableS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, KSHEAP Heap,
                        const KSTCHAR_T* Schema, DBCLEN cSchema, const KSTCHAR_T* Table,
                        DBCLEN cTable) {
    // The cast fixes the template's Result type: a bare nullptr would be deduced as
    // std::nullptr_t, to which the body's BNTABLE_S* cannot convert.
    return ValueOn<LocationRecord>(
        hMsgQueue, hLocation, kAdministration, static_cast<BNTABLE_S*>(nullptr),
        [&](Location& location) {
            // The texts are built inside the body, so this happens only after the handle and queue
            // checks, and an exception from it still reaches the guard.
            return location.LoadTable(hMsgQueue, Heap, Text(Schema, cSchema), Text(Table, cTable));
        });
}

// The code comes from the location when the body runs. A null handle or an earlier error gives the
// queue's code instead, and an exception gives DBC_ERROR.
DBCRETURN BNNewTableS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, BNTABLE_S* Table) {
    return CodeOn<LocationRecord>(hMsgQueue, hLocation, kAdministration, [&](Location& location) {
        return location.NewTable(hMsgQueue, Table);
    });
}

DBCRETURN BNUpdateTableS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, const KSTCHAR_T* Schema,
                         DBCLEN cSchema, const KSTCHAR_T* Name, DBCLEN cName, BNTABLE_S* Table) {
    return CodeOn<LocationRecord>(hMsgQueue, hLocation, kAdministration, [&](Location& location) {
        return location.UpdateTable(hMsgQueue, Text(Schema, cSchema), Text(Name, cName), Table);
    });
}

DBCRETURN BNDeleteTableS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, const KSTCHAR_T* Schema,
                         DBCLEN cSchema, const KSTCHAR_T* Table, DBCLEN cTable) {
    return CodeOn<LocationRecord>(hMsgQueue, hLocation, kAdministration, [&](Location& location) {
        return location.DeleteTable(hMsgQueue, Text(Schema, cSchema), Text(Table, cTable));
    });
}

// FileType and Attributes are handed only to the location, so they keep the caller's values when
// the body is skipped. With a null handle the result is just the queue's code, which says nothing
// about whether they were filled.
DBCRETURN BNGetFileInfoS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, const KSTCHAR_T* FileName,
                         DBCLEN cFileName, const KSTCHAR_T* Mode, DBCLEN cMode, int* FileType,
                         KSTCHAR_T* Attributes, DBCLEN cAttributesMax) {
    return CodeOn<LocationRecord>(hMsgQueue, hLocation, kAdministration, [&](Location& location) {
        return location.GetFileInfo(hMsgQueue, Text(FileName, cFileName), Text(Mode, cMode),
                                    FileType, Attributes, cAttributesMax);
    });
}

// The location's lock is held until the whole list is built, so calls from other threads on this
// location or its statements wait meanwhile.
KSLIST BNGetUserListS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, KSHEAP Heap) {
    return ValueOn<LocationRecord>(
        hMsgQueue, hLocation, kAdministration, KSLIST{},
        [&](Location& location) { return location.GetUserList(hMsgQueue, Heap); });
}

BNUSER_S* BNLoadUserS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, KSHEAP Heap,
                      const KSTCHAR_T* UserId, DBCLEN cUserId) {
    // As in BNLoadTableS, the typed null sets the result type. It is also what the caller gets
    // when nothing was loaded because of a null handle or an earlier error.
    return ValueOn<LocationRecord>(hMsgQueue, hLocation, kAdministration,
                                   static_cast<BNUSER_S*>(nullptr), [&](Location& location) {
                                       return location.LoadUser(hMsgQueue, Heap,
                                                                Text(UserId, cUserId));
                                   });
}

DBCRETURN BNNewUserS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, BNUSER_S* User) {
    return CodeOn<LocationRecord>(hMsgQueue, hLocation, kAdministration, [&](Location& location) {
        return location.NewUser(hMsgQueue, User);
    });
}

// Capturing the arguments by reference is enough, because the frame runs the body before this
// function returns and does not keep it.
DBCRETURN BNUpdateUserS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, const KSTCHAR_T* UserId,
                        DBCLEN cUserId, BNUSER_S* User) {
    return CodeOn<LocationRecord>(hMsgQueue, hLocation, kAdministration, [&](Location& location) {
        return location.UpdateUser(hMsgQueue, Text(UserId, cUserId), User);
    });
}

// The lock is recursive, so a call made on the same thread while it is held can enter the location
// again without deadlock.
DBCRETURN BNDeleteUserS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, const KSTCHAR_T* UserId,
                        DBCLEN cUserId) {
    return CodeOn<LocationRecord>(hMsgQueue, hLocation, kAdministration, [&](Location& location) {
        return location.DeleteUser(hMsgQueue, Text(UserId, cUserId));
    });
}
