// The exports of gencore32, the generator library, that run without a
// window: the effective schema name of a table and the table of SQL type
// names of the target database (`TYPES`) with its identifier quote
// (`QuoteCharacter`), both in the work data source.
#pragma once

#include "generator/client/dbsclient.h"
#include "lib/dbc/types.h"

extern "C" {

// The schema name a table is generated under: empty for the usage "NONE",
// the repository attribute DefaultSchemaName for "DEFAULT", else the given
// name.
KS_EXPORT DBCRETURN TLMGENGetEffectiveSchemaName(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                                 const KSCHAR_T* SchemaUsage,
                                                 const KSCHAR_T* SchemaName, KSCHAR_T* Output,
                                                 DBCLEN cOutputMax);

// The 25 built-in type names, with the double quote as QuoteCharacter
// (TLMGENSetDefaultTypes leaves QuoteCharacter as it is).
KS_EXPORT DBCRETURN TLMGENSetDefaultTarget(DBCHANDLE hMsgQueue);
KS_EXPORT DBCRETURN TLMGENSetDefaultTypes(DBCHANDLE hMsgQueue);

// The type names and the identifier quote of the database that the
// complete connection string reaches (no prompt); a target that does not
// connect changes nothing and is reported. TLMGENSetTypesFromDatabase
// leaves QuoteCharacter as it is.
KS_EXPORT DBCRETURN TLMGENSetDatabaseTarget(DBCHANDLE hMsgQueue, const KSCHAR_T* ConnectString,
                                            DBCLEN cConnectString);
KS_EXPORT DBCRETURN TLMGENSetTypesFromDatabase(DBCHANDLE hMsgQueue, const KSCHAR_T* ConnectString,
                                               DBCLEN cConnectString);

}  // extern "C"
