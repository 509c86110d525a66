// Reading the diagnostic area of a handle of any type.
#include "brisant/driver/diag/diagentries.h"

#include <algorithm>
#include <cstring>

#include "brisant/driver/handles/records.h"
#include "brisant/driver/handles/registry.h"

namespace ks::driver {

namespace {

// The area of a live handle of that type, or null.
const DRVDIAGDATA* FindDiagArea(SQLSMALLINT handle_type, SQLHANDLE handle) {
    // The type picks the record type to search for, since each of the four keeps its own diag
    // member. The pointer returned leads into that record, so it must not be kept beyond the life
    // of the handle.
    switch (handle_type) {
        case SQL_HANDLE_ENV:
            if (auto* environment = FindHandle<DRVENVDATA>(handle)) {
                return &environment->diag;
            }
            return nullptr;
        case SQL_HANDLE_DBC:
            if (auto* connection = FindHandle<DRVCONNDATA>(handle)) {
                return &connection->diag;
            }
            return nullptr;
        case SQL_HANDLE_STMT:
            if (auto* statement = FindHandle<DRVSTMTDATA>(handle)) {
                return &statement->diag;
            }
            return nullptr;
        case SQL_HANDLE_DESC:
            if (auto* descriptor = FindHandle<DRVDESCDATA>(handle)) {
                return &descriptor->diag;
            }
            return nullptr;
        default:
            return nullptr;
    }
}

// Works as a range because ODBC numbers the types consecutively: environment 1, connection 2,
// statement 3, descriptor 4. Types 0 and 5 are refused.
bool KnownHandleType(SQLSMALLINT handle_type) {
    return handle_type >= SQL_HANDLE_ENV && handle_type <= SQL_HANDLE_DESC;
}

}  // namespace

// The order of the checks decides the answer. A null handle is invalid whatever its type, while an
// unknown type with a non-null handle gives SQL_NO_DATA, unlike in GetDiagField.
SQLRETURN GetDiagRec(SQLSMALLINT handle_type, SQLHANDLE handle, SQLSMALLINT number, SQLCHAR* state,
                     SQLINTEGER* native, SQLCHAR* text, SQLSMALLINT buffer_length,
                     SQLSMALLINT* text_length) {
    if (handle == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    if (!KnownHandleType(handle_type)) {
        return SQL_NO_DATA;
    }
    const DRVDIAGDATA* area = FindDiagArea(handle_type, handle);
    if (area == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    const DRVDIAGREC* record = FindDiagRecord(*area, number);
    // This ends an application's loop over records 1, 2, 3 and so on: with two records, number 3
    // gives SQL_NO_DATA and the outputs stay untouched.
    if (record == nullptr) {
        return SQL_NO_DATA;
    }
    if (state != nullptr) {
        // The caller's buffer must hold six bytes, five characters and a NUL. Zeroing first ends
        // the string and pads a shorter state; the limit of 5 keeps a longer one off the last
        // byte.
        std::memset(state, 0, 6);
        std::memcpy(state, record->sqlstate.data(),
                    std::min<std::size_t>(record->sqlstate.size(), 5));
    }
    if (native != nullptr) {
        *native = record->native;
    }
    // The state and native code are stored by now, so they are delivered whatever the copying of
    // the text returns.
    return CopyDiagString(record->message_text, text, buffer_length, text_length);
}

SQLRETURN GetDiagField(SQLSMALLINT handle_type, SQLHANDLE handle, SQLSMALLINT number,
                       SQLSMALLINT identifier, SQLPOINTER value, SQLSMALLINT buffer_length,
                       SQLSMALLINT* string_length) {
    if (handle == nullptr || !KnownHandleType(handle_type)) {
        return SQL_INVALID_HANDLE;
    }
    const DRVDIAGDATA* area = FindDiagArea(handle_type, handle);
    if (area == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    // A field of the whole area, answered before any record is looked up: `number` is ignored, and
    // an empty area stores 0.
    if (identifier == SQL_DIAG_NUMBER) {
        return StoreDiagNumber(static_cast<SQLINTEGER>(area->records.size()), value);
    }
    // These header fields are answered for statements alone. With another handle type the same
    // identifiers go on to the record lookup below, as do a statement's other identifiers.
    if (handle_type == SQL_HANDLE_STMT) {
        switch (identifier) {
            case SQL_DIAG_CURSOR_ROW_COUNT:
                return StoreDiagNumber(area->cursor_row_count, value);
            case SQL_DIAG_ROW_COUNT:
                return StoreDiagNumber(area->row_count, value);
            case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
                return StoreDiagNumber(area->dynamic_function_code, value);
            case SQL_DIAG_DYNAMIC_FUNCTION:
                return CopyDiagString(area->dynamic_function, value, buffer_length, string_length);
            default:
                break;
        }
    }
    // The record may be null when the area has none of that number; it is passed on unchecked, and
    // GetDiagRecordField decides the answer.
    return GetDiagRecordField(FindDiagRecord(*area, number), identifier, value, buffer_length,
                              string_length);
}

}  // namespace ks::driver
