// The table's cursor (FHCURSOR): made on first use with its key parts, row cache and rowset.
#include "runtime/filehandler/cursor/cursor.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "lib/dbc/messages/msgqueue.h"
#include "runtime/filehandler/connection/connection.h"
#include "runtime/filehandler/connection/dialect.h"
#include "runtime/filehandler/conversion/convert.h"
#include "runtime/filehandler/settings/environment.h"

namespace ks::fh {

namespace {

std::unique_ptr<FHCURSOR> MakeCursor(FHFILE& file) {
    auto cursor = std::make_unique<FHCURSOR>();
    for (size_t i = 0; i < file.fields.size(); ++i) {
        FHFIELD& field = file.fields[i];
        field.c_type = file.c_types[i];
        field.value.c_type = field.c_type;
        // Room for a number's sign and point where a catalog reports a
        // decimal's scale as its size.
        field.column_size = std::max<std::int32_t>(field.column_size, field.length + 2);
        if (field.c_type == 0 || (field.column.empty() && field.expression.empty())) {
            continue;
        }
        if (!AllocateValueBuffer(file, field, field.value)) {
            return nullptr;
        }
        cursor->selected.push_back(static_cast<std::uint16_t>(i));
    }
    cursor->cache.Configure(file.env->settings.temporary_files, file.record_length);
    cursor->rows.Configure(file.fields, cursor->selected, kRowSetBytes);
    for (const FHKEY& key : file.keys) {
        std::vector<FHKEYPART>& parts = cursor->keys.emplace_back();
        for (std::uint16_t column : key.columns) {
            parts.push_back({column, kRelUnused, {}});
        }
    }
    // SQLite and MySQL sort NULL below every value, whatever their drivers
    // report; PostgreSQL above.
    SQLUSMALLINT collation = SQL_NC_HIGH;
    if (file.dbms_kind == DbmsKind::kSqlite || file.dbms_kind == DbmsKind::kMySql) {
        cursor->null_collation = SQL_NC_LOW;
    } else if (file.dbms_kind != DbmsKind::kPostgreSql &&
               SQL_SUCCEEDED(SQLGetInfo(file.connection->data, SQL_NULL_COLLATION, &collation,
                                        sizeof collation, nullptr))) {
        cursor->null_collation = collation;
    }
    if (file.dbms_kind == DbmsKind::kSqlite) {
        // Readers then never keep the lock connection's commits waiting.
        ExecuteSessionStatement(*file.connection, file.connection->data, "PRAGMA journal_mode=WAL");
    }
    return cursor;
}

}  // namespace

FHCURSOR* TableCursor(DBCHANDLE queue, FHFILE& file) {
    if (!file.cursor) {
        std::unique_ptr<FHCURSOR> made = MakeCursor(file);
        if (!made) {
            DBCRegisterMsgS(queue, "HY001", 0, DBC_ERROR, "Not enough memory", "");
            return nullptr;
        }
        file.cursor = std::move(made);
    }
    return file.cursor.get();
}

void ResetCursor(FHFILE& file) {
    if (!file.cursor) {
        return;
    }
    FHCURSOR& cursor = *file.cursor;
    cursor.cache.Empty();
    cursor.rows.Drop();
    if (cursor.open != SQL_NULL_HSTMT) {
        SQLFreeStmt(cursor.open, SQL_CLOSE);
        cursor.open = SQL_NULL_HSTMT;
    }
    cursor.positioned = false;
    cursor.state = kReadNone;
}

}  // namespace ks::fh
