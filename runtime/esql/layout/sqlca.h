// Writing the SQL communication area: a reset, an outcome with its SQLSTATE
// and text, SQLCODE 100 and the row count. Binary fields go big-endian with
// flag bit 0 of the block and in the machine's order without it; texts go
// to EBCDIC with flag bit 1.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/esql/layout/areas.h"

namespace ks::esql {

// What an outcome puts into the area.
struct SqlcaOutcome {
    SqlcaOutcome(std::int32_t code_, std::string_view state_, std::string_view text_,
                 bool warning_ = false, bool truncated_ = false)
        : code(code_), state(state_), text(text_), warning(warning_), truncated(truncated_) {}

    std::int32_t code = 0;
    std::string_view state;  // five characters, or empty for blanks
    std::string_view text;   // cut at 70 characters
    bool warning = false;    // SQLWARN0
    bool truncated = false;  // SQLWARN1
};

// SQLCODE 0, SQLSTATE "00000", blank texts, zero SQLERRD.
void ResetSqlca(SqlcaImage& sqlca, unsigned flags);
// Clears the area as a reset does and writes the outcome.
void WriteSqlca(SqlcaImage& sqlca, unsigned flags, const SqlcaOutcome& outcome);
// SQLCODE 100 and SQLSTATE "02000" (no data), the rest as it is.
void SetNoData(SqlcaImage& sqlca, unsigned flags);
// SQLERRD(3): the rows a statement touched.
void SetRowCount(SqlcaImage& sqlca, unsigned flags, std::int64_t rows);
// Whether SQLCODE is not zero, in either byte order.
bool HasFailed(const SqlcaImage& sqlca);

}  // namespace ks::esql
