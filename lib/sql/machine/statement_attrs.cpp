// The statement attribute string.
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/strings/keptsettings.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/machine/statement.h"

namespace {

// Turns an attribute string into changes to a statement's record, in two stages. Reading walks the
// key and value pairs and makes a list of effects that names no particular statement; applying
// carries out that list, in order, on the statement at hand. The lists are kept by string and
// shared between statements, so anything that concerns one statement or its queue, such as copying
// text into its heap or posting a warning, belongs in the second stage.
struct FileTypeName {
    const char* name;
    int code;
};

// The codes go into the statement's filetype, where 0 means that none was given, so no entry may
// use 0.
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

void CopyValue(DBCHANDLE queue, SQLSTATEMENT_S& statement, KSTCHAR_T*& field,
               std::string_view value) {
    // The new copy is made before the old value is freed, so running out of memory leaves the
    // earlier value in place. An empty value still gets one byte for its terminator, which keeps
    // it distinct from a null field, an attribute not given.
    auto* copy = static_cast<KSTCHAR_T*>(DBCAllocS(queue, statement.heap, value.size() + 1));
    if (copy == nullptr) {
        return;
    }
    std::memcpy(copy, value.data(), value.size());
    copy[value.size()] = '\0';
    DBCFreeS(field);
    field = copy;
}

// One effect of a pair on the statement, as read from the string; the
// effects of a string are kept and applied in order to each statement that
// gets the same string.
struct Effect {
    enum class Kind { kText, kFileType, kScrollable, kCompliantSql, kMaxRows };
    Kind kind;
    // A pointer to a member, not to a field of one record, so that a kept effect fits every
    // statement.
    KSTCHAR_T* SQLSTATEMENT_S::*field = nullptr;  // kText
    std::string text;                             // kText
    long number = 0;                              // every other kind
    bool truncated = false;                       // kMaxRows: its digits were cut
};

using Effects = std::shared_ptr<const std::vector<Effect>>;

Effect MaxRows(const DBCATTR_S& pair) {
    // The value comes with a length, while strtol needs a terminated string, hence the copy.
    std::string digits(pair.value, static_cast<std::size_t>(pair.cvalue));
    Effect effect{Effect::Kind::kMaxRows, nullptr, {}, 0, false};
    if (digits.size() > kMaxRowsDigits) {
        digits.resize(kMaxRowsDigits);
        // Only noted here: the warning is posted when the effect is applied, so each statement
        // given the same string reports it, not just the first.
        effect.truncated = true;
    }
    // Reading stops at the first character that is no digit: "25x" gives 25, and "abc" gives 0,
    // which means no limit. A number too large for a long becomes the greatest long.
    effect.number = std::strtol(digits.c_str(), nullptr, 10);
    return effect;
}

// Gives the effect of one pair, or none for an unknown key, which is passed over without a
// message.
std::optional<Effect> ReadPair(const DBCATTR_S& pair) {
    auto is = [&](const char* key) { return Equal(pair.keyword, pair.ckeyword, key); };
    // Any value other than "Yes" gives 0, so a later pair can switch off what an earlier one
    // switched on.
    auto yes = [&] { return Equal(pair.value, pair.cvalue, "Yes") ? -1L : 0L; };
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
            return Effect{Effect::Kind::kText, entry.field,
                          std::string(pair.value, static_cast<std::size_t>(pair.cvalue)), 0, false};
        }
    }
    if (is("FileType")) {
        std::optional<Effect> effect;
        for (const FileTypeName& entry : kFileTypes) {
            if (Equal(pair.value, pair.cvalue, entry.name)) {
                effect = Effect{Effect::Kind::kFileType, nullptr, {}, entry.code, false};
            }
        }
        // Empty when no name matched: an unknown file type leaves the statement's earlier one as
        // it was.
        return effect;
    }
    if (is("Scrollable")) {
        return Effect{Effect::Kind::kScrollable, nullptr, {}, yes(), false};
    }
    if (is("CompliantSql")) {
        return Effect{Effect::Kind::kCompliantSql, nullptr, {}, yes(), false};
    }
    if (is("MaxRows")) {
        return MaxRows(pair);
    }
    return std::nullopt;
}

Effects ReadEffects(DBCHANDLE queue, const KSTCHAR_T* attributes, DBCLEN length) {
    // The order of the pairs is kept because it decides the outcome: an effect for MaxRows of 5
    // followed by one of 10 leaves 10.
    auto effects = std::make_shared<std::vector<Effect>>();
    DBCHANDLE pairs = DBCOpenAttributeStringS(queue, attributes, length);
    while (const DBCATTR_S* pair = DBCNextAttributeS(queue, pairs)) {
        if (pair->keyword != nullptr && pair->value != nullptr) {
            if (std::optional<Effect> effect = ReadPair(*pair)) {
                effects->push_back(std::move(*effect));
            }
        }
    }
    DBCCloseAttributeStringS(queue, pairs);
    return effects;
}

void Apply(DBCHANDLE queue, SQLSTATEMENT_S& statement, const Effect& effect) {
    switch (effect.kind) {
        case Effect::Kind::kText:
            // Resolves the member pointer against this statement, so the copy lands in its own
            // heap and the shared text is left untouched.
            CopyValue(queue, statement, statement.*effect.field, effect.text);
            break;
        case Effect::Kind::kFileType:
            statement.filetype = static_cast<int>(effect.number);
            break;
        case Effect::Kind::kScrollable:
            statement.scrollable = static_cast<int>(effect.number);
            break;
        case Effect::Kind::kCompliantSql:
            statement.compliant_sql = static_cast<int>(effect.number);
            break;
        case Effect::Kind::kMaxRows:
            if (effect.truncated) {
                DBCRegisterMsgS(queue, "01004", 0, DBC_SUCCESS_WITH_INFO, "Data truncated ");
            }
            statement.max_rows = effect.number;
            break;
    }
}

}  // namespace

DBCRETURN SQLSetStatementAttrsS(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement,
                                const KSTCHAR_T* Attributes, DBCLEN cAttributes) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            // Nothing to set is no error: the queue's code is returned as it stands.
            if (Statement == nullptr || Attributes == nullptr) {
                return DBCGetMsgCodeS(hMsgQueue);
            }
            // Sessions give every statement the same few strings.
            static auto* kept = new ks::dbc::KeptSettings<Effects>;
            // Holding the shared pointer keeps the list alive for the whole loop, whatever happens
            // to the kept entry meanwhile.
            const Effects effects = kept->Of(hMsgQueue, Attributes, cAttributes, ReadEffects);
            if (effects != nullptr) {
                for (const Effect& effect : *effects) {
                    Apply(hMsgQueue, *Statement, effect);
                }
            }
            return DBCGetMsgCodeS(hMsgQueue);
        },
        ks::dbc::ReportTo(hMsgQueue));
}
