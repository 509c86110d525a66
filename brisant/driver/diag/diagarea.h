// The diagnostic area of a handle: the records of its last call, moved from
// the handle's message queue when the call ends, read by SQLGetDiagRec and
// SQLGetDiagField until the next call on that handle.
#pragma once

#include <string>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "lib/odbc/odbcapi.h"

namespace ks::driver {

// One record, fields in the alphabetical order of their identifiers.
struct DRVDIAGREC {
    std::string class_origin;
    SQLINTEGER column_number = SQL_COLUMN_NUMBER_UNKNOWN;
    std::string connection_name;
    std::string message_text;  // at most kMaxDiagText characters
    SQLINTEGER native = 0;
    SQLLEN row_number = SQL_ROW_NUMBER_UNKNOWN;
    std::string server_name;
    std::string sqlstate;
    std::string subclass_origin;
};

struct DRVDIAGDATA {
    SQLLEN cursor_row_count = 0;
    std::string dynamic_function;
    SQLINTEGER dynamic_function_code = 0;
    SQLLEN row_count = 0;
    std::vector<DRVDIAGREC> records;  // in the order the queue delivered them
};

// Longest text of a record.
constexpr std::size_t kMaxDiagText = 511;

void ClearDiagArea(DRVDIAGDATA& area);

// Moves every record of the queue into the area (nothing when the queue's
// code is 0). With `display` set and the call failed, each text is also shown
// in an error box until the user cancels one. The queue's codes stay.
void FillDiagArea(DBCHANDLE queue, DRVDIAGDATA& area, bool display);

// Record `number` (from 1) of the area, or null.
const DRVDIAGREC* FindDiagRecord(const DRVDIAGDATA& area, SQLSMALLINT number);

// One field of a record into the caller's buffers: 100 without a record;
// strings cut to the buffer without a message, 1 when they did not fit; an
// identifier that is no record field writes nothing and gives 0.
SQLRETURN GetDiagRecordField(const DRVDIAGREC* record, SQLSMALLINT identifier, SQLPOINTER value,
                             SQLSMALLINT buffer_length, SQLSMALLINT* string_length);

// Copies `text` into a caller's buffer of `buffer_length` bytes, cut without
// a message, and its length into `string_length` (each may be null): 1 when
// the length is at least the buffer length, else 0.
SQLRETURN CopyDiagString(const std::string& text, SQLPOINTER value, SQLSMALLINT buffer_length,
                         SQLSMALLINT* string_length);

// Stores a number of a field's width through `value` when one is given: 0.
template <typename Number>
SQLRETURN StoreDiagNumber(Number field, SQLPOINTER value) {
    if (value != nullptr) {
        *static_cast<Number*>(value) = field;
    }
    return SQL_SUCCESS;
}

}  // namespace ks::driver
