// What the writers share: names quoted or refused, the target's quote text
// and type names from the work data source, and text put on the stream.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "generator/repository/tlmdb.h"
#include "lib/base/containers/handle.h"

namespace ks::defgen {

// The identifier quote of the target: the double quote when the attribute
// QuoteCharacter is not set; empty (no quoting) when it is set to a blank or
// to nothing, as a target without identifier quotes reports it.
std::string QuoteText(DBCHANDLE queue, PDBSCONNECTION_S work);

// `name` between two quotes, each quote inside doubled; without quotes a
// name that is no plain identifier is refused. A control character is
// always refused. Refused: nothing, with the reason in the queue.
std::optional<std::string> QuotedName(DBCHANDLE queue, std::string_view quote,
                                      std::string_view name, const char* what);

// The type text of the column from TYPES of the work data source, the
// substitutes of a missing type tried in turn; empty when none fits.
std::string SqlTypeText(DBCHANDLE queue, PDBSCONNECTION_S work, const TLMDB_COLUMN_S& column);

// Puts `text` on the stream; a failed write is an error in the queue.
void WriteText(DBCHANDLE queue, KSHANDLE stream, const std::string& text);

// The schema and table record a writer reads and writes for a selected
// table: the table's name as the builder stored it.
TLMDB_TABLE_S TableRecord(DBCHANDLE queue, PDBSCONNECTION_S repository, const char* schema,
                          const char* table);

// Registers the error of a table without columns in the repository (not
// built, or no file description stood for it): nothing is written for it,
// as a CREATE TABLE without columns runs nowhere.
void NoColumns(DBCHANDLE queue, const TLMDB_TABLE_S& table);

}  // namespace ks::defgen
