// The type a column's catalog TYPE_NAME declares, where the driver's own
// figures cannot hold it: SQLite's driver describes a column declared
// DECIMAL(18,4) as VARCHAR of size 4, which would give a field of four
// characters that no value of the column fits.
#pragma once

#include "generator/cobol/worktables/records.h"

namespace ks::cobolgen {

// Takes the declared type into `column` when its TYPE_NAME is a decimal
// with a precision ("DECIMAL(18,4)", "NUMERIC(9)") that the reported text
// or number cannot hold, or a text longer than the reported size
// ("VARCHAR(300)"); otherwise leaves it as the driver described it.
void TakeDeclaredType(SourceColumn& column);

}  // namespace ks::cobolgen
