// The change tables on the work data source.
#include "generator/schema/editor/edits/changetables.h"

#include "generator/repository/access.h"
#include "generator/schema/lookup.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::editor {

namespace {

namespace r = ks::repository;

constexpr char kCreate[] =
    "CREATE TABLE CHANGED_FIELDS ( SEQUENCE INTEGER NOT NULL PRIMARY KEY, "
    "COLUMN_NAME VARCHAR(254) NOT NULL, SQL_TYPE INTEGER, GENERATE INTEGER, FILETYPE 'TEMP' );"
    "CREATE TABLE CHANGED_KEYS ( SEQUENCE INTEGER NOT NULL PRIMARY KEY, "
    "INDEX_NAME VARCHAR(254), FILETYPE 'TEMP' );";
// Names the same two tables as kCreate; a table added there needs its drop here. The constructor
// runs it before creating and the destructor at the end.
constexpr char kDrop[] = "DROP TABLE CHANGED_FIELDS;DROP TABLE CHANGED_KEYS;";

using F = ChangedField;
constexpr r::Field kFieldSequence[] = {r::Integer(offsetof(F, SEQUENCE))};
// Serves both the SELECT * and the INSERT without a column list, so its order must be that of the
// columns in kCreate. The lengths are the sizes of the struct's arrays, two more than the
// VARCHAR(254) of the columns.
constexpr r::Field kFieldRow[] = {
    r::Integer(offsetof(F, SEQUENCE)), r::KeyText(offsetof(F, COLUMN_NAME), 256),
    r::Integer(offsetof(F, SQL_TYPE)), r::Integer(offsetof(F, GENERATE))};
// Follows the parameter markers of the UPDATE: the three SET values first, then the sequence of
// the WHERE clause, which stands first in kFieldRow.
constexpr r::Field kFieldUpdate[] = {
    r::KeyText(offsetof(F, COLUMN_NAME), 256), r::Integer(offsetof(F, SQL_TYPE)),
    r::Integer(offsetof(F, GENERATE)), r::Integer(offsetof(F, SEQUENCE))};

using K = ChangedKey;
constexpr r::Field kKeySequence[] = {r::Integer(offsetof(K, SEQUENCE))};
constexpr r::Field kKeyRow[] = {r::Integer(offsetof(K, SEQUENCE)),
                                r::Text(offsetof(K, INDEX_NAME), 256)};
// Here too the sequence comes last, for the WHERE marker of the key UPDATE.
constexpr r::Field kKeyUpdate[] = {r::Text(offsetof(K, INDEX_NAME), 256),
                                   r::Integer(offsetof(K, SEQUENCE))};

// Updates the row of the record's sequence where the table holds one,
// else inserts it.
template <typename Row>
bool Record(DBCHANDLE queue, PDBSCONNECTION_S connection, const Row& change, const char* select,
            r::Fields sequence, r::Fields row, const char* update, r::Fields update_fields,
            const char* insert) {
    // The copy supplies the sequence for the lookup and receives the fetched row. Fetching into
    // the change itself would overwrite the new values before they are written.
    Row held = change;
    const bool exists = r::FetchOne(queue, connection, select, &held, sizeof held, sequence, row);
    // SEQUENCE is the primary key, so a second INSERT for it would be refused. Editing field 3
    // twice inserts on the first call and updates on the second, leaving one row with the latest
    // values.
    const DBCRETURN code = exists ? r::Write(queue, connection, {update}, &change, update_fields)
                                  : r::Write(queue, connection, {insert}, &change, row);
    // DBC_NO_DATA is tested apart from the negative codes, because a statement that wrote no row
    // has not recorded the change.
    return code >= 0 && code != DBC_NO_DATA;
}

// Passes each row to CollectRow with the vector as its target. The statements given have no ORDER
// BY, so callers must not depend on the order of the rows.
template <typename Row>
std::vector<Row> AllRows(DBCHANDLE queue, PDBSCONNECTION_S connection, const char* select,
                         r::Fields row) {
    std::vector<Row> rows;
    r::SelectRows(queue, connection, select, nullptr, {}, {}, row, sizeof(Row),
                  ks::schema::CollectRow<Row>, &rows);
    return rows;
}

}  // namespace

// The queue is kept for the destructor's drop and so has to outlive this object. If connecting
// fails, created_ stays false and the other methods do nothing.
ChangeTables::ChangeTables(DBCHANDLE queue) : queue_(queue), work_(queue) {
    if (work_.get() == nullptr) {
        return;
    }
    // Tables an editor left behind in this process go first.
    ks::library::ExecuteQuietly(queue, work_.get(), kDrop);
    // This has to follow the quiet drop, since CREATE TABLE fails for a name that is still taken.
    const DBCRETURN code = ks::library::ExecuteDirect(queue, work_.get(), kCreate);
    created_ = code >= 0 && code != DBC_NO_DATA;
}

ChangeTables::~ChangeTables() {
    // The members are destroyed after this body, so the work connection is still there for the
    // drop.
    if (created_) {
        ks::library::ExecuteDirect(queue_, work_.get(), kDrop);
    }
}

// With created_ false this returns false before a statement is run. kFieldRow describes both the
// fetched row and the inserted one.
bool ChangeTables::RecordField(DBCHANDLE queue, const ChangedField& change) {
    return created_ &&
           Record(queue, work_.get(), change, "SELECT * FROM CHANGED_FIELDS WHERE SEQUENCE = ?",
                  kFieldSequence, kFieldRow,
                  "UPDATE CHANGED_FIELDS SET COLUMN_NAME = ?, SQL_TYPE = ?, GENERATE = ? "
                  "WHERE SEQUENCE = ?",
                  kFieldUpdate, "INSERT INTO CHANGED_FIELDS VALUES (?, ?, ?, ?)");
}

bool ChangeTables::RecordKey(DBCHANDLE queue, const ChangedKey& change) {
    return created_ && Record(queue, work_.get(), change,
                              "SELECT * FROM CHANGED_KEYS WHERE SEQUENCE = ?", kKeySequence,
                              kKeyRow, "UPDATE CHANGED_KEYS SET INDEX_NAME = ? WHERE SEQUENCE = ?",
                              kKeyUpdate, "INSERT INTO CHANGED_KEYS VALUES (?, ?)");
}

std::vector<ChangedField> ChangeTables::Fields(DBCHANDLE queue) const {
    // Without tables the list is empty, and ApplyEdits then has no field edits to apply.
    if (!created_) {
        return {};
    }
    return AllRows<ChangedField>(queue, work_.get(), "SELECT * FROM CHANGED_FIELDS", kFieldRow);
}

std::vector<ChangedKey> ChangeTables::Keys(DBCHANDLE queue) const {
    if (!created_) {
        return {};
    }
    return AllRows<ChangedKey>(queue, work_.get(), "SELECT * FROM CHANGED_KEYS", kKeyRow);
}

}  // namespace ks::editor
