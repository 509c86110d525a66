// The table TYPES of SQL type names in the work data source: the built-in
// rows, or the first row of each SQL type the target's driver reports.
#include <cstddef>
#include <cstring>
#include <optional>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "generator/library/catalogrows.h"
#include "generator/library/tlmgen.h"
#include "generator/library/workstore.h"
#include "generator/repository/access.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/odbc/sqltypelist.h"

namespace ks::library {

namespace {

using ks::repository::Field;
using ks::repository::Integer;
using ks::repository::KeyText;

// Fills the table TYPES of the work data source, with the built-in type names or with those a
// target's driver reports, and works out the schema name a table is generated under. SetDefault
// and SetFromDatabase follow the same path: open a WorkConnection, store the quote and the DBMS
// name if asked, recreate TYPES, then write one record per row. kTypeRow describes this record by
// offsets, so the two must change together. Errors gather in the caller's queue, whose code is the
// result.
struct TypeRow {
    std::int32_t SQL_TYPE;
    KSCHAR_T TYPE_NAME[256];
    KSCHAR_T CREATE_PARAMS[256];
};

// The order is that of the columns of TYPES and of the question marks in kInsertType.
// InsertTargetTypes also splits the array by position: the first field is the key, the other two
// are the columns of kTypeExists.
constexpr Field kTypeRow[] = {Integer(offsetof(TypeRow, SQL_TYPE)),
                              KeyText(offsetof(TypeRow, TYPE_NAME), 256),
                              KeyText(offsetof(TypeRow, CREATE_PARAMS), 256)};

constexpr char kDropTypes[] = R"(DROP TABLE "TYPES")";
// The primary key allows one row per SQL type, which is why InsertTargetTypes looks a type up
// before it inserts it.
constexpr char kCreateTypes[] =
    R"(CREATE TABLE "TYPES" ("SQL_TYPE" INTEGER NOT NULL, "TYPE_NAME" VARCHAR(100) NOT NULL, )"
    R"("CREATE_PARAMS" VARCHAR(100) NOT NULL, PRIMARY KEY ("SQL_TYPE"), FILETYPE 'TEMP'))";
constexpr char kInsertType[] = R"(INSERT INTO "TYPES" VALUES (?, ?, ?))";
constexpr char kTypeExists[] =
    R"(SELECT "TYPE_NAME", "CREATE_PARAMS" FROM "TYPES" WHERE "SQL_TYPE" = ?)";

// At most 255 characters of each text are copied into the zeroed row, so a terminator always
// remains: a name of 300 characters keeps its first 255.
TypeRow MakeRow(std::int32_t sql_type, std::string_view type_name, std::string_view params) {
    TypeRow row{};
    row.SQL_TYPE = sql_type;
    type_name.copy(row.TYPE_NAME, std::min(type_name.size(), sizeof row.TYPE_NAME - 1));
    params.copy(row.CREATE_PARAMS, std::min(params.size(), sizeof row.CREATE_PARAMS - 1));
    return row;
}

// The drop is quiet because TYPES does not exist on the first call in a process; an error of the
// create does reach the caller's queue.
void RecreateTypes(DBCHANDLE queue, PDBSCONNECTION_S work) {
    ExecuteQuietly(queue, work, kDropTypes);
    ExecuteDirect(queue, work, kCreateTypes);
}

void InsertBuiltInTypes(DBCHANDLE queue, PDBSCONNECTION_S work) {
    // Every named type: this table is keyed by the code.
    constexpr ks::odbc::TypeList kList = ks::odbc::TypeList::kGencore;
    for (const ks::odbc::NamedSqlType& type : ks::odbc::NamedSqlTypesOf(kList)) {
        const TypeRow row = MakeRow(type.code, type.name, ks::odbc::CreateParams(type, kList));
        ks::repository::Write(queue, work, {kInsertType}, &row, kTypeRow);
    }
}

void SetQuote(DBCHANDLE queue, PDBSCONNECTION_S work, const char* quote) {
    TLMDBSetAttributeValue(queue, work, "QuoteCharacter", quote, DBC_NTS);
}

void SetTargetDbms(DBCHANDLE queue, PDBSCONNECTION_S work, const char* dbms_name) {
    TLMDBSetAttributeValue(queue, work, kTargetDbmsAttribute, dbms_name, DBC_NTS);
}

DBCRETURN SetDefault(DBCHANDLE queue, bool with_quote) {
    WorkConnection work(queue);
    if (work.get() == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    // The quote and the DBMS name describe the same target and are set together; a call for the
    // types alone leaves both as they were.
    if (with_quote) {
        SetQuote(queue, work.get(), "\"");
        SetTargetDbms(queue, work.get(), " ");
    }
    RecreateTypes(queue, work.get());
    InsertBuiltInTypes(queue, work.get());
    return DBCGetMsgCodeS(queue);
}

// A type of the target and whether the driver calls it auto-unique.
struct TargetType {
    TypeRow row;
    bool auto_unique;
};

// Reads the target's type information (name 1, SQL type 2, create
// parameters 6, auto-unique 12); false when the catalog call failed.
bool ReadTypeInfo(DBCHANDLE queue, PDBSCONNECTION_S target, std::vector<TargetType>& rows) {
    PDBSSTATEMENT_S statement = DBSAllocStatementS(queue, target);
    if (statement == nullptr) {
        return false;
    }
    // Failures are negative codes, so a success that comes with messages still goes on to read the
    // rows.
    bool ok = DBSGetTypeInfoS(queue, statement) >= 0;
    if (ok) {
        CatalogRows types(queue, statement, 12);
        while (types.Next()) {
            const std::string name = types.Text(1);
            const std::string params = types.Text(6);
            rows.push_back({MakeRow(types.Integer(2), name.c_str(), params.c_str()),
                            types.Integer(12) == 1});
        }
        // Next also stops on an error, so the end of the loop alone does not prove that the list
        // is complete; a partly read list counts as failed.
        ok = !types.failed();
    }
    DBSFreeStatementS(queue, statement);
    return ok;
}

// Fills TYPES from the target, the first row of each SQL type winning. A
// type the driver calls auto-unique (a serial counter) is taken only where
// the target has no other of that SQL type: some drivers call every
// numeric type so, and without them a number would become text.
void InsertTargetTypes(DBCHANDLE queue, PDBSCONNECTION_S work,
                       const std::vector<TargetType>& types) {
    std::vector<TypeRow> rows;
    // Two passes put the ordinary types before the auto-unique ones and keep the driver's order
    // within each group. If the driver reports serial (4, auto-unique), integer (4) and bigserial
    // (-5, auto-unique), the order becomes integer, serial, bigserial; integer then wins type 4,
    // and bigserial is taken for -5.
    for (const bool auto_unique : {false, true}) {
        for (const TargetType& type : types) {
            if (type.auto_unique == auto_unique) {
                rows.push_back(type.row);
            }
        }
    }
    for (const TypeRow& row : rows) {
        // A copy, because FetchOne overwrites the name and parameters of its record with the
        // stored ones when it finds the type.
        TypeRow probe = row;
        if (ks::repository::FetchOne(queue, work, kTypeExists, &probe, sizeof probe,
                                     std::span(kTypeRow, 1), std::span(kTypeRow + 1, 2))) {
            continue;
        }
        ks::repository::Write(queue, work, {kInsertType}, &row, kTypeRow);
    }
}

DBCRETURN SetFromDatabase(DBCHANDLE queue, const KSCHAR_T* connect, DBCLEN length,
                          bool with_quote) {
    // Opened before the target, so that no connection to the target is tried when the work data
    // source cannot be reached.
    WorkConnection work(queue);
    if (work.get() == nullptr || connect == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    PDBSCONNECTION_S target = DBSConnectS(queue, "", 0, connect, length, nullptr, 0);
    if (target == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    std::vector<TargetType> rows;
    // All that is needed from the target is read before the work data source is changed. A failed
    // read therefore leaves the previous TYPES and attributes in place.
    const bool read = ReadTypeInfo(queue, target, rows);
    // A database without identifier quotes reports a blank or nothing: it
    // is stored as a blank, which the writers take for no quoting.
    std::optional<std::string> quote;
    std::string dbms_name = " ";
    // Without connection information `quote` stays unset, and neither attribute is changed below.
    // Both texts are copied out here because the target is disconnected before they are stored.
    if (PDBSINFO_S info = DBSGetConnectInfoS(queue, target); info != nullptr) {
        const std::string_view reported = info->quotechar != nullptr ? info->quotechar : "";
        // A reported "  " becomes " ", while "`" is kept as reported.
        quote = reported.find_first_not_of(' ') == std::string_view::npos ? " "
                                                                           : std::string(reported);
        if (info->dbmsname != nullptr && info->dbmsname[0] != '\0') {
            dbms_name = info->dbmsname;
        }
    }
    Disconnect(queue, target);
    if (!read) {
        return DBCGetMsgCodeS(queue);
    }
    if (with_quote && quote) {
        SetQuote(queue, work.get(), quote->c_str());
        SetTargetDbms(queue, work.get(), dbms_name.c_str());
    }
    RecreateTypes(queue, work.get());
    InsertTargetTypes(queue, work.get(), rows);
    return DBCGetMsgCodeS(queue);
}

DBCRETURN EffectiveSchemaName(DBCHANDLE queue, PDBSCONNECTION_S repository, const KSCHAR_T* usage,
                              const KSCHAR_T* schema, KSCHAR_T* output, DBCLEN size) {
    std::string result;
    const std::string usage_text = usage != nullptr ? usage : "";
    if (usage_text == "DEFAULT") {
        KSCHAR_T value[256] = {};
        // Any result other than 1 leaves the name empty, so a missing attribute means no schema.
        if (TLMDBGetAttributeValue(queue, repository, "DefaultSchemaName", value, sizeof value) ==
            1) {
            result = value;
        }
    } else if (usage_text != "NONE" && schema != nullptr) {
        result = schema;
    }
    if (output != nullptr && size > 0) {
        // One place is kept for the terminator: with a size of 5, "SALES" is written as "SALE" and
        // the cut is reported, while a size of 6 holds it whole. The message carries
        // DBC_SUCCESS_WITH_INFO, so a cut name does not count as an error.
        const auto kept = std::min<std::size_t>(result.size(), static_cast<std::size_t>(size) - 1);
        result.copy(output, kept);
        output[kept] = '\0';
        if (kept < result.size()) {
            DBCRegisterMsgS(queue, "01004", 0, DBC_SUCCESS_WITH_INFO,
                            ("schema name \"" + result + "\" cut").c_str());
        }
    }
    return DBCGetMsgCodeS(queue);
}

}  // namespace

}  // namespace ks::library

extern "C" {

DBCRETURN TLMGENGetEffectiveSchemaName(DBCHANDLE q, PDBSCONNECTION_S c, const KSCHAR_T* usage,
                                       const KSCHAR_T* schema, KSCHAR_T* output, DBCLEN size) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] { return ks::library::EffectiveSchemaName(q, c, usage, schema, output, size); },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMGENSetDefaultTarget(DBCHANDLE q) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return ks::library::SetDefault(q, true); }, ks::dbc::ReportTo(q));
}

DBCRETURN TLMGENSetDefaultTypes(DBCHANDLE q) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return ks::library::SetDefault(q, false); }, ks::dbc::ReportTo(q));
}

DBCRETURN TLMGENSetDatabaseTarget(DBCHANDLE q, const KSCHAR_T* connect, DBCLEN length) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return ks::library::SetFromDatabase(q, connect, length, true); },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMGENSetTypesFromDatabase(DBCHANDLE q, const KSCHAR_T* connect, DBCLEN length) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return ks::library::SetFromDatabase(q, connect, length, false); },
        ks::dbc::ReportTo(q));
}

}  // extern "C"
