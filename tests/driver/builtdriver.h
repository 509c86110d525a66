// The entries of the driver as built (driver_library.h) that the tests of
// stopping a statement call.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lib/odbc/odbcapi.h"
#include "tests/driver/driver_library.h"

namespace ks::test::driver {

// The built driver's entries, each null when the library lacks it.
struct BuiltDriver {
    // Each lookup takes its signature from the member it fills, so an entry's type is written only
    // once, in the declarations below. A missing name is not reported here; complete() tells.
    BuiltDriver() {
        // Held by reference and not owned: the pointers are good only while the library stays
        // loaded.
        ks::os::DynamicLibrary& library = DriverLibrary();
        alloc = library.FindFunction<decltype(alloc)>("SQLAllocHandle");
        free = library.FindFunction<decltype(free)>("SQLFreeHandle");
        set_env_attr = library.FindFunction<decltype(set_env_attr)>("SQLSetEnvAttr");
        connect = library.FindFunction<decltype(connect)>("SQLDriverConnect");
        disconnect = library.FindFunction<decltype(disconnect)>("SQLDisconnect");
        exec_direct = library.FindFunction<decltype(exec_direct)>("SQLExecDirect");
        set_stmt_attr = library.FindFunction<decltype(set_stmt_attr)>("SQLSetStmtAttr");
        fetch = library.FindFunction<decltype(fetch)>("SQLFetch");
        get_data = library.FindFunction<decltype(get_data)>("SQLGetData");
        free_stmt = library.FindFunction<decltype(free_stmt)>("SQLFreeStmt");
        cancel = library.FindFunction<decltype(cancel)>("SQLCancel");
        diag = library.FindFunction<decltype(diag)>("SQLGetDiagRec");
    }
    // Has to be true before an entry is called, States() included, since one missing name leaves a
    // null pointer among the others.
    bool complete() const {
        return alloc && free && set_env_attr && connect && disconnect && exec_direct &&
               set_stmt_attr && fetch && get_data && free_stmt && cancel && diag;
    }
    // The SQLSTATEs of the handle's diagnostic records, blank-separated.
    std::string States(SQLSMALLINT type, SQLHANDLE handle) const {
        std::string states;
        // ODBC numbers diagnostic records from 1. The loop has no count to go by: it asks for the
        // next record until the answer is something other than SQL_SUCCESS, as it is past the last
        // one.
        for (SQLSMALLINT number = 1;; ++number) {
            // A SQLSTATE has five characters; the sixth byte is for the NUL.
            SQLCHAR state[6] = {};
            SQLCHAR text[512] = {};
            if (diag(type, handle, number, state, nullptr, text, sizeof text, nullptr) !=
                SQL_SUCCESS) {
                return states;
            }
            // The blank goes in front of each state but the first, so two records read like "01004
            // 07009" and no records give an empty string.
            states += (states.empty() ? "" : " ") + std::string(reinterpret_cast<char*>(state));
        }
    }

    // The lookup goes by name and cannot check a signature, so these must agree with the library's
    // entries, the calling convention in SQL_API included.
    SQLRETURN(SQL_API* alloc)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*) = nullptr;
    SQLRETURN(SQL_API* free)(SQLSMALLINT, SQLHANDLE) = nullptr;
    SQLRETURN(SQL_API* set_env_attr)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) = nullptr;
    SQLRETURN(SQL_API* connect)(SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
                                SQLSMALLINT*, SQLUSMALLINT) = nullptr;
    SQLRETURN(SQL_API* disconnect)(SQLHDBC) = nullptr;
    SQLRETURN(SQL_API* exec_direct)(SQLHSTMT, SQLCHAR*, SQLINTEGER) = nullptr;
    SQLRETURN(SQL_API* set_stmt_attr)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER) = nullptr;
    SQLRETURN(SQL_API* fetch)(SQLHSTMT) = nullptr;
    SQLRETURN(SQL_API* get_data)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN,
                                 SQLLEN*) = nullptr;
    SQLRETURN(SQL_API* free_stmt)(SQLHSTMT, SQLUSMALLINT) = nullptr;
    SQLRETURN(SQL_API* cancel)(SQLHSTMT) = nullptr;
    SQLRETURN(SQL_API* diag)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*,
                             SQLSMALLINT, SQLSMALLINT*) = nullptr;
};

}  // namespace ks::test::driver
