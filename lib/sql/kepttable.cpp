// Handles kept open between the executions of a statement and between the
// statements of a session.
#include "lib/sql/kepttable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lib/base/containers/list.h"
#include "lib/base/platform/files/filestamp.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/recordsread.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/backends/isam_backend.h"
#include "lib/files/tempindex/tempindex.h"
#include "lib/sql/compiler/query/queryplan.h"

namespace ks::sql {
namespace {

// The read handles a session keeps between its statements, at most.
constexpr std::size_t kSessionHandles = 64;

// Windows refuses to delete an open file: a kept handle would stop DROP
// TABLE of another statement.
#ifdef _WIN32
constexpr bool kKeepsHandles = false;
#else
constexpr bool kKeepsHandles = true;
#endif

constexpr int kMicroFocusFileType = 1;
constexpr int kDisamFileType = 8;
constexpr int kTemporaryFileType = 11;

// A table's status: its file's, and for a D-ISAM table also which data
// file lies under its name (whose size and times change with every write).
struct TableStatus {
    ks::os::FileStamp file;
    ks::os::FileStamp data;  // device and number alone
    bool operator==(const TableStatus&) const = default;
};

// The status of a table's file read before its handle was opened.
struct OpenStatus {
    TableStatus status;
    bool found = false;
    bool noted = false;    // read, and no handle has been kept or refused since
    bool crossed = false;  // read twice before a handle was kept: which is whose is unknown
};

// The definition a handle was opened on, when it is not its statement's
// own: shares of it and of the catalog's definition it was copied from
// (null when it is the catalog's), held while the handle is open.
struct OpenedOn {
    PDSTABLE_S definition = nullptr;
    PDSTABLE_S origin = nullptr;
};

// The handle of a table between two executions, or lent to the execution
// that runs (`handle` null). A read handle keeps the status its file had
// before it was opened and the session to which it goes when its statement
// ends; a write handle the session whose transaction it belongs to.
struct KeptTable {
    DBCHANDLE handle = nullptr;
    DBCHANDLE lent = nullptr;
    TableStatus status;
    std::string attributes;
    const SQL_SESSION_CONTEXT_S* session = nullptr;  // null for a read handle
    const SQL_SESSION_CONTEXT_S* owner = nullptr;    // of a read handle
    OpenStatus opening;
    // A handle taken from the session: the definition it was opened on, an
    // equal one another statement copied for its derived columns.
    OpenedOn opened;
};

// A read handle a session keeps between its statements, with shares of
// the table definition it was opened on and of the catalog's definition
// that one was copied from, if it is a copy.
struct IdleHandle {
    DBCHANDLE handle = nullptr;
    OpenedOn opened;
    std::string attributes;
    TableStatus status;
    bool writes = false;  // a write handle of a temporary file
};

// Kept records are changed under this lock: a kept write handle may be
// closed by an execution of another session's statement.
std::mutex kept_mutex;
// The tables whose record holds a write handle, and those holding a read
// handle.
std::vector<SQL_BASE_TABLE_S*> writers;
std::unordered_set<SQL_BASE_TABLE_S*> readers;
// The read handles of each session between its statements, oldest first.
std::unordered_map<const SQL_SESSION_CONTEXT_S*, std::deque<IdleHandle>> sessions;

// A temporary file lives in this process, where its number and count of
// changes tell every change exactly. A name with a variable may name
// another file at its open: such a file has no status.
bool TemporaryFileStatus(const KSTCHAR_T* name, TableStatus* status) {
    constexpr std::uint64_t kProcessDevice = UINT64_MAX;
    std::uint64_t serial = 0;
    std::uint64_t changes = 0;
    if (std::strchr(name, '$') != nullptr || !TEMPStampFileS(name, serial, changes)) {
        return false;
    }
    *status = TableStatus{};
    status->file.size = static_cast<std::int64_t>(changes);
    status->file.device = kProcessDevice;
    status->file.file = serial;
    return true;
}

// A D-ISAM handle reads through the ISAM library, which learns of every
// change any process makes to the records through the file's change board:
// a kept handle sees every write at once, and holds only while its files
// are the ones under the name. Its description file tells: a DROP and
// CREATE, a new index or a copy put in place replace or rewrite it, while
// writes of records leave it alone. The data file's own status changes with
// every write: only which file it is tells, that one renamed into place
// replaced it. A remote file has no status here.
bool IsamFileStatus(const KSTCHAR_T* name, TableStatus* status) {
    if (std::strchr(name, '$') != nullptr) {
        return false;
    }
    // One path for both files, whose names differ in the extension alone.
    std::string path = ks::files::IsamFileName(name);
    const std::size_t stem = path.size();
    path += ".idx";
    ks::os::FileStamp data;
    if (!ks::os::StampFile(path, status->file) ||
        !ks::os::StampFile(path.replace(stem, std::string::npos, ".dat"), data)) {
        return false;
    }
    status->data = ks::os::FileStamp{};
    status->data.device = data.device;
    status->data.file = data.file;
    return true;
}

bool FileStatus(const SQL_BASE_TABLE_S& table, TableStatus* status) {
    if (table.table == nullptr || table.table->filename == nullptr) {
        return false;
    }
    if (table.table->filetype == kTemporaryFileType) {
        return TemporaryFileStatus(table.table->filename, status);
    }
    if (table.table->filetype == kDisamFileType) {
        return IsamFileStatus(table.table->filename, status);
    }
    *status = TableStatus{};
    return ks::os::StampFile(table.table->filename, status->file);
}

// The file's status, marked trusted when its times lie behind the clock.
OpenStatus ReadOpenStatus(const SQL_BASE_TABLE_S& table) {
    OpenStatus open;
    const std::int64_t before = ks::os::NowNanoseconds();
    open.found = FileStatus(table, &open.status) && ks::os::SettledStamp(open.status.file, before);
    open.noted = true;
    return open;
}

bool SameFile(const TableStatus& one, const TableStatus& other) {
    return one.file.file != 0 && one.file.device == other.file.device &&
           one.file.file == other.file.file;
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

// A table the statement makes for itself and deletes after each execution.
bool Temporary(const SQLSTATEMENT_S& statement, const SQL_BASE_TABLE_S& table) {
    if (table.table == nullptr) {
        return true;
    }
    bool temporary = false;
    ForEachTable(statement.temptablelist,
                 [&](const SQL_BASE_TABLE_S& other) { temporary |= &other == &table; });
    return temporary;
}

// Whether any handle of `table` in `statement` may be kept at all: this
// platform keeps handles, the table has a mode and outlives the execution.
bool MayKeepHandle(const SQLSTATEMENT_S& statement, const SQL_BASE_TABLE_S& table) {
    return kKeepsHandles && table.mode != nullptr && !Temporary(statement, table);
}

bool Reads(const SQL_BASE_TABLE_S& table) {
    return table.mode != nullptr && std::strcmp(table.mode, "Select") == 0;
}

// A table written on a temporary file: every handle of the file reads and
// writes the one copy of its records in this process, which no other
// process reaches and no writers' turn guards, so a write handle holds
// nothing unwritten and serves later statements as a read handle does.
bool WritesInProcess(const SQL_BASE_TABLE_S& table) {
    return !Reads(table) && table.mode != nullptr && table.table != nullptr &&
           table.table->filetype == kTemporaryFileType;
}

bool OnDisam(const SQL_BASE_TABLE_S& table) {
    return table.table != nullptr && table.table->filetype == kDisamFileType;
}

// A table written on a D-ISAM file: the ISAM library writes each change to
// the file at once, with autocommit on or off, where every other handle, of
// this process or another, reads it through the file's change counter. The
// statement's record locks are released before its handle is kept, as its
// close would release them.
bool WritesThrough(const SQL_BASE_TABLE_S& table) {
    return !Reads(table) && table.mode != nullptr && OnDisam(table);
}

// A handle its statement's session takes again: a read handle, or a write
// handle of a temporary or a D-ISAM file.
bool KeptBetweenStatements(const SQL_BASE_TABLE_S& table) {
    return Reads(table) || WritesInProcess(table) || WritesThrough(table);
}

// Whether the file's status before the open must be the one found when the
// handle is kept: a file changed or replaced in between may not be the one
// the handle holds. A write handle of a temporary file has just changed its
// file, whose status after its writes is the one a later statement must
// find; a D-ISAM file's status does not change with its records.
bool ChecksOpening(const SQL_BASE_TABLE_S& table) {
    return Reads(table) || OnDisam(table);
}

// Releases the record locks a write handle took; false when that fails.
bool ReleaseLocks(DBCHANDLE handle) {
    DBCHANDLE scratch = DBCCreateMsgQueueS(nullptr);
    const bool released = scratch != nullptr && DSCommitS(scratch, handle) >= 0;
    DBCDestroyMsgQueueS(scratch);
    return released;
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

void Release(DBCHANDLE queue, OpenedOn& opened) {
    DSFreeTableS(queue, opened.definition);
    DSFreeTableS(queue, opened.origin);
    opened = {};
}

// Whether two definitions copied from one catalog definition hold the same
// columns: a handle opened on one reads the other's columns as it does.
bool SameColumns(const DSTABLE_S& one, const DSTABLE_S& other) {
    if (one.columns != other.columns || one.keys != other.keys) {
        return false;
    }
    for (int i = 1; i <= one.columns; ++i) {
        const DSCOLUMN_S* a = DSColumnAt(&one, i);
        const DSCOLUMN_S* b = DSColumnAt(&other, i);
        if (a == nullptr || b == nullptr) {
            return a == b;
        }
        const bool same_name = (a->name == nullptr || b->name == nullptr)
                                   ? a->name == b->name
                                   : std::strcmp(a->name, b->name) == 0;
        if (!same_name || a->sequence != b->sequence || a->offset != b->offset ||
            a->sqltype != b->sqltype || a->length != b->length || a->precision != b->precision ||
            a->scale != b->scale || a->nullable != b->nullable || a->nativetype != b->nativetype ||
            a->subtype != b->subtype || a->indicator != b->indicator ||
            a->indexsort != b->indexsort || a->notranslation != b->notranslation ||
            a->nulldefault != b->nulldefault || a->emptyfornull != b->emptyfornull) {
            return false;
        }
    }
    return true;
}

// Whether a handle opened on `opened` serves `table`: opened on its very
// definition, the catalog's, or on a copy of the same catalog definition
// with the same columns.
bool Serves(const OpenedOn& opened, const SQL_BASE_TABLE_S& table) {
    if (opened.origin == nullptr) {
        return table.origin == nullptr && opened.definition == table.table;
    }
    return opened.origin == table.origin && SameColumns(*opened.definition, *table.table);
}

void Unlist(SQL_BASE_TABLE_S& table) {
    writers.erase(std::remove(writers.begin(), writers.end(), &table), writers.end());
    readers.erase(&table);
}

// Closes the handle kept in `table`'s record; the record stays for the
// handle lent, if any. Called under the lock.
void CloseKeptHandle(DBCHANDLE queue, SQL_BASE_TABLE_S& table) {
    auto* kept = static_cast<KeptTable*>(table.kept);
    if (kept != nullptr && kept->handle != nullptr) {
        DSCloseTableS(queue, kept->handle);
        kept->handle = nullptr;
        Release(queue, kept->opened);
    }
}

void CloseIdle(DBCHANDLE queue, IdleHandle& idle) {
    DSCloseTableS(queue, idle.handle);
    Release(queue, idle.opened);
}

// True when `handle` is the one lent from the record of `table`, which
// keeps it again; a read handle's file was unchanged when it was lent, and
// a change since shows next time, while a write handle of a temporary file
// is kept with the status its writes left. Called under the lock.
bool TakeBack(SQL_BASE_TABLE_S& table, DBCHANDLE handle) {
    auto* kept = static_cast<KeptTable*>(table.kept);
    if (kept == nullptr || kept->handle != nullptr || handle == nullptr || kept->lent != handle) {
        return false;
    }
    // A write handle of a D-ISAM file holds its statement's record locks.
    if (OnDisam(table) && !Reads(table) && !ReleaseLocks(handle)) {
        kept->lent = nullptr;
        return false;
    }
    kept->handle = handle;
    kept->lent = nullptr;
    if (WritesInProcess(table)) {
        FileStatus(table, &kept->status);
    }
    if (kept->session == nullptr) {
        readers.insert(&table);
    }
    return true;
}

// The record of `table`, made when it has none; null without memory.
KeptTable* RecordOf(SQL_BASE_TABLE_S& table) {
    if (table.kept == nullptr) {
        table.kept = new (std::nothrow) KeptTable{};
    }
    return static_cast<KeptTable*>(table.kept);
}

// A handle `session` keeps for the definition of `table` opened with
// `attributes` on the file as it is now, taken out of the session with the
// definition it was opened on (`opened`); those whose file changed are
// closed. Called under the lock.
DBCHANDLE TakeIdle(DBCHANDLE queue, const SQL_SESSION_CONTEXT_S& session,
                   const SQL_BASE_TABLE_S& table, std::string_view attributes, TableStatus& status,
                   OpenedOn& opened) {
    auto found = sessions.find(&session);
    if (found == sessions.end() || table.table == nullptr) {
        return nullptr;
    }
    std::deque<IdleHandle>& idle = found->second;
    bool stamped = false;
    bool present = false;
    DBCHANDLE taken = nullptr;
    for (auto at = idle.end(); at != idle.begin() && taken == nullptr;) {
        --at;
        if (at->attributes != attributes || !Serves(at->opened, table)) {
            continue;
        }
        if (!stamped) {
            present = FileStatus(table, &status);
            stamped = true;
        }
        if (present && at->status == status) {
            taken = at->handle;
            opened = at->opened;
        } else {
            CloseIdle(queue, *at);
        }
        at = idle.erase(at);
    }
    return taken;
}

// Gives the read handle of `table`'s record to the session that kept it,
// when that session lives and the definition is the catalog's shared one
// or a copy of it (which later statements get again, or copy as this one
// did). Called under the lock.
bool Park(DBCHANDLE queue, SQL_BASE_TABLE_S& table) {
    auto* kept = static_cast<KeptTable*>(table.kept);
    if (kept == nullptr || kept->handle == nullptr || kept->session != nullptr ||
        kept->owner == nullptr) {
        return false;
    }
    OpenedOn opened = kept->opened;
    if (opened.definition == nullptr) {
        if (table.origin != nullptr ? !DSTableSharedS(table.origin)
                                    : !DSTableSharedS(table.table)) {
            return false;
        }
        opened = {DSShareTableS(table.table), DSShareTableS(table.origin)};
    }
    auto found = sessions.find(kept->owner);
    if (found == sessions.end()) {
        if (opened.definition != kept->opened.definition) {
            Release(queue, opened);
        }
        return false;
    }
    std::deque<IdleHandle>& idle = found->second;
    idle.push_back(
        IdleHandle{kept->handle, opened, std::move(kept->attributes), kept->status, !Reads(table)});
    kept->handle = nullptr;
    kept->opened = {};
    if (idle.size() > kSessionHandles) {
        CloseIdle(queue, idle.front());
        idle.pop_front();
    }
    return true;
}

}  // namespace

DBCHANDLE TakeKeptTable(DBCHANDLE queue, const SQL_SESSION_CONTEXT_S& session,
                        const SQLSTATEMENT_S& statement, SQL_BASE_TABLE_S& table,
                        std::string_view attributes) {
    if (!MayKeepHandle(statement, table)) {
        return nullptr;
    }
    std::lock_guard lock(kept_mutex);
    auto* kept = static_cast<KeptTable*>(table.kept);
    if (kept != nullptr && kept->handle != nullptr) {
        // A write handle's file changes under it; it is this session's alone.
        TableStatus now{};
        const bool unchanged =
            kept->session != nullptr || (FileStatus(table, &now) && now == kept->status);
        if (unchanged && kept->attributes == attributes) {
            kept->lent = kept->handle;
            kept->handle = nullptr;
            // A damaged record is reported by its place in this statement's reading.
            ks::datasrc::RestartRecordsRead(kept->lent);
            DSTableHeldS(kept->lent);
            return kept->lent;
        }
        CloseKeptHandle(queue, table);
        Unlist(table);
    }
    if (!KeptBetweenStatements(table) || (kept = RecordOf(table)) == nullptr) {
        return nullptr;
    }
    if (kept->lent == nullptr) {
        TableStatus status{};
        OpenedOn opened;
        if (DBCHANDLE idle = TakeIdle(queue, session, table, attributes, status, opened)) {
            DSUnbindColumnsS(queue, idle);
            ks::datasrc::RestartRecordsRead(idle);
            DSTableHeldS(idle);
            Release(queue, kept->opened);
            // A handle opened on this very definition needs no share of it.
            if (opened.definition == table.table) {
                Release(queue, opened);
            }
            kept->opened = opened;
            kept->lent = idle;
            kept->status = status;
            kept->attributes = std::string(attributes);
            kept->session = nullptr;
            kept->owner = &session;
            kept->opening = {};
            return idle;
        }
    }
    if (ChecksOpening(table)) {
        const bool crossed = kept->opening.noted;
        kept->opening = ReadOpenStatus(table);
        kept->opening.crossed = crossed;
    }
    return nullptr;
}

bool KeptForLaterStatements(const SQLSTATEMENT_S& statement, const SQL_BASE_TABLE_S& table) {
    return MayKeepHandle(statement, table) && KeptBetweenStatements(table);
}

bool ReturnLentTable(SQL_BASE_TABLE_S& table, DBCHANDLE handle) {
    std::lock_guard lock(kept_mutex);
    return TakeBack(table, handle);
}

bool KeepTable(const SQL_SESSION_CONTEXT_S& session, const SQLSTATEMENT_S& statement,
               SQL_BASE_TABLE_S& table, DBCHANDLE handle, std::string_view attributes) {
    std::lock_guard lock(kept_mutex);
    if (TakeBack(table, handle)) {
        return true;
    }
    auto* kept = static_cast<KeptTable*>(table.kept);
    if (kept != nullptr && (kept->handle != nullptr || kept->lent != nullptr)) {
        return false;
    }
    if (handle == nullptr || !MayKeepHandle(statement, table)) {
        return false;
    }
    const bool writes = KeepsWrites(statement, table);
    if (!KeptBetweenStatements(table) && !writes) {
        return false;
    }
    TableStatus status{};
    if (!FileStatus(table, &status)) {
        return false;
    }
    if (ChecksOpening(table)) {
        // The file must be as it was before the open, and that status
        // trusted, for the handle to hold what the file holds.
        const OpenStatus opening = kept != nullptr ? kept->opening : OpenStatus{};
        if (kept != nullptr) {
            kept->opening = {};
        }
        if (!opening.noted || opening.crossed || !opening.found || opening.status != status) {
            return false;
        }
    }
    if (WritesThrough(table) && !ReleaseLocks(handle)) {
        return false;
    }
    if ((kept = RecordOf(table)) == nullptr) {
        return false;
    }
    sessions.try_emplace(&session);
    *kept =
        KeptTable{handle,   nullptr, status, std::string(attributes), writes ? &session : nullptr,
                  &session, {},      {}};
    Unlist(table);
    if (writes) {
        writers.push_back(&table);
    } else {
        readers.insert(&table);
    }
    return true;
}

void CloseKeptTable(DBCHANDLE queue, SQL_BASE_TABLE_S& table) {
    std::lock_guard lock(kept_mutex);
    if (!Park(queue, table)) {
        CloseKeptHandle(queue, table);
    }
    Unlist(table);
    if (auto* kept = static_cast<KeptTable*>(table.kept)) {
        // A handle lent and closed by its execution no longer reads the
        // definition it was opened on.
        Release(queue, kept->opened);
        delete kept;
    }
    table.kept = nullptr;
}

void EndKeptWritesOn(DBCHANDLE queue, const SQL_BASE_TABLE_S& table) {
    std::lock_guard lock(kept_mutex);
    if (std::all_of(writers.begin(), writers.end(),
                    [&](const SQL_BASE_TABLE_S* writer) { return writer == &table; })) {
        return;
    }
    TableStatus status{};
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

void CloseKeptTables(DBCHANDLE queue) {
    std::lock_guard lock(kept_mutex);
    for (SQL_BASE_TABLE_S* table : writers) {
        CloseKeptHandle(queue, *table);
    }
    for (SQL_BASE_TABLE_S* table : readers) {
        CloseKeptHandle(queue, *table);
    }
    readers.clear();
    for (auto& [session, idle] : sessions) {
        for (IdleHandle& handle : idle) {
            CloseIdle(queue, handle);
        }
        idle.clear();
    }
}

void EndKeptSession(DBCHANDLE queue, const SQL_SESSION_CONTEXT_S& session) {
    std::lock_guard lock(kept_mutex);
    for (auto at = readers.begin(); at != readers.end();) {
        if (static_cast<const KeptTable*>((*at)->kept)->owner == &session) {
            CloseKeptHandle(queue, **at);
            at = readers.erase(at);
        } else {
            ++at;
        }
    }
    auto found = sessions.find(&session);
    if (found == sessions.end()) {
        return;
    }
    for (IdleHandle& handle : found->second) {
        CloseIdle(queue, handle);
    }
    sessions.erase(found);
}

std::size_t KeptSessionHandles(const SQL_SESSION_CONTEXT_S& session, bool writes) {
    std::lock_guard lock(kept_mutex);
    auto found = sessions.find(&session);
    if (found == sessions.end()) {
        return 0;
    }
    return static_cast<std::size_t>(
        std::count_if(found->second.begin(), found->second.end(),
                      [writes](const IdleHandle& idle) { return idle.writes == writes; }));
}

}  // namespace ks::sql
