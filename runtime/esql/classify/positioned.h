// Positioned UPDATE and DELETE: the cursor a statement names after WHERE
// CURRENT OF, and the table it changes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ks::esql {

struct PositionedTarget {
    std::string cursor;  // as written, without its quotes
    std::string table;   // the last part of the table's name; empty when not found
};

// The target of a text holding WHERE CURRENT OF name outside literals,
// quoted names and comments; none for any other text.
std::optional<PositionedTarget> FindPositionedTarget(std::string_view sql);

}  // namespace ks::esql
