// A session of the engine and one execution of a prepared statement in it.
// A session owns its heap and lists its live execution units; an execution
// unit owns its heap, its run unit of the statement's code, its open tables
// and its results.
#pragma once

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"
#include "lib/sql/execution/sqlresult.h"
#include "lib/sql/machine/machine.h"
#include "lib/sql/machine/statement.h"

// A session: its own heap (1024-byte blocks) and its execution units. Only
// the heap and the empty list are set by SQLGetSessionContextS; the rest is
// its owner's.
struct SQL_SESSION_CONTEXT_S {
    KSHEAP heap;
    KSTCHAR_T* system_user;
    KSTCHAR_T* user;  // the grantee of privilege tests and the value of USER
    KSTCHAR_T* role;
    DBCHANDLE default_catalog;
    KSTCHAR_T* catalog_name;
    int default_file_type;
    KSLIST exec_unit_list;  // SQLEXECUNIT_S* of the session
};

// One execution of a statement, allocated on its own heap.
struct SQLEXECUNIT_S {
    KSHEAP heap;
    SQL_SESSION_CONTEXT_S* session_context;
    SQLSTATEMENT_S* statement_context;
    PRUNUNIT hrununit;
    KSLIST result_list;  // SQLRESULT_S*, one per plan that gave one, in plan order
    SQLRESULT_S* current_result;
    DBCTIMESTAMP execution_time;  // every current date or time of the execution
    KSLIST table_handle_list;     // DBCHANDLE of the tables opened for the unit
};
