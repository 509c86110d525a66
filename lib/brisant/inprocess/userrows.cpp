// SYSUSERS rows.
#include "lib/brisant/inprocess/userrows.h"

#include <vector>

#include "lib/brisant/inprocess/systemcolumns.h"
#include "lib/brisant/records/adminrecords.h"
#include "lib/brisant/records/recordtext.h"
#include "lib/datasrc/catalog/rows/systablerows.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::brisant::inprocess {
namespace {

namespace u = users;
using ks::catalog::SystemRows;

// Reads and writes the user rows of SYSUSERS, with a row object of its own for each call. Work on
// one user goes through FindUser, which makes the row current by its key, and changes run inside
// ChangeRow, which opens the file for the wanted access. Listing scans the file instead. UserOfRow
// turns a row into a record in the caller's heap; password bytes are moved as they are, with no
// hashing or comparing here.
constexpr KSBYTE_T kAdministratorBit = 0x80;
// Limit in bytes for a password read into a record; writing does not apply it.
constexpr std::size_t kPasswordMax = 128;

// The user of the current row in `heap`.
BNUSER_S* UserOfRow(DBCHANDLE queue, SystemRows& rows, KSHEAP heap, std::string_view user_id) {
    BNUSER_S* user = BNAllocUserS(queue, heap);
    if (user == nullptr) {
        return nullptr;
    }
    std::vector<KSBYTE_T> password = rows.Binary(u::PASSWORD);
    // A stored value of 200 bytes is cut to its first 128.
    if (password.size() > kPasswordMax) {
        password.resize(kPasswordMax);
    }
    const std::vector<KSBYTE_T> flags = rows.Binary(u::FLAGS);
    user->userid = CopyText(queue, heap, user_id);
    user->password = CopyBytes(queue, heap, password.data(), static_cast<DBCLEN>(password.size()));
    // The length follows the copy, so a record without password bytes has length 0.
    user->passwordlength = user->password != nullptr ? static_cast<DBCLEN>(password.size()) : 0;
    // Only the top bit of the first byte counts: 0x80 and 0x81 give 1, 0x7F gives 0. A row without
    // flag bytes is no administrator.
    user->administrator = !flags.empty() && (flags[0] & kAdministratorBit) != 0 ? 1 : 0;
    // A record without its id is of no use, so it is freed whole and the caller gets null.
    if (user->userid == nullptr) {
        BNFreeUserS(queue, user);
        return nullptr;
    }
    return user;
}

// The row of `user_id` made current; false when there is none.
bool FindUser(SystemRows& rows, std::string_view user_id) {
    // False also when the layout offers no key on USERID or the file does not open; callers cannot
    // tell this from a missing row.
    if (!rows.UseKey(-1, -1, {u::USERID}) || !rows.Open()) {
        return false;
    }
    // The row buffer carries the key for Fetch, so old values are removed before the id is put in.
    rows.ClearRow();
    rows.Put(u::USERID, user_id);
    return rows.Fetch() == DBC_SUCCESS;
}

// Runs `change` on the row of `user_id` opened for `access`, when found.
template <typename Change>
DBCRETURN ChangeRow(DBCHANDLE queue, Session& session, std::string_view user_id,
                    std::string_view access, Change change) {
    SystemRows rows(queue, *session.data, "SYSUSERS", access, u::kNames);
    // A missing row is no error: the change is skipped, the no-data code is cleared and the return
    // value shows nothing of it.
    if (FindUser(rows, user_id)) {
        change(rows);
    }
    ks::catalog::ClearNoData(queue);
    return DBCGetMsgCodeS(queue);
}

}  // namespace

bool UsersKept(DBCHANDLE queue, const Session& session) {
    if (session.data->is_protected != 0) {
        return true;
    }
    DBCRegisterMsgS(queue, "HY000", 1, DBC_ERROR, "Missing system table: ", "SYSUSERS");
    return false;
}

BNUSER_S* ReadUser(DBCHANDLE queue, Session& session, KSHEAP heap, std::string_view user_id) {
    SystemRows rows(queue, *session.data, "SYSUSERS", "Select", u::kNames);
    // The record gets the id as the caller gave it, not as the row holds it.
    BNUSER_S* user = FindUser(rows, user_id) ? UserOfRow(queue, rows, heap, user_id) : nullptr;
    ks::catalog::ClearNoData(queue);
    return user;
}

void ReadUsers(DBCHANDLE queue, Session& session, KSHEAP heap,
               const std::function<void(BNUSER_S*)>& take) {
    SystemRows rows(queue, *session.data, "SYSUSERS", "Select", u::kNames);
    if (!rows.Has(u::USERID) || !rows.Open()) {
        return;
    }
    for (DBCRETURN rc = rows.FetchFirst(); ks::catalog::Found(rc); rc = rows.Next()) {
        const std::string user_id = rows.Text(u::USERID);
        if (user_id.empty()) {
            continue;
        }
        BNUSER_S* user = UserOfRow(queue, rows, heap, user_id);
        // A record that cannot be made ends the listing; users already given to take are not taken
        // back.
        if (user == nullptr) {
            break;
        }
        // Ownership passes to take, since nothing here frees the user afterwards.
        take(user);
    }
    ks::catalog::ClearNoData(queue);
}

DBCRETURN InsertUser(DBCHANDLE queue, Session& session, const BNUSER_S* user) {
    SystemRows rows(queue, *session.data, "SYSUSERS", "Insert", u::kNames);
    if (!rows.Has(u::USERID) || !rows.Open()) {
        return DBCGetMsgCodeS(queue);
    }
    // The flag byte is built anew, 0x80 or 0.
    const KSBYTE_T flags = user->administrator != 0 ? kAdministratorBit : 0;
    rows.ClearRow();
    rows.Put(u::USERID, View(user->userid));
    // Without a password pointer the length in the record is ignored and 0 bytes are written.
    rows.PutBinary(u::PASSWORD, user->password,
                   user->password != nullptr ? user->passwordlength : 0);
    rows.PutBinary(u::FLAGS, &flags, 1);
    // The outcome is read from the queue. BNUpdateUserLocalS depends on a negative code here to
    // keep the old row when the new id is refused.
    rows.Insert();
    return DBCGetMsgCodeS(queue);
}

bool UserExists(DBCHANDLE queue, Session& session, std::string_view user_id) {
    SystemRows rows(queue, *session.data, "SYSUSERS", "Select", u::kNames);
    const bool found = FindUser(rows, user_id);
    ks::catalog::ClearNoData(queue);
    return found;
}

DBCRETURN UpdateUserRow(DBCHANDLE queue, Session& session, std::string_view user_id,
                        const BNUSER_S* user) {
    // The id is not put again, since the row is already current; a new id needs InsertUser and
    // DeleteUserRow.
    return ChangeRow(queue, session, user_id, "Update", [&](SystemRows& rows) {
        const KSBYTE_T flags = user->administrator != 0 ? kAdministratorBit : 0;
        rows.PutBinary(u::PASSWORD, user->password,
                       user->password != nullptr ? user->passwordlength : 0);
        rows.PutBinary(u::FLAGS, &flags, 1);
        rows.Update();
    });
}

DBCRETURN StorePasswordBytes(DBCHANDLE queue, Session& session, std::string_view user_id,
                             std::span<const std::uint8_t> stored) {
    // Only the password is put into the fetched row, so this function sets no flags.
    return ChangeRow(queue, session, user_id, "Update", [&](SystemRows& rows) {
        rows.PutBinary(u::PASSWORD, stored.data(), static_cast<DBCLEN>(stored.size()));
        rows.Update();
    });
}

DBCRETURN DeleteUserRow(DBCHANDLE queue, Session& session, std::string_view user_id) {
    return ChangeRow(queue, session, user_id, "Delete", [](SystemRows& rows) { rows.Delete(); });
}

DBCLEN PasswordCapacity(DBCHANDLE queue, Session& session) {
    SystemRows rows(queue, *session.data, "SYSUSERS", "Select", u::kNames);
    // Asked of the layout, without opening the file or reading a row.
    return rows.Length(u::PASSWORD);
}

}  // namespace ks::brisant::inprocess
