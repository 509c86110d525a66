// Qualified data names and their resolution to data items.
#include "generator/schema/copybook/parse_context.h"

namespace ks::cobol {
namespace {

// Reads qualified data names from the tokens and finds the items they mean by walking parent
// links. A name is a list with the data name first and its qualifiers after it, from the inside
// out. ResolveName tries the items below a given node first and then the whole list, and in both
// passes the first match in list order wins, with no report of an ambiguity.
bool IsBelow(const CBLNODE* item, const CBLNODE* ancestor) {
    for (const CBLNODE* n = item->parent; n != nullptr; n = n->parent) {
        if (n == ancestor) {
            return true;
        }
    }
    return false;
}

// The qualifiers must name enclosing items in their order, inside out; other
// items may lie between them.
bool QualifiersMatch(const CBLNODE* item, const std::vector<std::string>& qualified) {
    // Index 0 is the data name itself, which FirstMatch compares. {A, C} matches an A inside B
    // inside C: B is passed over, C raises next to 2, the size of the list.
    size_t next = 1;
    for (const CBLNODE* n = item->parent; n != nullptr && next < qualified.size(); n = n->parent) {
        // A node that is no data item goes by its file name, so a file can serve as the outermost
        // qualifier.
        const std::string& name = n->kind == CBL_NODE_DATA_ITEM ? n->name : n->file_name;
        if (name == qualified[next]) {
            ++next;
        }
    }
    return next == qualified.size();
}

CBLNODE* FirstMatch(const CBLPARSER* p, const std::vector<std::string>& qualified,
                    const CBLNODE* within) {
    for (const auto& node : p->nodes) {
        if (node->kind == CBL_NODE_DATA_ITEM && node->name == qualified.front() &&
            (within == nullptr || IsBelow(node.get(), within)) &&
            QualifiersMatch(node.get(), qualified)) {
            return node.get();
        }
    }
    return nullptr;
}

}  // namespace

// On failure the offending token stays current. After A OF without a name, the result still holds
// A and OF is consumed, so callers must check valid and not just whether the list is empty.
std::vector<std::string> ReadQualifiedName(CBLPARSER* p, bool* valid) {
    std::vector<std::string> names;
    if (!IsDataName(token(p))) {
        *valid = false;
        return names;
    }
    names.push_back(token(p).text);
    CblNextParserToken(p);
    while (TokenClass(p) == CBL_KW_OF || TokenClass(p) == CBL_KW_IN) {
        CblNextParserToken(p);
        if (!IsDataName(token(p))) {
            *valid = false;
            return names;
        }
        names.push_back(token(p).text);
        CblNextParserToken(p);
    }
    *valid = true;
    return names;
}

CBLNODE* ResolveName(const CBLPARSER* p, const std::vector<std::string>& qualified,
                     const CBLNODE* within) {
    if (qualified.empty()) {
        return nullptr;
    }
    if (within != nullptr) {
        if (CBLNODE* found = FirstMatch(p, qualified, within)) {
            return found;
        }
    }
    // Reached without a `within` node, or when nothing below it matches.
    return FirstMatch(p, qualified, nullptr);
}

bool IsDataName(const CBLTOKEN& t) {
    return t.cls == CBL_TOKEN_WORD || t.cls == CBL_KW_PREVIOUS;
}

// Stops below a file description, whose kind differs, and so yields the record. The item must not
// be null.
CBLNODE* OutermostItem(CBLNODE* item) {
    while (item->parent != nullptr && item->parent->kind == CBL_NODE_DATA_ITEM) {
        item = item->parent;
    }
    return item;
}

CBLNODE* FindConstant(const CBLPARSER* p, const std::string& name) {
    const auto found = p->constants.find(name);
    return found != p->constants.end() ? found->second : nullptr;
}

}  // namespace ks::cobol
