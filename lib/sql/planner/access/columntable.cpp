// The table of the query a column name belongs to.
#include "lib/sql/planner/access/analysis.h"

namespace ks::sql::planner {

DMBASETABLE_S* Analysis::GetColumnTable(const DMCOLUMNNAME_S* name, PDSCOLUMN_S* column) const {
    if (compiler::Given(name->tablename)) {
        // Of equal names (refused by the compiler) the first holding the column.
        const ColumnNames::Found found = names.Qualified(plan, name);
        *column = found.column;
        return found.table;
    }
    const ColumnNames::Found found = names.Column(plan, name->columnid);
    if (found.table == nullptr) {
        return nullptr;
    }
    *column = found.column;
    return found.table;
}

}  // namespace ks::sql::planner
