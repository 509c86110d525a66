// The tables and columns of a query by name, as the analysis of each of its
// tables looks column names up: indexed at the first lookup, once for all
// the tables of the query (the analyses of its tables share one), so that a
// FROM list of thousands of tables is not searched once per name.
#pragma once

#include <array>
#include <cstddef>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/sql/compiler/query/queryplan.h"

namespace ks::sql::planner {

class ColumnNames {
  public:
    struct Found {
        DMBASETABLE_S* table = nullptr;
        PDSCOLUMN_S column = nullptr;
    };

    // The tables of the plan with a definition named `name` (ASCII letters
    // without case), in FROM order.
    const std::vector<DMBASETABLE_S*>& TablesNamed(const DMQUERYPLAN_S* plan, const char* name);
    // The first table of the plan holding the column `name` (ASCII letters
    // without case); nothing when none does.
    Found Column(const DMQUERYPLAN_S* plan, const char* name);
    // The first of the tables named as `name` is qualified that holds its
    // column, and that column; nothing when none does. Kept by the name's
    // node, which the analysis of every table of the query looks up again.
    Found Qualified(const DMQUERYPLAN_S* plan, const DMCOLUMNNAME_S* name);

  private:
    // Forgets what was indexed when the plan or its FROM list changed.
    void Follow(const DMQUERYPLAN_S* plan);

    const DMQUERYPLAN_S* plan_ = nullptr;
    const void* last_ = nullptr;  // the FROM list's last node when indexed
    std::unordered_map<std::string, std::vector<DMBASETABLE_S*>> tables_;
    std::unordered_map<std::string, Found> columns_;
    // A lookup per qualified name of the query: the nodes come from a
    // buffer of the object's own while there are few.
    std::array<std::byte, 1024> scratch_;
    std::pmr::monotonic_buffer_resource arena_{scratch_.data(), scratch_.size()};
    std::pmr::unordered_map<const DMCOLUMNNAME_S*, Found> qualified_{&arena_};
    std::vector<DMBASETABLE_S*> scanned_;  // the answer of a short list
};

}  // namespace ks::sql::planner
