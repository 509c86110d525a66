// The COBOL layout of database columns: a field's length in bytes, the
// layout row of a source column, and the layout of a whole object loaded
// into the work tables COLUMNS, KEYS and COMPONENTS.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "generator/client/dbsclient.h"
#include "generator/cobol/mapping/typedefaults.h"
#include "generator/cobol/worktables/records.h"

namespace ks::cobolgen {

// Bytes a field of type `code` with `precision` digits or characters takes
// in the compiled record (binary sizes of one to eight bytes).
std::int32_t CobolItemLength(std::int32_t code, std::int32_t precision);

// The running state of one object's columns.
struct MappingContext {
    std::int32_t longvarchar_length = 0;
    std::int32_t longvarbinary_length = 0;
    std::int32_t sequence = 0;
    std::int32_t offset = 0;
    std::set<std::string> data_names;  // given so far or taken, each given once
};

// The layout row of `column`, advancing the context's sequence and offset;
// a data name that an earlier column has, or that would give a sub-field or
// group name an earlier column has, gets "-2", "-3" ... appended.
ColumnLayout MapColumn(const TypeDefaults& defaults, const SourceColumn& column,
                       MappingContext& context);

// The handler that fills COLUMNS: maps the column with the registry's
// current defaults and inserts the row; a failed insert is reported in the
// queue and the next column follows.
int MapSourceColumn(DBCHANDLE queue, PDBSCONNECTION_S work, const SourceColumn& column,
                    MappingContext& context);

// Fills COLUMNS (and, with `with_keys`, KEYS and COMPONENTS) with the
// layout of `object` on a work connection of its own, which it returns open
// for the caller's reads (null when none could be made). No data name is
// one of `taken`, the names the program around the record declares.
PDBSCONNECTION_S LoadObjectLayout(DBCHANDLE queue, PDBSCONNECTION_S source,
                                  const ObjectRow& object, std::int32_t longvarchar_length,
                                  std::int32_t longvarbinary_length, bool with_keys,
                                  const std::set<std::string>& taken = {});

}  // namespace ks::cobolgen
