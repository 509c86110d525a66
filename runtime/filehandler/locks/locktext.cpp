// The statements of a record lock: the SELECT with the DBMS's lock clauses, SQLite's UPDATE.
#include "runtime/filehandler/locks/locktext.h"

#include "runtime/filehandler/connection/dialect.h"
#include "runtime/filehandler/sql/sqltext.h"

namespace ks::fh {

// Both functions only build text, with conditions made from the key values; the caller binds those
// values afterwards.
std::string LockText(const FHFILE& file, std::span<const FHVALUE> key) {
    const LockClauses clauses = LockClausesOf(file.dbms_kind);
    std::string text = "SELECT ";
    text += clauses.after_select;
    bool first = true;
    for (size_t i = 0; i < file.fields.size(); ++i) {
        if (WritesColumn(file, i)) {
            // A flag rather than the index decides on the comma, since the first columns may be
            // skipped.
            text += first ? "" : ", ";
            text += ColumnReference(file, file.fields[i]);
            first = false;
        }
    }
    text += " FROM " + TableReference(file);
    text += clauses.after_table;
    text += KeyConditions(file, key);
    text += clauses.at_end;
    return text;
}

std::string WriteLockText(const FHFILE& file, std::span<const FHVALUE> key) {
    // Setting the column to itself leaves the row's value as it was. The row key must not be empty
    // here, which LockRow tests beforehand.
    std::string column = QuotedName(file, file.fields[file.row_key.front()].column);
    return "UPDATE " + TableReference(file) + " SET " + column + " = " + column +
           KeyConditions(file, key);
}

}  // namespace ks::fh
