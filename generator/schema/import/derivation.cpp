// What the import derives from a data item or a name: field type, default SQL type, precision, names.
#include "generator/schema/import/derivation.h"

#include "lib/cobol/fieldtypes.h"

namespace ks::schema {

namespace {

// The slot of each usage code that the repository's column types override.
int SlotOf(int32_t usage) {
    switch (usage) {
        case CBL_USAGE_DISPLAY:
            return 0;
        case CBL_USAGE_COMP0:
            return 1;
        case CBL_USAGE_COMP1:
        case CBL_USAGE_COMP2:
        case CBL_USAGE_PACKED:
        case CBL_USAGE_BINARY:
        case CBL_USAGE_NATIVE:
        case CBL_USAGE_COMP6:
            // These codes are 1 to 6 and fill slots 2 to 7, behind DISPLAY and COMP0; code 3, for
            // instance, goes to slot 4. A further code would need a larger slots_ array.
            return usage + 1;
        default:
            // Usages without a slot, such as groups and alphanumeric items, cannot be overridden.
            return -1;
    }
}

// The integer type that holds `digits` decimal digits, DECIMAL beyond 18
// (a 19-digit value does not fit every BIGINT).
int32_t NumericSqlType(const CBLNODE& item) {
    constexpr int32_t kDecimal = 3;
    // Decimal places rule out the integer types whatever the length: 4 digits with scale 2 become
    // DECIMAL, not SMALLINT.
    if (item.scale > 0) {
        return kDecimal;
    }
    // Each limit is the longest run of nines that surely fits the type: 99 fits a signed byte
    // (127) but 999 does not, and 9999 fits 16 bits (32767) but 99999 does not.
    if (item.digits <= 2) {
        return -6;  // TINYINT
    }
    if (item.digits <= 4) {
        return 5;  // SMALLINT
    }
    if (item.digits <= 9) {
        return 4;  // INTEGER
    }
    if (item.digits <= 18) {
        return -5;  // BIGINT
    }
    return kDecimal;
}

// A sign without a stated position counts as leading. An unknown sign code gives 0, the same
// answer NativeTypeOf gives for an unknown usage.
int32_t DisplayNativeType(int32_t sign) {
    using namespace ks::cobol;
    switch (sign) {
        case CBL_SIGN_NONE:
            return kDisplay;
        case CBL_SIGN_SIGNED:
        case CBL_SIGN_LEADING:
            return kDisplayLeading;
        case CBL_SIGN_TRAILING:
            return kDisplayTrailing;
        case CBL_SIGN_LEADING_SEPARATE:
            return kDisplayLeadingSeparate;
        case CBL_SIGN_TRAILING_SEPARATE:
            return kDisplayTrailingSeparate;
        default:
            return 0;
    }
}

// The result is a view into the caller's text, which must outlive it. Blank text shrinks to an
// empty view, and the empty() tests keep front() and back() from being called on it.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

// Setting 0 removes an override, since Of reports 0 for a slot that was never set.
void TypeOverrides::Set(int32_t usage, int32_t sql_type) {
    const int slot = SlotOf(usage);
    if (slot >= 0) {
        slots_[static_cast<std::size_t>(slot)] = sql_type;
    }
}

int32_t TypeOverrides::Of(int32_t usage) const {
    const int slot = SlotOf(usage);
    return slot < 0 ? 0 : slots_[static_cast<std::size_t>(slot)];
}

int32_t NativeTypeOf(const CBLNODE& item) {
    using namespace ks::cobol;
    // Used for the packed and binary forms only; DISPLAY items pass their full sign code to
    // DisplayNativeType, because there the sign's position changes the type.
    const bool is_signed = item.sign == CBL_SIGN_SIGNED;
    switch (item.usage) {
        case CBL_USAGE_COMP1:
            return kComp1;
        case CBL_USAGE_COMP2:
            return kComp2;
        case CBL_USAGE_COMP6:
            return kComp6;
        case CBL_USAGE_PACKED:
            return is_signed ? kComp3Signed : kComp3;
        case CBL_USAGE_BINARY:
            return is_signed ? kComp4Signed : kComp4;
        case CBL_USAGE_NATIVE:
            // COMP-X shares the usage code of COMP-5 but is stored most
            // significant byte first, as COMP is.
            if (item.usage_form == CblUsageForm::kCompX) {
                return is_signed ? kComp4Signed : kComp4;
            }
            return is_signed ? kComp5Signed : kComp5;
        case CBL_USAGE_DISPLAY:
            return DisplayNativeType(item.sign);
        case CBL_USAGE_ALPHANUM:
        case CBL_USAGE_GROUP:
            return kAlphanumeric;
        default:
            return 0;
    }
}

int32_t DefaultSqlTypeOf(const CBLNODE& item, const TypeOverrides& overrides) {
    // An override wins over digits and scale: with 8 set for PACKED, every packed item becomes
    // DOUBLE. Alphanumeric items and groups ignore this value.
    const int32_t chosen = overrides.Of(item.usage);
    switch (item.usage) {
        case CBL_USAGE_COMP1:
            return chosen != 0 ? chosen : 7;  // REAL
        case CBL_USAGE_COMP2:
            return chosen != 0 ? chosen : 8;  // DOUBLE
        case CBL_USAGE_PACKED:
        case CBL_USAGE_BINARY:
        case CBL_USAGE_NATIVE:
        case CBL_USAGE_COMP6:
        case CBL_USAGE_DISPLAY:
            return chosen != 0 ? chosen : NumericSqlType(item);
        case CBL_USAGE_ALPHANUM:
            // The limit is inclusive: 254 bytes give VARCHAR, 255 give LONGVARCHAR.
            return item.size_one <= 254 ? 12 : -1;  // VARCHAR, LONGVARCHAR
        case CBL_USAGE_GROUP:
            return -3;  // VARBINARY
        default:
            return 0;
    }
}

int32_t PrecisionOf(const CBLNODE& item) {
    return item.usage == CBL_USAGE_GROUP ? item.size_one : item.digits;
}

std::string Underscored(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c == '-') {
            c = '_';
        }
    }
    return out;
}

std::string TableNameOf(std::string_view record, std::string_view suffixes) {
    std::string_view name = record;
    while (!suffixes.empty()) {
        const std::size_t comma = suffixes.find(',');
        const std::string_view suffix = Trimmed(suffixes.substr(0, comma));
        // The list is shortened before the test, so every pass makes progress and blank entries
        // are simply passed over. After the last comma the view becomes empty, which ends the
        // loop.
        suffixes = comma == std::string_view::npos ? std::string_view() : suffixes.substr(comma + 1);
        // The suffix must be shorter than the name, so a record called just "-REC" keeps its name
        // instead of ending up empty. Only one suffix is removed: "A-FILE-REC" with "-FILE, -REC"
        // fails the first, loses the second and becomes "A_FILE".
        if (!suffix.empty() && suffix.size() < name.size() && name.ends_with(suffix)) {
            name.remove_suffix(suffix.size());
            break;
        }
    }
    return Underscored(name);
}

}  // namespace ks::schema
