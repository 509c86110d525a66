// Handles kept open between the executions of a statement.
#include "lib/sql/kepttable.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "lib/base/filestamp.h"
#include "lib/base/list.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/sql/compiler/query/queryplan.h"

namespace ks::sql {
namespace {

// A file changed this recently may change again within the same tick of
// its modification time, unseen by the comparison: its handle is not kept.
// The status-change time is compared too: a file replaced under the same
// name has a new one.
constexpr std::int64_t kSettledNanoseconds = 2'000'000'000;

// Windows refuses to delete an open file: a kept handle would stop DROP
// TABLE of another statement.
#ifdef _WIN32
constexpr bool kKeepsHandles = false;
#else
constexpr bool kKeepsHandles = true;
#endif

constexpr int kMicroFocusFileType = 1;
constexpr int kTemporaryFileType = 11;

// The handle of a table between two executions, or lent to the execution
// that runs (`handle` null). A read handle keeps the status its file had
// when it was last found unchanged; a write handle the session whose
// transaction it belongs to.
struct KeptTable {
    DBCHANDLE handle = nullptr;
    DBCHANDLE lent = nullptr;
    ks::os::FileStamp status;
    std::string attributes;
    const SQL_SESSION_CONTEXT_S* session = nullptr;  // null for a read handle
};

// Kept records are changed under this lock: a kept write handle may be
// closed by an execution of another session's statement.
std::mutex kept_mutex;
// The tables whose record holds a write handle.
std::vector<SQL_BASE_TABLE_S*> writers;

bool FileStatus(const SQL_BASE_TABLE_S& table, ks::os::FileStamp* status) {
    return table.table != nullptr && table.table->filename != nullptr &&
           ks::os::StampFile(table.table->filename, *status);
}

bool SameFile(const ks::os::FileStamp& one, const ks::os::FileStamp& other) {
    return one.file != 0 && one.device == other.device && one.file == other.file;
}

bool SameName(const SQL_BASE_TABLE_S& one, const SQL_BASE_TABLE_S& other) {
    return one.table != nullptr && other.table != nullptr && one.table->filename != nullptr &&
           other.table->filename != nullptr &&
           std::strcmp(one.table->filename, other.table->filename) == 0;
}

template <typename Visit>
void ForEachTable(KSLIST list, Visit visit) {
    const int count = list != nullptr ? ks_lscount(list) : 0;
    for (int i = 1; i <= count; ++i) {
        visit(*static_cast<SQL_BASE_TABLE_S*>(ks_lssetpos(list, KS_LS_NUMBER, &i)));
    }
}

bool Temporary(const SQLSTATEMENT_S& statement, const SQL_BASE_TABLE_S& table) {
    if (table.table == nullptr || table.table->filetype == kTemporaryFileType) {
        return true;
    }
    bool temporary = false;
    ForEachTable(statement.temptablelist,
                 [&](const SQL_BASE_TABLE_S& other) { temporary |= &other == &table; });
    return temporary;
}

bool Reads(const SQL_BASE_TABLE_S& table) {
    return table.mode != nullptr && std::strcmp(table.mode, "Select") == 0;
}

// A table written with autocommit off on a Micro Focus file, which no other
// table of the statement reads or writes: a second handle of the file
// would not see what this one keeps unwritten.
bool KeepsWrites(const SQLSTATEMENT_S& statement, const SQL_BASE_TABLE_S& table) {
    if (Reads(table) || table.mode == nullptr || statement.autocommit == nullptr ||
        std::strcmp(statement.autocommit, "Off") != 0 ||
        table.table->filetype != kMicroFocusFileType) {
        return false;
    }
    bool shared = false;
    ForEachTable(statement.tablelist, [&](const SQL_BASE_TABLE_S& other) {
        shared |= &other != &table && SameName(other, table);
    });
    return !shared;
}

void Unlist(const SQL_BASE_TABLE_S& table) {
    writers.erase(std::remove(writers.begin(), writers.end(), &table), writers.end());
}

// Closes the handle kept in `table`'s record; the record stays for the
// handle lent, if any. Called under the lock.
void CloseKeptHandle(DBCHANDLE queue, SQL_BASE_TABLE_S& table) {
    auto* kept = static_cast<KeptTable*>(table.kept);
    if (kept != nullptr && kept->handle != nullptr) {
        DSCloseTableS(queue, kept->handle);
        kept->handle = nullptr;
    }
}

// True when `handle` is the one lent from `kept`, which keeps it again; a
// read handle's file was unchanged when it was lent, and a change since
// shows next time. Called under the lock.
bool TakeBack(KeptTable* kept, DBCHANDLE handle) {
    if (kept == nullptr || kept->handle != nullptr || handle == nullptr || kept->lent != handle) {
        return false;
    }
    kept->handle = handle;
    kept->lent = nullptr;
    return true;
}

}  // namespace

DBCHANDLE TakeKeptTable(DBCHANDLE queue, SQL_BASE_TABLE_S& table, std::string_view attributes) {
    std::lock_guard lock(kept_mutex);
    auto* kept = static_cast<KeptTable*>(table.kept);
    if (kept == nullptr || kept->handle == nullptr) {
        return nullptr;
    }
    // A write handle's file changes under it; it is this session's alone.
    ks::os::FileStamp now{};
    const bool unchanged =
        kept->session != nullptr || (FileStatus(table, &now) && now == kept->status);
    if (!unchanged || kept->attributes != attributes) {
        CloseKeptHandle(queue, table);
        return nullptr;
    }
    kept->lent = kept->handle;
    kept->handle = nullptr;
    return kept->lent;
}

bool ReturnLentTable(SQL_BASE_TABLE_S& table, DBCHANDLE handle) {
    std::lock_guard lock(kept_mutex);
    return TakeBack(static_cast<KeptTable*>(table.kept), handle);
}

bool KeepTable(const SQL_SESSION_CONTEXT_S& session, const SQLSTATEMENT_S& statement,
               SQL_BASE_TABLE_S& table, DBCHANDLE handle, std::string_view attributes) {
    std::lock_guard lock(kept_mutex);
    auto* kept = static_cast<KeptTable*>(table.kept);
    if (TakeBack(kept, handle)) {
        return true;
    }
    if (kept != nullptr && kept->handle != nullptr) {
        return false;
    }
    if (!kKeepsHandles || handle == nullptr || table.mode == nullptr ||
        Temporary(statement, table)) {
        return false;
    }
    const bool writes = KeepsWrites(statement, table);
    ks::os::FileStamp status{};
    const std::int64_t settled = ks::os::NowNanoseconds() - kSettledNanoseconds;
    if ((!Reads(table) && !writes) || !FileStatus(table, &status) ||
        (!writes && status.mtime > settled)) {
        return false;
    }
    if (kept == nullptr) {
        kept = new (std::nothrow) KeptTable{};
        if (kept == nullptr) {
            return false;
        }
        table.kept = kept;
    }
    *kept =
        KeptTable{handle, nullptr, status, std::string(attributes), writes ? &session : nullptr};
    Unlist(table);
    if (writes) {
        writers.push_back(&table);
    }
    return true;
}

void CloseKeptTable(DBCHANDLE queue, SQL_BASE_TABLE_S& table) {
    std::lock_guard lock(kept_mutex);
    CloseKeptHandle(queue, table);
    Unlist(table);
    delete static_cast<KeptTable*>(table.kept);
    table.kept = nullptr;
}

void EndKeptWritesOn(DBCHANDLE queue, const SQL_BASE_TABLE_S& table) {
    std::lock_guard lock(kept_mutex);
    if (std::all_of(writers.begin(), writers.end(),
                    [&](const SQL_BASE_TABLE_S* writer) { return writer == &table; })) {
        return;
    }
    ks::os::FileStamp status{};
    const bool found = FileStatus(table, &status);
    for (SQL_BASE_TABLE_S* writer : writers) {
        const auto* kept = static_cast<const KeptTable*>(writer->kept);
        if (writer != &table &&
            (SameName(*writer, table) || (found && SameFile(status, kept->status)))) {
            CloseKeptHandle(queue, *writer);
        }
    }
}

void EndKeptWrites(DBCHANDLE queue, const SQL_SESSION_CONTEXT_S* session) {
    std::lock_guard lock(kept_mutex);
    for (SQL_BASE_TABLE_S* writer : writers) {
        const auto* kept = static_cast<const KeptTable*>(writer->kept);
        if (session == nullptr || kept->session == session) {
            CloseKeptHandle(queue, *writer);
        }
    }
}

}  // namespace ks::sql
