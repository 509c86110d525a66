// SQLGetInfo: the connection's own answers, the host rule, then the table.
#include <algorithm>
#include <cctype>
#include <string>

#include "brisant/driver/info/driverinfo.h"
#include "brisant/driver/info/infotable.h"
#include "lib/base/platform/process/process.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

namespace {

// The last component of a path, extension kept.
std::string BaseName(const std::string& path) {
    // Both separators count on every platform. A path without one is returned whole, and a path
    // ending in one gives an empty name.
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Microsoft Query takes the name lengths as limits it cannot meet: it gets 0.
bool HostIsMicrosoftQuery() {
    std::string name = BaseName(ks::os::ProgramFileName());
    // File names may come in any case, so msqry32.exe must match too. The lambda takes unsigned
    // char because toupper is undefined for negative values other than EOF.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name == "MSQRY32.EXE";
}

// Either pointer may be null, and each is handled on its own: a caller can ask for the value, the
// length or both. The length is that of the type, 2 bytes.
void StoreShort(SQLPOINTER value, SQLSMALLINT* string_length, SQLUSMALLINT number) {
    if (value != nullptr) {
        *static_cast<SQLUSMALLINT*>(value) = number;
    }
    if (string_length != nullptr) {
        *string_length = sizeof(SQLUSMALLINT);
    }
}

void StoreLong(SQLPOINTER value, SQLSMALLINT* string_length, SQLUINTEGER number) {
    if (value != nullptr) {
        *static_cast<SQLUINTEGER*>(value) = number;
    }
    if (string_length != nullptr) {
        *string_length = sizeof(SQLUINTEGER);
    }
}

// The length reported is worked out from the text alone, not from buffer_length, so a caller can
// pass a null value to learn the size it needs.
void StoreString(DRVCONNDATA& connection, SQLPOINTER value, SQLSMALLINT buffer_length,
                 SQLSMALLINT* string_length, std::string_view text) {
    if (value != nullptr) {
        DBCStrCpyS(connection.queue.get(), static_cast<char*>(value), buffer_length, text.data(),
                   static_cast<DBCLEN>(text.size()));
    }
    if (string_length != nullptr) {
        *string_length =
            static_cast<SQLSMALLINT>(DBCStrLenS(text.data(), static_cast<DBCLEN>(text.size())));
    }
}

}  // namespace

// Answers that depend on the connection or the host return from the first switch; a case that
// breaks out falls back to the fixed table. Failures go to the connection's queue, as there is no
// return value.
void GetInfo(DRVCONNDATA& connection, SQLUSMALLINT type, SQLPOINTER value,
             SQLSMALLINT buffer_length, SQLSMALLINT* string_length) {
    const DRVCONNSETTINGS& settings = connection.settings;
    switch (type) {
        case SQL_MAX_COLUMN_NAME_LEN:
        case SQL_MAX_SCHEMA_NAME_LEN:
        case SQL_MAX_TABLE_NAME_LEN:
            if (HostIsMicrosoftQuery()) {
                return StoreShort(value, string_length, 0);
            }
            break;
        case SQL_DATA_SOURCE_NAME:
            return StoreString(connection, value, buffer_length, string_length,
                               settings.data_source_name);
        case SQL_SERVER_NAME:
            return StoreString(connection, value, buffer_length, string_length, settings.location);
        // The table has no row for this type, so without this case the request would end in HY096
        // instead of an empty string.
        case SQL_DATABASE_NAME:
            return StoreString(connection, value, buffer_length, string_length, "");
        case SQL_USER_NAME:
            return StoreString(connection, value, buffer_length, string_length, settings.user_id);
        case SQL_DRIVER_NAME: {
            // The file the driver was loaded from, as the application's
            // driver manager names it.
            const std::string file =
                BaseName(ks::os::ModuleFileName(reinterpret_cast<const void*>(&GetInfo)));
            // If no file name can be had, the table's fixed SQL_DRIVER_NAME row answers instead.
            if (!file.empty()) {
                return StoreString(connection, value, buffer_length, string_length, file);
            }
            break;
        }
        default:
            break;
    }
    const InfoRow* row = FindInfoRow(type);
    // For an unknown type neither output is written.
    if (row == nullptr) {
        DBCRegisterMsgS(connection.queue.get(), "HY096", 0, DBC_ERROR,
                        "Information type out of range");
        return;
    }
    switch (row->kind) {
        case InfoKind::kUnsigned16:
            // The narrowing loses nothing: the table's 16-bit rows are built from a SQLUSMALLINT.
            return StoreShort(value, string_length, static_cast<SQLUSMALLINT>(row->number));
        case InfoKind::kUnsigned32:
            return StoreLong(value, string_length, row->number);
        case InfoKind::kString:
            return StoreString(connection, value, buffer_length, string_length, row->string);
    }
}

}  // namespace ks::driver
