// Making and freeing the handle records. A record is live (registry.h) from
// its making to its freeing; freeing a parent frees what it holds.
#pragma once

#include "brisant/driver/handles/records.h"

namespace ks::driver {

// The driver's own section of ODBCINST.INI: none, so that its keys
// ("DisplayErrors", "IgnoreCRLF", "MetaDataId") are not read.
inline constexpr const char* kDriverSectionName = "";

// A new environment, or null.
DRVENVDATA* DriverAllocEnvironment();
// Frees every connection of the environment, then the environment.
void DriverFreeEnvironment(DRVENVDATA* environment);

// A new connection on the environment, or null with the reason in `queue`.
DRVCONNDATA* DriverAllocConnection(DBCHANDLE queue, DRVENVDATA& environment);
// Frees every statement, logs off, and frees the connection.
void DriverFreeConnection(DRVCONNDATA* connection);

// A new statement on the connection, or null with the reason in `queue`.
DRVSTMTDATA* DriverAllocStatement(DBCHANDLE queue, DRVCONNDATA& connection);
// Waits for a call running on the statement, then frees it.
void DriverFreeStatement(DRVSTMTDATA* statement);

}  // namespace ks::driver
