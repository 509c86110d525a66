// SQLGetStmtAttr and SQLSetStmtAttr. Numbers are written as SQLULEN and
// pointers at their full width, as the driver manager reads them.
#include <cstdint>
#include <string>
#include <variant>

#include "brisant/driver/handles/registry.h"
#include "brisant/driver/statement/statement.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

namespace {

// Reads and writes statement attributes through one table: AttributeWord gives the address of the
// record's field for an attribute, GetStmtAttr copies out of it and SetStmtAttr into it.
// Descriptor handles have no field there and are handled apart, and SetStmtAttr also treats cursor
// settings, the row limit and read-only attributes itself. After a store through the table,
// MirrorIntoDescriptors copies the field into a descriptor header where one matches, because
// execution reads the descriptors too. A mirrored attribute thus has two copies, and a new one
// needs a case in both switches.
constexpr SQLINTEGER kGetBookmark = 13;  // SQL_GET_BOOKMARK, an ODBC 2 option

// The word of the record an attribute names: a number or a pointer.
using Word = std::variant<std::monostate, SQLULEN*, void**>;

// Gives pointer fields of different types one common type, so that a single branch can read or
// write them. The reference matters: the address of the field itself is needed, not that of a
// copy.
template <typename Pointer>
void** AsPointer(Pointer*& field) {
    return reinterpret_cast<void**>(&field);
}

// The address points into the record and is good only while that lives. An attribute without a
// field gives the monostate, which GetStmtAttr reports as HY092 and SetStmtAttr accepts.
Word AttributeWord(DRVSTMTDATA& s, SQLINTEGER attribute) {
    switch (attribute) {
        case SQL_ATTR_CURSOR_SENSITIVITY:
            return &s.cursor_sensitivity;
        case SQL_ATTR_CURSOR_SCROLLABLE:
            return &s.cursor_scrollable;
        case SQL_ATTR_QUERY_TIMEOUT:
            return &s.query_timeout;
        case SQL_ATTR_MAX_ROWS:
            return &s.max_rows;
        case SQL_ATTR_NOSCAN:
            return &s.noscan;
        case SQL_ATTR_MAX_LENGTH:
            return &s.max_length;
        case SQL_ATTR_ASYNC_ENABLE:
            return &s.async_enable;
        case SQL_ATTR_ROW_BIND_TYPE:
            return &s.row_bind_type;
        case SQL_ATTR_CURSOR_TYPE:
            return &s.cursor_type;
        case SQL_ATTR_CONCURRENCY:
            return &s.concurrency;
        case SQL_ATTR_KEYSET_SIZE:
            return &s.keyset_size;
        // Shares its field with SQL_ATTR_ROW_ARRAY_SIZE: setting either to 50 makes both read 50.
        case SQL_ROWSET_SIZE:
            return &s.row_array_size;
        case SQL_ATTR_SIMULATE_CURSOR:
            return &s.simulate_cursor;
        case SQL_ATTR_RETRIEVE_DATA:
            return &s.retrieve_data;
        case SQL_ATTR_USE_BOOKMARKS:
            return &s.use_bookmarks;
        case kGetBookmark:
            return AsPointer(s.fetch_bookmark_ptr);
        case SQL_ATTR_ROW_NUMBER:
            return &s.row_number;
        case SQL_ATTR_ENABLE_AUTO_IPD:
            return &s.enable_auto_ipd;
        case SQL_ATTR_FETCH_BOOKMARK_PTR:
            return AsPointer(s.fetch_bookmark_ptr);
        case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
            return AsPointer(s.param_bind_offset_ptr);
        case SQL_ATTR_PARAM_BIND_TYPE:
            return &s.param_bind_type;
        case SQL_ATTR_PARAM_OPERATION_PTR:
            return AsPointer(s.param_operation_ptr);
        case SQL_ATTR_PARAM_STATUS_PTR:
            return AsPointer(s.param_status_ptr);
        case SQL_ATTR_PARAMS_PROCESSED_PTR:
            return AsPointer(s.params_processed_ptr);
        case SQL_ATTR_PARAMSET_SIZE:
            return &s.paramset_size;
        case SQL_ATTR_ROW_BIND_OFFSET_PTR:
            return AsPointer(s.row_bind_offset_ptr);
        case SQL_ATTR_ROW_OPERATION_PTR:
            return AsPointer(s.row_operation_ptr);
        case SQL_ATTR_ROW_STATUS_PTR:
            return AsPointer(s.row_status_ptr);
        case SQL_ATTR_ROWS_FETCHED_PTR:
            return AsPointer(s.rows_fetched_ptr);
        case SQL_ATTR_ROW_ARRAY_SIZE:
            return &s.row_array_size;
        case SQL_ATTR_METADATA_ID:
            return &s.metadata_id;
        default:
            return {};
    }
}

// ODBC passes a number in the pointer argument itself, so the pointer's bits are the value and
// nothing is dereferenced.
SQLULEN Number(SQLPOINTER value) {
    return static_cast<SQLULEN>(reinterpret_cast<std::uintptr_t>(value));
}

// Copies a stored attribute into the descriptor header field it mirrors.
void MirrorIntoDescriptors(DRVSTMTDATA& s, SQLINTEGER attribute) {
    // The ARD and APD written here are the ones in use, so with an explicit descriptor the value
    // is also seen by other statements that use it.
    switch (attribute) {
        case SQL_ATTR_ROW_BIND_TYPE:
            s.ard->bind_type = static_cast<SQLINTEGER>(s.row_bind_type);
            break;
        case SQL_ROWSET_SIZE:
        case SQL_ATTR_ROW_ARRAY_SIZE:
            s.ard->array_size = s.row_array_size;
            break;
        case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
            s.apd->bind_offset_ptr = s.param_bind_offset_ptr;
            break;
        case SQL_ATTR_PARAM_BIND_TYPE:
            s.apd->bind_type = static_cast<SQLINTEGER>(s.param_bind_type);
            break;
        // The application fills the operation arrays, which go to the APD and ARD; the driver
        // fills the status arrays, which go to the IPD and IRD.
        case SQL_ATTR_PARAM_OPERATION_PTR:
            s.apd->array_status_ptr = s.param_operation_ptr;
            break;
        case SQL_ATTR_PARAM_STATUS_PTR:
            s.ipd->array_status_ptr = s.param_status_ptr;
            break;
        case SQL_ATTR_PARAMS_PROCESSED_PTR:
            s.ipd->rows_processed_ptr = s.params_processed_ptr;
            break;
        case SQL_ATTR_PARAMSET_SIZE:
            s.apd->array_size = s.paramset_size;
            break;
        case SQL_ATTR_ROW_BIND_OFFSET_PTR:
            s.ard->bind_offset_ptr = s.row_bind_offset_ptr;
            break;
        case SQL_ATTR_ROW_OPERATION_PTR:
            s.ard->array_status_ptr = s.row_operation_ptr;
            break;
        case SQL_ATTR_ROW_STATUS_PTR:
            s.ird->array_status_ptr = s.row_status_ptr;
            break;
        case SQL_ATTR_ROWS_FETCHED_PTR:
            s.ird->rows_processed_ptr = s.rows_fetched_ptr;
            break;
        default:
            break;
    }
}

// Makes `requested` the statement's ARD or APD: null or the implicit one
// restores the implicit one, an explicit descriptor becomes current, and
// any other (another statement's implicit one) is ignored.
void UseApplicationDescriptor(DRVSTMTDATA& s, DRVDESCDATA*& current, DRVDESCDATA* implicit,
                              SQLPOINTER requested) {
    auto* descriptor = static_cast<DRVDESCDATA*>(requested);
    if (descriptor == nullptr || descriptor == implicit) {
        // Only an explicit descriptor was attached, so only that is detached. This has to happen
        // before the assignment, while `current` still names it.
        if (current != implicit) {
            DetachStatementFromDescriptor(current, &s);
        }
        current = implicit;
        return;
    }
    // The liveness test has to come first: alloc_type may be read only from a descriptor that
    // still exists.
    if (!IsLiveHandle(descriptor, SQL_HANDLE_DESC) ||
        descriptor->alloc_type != SQL_DESC_ALLOC_USER) {
        return;
    }
    if (current != implicit) {
        DetachStatementFromDescriptor(current, &s);
    }
    current = descriptor;
    AttachStatementToDescriptor(descriptor, &s);
}

bool CursorChangeRefused(DRVSTMTDATA& s, SQLULEN current, SQLULEN requested) {
    // Only a real change is refused; setting the value already in force passes even while the
    // cursor is positioned.
    if (s.state == StatementState::kPositioned && requested != current) {
        DBCRegisterMsgS(s.queue.get(), "24000", 0, DBC_ERROR, "Invalid cursor state");
        return true;
    }
    return false;
}

}  // namespace

void GetStmtAttr(DRVSTMTDATA& s, SQLINTEGER attribute, SQLPOINTER value) {
    void* descriptor = nullptr;
    switch (attribute) {
        case SQL_ATTR_APP_ROW_DESC:
            descriptor = s.ard;
            break;
        case SQL_ATTR_APP_PARAM_DESC:
            descriptor = s.apd;
            break;
        case SQL_ATTR_IMP_ROW_DESC:
            descriptor = s.ird.get();
            break;
        case SQL_ATTR_IMP_PARAM_DESC:
            descriptor = s.ipd.get();
            break;
        default: {
            Word word = AttributeWord(s, attribute);
            // Tested before the null check, so an unknown attribute is reported even when the
            // caller gave no buffer.
            if (std::holds_alternative<std::monostate>(word)) {
                const std::string number = std::to_string(attribute);
                DBCRegisterMsgS(s.queue.get(), "HY092", 0, DBC_ERROR, "Unsupported attribute  ",
                                number.c_str());
                return;
            }
            if (value == nullptr) {
                return;
            }
            // SQL_ATTR_ROW_NUMBER reads as 0 whatever the field holds, 0 being ODBC's answer for a
            // row number that is not known.
            if (auto* number = std::get_if<SQLULEN*>(&word)) {
                *static_cast<SQLULEN*>(value) = attribute == SQL_ATTR_ROW_NUMBER ? 0 : **number;
            } else {
                *static_cast<void**>(value) = *std::get<void**>(word);
            }
            return;
        }
    }
    if (value != nullptr) {
        *static_cast<void**>(value) = descriptor;
    }
}

void SetStmtAttr(DRVSTMTDATA& s, SQLINTEGER attribute, SQLPOINTER value) {
    const SQLULEN number = Number(value);
    switch (attribute) {
        case SQL_ATTR_APP_ROW_DESC:
            UseApplicationDescriptor(s, s.ard, s.implicit_ard.get(), value);
            return;
        case SQL_ATTR_APP_PARAM_DESC:
            UseApplicationDescriptor(s, s.apd, s.implicit_apd.get(), value);
            return;
        // These are ignored without an error. SQL_ATTR_ROW_NUMBER and kGetBookmark do have a field
        // in AttributeWord, so without their cases the store below would overwrite it, for
        // kGetBookmark the bookmark pointer.
        case SQL_ATTR_IMP_ROW_DESC:
        case SQL_ATTR_IMP_PARAM_DESC:
        case kGetBookmark:
        case SQL_ATTR_ROW_NUMBER:
            return;
        case SQL_ATTR_CURSOR_SCROLLABLE:
            if (CursorChangeRefused(s, s.cursor_scrollable, number)) {
                return;
            }
            s.cursor_scrollable = number;
            // Scrollability and cursor type are kept in step: here the type follows, in the next
            // case scrollability does. Asking for SQL_SCROLLABLE on a forward-only cursor makes it
            // static.
            if (number == SQL_NONSCROLLABLE) {
                s.cursor_type = SQL_CURSOR_FORWARD_ONLY;
            } else if (number == SQL_SCROLLABLE) {
                s.cursor_type = SQL_CURSOR_STATIC;
            }
            return;
        case SQL_ATTR_CURSOR_TYPE:
            if (CursorChangeRefused(s, s.cursor_type, number)) {
                return;
            }
            s.cursor_type = number;
            if (number == SQL_CURSOR_FORWARD_ONLY) {
                s.cursor_scrollable = SQL_NONSCROLLABLE;
            } else if (number == SQL_CURSOR_DYNAMIC || number == SQL_CURSOR_STATIC) {
                s.cursor_scrollable = SQL_SCROLLABLE;
                s.cursor_sensitivity = SQL_INSENSITIVE;
            }
            return;
        case SQL_ATTR_MAX_ROWS:
            // Once executed, the statement keeps its limit: with max_rows at 0, a request for 100
            // leaves 0 and warns "Option value changed to: 0". The warning comes even when the
            // requested number equals the kept one.
            if (s.state == StatementState::kExecuted || s.state == StatementState::kPositioned) {
                const std::string kept = std::to_string(s.max_rows);
                DBCRegisterMsgS(s.queue.get(), "01S02", 0, DBC_SUCCESS_WITH_INFO,
                                "Option value changed to: ", kept.c_str());
                return;
            }
            s.max_rows = number;
            return;
        default:
            break;
    }
    Word word = AttributeWord(s, attribute);
    // `number` and `value` are the same argument in two forms; the kind of field decides which is
    // stored.
    if (auto* field = std::get_if<SQLULEN*>(&word)) {
        **field = number;
    } else if (auto* pointer = std::get_if<void**>(&word)) {
        **pointer = value;
    } else {
        return;  // accepted without effect
    }
    // Has to follow the store, since it copies from the record's field and not from the argument.
    MirrorIntoDescriptors(s, attribute);
}

}  // namespace ks::driver
