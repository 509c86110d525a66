// The statements of a record lock: the SELECT of the row with the DBMS
// kind's lock clauses (dialect.h), and on SQLite the UPDATE that takes the
// database's write lock.
#pragma once

#include <span>
#include <string>

#include "runtime/filehandler/conversion/valueslot.h"
#include "runtime/filehandler/tables/table.h"

namespace ks::fh {

// Selects the row of the key values `key` (one per row-key column) and
// takes its lock: the kind's clauses around the columns, the table and the
// key conditions.
std::string LockText(const FHFILE& file, std::span<const FHVALUE> key);

// SQLite's lock: the database's write lock, taken by an UPDATE of the row
// that changes nothing and kept with its transaction.
std::string WriteLockText(const FHFILE& file, std::span<const FHVALUE> key);

}  // namespace ks::fh
