// Logging a connection on to the data-access client and off again.
#include "brisant/driver/connect/connect.h"

#include <initializer_list>
#include <string>

#include "brisant/driver/connect/connsettings.h"
#include "brisant/driver/handles/lifecycle.h"
#include "lib/brisant/client.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

namespace {

// A connection that is connected refuses another connect and stays as it is.
bool RefuseWhileConnected(DRVCONNDATA& connection) {
    if (connection.logon == nullptr) {
        return false;
    }
    DBCRegisterMsgS(connection.queue.get(), "08002", 0, DBC_ERROR, "Connection name in use");
    return true;
}

// The client's answer for a refused user id or password becomes the error it
// is. Only a logon dialog's cancel stays "no data", and only where a dialog
// could be shown.
void RefusedLogon(DRVCONNDATA& connection, bool dialog_possible) {
    DBCHANDLE queue = connection.queue.get();
    DBCRETURN code = DBCGetMsgCodeS(queue);
    if (connection.logon == nullptr &&
        (code == DBC_NEED_DATA || (code == DBC_NO_DATA && !dialog_possible))) {
        DBCResetMsgCodeS(queue, DBC_NEED_DATA);
        DBCResetMsgCodeS(queue, DBC_NO_DATA);
        DBCRegisterMsgS(queue, "28000", 0, DBC_ERROR, "Invalid user id or password  ");
    }
}

// False, with "HY090", for a length that is neither a count nor SQL_NTS.
bool ValidLengths(DBCHANDLE queue, std::initializer_list<Argument> arguments) {
    for (const Argument& argument : arguments) {
        if (argument.text != nullptr && argument.length < 0 && argument.length != SQL_NTS) {
            DBCRegisterMsgS(queue, "HY090", 0, DBC_ERROR, "Invalid string or buffer length");
            return false;
        }
    }
    return true;
}

std::string_view TextOf(Argument argument) {
    return ArgumentText(argument.text, argument.length);
}

}  // namespace

void Connect(DRVCONNDATA& connection, Argument data_source_argument, Argument user_argument,
             Argument password_argument) {
    DBCHANDLE queue = connection.queue.get();
    if (RefuseWhileConnected(connection) ||
        !ValidLengths(queue, {data_source_argument, user_argument, password_argument})) {
        return;
    }
    std::string_view data_source = TextOf(data_source_argument);
    std::string_view user = TextOf(user_argument);
    std::string_view password = TextOf(password_argument);
    DRVCONNSETTINGS& settings = connection.settings;
    ResetConnectSettings(settings);
    settings.data_source_name = std::string(data_source.substr(0, kDataSourceNameCapacity - 1));
    ReadDataSourceSection(queue, settings, data_source);
    settings.user_id = std::string(user);
    settings.password = std::string(password);
    if (BuildLogonAttributes(queue, settings) < 0) {
        return;
    }
    connection.logon =
        BNLogonS(queue, nullptr, settings.logon_attributes.c_str(), DBC_NTS, nullptr, 0, 0);
    RefusedLogon(connection, false);
}

void DriverConnect(DRVCONNDATA& connection, SQLHWND window, Argument in, SQLCHAR* out,
                   SQLSMALLINT out_size, SQLSMALLINT* out_length, SQLUSMALLINT completion) {
    DBCHANDLE queue = connection.queue.get();
    if (RefuseWhileConnected(connection) || !ValidLengths(queue, {in})) {
        return;
    }
    DRVCONNSETTINGS& settings = connection.settings;
    ResetConnectSettings(settings);
    if (ParseConnectString(queue, settings, TextOf(in)) < 0 ||
        BuildLogonAttributes(queue, settings) < 0) {
        return;
    }
    DBCHANDLE owner = completion == SQL_DRIVER_NOPROMPT ? nullptr : window;
    int prompt = completion == SQL_DRIVER_PROMPT ? 1 : 0;
    std::string completed(kConnectStringCapacity, '\0');
    connection.logon = BNLogonS(queue, owner, settings.logon_attributes.c_str(), DBC_NTS,
                                completed.data(), static_cast<DBCLEN>(completed.size()), prompt);
    RefusedLogon(connection, owner != nullptr);
    if (std::size_t end = completed.find('\0'); end != std::string::npos) {
        completed.resize(end);
    }
    if (!completed.empty()) {
        // What a logon dialog asked for replaces the settings.
        ParseConnectString(queue, settings, completed);
    }
    if (BuildOutConnectString(queue, settings, out, out_size, out_length) < 0 &&
        connection.logon != nullptr) {
        // A failed connect leaves no logon behind.
        BNDisconnectS(queue, connection.logon);
        connection.logon = nullptr;
    }
}

void BrowseConnect(DRVCONNDATA& connection) {
    // Success would tell the application it is connected.
    DBCRegisterMsgS(connection.queue.get(), "HYC00", 0, DBC_ERROR,
                    "Optional feature not implemented");
}

void Disconnect(DRVCONNDATA& connection) {
    DBCHANDLE queue = connection.queue.get();
    FreeConnectionStatements(connection);
    BNDisconnectS(queue, connection.logon);
    connection.logon = nullptr;
    connection.changes_since_transaction_end = false;
    ResetConnectSettings(connection.settings);
    if (DBCGetMsgCodeS(queue) == DBC_ERROR) {
        // The connection is gone all the same; the records say what failed.
        DBCResetMsgCodeS(queue, DBC_ERROR);
        DBCRegisterMsgCodeS(queue, DBC_SUCCESS_WITH_INFO);
    }
}

}  // namespace ks::driver
