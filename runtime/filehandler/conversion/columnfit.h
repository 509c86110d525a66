// Whether the column a WRITE or REWRITE sends a field to keeps the field's
// value as it is, so that a READ gives back the bytes written. Databases
// change some values without an error: a text column ends at the first
// low-value byte (and a VARCHAR drops trailing ones), a DECIMAL column
// rounds decimals beyond its scale (MariaDB, PostgreSQL), SQLite keeps a
// number with decimals as a double of 15 significant digits, an integer
// column drops decimals, a float column rounds digits beyond its precision.
// Such a value is refused before it is sent, with the reason.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "lib/dbc/messages/types.h"
#include "runtime/filehandler/tables/table.h"

namespace ks::fh {

// Nothing when the column keeps the field's value (in `slot`, converted
// from `record` by FieldToValue); else why it does not, naming the column.
std::optional<std::string> ColumnChangesValue(const FHFILE& file, const FHFIELD& field,
                                              const FHVALUE& slot,
                                              std::span<const KSBYTE_T> record);

}  // namespace ks::fh
