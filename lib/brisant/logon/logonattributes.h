// The completed logon attribute string: user id, password form, variables,
// environment and protection first, then the other attributes of the input.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/dbc/messages/types.h"

namespace ks::brisant {

// What the logon takes from the input attributes, and what a logon dialog
// may change.
struct LogonData {
    std::string product;
    std::string location;
    std::string user_id;
    std::string password;
    std::string variables;
    std::string environment;
    std::string help_file;
    bool is_protected = false;
    bool prompt_environment = false;
    int user_id_length = 8;   // what the user-id field takes
    int password_length = 8;  // also the bytes of the legacy stored form
    unsigned long help_id = 0;
    // The other attributes in input order.
    std::vector<std::pair<std::string, std::optional<std::string>>> others;
};

// Reads `attributes`; false with the reason in the queue.
bool ReadLogonData(DBCHANDLE queue, std::string_view attributes, LogonData& data);

// The completed string of `data`, or none with the reason in the queue.
//
// The password an in-process location receives is the plain one: it checks
// the password itself and never takes a stored form for one. A data-access
// server expects the legacy stored form as upper-case hexadecimal text: a
// password of exactly that form is passed on, unless the user has just
// typed it into a logon dialog, any other one encoded.
std::optional<std::string> WriteLogonAttributes(DBCHANDLE queue, const LogonData& data,
                                                bool typed_by_user);

// Reads and writes at once, without a dialog.
std::optional<std::string> CompleteLogonAttributes(DBCHANDLE queue, std::string_view attributes);

}  // namespace ks::brisant
