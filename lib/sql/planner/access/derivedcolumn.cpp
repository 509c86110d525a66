// Derived columns: pseudo-columns over bytes of a column that a function
// of the column compares as a key does.
#include <cstring>

#include "lib/dbc/messages/dbcheap.h"
#include "lib/sql/planner/access/analysis.h"

namespace ks::sql::planner {

PDSCOLUMN_S Analysis::DeriveColumn(const DSCOLUMN_S& column, DBCLEN displacement,
                                   DBCLEN length) const {
    PDSTABLE_S definition = compiler::OwnDefinition(c, table);
    if (definition == nullptr) {
        return nullptr;
    }
    PDSCOLUMN_S derived = DSCopyColumnS(c.queue, definition->heap, &column);
    if (derived == nullptr) {
        return nullptr;
    }
    const std::string base = std::string(column.name != nullptr ? column.name : "").substr(0, 200);
    std::string name;
    for (int n = definition->columns + 1;; ++n) {
        name = base + "__" + std::to_string(n);
        if (DSGetColumnByNameS(nullptr, definition, name.c_str(), DBC_NTS) == nullptr) {
            break;
        }
    }
    auto* text = static_cast<KSTCHAR_T*>(DBCAllocS(c.queue, definition->heap, name.size() + 1));
    if (text == nullptr) {
        DSFreeColumnS(c.queue, derived);
        return nullptr;
    }
    std::memcpy(text, name.c_str(), name.size() + 1);
    DBCFreeS(derived->name);
    derived->name = text;
    derived->offset = column.offset + displacement;
    derived->length = length;
    derived->precision = length;
    // Blank bytes within the column are text, not the column's null.
    derived->nullable = 0;
    derived->nulldefault = 0;
    if (DSInsertColumnS(c.queue, definition, definition->columns + 1, derived) < 0) {
        DSFreeColumnS(c.queue, derived);
        return nullptr;
    }
    return derived;
}

}  // namespace ks::sql::planner
