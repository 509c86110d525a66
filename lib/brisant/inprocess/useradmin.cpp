// unity: alone
// User and privilege administration of an in-process location.
#include "lib/brisant/inprocess/inprocesslocation.h"
#include "lib/brisant/inprocess/privilegerows.h"
#include "lib/brisant/inprocess/userrows.h"
#include "lib/brisant/records/adminrecords.h"
#include "lib/brisant/records/recordtext.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::brisant::inprocess {
namespace {

DBCRETURN Refuse(DBCHANDLE queue, const char* text) {
    DBCRegisterMsgS(queue, "28000", 0, DBC_ERROR, text);
    return DBCGetMsgCodeS(queue);
}

bool IsLoggedOnUser(const Session& session, std::string_view user_id) {
    return !session.user_id.empty() && session.user_id == user_id;
}

}  // namespace

bool RefuseNonAdministrator(DBCHANDLE queue, const Session& session) {
    if (session.administrator) {
        return false;
    }
    Refuse(queue, "You are not permitted to execute this function.");
    return true;
}

BNUSER_S* InProcessLocation::LoadUser(DBCHANDLE queue, KSHEAP heap, std::string_view user_id) {
    if (!UsersKept(queue, session_)) {
        return nullptr;
    }
    BNUSER_S* user = ReadUser(queue, session_, heap, user_id);
    LoadTablePrivileges(queue, session_, heap, user);
    return user;
}

KSLIST InProcessLocation::GetUserList(DBCHANDLE queue, KSHEAP heap) {
    if (!UsersKept(queue, session_)) {
        return nullptr;
    }
    KSLIST list = ks_lscreate(heap);
    if (list == nullptr) {
        DBCRegisterMsgS(queue, "HY001", 0, DBC_ERROR, "Memory allocation error");
        return nullptr;
    }
    ReadUsers(queue, session_, heap, [&](BNUSER_S* user) {
        LoadTablePrivileges(queue, session_, heap, user);
        if (ks_lsinsert(list, KS_LS_TAIL, user) == 0) {
            BNFreeUserS(queue, user);
        }
    });
    return list;
}

DBCRETURN InProcessLocation::NewUser(DBCHANDLE queue, BNUSER_S* user) {
    if (RefuseNonAdministrator(queue, session_) || user == nullptr || !UsersKept(queue, session_)) {
        return DBCGetMsgCodeS(queue);
    }
    if (InsertUser(queue, session_, user) >= 0) {
        WritePrivileges(queue, session_, user);
    }
    return DBCGetMsgCodeS(queue);
}

DBCRETURN InProcessLocation::UpdateUser(DBCHANDLE queue, std::string_view user_id, BNUSER_S* user) {
    if (RefuseNonAdministrator(queue, session_) || user == nullptr || !UsersKept(queue, session_)) {
        return DBCGetMsgCodeS(queue);
    }
    if (IsLoggedOnUser(session_, user_id) && user->administrator == 0) {
        return Refuse(queue,
                      "The \"Administrator\" property cannot be changed for the user id you are "
                      "currently logged in with.");
    }
    const std::string_view new_id = View(user->userid);
    if (new_id == user_id) {
        UpdateUserRow(queue, session_, user_id, user);
    } else if (UserExists(queue, session_, user_id)) {
        // The new row first, so that a taken id loses nothing.
        if (InsertUser(queue, session_, user) >= 0) {
            DeleteUserRow(queue, session_, user_id);
        }
    } else {
        return DBCGetMsgCodeS(queue);
    }
    if (DBCGetMsgCodeS(queue) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    // Exactly the record's privileges under its id: nothing of the old id
    // stays, nor anything left under the new one.
    DeletePrivileges(queue, session_, user_id);
    if (new_id != user_id) {
        DeletePrivileges(queue, session_, new_id);
    }
    WritePrivileges(queue, session_, user);
    if (IsLoggedOnUser(session_, user_id)) {
        session_.user_id = std::string(new_id);
    }
    return DBCGetMsgCodeS(queue);
}

DBCRETURN InProcessLocation::DeleteUser(DBCHANDLE queue, std::string_view user_id) {
    if (RefuseNonAdministrator(queue, session_) || !UsersKept(queue, session_)) {
        return DBCGetMsgCodeS(queue);
    }
    if (IsLoggedOnUser(session_, user_id)) {
        return Refuse(queue, "The user id you are logged in with cannot be deleted.");
    }
    DeleteUserRow(queue, session_, user_id);
    DeletePrivileges(queue, session_, user_id);
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::brisant::inprocess
