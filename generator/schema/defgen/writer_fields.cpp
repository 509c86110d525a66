// A table's record-definition file: the record's length in [File], then
// one line per column of the table in [Fields], in column order, placing
// it in the COBOL record. The lines come from the fields the builder mapped
// the columns to, and every column must have one; a name the file handler
// could not read back is refused.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "generator/repository/lookup.h"
#include "generator/schema/defgen/builder/steps.h"
#include "generator/schema/defgen/builder/table_fields.h"
#include "generator/schema/defgen/defgen.h"
#include "generator/schema/defgen/script_text.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"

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
std::string FieldLine(DBCHANDLE queue, const std::string& name, const TLMDB_FIELD_S& field) {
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

// The fields of the table's file records by record name and sequence, the
// first file description of a record name winning, and the record's length:
// its longest level-01 item, so that fields that are no columns (a FILLER
// at the end) do not make the file handler take it shorter.
struct RecordFields {
    std::map<std::pair<std::string, std::int32_t>, TLMDB_FIELD_S> fields;
    std::int32_t length = 0;
};

RecordFields ReadRecordFields(DBCHANDLE queue, PDBSCONNECTION_S repository,
                              const std::vector<TLMDB_FILE_S>& files) {
    RecordFields out;
    for (const TLMDB_FILE_S& file : files) {
        std::vector<TLMDB_FIELD_S> fields;
        TLMDBSelectFields(queue, repository, &file, CollectRow<TLMDB_FIELD_S>, &fields);
        DBCResetMsgCodeS(queue, DBC_NO_DATA);
        for (const TLMDB_FIELD_S& field : fields) {
            out.fields.emplace(std::pair{std::string(field.RECORD), field.SEQUENCE}, field);
            if (field.LEVEL == 1) {
                out.length = std::max(out.length, field.SIZE);
            }
        }
    }
    return out;
}

// The field each column of the table came from, by column number, as the
// builder mapped them; none without the table's interface mapping.
std::map<std::int32_t, TLMDB_COLUMN_FIELD_MAPPING_S> ColumnFields(DBCHANDLE queue,
                                                                  PDBSCONNECTION_S repository,
                                                                  const TLMDB_FILE_S& file,
                                                                  const TLMDB_TABLE_S& table) {
    using ks::repository::Field;
    constexpr Field kMapping[] = {
        ks::repository::KeyText(offsetof(TLMDB_COLUMN_FIELD_MAPPING_S, INTERFACE_NAME), 256),
        ks::repository::Integer(offsetof(TLMDB_COLUMN_FIELD_MAPPING_S, SEQUENCE))};
    constexpr Field kColumns[] = {
        ks::repository::Integer(offsetof(TLMDB_COLUMN_FIELD_MAPPING_S, COLUMN_NUMBER)),
        ks::repository::KeyText(offsetof(TLMDB_COLUMN_FIELD_MAPPING_S, RECORD), 50),
        ks::repository::Integer(offsetof(TLMDB_COLUMN_FIELD_MAPPING_S, FIELD_NUMBER))};
    TLMDB_FILE_S stored = file;
    std::memcpy(stored.SCHEMA_NAME, table.SCHEMA_NAME, sizeof stored.SCHEMA_NAME);
    std::memcpy(stored.TABLE_NAME, table.TABLE_NAME, sizeof stored.TABLE_NAME);
    bool found = false;
    const TLMDB_INTERFACE_TABLE_MAPPING_S mapping = MappingOf(queue, repository, stored, &found);
    TLMDB_COLUMN_FIELD_MAPPING_S key{};
    std::memcpy(key.INTERFACE_NAME, mapping.INTERFACE_NAME, sizeof key.INTERFACE_NAME);
    key.SEQUENCE = mapping.SEQUENCE;
    std::vector<TLMDB_COLUMN_FIELD_MAPPING_S> rows;
    if (found) {
        ks::repository::SelectRows(
            queue, repository,
            R"(SELECT "COLUMN_NUMBER", "RECORD", "FIELD_NUMBER" FROM "TLM_COLUMN_FIELD_MAPPING" )"
            R"(WHERE "INTERFACE_NAME" = ? AND "SEQUENCE" = ?)",
            &key, kMapping, kMapping, kColumns, sizeof key,
            CollectRow<TLMDB_COLUMN_FIELD_MAPPING_S>, &rows);
    }
    std::map<std::int32_t, TLMDB_COLUMN_FIELD_MAPPING_S> by_column;
    for (const TLMDB_COLUMN_FIELD_MAPPING_S& row : rows) {
        by_column.emplace(row.COLUMN_NUMBER, row);
    }
    return by_column;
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
    const std::vector<TLMDB_FILE_S> files =
        TableFiles(queue, repository, schema != nullptr ? schema : "", table);
    const RecordFields fields = ReadRecordFields(queue, repository, files);
    const auto mapped = files.empty() ? std::map<std::int32_t, TLMDB_COLUMN_FIELD_MAPPING_S>()
                                      : ColumnFields(queue, repository, files.front(), record);
    std::string text = "\n\n[File]\nMaxRecLen=" + std::to_string(fields.length) + "\n\n[Fields]";
    bool ok = DBCGetMsgCodeS(queue) >= 0;
    for (const TLMDB_COLUMN_S& column : columns) {
        const auto mapping = mapped.find(column.SEQUENCE);
        const auto field =
            mapping == mapped.end()
                ? fields.fields.end()
                : fields.fields.find({mapping->second.RECORD, mapping->second.FIELD_NUMBER});
        if (field == fields.fields.end()) {
            Fail(queue, std::string("the column ") + column.COLUMN_NAME + " of the table " +
                            record.TABLE_NAME + " has no field in its file description");
            ok = false;
            continue;
        }
        const std::string line = FieldLine(queue, column.COLUMN_NAME, field->second);
        ok = ok && !line.empty();
        text += "\n" + line;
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
