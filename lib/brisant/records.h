// Records of the data-access client: what its operations hand to callers
// (parameter and column descriptions, result rows, table lists), the event
// masks and procedures of table events, and the administration records of
// users, table privileges and tables.
//
// The records cross library boundaries by layout: the field order and widths
// below are fixed.
#pragma once

#include <cstdint>

#include "lib/base/containers/list.h"
#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"
#include "lib/sql/machine/columndesc.h"

// Description of one dynamic parameter of a prepared statement.
struct BNPARAM_S {
    std::int32_t sqltype;
    DBCLEN length;
    DBCLEN precision;
    std::int32_t scale;
    std::int32_t nullable;
};

// Description of one result column: the engine's own record. A server
// location never fills `catalog`.
using BNCOLUMN_S = SQLRESCOLDESC_S;

// One fetched row: `values` columns, `valuearray[1]` to `valuearray[values]`
// (element 0 is not used; a null element: the column has no value). The row
// belongs to the statement and stays valid until the next fetch, scroll,
// execute or free on that statement.
struct BNRESULTROW_S {
    std::int32_t values;
    PDBCVALUE* valuearray;
};

// One element of a table list.
struct BNTABLEENTRY_S {
    KSTCHAR_T* schema;
    KSTCHAR_T* table;
};

// Set of table events, the same bits as the engine's.
using BNEVENTMASK = std::int32_t;
constexpr BNEVENTMASK BN_EVENT_DELETE = 1;
constexpr BNEVENTMASK BN_EVENT_INSERT = 2;
constexpr BNEVENTMASK BN_EVENT_UPDATE_BEFORE = 4;  // the row before the change
constexpr BNEVENTMASK BN_EVENT_UPDATE_AFTER = 8;   // the row after the change
constexpr BNEVENTMASK BN_EVENT_ALL = 0xFFFF;

// Called for each event of a registered table with the queue, the event
// table handle (readable with BNGetDataS during the call), the schema and
// table names (lengths DBC_NTS), the event and the caller's parameter. The
// result is not used: the procedure reports through the queue.
using BNEVENTPROC = DBCRETURN (*)(DBCHANDLE hMsgQueue, DBCHANDLE hEventTable,
                                  const KSTCHAR_T* Schema, DBCLEN cSchema, const KSTCHAR_T* Table,
                                  DBCLEN cTable, BNEVENTMASK Mask, void* Parameter);

// Administration records. All three live in a heap the caller passes and
// are zero-filled when allocated.
struct tagDSTABLE_S;
using DSTABLE_S = tagDSTABLE_S;

// One table privilege of a user: 1 in a flag when it is granted.
struct BNTABLEPRIVILEGES_S {
    KSTCHAR_T* schema;
    KSTCHAR_T* table;
    KSTCHAR_T* userid;
    std::int32_t del;
    std::int32_t ins;
    std::int32_t sel;
    std::int32_t upd;
};

// A user: the password in its stored form (`passwordlength` bytes), the
// administrator flag (1 or 0) and a list of BNTABLEPRIVILEGES_S.
struct BNUSER_S {
    KSTCHAR_T* userid;
    KSBYTE_T* password;
    DBCLEN passwordlength;
    std::int32_t administrator;
    KSLIST privileges;
};

// A table: its definition (with a heap of its own), the attribute string
// stored with it and the data format of its SYSTABLES row.
struct BNTABLE_S {
    DSTABLE_S* definition;
    KSTCHAR_T* attributes;
    std::int32_t dataformat;
};
