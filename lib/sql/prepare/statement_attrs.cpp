// The statement attribute string.
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "lib/base/entryguard.h"
#include "lib/dbc/attr.h"
#include "lib/dbc/dbcheap.h"
#include "lib/dbc/dbcstring.h"
#include "lib/dbc/entryreport.h"
#include "lib/dbc/msgqueue.h"
#include "lib/sql/prepare/statement.h"

namespace {

// Turns an attribute string into fields of a statement record. The entry point at the end walks
// the key and value pairs and hands each one that has both parts to a dispatcher, which copies
// string values into the statement's heap and converts the others to a code, a flag or a number.
// Each pair is applied to the record at once, so a repeated key ends with the value delivered
// last.
struct FileTypeName {
    const char* name;
    int code;
};

constexpr std::array kFileTypes{
    FileTypeName{"Micro Focus", 1},
    FileTypeName{"CA-Realia 16 Bit", 2},
    FileTypeName{"CA-Realia 32 Bit", 3},
    FileTypeName{"mbp 1K", 4},
    FileTypeName{"mbp 4K", 5},
    FileTypeName{"Btrieve", 6},
    FileTypeName{"C-ISAM", 7},
    FileTypeName{"D-ISAM", 8},
    FileTypeName{"VSAM", 9},
    FileTypeName{"BKS", 10},
    FileTypeName{"Temp", 11},
};

// Longest "MaxRows" value read; a longer one is cut with "01004".
constexpr std::size_t kMaxRowsDigits = 99;

bool Equal(const KSTCHAR_T* text, DBCLEN length, const char* word) {
    return DBCStrCmpS(text, length, word, DBC_NTS) == 0;
}

// Allocates the copy before releasing the old value, so a failed allocation leaves the field as it
// was. A pointer taken from the field earlier must not be used after this call.
void CopyValue(DBCHANDLE queue, SQLSTATEMENT_S& statement, KSTCHAR_T*& field,
               const DBCATTR_S& pair) {
    // The value is taken by its length and the terminator is added below: "Yes" needs 4 bytes, and
    // an empty value still makes the field non-null.
    const std::string_view value(pair.value, static_cast<std::size_t>(pair.cvalue));
    auto* copy = static_cast<KSTCHAR_T*>(DBCAllocS(queue, statement.heap, value.size() + 1));
    if (copy == nullptr) {
        return;
    }
    std::memcpy(copy, value.data(), value.size());
    copy[value.size()] = '\0';
    DBCFreeS(field);
    field = copy;
}

long MaxRows(DBCHANDLE queue, const DBCATTR_S& pair) {
    // The copy supplies the terminator that strtol needs.
    std::string digits(pair.value, static_cast<std::size_t>(pair.cvalue));
    if (digits.size() > kMaxRowsDigits) {
        digits.resize(kMaxRowsDigits);
        DBCRegisterMsgS(queue, "01004", 0, DBC_SUCCESS_WITH_INFO, "Data truncated ");
    }
    // Reading stops at the first character that is not part of a number: "12abc" gives 12 and
    // "abc" gives 0, which means no limit. A number too large for a long becomes LONG_MAX.
    return std::strtol(digits.c_str(), nullptr, 10);
}

// A keyword that matches no branch is ignored without a message.
void ReadPair(DBCHANDLE queue, SQLSTATEMENT_S& statement, const DBCATTR_S& pair) {
    auto is = [&](const char* key) { return Equal(pair.keyword, pair.ckeyword, key); };
    auto yes = [&] { return Equal(pair.value, pair.cvalue, "Yes") ? -1 : 0; };
    struct StringKey {
        const char* key;
        KSTCHAR_T* SQLSTATEMENT_S::*field;
    };
    static constexpr std::array kStrings{
        StringKey{"Variables", &SQLSTATEMENT_S::variables},
        StringKey{"IsolationLevel", &SQLSTATEMENT_S::isolation_level},
        StringKey{"Timeout", &SQLSTATEMENT_S::timeout},
        StringKey{"Autocommit", &SQLSTATEMENT_S::autocommit},
        StringKey{"RetryTimeout", &SQLSTATEMENT_S::retry_timeout},
        StringKey{"Y2KSplit", &SQLSTATEMENT_S::y2ksplit},
        StringKey{"Environment", &SQLSTATEMENT_S::environment},
        StringKey{"CursorName", &SQLSTATEMENT_S::cursor_name},
    };
    for (const StringKey& entry : kStrings) {
        if (is(entry.key)) {
            CopyValue(queue, statement, statement.*entry.field, pair);
            return;
        }
    }
    if (is("FileType")) {
        for (const FileTypeName& entry : kFileTypes) {
            // An unknown name matches no entry, so the earlier code stays.
            if (Equal(pair.value, pair.cvalue, entry.name)) {
                statement.filetype = entry.code;
            }
        }
    } else if (is("Scrollable")) {
        // Any value other than "Yes" stores 0, so a later pair can undo an earlier "Yes".
        statement.scrollable = yes();
    } else if (is("CompliantSql")) {
        statement.compliant_sql = yes();
    } else if (is("MaxRows")) {
        statement.max_rows = MaxRows(queue, pair);
    }
}

}  // namespace

DBCRETURN SQLSetStatementAttrsS(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement,
                                const KSTCHAR_T* Attributes, DBCLEN cAttributes) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            if (Statement == nullptr || Attributes == nullptr) {
                return DBCGetMsgCodeS(hMsgQueue);
            }
            DBCHANDLE pairs = DBCOpenAttributeStringS(hMsgQueue, Attributes, cAttributes);
            while (const DBCATTR_S* pair = DBCNextAttributeS(hMsgQueue, pairs)) {
                if (pair->keyword != nullptr && pair->value != nullptr) {
                    ReadPair(hMsgQueue, *Statement, *pair);
                }
            }
            DBCCloseAttributeStringS(hMsgQueue, pairs);
            // Messages queued before this call count in the result too.
            return DBCGetMsgCodeS(hMsgQueue);
        },
        ks::dbc::ReportTo(hMsgQueue));
}
