// One source file: parsed with the settings the repository holds, its file
// descriptions stored record by record, then its keys.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "generator/schema/copybook/diagnostics.h"
#include "generator/schema/copybook/source_file.h"
#include "generator/schema/import/import.h"
#include "generator/schema/import/import_state.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/ownqueue.h"

namespace ks::schema {

namespace {

// Lets std::unique_ptr end the parser through CblDestroyParser, so the early returns of
// ImportOneFile need no cleanup of their own.
struct ParserCloser {
    void operator()(CBLPARSER* parser) const { CblDestroyParser(parser); }
};

// The comparison is exact and case-sensitive. A missing attribute arrives as an empty string and,
// like an unknown value or "free" in lower case, gives the 80-column fixed format.
int32_t SourceFormatCode(const std::string& format) {
    if (format == "FIXED 74") {
        return CBL_FORMAT_FIXED74;
    }
    return format == "FREE" ? CBL_FORMAT_FREE : CBL_FORMAT_FIXED80;
}

// Row handler for TLMDBSelectColumnTypes: `overrides` must point to a TypeOverrides, since the
// cast is unchecked. ImportRecord passes the one inside its RecordImport, so the overrides are in
// place before the fields are imported.
int AddOverride(void* row, void* overrides) {
    const auto* type = static_cast<const TLMDB_COLUMN_TYPE_S*>(row);
    static_cast<TypeOverrides*>(overrides)->Set(type->NATIVE_TYPE, type->SQL_TYPE);
    return 1;
}

// The settings of every record description of one source.
struct DescriptionSettings {
    std::string path;
    std::string schema_usage;
    std::string prefix_usage;
    std::string suffixes;
    bool use_table_name = false;
};

// The file record of the record description, inserted or updated and
// stored as its preference.
TLMDB_FILE_S StoreFileRecord(DBCHANDLE q, PDBSCONNECTION_S repository, const CBLNODE* fd,
                             const std::string& record_name, const DescriptionSettings& settings) {
    TLMDB_FILE_S file{};
    PutText(q, file.FILE_DESCRIPTOR, fd->file_name, "file descriptor");
    PutText(q, file.RECORD, record_name, "record name");
    // The lookup fills this copy, so `file` keeps its two key texts and otherwise empty fields;
    // only the found-or-not answer is used.
    TLMDB_FILE_S stored = file;
    const bool exists =
        Found(q, [&](DBCHANDLE own) { return TLMDBSelectFile(own, repository, &stored); });
    const std::string table_name = TableNameOf(record_name, settings.suffixes);
    PutText(q, file.TABLE_NAME, table_name, "table name");
    PutText(q, file.SOURCE_FILE, settings.path, "source file");
    PutText(q, file.SCHEMA_USAGE, settings.schema_usage, "schema usage");
    PutText(q, file.PREFIX_TABLE_NAME, settings.prefix_usage, "table name prefix usage");
    // The values put above act as defaults here: the preferences are read into the same record, so
    // they have to come after those PutText calls and before the insert or update.
    Found(q, [&](DBCHANDLE own) { return TLMDBGetFilePreferences(own, repository, &file); });
    // Reading the preferences may have replaced the table name. Unless UseTableName is "YES", the
    // name derived from the record name is put back.
    if (!settings.use_table_name) {
        PutText(q, file.TABLE_NAME, table_name, "table name");
    }
    if (exists) {
        TLMDBUpdateFile(q, repository, &file);
    } else {
        TLMDBInsertFile(q, repository, &file);
    }
    // Writes the final values back as the preferences, so the next import of this file and record
    // starts from them.
    TLMDBSetFilePreferences(q, repository, &file);
    return file;
}

// Imports one level-01 record: the file record first, then everything that hangs on its key.
// `number` is the position among the level-01 records of the description, named ones included, so
// an unnamed third record becomes "RECORD-3".
void ImportRecord(DBCHANDLE q, PDBSCONNECTION_S repository, const SourceNodes& nodes,
                  const CBLNODE* fd, const CBLNODE* record, int number,
                  const DescriptionSettings& settings, IMPORTPROC callback, void* user) {
    const std::string record_name =
        record->name.empty() ? "RECORD-" + std::to_string(number) : record->name;
    // A new state for each record starts the field, filler and redefinition counters at zero, so
    // numbering does not run on from the record before.
    RecordImport state(q, repository, nodes);
    // Has to come before the import steps, which copy the descriptor and record names out of
    // `state.file` into the rows they store.
    state.file = StoreFileRecord(q, repository, fd, record_name, settings);
    state.record = record;
    state.use_column_name = Switch(q, repository, "UseColumnName");
    state.use_sql_type = Switch(q, repository, "UseSqlType");
    state.use_generate = Switch(q, repository, "UseGenerate");
    TLMDBSelectColumnTypes(q, repository, AddOverride, &state.overrides);
    // The order matters. Redefinitions look up the sequence numbers of fields already stored, and
    // the RENAMES entries take their numbers from the same running counter as the fields.
    ImportRecordFields(state);
    ImportRenames(state);
    ImportRedefinitions(state);
    if (callback != nullptr) {
        // The callback gets a pointer into the local `state`, so it must copy whatever it wants to
        // keep after it returns.
        callback(&state.file, user);
    }
}

// Reads the settings once for the whole source, then goes through the file descriptions in list
// order. An error in the queue, even one present on entry, ends the loop before the next
// description or record.
void ImportDescriptions(DBCHANDLE q, PDBSCONNECTION_S repository, const SourceNodes& nodes,
                        const std::string& path, IMPORTPROC callback, void* user) {
    DescriptionSettings settings;
    settings.path = path;
    settings.schema_usage = Attribute(q, repository, "SchemaUsage", 128, "NONE");
    settings.prefix_usage = Attribute(q, repository, "TableNamePrefixUsage", 128, "NO");
    settings.use_table_name = Switch(q, repository, "UseTableName");
    settings.suffixes = Attribute(q, repository, "RemoveNameSuffixes", 256);
    for (const CBLNODE* fd : nodes.all) {
        if (HasError(q)) {
            return;
        }
        if (fd->kind != CBL_NODE_FILE_DESCRIPTION) {
            continue;
        }
        // Clears the fields of the file before its records are stored anew. The call names the
        // file but no record, so it belongs outside the record loop; inside it, a second record
        // would remove the fields of the first.
        TLMDBDeleteFields(q, repository, fd->file_name.c_str());
        int number = 0;
        for (const CBLNODE* record : nodes.MembersOf(fd)) {
            if (HasError(q)) {
                return;
            }
            if (record->level == 1) {
                ImportRecord(q, repository, nodes, fd, record, ++number, settings, callback,
                             user);
            }
        }
    }
}

// The parser's messages (its own records, in the order of `entries`, "01000"
// each) moved from `parsed` into `q`. In a source that is refused its
// faults are errors, not notes: the user is told them as what stopped the
// import.
void PassParserMessages(DBCHANDLE q, DBCHANDLE parsed, const std::vector<CblMessage>& entries,
                        bool refused) {
    std::size_t next = 0;
    DBCRETURN code = 0;
    // Five characters of SQLSTATE and the closing NUL.
    std::array<KSTCHAR_T, 6> state{};
    std::int32_t native = 0;
    std::array<KSTCHAR_T, DBC_MAX_MESSAGE_LENGTH + 1> text{};
    while (DBCQueryMsgS(parsed, &code, state.data(), &native, text.data(),
                        static_cast<DBCLEN>(text.size()), nullptr) == DBC_SUCCESS) {
        // Only "01000" records are paired with `entries`. A record with another state passes
        // through without advancing `next`, which keeps the pairing in step, and the size check
        // keeps the index in range.
        const bool parser_record =
            std::string_view(state.data()) == "01000" && next < entries.size();
        // With a note and then a fault in a refused source, the first record keeps its state and
        // code, while the second becomes an HY000 error with the same native code and text.
        if (parser_record && refused && !entries[next].note) {
            DBCRegisterMsgNoPrefixS(q, "HY000", native, DBC_ERROR, text.data());
        } else {
            DBCRegisterMsgNoPrefixS(q, state.data(), native, code, text.data());
        }
        next += parser_record ? 1 : 0;
    }
}

// Each return gives the message code of `q`, so the caller learns of failures through the queue.
// The deletes and inserts begin in ImportDescriptions, after the check for faults, so a refused
// source leaves the stored descriptions as they were.
DBCRETURN ImportOneFile(DBCHANDLE q, PDBSCONNECTION_S repository, const char* path,
                        IMPORTPROC callback, void* user) {
    if (path == nullptr) {
        return DBCGetMsgCodeS(q);
    }
    ks::cobol::StreamPtr stream = ks::cobol::OpenSourceFile(path);
    if (!stream) {
        return DBCGetMsgCodeS(q);
    }
    // The parser reads from the stream it is given here. It is declared after the stream and is
    // therefore destroyed before it.
    std::unique_ptr<CBLPARSER, ParserCloser> parser(CblCreateParser(stream.get(), path));
    if (!parser) {
        return DBCGetMsgCodeS(q);
    }
    // The options have to be set before CblParse, which does the reading.
    CblSetParserOption(parser.get(), CBL_OPTION_FORMAT,
                       SourceFormatCode(Attribute(q, repository, "SourceFormat", 1024)));
    const std::string paths = Attribute(q, repository, "CopybookPaths", 1024);
    if (!paths.empty()) {
        CblSetParserOption(parser.get(), CBL_OPTION_COPYBOOK_PATHS, paths.c_str());
    }
    const std::string extensions = Attribute(q, repository, "CopybookExtensions", 1024);
    if (!extensions.empty()) {
        CblSetParserOption(parser.get(), CBL_OPTION_COPYBOOK_EXTENSIONS, extensions.c_str());
    }
    // What the parser could not read (a malformed entry, a copybook not
    // found) is told to the caller with its file and line. Such a source is
    // not imported: its records would be stored with fields missing or at
    // the wrong offsets.
    std::vector<CblMessage> faults;
    {
        ks::dbc::OwnQueue parsed;
        // The parser reports into a queue of its own, so its messages can be held back until it is
        // known whether the source is refused. That decides whether a fault is passed on as an
        // error.
        CblSetParserMsgQueue(parser.get(), parsed);
        CblParse(parser.get());
        // Detaches the queue before the block ends, since the parser lives longer than `parsed`
        // and would otherwise keep its handle.
        CblSetParserMsgQueue(parser.get(), nullptr);
        const std::vector<CblMessage>& entries = CblGetParserMessages(parser.get());
        for (const CblMessage& entry : entries) {
            if (!entry.note) {
                faults.push_back(entry);
            }
        }
        PassParserMessages(q, parsed, entries, !faults.empty());
    }
    if (!faults.empty()) {
        // The summary names the first fault and counts the rest: with three faults it ends in
        // "(and 2 more)".
        std::string reason =
            std::string(path) + " is not imported: " + ks::cobol::MessageLine(faults.front());
        if (faults.size() > 1) {
            reason += " (and " + std::to_string(faults.size() - 1) + " more)";
        }
        DBCRegisterMsgS(q, "HY000", 0, DBC_ERROR, reason.c_str());
        return DBCGetMsgCodeS(q);
    }
    // The nodes are pointers obtained from the parser, so `parser` has to stay alive until the
    // keys are stored.
    const SourceNodes nodes(parser.get());
    ImportDescriptions(q, repository, nodes, path, callback, user);
    ImportKeys(q, repository, nodes);
    return DBCGetMsgCodeS(q);
}

}  // namespace

}  // namespace ks::schema

// Runs ImportOneFile under GuardEntry with DBC_ERROR and a reporter on the caller's queue.
// WalkPath also enters here, once for each regular file it meets.
DBCRETURN ImportSourceFile(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection, const char* Path,
                           IMPORTPROC Callback, void* UserData) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] { return ks::schema::ImportOneFile(hMsgQueue, Connection, Path, Callback, UserData); },
        ks::dbc::ReportTo(hMsgQueue));
}
