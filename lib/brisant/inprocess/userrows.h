// SYSUSERS rows: one user read by id, every user, a row written.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "lib/brisant/inprocess/inprocesslocation.h"

namespace ks::brisant::inprocess {

// Whether the catalog keeps users (it is protected); registers "HY000"
// "Missing system table: SYSUSERS" when not.
bool UsersKept(DBCHANDLE queue, const Session& session);
// The user of `user_id` in `heap` without its privileges, or null when
// there is none (nothing in the queue then).
BNUSER_S* ReadUser(DBCHANDLE queue, Session& session, KSHEAP heap, std::string_view user_id);
// Gives every user with a non-empty id to `take`, in file order.
void ReadUsers(DBCHANDLE queue, Session& session, KSHEAP heap,
               const std::function<void(BNUSER_S*)>& take);
// Inserts the row of `user`.
DBCRETURN InsertUser(DBCHANDLE queue, Session& session, const BNUSER_S* user);
// Whether there is a row of `user_id`.
bool UserExists(DBCHANDLE queue, Session& session, std::string_view user_id);
// Gives the row of `user_id` the password bytes and flags of `user`.
DBCRETURN UpdateUserRow(DBCHANDLE queue, Session& session, std::string_view user_id,
                        const BNUSER_S* user);
// Replaces the password bytes of the row of `user_id`.
DBCRETURN StorePasswordBytes(DBCHANDLE queue, Session& session, std::string_view user_id,
                             std::span<const std::uint8_t> stored);
// Deletes the row of `user_id` when there is one.
DBCRETURN DeleteUserRow(DBCHANDLE queue, Session& session, std::string_view user_id);
// The length of the PASSWORD column, 0 without one.
DBCLEN PasswordCapacity(DBCHANDLE queue, Session& session);

}  // namespace ks::brisant::inprocess
