// column LIKE 'literal%' on a column that leads a key: the literal prefix
// read as the key ranges of each string the comparison takes as equal to it.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "lib/dbc/strings/likematch.h"
#include "lib/dbc/values/value_access.h"
#include "lib/sql/planner/access/analysis.h"

namespace ks::sql::planner {

namespace {

// More strings than this are read by a scan: each costs a positioning.
constexpr std::size_t kMostPrefixVariants = 16;

// Whether a key's first byte is the column's first byte.
bool LeadsKey(const DSTABLE_S& definition, const DSCOLUMN_S& column) {
    for (int k = 1; k <= definition.keys; ++k) {
        const DSKEY_S* key = DSKeyAt(&definition, k);
        const DSCOMPONENT* first = key != nullptr ? DSComponentAt(key, 1) : nullptr;
        if (first != nullptr && first->offset == column.offset) {
            return true;
        }
    }
    return false;
}

// The strings of `prefix`'s leading characters that LIKE takes as equal to
// them, in byte order: as many characters as keep them at most
// kMostPrefixVariants and within `room` bytes. Only characters whose
// variants are all printable ASCII count: every code page a file may be
// kept in holds those, so each string is a key value of the file.
std::vector<std::string> PrefixVariants(const std::string& prefix, DBCLEN room) {
    std::vector<std::string> strings{std::string()};
    for (char c : prefix) {
        if (static_cast<DBCLEN>(strings.front().size()) >= room) {
            break;
        }
        const std::string variants = ks::dbc::LikeCharacterVariants(c, true);
        const bool printable = std::all_of(variants.begin(), variants.end(),
                                           [](char v) { return v >= 0x20 && v <= 0x7E; });
        if (!printable || strings.size() * variants.size() > kMostPrefixVariants) {
            break;
        }
        std::vector<std::string> longer;
        longer.reserve(strings.size() * variants.size());
        for (const std::string& s : strings) {
            for (char v : variants) {
                longer.push_back(s + v);
            }
        }
        strings = std::move(longer);
    }
    if (strings.front().empty()) {
        return {};
    }
    return strings;
}

}  // namespace

DMEXPRESSION_S* Analysis::TextLiteral(std::string_view text) const {
    auto* value = c.New<DBCVALUE>();
    auto* literal = c.New<DMEXPRESSION_S>();
    KSTCHAR_T* chars = c.Copy(text);
    if (value == nullptr || literal == nullptr || chars == nullptr) {
        return nullptr;
    }
    value->type = DBC_VALUE_CHAR;
    value->data.string.data = chars;
    value->data.string.length = static_cast<decltype(value->data.string.length)>(text.size());
    literal->type = DM_EXPR_LITERAL;
    literal->data.value = value;
    return literal;
}

int Analysis::Like(const DMPREDICATE_S* node, KSLIST* list) const {
    const DMLIKE_S& like = node->data.like;
    const DMEXPRESSION_S* pattern = like.pattern;
    if (like.not_ != 0 || pattern == nullptr || pattern->type != DM_EXPR_LITERAL ||
        pattern->data.value == nullptr || pattern->data.value->type != DBC_VALUE_CHAR) {
        return kUnrestricted;
    }
    const Operand tested = Expression(like.expression);
    if (tested.kind != kColumn || !HeldAsText(*tested.column) ||
        !LeadsKey(*table->table, *tested.column)) {
        return kUnrestricted;
    }
    const std::optional<char> escape =
        like.escape != 0 ? std::optional<char>(like.escape) : std::nullopt;
    const std::vector<std::string> variants =
        PrefixVariants(ks::dbc::LikeLiteralPrefix(ks::dbc::CharsOf(*pattern->data.value), escape),
                       tested.column->length);
    if (variants.empty()) {
        return kUnrestricted;
    }
    const auto length = static_cast<DBCLEN>(variants.front().size());
    Operand prefix;
    prefix.kind = kColumn;
    prefix.column = DeriveColumn(*tested.column, 0, length);
    if (prefix.column == nullptr) {
        return kUnrestricted;
    }
    prefix.column->sqltype = 1;
    DMACCESSPREDICATE_S* p = AllocAccessPredicate(DM_PREDICATE_LIST, prefix.column, DM_REL_EQ, {});
    if (p == nullptr) {
        return kUnrestricted;
    }
    p->predicate = Recheck(node);
    p->data.list = c.List();
    for (const std::string& variant : variants) {
        DMEXPRESSION_S* value = TextLiteral(variant);
        auto* code = c.New<DBCLEN>();
        if (value == nullptr || code == nullptr) {
            return kUnrestricted;
        }
        *code = ConvertedValueBlock(value, prefix, DM_REL_EQ);
        if (*code < 0) {
            return kUnrestricted;
        }
        c.Append(p->data.list, code);
    }
    *list = One({p});
    return *list != nullptr ? kSearchList : kUnrestricted;
}

}  // namespace ks::sql::planner
