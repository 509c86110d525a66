// What the steps of the import share: the node lists, attributes, text
// fields and names.
#include <string>
#include <vector>

#include "generator/schema/import/import_state.h"

namespace ks::schema {

// Runs through the parser's nodes once, so CblParse must have finished. The pointers are kept, not
// copies, and must not be used after the parser is destroyed.
SourceNodes::SourceNodes(CBLPARSER* parser) {
    for (CBLNODE* node = CblGetNode(parser, CBL_GET_FIRST, 0, nullptr); node != nullptr;
         node = CblGetNode(parser, CBL_GET_NEXT, 0, nullptr)) {
        all.push_back(node);
        if (node->kind == CBL_NODE_DATA_ITEM && node->parent != nullptr) {
            members[node->parent].push_back(node);
        }
    }
}

// Returns a reference in both cases; the static empty list lets callers loop over a node without
// members.
const std::vector<const CBLNODE*>& SourceNodes::MembersOf(const CBLNODE* node) const {
    static const std::vector<const CBLNODE*> kNone;
    const auto found = members.find(node);
    return found == members.end() ? kNone : found->second;
}

// Only negative codes count as errors, so information and warnings do not stop an import.
bool HasError(DBCHANDLE queue) {
    return DBCGetMsgCodeS(queue) < 0;
}

std::string Attribute(DBCHANDLE queue, PDBSCONNECTION_S repository, const char* name,
                      std::size_t size, const std::string& fallback) {
    // One character more than `size`, for the closing NUL.
    std::vector<KSCHAR_T> value(size + 1, '\0');
    if (TLMDBGetAttributeValue(queue, repository, name, value.data(),
                               static_cast<DBCLEN>(value.size())) != 1) {
        return fallback;
    }
    return value.data();
}

// The test is exact: "yes" or a missing attribute leaves the switch off.
bool Switch(DBCHANDLE queue, PDBSCONNECTION_S repository, const char* name) {
    return Attribute(queue, repository, name, 20) == "YES";
}

// Climbs the parents and stops at level 01 or at a parent that is not a data item, such as the
// file description. The item's own name is not included.
std::vector<std::string> EnclosingNames(const CBLNODE* item, bool stop_below_record) {
    std::vector<std::string> names;
    for (const CBLNODE* up = item->parent; up != nullptr && up->kind == CBL_NODE_DATA_ITEM;
         up = up->parent) {
        if (stop_below_record && up->level == 1) {
            break;
        }
        names.push_back(up->name.empty() ? "FILLER" : up->name);
        if (up->level == 1) {
            break;
        }
    }
    return names;
}

// For C inside B inside the record A the result is "B.A". A level-01 item directly below its file
// description gives an empty string.
std::string QualifierOf(const CBLNODE* item) {
    std::string out;
    for (const std::string& name : EnclosingNames(item, false)) {
        out += (out.empty() ? "" : ".") + name;
    }
    return out;
}

}  // namespace ks::schema
