// The statement service: the engine's front for the ODBC driver and the
// data dictionary. It makes sessions, plans each parse tree of a statement
// into an access plan, executes a plan into a result and fetches the rows of
// a query result; SQLGetSqlTypeNameS names the types.
//
// The planners and executors do the work; this layer only chooses them by
// the tree or plan type. They reach it through SQLSetEngineServicesS,
// registered once when the engine starts. A step whose planner or executor
// is not registered registers "HYC00" with the statement kind and gives
// null; it never reports success for work it did not do.
#pragma once

#include "lib/base/handle.h"
#include "lib/base/heap.h"
#include "lib/base/list.h"
#include "lib/dbc/types.h"
#include "lib/sql/parser/prepare/statement.h"
#include "lib/sql/parser/sqltypenames.h"

// A session: its own heap (1024-byte blocks) and its execution units. Only
// the heap and the empty list are set here; the rest is its owner's.
struct SQL_SESSION_CONTEXT_S {
    KSHEAP heap;
    KSTCHAR_T* system_user;
    KSTCHAR_T* user;
    KSTCHAR_T* role;
    DBCHANDLE default_catalog;
    KSTCHAR_T* catalog_name;
    int default_file_type;
    KSLIST exec_unit_list;  // SQLEXECUNIT_S* of the session
};

// Plan types of SQL_ACCESS_PLAN_S: those of the parse trees, and a UNION
// (made by the SELECT planner for a query with UNION parts).
constexpr int SQL_PLAN_CREATE_TABLE = 1;
constexpr int SQL_PLAN_DROP_TABLE = 2;
constexpr int SQL_PLAN_DELETE = 3;
constexpr int SQL_PLAN_INSERT = 4;
constexpr int SQL_PLAN_SELECT = 5;
constexpr int SQL_PLAN_SELECT_FOR_UPDATE = 6;
constexpr int SQL_PLAN_UPDATE = 7;
constexpr int SQL_PLAN_UNION = 8;

// The planner's plan of one query; its layout is the planner's.
struct SQL_QUERY_PLAN_S;
// The executor's table of a result.
struct SQL_RESULT_TABLE_S;

struct SQL_SELECT_PLAN_S {
    int updatable;
    SQL_QUERY_PLAN_S* query;
};

struct SQL_UNION_PLAN_S {
    SQL_QUERY_PLAN_S* query;
    KSLIST querylist;  // SQL_QUERY_PLAN_S* of the UNION parts
    int all;
};

struct SQL_ACCESS_PLAN_S {
    int type;  // SQL_PLAN_*
    union {
        SQL_SELECT_PLAN_S* select;  // types 5 and 6
        SQL_UNION_PLAN_S* union_;   // type 8
        void* other;                // the planner's record of the other types
    } data;
};

// One execution of a statement (made by the driver's statement execution).
struct SQLEXECUNIT_S {
    KSHEAP heap;
    SQL_SESSION_CONTEXT_S* session_context;
    SQLSTATEMENT_S* statement_context;
    DBCHANDLE hrununit;
    KSLIST result_list;  // SQLRESULT_S*
    struct SQLRESULT_S* current_result;
    DBCTIMESTAMP execution_time;
    KSLIST table_handle_list;
};

struct SQLRESULT_S {
    int type;  // the plan's type
    int updatable;
    int state;
    long max_rows;
    long rowcount;
    long position;  // 0 before the first fetch
    DBCBOOL complete;
    SQL_RESULT_TABLE_S* table;
    SQL_ACCESS_PLAN_S* plan;
    DBCHANDLE file;  // in-memory result file of a scrollable result, or null
};

// What the planner and executor supply. Any member may be null; the step
// that needs it then fails with "HYC00".
struct SQL_ENGINE_SERVICES_S {
    // Planners, by tree type; each gives a plan (the SELECT planner may give
    // a UNION plan) or null with its messages in the queue.
    SQL_ACCESS_PLAN_S* (*plan_create_table)(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                            SQLSTATEMENT_S* Statement, DDCREATETABLETREE_S* Tree);
    SQL_ACCESS_PLAN_S* (*plan_drop_table)(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                          SQLSTATEMENT_S* Statement, DDDROPTABLETREE_S* Tree);
    SQL_ACCESS_PLAN_S* (*plan_delete)(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                      SQLSTATEMENT_S* Statement, DMDELETETREE_S* Tree);
    SQL_ACCESS_PLAN_S* (*plan_insert)(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                      SQLSTATEMENT_S* Statement, DMINSERTTREE_S* Tree);
    SQL_ACCESS_PLAN_S* (*plan_select)(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                      SQLSTATEMENT_S* Statement, DMSELECTTREE_S* Tree);
    SQL_ACCESS_PLAN_S* (*plan_select_for_update)(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                                 SQLSTATEMENT_S* Statement, DMSELECTTREE_S* Tree);
    SQL_ACCESS_PLAN_S* (*plan_update)(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                      SQLSTATEMENT_S* Statement, DMUPDATETREE_S* Tree);

    // Result columns of a query plan.
    long (*num_query_cols)(DBCHANDLE hMsgQueue, SQL_QUERY_PLAN_S* Query);
    SQLRESCOLDESC_S* (*describe_query_col)(DBCHANDLE hMsgQueue, SQL_QUERY_PLAN_S* Query,
                                           long iColumn);

    // Executors, by plan type; each gives a result or null.
    SQLRESULT_S* (*execute_create_table)(DBCHANDLE hMsgQueue, SQLEXECUNIT_S* ExecUnit, void* Plan);
    SQLRESULT_S* (*execute_drop_table)(DBCHANDLE hMsgQueue, SQLEXECUNIT_S* ExecUnit, void* Plan);
    SQLRESULT_S* (*execute_delete)(DBCHANDLE hMsgQueue, DBCHANDLE hEventEnv,
                                   SQLEXECUNIT_S* ExecUnit, void* Plan);
    SQLRESULT_S* (*execute_insert)(DBCHANDLE hMsgQueue, DBCHANDLE hEventEnv,
                                   SQLEXECUNIT_S* ExecUnit, void* Plan);
    SQLRESULT_S* (*execute_update)(DBCHANDLE hMsgQueue, DBCHANDLE hEventEnv,
                                   SQLEXECUNIT_S* ExecUnit, void* Plan);
    SQLRESULT_S* (*execute_select)(DBCHANDLE hMsgQueue, SQLEXECUNIT_S* ExecUnit,
                                   SQL_SELECT_PLAN_S* Plan);
    SQLRESULT_S* (*execute_union)(DBCHANDLE hMsgQueue, SQLEXECUNIT_S* ExecUnit,
                                  SQL_UNION_PLAN_S* Plan);

    // The in-memory file of a scrollable result.
    DBCHANDLE (*create_result_file)(DBCHANDLE hMsgQueue, SQLRESULT_S* Result);
    void (*drop_result_file)(DBCHANDLE hMsgQueue, DBCHANDLE hFile);

    // Fetches the next row of a query (FetchType 0 first, 1 next); 2 while
    // the query still executes.
    int (*fetch_query)(DBCHANDLE hMsgQueue, DBCHANDLE hRunUnit, SQL_QUERY_PLAN_S* Query,
                       int FetchType);
    // Stores the fetched row into the result.
    void (*store_query_row)(DBCHANDLE hMsgQueue, DBCHANDLE hRunUnit, SQLRESULT_S* Result);

    // Passed on to statement creation (SQL_STATEMENT_PLANNER_S).
    void (*free_base_table)(DBCHANDLE hMsgQueue, SQL_BASE_TABLE_S* Table);
    DBCHANDLE (*create_exec_object)(DBCHANDLE hMsgQueue, KSHEAP Heap);
    void (*destroy_exec_object)(DBCHANDLE hMsgQueue, DBCHANDLE hExecObj);
};

// Registers the services (copied) and makes statement creation plan through
// SQLGetAccessPlanS; null removes them. Call before statements are made, not
// while other threads use the engine.
void SQLSetEngineServicesS(const SQL_ENGINE_SERVICES_S* Services);

// A new session on its own heap with an empty execution-unit list; null on
// failure (the heap is destroyed).
SQL_SESSION_CONTEXT_S* SQLGetSessionContextS(DBCHANDLE hMsgQueue);
// Destroys the session's heap; null is accepted. The queue's code.
DBCRETURN SQLFreeSessionContextS(DBCHANDLE hMsgQueue, SQL_SESSION_CONTEXT_S* Context);

// The plan of one tree by its type; null for an unknown type (no message).
SQL_ACCESS_PLAN_S* SQLGetAccessPlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                     SQLSTATEMENT_S* Statement, SQL_PARSE_TREE_S* ParseTree);
// Result columns of a SELECT, SELECT FOR UPDATE or UNION plan; 0 otherwise.
long SQLNumAccessPlanColsS(DBCHANDLE hMsgQueue, SQL_ACCESS_PLAN_S* AccessPlan);
// Column `iColumn` (from 1) of such a plan; null for other plans and
// numbers outside 1..columns.
SQLRESCOLDESC_S* SQLDescribeAccessPlanColS(DBCHANDLE hMsgQueue, SQL_ACCESS_PLAN_S* AccessPlan,
                                           long iColumn);

// Executes one plan; null on failure. The result takes the statement's
// "MaxRows", and a scrollable SELECT or UNION result an in-memory file.
SQLRESULT_S* SQLGetResultS(DBCHANDLE hMsgQueue, DBCHANDLE hEventEnv, SQLEXECUNIT_S* ExecUnit,
                           SQL_ACCESS_PLAN_S* AccessPlan);
// Frees the result's in-memory file.
DBCRETURN SQLDropResultS(DBCHANDLE hMsgQueue, SQLRESULT_S* Result);
// The next row of the result's query into the result; 100 for a result
// without a query. The queue's code.
DBCRETURN SQLFetchQueryRowS(DBCHANDLE hMsgQueue, DBCHANDLE hRunUnit, SQLRESULT_S* Result);
