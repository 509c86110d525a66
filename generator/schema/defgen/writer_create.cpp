// The CREATE TABLE statement of a table with its key constraints, then a
// CREATE INDEX statement per index, in the target's type names and quotes.
// A name that cannot be written safely leaves the whole table out.
#include <optional>
#include <string>
#include <vector>

#include "generator/library/record_text.h"
#include "generator/library/workstore.h"
#include "generator/repository/lookup.h"
#include "generator/schema/defgen/defgen.h"
#include "generator/schema/defgen/script_text.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/odbc/dbmskind.h"

namespace ks::defgen {

namespace {

using ks::repository::CollectRow;

// Column and index rows of one table are read from the repository and turned into SQL text in a
// Statement, which goes to the stream in one piece at the end. Names are added through
// Statement::Name, and a single refusal there keeps the whole text from being written. Constraints
// and IndexStatements each walk the same index rows once and rely on the rows of one index
// standing together under one NUMBER other than 0. The quote and the type names come from a
// WorkConnection, and results are returned as the code of the caller's message queue.
constexpr std::size_t kColumnWidth = 40;

// The statement text being built; false once a name was refused.
class Statement {
  public:
    Statement(DBCHANDLE queue, std::string quote) : queue_(queue), quote_(std::move(quote)) {}

    void Text(std::string_view text) { text_ += text; }
    // The quoted name; empty (and the statement spoilt) when refused.
    std::string Name(std::string_view name, const char* what) {
        std::optional<std::string> quoted = QuotedName(queue_, quote_, name, what);
        if (!quoted) {
            // Nothing sets this back to true, so a later good name cannot hide a refusal. Building
            // goes on regardless, and the callers test ok() once before writing.
            ok_ = false;
            return {};
        }
        text_ += *quoted;
        return *quoted;
    }
    // "schema." when there is a schema, then the table.
    void QualifiedTable(std::string_view schema, std::string_view table) {
        // A schema that is empty or all blanks gives npos and counts as none, so the table name
        // stands alone without a leading dot.
        if (schema.find_first_not_of(' ') != std::string_view::npos) {
            Name(schema, "schema name");
            text_ += ".";
        }
        Name(table, "table name");
    }
    bool ok() const { return ok_; }
    const std::string& text() const { return text_; }

  private:
    DBCHANDLE queue_;
    std::string quote_;
    std::string text_;
    bool ok_ = true;
};

void ColumnLines(Statement& out, DBCHANDLE queue, PDBSCONNECTION_S work,
                 const std::vector<TLMDB_COLUMN_S>& columns) {
    bool first = true;
    for (const TLMDB_COLUMN_S& column : columns) {
        // The separator goes before each column except the first, which leaves no comma after the
        // last one. Constraints therefore starts its own clauses with a comma.
        out.Text(first ? "  " : ",\n  ");
        first = false;
        const std::string name = column.COLUMN_NAME;
        out.Name(name, "column name");
        // The width counts the name without its quotes: "ID" gets 38 blanks, plus the one before
        // the type. A name of 40 or more gets just that one blank; without the test the unsigned
        // subtraction would wrap round.
        if (name.size() < kColumnWidth) {
            out.Text(std::string(kColumnWidth - name.size(), ' '));
        }
        out.Text(" " + SqlTypeText(queue, work, column));
    }
    // A type lookup that ends without a row is no failure here, so DBC_NO_DATA must not become the
    // code the caller returns.
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
}

// Opens a clause when NUMBER changes and closes the one before it. Unique rows (1, A), (1, B), (2,
// C) give PRIMARY KEY (A, B) and then UNIQUE (C), names quoted. A NUMBER of 0 would open no
// clause, because current starts at 0.
void Constraints(Statement& out, const std::vector<TLMDB_INDEX_S>& indexes) {
    std::int32_t current = 0;
    bool open = false;
    for (const TLMDB_INDEX_S& index : indexes) {
        if (index.UNIQUE == 0) {
            continue;
        }
        if (index.NUMBER != current) {
            out.Text(open ? ")" : "");
            // Number 1 is taken as the primary key. If index 1 is not unique, its rows were
            // skipped above and the table gets no PRIMARY KEY clause.
            out.Text(index.NUMBER == 1 ? ",\n  PRIMARY KEY (" : ",\n  UNIQUE (");
            current = index.NUMBER;
            open = false;
        }
        out.Text(open ? ", " : "");
        out.Name(index.COLUMN_NAME, "column name");
        open = true;
    }
    // Closes the last clause; current is still 0 when there was no unique index, and then there is
    // nothing to close.
    out.Text(current != 0 ? ")" : "");
}

// Whether the target refuses an index on the columns of a key constraint,
// which already has its index (Oracle does).
bool RefusesConstraintIndexes(DBCHANDLE queue, PDBSCONNECTION_S work) {
    KSCHAR_T dbms_name[256] = {};
    TLMDBGetAttributeValue(queue, work, ks::library::kTargetDbmsAttribute, dbms_name,
                           sizeof dbms_name);
    return ks::odbc::KindOfDbms(dbms_name) == ks::odbc::DbmsKind::kOracle;
}

// A CREATE INDEX statement per index; the unique ones, written as key
// constraints already, only where the target takes a second index on them.
void IndexStatements(Statement& out, const std::vector<TLMDB_INDEX_S>& indexes,
                     bool constraint_indexes) {
    std::int32_t current = 0;
    for (const TLMDB_INDEX_S& index : indexes) {
        if (index.UNIQUE != 0 && !constraint_indexes) {
            // Skipped before current is touched, so the next index written still closes the
            // statement that is really open.
            continue;
        }
        // The first row of an index supplies its name and table, and later rows add only a column.
        // Rows (2, A) and (2, B) of IX end up as CREATE INDEX IX ON the table (A, B), with the
        // closing bracket written at the next number or after the loop.
        if (index.NUMBER != current) {
            out.Text(current != 0 ? ");" : "");
            out.Text(index.UNIQUE != 0 ? "\n\nCREATE UNIQUE INDEX " : "\n\nCREATE INDEX ");
            out.Name(index.INDEX_NAME, "index name");
            out.Text(" ON ");
            out.QualifiedTable(index.SCHEMA_NAME, index.TABLE_NAME);
            out.Text(" (");
            current = index.NUMBER;
        } else {
            out.Text(", ");
        }
        out.Name(index.COLUMN_NAME, "column name");
    }
    out.Text(current != 0 ? ");" : "");
}

DBCRETURN WriteCreate(DBCHANDLE queue, PDBSCONNECTION_S repository, KSHANDLE stream,
                      const char* schema, const char* table) {
    if (stream == nullptr || table == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    ks::library::WorkConnection work(queue);
    if (work.get() == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    const TLMDB_TABLE_S record = TableRecord(queue, repository, schema, table);
    std::vector<TLMDB_COLUMN_S> columns;
    std::vector<TLMDB_INDEX_S> indexes;
    if (TLMDBSelectColumns(queue, repository, &record, CollectRow<TLMDB_COLUMN_S>, &columns) < 0 ||
        TLMDBSelectIndexes(queue, repository, &record, CollectRow<TLMDB_INDEX_S>, &indexes) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    // A table without indexes is normal, so an end of data from the two reads is dropped here.
    // Missing columns are reported separately below.
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    if (columns.empty()) {
        NoColumns(queue, record);
        return DBCGetMsgCodeS(queue);
    }
    Statement out(queue, QuoteText(queue, work.get()));
    out.Text("\n\nCREATE TABLE ");
    out.QualifiedTable(record.SCHEMA_NAME, record.TABLE_NAME);
    out.Text(" (\n");
    ColumnLines(out, queue, work.get(), columns);
    Constraints(out, indexes);
    // The key constraints belong inside the bracket of CREATE TABLE. The index statements follow
    // it because they need the table to exist.
    out.Text("\n);");
    IndexStatements(out, indexes, !RefusesConstraintIndexes(queue, work.get()));
    out.Text("\n");
    // The stream receives the whole script or nothing, never a statement with a missing name.
    if (out.ok()) {
        WriteText(queue, stream, out.text());
    }
    return DBCGetMsgCodeS(queue);
}

DBCRETURN WriteDrop(DBCHANDLE queue, PDBSCONNECTION_S repository, KSHANDLE stream,
                    const char* schema, const char* table) {
    if (stream == nullptr || table == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    ks::library::WorkConnection work(queue);
    const TLMDB_TABLE_S record = TableRecord(queue, repository, schema, table);
    // A drop needs no type names, so unlike WriteCreate it goes on without a work connection and
    // falls back to the double quote of standard SQL.
    Statement out(queue, work.get() != nullptr ? QuoteText(queue, work.get()) : "\"");
    out.Text("\n\nDROP TABLE ");
    out.QualifiedTable(record.SCHEMA_NAME, record.TABLE_NAME);
    out.Text(";\n");
    if (out.ok()) {
        WriteText(queue, stream, out.text());
    }
    return DBCGetMsgCodeS(queue);
}

}  // namespace

}  // namespace ks::defgen

DBCRETURN DefGenWriteCreateTable(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection, KSHANDLE Stream,
                                 const KSCHAR_T* SchemaName, const KSCHAR_T* TableName) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return ks::defgen::WriteCreate(hMsgQueue, Connection, Stream, SchemaName, TableName);
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN DefGenWriteDropTable(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection, KSHANDLE Stream,
                               const KSCHAR_T* SchemaName, const KSCHAR_T* TableName) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] { return ks::defgen::WriteDrop(hMsgQueue, Connection, Stream, SchemaName, TableName); },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN DefGenSqlTypeText(DBCHANDLE hMsgQueue, const TLMDB_COLUMN_S* Column, KSCHAR_T* Output,
                            DBCLEN cOutputMax) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            ks::library::WorkConnection work(hMsgQueue);
            // The size is tested while still signed, since a negative one would become a huge
            // std::size_t in the cast below. When a test fails, Output is left as it was and the
            // queue's code is returned.
            if (work.get() != nullptr && Column != nullptr && Output != nullptr && cOutputMax > 0) {
                const std::string text = ks::defgen::SqlTypeText(hMsgQueue, work.get(), *Column);
                ks::library::PutText(hMsgQueue, Output, static_cast<std::size_t>(cOutputMax), text,
                                     "type text");
                DBCResetMsgCodeS(hMsgQueue, DBC_NO_DATA);
            }
            return DBCGetMsgCodeS(hMsgQueue);
        },
        ks::dbc::ReportTo(hMsgQueue));
}
