// Qualified data names and their resolution to data items.
#include "generator/schema/cobol/parse_context.h"

namespace ks::cobol {
namespace {

// The walk starts at the parent, so an item is not below itself.
bool is_below(const CBLNODE* item, const CBLNODE* ancestor) {
    for (const CBLNODE* n = item->parent; n != nullptr; n = n->parent) {
        if (n == ancestor) {
            return true;
        }
    }
    return false;
}

// The qualifiers must name enclosing items in their order, inside out; other
// items may lie between them.
bool qualifiers_match(const CBLNODE* item, const std::vector<std::string>& qualified) {
    // Element 0 is the item's own name, which first_match compares. For CITY OF CUSTOMER, with
    // CITY inside ADDRESS inside CUSTOMER, ADDRESS is passed over, CUSTOMER raises next to 2, and
    // 2 equals the number of names.
    size_t next = 1;
    for (const CBLNODE* n = item->parent; n != nullptr && next < qualified.size(); n = n->parent) {
        // Nodes other than data items go by their file name, so a field can be qualified by its
        // file.
        const std::string& name = n->kind == CBL_NODE_DATA_ITEM ? n->name : n->file_name;
        if (name == qualified[next]) {
            ++next;
        }
    }
    return next == qualified.size();
}

CBLNODE* first_match(const CBLPARSER* p, const std::vector<std::string>& qualified,
                     const CBLNODE* within) {
    // The earliest node in the list wins; a name that fits several items is not reported as
    // ambiguous.
    for (const auto& node : p->nodes) {
        if (node->kind == CBL_NODE_DATA_ITEM && node->name == qualified.front() &&
            (within == nullptr || is_below(node.get(), within)) &&
            qualifiers_match(node.get(), qualified)) {
            return node.get();
        }
    }
    return nullptr;
}

}  // namespace

// Names come back innermost first. On failure the token that is not a name stays unread and the
// list holds what was read before it, possibly nothing, so check valid before using front().
std::vector<std::string> read_qualified_name(CBLPARSER* p, bool* valid) {
    std::vector<std::string> names;
    if (!is_data_name(token(p))) {
        *valid = false;
        return names;
    }
    names.push_back(token(p).text);
    CblNextParserToken(p);
    while (token_class(p) == CBL_KW_OF || token_class(p) == CBL_KW_IN) {
        CblNextParserToken(p);
        if (!is_data_name(token(p))) {
            *valid = false;
            return names;
        }
        names.push_back(token(p).text);
        CblNextParserToken(p);
    }
    *valid = true;
    return names;
}

CBLNODE* resolve_name(const CBLPARSER* p, const std::vector<std::string>& qualified,
                      const CBLNODE* within) {
    if (qualified.empty()) {
        return nullptr;
    }
    // A preference, not a limit: when nothing below it matches, all data items are searched.
    if (within != nullptr) {
        if (CBLNODE* found = first_match(p, qualified, within)) {
            return found;
        }
    }
    return first_match(p, qualified, nullptr);
}

bool is_data_name(const CBLTOKEN& t) {
    // PREVIOUS has a keyword class of its own but may also serve as a data name.
    return t.cls == CBL_TOKEN_WORD || t.cls == CBL_KW_PREVIOUS;
}

CBLNODE* outermost_item(CBLNODE* item) {
    // Stops below a file description, so a record under an FD returns itself. The item must not be
    // null.
    while (item->parent != nullptr && item->parent->kind == CBL_NODE_DATA_ITEM) {
        item = item->parent;
    }
    return item;
}

CBLNODE* find_constant(const CBLPARSER* p, const std::string& name) {
    const auto found = p->constants.find(name);
    return found != p->constants.end() ? found->second : nullptr;
}

}  // namespace ks::cobol
