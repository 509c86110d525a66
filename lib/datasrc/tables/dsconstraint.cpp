// Constraint records of a definition made and freed, and a definition copied with its constraints.
#include "lib/datasrc/tables/dsconstraint.h"

#include <cstring>
#include <initializer_list>

#include "lib/base/containers/list.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

// Makes, frees and deep-copies the constraint records of a table definition. DSCopyDefinitionS
// copies the table first and then runs CopyConstraints once for each kind of constraint, passing
// the matching allocator and a small function that fills the fields peculiar to that kind. The
// copied records and strings are allocated from the new table's heap, so they belong to the copy
// and not to the source. Failures on the way do not travel back as return values; the message
// queue is checked once at the end, and an error there discards the whole copy.
KSTCHAR_T* CopyText(DBCHANDLE queue, KSHEAP heap, const KSTCHAR_T* text) {
    return text == nullptr ? nullptr : DBCStrAllocS(queue, heap, text, DBC_NTS);
}

// A list of copied names in `heap` for a list of names; null for null.
KSLIST CopyNames(DBCHANDLE queue, KSHEAP heap, KSLIST names, KSLIST into = nullptr) {
    if (names == nullptr) {
        // With nothing to copy, the list the caller already made is handed back, so a record keeps
        // its empty list.
        return into;
    }
    KSLIST copy = into != nullptr ? into : ks_lscreate(heap);
    // KS_LS_NEXT is given no starting item, so the walk relies on the source list's own position;
    // nothing inside the loop may move it.
    for (void* name = ks_lssetpos(names, KS_LS_FIRST, nullptr); copy != nullptr && name != nullptr;
         name = ks_lssetpos(names, KS_LS_NEXT, nullptr)) {
        // Inserting at the tail keeps the names in their original order, which matters for the
        // columns of a key.
        ks_lsinsert(copy, KS_LS_TAIL, CopyText(queue, heap, static_cast<KSTCHAR_T*>(name)));
    }
    return copy;
}

// Copies every constraint of `from` into a new list of `to`'s heap.
template <typename Constraint, typename Alloc, typename Fill>
KSLIST CopyConstraints(DBCHANDLE queue, PDSTABLE_S to, KSLIST from, Alloc alloc, Fill fill) {
    // A definition without such a list gets none in the copy either, rather than an empty one.
    if (from == nullptr) {
        return nullptr;
    }
    KSLIST list = ks_lscreate(to->heap);
    for (void* item = ks_lssetpos(from, KS_LS_FIRST, nullptr); list != nullptr && item != nullptr;
         item = ks_lssetpos(from, KS_LS_NEXT, nullptr)) {
        const auto& theirs = *static_cast<const Constraint*>(item);
        Constraint* mine = alloc(queue, to->heap);
        // Stops at the first failed record and returns the list as far as it got;
        // DSCopyDefinitionS decides from the queue whether to keep it.
        if (mine == nullptr) {
            break;
        }
        // Schema and name exist in all three record types, so they are copied here and the fill
        // function handles only the rest.
        mine->constraint_schema = CopyText(queue, to->heap, theirs.constraint_schema);
        mine->constraint_name = CopyText(queue, to->heap, theirs.constraint_name);
        fill(theirs, *mine);
        ks_lsinsert(list, KS_LS_TAIL, mine);
    }
    return list;
}

// Zeroing leaves the pointers null, which lets the free functions and CopyNames tell an unset
// field from a filled one.
template <typename Record>
Record* AllocZeroed(DBCHANDLE queue, KSHEAP heap) {
    auto* record = static_cast<Record*>(DBCAllocS(queue, heap, sizeof(Record)));
    if (record != nullptr) {
        std::memset(record, 0, sizeof(Record));
    }
    return record;
}

// A zeroed record with its column list, or null (nothing left behind).
template <typename Record>
Record* AllocWithList(DBCHANDLE queue, KSHEAP heap, KSLIST Record::*list) {
    Record* record = AllocZeroed<Record>(queue, heap);
    if (record == nullptr) {
        return nullptr;
    }
    record->*list = DBCCreateListS(queue, heap);
    if (record->*list == nullptr) {
        // The record is given back here because the caller receives only null and could not free
        // it.
        DBCFreeS(record);
        return nullptr;
    }
    return record;
}

// Takes the pointers by value and skips null ones, so a partly filled record can be freed too; the
// fields themselves are not reset.
void FreeTexts(std::initializer_list<KSTCHAR_T*> texts) {
    for (KSTCHAR_T* text : texts) {
        if (text != nullptr) {
            DBCFreeS(text);
        }
    }
}

}  // namespace

// The member pointer tells the template both which record to make and which field receives the new
// list.
PDS_UNIQUE_CONSTRAINT_S DSAllocUniqueConstraintS(DBCHANDLE hMsgQueue, KSHEAP Heap) {
    return AllocWithList(hMsgQueue, Heap, &DS_UNIQUE_CONSTRAINT_S::column_list);
}

PDS_REFERENTIAL_CONSTRAINT_S DSAllocReferentialConstraintS(DBCHANDLE hMsgQueue, KSHEAP Heap) {
    return AllocWithList(hMsgQueue, Heap, &DS_REFERENTIAL_CONSTRAINT_S::referencing_column_list);
}

// A check constraint has no column list, so a zeroed record is all it needs.
PDS_CHECK_CONSTRAINT_S DSAllocCheckConstraintS(DBCHANDLE hMsgQueue, KSHEAP Heap) {
    return AllocZeroed<DS_CHECK_CONSTRAINT_S>(hMsgQueue, Heap);
}

// The record goes last, since the names and the list are reached through it. The result is the
// queue's current code, so an earlier message shows up here even when the free itself reported
// nothing.
DBCRETURN DSFreeUniqueConstraintS(DBCHANDLE hMsgQueue, PDS_UNIQUE_CONSTRAINT_S Constraint) {
    if (Constraint != nullptr) {
        FreeTexts({Constraint->constraint_schema, Constraint->constraint_name});
        if (Constraint->column_list != nullptr) {
            DBCDestroyListS(Constraint->column_list);
        }
        DBCFreeS(Constraint);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DSFreeReferentialConstraintS(DBCHANDLE hMsgQueue,
                                       PDS_REFERENTIAL_CONSTRAINT_S Constraint) {
    if (Constraint != nullptr) {
        // These are all seven strings of the record: its own schema and name, those of the
        // constraint it refers to, and the three rules.
        FreeTexts({Constraint->constraint_schema, Constraint->constraint_name,
                   Constraint->unique_constraint_schema, Constraint->unique_constraint_name,
                   Constraint->match_option, Constraint->update_rule, Constraint->delete_rule});
        if (Constraint->referencing_column_list != nullptr) {
            DBCDestroyListS(Constraint->referencing_column_list);
        }
        DBCFreeS(Constraint);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DSFreeCheckConstraintS(DBCHANDLE hMsgQueue, PDS_CHECK_CONSTRAINT_S Constraint) {
    if (Constraint != nullptr) {
        DBCFreeS(Constraint);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

PDSTABLE_S DSCopyDefinitionS(DBCHANDLE queue, const DSTABLE_S* Table) {
    if (Table == nullptr) {
        return nullptr;
    }
    const DSTABLE_S& table = *Table;
    // The table copy comes first because it supplies the heap for everything that follows.
    PDSTABLE_S copy = DSCopyTableS(queue, &table);
    if (copy == nullptr) {
        return nullptr;
    }
    KSHEAP heap = copy->heap;
    copy->unique_constraint_list = CopyConstraints<DS_UNIQUE_CONSTRAINT_S>(
        queue, copy, table.unique_constraint_list, DSAllocUniqueConstraintS,
        [&](const DS_UNIQUE_CONSTRAINT_S& theirs, DS_UNIQUE_CONSTRAINT_S& mine) {
            // The allocator has already created the column list, so it is passed in to be filled;
            // without it CopyNames would create a second list and the first would be left unused.
            mine.column_list = CopyNames(queue, heap, theirs.column_list, mine.column_list);
            mine.primary_key = theirs.primary_key;
            // The key number is copied as it stands, so it has to mean the same key in the copied
            // table.
            mine.key = theirs.key;
        });
    copy->referential_constraint_list = CopyConstraints<DS_REFERENTIAL_CONSTRAINT_S>(
        queue, copy, table.referential_constraint_list, DSAllocReferentialConstraintS,
        [&](const DS_REFERENTIAL_CONSTRAINT_S& theirs, DS_REFERENTIAL_CONSTRAINT_S& mine) {
            // Names and rules are duplicated as strings, and a null one stays null, so the copy
            // does not point into the source definition.
            mine.unique_constraint_schema = CopyText(queue, heap, theirs.unique_constraint_schema);
            mine.unique_constraint_name = CopyText(queue, heap, theirs.unique_constraint_name);
            mine.match_option = CopyText(queue, heap, theirs.match_option);
            mine.update_rule = CopyText(queue, heap, theirs.update_rule);
            mine.delete_rule = CopyText(queue, heap, theirs.delete_rule);
            mine.referencing_column_list = CopyNames(queue, heap, theirs.referencing_column_list,
                                                     mine.referencing_column_list);
        });
    copy->check_constraint_list = CopyConstraints<DS_CHECK_CONSTRAINT_S>(
        queue, copy, table.check_constraint_list, DSAllocCheckConstraintS,
        [&](const DS_CHECK_CONSTRAINT_S& theirs, DS_CHECK_CONSTRAINT_S& mine) {
            mine.check_clause = CopyText(queue, heap, theirs.check_clause);
        });
    // Only a code equal to DBC_ERROR discards the copy; other codes let it through. An error that
    // was in the queue before the call counts as well, so callers should start with a queue free
    // of errors.
    if (DBCGetMsgCodeS(queue) == DBC_ERROR) {
        // Frees the table together with whatever constraints were already attached to it, so the
        // caller gets either a whole copy or null.
        DSFreeTableS(queue, copy);
        return nullptr;
    }
    return copy;
}
