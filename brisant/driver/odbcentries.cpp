// The ODBC entries of the driver: each checks its handle, runs the frame of
// its level (handles/callframe.h) around an internal function, and lets no
// exception out.
#include "brisant/driver/connect/connect.h"
#include "brisant/driver/connect/transaction.h"
#include "brisant/driver/diag/diagentries.h"
#include "brisant/driver/handles/callframe.h"
#include "brisant/driver/handles/handleops.h"
#include "brisant/driver/info/driverinfo.h"

using ks::GuardEntry;
using ks::driver::DRVCONNDATA;
using ks::driver::DRVENVDATA;
using ks::driver::RunFramed;

extern "C" {

// HandleType is known only at run time, so the entry cannot name one record type for RunFramed and
// leaves the handles to AllocHandle. GuardEntry is still needed, as in every entry here: the
// caller reaches the driver through a C interface, and an exception must not cross it.
KS_EXPORT SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT HandleType, SQLHANDLE InputHandle,
                                           SQLHANDLE* OutputHandle) {
    return GuardEntry(
        SQL_ERROR, [&] { return ks::driver::AllocHandle(HandleType, InputHandle, OutputHandle); });
}

// Like the allocation, this goes without RunFramed, because the record type depends on HandleType.
KS_EXPORT SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT HandleType, SQLHANDLE Handle) {
    return GuardEntry(SQL_ERROR, [&] { return ks::driver::FreeHandle(HandleType, Handle); });
}

// The buffer length is not used and the string length is not written, so a caller's length
// variable keeps its old value.
KS_EXPORT SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute,
                                          SQLPOINTER Value, SQLINTEGER /*BufferLength*/,
                                          SQLINTEGER* /*StringLength*/) {
    return GuardEntry(SQL_ERROR, [&] {
        // The template argument names the kind of record the handle must stand for; the internal
        // function then works on a reference and has no handle to check.
        return RunFramed<DRVENVDATA>(EnvironmentHandle, [&](DRVENVDATA& environment) {
            ks::driver::GetEnvAttr(environment, Attribute, Value);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute,
                                          SQLPOINTER Value, SQLINTEGER /*StringLength*/) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVENVDATA>(EnvironmentHandle, [&](DRVENVDATA& environment) {
            ks::driver::SetEnvAttr(environment, Attribute, Value);
        });
    });
}

// Each text is paired with its own length, so a length given as SQL_NTS is passed on for the
// internal function to resolve. The order is data source, user, password; all three pairs have the
// same type, so the compiler would not notice a swap.
KS_EXPORT SQLRETURN SQL_API SQLConnect(SQLHDBC ConnectionHandle, SQLCHAR* ServerName,
                                       SQLSMALLINT NameLength1, SQLCHAR* UserName,
                                       SQLSMALLINT NameLength2, SQLCHAR* Authentication,
                                       SQLSMALLINT NameLength3) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVCONNDATA>(ConnectionHandle, [&](DRVCONNDATA& connection) {
            ks::driver::Connect(connection, {ServerName, NameLength1}, {UserName, NameLength2},
                                {Authentication, NameLength3});
        });
    });
}

// Only the input string is paired with its length. The output buffer, its size and the length
// pointer go on separately, since DriverConnect has to fill them.
KS_EXPORT SQLRETURN SQL_API SQLDriverConnect(SQLHDBC ConnectionHandle, SQLHWND WindowHandle,
                                             SQLCHAR* InConnectionString, SQLSMALLINT StringLength1,
                                             SQLCHAR* OutConnectionString, SQLSMALLINT BufferLength,
                                             SQLSMALLINT* StringLength2,
                                             SQLUSMALLINT DriverCompletion) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVCONNDATA>(ConnectionHandle, [&](DRVCONNDATA& connection) {
            ks::driver::DriverConnect(connection, WindowHandle, {InConnectionString, StringLength1},
                                      OutConnectionString, BufferLength, StringLength2,
                                      DriverCompletion);
        });
    });
}

// None of the strings or lengths reaches BrowseConnect, so the output buffer and its length stay
// unwritten. The function is exported, yet GetFunctions answers SQL_FALSE for it.
KS_EXPORT SQLRETURN SQL_API SQLBrowseConnect(SQLHDBC ConnectionHandle,
                                             SQLCHAR* /*InConnectionString*/,
                                             SQLSMALLINT /*StringLength1*/,
                                             SQLCHAR* /*OutConnectionString*/,
                                             SQLSMALLINT /*BufferLength*/,
                                             SQLSMALLINT* /*StringLength2*/) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVCONNDATA>(ConnectionHandle, ks::driver::BrowseConnect);
    });
}

// Disconnect needs nothing but the connection, so it is passed to the frame directly, without a
// lambda.
KS_EXPORT SQLRETURN SQL_API SQLDisconnect(SQLHDBC ConnectionHandle) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVCONNDATA>(ConnectionHandle, ks::driver::Disconnect);
    });
}

// Unlike the environment's entry, this one passes on the buffer size and the length pointer, which
// a text attribute needs.
KS_EXPORT SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC ConnectionHandle, SQLINTEGER Attribute,
                                              SQLPOINTER Value, SQLINTEGER BufferLength,
                                              SQLINTEGER* StringLength) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVCONNDATA>(ConnectionHandle, [&](DRVCONNDATA& connection) {
            ks::driver::GetConnectAttr(connection, Attribute, Value, BufferLength, StringLength);
        });
    });
}

// The length is dropped here, so SetConnectAttr has only the attribute and the pointer to go by.
KS_EXPORT SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC ConnectionHandle, SQLINTEGER Attribute,
                                              SQLPOINTER Value, SQLINTEGER /*StringLength*/) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVCONNDATA>(ConnectionHandle, [&](DRVCONNDATA& connection) {
            ks::driver::SetConnectAttr(connection, Attribute, Value);
        });
    });
}

// GetInfo returns nothing, so the return code has to come from the frame. An unknown information
// type, for instance, leaves HY096 in the connection's queue.
KS_EXPORT SQLRETURN SQL_API SQLGetInfo(SQLHDBC ConnectionHandle, SQLUSMALLINT InfoType,
                                       SQLPOINTER InfoValue, SQLSMALLINT BufferLength,
                                       SQLSMALLINT* StringLength) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVCONNDATA>(ConnectionHandle, [&](DRVCONNDATA& connection) {
            ks::driver::GetInfo(connection, InfoType, InfoValue, BufferLength, StringLength);
        });
    });
}

// Runs without the frame: GetFunctions uses neither the connection nor its queue, so the handle is
// only checked for existence.
KS_EXPORT SQLRETURN SQL_API SQLGetFunctions(SQLHDBC ConnectionHandle, SQLUSMALLINT FunctionId,
                                            SQLUSMALLINT* Supported) {
    return GuardEntry(SQL_ERROR, [&] {
        if (ks::driver::FindHandle<DRVCONNDATA>(ConnectionHandle) == nullptr) {
            // Both returns spell out SQLRETURN because a lambda's deduced return type must be the
            // same at each return, and the bare constants are of type int.
            return SQLRETURN{SQL_INVALID_HANDLE};
        }
        ks::driver::GetFunctions(FunctionId, Supported);
        // The result is success even for a null Supported, in which case GetFunctions has written
        // nothing.
        return SQLRETURN{SQL_SUCCESS};
    });
}

// The handle type picks the record type for the frame, so each level needs its own RunFramed call.
// The driver manager also brings the ODBC 2 function SQLTransact here.
KS_EXPORT SQLRETURN SQL_API SQLEndTran(SQLSMALLINT HandleType, SQLHANDLE Handle,
                                       SQLSMALLINT CompletionType) {
    return GuardEntry(SQL_ERROR, [&] {
        switch (HandleType) {
            case SQL_HANDLE_ENV:
                return RunFramed<DRVENVDATA>(Handle, [&](DRVENVDATA& environment) {
                    // The queue is passed beside the record, so that messages land on the handle
                    // the application named and can be read from it afterwards.
                    ks::driver::EndEnvironmentTransaction(environment.queue.get(), environment,
                                                          CompletionType);
                });
            case SQL_HANDLE_DBC:
                return RunFramed<DRVCONNDATA>(Handle, [&](DRVCONNDATA& connection) {
                    ks::driver::EndConnectionTransaction(connection.queue.get(), connection,
                                                         CompletionType);
                });
            default:
                // The cast is needed for the lambda's return type: the conditional alone would be
                // an int, unlike the other branches.
                return static_cast<SQLRETURN>(Handle == nullptr ? SQL_INVALID_HANDLE : SQL_SUCCESS);
        }
    });
}

// Reads what an earlier call left on the handle, so it goes without the frame that other entries
// run in. HandleType selects the record type, which is why the handle is passed on unchecked.
KS_EXPORT SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT HandleType, SQLHANDLE Handle,
                                          SQLSMALLINT RecNumber, SQLCHAR* Sqlstate,
                                          SQLINTEGER* NativeError, SQLCHAR* MessageText,
                                          SQLSMALLINT BufferLength, SQLSMALLINT* TextLength) {
    return GuardEntry(SQL_ERROR, [&] {
        return ks::driver::GetDiagRec(HandleType, Handle, RecNumber, Sqlstate, NativeError,
                                      MessageText, BufferLength, TextLength);
    });
}

// Follows the same path as SQLGetDiagRec. What DiagInfo points to depends on DiagIdentifier, a
// number or a text, so it is passed on untyped together with its buffer size.
KS_EXPORT SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT HandleType, SQLHANDLE Handle,
                                            SQLSMALLINT RecNumber, SQLSMALLINT DiagIdentifier,
                                            SQLPOINTER DiagInfo, SQLSMALLINT BufferLength,
                                            SQLSMALLINT* StringLength) {
    return GuardEntry(SQL_ERROR, [&] {
        return ks::driver::GetDiagField(HandleType, Handle, RecNumber, DiagIdentifier, DiagInfo,
                                        BufferLength, StringLength);
    });
}

}  // extern "C"
