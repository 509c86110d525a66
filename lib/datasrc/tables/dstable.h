// Table definitions: a table's names and data file, its columns with their
// place and storage format in the record, and its keys, each a list of byte
// ranges of the record (components) with the columns that cover them.
//
// A definition owns a heap; its columns, keys, components and strings live
// in it and go with DSFreeTableS (with the last holder's, when shared).
// Columns are numbered from 1 (`sequence`, always their place in
// `columntable`); keys and components likewise.
#pragma once

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/base/containers/table.h"
#include "lib/base/containers/tree.h"
#include "lib/dbc/messages/types.h"

// Offset of the relative-record-number column, which the record does not hold.
constexpr DBCLEN DS_RELATIVE_KEY_OFFSET = -4;

struct tagDSCOLUMN_S {
    KSTCHAR_T* name;
    int sequence;
    DBCLEN offset;
    int sqltype;
    DBCLEN length;
    DBCLEN precision;
    int scale;
    int nullable;
    int nativetype;
    int subtype;
    int indicator;  // nonzero: a null-indicator byte precedes the field
    KSBYTE_T indexsort;
    KSBYTE_T notranslation;
    KSBYTE_T nulldefault;
    KSBYTE_T emptyfornull;  // nonzero: declared nullable, NULL is written as the empty value
};
using DSCOLUMN_S = tagDSCOLUMN_S;
using PDSCOLUMN_S = tagDSCOLUMN_S*;

struct tagDSCOMPONENT {
    DBCLEN offset;
    DBCLEN length;
    std::int32_t cardinality;
    int columns;
    KSTABLE columntable;  // PDSCOLUMN_S of the same definition, in record order
};
using DSCOMPONENT = tagDSCOMPONENT;
using PDSCOMPONENT = tagDSCOMPONENT*;

struct tagDSKEY_S {
    KSTCHAR_T* name;
    int nonunique;
    int components;
    KSTABLE componenttable;
};
using DSKEY_S = tagDSKEY_S;
using PDSKEY_S = tagDSKEY_S*;

struct tagDSTABLE_S {
    KSHEAP heap;
    KSTCHAR_T* schema;
    KSTCHAR_T* name;
    KSTCHAR_T* filename;
    int filetype;
    KSTCHAR_T* attributes;
    int columns;
    KSTABLE columntable;
    KSTREE columntree;
    int keys;
    KSTABLE keytable;
    std::int32_t rows;
    KSLIST unique_constraint_list;
    KSLIST referential_constraint_list;
    KSLIST check_constraint_list;
    int shares;  // holders besides the first (DSShareTableS); no one changes a shared definition
};
using DSTABLE_S = tagDSTABLE_S;
using PDSTABLE_S = tagDSTABLE_S*;

struct tagDSFILEINFO_S {
    DBCLEN maxreclen;
    DBCLEN minreclen;
    KSTCHAR_T recmode;  // 'F' fixed, 'V' variable
    int organization;   // 0 line sequential, 1 sequential, 2 indexed, 3 relative
    int fileformat;
};
using DSFILEINFO_S = tagDSFILEINFO_S;
using PDSFILEINFO_S = tagDSFILEINFO_S*;

// Tables.
PDSTABLE_S DSAllocTableS(DBCHANDLE hMsgQueue);
DBCRETURN DSFreeTableS(DBCHANDLE hMsgQueue, PDSTABLE_S Table);
// Another holder of `Table`, which the holders only read from now on; each
// releases it with DSFreeTableS, the last one frees it. Gives `Table`.
PDSTABLE_S DSShareTableS(PDSTABLE_S Table);
// Whether more than one holds the definition: a holder that would change it
// changes a copy of its own (DSCopyDefinitionS) instead.
bool DSTableSharedS(const DSTABLE_S* Table);
// A deep copy without constraints, or null.
PDSTABLE_S DSCopyTableS(DBCHANDLE hMsgQueue, const DSTABLE_S* Table);
// For each name of the null-terminated `ColumnNameArray`, the number of the
// first column of that name (0: none).
DBCRETURN DSGetColumnIndexesS(DBCHANDLE hMsgQueue, const DSTABLE_S* Table,
                              const KSTCHAR_T* const* ColumnNameArray, int* ColumnNumberArray);
// The attribute text of a file ("Organization=...;MaxRecLen=...").
DBCRETURN DSGetFileAttributesS(DBCHANDLE hMsgQueue, int FileType, const DSFILEINFO_S* FileInfo,
                               KSTCHAR_T* Attributes, DBCLEN cAttributesMax);

// Columns.
PDSCOLUMN_S DSAllocColumnS(DBCHANDLE hMsgQueue, KSHEAP Heap);
DBCRETURN DSFreeColumnS(DBCHANDLE hMsgQueue, PDSCOLUMN_S Column);
PDSCOLUMN_S DSCopyColumnS(DBCHANDLE hMsgQueue, KSHEAP Heap, const DSCOLUMN_S* Column);
PDSCOLUMN_S DSGetColumnByNameS(DBCHANDLE hMsgQueue, const DSTABLE_S* Table, const KSTCHAR_T* Name,
                               DBCLEN cName);
// Inserts at `iColumn` (appends beyond the count); "HY000" when the name is taken.
DBCRETURN DSInsertColumnS(DBCHANDLE hMsgQueue, PDSTABLE_S Table, int iColumn, PDSCOLUMN_S Column);
DBCRETURN DSMoveColumnS(DBCHANDLE hMsgQueue, PDSTABLE_S Table, int iColSource, int iColTarget);
DBCRETURN DSDeleteColumnS(DBCHANDLE hMsgQueue, PDSTABLE_S Table, int iColumn);
DBCRETURN DSDeleteAllColumnsS(DBCHANDLE hMsgQueue, PDSTABLE_S Table);
int DSCompareColumnsS(void* Param, void* ColumnLeft, void* ColumnRight);
DBCRETURN RenumberColumns(DBCHANDLE hMsgQueue, PDSTABLE_S Table);

// Keys and components.
PDSKEY_S DSAllocKeyS(DBCHANDLE hMsgQueue, KSHEAP Heap);
PDSCOMPONENT DSAllocComponentS(DBCHANDLE hMsgQueue, KSHEAP Heap);
PDSKEY_S DSCopyKeyS(DBCHANDLE hMsgQueue, KSHEAP Heap, const DSKEY_S* Key);
PDSCOMPONENT DSCopyComponentS(DBCHANDLE hMsgQueue, KSHEAP Heap, const DSCOMPONENT* Component);
DBCRETURN DSInsertKeyS(DBCHANDLE hMsgQueue, PDSTABLE_S Table, int iKey, PDSKEY_S Key);
DBCRETURN DSInsertComponentS(DBCHANDLE hMsgQueue, PDSKEY_S Key, int iComponent,
                             PDSCOMPONENT Component);
DBCRETURN DSInsertComponentColumnS(DBCHANDLE hMsgQueue, PDSCOMPONENT Component, int iColumn,
                                   PDSCOLUMN_S Column);
DBCRETURN DSDeleteKeyS(DBCHANDLE hMsgQueue, PDSTABLE_S Table, int iKey);
DBCRETURN DSDeleteComponentS(DBCHANDLE hMsgQueue, PDSKEY_S Key, int iComponent);
DBCRETURN DSDeleteComponentColumnS(DBCHANDLE hMsgQueue, PDSCOMPONENT Component, int iColumn);
// Moves a key, a component (within a key, or from one key to another) or a
// component's column reference; positions out of range change nothing.
DBCRETURN DSMoveKeyS(DBCHANDLE hMsgQueue, PDSTABLE_S Table, int iKeySource, int iKeyTarget);
DBCRETURN DSMoveComponentS(DBCHANDLE hMsgQueue, PDSTABLE_S Table, int iKeySource, int iCompSource,
                           int iKeyTarget, int iCompTarget);
DBCRETURN DSMoveComponentColumnS(DBCHANDLE hMsgQueue, PDSTABLE_S Table, int iKeySource,
                                 int iCompSource, int iColSource, int iKeyTarget, int iCompTarget,
                                 int iColTarget);
// The number of the first key (of the unique keys) whose columns are exactly
// the 0-terminated column numbers `KeyColumns`; 0 when none.
int DSGetKeyS(const DSTABLE_S* Table, const int* KeyColumns);
int DSGetUniqueKeyS(const DSTABLE_S* Table, const int* KeyColumns);
int GetKeyColumnCount(const DSKEY_S* Key);
// Builds the keys from the "Keys" value of the table's attributes.
DBCRETURN DSSetTableKeysS(DBCHANDLE hMsgQueue, PDSTABLE_S Table);
// Maps every component of every key onto the columns that cover it.
DBCRETURN DSSetKeyColumnsS(DBCHANDLE hMsgQueue, PDSTABLE_S Table);
// The "Keys={...}" text of the table's keys; empty without keys.
DBCRETURN DSGetKeyAttributesS(DBCHANDLE hMsgQueue, const DSTABLE_S* Table, KSTCHAR_T* Attributes,
                              DBCLEN cAttributesMax);

// Whether the table's file compares the component as a signed integer, in
// the order of its values rather than of its bytes: a temporary file does so
// for a component that is exactly one signed binary field (COMP or COMP-5).
bool DSComponentIsIntegerS(const DSTABLE_S* Table, const DSCOMPONENT* Component);
// Whether `Key` of the table orders the values of `Column` because it
// compares the column's component as an integer.
bool DSKeyOrdersColumnByValueS(const DSTABLE_S* Table, const DSKEY_S* Key,
                               const DSCOLUMN_S* Column);
// The order of two images of the first `cbKey` bytes of key `iKey` as the
// table's file compares them: -1, 0 or 1.
int DSCompareKeyBytesS(const DSTABLE_S* Table, int iKey, DBCLEN cbKey, const KSBYTE_T* Left,
                       const KSBYTE_T* Right);

// Entries of a definition's tables (null when absent).
inline PDSCOLUMN_S DSColumnAt(const DSTABLE_S* Table, int iColumn) {
    return static_cast<PDSCOLUMN_S>(ks_tbget(Table->columntable, iColumn));
}
inline PDSKEY_S DSKeyAt(const DSTABLE_S* Table, int iKey) {
    return static_cast<PDSKEY_S>(ks_tbget(Table->keytable, iKey));
}
inline PDSCOMPONENT DSComponentAt(const DSKEY_S* Key, int iComponent) {
    return static_cast<PDSCOMPONENT>(ks_tbget(Key->componenttable, iComponent));
}
inline PDSCOLUMN_S DSComponentColumnAt(const DSCOMPONENT* Component, int iColumn) {
    return static_cast<PDSCOLUMN_S>(ks_tbget(Component->columntable, iColumn));
}
