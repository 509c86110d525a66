// The FLAGS byte of SYSTABLES and the table options it stands for.
#include <string_view>

#include "lib/datasrc/catalog/definitions/definitionrows.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/strings/dbcstring.h"

namespace ks::catalog {
namespace {

// One table serves both directions: GetFlags turns keywords into bits, PutFlags turns bits into
// keywords. A new option needs only an entry in kFlagKeys.
struct FlagKey {
    const char* key;
    KSBYTE_T bit;
};

// In the order the options are given back.
constexpr FlagKey kFlagKeys[] = {{"OemToAnsi", kFlagOemToAnsi},
                                 {"Ebcdic", kFlagEbcdic},
                                 {"ReadOnly", kFlagReadOnly},
                                 {"SignEbcdic", kFlagSignEbcdic},
                                 {"AsciiSign7", kFlagAsciiSign7}};

bool Same(const KSTCHAR_T* text, DBCLEN length, const char* word) {
    return DBCStrCmpS(text, length, word, DBC_NTS) == 0;
}

}  // namespace

// Changes only the bits that the options name with Yes or No. If ReadOnly is set on entry,
// "ReadOnly=No;Ebcdic=Yes" returns it cleared and Ebcdic set, with the other bits as they were.
KSBYTE_T GetFlags(DBCHANDLE queue, const KSTCHAR_T* options, DBCLEN length, KSBYTE_T flags) {
    if (options == nullptr) {
        return flags;
    }
    DBCHANDLE cursor = DBCOpenAttributeStringS(queue, options, length);
    if (cursor == nullptr) {
        return flags;
    }
    // Pairs are applied in the order they come, so the last Yes or No for a repeated keyword wins.
    // Unknown keywords and other values change nothing.
    while (PDBCATTR_S pair = DBCNextAttributeS(queue, cursor)) {
        for (const FlagKey& flag : kFlagKeys) {
            if (!Same(pair->keyword, pair->ckeyword, flag.key)) {
                continue;
            }
            if (Same(pair->value, pair->cvalue, "Yes")) {
                flags |= flag.bit;
            } else if (Same(pair->value, pair->cvalue, "No")) {
                // The complement is computed as an int, so it is narrowed back to a byte before
                // the mask is applied.
                flags &= static_cast<KSBYTE_T>(~flag.bit);
            }
        }
    }
    DBCCloseAttributeStringS(queue, cursor);
    return flags;
}

// Clear flags are left out rather than written as "=No". Ebcdic and ReadOnly with type "TABLE"
// give "Ebcdic=Yes;ReadOnly=Yes;TableType=Table".
std::string PutFlags(KSBYTE_T flags, std::string_view table_type) {
    std::string options;
    for (const FlagKey& flag : kFlagKeys) {
        if ((flags & flag.bit) != 0) {
            options += (options.empty() ? "" : ";") + std::string(flag.key) + "=Yes";
        }
    }
    options += options.empty() ? "TableType=" : ";TableType=";
    options += table_type == "SYSTEM TABLE" ? "SystemTable"
               : table_type == "TABLE"      ? "Table"
                                            : std::string(table_type);
    return options;
}

}  // namespace ks::catalog
