// A table's record-definition file: the record's length in [File], then
// one line per column of the table in [Fields], placing it in the COBOL
// record. The lines come from
// the same fields the builder made the columns of, and every column must
// have one; a name the file handler could not read back is refused.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "generator/repository/lookup.h"
#include "generator/schema/defgen/builder/table_fields.h"
#include "generator/schema/defgen/defgen.h"
#include "generator/schema/defgen/script_text.h"
#include "lib/base/entryguard.h"
#include "lib/dbc/entryreport.h"
#include "lib/dbc/msgqueue.h"

namespace ks::defgen {

namespace {

using ks::repository::CollectRow;

constexpr std::size_t kKeyWidth = 25;
// Longest line the record-definition reader takes whole.
constexpr std::size_t kMaxLine = 253;

void Fail(DBCHANDLE queue, const std::string& reason) {
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, reason.c_str());
}

// A name the reader takes back as written, as a key and as a value.
bool IsFieldName(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_' && c != '-' && c != '#' && c != '$' &&
            c != '@') {
            return false;
        }
    }
    return true;
}

// The line of one column; empty (with the reason in the queue) when it
// cannot be written.
std::string FieldLine(DBCHANDLE queue, const TLMDB_FIELD_S& field) {
    const std::string name = field.COLUMN_NAME;
    if (!IsFieldName(name)) {
        Fail(queue, "the column \"" + name + "\" cannot be named in a record-definition file");
        return {};
    }
    if (field.NATIVE_TYPE == 0 || field.SIZE <= 0) {
        Fail(queue, "the column " + name + " has no field type the file handler can convert");
        return {};
    }
    std::string line = name;
    if (line.size() < kKeyWidth) {
        line.append(kKeyWidth - line.size(), ' ');
    }
    line += " = 'Offset=" + std::to_string(field.OFFSET) + ";Length=" + std::to_string(field.SIZE) +
            ";Type=" + std::to_string(field.NATIVE_TYPE) + ";Scale=" + std::to_string(field.SCALE) +
            ";Column=" + name + "'";
    if (line.size() > kMaxLine) {
        Fail(queue, "the line of the column " + name + " is longer than " +
                        std::to_string(kMaxLine) + " characters");
        return {};
    }
    return line;
}

DBCRETURN WriteFields(DBCHANDLE queue, PDBSCONNECTION_S repository, KSHANDLE stream,
                      const char* schema, const char* table) {
    if (stream == nullptr || table == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    const TLMDB_TABLE_S record = TableRecord(queue, repository, schema, table);
    std::vector<TLMDB_COLUMN_S> columns;
    if (TLMDBSelectColumns(queue, repository, &record, CollectRow<TLMDB_COLUMN_S>, &columns) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    if (columns.empty()) {
        NoColumns(queue, record);
        return DBCGetMsgCodeS(queue);
    }
    std::set<std::string> wanted;
    for (const TLMDB_COLUMN_S& column : columns) {
        wanted.insert(column.COLUMN_NAME);
    }
    const TableFields fields = ReadTableFields(queue, repository, record.SCHEMA_NAME, table);
    // The record's own length: fields that are no columns (a FILLER at the
    // end) would otherwise make the file handler take it shorter.
    std::int32_t record_length = 0;
    for (const TableSource& source : fields.sources) {
        for (const TLMDB_FIELD_S& field : source.fields) {
            if (field.LEVEL == 1) {
                record_length = std::max(record_length, field.SIZE);
            }
        }
    }
    std::string text = "\n\n[File]\nMaxRecLen=" + std::to_string(record_length) + "\n\n[Fields]";
    bool ok = DBCGetMsgCodeS(queue) >= 0;
    for (const ColumnField& column : fields.columns) {
        if (wanted.erase(column.field->COLUMN_NAME) == 0) {
            continue;
        }
        const std::string line = FieldLine(queue, *column.field);
        ok = ok && !line.empty();
        text += "\n" + line;
    }
    for (const std::string& name : wanted) {
        Fail(queue, "the column " + name + " of the table " + table +
                        " has no field in its file description");
        ok = false;
    }
    if (ok) {
        WriteText(queue, stream, text + "\n");
    }
    return DBCGetMsgCodeS(queue);
}

}  // namespace

}  // namespace ks::defgen

DBCRETURN DefGenWriteRecordDefinition(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                      KSHANDLE Stream, const KSCHAR_T* SchemaName,
                                      const KSCHAR_T* TableName) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return ks::defgen::WriteFields(hMsgQueue, Connection, Stream, SchemaName, TableName);
        },
        ks::dbc::ReportTo(hMsgQueue));
}
