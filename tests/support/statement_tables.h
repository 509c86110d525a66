// The tables of a compiled statement opened into the handle cells of a run
// unit without a session, for tests that drive a query plan's execution
// themselves: the statement's temporary tables are made, every table is
// opened with its mode, and closing deletes the temporary ones. The engine
// itself opens an execution's tables through OpenTables (lib/sql), with the
// session's privileges and kept handles.
#pragma once

#include <set>
#include <string>

#include "lib/base/containers/list.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/fh.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/machine/machine.h"

namespace ks::test {

inline DBCEXECINTPTR* StatementTableCell(DBCHANDLE queue, PRUNUNIT unit, DBCLEN offset) {
    return static_cast<DBCEXECINTPTR*>(DBCGetDataAddressS(queue, unit, offset));
}

template <typename Visit>
void ForEachStatementTable(KSLIST list, Visit visit) {
    const int count = list != nullptr ? ks_lscount(list) : 0;
    for (int i = 1; i <= count; ++i) {
        visit(ks_lssetpos(list, KS_LS_NUMBER, &i));
    }
}

// Closes the tables OpenStatementTables opened, clears their cells and
// deletes the files of the temporary ones.
inline void CloseStatementTables(DBCHANDLE queue, SQLSTATEMENT_S* statement, PRUNUNIT unit) {
    std::set<const void*> temporary;
    ForEachStatementTable(statement->temptablelist,
                          [&](void* element) { temporary.insert(element); });
    ForEachStatementTable(statement->tablelist, [&](void* element) {
        auto* entry = static_cast<SQL_BASE_TABLE_S*>(element);
        if (DBCEXECINTPTR* cell = StatementTableCell(queue, unit, entry->handle);
            cell != nullptr && cell->p != nullptr) {
            DSCloseTableS(queue, cell->p);
            cell->p = nullptr;
            if (temporary.count(element) != 0) {
                FHDeleteFileS(queue, entry->table->filetype, entry->table->filename, "", "");
            }
        }
    });
}

// Creates the files of the statement's temporary tables, then opens every
// table of its table list with its mode; on the first failure closes what
// it opened and deletes what it created. The queue's code.
inline DBCRETURN OpenStatementTables(DBCHANDLE queue, SQLSTATEMENT_S* statement, PRUNUNIT unit) {
    std::set<const void*> created;
    bool failed = false;
    ForEachStatementTable(statement->temptablelist, [&](void* element) {
        auto* entry = static_cast<SQL_BASE_TABLE_S*>(element);
        if (failed || entry->table == nullptr) {
            return;
        }
        failed = FHCreateFileS(queue, entry->table->filetype, entry->table->filename, "",
                               entry->attributes != nullptr ? entry->attributes : "") < 0;
        if (!failed) {
            created.insert(element);
        }
    });
    ForEachStatementTable(statement->tablelist, [&](void* element) {
        auto* entry = static_cast<SQL_BASE_TABLE_S*>(element);
        DBCEXECINTPTR* cell = StatementTableCell(queue, unit, entry->handle);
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
        CloseStatementTables(queue, statement, unit);
        // The files made but not opened before the failure go too.
        for (const void* element : created) {
            const auto* entry = static_cast<const SQL_BASE_TABLE_S*>(element);
            FHDeleteFileS(queue, entry->table->filetype, entry->table->filename, "", "");
        }
    }
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::test
