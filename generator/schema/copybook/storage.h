// Usage words, usage codes and the storage a data item takes.
#pragma once

#include <cstdint>
#include <optional>

#include "generator/schema/copybook/parser_state.h"
#include "generator/schema/copybook/picture.h"

namespace ks::cobol {

// The usage that a token names in a data description entry, if any.
std::optional<CblUsageForm> UsageFormOf(const CBLTOKEN& token);
// True for usages whose items need no PICTURE clause.
bool NeedsNoPicture(CblUsageForm form);

// The usage code that a group with this usage passes to its members.
int32_t GroupUsageCode(CblUsageForm form);

struct ElementaryLayout {
    int32_t usage = CBL_USAGE_NONE;
    CblUsageForm form = CblUsageForm::kNone;
    int64_t digits = 0;
    int64_t scale = 0;
    int32_t sign = CBL_SIGN_NONE;
    int64_t size = 0;
};

// Usage code, digits, sign kind and size of one occurrence of an elementary
// item. `sign` is the sign kind that the SIGN clauses gave (the item's own or
// its group's), CBL_SIGN_NONE without one; `is_unsigned` marks BINARY-CHAR
// and its kin written UNSIGNED.
ElementaryLayout LayoutOfElementary(CblUsageForm form, bool has_picture, const PictureInfo& picture,
                                    int32_t sign, bool is_unsigned);

}  // namespace ks::cobol
