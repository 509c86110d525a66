// Table definitions and their columns: made, shared, copied, freed, found by name, moved, deleted.
#include "lib/datasrc/tables/dstable.h"

#include <atomic>
#include <cstring>
#include <string>

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/dbctable.h"
#include "lib/dbc/messages/dbctree.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

// Keeps table definitions, each in a heap of its own that also holds the table record, so
// destroying the heap releases everything at once. Columns are reachable by position through a
// table counted from 1 and by name through a tree, and key components point at the same column
// records. Every change of columns has to keep these three views and the stored sequence numbers
// in step. Owners share a definition through an atomic count, and a copy is a separate definition
// with columns of its own.
constexpr KSSIZE_T kDefinitionHeapSize = 8192;
// Columns per area of a definition's column table: an area is cleared when
// first used; a table of more columns adds areas.
constexpr int kColumnArea = 32;
constexpr int kKeyArea = 10;

KSTCHAR_T* CopyName(DBCHANDLE queue, KSHEAP heap, const KSTCHAR_T* name) {
    return name == nullptr ? nullptr : DBCStrAllocS(queue, heap, name, DBC_NTS);
}

// The tree orders columns by name through DSCompareColumnsS, so a column's name must not change
// while the column is in it.
KSTREE NewNameTree(DBCHANDLE queue, KSHEAP heap) {
    return DBCCreateTreeS(queue, heap, 0, nullptr, DSCompareColumnsS);
}

void RemoveFromNameTree(KSTREE tree, PDSCOLUMN_S column) {
    KSHANDLE cursor = ks_tropen(tree);
    if (cursor == nullptr) {
        return;
    }
    if (ks_trsetpos(cursor, KS_TR_ELEMENT, column) != nullptr) {
        ks_trdelete(cursor);
    }
    ks_trclose(cursor);
}

}  // namespace

PDSTABLE_S DSAllocTableS(DBCHANDLE hMsgQueue) {
    KSHEAP heap = DBCCreateHeapS(hMsgQueue, kDefinitionHeapSize);
    if (heap == nullptr) {
        return nullptr;
    }
    auto* table = static_cast<PDSTABLE_S>(DBCAllocS(hMsgQueue, heap, sizeof(DSTABLE_S)));
    if (table != nullptr) {
        std::memset(table, 0, sizeof(DSTABLE_S));
        table->heap = heap;
        table->columntable = DBCCreateTableS(hMsgQueue, heap, kColumnArea);
        table->columntree = NewNameTree(hMsgQueue, heap);
        table->keytable = DBCCreateTableS(hMsgQueue, heap, kKeyArea);
    }
    // One check covers every allocation above; destroying the heap also frees whatever had
    // succeeded.
    if (table == nullptr || table->columntable == nullptr || table->columntree == nullptr ||
        table->keytable == nullptr) {
        DBCDestroyHeapS(heap);
        return nullptr;
    }
    return table;
}

DBCRETURN DSFreeTableS(DBCHANDLE hMsgQueue, PDSTABLE_S Table) {
    // `shares` counts the owners beyond the first, so a new table has 0. After one DSShareTableS
    // it is 1: the first free sees 1 and only lowers it, the second sees 0 and destroys the heap.
    // The value from before the subtraction decides, so two threads cannot both take themselves
    // for the last owner.
    if (Table != nullptr && std::atomic_ref<int>(Table->shares).fetch_sub(1) <= 0) {
        DBCDestroyHeapS(Table->heap);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

PDSTABLE_S DSShareTableS(PDSTABLE_S Table) {
    if (Table != nullptr) {
        std::atomic_ref<int>(Table->shares).fetch_add(1);
    }
    return Table;
}

bool DSTableSharedS(const DSTABLE_S* Table) {
    // atomic_ref needs a non-const object, hence the cast; the count is only read.
    return Table != nullptr && std::atomic_ref<int>(const_cast<int&>(Table->shares)).load() > 0;
}

// The copy starts unshared whatever the count of its source. Columns are copied before keys,
// because the keys' column references are resolved by name in the copy's own tree.
PDSTABLE_S DSCopyTableS(DBCHANDLE hMsgQueue, const DSTABLE_S* Table) {
    if (Table == nullptr) {
        return nullptr;
    }
    PDSTABLE_S copy = DSAllocTableS(hMsgQueue);
    if (copy == nullptr) {
        return nullptr;
    }
    copy->schema = CopyName(hMsgQueue, copy->heap, Table->schema);
    copy->name = CopyName(hMsgQueue, copy->heap, Table->name);
    copy->filename = CopyName(hMsgQueue, copy->heap, Table->filename);
    copy->filetype = Table->filetype;
    copy->attributes = CopyName(hMsgQueue, copy->heap, Table->attributes);
    copy->rows = Table->rows;
    for (int i = 1; i <= Table->columns; ++i) {
        const DSCOLUMN_S* column = DSColumnAt(Table, i);
        PDSCOLUMN_S own =
            column != nullptr ? DSCopyColumnS(hMsgQueue, copy->heap, column) : nullptr;
        if (own != nullptr) {
            DBCPutTableS(hMsgQueue, copy->columntable, i, own);
            DBCInsertTreeS(hMsgQueue, copy->columntree, own);
        }
    }
    // Set to the source's count even if a slot stayed empty, so that positions in the copy match
    // those in the source.
    copy->columns = Table->columns;
    for (int k = 1; k <= Table->keys; ++k) {
        const DSKEY_S* key = DSKeyAt(Table, k);
        PDSKEY_S own = key != nullptr ? DSCopyKeyS(hMsgQueue, copy->heap, key) : nullptr;
        if (own == nullptr) {
            continue;
        }
        // Component columns refer to the copy's own columns.
        for (int c = 1; c <= own->components; ++c) {
            PDSCOMPONENT component = DSComponentAt(own, c);
            for (int j = 1; component != nullptr && j <= component->columns; ++j) {
                PDSCOLUMN_S theirs = DSComponentColumnAt(component, j);
                // DSCopyKeyS leaves the source's columns in the component. Each is replaced by the
                // column of the same name in the copy, or the key would point into a heap that may
                // be destroyed first.
                PDSCOLUMN_S mine = theirs != nullptr
                                       ? DSGetColumnByNameS(hMsgQueue, copy, theirs->name, DBC_NTS)
                                       : nullptr;
                ks_tbput(component->columntable, j, mine);
            }
        }
        DBCPutTableS(hMsgQueue, copy->keytable, k, own);
    }
    copy->keys = Table->keys;
    // The queue's code stands for all the steps above. An error that was in the queue before the
    // call also discards the copy.
    if (DBCGetMsgCodeS(hMsgQueue) == DBC_ERROR) {
        DSFreeTableS(hMsgQueue, copy);
        return nullptr;
    }
    return copy;
}

// The name array ends with a null pointer, and the number array needs room for one entry per name.
// A name that is not found gets 0 and no message, so the caller has to look for zeros.
DBCRETURN DSGetColumnIndexesS(DBCHANDLE hMsgQueue, const DSTABLE_S* Table,
                              const KSTCHAR_T* const* ColumnNameArray, int* ColumnNumberArray) {
    for (int n = 0; ColumnNameArray[n] != nullptr; ++n) {
        ColumnNumberArray[n] = 0;
        for (int i = 1; i <= Table->columns; ++i) {
            const DSCOLUMN_S* column = DSColumnAt(Table, i);
            if (column != nullptr && column->name != nullptr &&
                DBCStrCmpS(column->name, DBC_NTS, ColumnNameArray[n], DBC_NTS) == 0) {
                ColumnNumberArray[n] = i;
                break;
            }
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

PDSCOLUMN_S DSAllocColumnS(DBCHANDLE hMsgQueue, KSHEAP Heap) {
    auto* column = static_cast<PDSCOLUMN_S>(DBCAllocS(hMsgQueue, Heap, sizeof(DSCOLUMN_S)));
    if (column != nullptr) {
        std::memset(column, 0, sizeof(DSCOLUMN_S));
    }
    return column;
}

DBCRETURN DSFreeColumnS(DBCHANDLE hMsgQueue, PDSCOLUMN_S Column) {
    if (Column != nullptr) {
        if (Column->name != nullptr) {
            DBCFreeS(Column->name);
        }
        DBCFreeS(Column);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

PDSCOLUMN_S DSCopyColumnS(DBCHANDLE hMsgQueue, KSHEAP Heap, const DSCOLUMN_S* Column) {
    PDSCOLUMN_S copy = DSAllocColumnS(hMsgQueue, Heap);
    if (copy != nullptr) {
        *copy = *Column;
        // The assignment above made both records point at one name string; the copy needs its own,
        // since DSFreeColumnS frees the name with the record.
        copy->name = CopyName(hMsgQueue, Heap, Column->name);
    }
    return copy;
}

int DSCompareColumnsS(void* /*Param*/, void* ColumnLeft, void* ColumnRight) {
    auto* left = static_cast<const DSCOLUMN_S*>(ColumnLeft);
    auto* right = static_cast<const DSCOLUMN_S*>(ColumnRight);
    // A null column sorts before any other and two nulls are equal; a column without a name
    // compares as the empty name.
    if (left == nullptr || right == nullptr) {
        return left == right ? 0 : left == nullptr ? -1 : 1;
    }
    return DBCStrCmpS(left->name != nullptr ? left->name : "", DBC_NTS,
                      right->name != nullptr ? right->name : "", DBC_NTS);
}

PDSCOLUMN_S DSGetColumnByNameS(DBCHANDLE /*hMsgQueue*/, const DSTABLE_S* Table,
                               const KSTCHAR_T* Name, DBCLEN cName) {
    if (Table == nullptr || Name == nullptr) {
        return nullptr;
    }
    // The tree compares whole columns, so the search goes through a temporary one of which only
    // the name is set.
    DSCOLUMN_S probe{};
    std::string copy;
    if (cName == DBC_NTS) {
        probe.name = const_cast<KSTCHAR_T*>(Name);
    } else {
        // The comparison expects a NUL at the end, so a name given by length is copied first. A
        // negative length other than DBC_NTS searches for the empty name.
        copy.assign(Name, cName < 0 ? 0 : static_cast<std::size_t>(cName));
        probe.name = copy.data();
    }
    return static_cast<PDSCOLUMN_S>(ks_trfind(Table->columntree, &probe));
}

// Makes each column's `sequence` equal to its position again; insert, move and delete call it
// after they change the order.
DBCRETURN RenumberColumns(DBCHANDLE hMsgQueue, PDSTABLE_S Table) {
    for (int i = 1; i <= Table->columns; ++i) {
        if (PDSCOLUMN_S column = DSColumnAt(Table, i)) {
            column->sequence = i;
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DSInsertColumnS(DBCHANDLE hMsgQueue, PDSTABLE_S Table, int iColumn, PDSCOLUMN_S Column) {
    // Checked before anything changes, so a duplicate leaves the table as it was. A missing name
    // is looked up as "", just as the comparison treats it.
    if (DSGetColumnByNameS(hMsgQueue, Table, Column->name != nullptr ? Column->name : "",
                           DBC_NTS) != nullptr) {
        DBCRegisterMsgS(hMsgQueue, "HY000", 1, DBC_ERROR, "Column name is not unique  ",
                        Column->name);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    int count = Table->columns + 1;
    // Positions outside the table are brought into range: with 3 columns, position 9 appends as
    // column 4 and position 0 inserts as column 1.
    if (iColumn > Table->columns) {
        if (DBCPutTableS(hMsgQueue, Table->columntable, count, Column) != DBC_SUCCESS) {
            return DBCGetMsgCodeS(hMsgQueue);
        }
    } else if (DBCInsertTableElementS(hMsgQueue, Table->columntable, count,
                                      iColumn < 1 ? 1 : iColumn, Column) != DBC_SUCCESS) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // The count grows only once the element is in place, and the renumbering relies on the new
    // count.
    Table->columns = count;
    RenumberColumns(hMsgQueue, Table);
    DBCInsertTreeS(hMsgQueue, Table->columntree, Column);
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DSMoveColumnS(DBCHANDLE hMsgQueue, PDSTABLE_S Table, int iColSource, int iColTarget) {
    // A position out of range, or a move onto itself, changes nothing and registers no message.
    // The name tree and the keys need no update, as they refer to columns and not to positions.
    if (iColSource >= 1 && iColSource <= Table->columns && iColTarget >= 1 &&
        iColTarget <= Table->columns && iColSource != iColTarget) {
        DBCMoveTableElementS(hMsgQueue, Table->columntable, Table->columns, iColSource, iColTarget);
        RenumberColumns(hMsgQueue, Table);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DSDeleteColumnS(DBCHANDLE hMsgQueue, PDSTABLE_S Table, int iColumn) {
    PDSCOLUMN_S column = DSColumnAt(Table, iColumn);
    if (iColumn < 1 || iColumn > Table->columns) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    for (int k = 1; k <= Table->keys; ++k) {
        PDSKEY_S key = DSKeyAt(Table, k);
        for (int c = 1; key != nullptr && c <= key->components; ++c) {
            PDSCOMPONENT component = DSComponentAt(key, c);
            // Runs from the last entry down, so that a deletion does not shift entries still to be
            // checked.
            for (int j = component != nullptr ? component->columns : 0; j >= 1; --j) {
                if (column != nullptr && DSComponentColumnAt(component, j) == column) {
                    DSDeleteComponentColumnS(hMsgQueue, component, j);
                }
            }
        }
    }
    DBCDeleteTableElementS(hMsgQueue, Table->columntable, Table->columns, iColumn);
    // The slot at the old count is left over after the deletion and is cleared before the count
    // drops.
    ks_tbput(Table->columntable, Table->columns, nullptr);
    --Table->columns;
    if (column != nullptr) {
        // The column is taken out of the tree but not freed here; its memory stays with the heap
        // it came from.
        RemoveFromNameTree(Table->columntree, column);
    }
    return RenumberColumns(hMsgQueue, Table);
}

DBCRETURN DSDeleteAllColumnsS(DBCHANDLE hMsgQueue, PDSTABLE_S Table) {
    // Keys and components stay, but lose their column references before the columns are freed, so
    // that none points at freed memory.
    for (int k = 1; k <= Table->keys; ++k) {
        PDSKEY_S key = DSKeyAt(Table, k);
        for (int c = 1; key != nullptr && c <= key->components; ++c) {
            if (PDSCOMPONENT component = DSComponentAt(key, c)) {
                for (int j = 1; j <= component->columns; ++j) {
                    ks_tbput(component->columntable, j, nullptr);
                }
                component->columns = 0;
            }
        }
    }
    for (int i = 1; i <= Table->columns; ++i) {
        DSFreeColumnS(hMsgQueue, DSColumnAt(Table, i));
        ks_tbput(Table->columntable, i, nullptr);
    }
    Table->columns = 0;
    DBCDestroyTreeS(Table->columntree);
    // A fresh empty tree on the same heap lets columns be inserted again at once.
    Table->columntree = NewNameTree(hMsgQueue, Table->heap);
    return DBCGetMsgCodeS(hMsgQueue);
}
