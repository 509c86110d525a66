// A library that serves ODBC calls: a registered driver or the system's
// driver manager, with the entries the stand-in forwards to it.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "lib/base/platform/process/dynlib.h"
#include "lib/odbc/odbcapi.h"

namespace ks::standin {

// Every ODBC entry the stand-in forwards, with its function identifier,
// each resolved from the library by its name (null where the library lacks
// it).
#define KS_ODBCDM_ENTRIES(X)                        \
    X(SQLAllocHandle, SQL_API_SQLALLOCHANDLE)       \
    X(SQLBindCol, SQL_API_SQLBINDCOL)               \
    X(SQLBindParameter, SQL_API_SQLBINDPARAMETER)   \
    X(SQLColumns, SQL_API_SQLCOLUMNS)               \
    X(SQLDescribeCol, SQL_API_SQLDESCRIBECOL)       \
    X(SQLDescribeParam, SQL_API_SQLDESCRIBEPARAM)   \
    X(SQLDisconnect, SQL_API_SQLDISCONNECT)         \
    X(SQLDriverConnect, SQL_API_SQLDRIVERCONNECT)   \
    X(SQLEndTran, SQL_API_SQLENDTRAN)               \
    X(SQLExecDirect, SQL_API_SQLEXECDIRECT)         \
    X(SQLExecute, SQL_API_SQLEXECUTE)               \
    X(SQLFetch, SQL_API_SQLFETCH)                   \
    X(SQLFreeHandle, SQL_API_SQLFREEHANDLE)         \
    X(SQLFreeStmt, SQL_API_SQLFREESTMT)             \
    X(SQLGetData, SQL_API_SQLGETDATA)               \
    X(SQLGetDiagRec, SQL_API_SQLGETDIAGREC)         \
    X(SQLGetFunctions, SQL_API_SQLGETFUNCTIONS)     \
    X(SQLGetInfo, SQL_API_SQLGETINFO)               \
    X(SQLGetTypeInfo, SQL_API_SQLGETTYPEINFO)       \
    X(SQLMoreResults, SQL_API_SQLMORERESULTS)       \
    X(SQLNumParams, SQL_API_SQLNUMPARAMS)           \
    X(SQLNumResultCols, SQL_API_SQLNUMRESULTCOLS)   \
    X(SQLPrepare, SQL_API_SQLPREPARE)               \
    X(SQLPrimaryKeys, SQL_API_SQLPRIMARYKEYS)       \
    X(SQLRowCount, SQL_API_SQLROWCOUNT)             \
    X(SQLSetConnectAttr, SQL_API_SQLSETCONNECTATTR) \
    X(SQLSetEnvAttr, SQL_API_SQLSETENVATTR)         \
    X(SQLStatistics, SQL_API_SQLSTATISTICS)         \
    X(SQLTables, SQL_API_SQLTABLES)

struct OdbcEntries {
#define KS_ODBCDM_MEMBER(name, id) decltype(&::name) name = nullptr;
    KS_ODBCDM_ENTRIES(KS_ODBCDM_MEMBER)
#undef KS_ODBCDM_MEMBER
};

// SQLGetFunctions answered from the entries a library has, for a library
// that does not answer it itself (a driver may export it only under its
// decorated name, leaving the answer to the driver manager).
SQLRETURN AnswerFunctions(const OdbcEntries& entries, SQLUSMALLINT function,
                          SQLUSMALLINT* supported);

class OdbcLibrary {
  public:
    explicit OdbcLibrary(std::string file) : file_(std::move(file)) {}

    // Loads the file at the first call (once, whichever thread calls); false
    // with error() set when it cannot be loaded or lacks SQLAllocHandle.
    bool Load();
    const OdbcEntries& entries() const { return entries_; }
    const std::string& file() const { return file_; }
    const std::string& error() const { return library_.error(); }

  private:
    std::mutex mutex_;
    std::string file_;
    ks::os::DynamicLibrary library_;
    OdbcEntries entries_;
};

// The library that serves a connection with this connection string: the
// registered driver it names, else the system's driver manager. Never null;
// lives for the process.
OdbcLibrary* LibraryFor(std::string_view connection);

}  // namespace ks::standin
