// The description lines of one field of a COBOL record.
#pragma once

#include <string>

#include "generator/cobol/worktables/records.h"

namespace ks::cobolgen {

// Appends the lines of `column`'s field (level 05, or a level-05 group with
// the field at level 10) to `out`.
void WriteRecordField(const ColumnLayout& column, std::string& out);

// `text` padded with blanks to `width` characters (longer text unchanged).
std::string Padded(std::string_view text, std::size_t width);

}  // namespace ks::cobolgen
