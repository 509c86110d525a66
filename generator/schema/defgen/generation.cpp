// The generation run: definitions, CREATE and DROP scripts, record-definition files, through a sink.
#include "generator/schema/defgen/generation.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "generator/repository/lookup.h"
#include "generator/schema/defgen/builder/table_fields.h"
#include "generator/schema/defgen/defgen.h"
#include "generator/schema/defgen/script_text.h"
#include "lib/base/platform/process/localdate.h"
#include "lib/base/platform/threads/oswrap.h"
#include "lib/base/containers/stream.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/remote/filestream.h"
#include "lib/wire/dbcjoin.h"

namespace ks::defgen {

namespace {

// Turns the selected tables of a repository into SQL scripts and record-definition files.
// GenerateSelectedTables reads the settings, builds every definition it can, and only then writes
// the CREATE scripts, the DROP scripts and the record definitions for the tables that were built.
// One Run object carries the queue, the connection, the sink and the overwrite and cancel flags
// through these phases. Failures are registered in the queue, and its message code both stops the
// run early and decides the final status.
constexpr std::size_t kMaxPath = 1024;
constexpr char kVersion[] = "3.00.0059";

using ks::repository::CollectRow;

// What the run keeps between its phases.
struct Run {
    Run(DBCHANDLE q, PDBSCONNECTION_S r, GenerationSink& s) : queue(q), repository(r), sink(s) {}

    DBCHANDLE queue;
    PDBSCONNECTION_S repository;
    GenerationSink& sink;
    // Set by a yes-to-all answer and kept for the rest of the run, so it also covers the files of
    // later phases.
    bool overwrite_all = false;
    bool cancelled = false;
    GenerationResult result;

    // Cancellation is sticky: once seen, the sink is not asked again. An error code in the queue
    // stops the run just the same, so a refused file name or a failed open ends it at the next
    // check, while a file the user kept registers nothing and lets it go on.
    bool Stopped() {
        cancelled = cancelled || sink.Cancelled();
        return cancelled || DBCGetMsgCodeS(queue) < 0;
    }
};

std::string Setting(Run& run, const char* name, const std::string& fallback = {}) {
    // A missing attribute and an empty one look the same here, so both take the fallback.
    const std::string value = AttributeText(run.queue, run.repository, name);
    return value.empty() ? fallback : value;
}

std::string Header() {
    const ks::os::LocalTime now = ks::os::Now();
    char stamp[64] = {};
    std::snprintf(stamp, sizeof stamp, "%04d/%02u/%02u  %02u:%02u:%02u", now.date.year,
                  unsigned{now.date.month}, unsigned{now.date.day}, unsigned{now.hour},
                  unsigned{now.minute}, unsigned{now.second});
    return std::string("-- KESTRUM Brackenfold, Version ") + kVersion + "\n-- Generated  " + stamp +
           "\n\n";
}

// The path of `name` in the output directory; empty (with the reason in
// the queue) when the name is no plain file name or the path too long.
std::string OutputPath(Run& run, const std::string& directory, const std::string& name) {
    // The whole name is checked, with prefix and extension, because parts of it come from the
    // repository. The directory is taken as it is set.
    if (!IsSafeFileName(name)) {
        const std::string reason = "\"" + name + "\" is not written: it is no plain file name";
        DBCRegisterMsgS(run.queue, "HY000", 0, DBC_ERROR, reason.c_str());
        return {};
    }
    // Without a directory the bare name is used, which makes the file relative to the current
    // directory of the process.
    if (directory.empty()) {
        return name;
    }
    char path[kMaxPath] = {};
    // Anything but plain success counts as failure, so that a shortened path is never opened.
    if (DBCJoinPathS(run.queue, directory.c_str(), DBC_NTS, name.c_str(), DBC_NTS, path,
                     kMaxPath) != DBC_SUCCESS) {
        const std::string reason =
            "the path of \"" + name + "\" in \"" + directory + "\" is too long";
        DBCRegisterMsgS(run.queue, "HY000", 0, DBC_ERROR, reason.c_str());
        return {};
    }
    return path;
}

bool Exists(const std::string& path) {
    // Whatever stat finds counts as existing, a directory too; a failing stat, for whatever
    // reason, counts as no file, and the open then decides.
    KSSTAT status{};
    return ks_stat_s(path.c_str(), &status) == 0;
}

// The stream of a new output file, or null: the user kept the existing
// file (told in the result), cancelled, or it could not be opened (an
// error in the queue).
KSHANDLE OpenOutputFile(Run& run, const std::string& path, bool header) {
    if (path.empty()) {
        return nullptr;
    }
    // The question comes before the open, because opening with "w" already empties the file.
    if (!run.overwrite_all && Exists(path)) {
        switch (run.sink.AskOverwrite(path)) {
            case OverwriteAnswer::kYes:
                break;
            case OverwriteAnswer::kYesToAll:
                run.overwrite_all = true;
                break;
            case OverwriteAnswer::kNo:
                // A kept file is no error: it is only listed in the result, and the queue stays
                // untouched.
                run.result.not_overwritten.push_back(path);
                return nullptr;
            case OverwriteAnswer::kCancel:
                // The flag is set here as well, so that the run stops even if the sink's own
                // Cancelled does not turn true after this answer.
                run.cancelled = true;
                return nullptr;
        }
    }
    KSHANDLE stream = ks_stfile_s(nullptr, path.c_str(), "w");
    if (stream == nullptr) {
        const std::string reason = "\"" + path + "\", " + std::strerror(errno);
        DBCRegisterMsgS(run.queue, "HY000", 0, DBC_ERROR, "Unable to open file ", reason.c_str());
        return nullptr;
    }
    // The header consists of SQL comment lines, so only the scripts ask for it; the
    // record-definition files are opened without one.
    if (header) {
        WriteText(run.queue, stream, Header());
    }
    return stream;
}

// Sets the caller's handle to null even when closing fails. A second call therefore does nothing,
// which ScriptPhase relies on when it closes per table and once more at its end.
void Close(Run& run, KSHANDLE& stream) {
    if (stream != nullptr && ks_stclose_s(stream) < 0) {
        DBCRegisterMsgS(run.queue, "HY000", 0, DBC_ERROR, "an output file could not be closed");
    }
    stream = nullptr;
}

// The first part of a table's file names: the name the table is generated
// under, after the table-name prefix where its file record asks for it.
std::string GeneratedName(Run& run, const TLMDB_TABLE_S& table) {
    // The writers' TableRecord gets its table name from the same lookup, so the file name follows
    // the name the table has in the repository.
    return StoredTableName(run.queue, run.repository, table.SCHEMA_NAME, table.TABLE_NAME);
}

using Writer = DBCRETURN (*)(DBCHANDLE, PDBSCONNECTION_S, KSHANDLE, const KSCHAR_T*,
                             const KSCHAR_T*);

// One script phase: one file for every table, or one per table named by
// the file-name prefix and the table's generated name. A file the user keeps skips only its table.
void ScriptPhase(Run& run, const std::vector<TLMDB_TABLE_S>& tables, Writer writer,
                 const std::string& directory, bool one_file, const std::string& file_name,
                 const std::string& prefix) {
    KSHANDLE stream = nullptr;
    std::string path;
    if (one_file) {
        path = OutputPath(run, directory, file_name);
        stream = OpenOutputFile(run, path, true);
        // With a single file there is nowhere else to write, so the phase ends here. If the user
        // merely kept the file, the later phases still run.
        if (stream == nullptr) {
            return;
        }
    }
    for (const TLMDB_TABLE_S& table : tables) {
        if (run.Stopped()) {
            // Leaves the loop instead of returning, so that the shared file is still closed below.
            break;
        }
        if (!one_file) {
            // The prefix "C_" and the generated name "ORDERS" give "C_ORDERS.sql".
            path = OutputPath(run, directory, prefix + GeneratedName(run, table) + ".sql");
            stream = OpenOutputFile(run, path, true);
            if (stream == nullptr) {
                continue;
            }
        }
        run.sink.Progress(path, table.TABLE_NAME);
        // The return code is not needed: an error of the writer is in the queue, where Stopped
        // finds it before the next table.
        writer(run.queue, run.repository, stream, table.SCHEMA_NAME, table.TABLE_NAME);
        if (!one_file) {
            Close(run, stream);
        }
    }
    DBCResetMsgCodeS(run.queue, DBC_NO_DATA);
    Close(run, stream);
}

void RecordDefinitionPhase(Run& run, const std::vector<TLMDB_TABLE_S>& tables,
                           const std::string& directory) {
    for (const TLMDB_TABLE_S& table : tables) {
        if (run.Stopped()) {
            break;
        }
        // A refused name gives an empty path, which OpenOutputFile turns into a null stream, so
        // one test covers both cases.
        const std::string path = OutputPath(run, directory, GeneratedName(run, table) + ".rdf");
        KSHANDLE stream = OpenOutputFile(run, path, false);
        if (stream == nullptr) {
            continue;
        }
        run.sink.Progress(path, table.TABLE_NAME);
        DefGenWriteRecordDefinition(run.queue, run.repository, stream, table.SCHEMA_NAME,
                                    table.TABLE_NAME);
        Close(run, stream);
        DBCResetMsgCodeS(run.queue, DBC_NO_DATA);
    }
}

std::string StatusOf(const Run& run) {
    // The order sets the precedence: a cancelled run says so even if it also had errors, and
    // errors hide the count of kept files, which stay listed in the result. The code must be
    // stored in the result before this is called.
    if (run.cancelled) {
        return "Operation cancelled";
    }
    if (run.result.code < 0) {
        return "Finished with errors";
    }
    if (!run.result.not_overwritten.empty()) {
        return "Successfully finished, " + std::to_string(run.result.not_overwritten.size()) +
               " existing file(s) kept";
    }
    return "Successfully finished";
}

}  // namespace

bool IsSafeFileName(std::string_view name) {
    // Two dots in a row are refused anywhere, so "A..B" fails as well as "..".
    if (name.empty() || name == "." || name == ".." || name.find("..") != std::string_view::npos) {
        return false;
    }
    for (char c : name) {
        // The cast matters where char is signed: bytes above 0x7f would otherwise be negative and
        // be taken for control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f ||
            std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) {
            return false;
        }
    }
    // Device names of Windows, with or without an extension.
    std::string stem(name.substr(0, name.find('.')));
    for (char& c : stem) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Blanks before the extension do not hide a device name: "nul .sql" has the stem "NUL " and is
    // compared as "NUL".
    while (!stem.empty() && stem.back() == ' ') {
        stem.pop_back();
    }
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (stem == device) {
            return false;
        }
    }
    // "COM1.sql" has the stem "COM1" and is refused, while "COM10" has five characters and passes.
    const bool numbered = stem.size() == 4 &&
                          (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' &&
                          stem[3] <= '9';
    // Windows drops a blank or dot at the end of a name, so the file would be created under
    // another name than the one given.
    return !numbered && name.back() != ' ' && name.back() != '.';
}

void HeadlessSink::Progress(std::string_view file, std::string_view table) {
    progress_.push_back(std::string(file) + "|" + std::string(table));
}

OverwriteAnswer HeadlessSink::AskOverwrite(const std::string& path) {
    asked_.push_back(path);
    if (answer_ == OverwriteAnswer::kCancel) {
        // From here on Cancelled answers true, as it would for a user who stopped the run.
        cancelled_ = true;
    }
    return answer_;
}

// The queue should hold no error on entry: Stopped reads its code before the first table, so an
// old error would leave every table unbuilt.
GenerationResult GenerateSelectedTables(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                        GenerationSink& sink) {
    Run run(queue, repository, sink);
    // Only the exact value "TABLE" asks for a file per table; a missing setting or any other value
    // means one file for all.
    const bool one_create = Setting(run, "CreateFile") != "TABLE";
    const bool one_drop = Setting(run, "DropFile") != "TABLE";
    const std::string directory = Setting(run, "OutputDirectory");
    const std::string create_prefix = Setting(run, "CreateFileNamePrefix");
    const std::string drop_prefix = Setting(run, "DropFileNamePrefix");
    const std::string create_name = Setting(run, "CreateFileName", "CreateAll.sql");
    const std::string drop_name = Setting(run, "DropFileName", "DropAll.sql");
    std::vector<TLMDB_TABLE_S> tables;
    TLMDBSelectSelectedTables(queue, repository, CollectRow<TLMDB_TABLE_S>, &tables);
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    // A selected table that no file description stands for is left out, so
    // that the others are still written; the run then ends with errors that
    // name every table left out.
    std::vector<TLMDB_TABLE_S> built;
    std::vector<std::string> left_out;
    for (const TLMDB_TABLE_S& table : tables) {
        if (run.Stopped()) {
            break;
        }
        sink.Progress("Creating Table Definition...", table.TABLE_NAME);
        if (!BuildDescribedTableDefinition(queue, repository, table.SCHEMA_NAME,
                                           table.TABLE_NAME)) {
            const std::string schema = table.SCHEMA_NAME;
            // Only noted for now. An error in the queue would make Stopped true and keep the
            // remaining tables from being built and written.
            left_out.push_back((schema.empty() ? "" : schema + ".") + table.TABLE_NAME);
            continue;
        }
        built.push_back(table);
    }
    // With nothing built no file is opened, so existing scripts are not replaced by ones that hold
    // only a header.
    if (!built.empty()) {
        if (!run.Stopped()) {
            ScriptPhase(run, built, DefGenWriteCreateTable, directory, one_create, create_name,
                        create_prefix);
        }
        if (!run.Stopped()) {
            ScriptPhase(run, built, DefGenWriteDropTable, directory, one_drop, drop_name,
                        drop_prefix);
        }
        if (!run.Stopped()) {
            RecordDefinitionPhase(run, built, directory);
        }
    }
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    for (const std::string& table : left_out) {
        const std::string reason = "no file description stands for the table " + table +
                                   ": it is left out of the scripts and record definitions";
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, reason.c_str());
    }
    // Read after the tables left out are registered, so that they count as errors, and before
    // StatusOf, which tests this code.
    run.result.code = DBCGetMsgCodeS(queue);
    run.result.status = StatusOf(run);
    return run.result;
}

}  // namespace ks::defgen
