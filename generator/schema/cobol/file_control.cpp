// File-control entries (SELECT) with their record keys, and file
// descriptions (FD) with their records.
#include "generator/schema/cobol/parse_context.h"

namespace ks::cobol {
namespace {

// The end of input counts as well, so that loops skipping to the end of an entry also stop in a
// source that breaks off.
bool at_end_of_entry(const CBLPARSER* p) {
    return token_class(p) == CBL_TOKEN_PERIOD || token_class(p) == CBL_TOKEN_END;
}

void skip_if(CBLPARSER* p, int32_t cls) {
    if (token_class(p) == cls) {
        CblNextParserToken(p);
    }
}

// Consumes one token at most, and none when no class fits.
void skip_any_of(CBLPARSER* p, std::initializer_list<int32_t> classes) {
    for (int32_t cls : classes) {
        if (token_class(p) == cls) {
            CblNextParserToken(p);
            return;
        }
    }
}

// ORGANIZATION [IS] INDEXED | RELATIVE | SEQUENTIAL | LINE SEQUENTIAL
void skip_organization(CBLPARSER* p) {
    // Entered on ORGANIZATION or directly on the organization word. The class is saved before the
    // token is consumed, so the word that ends the search is consumed too.
    while (!at_end_of_entry(p)) {
        const int32_t cls = token_class(p);
        CblNextParserToken(p);
        if (cls == CBL_KW_INDEXED || cls == CBL_KW_RELATIVE || cls == CBL_KW_SEQUENTIAL) {
            return;
        }
        if (cls == CBL_KW_LINE) {
            skip_if(p, CBL_KW_SEQUENTIAL);
            return;
        }
    }
}

// ACCESS [MODE] [IS] SEQUENTIAL | DYNAMIC | RANDOM
void skip_access(CBLPARSER* p) {
    CblNextParserToken(p);
    skip_if(p, CBL_KW_MODE);
    skip_if(p, CBL_KW_IS);
    skip_any_of(p, {CBL_KW_SEQUENTIAL, CBL_KW_DYNAMIC, CBL_KW_RANDOM});
}

// LOCK [MODE] [IS] EXCLUSIVE | AUTOMATIC | MANUAL [WITH LOCK ON MULTIPLE RECORDS]
void skip_lock(CBLPARSER* p) {
    CblNextParserToken(p);
    skip_if(p, CBL_KW_MODE);
    skip_if(p, CBL_KW_IS);
    if (token_class(p) == CBL_KW_EXCLUSIVE) {
        CblNextParserToken(p);
        return;
    }
    // Any other word is left for the loop in parse_select to deal with.
    if (token_class(p) != CBL_KW_AUTOMATIC && token_class(p) != CBL_KW_MANUAL) {
        return;
    }
    CblNextParserToken(p);
    if (token_class(p) == CBL_KW_WITH || token_class(p) == CBL_KW_LOCK) {
        skip_if(p, CBL_KW_WITH);
        skip_if(p, CBL_KW_LOCK);
        skip_if(p, CBL_KW_ON);
        skip_if(p, CBL_KW_MULTIPLE);
        skip_any_of(p, {CBL_KW_RECORD, CBL_KW_RECORDS});
    }
}

// [FILE] STATUS [IS] qualified-name
void skip_status(CBLPARSER* p) {
    // Each word is optional here, since parse_select comes in on FILE as well as on STATUS.
    skip_if(p, CBL_KW_FILE);
    skip_if(p, CBL_KW_STATUS);
    skip_if(p, CBL_KW_IS);
    bool valid = true;
    // The name is read only to get past it together with its qualifiers; the result is not used.
    read_qualified_name(p, &valid);
}

// [RECORD] KEY [IS] name [= name name ...] [WITH DUPLICATES]; the key
// words before it are read already.
void read_key(CBLPARSER* p, CBLNODE* entry) {
    // Passes over KEY and IS, for instance. If the entry ends before a name, no key is added and
    // nothing is reported.
    while (token_class(p) != CBL_TOKEN_WORD) {
        if (at_end_of_entry(p)) {
            return;
        }
        CblNextParserToken(p);
    }
    // Copied, because reading the name moves the parser on and the message must point at the
    // name's first word.
    const CBLTOKEN at = token(p);
    bool valid = true;
    std::vector<std::string> first = read_qualified_name(p, &valid);
    if (!valid) {
        message(p, at, "invalid record key name " + at.text);
        return;
    }
    CBLKEY key;
    if (token_class(p) == CBL_TOKEN_EQUAL) {
        // A split key: a name for the key, then its components.
        CblNextParserToken(p);
        // "KEY IS FULL-KEY = PART-A PART-B" gives a key named FULL-KEY with two components.
        // Without the equals sign, the name read first is itself the single component and key.name
        // is not set.
        key.name = first.front();
        while (token_class(p) == CBL_TOKEN_WORD) {
            std::vector<std::string> component = read_qualified_name(p, &valid);
            // A component whose qualifier is missing is left out, and reading goes on with the
            // next word. The item pointer stays null until resolve_keys fills it.
            if (valid) {
                key.components.push_back(CBLKEYCOMPONENT{std::move(component), nullptr});
            }
            valid = true;
        }
    } else {
        key.components.push_back(CBLKEYCOMPONENT{std::move(first), nullptr});
    }
    skip_if(p, CBL_KW_WITH);
    // Accepted with or without WITH before it.
    if (token_class(p) == CBL_KW_DUPLICATES) {
        key.unique = 0;
        CblNextParserToken(p);
    }
    entry->keys.push_back(std::move(key));
}

// An entry that ends without its period where another begins.
bool entry_interrupted(CBLPARSER* p) {
    // The token that begins the next entry is reported but not consumed, so that entry can still
    // be parsed in full.
    const int32_t cls = token_class(p);
    if (cls == CBL_KW_SELECT || cls == CBL_KW_FD || starts_entry(p)) {
        message(p, token(p), "period missing before " + token(p).text);
        return true;
    }
    return false;
}

}  // namespace

void parse_select(CBLPARSER* p) {
    const CBLTOKEN at = token(p);
    CblNextParserToken(p);
    // Keywords between SELECT and the file name, such as OPTIONAL, are passed over.
    while (token_class(p) != CBL_TOKEN_WORD) {
        if (at_end_of_entry(p)) {
            message(p, at, "SELECT without a file name");
            skip_if(p, CBL_TOKEN_PERIOD);
            return;
        }
        CblNextParserToken(p);
    }
    // Collects the clauses while they are read; the node in the parser's list is appended only
    // after the entry has ended.
    auto entry = std::make_unique<CBLNODE>();
    entry->file_name = token(p).text;
    CblNextParserToken(p);
    // entry_interrupted reports a message when it returns true, so it is asked second, and a true
    // result ends the loop at once.
    while (!at_end_of_entry(p) && !entry_interrupted(p)) {
        switch (token_class(p)) {
            case CBL_KW_RECORD:
                CblNextParserToken(p);
                // DELIMITER arrives as a plain word, so it is told by its text; read_key would
                // take it for the name of a key.
                if (token(p).cls == CBL_TOKEN_WORD && token(p).text == "DELIMITER") {
                    CblNextParserToken(p);  // RECORD DELIMITER IS name: no key
                    skip_if(p, CBL_KW_IS);
                    skip_if(p, CBL_TOKEN_WORD);
                } else {
                    read_key(p, entry.get());
                }
                break;
            case CBL_KW_ALTERNATE:
                CblNextParserToken(p);
                skip_if(p, CBL_KW_RECORD);
                read_key(p, entry.get());
                break;
            // The organization may stand without the word ORGANIZATION, hence the cases for the
            // bare words.
            case CBL_KW_ORGANIZATION:
            case CBL_KW_INDEXED:
            case CBL_KW_RELATIVE:
            case CBL_KW_SEQUENTIAL:
            case CBL_KW_LINE:
                skip_organization(p);
                break;
            case CBL_KW_ACCESS:
                skip_access(p);
                break;
            case CBL_KW_LOCK:
                skip_lock(p);
                break;
            case CBL_KW_FILE:
            case CBL_KW_STATUS:
                skip_status(p);
                break;
            default:
                // One token is consumed for a clause of no interest here, such as ASSIGN, so the
                // loop moves forward.
                CblNextParserToken(p);
                break;
        }
    }
    skip_if(p, CBL_TOKEN_PERIOD);
    // The node takes its position from the SELECT token, not from where the entry ended.
    CBLNODE* node = append_node(p, CBL_NODE_FILE_CONTROL, at);
    node->file_name = std::move(entry->file_name);
    node->keys = std::move(entry->keys);
}

void parse_file_description(CBLPARSER* p) {
    const CBLTOKEN at = token(p);
    CblNextParserToken(p);
    while (token_class(p) != CBL_TOKEN_WORD) {
        if (at_end_of_entry(p) || starts_entry(p)) {
            message(p, at, "FD without a file name");
            skip_if(p, CBL_TOKEN_PERIOD);
            return;
        }
        CblNextParserToken(p);
    }
    // Appended before the records are read, because parse_entry receives it as their parent.
    CBLNODE* fd = append_node(p, CBL_NODE_FILE_DESCRIPTION, at);
    fd->file_name = token(p).text;
    CblNextParserToken(p);
    while (!at_end_of_entry(p) && !entry_interrupted(p)) {
        CblNextParserToken(p);  // LABEL, RECORD CONTAINS, RECORDING MODE and the rest
    }
    skip_if(p, CBL_TOKEN_PERIOD);
    // Every record of the file starts at offset 0.
    for (skip_stray_periods(p); token_class(p) == CBL_TOKEN_NUMBER; skip_stray_periods(p)) {
        parse_entry(p, fd, 0);
    }
}

// Needs the complete node list: a SELECT entry names its keys before the FD and the records that
// define them have been parsed.
void resolve_keys(CBLPARSER* p) {
    for (const auto& node : p->nodes) {
        if (node->kind != CBL_NODE_FILE_CONTROL) {
            continue;
        }
        // The keys are fields of this file's records; other records are
        // searched only when those do not hold the name.
        const CBLNODE* fd = nullptr;
        // The first description with the same file name is taken. If there is none, fd stays null
        // and resolve_name searches all data items at once.
        for (const auto& other : p->nodes) {
            if (other->kind == CBL_NODE_FILE_DESCRIPTION && other->file_name == node->file_name) {
                fd = other.get();
                break;
            }
        }
        for (CBLKEY& key : node->keys) {
            for (CBLKEYCOMPONENT& component : key.components) {
                component.item = resolve_name(p, component.qualified_name, fd);
                // The component keeps its null item, so users of the keys must check for it. The
                // message gives the place of the SELECT entry and the name without its qualifiers.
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
