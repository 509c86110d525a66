// The connection attributes: a few are kept, the rest are answered with
// their fixed values and accepted without effect.
#include <cstdint>

#include "brisant/driver/connect/connect.h"
#include "lib/brisant/client.h"
#include "lib/dbc/strings/dbcstring.h"

namespace ks::driver {

namespace {

// A null pointer is skipped without a message. Otherwise a full SQLUINTEGER is written, whatever
// buffer length the application gave, as ODBC ignores that length for integer attributes.
void StoreWord(SQLPOINTER value, SQLUINTEGER word) {
    if (value != nullptr) {
        *static_cast<SQLUINTEGER*>(value) = word;
    }
}

// Either pointer may be null, so an application can ask for the length alone. The length is that
// of the whole text without its NUL, not of what fitted into the buffer.
void StoreString(DRVCONNDATA& connection, SQLPOINTER value, SQLINTEGER buffer_length,
                 SQLINTEGER* string_length, const char* text) {
    if (value != nullptr) {
        DBCStrCpyS(connection.queue.get(), static_cast<char*>(value), buffer_length, text, DBC_NTS);
    }
    if (string_length != nullptr) {
        *string_length = DBCStrLenS(text, DBC_NTS);
    }
}

// ODBC passes integer attributes in the pointer itself. The detour over uintptr_t is needed where
// pointers are wider than the result, and the upper bits are dropped.
SQLUINTEGER WordOf(SQLPOINTER value) {
    return static_cast<SQLUINTEGER>(reinterpret_cast<std::uintptr_t>(value));
}

}  // namespace

void GetConnectAttr(DRVCONNDATA& connection, SQLINTEGER attribute, SQLPOINTER value,
                    SQLINTEGER buffer_length, SQLINTEGER* string_length) {
    switch (attribute) {
        case SQL_ATTR_ACCESS_MODE:
            return StoreWord(value, connection.access_mode);
        case SQL_ATTR_ASYNC_ENABLE:
            return StoreWord(value, connection.async_enable);
        case SQL_ATTR_AUTO_IPD:
            return StoreWord(value, connection.auto_ipd);
        case SQL_ATTR_AUTOCOMMIT:
            return StoreWord(value, connection.autocommit);
        // A fixed answer: the client is not asked whether the connection still works.
        case SQL_ATTR_CONNECTION_DEAD:
            return StoreWord(value, SQL_CD_FALSE);
        case SQL_ATTR_CONNECTION_TIMEOUT:
            return StoreWord(value, connection.connection_timeout);
        case SQL_ATTR_CURRENT_CATALOG:
        case SQL_ATTR_TRANSLATE_LIB:
            return StoreString(connection, value, buffer_length, string_length, "");
        case SQL_ATTR_LOGIN_TIMEOUT:
            return StoreWord(value, connection.login_timeout);
        case SQL_ATTR_METADATA_ID:
            return StoreWord(value, connection.metadata_id);
        case SQL_ATTR_PACKET_SIZE:
            return StoreWord(value, connection.packet_size);
        // Quiet mode is a window handle in ODBC, as wide as a pointer, so StoreWord would write
        // only part of it.
        case SQL_ATTR_QUIET_MODE:
            if (value != nullptr) {
                *static_cast<SQLULEN*>(value) = connection.quiet_mode;
            }
            return;
        case SQL_ATTR_TRANSLATE_OPTION:
            return StoreWord(value, connection.translate_option);
        case SQL_ATTR_TXN_ISOLATION:
            return StoreWord(value, connection.txn_isolation);
        // An attribute not listed leaves the application's buffers untouched and adds no message.
        default:
            return;
    }
}

void SetConnectAttr(DRVCONNDATA& connection, SQLINTEGER attribute, SQLPOINTER value) {
    switch (attribute) {
        case SQL_ATTR_ASYNC_ENABLE:
            connection.async_enable = WordOf(value);
            return;
        case SQL_ATTR_AUTOCOMMIT:
            connection.autocommit = WordOf(value);
            // The connection need not be logged on yet, as ODBC allows this attribute before
            // connecting; then there is nothing to commit and only the flag is cleared. Turning
            // autocommit off just stores the value.
            if (connection.autocommit == SQL_AUTOCOMMIT_ON) {
                // Turning autocommit on commits what is pending.
                if (connection.logon != nullptr) {
                    BNEndTransactionS(connection.queue.get(), connection.logon);
                }
                connection.changes_since_transaction_end = false;
            }
            return;
        case SQL_ATTR_CONNECTION_TIMEOUT:
            connection.connection_timeout = WordOf(value);
            return;
        case SQL_ATTR_TXN_ISOLATION:
            connection.txn_isolation = WordOf(value);
            return;
        // Attributes that can be read but not set here, such as the login timeout, keep their
        // former value.
        default:
            return;
    }
}

}  // namespace ks::driver
