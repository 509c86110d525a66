// The record behind a local catalog handle and what the catalog's
// operations share: building it from its attributes, the system tables it
// defines, open attributes, unique numbers and names.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "lib/base/platform/entryguard.h"
#include "lib/datasrc/catalog/rows/definitioncache.h"
#include "lib/datasrc/layout.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/entryreport.h"

struct tagCATALOGDATA {
    std::string qualifier;    // directory of the catalog files
    std::string variables;    // handed to the file handlers
    std::string environment;  // named environment of the file handlers
    int filetype = 0;
    int dataformat = 1;
    int layout = 0;
    std::string layoutfile;
    int is_protected = 0;  // SYSUSERS and SYSPRIVILEGES exist and are checked
    int nullable = 2;
    std::optional<std::string> null_character;
    ks::datasrc::SystemTables tablelist;
    DBCHANDLE sysschemata = nullptr;
    DBCHANDLE systables = nullptr;
    DBCHANDLE syscolumns = nullptr;
    DBCHANDLE sysindexes = nullptr;
    DBCHANDLE sysprivileges = nullptr;
    DBCHANDLE systableconstraints = nullptr;
    DBCHANDLE sysreferentialconstraints = nullptr;
    DBCHANDLE syscheckconstraints = nullptr;
    DBCHANDLE syskeycolumnusage = nullptr;
    ks::catalog::DefinitionCache definitions;  // table definitions loaded before
};
using CATALOGDATA = tagCATALOGDATA;
using PCATALOGDATA = tagCATALOGDATA*;

namespace ks::catalog {

// The catalog the attribute string describes, its system tables parsed from
// the layout; null (with the messages) when it cannot be built. `open`
// marks a catalog that already exists: one whose SYSPRIVILEGES file is
// there stays protected whatever the attributes say.
std::unique_ptr<CATALOGDATA> GetCatalogData(DBCHANDLE queue, const KSTCHAR_T* attributes,
                                            DBCLEN length, bool open);

// The system table `name` of the layout, or null.
PDSTABLE_S GetCatalogTable(const CATALOGDATA& catalog, std::string_view name);
// Whether `name` is a table only a protected catalog has.
bool IsProtectedOnly(std::string_view name);
// The handle the catalog keeps open for the system table `name`, or null
// for a table it does not keep.
DBCHANDLE* KeptHandle(CATALOGDATA& catalog, std::string_view name);

// Open attributes of a system table for `access` ("Select", "Insert",
// "Update", "Delete").
std::string SetMode(const CATALOGDATA& catalog, std::string_view access);
// The mode string of the file handler's create, delete and count.
std::string FileMode(const CATALOGDATA& catalog);

// Process-wide increasing numbers, the first the current time in seconds.
std::uint32_t CreateUniqueNumber();
// `prefix`, the catalog's identifier, "_" and a new unique number.
std::string CreateUniqueName(const CATALOGDATA& catalog, std::string_view prefix);

// The catalog behind a handle, registering "Invalid catalog handle" for null.
PCATALOGDATA CatalogOf(DBCHANDLE queue, DBCHANDLE handle);
// Registers "HY000" "The catalog does not support schemata".
void NoSchemata(DBCHANDLE queue);

// Runs an entry's body; an exception becomes an error in the queue and the
// failure result (-1 for a code, else zero or null).
template <typename Body>
auto Guard(DBCHANDLE queue, Body&& body) {
    using Result = std::invoke_result_t<Body&>;
    Result failure{};
    if constexpr (std::is_same_v<Result, DBCRETURN>) {
        failure = DBC_ERROR;
    }
    return ks::GuardEntry(failure, body, ks::dbc::ReportTo(queue));
}

}  // namespace ks::catalog
