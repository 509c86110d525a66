// Operations on the administration records of the data-access client
// (lib/brisant/records.h): users with their table privileges, table
// privileges and tables, allocated in a heap the caller passes and
// zero-filled when allocated.
#pragma once

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/brisant/records.h"
#include "lib/dbc/messages/types.h"

// Users. A copy holds the id, the administrator flag, the password bytes
// and a copy of each privilege record (one that cannot be copied is left
// out).
BNUSER_S* BNAllocUserS(DBCHANDLE hMsgQueue, KSHEAP Heap);
DBCRETURN BNFreeUserS(DBCHANDLE hMsgQueue, BNUSER_S* User);
BNUSER_S* BNCopyUserS(DBCHANDLE hMsgQueue, KSHEAP Heap, const BNUSER_S* User);

// Table privileges.
BNTABLEPRIVILEGES_S* BNAllocTablePrivilegesS(DBCHANDLE hMsgQueue, KSHEAP Heap);
DBCRETURN BNFreeTablePrivilegesS(DBCHANDLE hMsgQueue, BNTABLEPRIVILEGES_S* Privileges);
BNTABLEPRIVILEGES_S* BNCopyTablePrivilegesS(DBCHANDLE hMsgQueue, KSHEAP Heap,
                                            const BNTABLEPRIVILEGES_S* Privileges);

// Tables. 1 when "TableType" of the table's attributes is "SystemTable".
int BNIsSystemTableS(DBCHANDLE hMsgQueue, const BNTABLE_S* Table);
BNTABLE_S* BNCopyTableS(DBCHANDLE hMsgQueue, KSHEAP Heap, const BNTABLE_S* Table);
DBCRETURN BNFreeTableS(DBCHANDLE hMsgQueue, BNTABLE_S* Table);

// Wire forms, as requests and replies of a data-access server carry them:
// a long presence (0: no record, nothing follows), then the fields. A null
// record is sent as the long 0; a receive gives null for it, and null with
// the reason in the queue when the stream fails or a field breaks the form.
// User: id, password length, the password bytes raw, administrator flag,
// each privilege record and an absent one. Privileges: schema, table, user
// id, the delete, insert, select and update flags. Table: definition (as
// DSSendTableS sends it), attributes, data format.
DBCRETURN BNSendUserS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                      const BNUSER_S* User);
BNUSER_S* BNReceiveUserS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                         KSHEAP Heap);
DBCRETURN BNSendTablePrivilegesS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                                 const BNTABLEPRIVILEGES_S* Privileges);
BNTABLEPRIVILEGES_S* BNReceiveTablePrivilegesS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect,
                                               DBCHANDLE hCodeTable, KSHEAP Heap);
DBCRETURN BNSendTableS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                       const BNTABLE_S* Table);
BNTABLE_S* BNReceiveTableS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                           KSHEAP Heap);

// Lists of BNTABLEENTRY_S and of BNUSER_S, with what they hold.
DBCRETURN BNDestroyTableListS(DBCHANDLE hMsgQueue, KSLIST List);
DBCRETURN BNDestroyUserListS(DBCHANDLE hMsgQueue, KSLIST List);

// The legacy stored form of a password: `cOutput` bytes scrambled with the
// user id and a fill table. Reversible; kept to read catalogs written with
// it, and for catalogs whose password column is too short for a hash.
void BNEncodePasswordS(const KSTCHAR_T* UserId, DBCLEN cUserId, const KSTCHAR_T* Password,
                       DBCLEN cPassword, KSBYTE_T* Output, DBCLEN cOutput);
