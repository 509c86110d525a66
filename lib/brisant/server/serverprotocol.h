// The request codes of the data-access server protocol and the limits both
// of its ends keep.
#pragma once

#include <cstdint>

#include "lib/dbc/messages/types.h"

namespace ks::brisant::server {

enum class Request : std::uint8_t {
    kConnect = 1,
    kDisconnect = 2,
    kPrepare = 3,
    kFreeStatement = 4,
    kTableList = 5,
    kParameterDescriptions = 6,
    kParameterValues = 7,
    kExecute = 8,
    kNextResult = 9,
    kCloseResult = 10,
    kColumnDescriptions = 11,
    kFetchRowset = 12,
    kRowCount = 13,
    kLoadTable = 14,
    kNewTable = 15,
    kUpdateTable = 16,
    kDeleteTable = 17,
    kNumberOfTableRows = 18,
    kUserList = 19,
    kLoadUser = 20,
    kNewUser = 21,
    kUpdateUser = 22,
    kDeleteUser = 23,
    kCreateCatalog = 24,
    kEnvironment = 28,
    kRegisterEventHandler = 30,
    kEventColumnValue = 31,
    kEventHandlerResult = 33,
    kSetCursorPosition = 34,
    kGetCursorPosition = 35,
    kFileInformation = 36,
};

// The service name that follows the transport's greeting.
inline constexpr char kServiceName[] = "Brisant";
// Identifiers given out by the server: at most 31 characters; "0" refuses.
inline constexpr DBCLEN kIdCapacity = 32;
// Most parameters or columns a statement may describe.
inline constexpr std::int32_t kMaxDescribed = 32767;
// Most entries of a table list or a user list.
inline constexpr int kMaxListEntries = 100000;

}  // namespace ks::brisant::server
