// The values of a record's fields as statements bind them: the key
// conditions of reads, changes and locks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "runtime/filehandler/conversion/valueslot.h"
#include "runtime/filehandler/tables/table.h"

namespace ks::fh {

// Converts the fields of `fields` (NULL content gives NULL) into `values`;
// false on failure.
bool FieldValues(const FHFILE& file, std::span<const std::uint16_t> fields, const KSBYTE_T* record,
                 std::vector<FHVALUE>& values);
// Converts the row-key fields of `record` into `values`; false on failure.
bool RowKeyValues(FHFILE& file, const KSBYTE_T* record, std::vector<FHVALUE>& values);

}  // namespace ks::fh
