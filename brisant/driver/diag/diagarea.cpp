// Moving a call's messages into the diagnostic area, and reading its records.
#include "brisant/driver/diag/diagarea.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "brisant/driver/diag/errorbox.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

namespace {

// Drains a handle's message queue into its diagnostic area and hands out the stored records field
// by field. FillDiagArea appends to what the area already holds, so ClearDiagArea has to run first
// when a new call's records should stand alone. Reading goes through FindDiagRecord, whose result,
// null included, can be passed straight to GetDiagRecordField.
constexpr const char* kClassOrigin = "ODBC 3.0";

// Empty or all-blank text has no such position and gives 0; "ab  " gives 2.
std::size_t LengthWithoutTrailingBlanks(const std::string& text) {
    std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? 0 : end + 1;
}

}  // namespace

void ClearDiagArea(DRVDIAGDATA& area) {
    // The records' array keeps its memory for the next call's records.
    std::vector<DRVDIAGREC> records = std::move(area.records);
    records.clear();
    // The records must be moved out before this assignment, which resets the counts and function
    // fields but would also replace the array and lose its memory.
    area = DRVDIAGDATA{};
    area.records = std::move(records);
}

void FillDiagArea(DBCHANDLE queue, DRVDIAGDATA& area, bool display) {
    if (DBCGetMsgCodeS(queue) == DBC_SUCCESS) {
        return;
    }
    // A negative code means the call failed; warnings show no box. The code is read once, before
    // the loop starts taking messages.
    bool boxes = display && DBCGetMsgCodeS(queue) < 0;
    for (;;) {
        KSTCHAR_T state[6] = {};
        std::int32_t native = 0;
        KSTCHAR_T text[kMaxDiagText + 1] = {};
        DBCRETURN rc = DBCQueryMsgS(queue, nullptr, state, &native, text, sizeof text, nullptr);
        // Any other positive code still counts as a delivered message and becomes a record.
        if (rc == DBC_NO_DATA || rc < 0) {
            return;
        }
        std::string message(text, static_cast<std::size_t>(DBCStrLenS(text, DBC_NTS)));
        if (boxes) {
            // Once the box reports false no more are shown, but the remaining messages are still
            // stored. The text is needed here, so this comes before it is moved into the record.
            boxes = ShowErrorBox(message);
        }
        DRVDIAGREC record;
        record.class_origin = kClassOrigin;
        record.subclass_origin = kClassOrigin;
        record.message_text = std::move(message);
        record.native = native;
        record.sqlstate.assign(state, strnlen(state, 5));
        area.records.push_back(std::move(record));
    }
}

// The pointer leads into the area's array and is good only until the area is next cleared or
// filled.
const DRVDIAGREC* FindDiagRecord(const DRVDIAGDATA& area, SQLSMALLINT number) {
    if (number < 1 || static_cast<std::size_t>(number) > area.records.size()) {
        return nullptr;
    }
    return &area.records[static_cast<std::size_t>(number) - 1];
}

// With "HY001", a buffer of 6 takes all five characters and the terminator and gives 0; a buffer
// of 5 takes "HY00" and gives 1.
SQLRETURN CopyDiagString(const std::string& text, SQLPOINTER value, SQLSMALLINT buffer_length,
                         SQLSMALLINT* string_length) {
    std::size_t length = LengthWithoutTrailingBlanks(text);
    if (value != nullptr && buffer_length > 0) {
        std::size_t copied = std::min(length, static_cast<std::size_t>(buffer_length) - 1);
        std::memcpy(value, text.data(), copied);
        static_cast<char*>(value)[copied] = '\0';
    }
    // The full length is reported even when the text was cut, capped at the largest 16-bit signed
    // value.
    if (string_length != nullptr) {
        *string_length = static_cast<SQLSMALLINT>(std::min<std::size_t>(length, 0x7FFF));
    }
    // A buffer length of zero or less counts as 0, so the result is then 1 even for empty text.
    return length >= static_cast<std::size_t>(std::max<SQLSMALLINT>(buffer_length, 0))
               ? SQL_SUCCESS_WITH_INFO
               : SQL_SUCCESS;
}

SQLRETURN GetDiagRecordField(const DRVDIAGREC* record, SQLSMALLINT identifier, SQLPOINTER value,
                             SQLSMALLINT buffer_length, SQLSMALLINT* string_length) {
    if (record == nullptr) {
        return SQL_NO_DATA;
    }
    auto text = [&](const std::string& field) {
        return CopyDiagString(field, value, buffer_length, string_length);
    };
    // Numbers are stored at the width of the record's field: column number and native code as
    // SQLINTEGER, row number as SQLLEN. The caller's variable must be that wide, and string_length
    // is not written for them.
    switch (identifier) {
        case SQL_DIAG_CLASS_ORIGIN:
            return text(record->class_origin);
        case SQL_DIAG_COLUMN_NUMBER:
            return StoreDiagNumber(record->column_number, value);
        case SQL_DIAG_CONNECTION_NAME:
            return text(record->connection_name);
        case SQL_DIAG_MESSAGE_TEXT:
            return text(record->message_text);
        case SQL_DIAG_NATIVE:
            return StoreDiagNumber(record->native, value);
        case SQL_DIAG_ROW_NUMBER:
            return StoreDiagNumber(record->row_number, value);
        case SQL_DIAG_SERVER_NAME:
            return text(record->server_name);
        case SQL_DIAG_SQLSTATE:
            return text(record->sqlstate);
        case SQL_DIAG_SUBCLASS_ORIGIN:
            return text(record->subclass_origin);
        default:
            return SQL_SUCCESS;
    }
}

}  // namespace ks::driver
