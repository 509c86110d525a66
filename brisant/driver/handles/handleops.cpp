// Allocating and freeing handles; the environment's attributes.
#include "brisant/driver/handles/handleops.h"

#include <cstdint>

#include "brisant/driver/handles/callframe.h"
#include "brisant/driver/handles/lifecycle.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

namespace {

// Dispatches handle allocation and freeing by handle type, and reads and writes the environment's
// attributes. Connections, statements and descriptors are allocated inside the parent's frame, so
// a failure is queued on the parent and the queue's code becomes the result. An environment has no
// parent, so its result is returned directly. Freeing is not framed here, because the queue a
// frame reads at its end would be gone with the record. Both attribute functions find their field
// through one mapping, which gives null for an unknown attribute.
SQLUINTEGER* EnvAttrWord(DRVENVDATA& environment, SQLINTEGER attribute) {
    switch (attribute) {
        case SQL_ATTR_ODBC_VERSION:
            return &environment.odbc_version;
        case SQL_ATTR_CONNECTION_POOLING:
            return &environment.connection_pooling;
        case SQL_ATTR_CP_MATCH:
            return &environment.cp_match;
        case SQL_ATTR_OUTPUT_NTS:
            return &environment.output_nts;
        default:
            return nullptr;
    }
}

// A null `handle` is stored as well, so a failed allocation leaves null in the caller's variable
// and not an old value.
template <typename Handle>
void Store(SQLHANDLE* output, Handle* handle) {
    if (output != nullptr) {
        *output = handle;
    }
}

}  // namespace

SQLRETURN AllocHandle(SQLSMALLINT handle_type, SQLHANDLE input, SQLHANDLE* output) {
    switch (handle_type) {
        case SQL_HANDLE_ENV: {
            if (output == nullptr) {
                // Nobody could ever free it.
                return SQL_SUCCESS;
            }
            DRVENVDATA* environment = DriverAllocEnvironment();
            if (environment == nullptr) {
                return SQL_ERROR;
            }
            Store(output, environment);
            return SQL_SUCCESS;
        }
        case SQL_HANDLE_DBC:
            // When no connection can be made, "HY001" is in the environment's queue and null in
            // the output; RunFramed derives the return code from that queue.
            return RunFramed<DRVENVDATA>(input, [&](DRVENVDATA& environment) {
                Store(output, DriverAllocConnection(environment.queue.get(), environment));
            });
        case SQL_HANDLE_STMT:
            // This frame holds the connection's mutex, so allocations on one connection run one
            // after another. DriverAllocStatement takes statements_mutex inside it, in that order.
            return RunFramed<DRVCONNDATA>(input, [&](DRVCONNDATA& connection) {
                Store(output, DriverAllocStatement(connection.queue.get(), connection));
            });
        case SQL_HANDLE_DESC:
            return RunFramed<DRVCONNDATA>(input, [&](DRVCONNDATA& connection) {
                Store(output, AllocExplicitDescriptor(connection));
            });
        default:
            // Nothing is allocated, and the caller must not think otherwise.
            return SQL_ERROR;
    }
}

SQLRETURN FreeHandle(SQLSMALLINT handle_type, SQLHANDLE handle) {
    switch (handle_type) {
        case SQL_HANDLE_ENV:
            // FindHandle compares the type too: a live connection handle passed as SQL_HANDLE_ENV
            // gives SQL_INVALID_HANDLE and is not cast.
            if (auto* environment = FindHandle<DRVENVDATA>(handle)) {
                DriverFreeEnvironment(environment);
                return SQL_SUCCESS;
            }
            return SQL_INVALID_HANDLE;
        case SQL_HANDLE_DBC:
            if (auto* connection = FindHandle<DRVCONNDATA>(handle)) {
                DriverFreeConnection(connection);
                return SQL_SUCCESS;
            }
            return SQL_INVALID_HANDLE;
        case SQL_HANDLE_STMT:
            // Statements skip FindHandle because a call on another thread may still be using the
            // record; this path pins it and waits for that call.
            return FreeStatementHandle(handle);
        case SQL_HANDLE_DESC:
            if (auto* descriptor = FindHandle<DRVDESCDATA>(handle)) {
                return FreeExplicitDescriptor(descriptor);
            }
            return SQL_INVALID_HANDLE;
        default:
            return SQL_INVALID_HANDLE;
    }
}

void GetEnvAttr(DRVENVDATA& environment, SQLINTEGER attribute, SQLPOINTER value) {
    // The value is copied as a whole SQLUINTEGER, so the caller's buffer must have room for four
    // bytes.
    SQLUINTEGER* word = EnvAttrWord(environment, attribute);
    if (value != nullptr && word != nullptr) {
        *static_cast<SQLUINTEGER*>(value) = *word;
    }
}

void SetEnvAttr(DRVENVDATA& environment, SQLINTEGER attribute, SQLPOINTER value) {
    // The number travels in the pointer itself and is not an address to read: SQL_OV_ODBC3 arrives
    // as a pointer of value 3, and 3 is stored. On 64-bit platforms only the low 32 bits are kept.
    if (SQLUINTEGER* word = EnvAttrWord(environment, attribute)) {
        *word = static_cast<SQLUINTEGER>(reinterpret_cast<std::uintptr_t>(value));
    }
}

}  // namespace ks::driver
