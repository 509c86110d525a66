// The record of a local catalog: its attributes, system tables, kept handles, unique names.
#include "lib/datasrc/catalog/rows/catalogdata.h"

#include <atomic>
#include <cstdio>
#include <ctime>

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/datasrc/catalog/rows/tablefilename.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/tables/dscodes.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::catalog {
namespace {

// Builds the record behind a local catalog handle and gives the other catalog operations their
// shared lookups and mode strings. GetCatalogData reads the attribute string into a CATALOGDATA,
// loads the system tables from those settings, and for an existing catalog tries SYSPRIVILEGES to
// decide on protection. Attributes must be read before the load, which takes its layout, file type
// and qualifier from them. The remaining functions work on the finished record.
struct Choice {
    std::string_view name;
    int value;
};

constexpr Choice kDataFormats[] = {
    {"Micro Focus COBOL", 1}, {"mbp COBOL", 2}, {"CA-Realia COBOL", 3}};
constexpr Choice kLayouts[] = {{"Version2", 2}, {"Version3", 3}, {"Version4", 4}, {"Version5", 5}};
constexpr Choice kNullables[] = {{"NoNulls", 0}, {"Nulls", 1}, {"Unknown", 2}};

// An unknown value leaves the field alone, so the default of CATALOGDATA stands: "Version4" sets
// layout to 4, while "Version9" leaves it at 0.
template <std::size_t N>
void Choose(const Choice (&choices)[N], std::string_view value, int& field) {
    for (const Choice& choice : choices) {
        if (choice.name == value) {
            field = choice.value;
        }
    }
}

// Reads the catalog attributes; keys are compared exactly.
void ReadAttributes(DBCHANDLE queue, CATALOGDATA& catalog, const KSTCHAR_T* attributes,
                    DBCLEN length) {
    // The heap holds the parsed pairs for the length of this function. The views below point into
    // it, so whatever the catalog keeps is stored in strings of its own.
    KSHEAP heap = ks_hpcreate(1024);
    KSLIST pairs = heap != nullptr ? ks_lscreate(heap) : nullptr;
    // Null or unreadable attributes are not fatal here; the catalog goes on with its defaults.
    if (pairs == nullptr || attributes == nullptr ||
        DBCParseAttributeStringS(queue, heap, pairs, attributes, length) < 0) {
        ks_hpdestroy(heap);
        return;
    }
    for (auto* pair = static_cast<PDBCATTR_S>(ks_lssetpos(pairs, KS_LS_FIRST, nullptr));
         pair != nullptr; pair = static_cast<PDBCATTR_S>(ks_lssetpos(pairs, KS_LS_NEXT, nullptr))) {
        if (pair->keyword == nullptr) {
            continue;
        }
        const std::string_view key(pair->keyword);
        const bool has_value = pair->value != nullptr;
        const std::string_view value = has_value ? pair->value : "";
        if (key == "Qualifier" && has_value) {
            catalog.qualifier = ks::catalog::AbsoluteQualifier(value);
        } else if (key == "FileType") {
            // The number is found by comparing the value with the name of each file type from 1 to
            // 11; without a match filetype is left as it was.
            for (int type = 1; type <= 11; ++type) {
                if (value == DSStringFromFileTypeS(type)) {
                    catalog.filetype = type;
                }
            }
        } else if (key == "DataFormat") {
            Choose(kDataFormats, value, catalog.dataformat);
        } else if (key == "Layout") {
            Choose(kLayouts, value, catalog.layout);
        } else if (key == "LayoutFile" && has_value) {
            catalog.layoutfile = value;
        } else if (key == "Protected") {
            // The bare keyword "Protected" and "Protected=Yes" both give 1, and any other value
            // gives 0.
            catalog.is_protected = !has_value || value == "Yes" ? 1 : 0;
        } else if (key == "Nullable") {
            Choose(kNullables, value, catalog.nullable);
        } else if (key == "NullCharacter") {
            // Without a value this stores an empty string, which is still different from the unset
            // optional of a catalog that never gave the keyword.
            catalog.null_character = std::string(value);
        } else if (key == "Variables" && has_value) {
            catalog.variables = value;
        } else if (key == "Environment" && has_value) {
            catalog.environment = value;
        }
    }
    ks_hpdestroy(heap);
}

// The source borrows the catalog's strings through c_str(), so they must not change during Load.
// An empty layout file is passed as null.
bool LoadTables(DBCHANDLE queue, CATALOGDATA& catalog) {
    ks::datasrc::LayoutSource source;
    source.layout_file = catalog.layoutfile.empty() ? nullptr : catalog.layoutfile.c_str();
    source.layout_version = catalog.layout;
    source.file_type = catalog.filetype;
    source.is_protected = static_cast<DBCBOOL>(catalog.is_protected);
    source.qualifier = catalog.qualifier.c_str();
    return catalog.tablelist.Load(queue, source);
}

// Whether the data file of the catalog's SYSPRIVILEGES can be opened.
bool PrivilegesExist(const CATALOGDATA& catalog) {
    PDSTABLE_S table = GetCatalogTable(catalog, "SYSPRIVILEGES");
    // The probe has its own queue because a failed open is a normal answer here and must not reach
    // the caller as an error.
    DBCHANDLE probe = DBCCreateMsgQueueS(nullptr);
    if (table == nullptr || probe == nullptr) {
        DBCDestroyMsgQueueS(probe);
        return false;
    }
    const std::string mode = SetMode(catalog, "Select");
    DBCHANDLE handle = DSOpenTableS(probe, table, mode.c_str(), DBC_NTS);
    if (handle != nullptr) {
        DSCloseTableS(probe, handle);
    }
    DBCDestroyMsgQueueS(probe);
    // The handle may already be closed at this point; only whether there was one is asked.
    return handle != nullptr;
}

}  // namespace

std::unique_ptr<CATALOGDATA> GetCatalogData(DBCHANDLE queue, const KSTCHAR_T* attributes,
                                            DBCLEN length, bool open) {
    auto catalog = std::make_unique<CATALOGDATA>();
    ReadAttributes(queue, *catalog, attributes, length);
    if (!LoadTables(queue, *catalog)) {
        return nullptr;
    }
    // Whether privileges are checked is the catalog's own matter: a client
    // may ask for protection but cannot switch it off.
    if (open && catalog->is_protected == 0 && PrivilegesExist(*catalog)) {
        catalog->is_protected = 1;
        if (!LoadTables(queue, *catalog)) {
            return nullptr;
        }
    }
    return catalog;
}

PDSTABLE_S GetCatalogTable(const CATALOGDATA& catalog, std::string_view name) {
    for (PDSTABLE_S table : catalog.tablelist.tables()) {
        if (table->name != nullptr &&
            DBCStrCmpS(table->name, DBC_NTS, name.data(), static_cast<DBCLEN>(name.size())) == 0) {
            return table;
        }
    }
    return nullptr;
}

bool IsProtectedOnly(std::string_view name) {
    return DBCStrCmpS(name.data(), static_cast<DBCLEN>(name.size()), "SYSUSERS", DBC_NTS) == 0 ||
           DBCStrCmpS(name.data(), static_cast<DBCLEN>(name.size()), "SYSPRIVILEGES", DBC_NTS) == 0;
}

// Gives the address of the field, so a caller can store a handle there as well as read it; the
// handle itself may still be null. SYSUSERS is not in the list and yields null.
DBCHANDLE* KeptHandle(CATALOGDATA& catalog, std::string_view name) {
    struct Kept {
        std::string_view name;
        DBCHANDLE CATALOGDATA::*field;
    };
    static constexpr Kept kKept[] = {
        {"SYSSCHEMATA", &CATALOGDATA::sysschemata},
        {"SYSTABLES", &CATALOGDATA::systables},
        {"SYSCOLUMNS", &CATALOGDATA::syscolumns},
        {"SYSINDEXES", &CATALOGDATA::sysindexes},
        {"SYSPRIVILEGES", &CATALOGDATA::sysprivileges},
        {"SYSTABLECONSTRAINTS", &CATALOGDATA::systableconstraints},
        {"SYSREFERENTIALCONSTRAINTS", &CATALOGDATA::sysreferentialconstraints},
        {"SYSCHECKCONSTRAINTS", &CATALOGDATA::syscheckconstraints},
        {"SYSKEYCOLUMNUSAGE", &CATALOGDATA::syskeycolumnusage},
    };
    for (const Kept& kept : kKept) {
        if (DBCStrCmpS(kept.name.data(), static_cast<DBCLEN>(kept.name.size()), name.data(),
                       static_cast<DBCLEN>(name.size())) == 0) {
            return &(catalog.*kept.field);
        }
    }
    return nullptr;
}

// Access "Select" with file type 4, variables "A=1" and no environment gives
// "Mode=Select;CheckReclen=Yes;Variables={A=1}". The braces keep the variables together as one
// value even if they contain a semicolon.
std::string SetMode(const CATALOGDATA& catalog, std::string_view access) {
    std::string mode = "Mode=" + std::string(access);
    const int type = catalog.filetype;
    if (type == 4 || type == 5 || type == 7 || type == 8) {
        mode += ";CheckReclen=Yes";
    }
    if (!catalog.variables.empty()) {
        mode += ";Variables={" + catalog.variables + "}";
    }
    if (!catalog.environment.empty()) {
        mode += ";Environment=" + catalog.environment;
    }
    return mode;
}

// Unlike SetMode, this writes both keywords even when they are empty, giving
// "Variables={};Environment=".
std::string FileMode(const CATALOGDATA& catalog) {
    return "Variables={" + catalog.variables + "};Environment=" + catalog.environment;
}

std::uint32_t CreateUniqueNumber() {
    // Set once, on the first call. The atomic increment hands concurrent callers different
    // numbers; after 4294967295 the count goes on at 0.
    static std::atomic<std::uint32_t> counter{static_cast<std::uint32_t>(std::time(nullptr))};
    return counter++;
}

std::string CreateUniqueName(const CATALOGDATA& catalog, std::string_view prefix) {
    char text[64];
    const auto id = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(&catalog));
    // Prefix "T", low address bits 1A2B and number 65000000, all in hex, give
    // "T00001A2B_65000000". The part after the prefix takes 17 characters, so a prefix of up to 46
    // fits the buffer; a longer one would cut into the unique number. The mask holds the address
    // to eight digits where long is wider.
    std::snprintf(text, sizeof text, "%.*s%.8lX_%.8lX", static_cast<int>(prefix.size()),
                  prefix.data(), id & 0xFFFFFFFFUL,
                  static_cast<unsigned long>(CreateUniqueNumber()));
    return text;
}

// Null is returned after the message, so callers must test the result. Any other handle is cast
// unchecked and has to be one made from a CATALOGDATA.
PCATALOGDATA CatalogOf(DBCHANDLE queue, DBCHANDLE handle) {
    if (handle == nullptr) {
        DBCRegisterMsgS(queue, "HY000", 1, DBC_ERROR, "Invalid catalog handle");
    }
    return static_cast<PCATALOGDATA>(handle);
}

void NoSchemata(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "HY000", 1, DBC_ERROR, "The catalog does not support schemata");
}

}  // namespace ks::catalog
