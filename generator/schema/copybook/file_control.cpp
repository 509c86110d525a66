// File-control entries (SELECT) with their record keys, and file
// descriptions (FD) with their records.
#include "generator/schema/copybook/parse_context.h"

namespace ks::cobol {
namespace {

// Reads the SELECT sentences and FD entries of a COBOL source into nodes, then ties the record
// keys of the former to the records of the latter. ParseSelect collects a file name and unresolved
// key names, while ParseFileDescription adds the file's node and hangs its records below it.
// ResolveKeys joins the two through the file name, so it has to run once the records are in the
// node list. The clause helpers move the parser's one current token forward and leave the closing
// period to their caller; end of input counts as a period, so an unfinished entry still ends their
// loops.
bool AtEndOfEntry(const CBLPARSER* p) {
    return TokenClass(p) == CBL_TOKEN_PERIOD || TokenClass(p) == CBL_TOKEN_END;
}

void SkipIf(CBLPARSER* p, int32_t cls) {
    if (TokenClass(p) == cls) {
        CblNextParserToken(p);
    }
}

// Takes at most one token, the first class that matches, so a second alternative in a row stays
// current.
void SkipAnyOf(CBLPARSER* p, std::initializer_list<int32_t> classes) {
    for (int32_t cls : classes) {
        if (TokenClass(p) == cls) {
            CblNextParserToken(p);
            return;
        }
    }
}

// ORGANIZATION [IS] INDEXED | RELATIVE | SEQUENTIAL | LINE SEQUENTIAL
void SkipOrganization(CBLPARSER* p) {
    // The word ORGANIZATION is optional, so the first token passed over may already be the answer.
    // ORGANIZATION IS LINE SEQUENTIAL takes four tokens, a bare INDEXED one.
    while (!AtEndOfEntry(p)) {
        const int32_t cls = TokenClass(p);
        CblNextParserToken(p);
        if (cls == CBL_KW_INDEXED || cls == CBL_KW_RELATIVE || cls == CBL_KW_SEQUENTIAL) {
            return;
        }
        if (cls == CBL_KW_LINE) {
            SkipIf(p, CBL_KW_SEQUENTIAL);
            return;
        }
    }
}

// ACCESS [MODE] [IS] SEQUENTIAL | DYNAMIC | RANDOM
void SkipAccess(CBLPARSER* p) {
    CblNextParserToken(p);
    SkipIf(p, CBL_KW_MODE);
    SkipIf(p, CBL_KW_IS);
    SkipAnyOf(p, {CBL_KW_SEQUENTIAL, CBL_KW_DYNAMIC, CBL_KW_RANDOM});
}

// LOCK [MODE] [IS] EXCLUSIVE | AUTOMATIC | MANUAL [WITH LOCK ON MULTIPLE RECORDS]
void SkipLock(CBLPARSER* p) {
    CblNextParserToken(p);
    SkipIf(p, CBL_KW_MODE);
    SkipIf(p, CBL_KW_IS);
    if (TokenClass(p) == CBL_KW_EXCLUSIVE) {
        CblNextParserToken(p);
        return;
    }
    if (TokenClass(p) != CBL_KW_AUTOMATIC && TokenClass(p) != CBL_KW_MANUAL) {
        return;
    }
    CblNextParserToken(p);
    if (TokenClass(p) == CBL_KW_WITH || TokenClass(p) == CBL_KW_LOCK) {
        SkipIf(p, CBL_KW_WITH);
        SkipIf(p, CBL_KW_LOCK);
        SkipIf(p, CBL_KW_ON);
        SkipIf(p, CBL_KW_MULTIPLE);
        SkipAnyOf(p, {CBL_KW_RECORD, CBL_KW_RECORDS});
    }
}

// [FILE] STATUS [IS] qualified-name
void SkipStatus(CBLPARSER* p) {
    SkipIf(p, CBL_KW_FILE);
    SkipIf(p, CBL_KW_STATUS);
    SkipIf(p, CBL_KW_IS);
    bool valid = true;
    ReadQualifiedName(p, &valid);
}

// [RECORD] KEY [IS] name [= name name ...] [WITH DUPLICATES]; the key
// words before it are read already.
void ReadKey(CBLPARSER* p, CBLNODE* entry) {
    // Passes over KEY, IS and the like. If the entry ends first, no key is added and the period
    // stays current for ParseSelect.
    while (TokenClass(p) != CBL_TOKEN_WORD) {
        if (AtEndOfEntry(p)) {
            return;
        }
        CblNextParserToken(p);
    }
    const CBLTOKEN at = token(p);
    bool valid = true;
    std::vector<std::string> first = ReadQualifiedName(p, &valid);
    if (!valid) {
        message(p, at, "invalid record key name " + at.text);
        return;
    }
    // For K1 = A B OF R the key is named K1 and gets two components, {A} and {B, R}. A plain key A
    // OF R keeps its name unset and has the single component {A, R}. Items stay null until
    // ResolveKeys.
    CBLKEY key;
    if (TokenClass(p) == CBL_TOKEN_EQUAL) {
        // A split key: a name for the key, then its components.
        CblNextParserToken(p);
        key.name = first.front();
        while (TokenClass(p) == CBL_TOKEN_WORD) {
            std::vector<std::string> component = ReadQualifiedName(p, &valid);
            if (valid) {
                key.components.push_back(CBLKEYCOMPONENT{std::move(component), nullptr});
            }
            valid = true;
        }
    } else {
        key.components.push_back(CBLKEYCOMPONENT{std::move(first), nullptr});
    }
    SkipIf(p, CBL_KW_WITH);
    if (TokenClass(p) == CBL_KW_DUPLICATES) {
        key.unique = 0;
        CblNextParserToken(p);
    }
    entry->keys.push_back(std::move(key));
}

// An entry that ends without its period where another begins.
bool EntryInterrupted(CBLPARSER* p) {
    // The interrupting token is reported but not consumed, so that the entry it begins can still
    // be parsed.
    const int32_t cls = TokenClass(p);
    if (cls == CBL_KW_SELECT || cls == CBL_KW_FD || StartsEntry(p)) {
        message(p, token(p), "period missing before " + token(p).text);
        return true;
    }
    return false;
}

}  // namespace

void ParseSelect(CBLPARSER* p) {
    // A copy, because the current token changes with each advance while messages and the node need
    // the position of SELECT.
    const CBLTOKEN at = token(p);
    CblNextParserToken(p);
    while (TokenClass(p) != CBL_TOKEN_WORD) {
        if (AtEndOfEntry(p)) {
            message(p, at, "SELECT without a file name");
            SkipIf(p, CBL_TOKEN_PERIOD);
            return;
        }
        CblNextParserToken(p);
    }
    // Holds the name and keys while the clauses are read; the node joins the list only after the
    // sentence has ended.
    auto entry = std::make_unique<CBLNODE>();
    entry->file_name = token(p).text;
    CblNextParserToken(p);
    while (!AtEndOfEntry(p) && !EntryInterrupted(p)) {
        switch (TokenClass(p)) {
            case CBL_KW_RECORD:
                CblNextParserToken(p);
                // DELIMITER arrives as an ordinary word and is told by its text; ReadKey would
                // otherwise take it for the name of a key.
                if (token(p).cls == CBL_TOKEN_WORD && token(p).text == "DELIMITER") {
                    CblNextParserToken(p);  // RECORD DELIMITER IS name: no key
                    SkipIf(p, CBL_KW_IS);
                    SkipIf(p, CBL_TOKEN_WORD);
                } else {
                    ReadKey(p, entry.get());
                }
                break;
            case CBL_KW_ALTERNATE:
                CblNextParserToken(p);
                SkipIf(p, CBL_KW_RECORD);
                ReadKey(p, entry.get());
                break;
            case CBL_KW_ORGANIZATION:
            case CBL_KW_INDEXED:
            case CBL_KW_RELATIVE:
            case CBL_KW_SEQUENTIAL:
            case CBL_KW_LINE:
                SkipOrganization(p);
                break;
            case CBL_KW_ACCESS:
                SkipAccess(p);
                break;
            case CBL_KW_LOCK:
                SkipLock(p);
                break;
            case CBL_KW_FILE:
            case CBL_KW_STATUS:
                SkipStatus(p);
                break;
            // Clauses without a case of their own are passed over token by token, which also keeps
            // the loop moving.
            default:
                CblNextParserToken(p);
                break;
        }
    }
    // The loop may also have stopped at end of input or at another entry, where there is no period
    // to take.
    SkipIf(p, CBL_TOKEN_PERIOD);
    CBLNODE* node = AppendNode(p, CBL_NODE_FILE_CONTROL, at);
    node->file_name = std::move(entry->file_name);
    node->keys = std::move(entry->keys);
}

void ParseFileDescription(CBLPARSER* p) {
    const CBLTOKEN at = token(p);
    CblNextParserToken(p);
    while (TokenClass(p) != CBL_TOKEN_WORD) {
        // StartsEntry is tested here as well, so that in an FD without a name the record name
        // after a level number is not taken for the file name.
        if (AtEndOfEntry(p) || StartsEntry(p)) {
            message(p, at, "FD without a file name");
            SkipIf(p, CBL_TOKEN_PERIOD);
            return;
        }
        CblNextParserToken(p);
    }
    // Added before its records are parsed, since they need it as their parent. The pointer
    // outlives growth of the list, which owns its nodes through unique_ptr.
    CBLNODE* fd = AppendNode(p, CBL_NODE_FILE_DESCRIPTION, at);
    fd->file_name = token(p).text;
    CblNextParserToken(p);
    while (!AtEndOfEntry(p) && !EntryInterrupted(p)) {
        CblNextParserToken(p);  // LABEL, RECORD CONTAINS, RECORDING MODE and the rest
    }
    SkipIf(p, CBL_TOKEN_PERIOD);
    // Every record of the file starts at offset 0.
    for (SkipStrayPeriods(p); TokenClass(p) == CBL_TOKEN_NUMBER; SkipStrayPeriods(p)) {
        ParseEntry(p, fd, 0);
    }
}

void ResolveKeys(CBLPARSER* p) {
    for (const auto& node : p->nodes) {
        if (node->kind != CBL_NODE_FILE_CONTROL) {
            continue;
        }
        // The keys are fields of this file's records; other records are
        // searched only when those do not hold the name.
        const CBLNODE* fd = nullptr;
        // The whole list is searched because SELECT and FD are separate nodes; the first FD with
        // the same name wins. Without one, fd stays null and ResolveName looks through all data
        // items.
        for (const auto& other : p->nodes) {
            if (other->kind == CBL_NODE_FILE_DESCRIPTION && other->file_name == node->file_name) {
                fd = other.get();
                break;
            }
        }
        for (CBLKEY& key : node->keys) {
            for (CBLKEYCOMPONENT& component : key.components) {
                component.item = ResolveName(p, component.qualified_name, fd);
                // An unresolved component stays in the key with a null item, so users of the keys
                // must expect null.
                if (component.item == nullptr) {
                    p->diagnostics.report(node->file, node->line,
                                          "record key " + component.qualified_name.front() +
                                              " of file " + node->file_name + " not found");
                }
            }
        }
    }
}

}  // namespace ks::cobol
