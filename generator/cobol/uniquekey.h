// The columns that name one row of a source table: its primary key where
// the driver names one, else its first unique index (the first index the
// catalog reader lists).
#pragma once

#include <string>
#include <vector>

#include "generator/client/dbsclient.h"
#include "generator/cobol/worktables/records.h"

namespace ks::cobolgen {

// The column names of `object`'s key in key order; empty when the object
// has none (a view, a table without a key).
std::vector<std::string> UniqueKeyColumns(DBCHANDLE queue, PDBSCONNECTION_S source,
                                          const ObjectRow& object);

}  // namespace ks::cobolgen
