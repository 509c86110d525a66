// Read handles kept open between the executions of a statement.
#include "lib/sql/kepttable.h"

#include <cstring>
#include <new>
#include <string>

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

constexpr int kTemporaryFileType = 11;

// The handle of a table between two executions, or lent to the execution
// that runs (`handle` null); the status its file had when it was last found
// unchanged.
struct KeptTable {
    DBCHANDLE handle;
    DBCHANDLE lent;
    ks::os::FileStamp status;
    std::string attributes;
};

bool FileStatus(const SQL_BASE_TABLE_S& table, ks::os::FileStamp* status) {
    return table.table != nullptr && table.table->filename != nullptr &&
           ks::os::StampFile(table.table->filename, *status);
}

bool Temporary(const SQLSTATEMENT_S& statement, const SQL_BASE_TABLE_S& table) {
    if (table.table == nullptr || table.table->filetype == kTemporaryFileType) {
        return true;
    }
    const int count = statement.temptablelist != nullptr ? ks_lscount(statement.temptablelist) : 0;
    for (int i = 1; i <= count; ++i) {
        if (ks_lssetpos(statement.temptablelist, KS_LS_NUMBER, &i) == &table) {
            return true;
        }
    }
    return false;
}

}  // namespace

DBCHANDLE TakeKeptTable(DBCHANDLE queue, SQL_BASE_TABLE_S& table, std::string_view attributes) {
    auto* kept = static_cast<KeptTable*>(table.kept);
    if (kept == nullptr || kept->handle == nullptr) {
        return nullptr;
    }
    ks::os::FileStamp now{};
    if (!FileStatus(table, &now) || now != kept->status || kept->attributes != attributes) {
        CloseKeptTable(queue, table);
        return nullptr;
    }
    kept->lent = kept->handle;
    kept->handle = nullptr;
    return kept->lent;
}

bool KeepTable(const SQLSTATEMENT_S& statement, SQL_BASE_TABLE_S& table, DBCHANDLE handle,
               std::string_view attributes) {
    if (auto* kept = static_cast<KeptTable*>(table.kept)) {
        // The handle lent to this execution comes back; its file was
        // unchanged when it was lent, and a change since shows next time.
        if (kept->handle != nullptr || kept->lent != handle) {
            return false;
        }
        kept->handle = handle;
        kept->lent = nullptr;
        return true;
    }
    if (!kKeepsHandles || handle == nullptr || table.mode == nullptr ||
        std::strcmp(table.mode, "Select") != 0 || Temporary(statement, table)) {
        return false;
    }
    ks::os::FileStamp status{};
    const std::int64_t settled = ks::os::NowNanoseconds() - kSettledNanoseconds;
    if (!FileStatus(table, &status) || status.mtime > settled) {
        return false;
    }
    table.kept = new (std::nothrow) KeptTable{handle, nullptr, status, std::string(attributes)};
    return table.kept != nullptr;
}

void CloseKeptTable(DBCHANDLE queue, SQL_BASE_TABLE_S& table) {
    auto* kept = static_cast<KeptTable*>(table.kept);
    if (kept != nullptr) {
        table.kept = nullptr;
        if (kept->handle != nullptr) {
            DSCloseTableS(queue, kept->handle);
        }
        delete kept;
    }
}

}  // namespace ks::sql
