// The table of the query a column name belongs to.
#include "lib/sql/compiler/planner/access/analysis.h"

namespace ks::sql::planner {

DMBASETABLE_S* Analysis::GetColumnTable(const DMCOLUMNNAME_S* name, PDSCOLUMN_S* column) const {
    if (compiler::Given(name->tablename)) {
        // Of equal names (refused by the compiler) the first holding the column.
        for (DMBASETABLE_S* t : names.TablesNamed(plan, name->tablename)) {
            *column = DSGetColumnByNameS(nullptr, t->table, name->columnid, DBC_NTS);
            if (*column != nullptr) {
                return t;
            }
        }
        return nullptr;
    }
    const ColumnNames::Found found = names.Column(plan, name->columnid);
    if (found.table == nullptr) {
        return nullptr;
    }
    *column = found.column;
    return found.table;
}

}  // namespace ks::sql::planner
