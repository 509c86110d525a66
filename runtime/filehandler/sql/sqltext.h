// Statement texts shared by reads, changes and locks: the table reference,
// column references, the key condition list, parameter binding of exchange
// slots, and a per-file store of prepared statements keyed by their text.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "lib/odbc/odbcapi.h"
#include "runtime/filehandler/tables/table.h"
#include "runtime/filehandler/tables/tablecodes.h"

namespace ks::fh {

// The quoted schema and "." (with a schema), the quoted table.
std::string TableReference(const FHFILE& file);
// The field's expression, else its quoted column name.
std::string ColumnReference(const FHFILE& file, const FHFIELD& field);
// `name` in the connection's identifier quotes, the quotes it holds doubled
// (sqlquote.h); every name of a statement is written this way.
std::string QuotedName(const FHFILE& file, std::string_view name);
// True for the columns INSERT and UPDATE write: every named, fetched column
// whose value the database does not generate.
bool WritesColumn(const FHFILE& file, size_t field);
// " WHERE " and per row-key column "<name> IS NULL" or "<name> = ?", joined
// by " AND "; `values` holds one saved value per row-key column.
std::string KeyConditions(const FHFILE& file, std::span<const FHVALUE> values);
// The same for the columns of `fields`, one value each.
std::string KeyConditions(const FHFILE& file, std::span<const std::uint16_t> fields,
                          std::span<const FHVALUE> values);

// Binds `value` as input parameter `number` with the field's SQL type.
SQLRETURN BindValue(SQLHSTMT statement, SQLUSMALLINT number, const FHFIELD& field, FHVALUE& value);
// Binds the non-NULL row-key values from parameter `first` on; the next free
// number.
SQLUSMALLINT BindKeyValues(const FHFILE& file, SQLHSTMT statement, SQLUSMALLINT first,
                           std::span<FHVALUE> values);
// The same for the columns of `fields`, one value each.
SQLUSMALLINT BindKeyValues(const FHFILE& file, std::span<const std::uint16_t> fields,
                           SQLHSTMT statement, SQLUSMALLINT first, std::span<FHVALUE> values);

// Executes the prepared and bound statement, fetches its first row and
// closes it: kResultOk with a row, kResultNoRow without, kResultOdbcFailed
// with the driver's diagnostics in the error log.
TableResult ExecuteForOneRow(const FHFILE& file, SQLHSTMT statement);

// True when the statement's diagnostics report a lock the DBMS could not
// grant in time.
bool IsLockTimeout(const FHFILE& file, SQLSMALLINT handle_type, SQLHANDLE handle);
// True when the first diagnostic record is of SQLSTATE class "23" or
// reports SQLite's constraint failure.
bool IsIntegrityFailure(SQLHSTMT statement);

// Prepared statements on one connection, found again by their text, freed
// with the store.
class StatementStore {
  public:
    StatementStore() = default;
    ~StatementStore();
    StatementStore(const StatementStore&) = delete;
    StatementStore& operator=(const StatementStore&) = delete;

    // The statement prepared with `text` on `hdbc`, with the concurrency
    // SQL_CONCUR_LOCK when `locking_concurrency` says so; SQL_NULL_HSTMT on
    // failure, also when the driver takes no locking concurrency (the
    // diagnostics in the error log).
    SQLHSTMT Get(const FHENV& env, SQLHDBC hdbc, const std::string& text,
                 bool locking_concurrency = false);
    // A statement Get handed out before, closed and its parameters reset
    // for another execution.
    SQLHSTMT Again(SQLHSTMT statement);
    // Closes the statements handed out since the last call.
    void CloseAll();

  private:
    std::map<std::string, SQLHSTMT> statements_;
    bool handed_out_ = false;
};

}  // namespace ks::fh
