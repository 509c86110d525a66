// The COBOL data description parser: its creation, options, top level and the nodes it appends.
#include "generator/schema/copybook/cbl_parser.h"

#include <algorithm>
#include <limits>
#include <new>

#include "generator/schema/copybook/parse_context.h"

namespace ks::cobol {
namespace {

// Entries of level 2 and more without a record before them (a copybook that
// starts at level 05) become members of a record named RECORD.
void ParseImplicitRecord(CBLPARSER* p) {
    CBLNODE* record = AppendNode(p, CBL_NODE_DATA_ITEM, token(p));
    record->level = 1;
    record->name = "RECORD";
    record->usage = CBL_USAGE_GROUP;
    // `end` is the running offset at which the next entry is placed, kept in 64 bits so that large
    // tables can't overflow it before ClampSize cuts it.
    int64_t end = 0;
    for (SkipStrayPeriods(p); TokenClass(p) == CBL_TOKEN_NUMBER; SkipStrayPeriods(p)) {
        const std::optional<int32_t> level = IntegerValue(token(p));
        // Level 1 or 77 starts an item of its own. The token is left unread so that ParseTopLevel
        // dispatches it, and a number that is no integer is reported there as well.
        if (!level || *level < 2 || *level == 77) {
            break;
        }
        // The maximum keeps the record's end from moving back when an entry returns a smaller
        // offset than one before it.
        end = std::max(end, ParseEntry(p, record, end));
    }
    record->size_one = ClampSize(p, end, token(p));
    record->size = record->size_one;
}

// Each branch must move past the token it was chosen for, or the loop would never reach the end
// token.
void ParseTopLevel(CBLPARSER* p) {
    CblNextParserToken(p);
    while (TokenClass(p) != CBL_TOKEN_END) {
        switch (TokenClass(p)) {
            case CBL_KW_FD:
                ParseFileDescription(p);
                break;
            case CBL_KW_SELECT:
                ParseSelect(p);
                break;
            case CBL_TOKEN_NUMBER: {
                const std::optional<int32_t> level = IntegerValue(token(p));
                // An empty optional equals none of these numbers, so a number such as 1.5 falls
                // through to the error branch.
                if (level == 1 || level == 77 || level == 78 || level == 88) {
                    ParseEntry(p, nullptr, 0);
                } else if (level == 66) {
                    ParseRenames(p, nullptr);
                } else if (level && *level >= 2 && *level <= 49) {
                    ParseImplicitRecord(p);
                } else {
                    message(p, token(p), "invalid level number " + token(p).text);
                    SkipSentence(p);
                }
                break;
            }
            default:
                SkipSentence(p);
                break;
        }
    }
    if (p->align_synchronized) {
        AlignSynchronizedItems(p);
    }
    // Keys wait until the whole source is read, because a SELECT usually stands before the record
    // that declares its key items.
    ResolveKeys(p);
}

}  // namespace

// Leading zeros do no harm: "05" gives 5. A decimal point gives no value, and neither does
// 2147483648. The range is checked after each digit, so the 64-bit sum can't overflow however long
// the text is.
std::optional<int32_t> IntegerValue(const CBLTOKEN& t) {
    if (t.cls != CBL_TOKEN_NUMBER || t.text.empty()) {
        return std::nullopt;
    }
    int64_t n = 0;
    for (char c : t.text) {
        if (!IsDigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        n = n * 10 + (c - '0');
        if (n > std::numeric_limits<int32_t>::max()) {
            return std::nullopt;
        }
    }
    return static_cast<int32_t>(n);
}

bool IsLevelNumber(int32_t level) {
    return (level >= 1 && level <= 49) || level == 66 || level == 77 || level == 78 || level == 88;
}

// Tells a level number from a number inside a clause by three signs: it is first on its line, it
// is a valid level, and a name, FILLER or PIC follows. "05 AMOUNT" at the start of a line passes,
// while "100 AMOUNT" or a 05 in mid-line does not.
bool StartsEntry(CBLPARSER* p) {
    const CBLTOKEN& t = token(p);
    if (t.cls != CBL_TOKEN_NUMBER || !t.first_on_line) {
        return false;
    }
    const std::optional<int32_t> level = IntegerValue(t);
    if (!level || !IsLevelNumber(*level)) {
        return false;
    }
    const int32_t next = PeekToken(p).cls;
    return next == CBL_TOKEN_WORD || next == CBL_KW_FILLER || next == CBL_KW_PIC;
}

// Stops after the period, or before whatever looks like the next entry when the period was
// forgotten. With `consume_first` the current token is passed over unchecked, so a caller standing
// on an FD or a level number gets past it instead of stopping there at once.
void SkipSentence(CBLPARSER* p, bool consume_first) {
    bool first = consume_first;
    while (TokenClass(p) != CBL_TOKEN_END) {
        if (TokenClass(p) == CBL_TOKEN_PERIOD) {
            CblNextParserToken(p);
            return;
        }
        if (!first) {
            if (TokenClass(p) == CBL_KW_FD || TokenClass(p) == CBL_KW_SELECT) {
                return;
            }
            if (StartsEntry(p)) {
                message(p, token(p), "period missing before level number " + token(p).text);
                return;
            }
        }
        first = false;
        CblNextParserToken(p);
    }
}

void SkipStrayPeriods(CBLPARSER* p) {
    while (TokenClass(p) == CBL_TOKEN_PERIOD) {
        CblNextParserToken(p);
    }
}

// Nodes may only be appended, never removed or reordered, because CblGetNode finds a given node at
// index id - 1. The list owns each node through its own pointer, so the returned address stays
// valid while the list grows.
CBLNODE* AppendNode(CBLPARSER* p, int32_t kind, const CBLTOKEN& at) {
    auto node = std::make_unique<CBLNODE>();
    node->kind = kind;
    node->id = p->next_id++;
    node->file = at.file ? *at.file : std::string();
    node->line = at.line;
    p->nodes.push_back(std::move(node));
    return p->nodes.back().get();
}

// A negative value becomes 0, and 3000000000 becomes 2147483647. The message is given once per
// parser, since one oversized record would otherwise repeat it for each enclosing size.
int32_t ClampSize(CBLPARSER* p, int64_t value, const CBLTOKEN& at) {
    if (value < 0) {
        return 0;
    }
    if (value > std::numeric_limits<int32_t>::max()) {
        if (!p->size_overflow_reported) {
            p->size_overflow_reported = true;
            message(p, at, "record larger than 2147483647 bytes; sizes cut");
        }
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

}  // namespace ks::cobol

using namespace ks::cobol;

CBLPARSER* CblCreateParser(KSHANDLE stream, std::string_view file_name) {
    if (stream == nullptr) {
        return nullptr;
    }
    CBLPARSER* parser = new (std::nothrow) CBLPARSER;
    if (parser == nullptr) {
        return nullptr;
    }
    parser->source.main_reader.reset(CblCreateReader(stream, file_name));
    if (!parser->source.main_reader) {
        delete parser;
        return nullptr;
    }
    // The reader only borrows this pointer and drops its messages without it, so it must not
    // outlive the parser.
    parser->source.main_reader->diagnostics = &parser->diagnostics;
    if (!file_name.empty()) {
        parser->source.main_identity = FileIdentity(std::string(file_name));
    }
    return parser;
}

void CblSetParserOption(CBLPARSER* parser, int32_t option, int32_t value) {
    if (parser == nullptr) {
        return;
    }
    if (option == CBL_OPTION_ALIGN_SYNCHRONIZED) {
        parser->align_synchronized = value != 0;
    } else if (option == CBL_OPTION_FORMAT &&
               (value == CBL_FORMAT_FIXED80 || value == CBL_FORMAT_FIXED74 ||
                value == CBL_FORMAT_FREE)) {
        parser->source.format = value;
        // The main reader was already created with the parser and has its own format field, so it
        // has to be told directly. Lines already read are not affected.
        CblSetReaderOption(parser->source.main_reader.get(), CBL_READER_FORMAT, value);
    }
}

void CblSetParserOption(CBLPARSER* parser, int32_t option, const char* value) {
    if (parser == nullptr) {
        return;
    }
    const std::string text = value != nullptr ? value : "";
    if (option == CBL_OPTION_COPYBOOK_PATHS) {
        parser->source.copybook_paths = text;
    } else if (option == CBL_OPTION_COPYBOOK_EXTENSIONS) {
        parser->source.copybook_extensions = text;
    }
}

void CblParse(CBLPARSER* parser) {
    if (parser == nullptr) {
        return;
    }
    try {
        ParseTopLevel(parser);
    } catch (const std::bad_alloc&) {
        // Running out of memory ends the parse but not the program. Nodes appended so far stay
        // readable, though alignment and key resolution may not have run.
        parser->diagnostics.ReportOutOfMemory();
    }
    // An index equal to the count means no current node, so next, previous and sibling requests
    // return null until first, last or given selects one.
    parser->current = parser->nodes.size();
}

// The position moves only when a node is found; a failed request returns null and leaves it alone.
// Kind 0 matches every node, and the current, given and sibling operations ignore `kind`.
CBLNODE* CblGetNode(CBLPARSER* parser, int32_t operation, int32_t kind, CBLNODE* node) {
    if (parser == nullptr) {
        return nullptr;
    }
    auto& nodes = parser->nodes;
    const size_t count = nodes.size();
    const size_t current = parser->current;
    auto wanted = [kind](const CBLNODE* n) { return kind == 0 || n->kind == kind; };
    // Reads the current node, so the loops test `current < count` before calling it.
    auto sibling = [&](const CBLNODE* n) {
        return n->kind == nodes[current]->kind && n->parent == nodes[current]->parent;
    };
    auto take = [parser, &nodes](size_t index) {
        parser->current = index;
        return nodes[index].get();
    };
    switch (operation) {
        case CBL_GET_FIRST:
            for (size_t i = 0; i < count; ++i) {
                if (wanted(nodes[i].get())) {
                    return take(i);
                }
            }
            break;
        case CBL_GET_LAST:
            // The index runs one above the node tested, because an unsigned counter can't go below
            // zero: with 3 nodes it tests 2, 1, 0.
            for (size_t i = count; i > 0; --i) {
                if (wanted(nodes[i - 1].get())) {
                    return take(i - 1);
                }
            }
            break;
        case CBL_GET_NEXT:
            for (size_t i = current + 1; current < count && i < count; ++i) {
                if (wanted(nodes[i].get())) {
                    return take(i);
                }
            }
            break;
        case CBL_GET_PREVIOUS:
            // Without the test of `current`, a request straight after the parse would return the
            // last node.
            for (size_t i = current; current < count && i > 0; --i) {
                if (wanted(nodes[i - 1].get())) {
                    return take(i - 1);
                }
            }
            break;
        case CBL_GET_CURRENT:
            return current < count ? nodes[current].get() : nullptr;
        case CBL_GET_GIVEN:
            // The id leads to the index without a search, and the pointer comparison then rejects
            // a node of another parser with the same id. The node is read first, so it must still
            // exist.
            if (node != nullptr && node->id >= 1 && static_cast<size_t>(node->id) <= count &&
                nodes[node->id - 1].get() == node) {
                return take(static_cast<size_t>(node->id - 1));
            }
            break;
        case CBL_GET_NEXT_SIBLING:
            // Members in between are passed over because their parent differs: from 05 A, followed
            // by 10 B and 05 C, the search goes to C.
            for (size_t i = current + 1; current < count && i < count; ++i) {
                if (sibling(nodes[i].get())) {
                    return take(i);
                }
            }
            break;
        case CBL_GET_PREVIOUS_SIBLING:
            for (size_t i = current; current < count && i > 0; --i) {
                if (sibling(nodes[i - 1].get())) {
                    return take(i - 1);
                }
            }
            break;
        default:
            break;
    }
    return nullptr;
}

// The nodes go with the parser, so pointers from CblGetNode are invalid afterwards.
void CblDestroyParser(CBLPARSER* parser) {
    delete parser;
}

void CblSetParserMsgQueue(CBLPARSER* parser, DBCHANDLE hMsgQueue) {
    if (parser != nullptr) {
        parser->diagnostics.SetQueue(hMsgQueue);
    }
}

const std::vector<CblMessage>& CblGetParserMessages(const CBLPARSER* parser) {
    // Static, so that the reference returned for a null parser outlives the call.
    static const std::vector<CblMessage> none;
    return parser != nullptr ? parser->diagnostics.messages() : none;
}
