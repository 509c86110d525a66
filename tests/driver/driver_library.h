// The driver as built, loaded once for the process, and the ODBC entries
// the tests call through it.
#pragma once

#include "lib/base/platform/process/dynlib.h"
#include "lib/odbc/odbcapi.h"

namespace ks::test::driver {

// Loaded once and kept, as driver managers keep drivers: the foundation's
// heaps keep a table of their areas for the life of the process, which an
// unloaded library would leave behind.
inline ks::os::DynamicLibrary& DriverLibrary() {
    static auto* library = new ks::os::DynamicLibrary;
    if (!library->loaded()) {
        library->Load(KS_DRIVER_LIBRARY);
    }
    return *library;
}

// The entries of the built driver that run statements; null where the
// library lacks one.
struct DriverEntries {
    using AllocHandle = SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
    using FreeHandle = SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE);
    using DriverConnect = SQLRETURN(SQL_API*)(SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                                              SQLSMALLINT, SQLSMALLINT*, SQLUSMALLINT);
    using Disconnect = SQLRETURN(SQL_API*)(SQLHDBC);
    using GetDiagRec = SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*,
                                           SQLINTEGER*, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*);
    using Text = SQLRETURN(SQL_API*)(SQLHSTMT, SQLCHAR*, SQLINTEGER);
    using Count = SQLRETURN(SQL_API*)(SQLHSTMT, SQLSMALLINT*);
    using Fetch = SQLRETURN(SQL_API*)(SQLHSTMT);
    using GetData = SQLRETURN(SQL_API*)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN,
                                        SQLLEN*);
    using BindParameter = SQLRETURN(SQL_API*)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT,
                                              SQLSMALLINT, SQLULEN, SQLSMALLINT, SQLPOINTER, SQLLEN,
                                              SQLLEN*);
    using FreeStmt = SQLRETURN(SQL_API*)(SQLHSTMT, SQLUSMALLINT);
    using SetStmtAttr = SQLRETURN(SQL_API*)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER);
    using FetchScroll = SQLRETURN(SQL_API*)(SQLHSTMT, SQLSMALLINT, SQLLEN);

    AllocHandle alloc = Find<AllocHandle>("SQLAllocHandle");
    FreeHandle free = Find<FreeHandle>("SQLFreeHandle");
    DriverConnect connect = Find<DriverConnect>("SQLDriverConnect");
    Disconnect disconnect = Find<Disconnect>("SQLDisconnect");
    GetDiagRec diag = Find<GetDiagRec>("SQLGetDiagRec");
    Text prepare = Find<Text>("SQLPrepare");
    Text exec_direct = Find<Text>("SQLExecDirect");
    Fetch execute = Find<Fetch>("SQLExecute");
    Count num_params = Find<Count>("SQLNumParams");
    Count num_result_cols = Find<Count>("SQLNumResultCols");
    Fetch fetch = Find<Fetch>("SQLFetch");
    GetData get_data = Find<GetData>("SQLGetData");
    BindParameter bind_parameter = Find<BindParameter>("SQLBindParameter");
    FreeStmt free_stmt = Find<FreeStmt>("SQLFreeStmt");
    SetStmtAttr set_stmt_attr = Find<SetStmtAttr>("SQLSetStmtAttr");
    FetchScroll fetch_scroll = Find<FetchScroll>("SQLFetchScroll");

    bool complete() const {
        return alloc && free && connect && disconnect && diag && prepare && exec_direct &&
               execute && num_params && num_result_cols && fetch && get_data && bind_parameter &&
               free_stmt && set_stmt_attr && fetch_scroll;
    }

  private:
    template <typename Function>
    static Function Find(const char* name) {
        return DriverLibrary().FindFunction<Function>(name);
    }
};

}  // namespace ks::test::driver
