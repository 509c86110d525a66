#include "lib/datasrc/tables/dsconstraint.h"

#include <cstring>
#include <initializer_list>

#include "lib/dbc/dbcheap.h"
#include "lib/dbc/dbclist.h"
#include "lib/dbc/msgqueue.h"

namespace {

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
        DBCFreeS(record);
        return nullptr;
    }
    return record;
}

void FreeTexts(std::initializer_list<KSTCHAR_T*> texts) {
    for (KSTCHAR_T* text : texts) {
        if (text != nullptr) {
            DBCFreeS(text);
        }
    }
}

}  // namespace

PDS_UNIQUE_CONSTRAINT_S DSAllocUniqueConstraintS(DBCHANDLE hMsgQueue, KSHEAP Heap) {
    return AllocWithList(hMsgQueue, Heap, &DS_UNIQUE_CONSTRAINT_S::column_list);
}

PDS_REFERENTIAL_CONSTRAINT_S DSAllocReferentialConstraintS(DBCHANDLE hMsgQueue, KSHEAP Heap) {
    return AllocWithList(hMsgQueue, Heap, &DS_REFERENTIAL_CONSTRAINT_S::referencing_column_list);
}

PDS_CHECK_CONSTRAINT_S DSAllocCheckConstraintS(DBCHANDLE hMsgQueue, KSHEAP Heap) {
    return AllocZeroed<DS_CHECK_CONSTRAINT_S>(hMsgQueue, Heap);
}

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
