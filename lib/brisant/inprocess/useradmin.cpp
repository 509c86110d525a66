// unity: alone
// User and privilege administration of an in-process location.
#include "lib/brisant/client_records.h"
#include "lib/brisant/inprocess/localentries.h"
#include "lib/brisant/inprocess/privilegerows.h"
#include "lib/brisant/inprocess/userrows.h"
#include "lib/brisant/records/adminrecords.h"
#include "lib/brisant/records/recordtext.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::brisant::inprocess {
namespace {

// Carries out the user administration of a local catalog by joining the user row in SYSUSERS with
// the privilege rows in SYSPRIVILEGES. Functions that change something check the location, then
// the administrator flag, then that the catalog keeps users, before they touch a row. The user row
// is changed first and the privileges follow. The id in the session tells which user is logged on;
// that user can neither be deleted nor lose the administrator flag here.
DBCRETURN Refuse(DBCHANDLE queue, const char* text) {
    DBCRegisterMsgS(queue, "28000", 0, DBC_ERROR, text);
    return DBCGetMsgCodeS(queue);
}

// A session without an id matches nobody, not even an empty user id.
bool IsLoggedOnUser(const Session& session, std::string_view user_id) {
    return !session.user_id.empty() && session.user_id == user_id;
}

}  // namespace

// True means refused, with the message already registered, so callers only return the code of the
// queue. The table functions use it too.
bool RefuseNonAdministrator(DBCHANDLE queue, const Session& session) {
    if (session.administrator) {
        return false;
    }
    Refuse(queue, "You are not permitted to execute this function.");
    return true;
}

BNUSER_S* BNLoadUserLocalS(DBCHANDLE queue, LOCATIONDATA* location, KSHEAP heap,
                           const KSTCHAR_T* UserId, DBCLEN cUserId) {
    if (location == nullptr) {
        return nullptr;
    }
    Session& session = location->session();
    const std::string_view user_id = Text(UserId, cUserId);
    if (!UsersKept(queue, session)) {
        return nullptr;
    }
    BNUSER_S* user = ReadUser(queue, session, heap, user_id);
    // The user may be null here when there is no such row; the call then does nothing.
    LoadTablePrivileges(queue, session, heap, user);
    return user;
}

KSLIST BNGetUserListLocalS(DBCHANDLE queue, LOCATIONDATA* location, KSHEAP heap) {
    if (location == nullptr) {
        return nullptr;
    }
    Session& session = location->session();
    if (!UsersKept(queue, session)) {
        return nullptr;
    }
    KSLIST list = ks_lscreate(heap);
    if (list == nullptr) {
        DBCRegisterMsgS(queue, "HY001", 0, DBC_ERROR, "Memory allocation error");
        return nullptr;
    }
    // The scan of the users stays open while the privileges of each one are read. When the session
    // loads privileges, 50 users mean 50 passes over SYSPRIVILEGES.
    ReadUsers(queue, session, heap, [&](BNUSER_S* user) {
        LoadTablePrivileges(queue, session, heap, user);
        // The list owns the user after the insert; when that fails, nobody else would free it.
        if (ks_lsinsert(list, KS_LS_TAIL, user) == 0) {
            BNFreeUserS(queue, user);
        }
    });
    return list;
}

DBCRETURN BNNewUserLocalS(DBCHANDLE queue, LOCATIONDATA* location, BNUSER_S* user) {
    if (location == nullptr) {
        return DBC_INVALID_HANDLE;
    }
    Session& session = location->session();
    // The order matters because the first and the last check register messages: only the first
    // reason for stopping is reported.
    if (RefuseNonAdministrator(queue, session) || user == nullptr || !UsersKept(queue, session)) {
        return DBCGetMsgCodeS(queue);
    }
    // Privileges are written only when the user row went in, so a failed insert leaves no grants
    // behind.
    if (InsertUser(queue, session, user) >= 0) {
        WritePrivileges(queue, session, user);
    }
    return DBCGetMsgCodeS(queue);
}

DBCRETURN BNUpdateUserLocalS(DBCHANDLE queue, LOCATIONDATA* location, const KSTCHAR_T* UserId,
                             DBCLEN cUserId, BNUSER_S* user) {
    if (location == nullptr) {
        return DBC_INVALID_HANDLE;
    }
    Session& session = location->session();
    const std::string_view user_id = Text(UserId, cUserId);
    if (RefuseNonAdministrator(queue, session) || user == nullptr || !UsersKept(queue, session)) {
        return DBCGetMsgCodeS(queue);
    }
    // Logged-on administrators may change their own record as long as the flag stays set.
    if (IsLoggedOnUser(session, user_id) && user->administrator == 0) {
        return Refuse(queue,
                      "The \"Administrator\" property cannot be changed for the user id you are "
                      "currently logged in with.");
    }
    const std::string_view new_id = View(user->userid);
    // An unchanged id is updated in place. Changing A to B inserts a row for B and then deletes
    // the one for A, because UpdateUserRow does not write the id.
    if (new_id == user_id) {
        UpdateUserRow(queue, session, user_id, user);
    } else if (UserExists(queue, session, user_id)) {
        // The new row first, so that a taken id loses nothing.
        if (InsertUser(queue, session, user) >= 0) {
            DeleteUserRow(queue, session, user_id);
        }
    } else {
        return DBCGetMsgCodeS(queue);
    }
    // After a failed row change the stored privileges must stay as they were.
    if (DBCGetMsgCodeS(queue) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    // Exactly the record's privileges under its id: nothing of the old id
    // stays, nor anything left under the new one.
    DeletePrivileges(queue, session, user_id);
    // With an unchanged id the first call has already removed the rows.
    if (new_id != user_id) {
        DeletePrivileges(queue, session, new_id);
    }
    WritePrivileges(queue, session, user);
    // The session follows the change of id, otherwise the checks for the logged-on user would go
    // on comparing with the old one. The id is copied because new_id only points into the caller's
    // record.
    if (IsLoggedOnUser(session, user_id)) {
        session.user_id = std::string(new_id);
    }
    return DBCGetMsgCodeS(queue);
}

DBCRETURN BNDeleteUserLocalS(DBCHANDLE queue, LOCATIONDATA* location, const KSTCHAR_T* UserId,
                             DBCLEN cUserId) {
    if (location == nullptr) {
        return DBC_INVALID_HANDLE;
    }
    Session& session = location->session();
    const std::string_view user_id = Text(UserId, cUserId);
    if (RefuseNonAdministrator(queue, session) || !UsersKept(queue, session)) {
        return DBCGetMsgCodeS(queue);
    }
    if (IsLoggedOnUser(session, user_id)) {
        return Refuse(queue, "The user id you are logged in with cannot be deleted.");
    }
    // The privileges are deleted whatever became of the user row, so grants left under an id
    // without a row go as well.
    DeleteUserRow(queue, session, user_id);
    DeletePrivileges(queue, session, user_id);
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::brisant::inprocess
