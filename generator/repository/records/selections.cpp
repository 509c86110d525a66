// Source files (TLM_SOURCES, TLM_SELECTED_SOURCE_FILES) and the records
// selected for generation (TLM_SELECTED_DEFINITION_FILES).
#include <string>

#include "generator/repository/access.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"

namespace ks::repository::selection_table {

// Row layout of the source selects, in the order of their column list. Both texts are delivered
// into a TLMDB_SOURCE_FILE_S, with room for 256 and 1024 bytes.
constexpr Field kSource[] = {Text(offsetof(TLMDB_SOURCE_FILE_S, FILE_NAME), 256),
                             Text(offsetof(TLMDB_SOURCE_FILE_S, SOURCE_FILE), 1024)};
// The definition file functions take an untyped record. Whatever struct the caller passes must
// begin with the 50-byte descriptor followed by the 50-byte record name.
constexpr Field kRecordKey[] = {KeyText(0, 50), KeyText(50, 50)};
// Statements without parameters still run on a record.
constexpr char kNoRecord[] = "";

// Builds the three source lists from one statement. The `where` text goes between the table alias
// A and ORDER BY, so it must start with a blank and may refer to A; it is pasted in as SQL, and
// the callers pass constants of this namespace.
DBCRETURN SelectSources(DBCHANDLE q, PDBSCONNECTION_S c, const char* where, TLMDBROWPROC proc,
                        void* user) {
    const std::string sql =
        std::string(R"(SELECT "FILE_NAME", "SOURCE_FILE" FROM "TLM_SOURCES" A)") + where +
        R"( ORDER BY "FILE_NAME")";
    // The statement has no placeholders, hence the null record and the two empty field lists. The
    // string is a local that outlives the call, so its c_str() stays valid while rows are
    // delivered.
    return SelectRows(q, c, sql.c_str(), nullptr, {}, {}, kSource, sizeof(TLMDB_SOURCE_FILE_S),
                      proc, user);
}

constexpr char kAll[] = "";
// Matches by FILE_NAME alone. With sources A, B and C and B selected, this condition yields A and
// C, and kSelected yields B.
constexpr char kNotSelected[] = R"( WHERE NOT EXISTS (SELECT * FROM "TLM_SELECTED_SOURCE_FILES" B )"
                                R"(WHERE A."FILE_NAME" = B."FILE_NAME"))";
// EXISTS returns a source once however many selection rows match it. Rows come from TLM_SOURCES,
// so a selected name without a source row does not appear.
constexpr char kSelected[] = R"( WHERE EXISTS (SELECT * FROM "TLM_SELECTED_SOURCE_FILES" B )"
                             R"(WHERE A."FILE_NAME" = B."FILE_NAME"))";

constexpr Statement kInsertOne = {
    R"(INSERT INTO "TLM_SELECTED_DEFINITION_FILES" ("FILE_DESCRIPTOR", "RECORD") VALUES (?, ?))",
    kRecordKey};
constexpr Statement kDeleteOne = {
    R"(DELETE FROM "TLM_SELECTED_DEFINITION_FILES" WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ?)",
    kRecordKey};
// Has no WHERE clause and so empties the selection; its parameter list is empty to match.
constexpr Statement kDeleteAll = {R"(DELETE FROM "TLM_SELECTED_DEFINITION_FILES")", {}};

}  // namespace ks::repository::selection_table

extern "C" {

DBCRETURN TLMDBSelectAllSourceFiles(DBCHANDLE q, PDBSCONNECTION_S c, TLMDBROWPROC proc,
                                    void* user) {
    namespace t = ks::repository::selection_table;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return t::SelectSources(q, c, t::kAll, proc, user); },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBSelectAvailableSourceFiles(DBCHANDLE q, PDBSCONNECTION_S c, TLMDBROWPROC proc,
                                          void* user) {
    namespace t = ks::repository::selection_table;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return t::SelectSources(q, c, t::kNotSelected, proc, user); },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBSelectSelectedSourceFiles(DBCHANDLE q, PDBSCONNECTION_S c, TLMDBROWPROC proc,
                                         void* user) {
    namespace t = ks::repository::selection_table;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return t::SelectSources(q, c, t::kSelected, proc, user); },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBInsertDefinitionFile(DBCHANDLE q, PDBSCONNECTION_S c, const void* record) {
    using ks::repository::selection_table::kInsertOne;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kInsertOne, record); }, ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBDeleteDefinitionFile(DBCHANDLE q, PDBSCONNECTION_S c, const void* record) {
    using ks::repository::selection_table::kDeleteOne;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kDeleteOne, record); }, ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBInsertAllDefinitionFiles(DBCHANDLE q, PDBSCONNECTION_S c) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            // The delete must come before the insert, or records selected earlier would be
            // inserted a second time. With three records in TLM_FILES and one of them selected,
            // the table goes from one row to none and then to three. The insert names no target
            // columns, so the select has to follow the column order of the table. Write is
            // qualified here because a braced list of statements gives the compiler no namespace
            // to find it in.
            return ks::repository::Write(
                q, c,
                {R"(DELETE FROM "TLM_SELECTED_DEFINITION_FILES")",
                 R"(INSERT INTO "TLM_SELECTED_DEFINITION_FILES" SELECT "FILE_DESCRIPTOR", )"
                 R"("RECORD" FROM "TLM_FILES")"},
                ks::repository::selection_table::kNoRecord, {});
        },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBDeleteAllDefinitionFiles(DBCHANDLE q, PDBSCONNECTION_S c) {
    namespace t = ks::repository::selection_table;
    // Unlike TLMDBInsertAllDefinitionFiles this leaves the selection empty. It does not touch
    // TLM_FILES, so the records stay available to be selected again.
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, t::kDeleteAll, t::kNoRecord); }, ks::dbc::ReportTo(q));
}

}  // extern "C"
