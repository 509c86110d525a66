// unity: alone
// Opening the tables of an execution and binding the columns its code reads.
#include "lib/sql/execution/fetch/tableopen.h"

#include <set>
#include <string>

#include "lib/base/containers/list.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/fh.h"

namespace ks::sql::execution {
namespace {

// Carries an execution's tables through their life, with the run unit's cells as the shared state.
// Opening fills each table's handle cell, binding reads those cells to fill the value cells, and
// closing empties them again. Binding therefore has to come after opening and before closing.
DBCEXECINTPTR* Cell(DBCHANDLE queue, PRUNUNIT unit, DBCLEN offset) {
    return static_cast<DBCEXECINTPTR*>(DBCGetDataAddressS(queue, unit, offset));
}

template <typename Visit>
void ForEach(KSLIST list, Visit visit) {
    // A null list counts as empty; positions start at 1, so a list of three is visited at 1, 2 and
    // 3.
    const int count = list != nullptr ? ks_lscount(list) : 0;
    for (int i = 1; i <= count; ++i) {
        visit(ks_lssetpos(list, KS_LS_NUMBER, &i));
    }
}

}  // namespace

DBCRETURN OpenStatementTables(DBCHANDLE queue, SQLSTATEMENT_S* statement, PRUNUNIT unit) {
    // Temporary tables are made anew for each execution, then opened with
    // the others; they go when the execution closes them.
    std::set<const void*> created;
    bool failed = false;
    ForEach(statement->temptablelist, [&](void* element) {
        auto* entry = static_cast<SQL_BASE_TABLE_S*>(element);
        // The visit cannot break out of ForEach, so after a failure the remaining elements are
        // passed over by this test.
        if (failed || entry->table == nullptr) {
            return;
        }
        failed = FHCreateFileS(queue, entry->table->filetype, entry->table->filename, "",
                               entry->attributes != nullptr ? entry->attributes : "") < 0;
        if (!failed) {
            created.insert(element);
        }
    });
    ForEach(statement->tablelist, [&](void* element) {
        auto* entry = static_cast<SQL_BASE_TABLE_S*>(element);
        DBCEXECINTPTR* cell = Cell(queue, unit, entry->handle);
        // A cell that already holds a handle is left alone, so entries sharing one cell open a
        // single table.
        if (failed || cell == nullptr || cell->p != nullptr) {
            return;
        }
        const std::string mode =
            std::string("Mode=") + (entry->mode != nullptr ? entry->mode : "Select");
        cell->p = DSOpenTableS(queue, entry->table, mode.c_str(), DBC_NTS);
        failed = cell->p == nullptr;
        if (!failed) {
            // Closing deletes it.
            created.erase(element);
        }
    });
    if (failed) {
        // If temporary tables A, B and C were created and B fails to open, this call closes and
        // deletes A, while B and C are still in the set and are deleted by the loop below.
        CloseStatementTables(queue, statement, unit);
        // The files made but not opened before the failure go too.
        for (const void* element : created) {
            const auto* entry = static_cast<const SQL_BASE_TABLE_S*>(element);
            FHDeleteFileS(queue, entry->table->filetype, entry->table->filename, "", "");
        }
    }
    return DBCGetMsgCodeS(queue);
}

void CloseStatementTables(DBCHANDLE queue, SQLSTATEMENT_S* statement, PRUNUNIT unit) {
    // Temporary entries are recognised by address, so the same entry object has to stand in both
    // lists.
    std::set<const void*> temporary;
    ForEach(statement->temptablelist, [&](void* element) { temporary.insert(element); });
    ForEach(statement->tablelist, [&](void* element) {
        auto* entry = static_cast<SQL_BASE_TABLE_S*>(element);
        if (DBCEXECINTPTR* cell = Cell(queue, unit, entry->handle);
            cell != nullptr && cell->p != nullptr) {
            DSCloseTableS(queue, cell->p);
            // The emptied cell makes a second close skip this table, and lets a later open fill it
            // again.
            cell->p = nullptr;
            if (temporary.count(element) != 0) {
                FHDeleteFileS(queue, entry->table->filetype, entry->table->filename, "", "");
            }
        }
    });
}

DBCRETURN BindColumnReferences(DBCHANDLE queue, const DMQUERYPLAN_S* plan, PRUNUNIT unit) {
    ForEach(plan->referencelist, [&](void* element) {
        auto* reference = static_cast<SQLCOLUMNREF_S*>(element);
        DBCEXECINTPTR* table = Cell(queue, unit, reference->table);
        DBCEXECINTPTR* value = Cell(queue, unit, reference->value);
        if (table == nullptr || value == nullptr || table->p == nullptr) {
            // An unbound reference does not end the loop: the others are still bound, and the
            // caller learns of the error from the queue's code.
            DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Column of a table not open: ",
                            reference->column != nullptr ? reference->column->name : "");
            return;
        }
        value->p = DSBindColumnS(queue, table->p, reference->column->sequence);
    });
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::sql::execution
