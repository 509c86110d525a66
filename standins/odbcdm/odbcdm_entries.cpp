// The ODBC entries of the stand-in: handles are made and freed here,
// connections pick their library, and every other call goes to the library
// that serves the handle, with the library's own handle.
#include <string>
#include <string_view>

#include "lib/base/platform/entryguard.h"
#include "standins/odbcdm/odbcdm.h"
#include "standins/odbcdm/odbcdm_call.h"

namespace {

using ks::standin::BeginCall;
using ks::standin::OnHandle;
using ks::standin::OdbcEntries;
using ks::standin::OdbcLibrary;
using ks::standin::StandinHandle;

constexpr bool IsInteger(SQLINTEGER length) {
    return length == 0 || length == SQL_IS_INTEGER || length == SQL_IS_UINTEGER ||
           length == SQL_IS_SMALLINT || length == SQL_IS_USMALLINT;
}

SQLRETURN AllocStatement(StandinHandle* connection, SQLHANDLE* output) {
    // A statement belongs to a library's connection, so there is nothing to make it from before
    // the first connect.
    if (connection->inner == SQL_NULL_HANDLE) {
        return connection->Fail("08003", "Connection not open");
    }
    SQLHANDLE inner = SQL_NULL_HANDLE;
    const SQLRETURN rc =
        connection->library->entries().SQLAllocHandle(SQL_HANDLE_STMT, connection->inner, &inner);
    if (SQL_SUCCEEDED(rc)) {
        StandinHandle* statement = ks::standin::NewHandle(SQL_HANDLE_STMT, connection);
        statement->inner = inner;
        *output = statement;
    }
    return rc;
}

// The library's connection handle for `library`, made on the first connect
// and again when a connect picks another library.
SQLRETURN PrepareConnection(StandinHandle* connection, OdbcLibrary* library) {
    // Loading comes before anything is given up: if the new library cannot be loaded, the
    // connection keeps the library and handle it had.
    if (!library->Load()) {
        return connection->Fail("IM003", "Specified driver could not be loaded: " + library->file() +
                                             ": " + library->error());
    }
    // Connecting again through the same library reuses its connection handle, so the kept
    // attributes are not sent a second time.
    if (connection->library == library && connection->inner != SQL_NULL_HANDLE) {
        return SQL_SUCCESS;
    }
    // The old handle can be freed only by the library that made it, so this must come before the
    // connection's library is replaced.
    const SQLRETURN freed = ks::standin::FreeInner(connection);
    if (!SQL_SUCCEEDED(freed)) {
        return freed;  // still connected through the other library
    }
    connection->library = library;
    // Each library needs an environment handle of its own under the application's one, because a
    // connection handle can only be made from an environment of the same library.
    const SQLHANDLE environment = ks::standin::LibraryEnvironment(connection->parent, library);
    if (environment == SQL_NULL_HANDLE) {
        return connection->Fail("IM004", "Driver's SQLAllocHandle on SQL_HANDLE_ENV failed");
    }
    const OdbcEntries& entries = library->entries();
    const SQLRETURN rc = entries.SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection->inner);
    if (!SQL_SUCCEEDED(rc)) {
        // Null is what marks a connection as not served yet: Served then answers 08003, and the
        // next connect tries to make the handle again.
        connection->inner = SQL_NULL_HANDLE;
        return connection->Fail("IM005", "Driver's SQLAllocHandle on SQL_HANDLE_DBC failed");
    }
    // Replayed in the order they were set, so of two values for one attribute the later one holds.
    for (const auto& [attribute, value] : connection->attributes) {
        entries.SQLSetConnectAttr(connection->inner, attribute, value, 0);
    }
    return SQL_SUCCESS;
}

}  // namespace

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) {
    return ks::GuardEntry(SQL_ERROR, [&]() -> SQLRETURN {
        // No diagnostic can be left here, as no handle has been looked up yet to carry one.
        if (output == nullptr) {
            return SQL_ERROR;
        }
        *output = SQL_NULL_HANDLE;
        // An environment has no parent, and no library is involved: which ones are needed is known
        // only when connections are made.
        if (type == SQL_HANDLE_ENV) {
            *output = ks::standin::NewHandle(type, nullptr);
            return SQL_SUCCESS;
        }
        // Connections hang from an environment; statements, and any other type, are looked up
        // under a connection. A parent of the wrong type gives SQL_INVALID_HANDLE.
        const SQLSMALLINT parent_type = type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC;
        StandinHandle* parent = BeginCall(input, parent_type);
        if (parent == nullptr) {
            return SQL_INVALID_HANDLE;
        }
        if (type == SQL_HANDLE_DBC) {
            *output = ks::standin::NewHandle(type, parent);
            return SQL_SUCCESS;
        }
        if (type == SQL_HANDLE_STMT) {
            return AllocStatement(parent, output);
        }
        return parent->Fail("HY092", "Descriptor handles are not made by this driver manager");
    });
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle) {
    return OnHandle(type, handle, [&](StandinHandle& own) -> SQLRETURN {
        const SQLRETURN rc = ks::standin::FreeInner(&own);
        if (SQL_SUCCEEDED(rc)) {
            ks::standin::DeleteHandle(&own);
        }
        return rc;
    });
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV environment, SQLINTEGER attribute, SQLPOINTER value,
                                SQLINTEGER length) {
    return OnHandle(SQL_HANDLE_ENV, environment, [&](StandinHandle& own) -> SQLRETURN {
        // An integer travels inside the pointer argument itself, so it can be kept after the call.
        // A string would be only an address, whose memory the application may reuse.
        if (!IsInteger(length)) {
            return own.Fail("HY024", "Only integer environment attributes are kept");
        }
        own.attributes.emplace_back(attribute, value);
        // Libraries that already have an environment under this one get the value at once.
        for (const auto& [library, inner] : own.environments) {
            library->entries().SQLSetEnvAttr(inner, attribute, value, length);
        }
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value,
                                    SQLINTEGER length) {
    return OnHandle(SQL_HANDLE_DBC, connection, [&](StandinHandle& own) -> SQLRETURN {
        // Once the library has a connection handle the attribute goes straight to it, strings
        // included, and is not added to the kept list.
        if (own.inner != SQL_NULL_HANDLE) {
            return own.library->entries().SQLSetConnectAttr(own.inner, attribute, value, length);
        }
        if (!IsInteger(length)) {
            return own.Fail("HY024", "Only integer attributes are kept before a connection");
        }
        own.attributes.emplace_back(attribute, value);
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLDriverConnect(SQLHDBC connection, SQLHWND window, SQLCHAR* in,
                                   SQLSMALLINT in_length, SQLCHAR* out, SQLSMALLINT out_capacity,
                                   SQLSMALLINT* out_length, SQLUSMALLINT completion) {
    return OnHandle(SQL_HANDLE_DBC, connection, [&](StandinHandle& own) -> SQLRETURN {
        if (in == nullptr) {
            return own.Fail("HY009", "Invalid use of null pointer");
        }
        const auto* text = reinterpret_cast<const char*>(in);
        // SQL_NTS means the text ends at its null byte; any other length is taken as the count of
        // bytes.
        const std::string_view string =
            in_length == SQL_NTS ? std::string_view(text)
                                 : std::string_view(text, static_cast<std::size_t>(in_length));
        // The library is chosen anew from each connection string, so one connection handle may
        // move from one library to another between connects.
        const SQLRETURN prepared = PrepareConnection(&own, ks::standin::LibraryFor(string));
        if (prepared != SQL_SUCCESS) {
            return prepared;
        }
        // A string that names no data source goes to the host's unixODBC
        // (through Wine's odbc32), which then asks its own dialog plug-in
        // and takes the window for a pointer to its own window record: a
        // Win32 handle makes it read whatever memory lies at that number,
        // which may leave the call failing with a garbage result or stuck
        // for ever. The host shows no Win32 dialog anyway: it gets no window.
        if (!ks::standin::NamesDataSource(string)) {
            window = nullptr;
        }
        return own.library->entries().SQLDriverConnect(own.inner, window, in, in_length, out,
                                                        out_capacity, out_length, completion);
    });
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record,
                                SQLCHAR* state, SQLINTEGER* native, SQLCHAR* text,
                                SQLSMALLINT capacity, SQLSMALLINT* length) {
    return ks::GuardEntry(SQL_ERROR, [&]() -> SQLRETURN {
        // FindHandle is used here and not BeginCall, which would clear the very diagnostic the
        // application is asking for.
        ks::standin::StandinHandle* own = ks::standin::FindHandle(handle, type);
        if (own == nullptr) {
            return SQL_INVALID_HANDLE;
        }
        if (own->state.empty()) {
            if (own->inner == SQL_NULL_HANDLE) {
                return SQL_NO_DATA;
            }
            return own->library->entries().SQLGetDiagRec(type, own->inner, record, state, native,
                                                         text, capacity, length);
        }
        return ks::standin::OwnDiagnostic(*own, record, state, native, text, capacity, length);
    });
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion) {
    if (type != SQL_HANDLE_DBC) {
        return SQL_ERROR;  // connections end their transactions one by one here
    }
    // Forward does not fit, because it passes the handle as first argument and SQLEndTran takes
    // the handle type before it. The check for a missing entry is therefore repeated here.
    return ks::standin::Served(type, handle, [&](StandinHandle& own) -> SQLRETURN {
        const auto end = own.library->entries().SQLEndTran;
        return end == nullptr ? own.Fail("IM001", "Driver does not support this function")
                              : end(type, own.inner, completion);
    });
}
