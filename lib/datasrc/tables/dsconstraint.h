// The constraints of a table definition: unique and primary keys, foreign
// keys and check clauses. Whoever adds constraints to a definition creates
// its lists; the records live in the heap the caller names.
#pragma once

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/types.h"

struct tagDS_UNIQUE_CONSTRAINT_S {
    KSTCHAR_T* constraint_schema;
    KSTCHAR_T* constraint_name;
    KSLIST column_list;  // column names
    int primary_key;     // nonzero: PRIMARY KEY
    int key;             // number of the key that enforces it
};
using DS_UNIQUE_CONSTRAINT_S = tagDS_UNIQUE_CONSTRAINT_S;
using PDS_UNIQUE_CONSTRAINT_S = tagDS_UNIQUE_CONSTRAINT_S*;

struct tagDS_REFERENTIAL_CONSTRAINT_S {
    KSTCHAR_T* constraint_schema;
    KSTCHAR_T* constraint_name;
    KSTCHAR_T* unique_constraint_schema;
    KSTCHAR_T* unique_constraint_name;
    KSTCHAR_T* match_option;
    KSTCHAR_T* update_rule;
    KSTCHAR_T* delete_rule;
    KSLIST referencing_column_list;  // column names
};
using DS_REFERENTIAL_CONSTRAINT_S = tagDS_REFERENTIAL_CONSTRAINT_S;
using PDS_REFERENTIAL_CONSTRAINT_S = tagDS_REFERENTIAL_CONSTRAINT_S*;

struct tagDS_CHECK_CONSTRAINT_S {
    KSTCHAR_T* constraint_schema;
    KSTCHAR_T* constraint_name;
    KSTCHAR_T* check_clause;
};
using DS_CHECK_CONSTRAINT_S = tagDS_CHECK_CONSTRAINT_S;
using PDS_CHECK_CONSTRAINT_S = tagDS_CHECK_CONSTRAINT_S*;

// Zeroed records in `Heap` (unique and referential ones with their column
// list created), or null.
PDS_UNIQUE_CONSTRAINT_S DSAllocUniqueConstraintS(DBCHANDLE hMsgQueue, KSHEAP Heap);
PDS_REFERENTIAL_CONSTRAINT_S DSAllocReferentialConstraintS(DBCHANDLE hMsgQueue, KSHEAP Heap);
PDS_CHECK_CONSTRAINT_S DSAllocCheckConstraintS(DBCHANDLE hMsgQueue, KSHEAP Heap);

// The unique and referential frees release the names, the list and the
// record; the check free the record alone. Null is accepted; the queue's code.
DBCRETURN DSFreeUniqueConstraintS(DBCHANDLE hMsgQueue, PDS_UNIQUE_CONSTRAINT_S Constraint);
DBCRETURN DSFreeReferentialConstraintS(DBCHANDLE hMsgQueue,
                                       PDS_REFERENTIAL_CONSTRAINT_S Constraint);
DBCRETURN DSFreeCheckConstraintS(DBCHANDLE hMsgQueue, PDS_CHECK_CONSTRAINT_S Constraint);

// A deep copy of the table with its constraints, in a heap of its own (free
// with DSFreeTableS); null with the messages.
PDSTABLE_S DSCopyDefinitionS(DBCHANDLE hMsgQueue, const DSTABLE_S* Table);
