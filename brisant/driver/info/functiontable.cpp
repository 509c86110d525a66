// SQLGetFunctions: the functions the driver exports, and those the driver
// manager maps onto them.
#include <algorithm>
#include <array>
#include <span>

#include "brisant/driver/info/driverinfo.h"

namespace ks::driver {

namespace {

// Every ODBC function the driver exports (isamdrv32.exports) but
// SQLBrowseConnect, which connects nothing, and the ODBC 2 functions the
// driver manager answers through them: SQLError through SQLGetDiagRec,
// SQLTransact through SQLEndTran.
constexpr auto kSupportedFunctions = std::to_array<SQLUSMALLINT>({
    SQL_API_SQLALLOCHANDLE,   SQL_API_SQLBINDCOL,       SQL_API_SQLBINDPARAMETER,
    SQL_API_SQLCANCEL,        SQL_API_SQLCONNECT,       SQL_API_SQLDESCRIBECOL,
    SQL_API_SQLDESCRIBEPARAM, SQL_API_SQLDISCONNECT,    SQL_API_SQLDRIVERCONNECT,
    SQL_API_SQLENDTRAN,       SQL_API_SQLEXECDIRECT,    SQL_API_SQLEXECUTE,
    SQL_API_SQLFREEHANDLE,    SQL_API_SQLFREESTMT,      SQL_API_SQLGETCONNECTATTR,
    SQL_API_SQLGETCURSORNAME, SQL_API_SQLGETDESCFIELD,  SQL_API_SQLGETDESCREC,
    SQL_API_SQLGETDIAGFIELD,  SQL_API_SQLGETDIAGREC,    SQL_API_SQLGETENVATTR,
    SQL_API_SQLGETFUNCTIONS,  SQL_API_SQLGETINFO,       SQL_API_SQLGETSTMTATTR,
    SQL_API_SQLMORERESULTS,   SQL_API_SQLNUMPARAMS,     SQL_API_SQLPARAMDATA,
    SQL_API_SQLPREPARE,       SQL_API_SQLPUTDATA,       SQL_API_SQLSETCONNECTATTR,
    SQL_API_SQLSETCURSORNAME, SQL_API_SQLSETDESCFIELD,  SQL_API_SQLSETDESCREC,
    SQL_API_SQLSETENVATTR,    SQL_API_SQLSETSTMTATTR,   SQL_API_SQLERROR,
    SQL_API_SQLTRANSACT,      SQL_API_SQLCLOSECURSOR,   SQL_API_SQLCOLATTRIBUTE,
    SQL_API_SQLEXTENDEDFETCH, SQL_API_SQLFETCH,         SQL_API_SQLFETCHSCROLL,
    SQL_API_SQLGETDATA,       SQL_API_SQLNUMRESULTCOLS, SQL_API_SQLROWCOUNT,
    SQL_API_SQLSETPOS,
});

// The catalog functions (catalogentries.cpp), exported all eight.
constexpr auto kCatalogFunctions = std::to_array<SQLUSMALLINT>({
    SQL_API_SQLCOLUMNPRIVILEGES,
    SQL_API_SQLCOLUMNS,
    SQL_API_SQLGETTYPEINFO,
    SQL_API_SQLPRIMARYKEYS,
    SQL_API_SQLSPECIALCOLUMNS,
    SQL_API_SQLSTATISTICS,
    SQL_API_SQLTABLEPRIVILEGES,
    SQL_API_SQLTABLES,
});

// Ids 0 to 99 have an element in the array answer. A function with a higher id, such as
// SQLAllocHandle at 1001, shows up only in the bitmap or when asked for by its own id.
constexpr std::size_t kAllFunctionsSize = 100;

// Searches both lists, so a function added to either is reported by the single-id answer and,
// below id 100, by the array; the bitmap walks the same lists itself.
bool Supported(SQLUSMALLINT id) {
    return std::find(kSupportedFunctions.begin(), kSupportedFunctions.end(), id) !=
               kSupportedFunctions.end() ||
           std::find(kCatalogFunctions.begin(), kCatalogFunctions.end(), id) !=
               kCatalogFunctions.end();
}

}  // namespace

void GetFunctions(SQLUSMALLINT id, SQLUSMALLINT* supported) {
    if (supported == nullptr) {
        return;
    }
    // The summary ids are taken before the single lookup because they ask for many elements, not
    // one.
    if (id == SQL_API_ODBC3_ALL_FUNCTIONS) {
        // The loop below only sets bits, so whatever the caller's memory held must be cleared
        // first or it would read as supported functions.
        std::fill_n(supported, SQL_API_ODBC3_ALL_FUNCTIONS_SIZE, SQLUSMALLINT{0});
        // The spans give two arrays of different lengths one type, so a single loop serves both.
        for (const auto& list : {std::span<const SQLUSMALLINT>(kSupportedFunctions),
                                 std::span<const SQLUSMALLINT>(kCatalogFunctions)}) {
            for (SQLUSMALLINT function : list) {
                // Sixteen ids share a word: the id divided by 16 picks the word, the remainder the
                // bit. Id 1001 gives word 62 and bit 9, since 62 * 16 + 9 = 1001.
                supported[function >> 4] |= static_cast<SQLUSMALLINT>(1U << (function & 0xF));
            }
        }
        return;
    }
    if (id == SQL_API_ALL_FUNCTIONS) {
        // Each element is assigned, SQL_FALSE included, so this form needs no clearing beforehand.
        for (std::size_t function = 0; function < kAllFunctionsSize; ++function) {
            supported[function] =
                Supported(static_cast<SQLUSMALLINT>(function)) ? SQL_TRUE : SQL_FALSE;
        }
        return;
    }
    *supported = Supported(id) ? SQL_TRUE : SQL_FALSE;
}

}  // namespace ks::driver
