// Connecting, disconnecting and the connection attributes.
#pragma once

#include "brisant/driver/handles/records.h"

namespace ks::driver {

// A caller's string: its characters and their number (SQL_NTS: up to the
// NUL; a null text is empty).
struct Argument {
    const SQLCHAR* text;
    SQLINTEGER length;
};

void Connect(DRVCONNDATA& connection, Argument data_source, Argument user, Argument password);
void DriverConnect(DRVCONNDATA& connection, SQLHWND window, Argument in, SQLCHAR* out,
                   SQLSMALLINT out_size, SQLSMALLINT* out_length, SQLUSMALLINT completion);
void BrowseConnect(DRVCONNDATA& connection);
void Disconnect(DRVCONNDATA& connection);

void GetConnectAttr(DRVCONNDATA& connection, SQLINTEGER attribute, SQLPOINTER value,
                    SQLINTEGER buffer_length, SQLINTEGER* string_length);
void SetConnectAttr(DRVCONNDATA& connection, SQLINTEGER attribute, SQLPOINTER value);

}  // namespace ks::driver
