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
// Frees the statement; the caller holds its mutex and a pin on it, and
// the release of the last pin deletes the record.
void DriverFreeStatement(DRVSTMTDATA* statement);
// SQLFreeHandle of a statement: waits for a call running on it, then frees
// it.
SQLRETURN FreeStatementHandle(SQLHANDLE handle);
// Frees every statement of the connection, each as SQLFreeHandle does.
void FreeConnectionStatements(DRVCONNDATA& connection);

}  // namespace ks::driver
