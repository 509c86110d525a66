// READ and START of an open table: key-ordered SELECTs, relations per key part, the row cache.
#include "runtime/filehandler/read/readengine.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "lib/dbc/messages/msgqueue.h"
#include "runtime/filehandler/connection/connection.h"
#include "runtime/filehandler/connection/dialect.h"
#include "runtime/filehandler/conversion/convert.h"
#include "runtime/filehandler/messages/errorlog.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/settings/typemap.h"

namespace ks::fh {

namespace {

constexpr const char* kRelationText[] = {"",      " = ?", " <= ?",    " < ?",
                                         " >= ?", " > ?", " IS NULL", " IS NOT NULL"};

std::span<KSBYTE_T> Record(FHFILE& file, KSBYTE_T* record) {
    return {record, file.record_length};
}

// The parts of the current key up to the first unused one.
std::span<FHKEYPART> UsedParts(FHCURSOR& cursor) {
    if (cursor.key <= 0) {
        return {};
    }
    std::vector<FHKEYPART>& parts = cursor.keys[static_cast<size_t>(cursor.key - 1)];
    size_t used = 0;
    while (used < parts.size() && parts[used].relation != kRelUnused) {
        ++used;
    }
    return std::span<FHKEYPART>(parts).first(used);
}

// True when the last query was made for the current key, relations and
// direction.
bool SameQuery(const FHCURSOR& cursor, std::span<const FHKEYPART> parts, int direction) {
    return cursor.query != SQL_NULL_HSTMT && cursor.query_key == cursor.key &&
           cursor.query_direction == direction && cursor.query_relations.size() == parts.size() &&
           std::equal(
               parts.begin(), parts.end(), cursor.query_relations.begin(),
               [](const FHKEYPART& part, int relation) { return part.relation == relation; });
}

// True when the queries of the current key in `direction` read in pieces of
// kQueryRowLimit rows (see there).
bool ReadsInPieces(const FHFILE& file, const FHCURSOR& cursor, int direction) {
    if (direction == 0 || cursor.key <= 0 ||
        (file.dbms_kind != DbmsKind::kSqlite && file.dbms_kind != DbmsKind::kPostgreSql &&
         file.dbms_kind != DbmsKind::kMySql)) {
        return false;
    }
    if (file.keys[static_cast<size_t>(cursor.key - 1)].non_unique) {
        return false;
    }
    return std::all_of(cursor.keys[static_cast<size_t>(cursor.key - 1)].begin(),
                       cursor.keys[static_cast<size_t>(cursor.key - 1)].end(),
                       [&file](const FHKEYPART& part) {
                           const FHFIELD& field = file.fields[part.field];
                           return field.nullable == SQL_NO_NULLS && field.c_type != 0 &&
                                  !field.column.empty() && field.expression.empty();
                       });
}

// The statement of the query of the current key, relations and direction,
// its result columns bound to the fields' slots; SQL_NULL_HSTMT on failure.
SQLHSTMT QueryStatement(FHFILE& file, FHCURSOR& cursor, std::span<const FHKEYPART> parts,
                        int direction) {
    std::string text = "SELECT ";
    for (size_t i = 0; i < cursor.selected.size(); ++i) {
        text += i == 0 ? "" : ",";
        text += ColumnReference(file, file.fields[cursor.selected[i]]);
    }
    text += " FROM " + TableReference(file);
    for (size_t i = 0; i < parts.size(); ++i) {
        text += i == 0 ? " WHERE " : " AND ";
        text += ColumnReference(file, file.fields[parts[i].field]);
        int relation = parts[i].relation;
        if (relation >= kRelEqual && relation <= kRelIsNotNull) {
            text += kRelationText[relation];
        }
    }
    if (cursor.key > 0 && direction != 0) {
        std::vector<std::uint16_t> order = OrderFields(file, cursor.key);
        for (size_t i = 0; i < order.size(); ++i) {
            text += i == 0 ? " ORDER BY " : ", ";
            text += QuotedName(file, file.fields[order[i]].column);
            text += direction > 0 ? " ASC" : " DESC";
        }
    }
    const bool limited = ReadsInPieces(file, cursor, direction);
    if (limited) {
        text += " LIMIT " + std::to_string(kQueryRowLimit);
    }
    cursor.query = SQL_NULL_HSTMT;
    SQLHSTMT statement = cursor.selects.Get(*file.env, file.connection->data, text);
    if (statement == SQL_NULL_HSTMT) {
        return statement;
    }
    // Rows in key order come a rowset at a time; a read by key brings one.
    cursor.query_rowset =
        direction != 0 && cursor.rows.Bind(statement, file.fields, cursor.selected);
    for (size_t i = 0; !cursor.query_rowset && i < cursor.selected.size(); ++i) {
        FHFIELD& field = file.fields[cursor.selected[i]];
        SQLBindCol(statement, static_cast<SQLUSMALLINT>(i + 1), field.c_type, field.value.data(),
                   field.value.buffer_length, &field.value.indicator);
    }
    cursor.query = statement;
    cursor.query_key = cursor.key;
    cursor.query_direction = direction;
    cursor.query_limited = limited;
    cursor.query_relations.clear();
    for (const FHKEYPART& part : parts) {
        cursor.query_relations.push_back(part.relation);
    }
    return statement;
}

// Before a read statement: the data connection's read transaction is kept,
// ended or begun (readsnapshot.h).
void EnterSnapshot(FHFILE& file) {
    FHCONNECT& connection = *file.connection;
    const bool others_open = std::any_of(
        connection.tables.begin(), connection.tables.end(),
        [](const FHFILE* table) { return table->cursor && table->cursor->open != SQL_NULL_HSTMT; });
    connection.snapshot.Enter(connection, others_open);
}

// Runs the query of the current key and relations; 0 or kResultOdbcFailed.
TableResult RunQuery(FHFILE& file, FHCURSOR& cursor, int direction) {
    if (cursor.open != SQL_NULL_HSTMT) {
        SQLFreeStmt(cursor.open, SQL_CLOSE);
        cursor.open = SQL_NULL_HSTMT;
    }
    cursor.rows.Drop();
    std::span<FHKEYPART> parts = UsedParts(cursor);
    SQLHSTMT statement = SameQuery(cursor, parts, direction)
                             ? cursor.query
                             : QueryStatement(file, cursor, parts, direction);
    if (statement == SQL_NULL_HSTMT) {
        return kResultOdbcFailed;
    }
    SQLUSMALLINT number = 1;
    for (FHKEYPART& part : parts) {
        if (part.relation != kRelIsNull && part.relation != kRelIsNotNull) {
            BindValue(statement, number++, file.fields[part.field], part.value);
        }
    }
    EnterSnapshot(file);
    if (!SQL_SUCCEEDED(SQLExecute(statement))) {
        PassOdbcDiagnostics(*file.env, SQL_HANDLE_STMT, statement);
        return kResultOdbcFailed;
    }
    cursor.open = statement;
    cursor.fetched = 0;
    cursor.limited = cursor.query_limited;
    cursor.rowset = cursor.query_rowset;
    return kResultOk;
}

// Fetches the next row of the open query: kResultOk, kResultNoRow,
// kResultLockConflict or kResultOdbcFailed (the cursor then reset).
TableResult FetchRow(FHFILE& file, FHCURSOR& cursor) {
    if (cursor.open == SQL_NULL_HSTMT) {
        return kResultNoRow;
    }
    SQLRETURN rc = cursor.rowset ? cursor.rows.Next(cursor.open, file.fields, cursor.selected)
                                 : SQLFetch(cursor.open);
    if (rc == SQL_NO_DATA) {
        return kResultNoRow;
    }
    if (SQL_SUCCEEDED(rc)) {
        if (cursor.limited && ++cursor.fetched == kQueryRowLimit) {
            // Where the next piece goes on, should this one be read to its end.
            cursor.limit_key.clear();
            for (const FHKEYPART& part : cursor.keys[static_cast<size_t>(cursor.key - 1)]) {
                cursor.limit_key.push_back(file.fields[part.field].value);
            }
        }
        return kResultOk;
    }
    TableResult result =
        IsLockTimeout(file, SQL_HANDLE_STMT, cursor.open) ? kResultLockConflict : kResultOdbcFailed;
    if (result == kResultOdbcFailed) {
        PassOdbcDiagnostics(*file.env, SQL_HANDLE_STMT, cursor.open);
    }
    ResetCursor(file);
    return result;
}

// Converts the fetched row into the record area and appends it to the cache.
TableResult TakeRow(FHFILE& file, FHCURSOR& cursor, DBCHANDLE queue, KSBYTE_T* record) {
    ConvertResult converted = RowToRecord(file, Record(file, record));
    if (!converted.ok()) {
        ReportConversion(queue, converted);
        ResetCursor(file);
        return kResultFailed;
    }
    if (!cursor.cache.Append(queue, record)) {
        ResetCursor(file);
        return kResultFailed;
    }
    return kResultOk;
}

// Fetches the next row of the open query and takes it (FetchRow, TakeRow).
TableResult FetchAndTakeRow(FHFILE& file, FHCURSOR& cursor, DBCHANDLE queue, KSBYTE_T* record) {
    TableResult result = FetchRow(file, cursor);
    return result == kResultOk ? TakeRow(file, cursor, queue, record) : result;
}

// Runs the query of the current key and relations and fetches its first row.
TableResult QueryRow(FHFILE& file, FHCURSOR& cursor, int direction) {
    TableResult result = RunQuery(file, cursor, direction);
    return result == kResultOk ? FetchRow(file, cursor) : result;
}

// The same, and takes the row.
TableResult QueryAndTakeRow(FHFILE& file, FHCURSOR& cursor, int direction, DBCHANDLE queue,
                            KSBYTE_T* record) {
    TableResult result = QueryRow(file, cursor, direction);
    return result == kResultOk ? TakeRow(file, cursor, queue, record) : result;
}

// The value of a key column following `part`'s value, into it (relation =).
TableResult NextFirstValue(FHFILE& file, FHCURSOR& cursor, FHKEYPART& part) {
    const FHFIELD& field = file.fields[part.field];
    std::string column = ColumnReference(file, field);
    std::string text =
        "SELECT MIN(" + column + ") FROM " + TableReference(file) + " WHERE " + column + " > ?";
    SQLHSTMT statement = cursor.selects.Get(*file.env, file.connection->data, text);
    if (statement == SQL_NULL_HSTMT) {
        return kResultOdbcFailed;
    }
    FHVALUE next;
    next.c_type = part.value.c_type;
    if (!AllocateValueBuffer(file, field, next)) {
        return kResultFailed;
    }
    BindValue(statement, 1, field, part.value);
    SQLBindCol(statement, 1, next.c_type, next.data(), next.buffer_length, &next.indicator);
    EnterSnapshot(file);
    TableResult result = ExecuteForOneRow(file, statement);
    SQLFreeStmt(statement, SQL_UNBIND);
    if (result != kResultOk) {
        return result;
    }
    if (next.is_null()) {
        return kResultNoRow;
    }
    part.value = std::move(next);
    return kResultOk;
}

// Changes the relations of the cursor's key so that the next query continues
// past the rows of the last one: `onward` is the relation that leads on (">"
// in key order, "<" backwards), `behind` its opposite and `inclusive` the
// relation that becomes `onward` like "=" does ("<=" in key order, ">="
// backwards); `nulls_lead` says that NULL comes before the values in this
// direction. kResultNoRow when nothing can follow. A step never returns to
// rows already passed, so the steps end.
TableResult StepRelations(const FHFILE& file, FHCURSOR& cursor, int onward, int behind,
                          int inclusive, bool nulls_lead) {
    if (cursor.key <= 0) {
        return kResultNoRow;
    }
    std::vector<FHKEYPART>& parts = cursor.keys[static_cast<size_t>(cursor.key - 1)];
    size_t last = parts.size();
    while (last > 0 && parts[last - 1].relation == kRelUnused) {
        --last;
    }
    if (last == 0) {
        return kResultNoRow;
    }
    size_t i = last - 1;
    const int relation = parts[i].relation;
    if (relation == kRelEqual || relation == inclusive) {
        parts[i].relation = onward;
        return kResultOk;
    }
    if (relation == behind) {
        parts[i].relation = kRelEqual;
        if (i + 1 < parts.size()) {
            parts[i + 1].relation = behind;
        }
        return kResultOk;
    }
    // Past the part's NULLs come its values where NULL leads; past its
    // values its NULLs where they trail (a column that holds NULL). Else the
    // part is passed and the previous one moves on: past its value, or, for
    // a NULL there, the same way.
    if (relation == kRelIsNull) {
        if (nulls_lead) {
            parts[i].relation = kRelIsNotNull;
            return kResultOk;
        }
    } else if (!nulls_lead && file.fields[parts[i].field].nullable != SQL_NO_NULLS) {
        parts[i].relation = kRelIsNull;
        return kResultOk;
    }
    for (;;) {
        parts[i].relation = kRelUnused;
        if (i == 0) {
            return kResultNoRow;
        }
        --i;
        if (!parts[i].value.is_null()) {
            parts[i].relation = onward;
            return kResultOk;
        }
        if (nulls_lead) {
            parts[i].relation = kRelIsNotNull;
            return kResultOk;
        }
    }
}

// True when NULL comes before the values in key order (`forward`) or
// backwards.
bool NullsLead(const FHCURSOR& cursor, bool forward) {
    switch (cursor.null_collation) {
        case SQL_NC_START:
            return true;
        case SQL_NC_END:
            return false;
        case SQL_NC_LOW:
            return forward;
        default:  // SQL_NC_HIGH
            return !forward;
    }
}

// The step in key order; the first part's next value is looked up when the
// step leaves it at ">".
TableResult ForwardStep(FHFILE& file, FHCURSOR& cursor) {
    bool nulls_lead = NullsLead(cursor, true);
    if (StepRelations(file, cursor, kRelGreater, kRelLess, kRelNotGreater, nulls_lead) !=
        kResultOk) {
        return kResultNoRow;
    }
    std::vector<FHKEYPART>& parts = cursor.keys[static_cast<size_t>(cursor.key - 1)];
    if (parts[0].relation == kRelGreater) {
        TableResult result = NextFirstValue(file, cursor, parts[0]);
        for (size_t k = 1; k < parts.size(); ++k) {
            parts[k].relation = kRelUnused;
        }
        if (result == kResultNoRow && !nulls_lead &&
            file.fields[parts[0].field].nullable != SQL_NO_NULLS) {
            parts[0].relation = kRelIsNull;  // the NULLs after the last value
            return kResultOk;
        }
        if (result != kResultOk) {
            return result;
        }
        parts[0].relation = kRelEqual;
    }
    return kResultOk;
}

TableResult BackwardStep(const FHFILE& file, FHCURSOR& cursor) {
    return StepRelations(file, cursor, kRelLess, kRelGreater, kRelNotLess,
                         NullsLead(cursor, false));
}

// True when the open query stopped at the row limit rather than at the end
// of its range.
bool PieceFull(const FHCURSOR& cursor) {
    return cursor.limited && cursor.fetched == kQueryRowLimit;
}

// The relations of the piece after a full one: the key past its last row
// (equal on every column but the last, beyond on the last), as the steps
// would go on from a row found by key.
void ContinuePastPiece(FHCURSOR& cursor, bool forward) {
    std::vector<FHKEYPART>& parts = cursor.keys[static_cast<size_t>(cursor.key - 1)];
    for (size_t i = 0; i < parts.size(); ++i) {
        parts[i].value = cursor.limit_key[i];
        parts[i].relation = i + 1 < parts.size() ? kRelEqual : (forward ? kRelGreater : kRelLess);
    }
}

// A key field of all LOW-VALUES or all HIGH-VALUES that holds no value of
// its column stands for a bound below (-1) or above (+1) every value, as on
// an indexed file ordered by the bytes of its keys: a text field, or a
// number whose bytes do not convert (a binary field's zero or -1 is a value
// like any other, and a column of bytes keeps them as they are); else 0.
int KeyBound(const FHFIELD& field, std::span<const KSBYTE_T> record, bool converted) {
    if (field.c_type == SQL_C_BINARY || (field.type != kAlphanumeric && converted)) {
        return 0;
    }
    std::optional<std::span<const KSBYTE_T>> bytes = FieldValueBytes(field, record);
    if (!bytes || bytes->empty()) {
        return 0;
    }
    const KSBYTE_T first = bytes->front();
    if ((first != 0x00 && first != 0xFF) ||
        !std::all_of(bytes->begin(), bytes->end(), [first](KSBYTE_T b) { return b == first; })) {
        return 0;
    }
    return first == 0x00 ? -1 : 1;
}

// What a START's relation asks of the key parts before a bound: every row
// (kRelUnused), no row (kRelEqual, which no row meets against a bound) or a
// relation on those parts.
int RelationBeforeBound(int relation, int bound, bool parts_before) {
    const bool onward = relation == kRelGreater || relation == kRelNotLess;
    if (relation == kRelEqual) {
        return kRelEqual;
    }
    if (onward) {
        // Past a low bound lie the rows from its prefix on, past a high one
        // those after its prefix.
        return bound < 0 ? (parts_before ? kRelNotLess : kRelUnused)
                         : (parts_before ? kRelGreater : kRelEqual);
    }
    return bound > 0 ? (parts_before ? kRelNotGreater : kRelUnused)
                     : (parts_before ? kRelLess : kRelEqual);
}

TableResult ReadFirst(DBCHANDLE queue, FHFILE& file, FHCURSOR& cursor, int key, KSBYTE_T* record) {
    ResetCursor(file);
    cursor.key = key;
    TableResult result = QueryAndTakeRow(file, cursor, 1, queue, record);
    if (result == kResultOk) {
        cursor.positioned = true;
        cursor.state = kReadFirst;
        cursor.reversed = false;
    } else if (result == kResultNoRow) {
        ResetCursor(file);
    }
    return result;
}

// Read next (forward) or previous (backward).
TableResult ReadStep(DBCHANDLE queue, FHFILE& file, FHCURSOR& cursor, int key, bool forward,
                     KSBYTE_T* record) {
    ReadType type = forward ? kReadNext : kReadPrevious;
    ReadType opposite = forward ? kReadPrevious : kReadNext;
    if (!cursor.positioned && cursor.state != opposite) {
        if (!forward) {
            cursor.state = kReadNone;
            return kResultNoRow;
        }
        TableResult result = ReadFirst(queue, file, cursor, key, record);
        if (result == kResultOk) {
            cursor.state = kReadNext;
        }
        return result;
    }
    if (cursor.state == kReadStarted) {
        TableResult result = TakeRow(file, cursor, queue, record);
        if (result == kResultOk) {
            cursor.positioned = true;
            cursor.state = type;
        }
        return result;
    }
    bool down = forward == cursor.reversed;  // walks the cache backwards
    if (cursor.positioned) {
        FHROWCACHE::Move move =
            down ? cursor.cache.Backward(queue, record) : cursor.cache.Forward(queue, record);
        if (move == FHROWCACHE::Move::kFailed) {
            return kResultFailed;
        }
        if (move == FHROWCACHE::Move::kRow) {
            cursor.state = type;
            return kResultOk;
        }
    }
    if (cursor.positioned && !down) {
        TableResult result = FetchAndTakeRow(file, cursor, queue, record);
        if (result == kResultOk) {
            cursor.state = type;
        }
        if (result != kResultNoRow) {
            return result;
        }
    }
    if (cursor.key <= 0) {
        ResetCursor(file);
        cursor.state = type;
        return kResultNoRow;
    }
    // A full piece read to its end goes on past its last row; the steps
    // take over from there when the next piece is empty.
    bool next_piece = cursor.positioned && !down && PieceFull(cursor);
    if (next_piece) {
        ContinuePastPiece(cursor, forward);
    }
    cursor.cache.Empty();
    for (;;) {
        if (cursor.positioned && !std::exchange(next_piece, false)) {
            TableResult step = forward ? ForwardStep(file, cursor) : BackwardStep(file, cursor);
            if (step != kResultOk) {
                ResetCursor(file);
                cursor.state = type;
                return step;
            }
        }
        TableResult result = QueryAndTakeRow(file, cursor, forward ? 1 : -1, queue, record);
        if (result == kResultOk) {
            cursor.positioned = true;
            cursor.state = type;
            cursor.reversed = !forward;
        }
        if (result != kResultNoRow) {
            return result;
        }
        if (!cursor.positioned) {
            cursor.state = type;
            return kResultNoRow;
        }
    }
}

TableResult ReadByKey(DBCHANDLE queue, FHFILE& file, FHCURSOR& cursor, int key, KSBYTE_T* record) {
    cursor.positioned = false;
    cursor.state = kReadNone;
    if (key <= 0 || key > static_cast<int>(cursor.keys.size())) {
        return kResultFailed;
    }
    ResetCursor(file);
    cursor.key = key;
    for (FHKEYPART& part : cursor.keys[static_cast<size_t>(key - 1)]) {
        const FHFIELD& field = file.fields[part.field];
        ConvertResult converted =
            FieldToValue(file, field, part.value, Record(file, record), false);
        if (KeyBound(field, Record(file, record), converted.ok()) != 0) {
            return kResultNoRow;  // no record's key equals a bound
        }
        if (!converted.ok()) {
            ReportConversion(queue, converted);
            return kResultFailed;
        }
        part.relation = kRelEqual;
    }
    TableResult result = QueryAndTakeRow(file, cursor, 0, queue, record);
    if (result == kResultOk) {
        cursor.positioned = true;
        cursor.state = kReadKey;
        cursor.reversed = false;
    }
    return result;
}

}  // namespace

std::vector<std::uint16_t> OrderFields(const FHFILE& file, int key) {
    const FHKEY& definition = file.keys[static_cast<size_t>(key - 1)];
    std::vector<std::uint16_t> order = definition.columns;
    // Duplicates of a key come in the order of the row key, both ways.
    if (definition.non_unique) {
        for (std::uint16_t column : file.row_key) {
            if (std::find(order.begin(), order.end(), column) == order.end()) {
                order.push_back(column);
            }
        }
    }
    return order;
}

TableResult ReadTable(DBCHANDLE queue, FHFILE& file, int key, ReadType type, KSBYTE_T* record) {
    FHCURSOR* cursor = TableCursor(queue, file);
    if (cursor == nullptr) {
        return kResultFailed;
    }
    TableResult result = kResultFailed;
    switch (type) {
        case kReadFirst:
            result = ReadFirst(queue, file, *cursor, key, record);
            break;
        case kReadNext:
        case kReadPrevious:
            result = ReadStep(queue, file, *cursor, key, type == kReadNext, record);
            break;
        case kReadKey:
            result = ReadByKey(queue, file, *cursor, key, record);
            break;
        case kReadAgain:
            if (!cursor->positioned) {
                cursor->state = kReadNone;
                return kResultNoRow;
            }
            result = cursor->cache.Again(queue, record) == FHROWCACHE::Move::kRow ? kResultOk
                                                                                  : kResultFailed;
            break;
        default:
            break;
    }
    // REWRITE and DELETE name the row returned, not the last one fetched.
    if (result == kResultOk) {
        cursor->last_row.assign(record, record + file.record_length);
    }
    return result;
}

TableResult StartTable(DBCHANDLE queue, FHFILE& file, int key, int length, int relation,
                       KSBYTE_T* record) {
    FHCURSOR* cursor = TableCursor(queue, file);
    if (cursor == nullptr) {
        return kResultFailed;
    }
    cursor->positioned = false;
    cursor->state = kReadNone;
    if (key <= 0 || key > static_cast<int>(cursor->keys.size())) {
        return kResultNoRow;
    }
    ResetCursor(file);
    cursor->key = key;
    int sum = 0;
    std::vector<FHKEYPART>& parts = cursor->keys[static_cast<size_t>(key - 1)];
    bool at_end = relation == kStartFirst || relation == kStartLast;
    for (size_t i = 0; at_end && i < parts.size(); ++i) {
        parts[i].relation = kRelUnused;
    }
    for (size_t i = 0; !at_end && i < parts.size(); ++i) {
        FHKEYPART& part = parts[i];
        const FHFIELD& field = file.fields[part.field];
        sum += field.length;
        if (length > 0 && length < sum) {
            for (size_t k = i; k < parts.size(); ++k) {
                parts[k].relation = kRelUnused;
            }
            break;
        }
        ConvertResult converted =
            FieldToValue(file, field, part.value, Record(file, record), false);
        bool null = IsNullContent(
            field, std::span<const KSBYTE_T>(record, file.record_length).subspan(field.offset));
        if (int bound = null ? 0 : KeyBound(field, Record(file, record), converted.ok())) {
            // The parts from here on are decided by the bound.
            for (size_t k = i; k < parts.size(); ++k) {
                parts[k].relation = kRelUnused;
            }
            int before = RelationBeforeBound(relation, bound, i > 0);
            if (before == kRelEqual) {
                ResetCursor(file);
                return kResultNoRow;
            }
            if (before != kRelUnused && parts[i - 1].relation != kRelIsNull) {
                parts[i - 1].relation = before;
            }
            break;
        }
        if (!converted.ok()) {
            ReportConversion(queue, converted);
            return kResultFailed;
        }
        if (null) {
            part.value.indicator = SQL_NULL_DATA;
        }
        const bool last = (length > 0 && length == sum) || i + 1 == parts.size();
        part.relation = null ? kRelIsNull : last ? relation : kRelEqual;
        if (last) {
            for (size_t k = i + 1; k < parts.size(); ++k) {
                parts[k].relation = kRelUnused;
            }
            break;
        }
    }
    bool backward = relation == kRelNotGreater || relation == kRelLess || relation == kStartLast;
    for (;;) {
        TableResult result = QueryRow(file, *cursor, backward ? -1 : 1);
        if (result == kResultOk) {
            cursor->positioned = true;
            cursor->reversed = backward;
            cursor->state = kReadStarted;
            cursor->start_relation = relation;
            return kResultOk;
        }
        if (result != kResultNoRow) {
            ResetCursor(file);
            return result;
        }
        if (relation == kRelEqual) {
            ResetCursor(file);
            return kResultNoRow;
        }
        cursor->positioned = true;  // the steps move on from these relations
        result = backward ? BackwardStep(file, *cursor) : ForwardStep(file, *cursor);
        if (result != kResultOk) {
            ResetCursor(file);
            return result;
        }
    }
}

}  // namespace ks::fh
