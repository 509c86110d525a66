// The SQL type of each COBOL usage, loaded from and saved to the repository's column types.
#include "generator/schema/settings/values/typemappings.h"

#include "lib/dbc/messages/ownqueue.h"

namespace ks::schema::settings {

// Loads, saves and resets the SQL type per COBOL usage, one repository row for each mapping. Every
// row is handled with a message queue of its own, whose messages then move to the caller's queue,
// so one row's outcome is not mixed with another's. The caller supplies the usage codes; loading
// only fills in the types.
bool LoadTypeMappings(DBCHANDLE queue, PDBSCONNECTION_S repository,
                      std::span<TypeMapping> mappings) {
    for (TypeMapping& mapping : mappings) {
        ks::dbc::OwnQueue own;
        TLMDB_COLUMN_TYPE_S row{mapping.usage, kAutomaticSqlType};
        const DBCRETURN code = TLMDBSelectColumnType(own, repository, &row);
        // A usage without a row is a normal case, so its DBC_NO_DATA is reset before the messages
        // move to the caller. The branch below still sees it, because `code` was taken earlier.
        DBCResetMsgCodeS(own, DBC_NO_DATA);
        DBCMoveMessagesS(queue, own);
        if (code == DBC_NO_DATA) {
            mapping.sql_type = kAutomaticSqlType;
        } else if (code == DBC_SUCCESS || code == DBC_SUCCESS_WITH_INFO) {
            mapping.sql_type = row.SQL_TYPE;
        } else {
            return false;
        }
    }
    return true;
}

bool SaveTypeMappings(DBCHANDLE queue, PDBSCONNECTION_S repository,
                      std::span<const TypeMapping> mappings) {
    for (const TypeMapping& mapping : mappings) {
        ks::dbc::OwnQueue own;
        const TLMDB_COLUMN_TYPE_S row{mapping.usage, mapping.sql_type};
        const DBCRETURN code = TLMDBSetColumnType(own, repository, &row);
        DBCMoveMessagesS(queue, own);
        if (code != DBC_SUCCESS && code != DBC_SUCCESS_WITH_INFO) {
            // Mappings before this one have already been handed to the repository, so a false
            // result can mean a partly stored set.
            return false;
        }
    }
    return true;
}

void ResetTypeMappings(std::span<TypeMapping> mappings) {
    for (TypeMapping& mapping : mappings) {
        mapping.sql_type = kAutomaticSqlType;
    }
}

}  // namespace ks::schema::settings
