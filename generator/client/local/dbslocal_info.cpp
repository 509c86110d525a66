// The connection information of a local connection, read from the driver.
#include <cstdlib>
#include <cstring>

#include "generator/client/dbsdiag.h"
#include "generator/client/local/dbslocal.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::client {

using odbc::Failed;

namespace {

// A heap copy without trailing blanks, null when blank.
KSCHAR_T* Keep(DBCHANDLE hMsgQueue, PDBSLOCALCONNECTION_S conn, const SQLCHAR* text) {
    // The copy belongs to the connection's heap and goes with it, so no caller frees it singly.
    return DBCStrAllocS(hMsgQueue, conn->heap, reinterpret_cast<const KSCHAR_T*>(text), DBC_NTS);
}

// A text answer of SQLGetInfo into `target`; false when the call failed.
bool InfoText(DBCHANDLE hMsgQueue, PDBSLOCALCONNECTION_S conn, SQLUSMALLINT item,
              SQLSMALLINT capacity, KSCHAR_T** target) {
    // The capacity given by a caller must not exceed these 256 bytes.
    SQLCHAR buffer[256] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = CopyDiagnostics(hMsgQueue, SQL_HANDLE_DBC, conn->dbc,
                                   SQLGetInfo(conn->dbc, item, buffer, capacity, &length));
    // On failure the target keeps its value, which is null in a newly zeroed connection, and the
    // messages stay in the queue.
    if (Failed(rc)) {
        return false;
    }
    *target = Keep(hMsgQueue, conn, buffer);
    return true;
}

bool InfoBits(DBCHANDLE hMsgQueue, PDBSLOCALCONNECTION_S conn, SQLUSMALLINT item,
              SQLUINTEGER* bits) {
    // These items have a fixed size, so no length is asked back.
    return !Failed(CopyDiagnostics(hMsgQueue, SQL_HANDLE_DBC, conn->dbc,
                                   SQLGetInfo(conn->dbc, item, bits, sizeof *bits, nullptr)));
}

// The slot of the type name of an SQL type, with its create-parameter flag
// for the two long types; null for a type without a slot.
struct TypeSlot {
    KSCHAR_T** name;
    std::int32_t* params;
};

// The pointers lead into info itself, so writing through a slot fills the connection information
// directly.
TypeSlot SlotOf(DBSINFO_S& info, SQLSMALLINT sqltype) {
    switch (sqltype) {
        case SQL_CHAR:
            return {&info.charname, nullptr};
        case SQL_NUMERIC:
            return {&info.numericname, nullptr};
        case SQL_DECIMAL:
            return {&info.decimalname, nullptr};
        case SQL_INTEGER:
            return {&info.integername, nullptr};
        case SQL_SMALLINT:
            return {&info.smallintname, nullptr};
        case SQL_FLOAT:
            return {&info.floatname, nullptr};
        case SQL_REAL:
            return {&info.realname, nullptr};
        case SQL_DOUBLE:
            return {&info.doublename, nullptr};
        case SQL_VARCHAR:
            return {&info.varcharname, nullptr};
        case SQL_TINYINT:
            return {&info.tinyintname, nullptr};
        case SQL_BINARY:
            return {&info.binaryname, nullptr};
        case SQL_VARBINARY:
            return {&info.varbinaryname, nullptr};
        case SQL_LONGVARBINARY:
            return {&info.longvarbinaryname, &info.longvarbinaryparams};
        case SQL_LONGVARCHAR:
            return {&info.longvarcharname, &info.longvarcharparams};
        default:
            return {nullptr, nullptr};
    }
}

// One row of SQLGetTypeInfo; false when a read failed.
struct TypeRow {
    // Each value has an indicator beside it, as SQLGetData reports NULL there and not in the
    // value.
    SQLCHAR name[128];
    SQLLEN nameInd;
    SQLSMALLINT type;
    SQLLEN typeInd;
    SQLCHAR params[256];
    SQLLEN paramsInd;
    SQLSMALLINT unsignedAttr;
    SQLLEN unsignedInd;
    SQLSMALLINT autoUnique;
    SQLLEN autoUniqueInd;
};

bool ReadTypeRow(DBCHANDLE hMsgQueue, SQLHSTMT stmt, TypeRow& row) {
    // For a NULL column the driver writes only the indicator, so without clearing the row the
    // values of the previous type would remain.
    std::memset(&row, 0, sizeof row);
    auto get = [&](SQLUSMALLINT column, SQLSMALLINT ctype, SQLPOINTER data, SQLLEN size,
                   SQLLEN* ind) {
        return !Failed(CopyDiagnostics(hMsgQueue, SQL_HANDLE_STMT, stmt,
                                       SQLGetData(stmt, column, ctype, data, size, ind)));
    };
    // Columns 1, 2, 6, 10 and 12 are the type name, type code, create parameters, unsigned
    // attribute and auto-unique value. They are read in ascending order because many drivers allow
    // SQLGetData only that way. The first failing read stops the chain.
    return get(1, SQL_C_CHAR, row.name, sizeof row.name, &row.nameInd) &&
           get(2, SQL_C_SSHORT, &row.type, 0, &row.typeInd) &&
           get(6, SQL_C_CHAR, row.params, sizeof row.params, &row.paramsInd) &&
           get(10, SQL_C_SSHORT, &row.unsignedAttr, 0, &row.unsignedInd) &&
           get(12, SQL_C_SSHORT, &row.autoUnique, 0, &row.autoUniqueInd);
}

// Leaves out rows without a name or type, unsigned types and auto-increment types. A NULL
// attribute means that the question does not apply to the type, as for character types, and does
// not exclude the row.
bool Usable(const TypeRow& row) {
    if (row.nameInd == SQL_NULL_DATA || row.typeInd == SQL_NULL_DATA) {
        return false;
    }
    if (row.unsignedInd != SQL_NULL_DATA && row.unsignedAttr != 0) {
        return false;
    }
    return row.autoUniqueInd == SQL_NULL_DATA || row.autoUnique != 1;
}

// Fills the type name slots from the driver's type list. It returns nothing: a failure shows only
// in the queue, which DBSLocalConnectS checks afterwards.
void LoadTypeNames(DBCHANDLE hMsgQueue, PDBSLOCALCONNECTION_S conn) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (CopyDiagnostics(hMsgQueue, SQL_HANDLE_DBC, conn->dbc,
                        SQLAllocHandle(SQL_HANDLE_STMT, conn->dbc, &stmt)) < 0) {
        return;
    }
    if (!Failed(CopyDiagnostics(hMsgQueue, SQL_HANDLE_STMT, stmt,
                                SQLGetTypeInfo(stmt, SQL_ALL_TYPES)))) {
        TypeRow row;
        while (!Failed(CopyDiagnostics(hMsgQueue, SQL_HANDLE_STMT, stmt, SQLFetch(stmt))) &&
               ReadTypeRow(hMsgQueue, stmt, row)) {
            TypeSlot slot = SlotOf(conn->info, row.type);
            // The first usable row for a type wins. ODBC orders the rows of one type code by how
            // closely they match it, so later ones are poorer matches. If an auto-increment
            // integer comes before the plain one, it is skipped and the slot waits for the plain
            // one.
            if (!Usable(row) || slot.name == nullptr || *slot.name != nullptr) {
                continue;
            }
            *slot.name = Keep(hMsgQueue, conn, row.name);
            // Only the two long types have this flag. It becomes 1 if the type takes something in
            // parentheses, that is, if its create parameters are neither NULL nor empty.
            if (slot.params != nullptr) {
                *slot.params = row.paramsInd != SQL_NULL_DATA && row.params[0] != '\0';
            }
        }
    }
    // Running out of rows is the normal end of the loop and must not remain as the outcome of the
    // connect.
    DBCResetMsgCodeS(hMsgQueue, DBC_NO_DATA);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

}  // namespace

int DbmsKindOf(const char* dbmsName) {
    // The back end tells the classic four kinds apart only.
    odbc::DbmsKind kind = odbc::KindOfDbms(dbmsName != nullptr ? dbmsName : "");
    // Relies on the order of the enumeration: kinds up to kOracle keep their number, later ones
    // become DBS_DBMS_OTHER. A null name is looked up as an empty one.
    return kind <= odbc::DbmsKind::kOracle ? static_cast<int>(kind) : DBS_DBMS_OTHER;
}

// Takes the number from the first two characters: "03.51" gives "03" and so 3, "3.5" gives "3.",
// which atoi also reads as 3. A null version gives 0 and is treated as older than 3.
int OdbcMajorVersion(const char* odbcVersion) {
    char major[3] = {};
    if (odbcVersion != nullptr) {
        // strncpy adds no terminator when it copies two characters; the zeroed third byte provides
        // it.
        std::strncpy(major, odbcVersion, 2);
    }
    return std::atoi(major);
}

void SetDdlFlags(DBSINFO_S& info, int odbcMajor, int dbmsKind, std::uint32_t createTable,
                 std::uint32_t ddlIndex) {
    // The two masks are information items of ODBC 3. For an older driver they are ignored and
    // fixed answers are used, with table constraints assumed for Oracle only.
    if (odbcMajor < 3) {
        info.createtable = 1;
        info.tableconstraints = dbmsKind == DBS_DBMS_ORACLE;
        info.createindex = 1;
        info.dropindex = 1;
        return;
    }
    info.createtable = (createTable & SQL_CT_CREATE_TABLE) != 0;
    info.tableconstraints = (createTable & SQL_CT_TABLE_CONSTRAINT) != 0;
    info.createindex = (ddlIndex & SQL_DI_CREATE_INDEX) != 0;
    info.dropindex = (ddlIndex & SQL_DI_DROP_INDEX) != 0;
}

// The order matters: the DBMS name yields dbmskind, which the DDL flags and describeparams use,
// and the ODBC version decides whether the masks can be asked for. An early return leaves the
// remaining fields zero and the messages in the queue.
void LoadConnectInfo(DBCHANDLE hMsgQueue, PDBSLOCALCONNECTION_S conn) {
    DBSINFO_S& info = conn->info;
    InfoText(hMsgQueue, conn, SQL_DBMS_NAME, 256, &info.dbmsname);
    conn->dbmskind = DbmsKindOf(info.dbmsname);
    InfoText(hMsgQueue, conn, SQL_DBMS_VER, 100, &info.dbmsversion);
    InfoText(hMsgQueue, conn, SQL_DRIVER_NAME, 100, &info.drivername);
    InfoText(hMsgQueue, conn, SQL_DRIVER_VER, 100, &info.driverversion);
    if (!InfoText(hMsgQueue, conn, SQL_DRIVER_ODBC_VER, 32, &info.driverodbcversion)) {
        return;
    }
    int major = OdbcMajorVersion(info.driverodbcversion);
    SQLUINTEGER createTable = 0, ddlIndex = 0;
    // The masks are requested only from major version 3 on; below that both stay 0 and SetDdlFlags
    // does not look at them.
    if (major >= 3 && (!InfoBits(hMsgQueue, conn, SQL_CREATE_TABLE, &createTable) ||
                       !InfoBits(hMsgQueue, conn, SQL_DDL_INDEX, &ddlIndex))) {
        return;
    }
    SetDdlFlags(info, major, conn->dbmskind, createTable, ddlIndex);
    if (!InfoText(hMsgQueue, conn, SQL_IDENTIFIER_QUOTE_CHAR, 100, &info.quotechar)) {
        return;
    }
    SQLUSMALLINT describeParam = SQL_FALSE;
    CopyDiagnostics(hMsgQueue, SQL_HANDLE_DBC, conn->dbc,
                    SQLGetFunctions(conn->dbc, SQL_API_SQLDESCRIBEPARAM, &describeParam));
    // For SQL Server the flag stays 0 even if the driver offers SQLDescribeParam. If the query
    // above fails, describeParam keeps its SQL_FALSE.
    conn->describeparams = describeParam != SQL_FALSE && conn->dbmskind != DBS_DBMS_SQLSERVER;
    LoadTypeNames(hMsgQueue, conn);
}

}  // namespace ks::client
