// Data description entries: clauses, layout of members, sizes.
#include <algorithm>
#include <optional>
#include <string_view>

#include "generator/schema/copybook/parse_context.h"
#include "generator/schema/copybook/storage.h"

namespace ks::cobol {
namespace {

// Turns data description entries into a tree of item nodes with offsets and sizes. ParseEntry
// sends constants, renames and condition names elsewhere or past; for an item it first gathers the
// clauses into EntryClauses, then appends the node and lays it out. ReadMembers calls ParseEntry
// again for entries of higher level, and the end offset that each call returns places the next
// one. A node's parent, usage and sign must be set before its members are read, because members
// climb the parent links to inherit them.
struct EntryClauses {
    bool has_picture = false;
    PictureInfo picture;
    // Empty means that the entry names no usage itself, which is what lets the usage of an
    // enclosing group apply.
    std::optional<CblUsageForm> usage;
    bool is_unsigned = false;
    int32_t sign = CBL_SIGN_NONE;  // of a SIGN, LEADING or TRAILING clause
    // The factor by which the size of one occurrence is multiplied; 1 for an item that is no
    // table.
    int64_t occurs = 1;
    CBLNODE* redefines = nullptr;
    bool synchronized = false;
};

// Clause words that are passed over, and that make the words after them
// (values, index names, key names) be passed over too.
constexpr std::string_view kIgnoredClauseWords[] = {
    "VALUES",   "JUSTIFIED",   "JUST",      "BLANK",      "WHEN",     "ZERO",     "EXTERNAL",
    "GLOBAL",   "BASED",       "ASCENDING", "DESCENDING", "BY",       "TIMES",    "ARE",
    "CONSTANT", "TYPEDEF",     "ANY",       "VOLATILE",   "PROPERTY", "SAME",     "AS",
    "TYPE",     "GROUP-USAGE", "RIGHT",     "LEFT",       "SIGNED",   "UNSIGNED", "CHARACTER",
};

bool IsIgnoredClause(const CBLTOKEN& t) {
    // Words with a keyword number arrive under that class and need a case here; the table of texts
    // is consulted just for plain words.
    switch (t.cls) {
        case CBL_KW_VALUE:
        case CBL_KW_IS:
        case CBL_KW_DEPENDING:
        case CBL_KW_INDEXED:
        case CBL_KW_KEY:
        case CBL_KW_ON:
        case CBL_KW_TO:
        case CBL_KW_DYNAMIC:
        case CBL_KW_LENGTH:
            return true;
        case CBL_TOKEN_WORD:
            return std::find(std::begin(kIgnoredClauseWords), std::end(kIgnoredClauseWords),
                             t.text) != std::end(kIgnoredClauseWords);
        default:
            return false;
    }
}

bool IsWord(const CBLTOKEN& t, std::string_view text) {
    return t.cls == CBL_TOKEN_WORD && t.text == text;
}

// Words that begin a clause where a data name may stand: an entry that
// starts with one has no name (05 SYNC PIC S9(4) COMP.).
bool StartsClause(const CBLTOKEN& t) {
    static constexpr std::string_view kClauseWords[] = {
        "SYNC",  "SYNCHRONIZED", "JUST",   "JUSTIFIED", "VOLATILE",
        "BLANK", "EXTERNAL",     "GLOBAL", "BASED",
    };
    // Usage words count too, so an entry such as 05 COMP-3 PIC 9(5) is read as one without a name.
    return UsageFormOf(t).has_value() ||
           (t.cls == CBL_TOKEN_WORD && std::find(std::begin(kClauseWords), std::end(kClauseWords),
                                                 t.text) != std::end(kClauseWords));
}

// Leaves out 66, 77, 78 and 88, so that ReadMembers can tell real members from entries that take
// no part in a group.
bool IsDataLevel(int32_t level) {
    return level >= 1 && level <= 49;
}

// The count of an OCCURS clause: a number or the name of a constant.
std::optional<int64_t> OccursCount(const CBLPARSER* p, const CBLTOKEN& t) {
    if (t.cls == CBL_TOKEN_NUMBER) {
        if (std::optional<int32_t> n = IntegerValue(t)) {
            return *n;
        }
        return std::nullopt;
    }
    if (t.cls == CBL_TOKEN_WORD) {
        const CBLNODE* constant = FindConstant(p, t.text);
        if (constant != nullptr && constant->value_type == CBL_VALUE_NUMBER) {
            // A constant may be negative, and a negative count would make sizes negative; it is
            // taken as 0.
            return std::max<int64_t>(0, constant->number);
        }
    }
    return std::nullopt;
}

void ReadOccurs(CBLPARSER* p, EntryClauses& c) {
    CblNextParserToken(p);
    if (std::optional<int64_t> n = OccursCount(p, token(p))) {
        c.occurs = *n;
        CblNextParserToken(p);
    } else {
        // The token is not consumed and the count stays 1; ReadClauses carries on from the same
        // token.
        message(p, token(p), "OCCURS without a number of occurrences");
        return;
    }
    if (TokenClass(p) == CBL_KW_TO) {
        CblNextParserToken(p);
        if (std::optional<int64_t> m = OccursCount(p, token(p))) {
            // For OCCURS 1 TO 50 the count becomes 50, so that space is laid out for the largest
            // table. When no usable count follows TO, the first number stands.
            c.occurs = *m;  // the most a variable table can hold
            CblNextParserToken(p);
        }
    }
}

void ReadSign(CBLPARSER* p, EntryClauses& c) {
    // Entered at SIGN, or directly at LEADING or TRAILING, as the word SIGN may be left out.
    if (TokenClass(p) == CBL_KW_SIGN) {
        CblNextParserToken(p);
        if (TokenClass(p) == CBL_KW_IS) {
            CblNextParserToken(p);
        }
    }
    const int32_t side = TokenClass(p);
    if (side != CBL_KW_LEADING && side != CBL_KW_TRAILING) {
        // SIGN without a side means trailing, unless an earlier clause of the same entry has
        // already set a side.
        if (c.sign == CBL_SIGN_NONE) {
            c.sign = CBL_SIGN_TRAILING;
        }
        return;
    }
    CblNextParserToken(p);
    bool separate = false;
    if (TokenClass(p) == CBL_KW_SEPARATE) {
        separate = true;
        CblNextParserToken(p);
        if (IsWord(token(p), "CHARACTER")) {
            CblNextParserToken(p);
        }
    }
    if (side == CBL_KW_LEADING) {
        c.sign = separate ? CBL_SIGN_LEADING_SEPARATE : CBL_SIGN_LEADING;
    } else {
        c.sign = separate ? CBL_SIGN_TRAILING_SEPARATE : CBL_SIGN_TRAILING;
    }
}

// The item that REDEFINES names: a preceding item of the same parent, else
// the most recent item of that name.
CBLNODE* FindRedefined(const CBLPARSER* p, const CBLNODE* parent, const std::string& name) {
    CBLNODE* by_name = nullptr;
    // Goes from the newest node back, so the nearest preceding item of that name wins. The first
    // one under the same parent ends the search; one found elsewhere is kept in case no such item
    // turns up.
    for (auto it = p->nodes.rbegin(); it != p->nodes.rend(); ++it) {
        CBLNODE* n = it->get();
        if (n->kind != CBL_NODE_DATA_ITEM || n->name != name) {
            continue;
        }
        if (n->parent == parent) {
            return n;
        }
        if (by_name == nullptr) {
            by_name = n;
        }
    }
    return by_name;
}

void ReadPicture(CBLPARSER* p, EntryClauses& c) {
    // The character-string has to be read by the picture scanner, since ordinary tokens would
    // break it up. That scanner delivers an optional IS as a picture too, which is why it is
    // recognised by its text.
    NextPicture(p);
    if (TokenClass(p) == CBL_TOKEN_PICTURE && token(p).text == "IS") {
        NextPicture(p);
    }
    if (TokenClass(p) != CBL_TOKEN_PICTURE) {
        message(p, token(p), "PICTURE without a character-string");
        return;
    }
    c.has_picture = true;
    // Lets a name inside the picture stand for a number constant; a string constant counts as
    // unknown.
    c.picture = AnalysePicture(token(p).text, [p](const std::string& name) {
        const CBLNODE* constant = FindConstant(p, name);
        return constant != nullptr && constant->value_type == CBL_VALUE_NUMBER
                   ? std::optional<int64_t>(constant->number)
                   : std::nullopt;
    });
    // A faulty picture is reported but kept, so the entry is still treated as elementary.
    if (!c.picture.fault.empty()) {
        message(p, token(p), "PICTURE " + token(p).text + ": " + c.picture.fault);
    }
    CblNextParserToken(p);
}

// Reads the clauses of an entry up to and including its period.
EntryClauses ReadClauses(CBLPARSER* p, const CBLNODE* parent, const CBLTOKEN& entry) {
    EntryClauses c;
    bool passing_over = false;  // inside a clause that is not kept
    bool unknown_reported = false;
    while (TokenClass(p) != CBL_TOKEN_PERIOD && TokenClass(p) != CBL_TOKEN_END) {
        // The level number is left as the current token, so the caller reads it as the next entry,
        // and the clauses found so far are kept.
        if (StartsEntry(p)) {
            message(p, token(p), "period missing before level number " + token(p).text);
            return c;
        }
        const CBLTOKEN& t = token(p);
        if (t.cls == CBL_KW_PIC) {
            ReadPicture(p, c);
            passing_over = false;
        } else if (t.cls == CBL_KW_USAGE) {
            // USAGE is just a lead-in: the form after it is picked up on the next turn of the
            // loop, so USAGE IS COMP and a bare COMP take the same path.
            CblNextParserToken(p);
            if (TokenClass(p) == CBL_KW_IS) {
                CblNextParserToken(p);
            }
            passing_over = false;
        } else if (std::optional<CblUsageForm> form = UsageFormOf(t)) {
            c.usage = *form;
            CblNextParserToken(p);
            if (IsWord(token(p), "UNSIGNED") || IsWord(token(p), "SIGNED")) {
                c.is_unsigned = IsWord(token(p), "UNSIGNED");
                CblNextParserToken(p);
            }
            passing_over = false;
        } else if (t.cls == CBL_KW_SIGN || t.cls == CBL_KW_LEADING || t.cls == CBL_KW_TRAILING) {
            ReadSign(p, c);
            passing_over = false;
        } else if (t.cls == CBL_KW_OCCURS) {
            ReadOccurs(p, c);
            passing_over = true;  // DEPENDING ON, KEY IS, INDEXED BY follow
        } else if (t.cls == CBL_KW_REDEFINES) {
            CblNextParserToken(p);
            if (IsDataName(token(p))) {
                c.redefines = FindRedefined(p, parent, token(p).text);
                // With no item found the pointer stays null, and ParseEntry then places the entry
                // at the running offset like any other.
                if (c.redefines == nullptr) {
                    message(p, token(p), "REDEFINES names an unknown item " + token(p).text);
                }
                CblNextParserToken(p);
            }
            passing_over = false;
        } else if (IsWord(t, "SYNCHRONIZED") || IsWord(t, "SYNC")) {
            c.synchronized = true;
            passing_over = true;  // LEFT or RIGHT may follow
            CblNextParserToken(p);
        } else {
            const bool value = t.cls == CBL_KW_VALUE || IsWord(t, "VALUES");
            // Copied before the advance, so that the message below names the clause word and not
            // what follows it.
            const CBLTOKEN clause = t;
            if (IsIgnoredClause(t)) {
                passing_over = true;
            } else if (!passing_over && !unknown_reported) {
                message(p, t, "unknown clause " + t.text + " ignored");
                unknown_reported = true;
                passing_over = true;
            }
            CblNextParserToken(p);
            if (value && (TokenClass(p) == CBL_TOKEN_PERIOD || TokenClass(p) == CBL_TOKEN_END)) {
                message(p, clause, clause.text + " without a literal");
            }
        }
    }
    if (TokenClass(p) == CBL_TOKEN_PERIOD) {
        CblNextParserToken(p);
    } else {
        // A missing period before another entry has returned above, so this is the end of the
        // input.
        message(p, entry, "data description entry without a period");
    }
    return c;
}

// The nearest enclosing group that gives its members a usage.
const CBLNODE* UsageGroup(const CBLNODE* item) {
    // Starts at the parent, so the item's own usage plays no part, and an inner group takes
    // precedence over an outer one.
    for (const CBLNODE* n = item->parent; n != nullptr && n->kind == CBL_NODE_DATA_ITEM;
         n = n->parent) {
        if (n->group_usage != CBL_USAGE_NONE) {
            return n;
        }
    }
    return nullptr;
}

// The nearest enclosing group with a SIGN clause.
int32_t GroupSign(const CBLNODE* item) {
    for (const CBLNODE* n = item->parent; n != nullptr && n->kind == CBL_NODE_DATA_ITEM;
         n = n->parent) {
        // The usage test skips ancestors that are elementary items, which can be parents when
        // entries are wrongly placed below them.
        if (n->usage == CBL_USAGE_GROUP && n->sign != CBL_SIGN_NONE) {
            return n->sign;
        }
    }
    return CBL_SIGN_NONE;
}

void LayOutElementary(CBLPARSER* p, CBLNODE* node, const EntryClauses& c, const CBLTOKEN& at) {
    CblUsageForm form = c.usage.value_or(CblUsageForm::kNone);
    // The item's own usage comes first, then that of the group. An alphanumeric picture does not
    // inherit: PIC X(4) in a COMP-3 group keeps the form it has without the group.
    if (!c.usage) {
        const CBLNODE* group = UsageGroup(node);
        if (group != nullptr && !c.picture.alphanumeric) {
            form = group->usage_form;
        }
    }
    if (c.sign != CBL_SIGN_NONE && !c.usage) {
        form = CblUsageForm::kDisplay;  // a SIGN clause describes a DISPLAY item
    }
    // Reported without stopping; the layout is still worked out from what is known.
    if (!c.has_picture && !NeedsNoPicture(form)) {
        message(p, at,
                "PICTURE clause missing for " + (node->name.empty() ? "an item" : node->name));
    }
    int32_t sign = c.sign;
    // The sign position of a group applies to signed pictures alone: PIC S9(4) takes it, PIC 9(4)
    // does not.
    if (sign == CBL_SIGN_NONE && c.picture.is_signed) {
        sign = GroupSign(node);
    }
    const ElementaryLayout layout =
        LayoutOfElementary(form, c.has_picture, c.picture, sign, c.is_unsigned);
    node->usage = layout.usage;
    node->usage_form = layout.form;
    node->digits = ClampSize(p, layout.digits, at);
    // The scale is limited before it is narrowed, as a value outside 32 bits would otherwise
    // change into an unrelated one.
    node->scale = static_cast<int32_t>(std::clamp<int64_t>(layout.scale, INT32_MIN, INT32_MAX));
    node->sign = layout.sign;
    node->size_one = ClampSize(p, layout.size, at);
}

struct Members {
    int64_t end = 0;
    bool any_data_item = false;
};

// Reads the entries subordinate to `item`, the first at `start`.
Members ReadMembers(CBLPARSER* p, CBLNODE* item, int64_t start) {
    Members m{start, false};
    for (SkipStrayPeriods(p); TokenClass(p) == CBL_TOKEN_NUMBER; SkipStrayPeriods(p)) {
        const std::optional<int32_t> level = IntegerValue(token(p));
        // An entry of the same or a lower level ends this group and stays current for the caller.
        // In 01, 05, 10, 05 the second 05 ends first the 10 and then the first 05, and becomes a
        // member of the 01. Level 77 neither belongs to an item nor has members, so 88 after 77
        // goes back to the caller as well.
        if (!level || *level <= item->level || *level == 77 || item->level == 77) {
            break;
        }
        // Constants and condition names pass through this loop too, but they do not make the item
        // a group.
        m.any_data_item = m.any_data_item || IsDataLevel(*level);
        // The maximum matters for REDEFINES: if A takes bytes 0 to 7 and B redefines it with 4
        // bytes, B returns 4, yet the next member must start at 8. A longer B of 12 bytes moves
        // the end to 12.
        m.end = std::max(m.end, ParseEntry(p, item, m.end));
    }
    return m;
}

}  // namespace

// Returns the offset just past the item with all its occurrences, or the given offset unchanged
// for entries that take no storage.
int64_t ParseEntry(CBLPARSER* p, CBLNODE* parent, int64_t offset) {
    const CBLTOKEN at = token(p);
    const std::optional<int32_t> level = IntegerValue(at);
    // An empty level equals none of these numbers, so a number that is not an integer falls
    // through to the message below.
    if (level == 66) {
        ParseRenames(p, parent);
        return offset;
    }
    if (level == 78) {
        ParseConstant(p, offset);
        return offset;
    }
    if (level == 88) {
        SkipSentence(p);
        return offset;
    }
    if (!level || !IsLevelNumber(*level)) {
        message(p, at, "invalid level number " + at.text);
        SkipSentence(p);
        return offset;
    }
    CblNextParserToken(p);
    std::string name;
    // Without the second test, SYNC in an unnamed entry would be taken for its name and the clause
    // lost.
    if (IsDataName(token(p)) && !StartsClause(token(p))) {
        name = token(p).text;
        CblNextParserToken(p);
    } else if (TokenClass(p) == CBL_KW_FILLER) {
        name = "FILLER";
        CblNextParserToken(p);
    }
    // At other levels CONSTANT is left to ReadClauses, which passes over it.
    if (IsWord(token(p), "CONSTANT") && *level == 1) {
        ParseConstantEntry(p, at, name, offset);
        return offset;
    }
    // Read before the node is appended, so the search for a redefined item cannot come upon the
    // entry itself.
    const EntryClauses c = ReadClauses(p, parent, at);

    CBLNODE* node = AppendNode(p, CBL_NODE_DATA_ITEM, at);
    node->parent = parent;
    node->level = *level;
    node->name = std::move(name);
    node->redefines = c.redefines;
    node->synchronized = c.synchronized;
    node->occurs = ClampSize(p, c.occurs, at);
    // A redefining item starts where the redefined one does, whatever the running offset is.
    node->offset = ClampSize(p, c.redefines != nullptr ? c.redefines->offset : offset, at);
    if (c.has_picture) {
        LayOutElementary(p, node, c, at);
        // Entries below an elementary item are still read and get nodes, placed after it, but
        // their extent is not added to its size.
        const Members m = ReadMembers(p, node, int64_t{node->offset} + node->size_one);
        if (m.any_data_item) {
            message(p, at,
                    "entries subordinate to the elementary item " + node->name +
                        " do not belong to it");
        }
    } else {
        // Without a PICTURE the entry is a group when entries follow it; its
        // usage and SIGN clauses then pass to its members.
        node->usage = CBL_USAGE_GROUP;
        node->usage_form = c.usage.value_or(c.sign != CBL_SIGN_NONE ? CblUsageForm::kDisplay
                                                                    : CblUsageForm::kNone);
        node->group_usage = GroupUsageCode(node->usage_form);
        node->sign = c.sign;
        const Members m = ReadMembers(p, node, node->offset);
        if (m.any_data_item) {
            // From offset 10, a member of 4 bytes ends at 14 and one of 2 bytes with OCCURS 3 ends
            // at 20, so one occurrence of the group takes 10 bytes.
            node->size_one = ClampSize(p, m.end - node->offset, at);
        } else if (c.usage || UsageGroup(node) != nullptr) {
            // With a usage but no members the entry turns out to be an elementary item that has no
            // picture. The group usage set above is withdrawn and the layout overwrites the
            // group's usage and sign.
            node->group_usage = CBL_USAGE_NONE;
            LayOutElementary(p, node, c, at);
        }
    }
    // Multiplied in 64 bits before it is limited, as two 32-bit factors can exceed 32 bits. A
    // count of 0 gives size 0, so the next item then starts at the same offset.
    node->size = ClampSize(p, int64_t{node->size_one} * node->occurs, at);
    return int64_t{node->offset} + node->size;
}

}  // namespace ks::cobol
