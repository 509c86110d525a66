// How a database finds a table or column named without quotes: the names
// its catalog keeps may differ in letter case from the names a file
// specification or record-definition file gives ("LVFILE" is "lvfile" on
// PostgreSQL after a plain CREATE TABLE LVFILE).
#pragma once

#include <string>
#include <string_view>

namespace ks::fh {

enum class NameFolding {
    kExact,    // names are compared as written
    kUpper,    // unquoted names are kept in upper case
    kLower,    // unquoted names are kept in lower case
    kAnyCase,  // names are kept as written and compared without regard to case
};

// The folding a data source reports as its SQL_IDENTIFIER_CASE.
NameFolding FoldingOfIdentifierCase(int identifier_case);
// MySQL and MariaDB table names by the server's lower_case_table_names
// (0 as written, 1 kept in lower case, 2 compared without regard to case).
NameFolding FoldingOfLowerCaseTableNames(long setting);

// The name as the database keeps it when written without quotes; for
// kExact and kAnyCase the name itself.
std::string FoldName(NameFolding folding, std::string_view name);

// True when `catalog` (a name the catalog lists) is what `given` names
// under `folding`; an equal name always is.
bool FoldedNameMatches(NameFolding folding, std::string_view given, std::string_view catalog);

}  // namespace ks::fh
