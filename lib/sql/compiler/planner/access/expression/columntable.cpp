// The table of the query a column name belongs to.
#include "lib/sql/compiler/planner/access/analysis.h"

namespace ks::sql::planner {

namespace {

std::string Upper(std::string_view name) {
    std::string upper(name);
    for (char& ch : upper) {
        ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    }
    return upper;
}

}  // namespace

DMBASETABLE_S* Analysis::GetColumnTable(const DMCOLUMNNAME_S* name, PDSCOLUMN_S* column) const {
    if (compiler::Given(name->tablename)) {
        DMBASETABLE_S* found = nullptr;
        compiler::ForEach<DMBASETABLE_S>(plan->tablelist, [&](DMBASETABLE_S* t) {
            if (found == nullptr && t->table != nullptr &&
                compiler::SameName(t->name, name->tablename)) {
                *column = DSGetColumnByNameS(nullptr, t->table, name->columnid, DBC_NTS);
                found = *column != nullptr ? t : nullptr;
            }
        });
        return found;
    }
    if (names.empty()) {
        compiler::ForEach<DMBASETABLE_S>(plan->tablelist, [&](DMBASETABLE_S* t) {
            for (int i = 1; t->table != nullptr && i <= t->table->columns; ++i) {
                PDSCOLUMN_S c = DSColumnAt(t->table, i);
                names.try_emplace(Upper(c->name != nullptr ? c->name : ""), Found{t, c});
            }
        });
    }
    const auto at = names.find(Upper(name->columnid != nullptr ? name->columnid : ""));
    if (at == names.end()) {
        return nullptr;
    }
    *column = at->second.column;
    return at->second.table;
}

}  // namespace ks::sql::planner
