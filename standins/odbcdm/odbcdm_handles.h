// The stand-in's handles: environments, connections and statements, each
// holding the handle of the library that serves it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lib/odbc/odbcapi.h"
#include "standins/odbcdm/odbcdm_library.h"

namespace ks::standin {

struct StandinHandle {
    SQLSMALLINT type = 0;
    StandinHandle* parent = nullptr;  // a connection's environment, a statement's connection
    OdbcLibrary* library = nullptr;   // a connection's from its first connect on
    SQLHANDLE inner = SQL_NULL_HANDLE;
    // An environment's attributes, and a connection's set before it had a
    // library: set again on each handle the library makes for them.
    std::vector<std::pair<SQLINTEGER, SQLPOINTER>> attributes;
    // An environment's handles, one per library that serves its connections.
    std::vector<std::pair<OdbcLibrary*, SQLHANDLE>> environments;
    // The stand-in's own diagnostic of the handle's last call, if it failed
    // before reaching a library.
    std::string state;
    std::string text;

    SQLRETURN Fail(std::string failure_state, std::string failure_text) {
        state = std::move(failure_state);
        text = std::move(failure_text);
        return SQL_ERROR;
    }
};

// A new handle of `type` under `parent`, live until DeleteHandle.
StandinHandle* NewHandle(SQLSMALLINT type, StandinHandle* parent);
void DeleteHandle(StandinHandle* handle);

// The live handle of `type` that `handle` is; null for anything else.
StandinHandle* FindHandle(SQLHANDLE handle, SQLSMALLINT type);

// The same, its own diagnostic cleared for the call beginning.
StandinHandle* BeginCall(SQLHANDLE handle, SQLSMALLINT type);

// SQLGetDiagRec of the handle's own diagnostic: its one record.
SQLRETURN OwnDiagnostic(const StandinHandle& handle, SQLSMALLINT record, SQLCHAR* state,
                        SQLINTEGER* native, SQLCHAR* text, SQLSMALLINT capacity,
                        SQLSMALLINT* length);

// The handle of `library` for the environment `environment`, made with the
// environment's attributes at the first need; null when it cannot be made.
SQLHANDLE LibraryEnvironment(StandinHandle* environment, OdbcLibrary* library);

// Frees the library's handle of a connection or statement, or every
// library environment of an environment: the first failure of a library
// (a connection still connected), with what is left kept.
SQLRETURN FreeInner(StandinHandle* handle);

}  // namespace ks::standin
