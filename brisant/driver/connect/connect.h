// Connecting, disconnecting and the connection attributes.
#pragma once

#include "brisant/driver/handles/records.h"

namespace ks::driver {

void Connect(DRVCONNDATA& connection, std::string_view data_source, std::string_view user,
             std::string_view password);
void DriverConnect(DRVCONNDATA& connection, SQLHWND window, std::string_view in, SQLCHAR* out,
                   SQLSMALLINT out_size, SQLSMALLINT* out_length, SQLUSMALLINT completion);
void BrowseConnect(DRVCONNDATA& connection);
void Disconnect(DRVCONNDATA& connection);

void GetConnectAttr(DRVCONNDATA& connection, SQLINTEGER attribute, SQLPOINTER value,
                    SQLINTEGER buffer_length, SQLINTEGER* string_length);
void SetConnectAttr(DRVCONNDATA& connection, SQLINTEGER attribute, SQLPOINTER value);

}  // namespace ks::driver
