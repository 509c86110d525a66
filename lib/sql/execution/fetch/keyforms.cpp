// An equal text on a key ordered by its bytes: the comparison finds texts
// equal whose bytes differ (NULs before the padding, bytes that weigh
// nothing, ligatures), which the key holds apart with other fields between
// them. The component is read region by region of its forms
// (TextForms::Regions), each started on its first bytes with an equal
// start, which reads nothing where the key holds none; the text with the
// blank its padding begins with is one of them, which holds the records
// an equal value read before. Within a region, a record whose field is no form is left for the next
// form above it. Where the file's bytes are not the buffer's (a code
// table), or the value is no text, the records of the enclosing bytes are
// read one after the other. Where neither the value nor any record of the
// key holds a byte with other forms (DSKeyHoldsOneFormS), the text padded
// with blanks is its only form the key holds: its whole field is read
// alone, with one start, and a record found there holds the text.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/strings/textforms.h"
#include "lib/sql/execution/fetch/keyscan.h"
#include "lib/sql/execution/fetch/predicatestate.h"

namespace ks::sql::execution {

namespace {

// Bytes of a text field whose start is made without taking memory.
constexpr std::size_t kShortField = 64;

// A NULL compares equal to a NULL field, which a field of padding alone
// reads as: the forms of the empty text.
bool HasForms(const DBCVALUE& value) {
    return value.type == DBC_VALUE_CHAR || value.type == DBC_VALUE_NULL;
}

std::string_view TextOf(const DBCVALUE& value) {
    if (value.type != DBC_VALUE_CHAR || value.data.string.data == nullptr) {
        return {};
    }
    const DBCLEN length =
        value.data.string.length == DBC_NTS
            ? static_cast<DBCLEN>(std::char_traits<char>::length(value.data.string.data))
            : value.data.string.length;
    return {value.data.string.data, static_cast<std::size_t>(length)};
}

// The text of `value` padded with blanks into the `width` bytes of
// `field`; false where the text is wider.
bool WholeField(const DBCVALUE& value, std::size_t width, KSTCHAR_T* field) {
    std::string_view text = TextOf(value);
    text = text.substr(
        0, static_cast<std::size_t>(DBCStrLenS(text.data(), static_cast<DBCLEN>(text.size()))));
    if (text.size() > width) {
        return false;
    }
    std::fill(std::copy(text.begin(), text.end(), field), field + width, ' ');
    return true;
}

}  // namespace

bool KeyScan::ReadsForms(std::size_t c) const {
    const DMACCESSPREDICATE_S* p = Chosen(c);
    return p != nullptr && p->textforms && p->relation == DM_REL_EQ && p->column != nullptr;
}

bool KeyScan::ByRegions(std::size_t c) {
    const DBCVALUE* value = CurrentValue(StateOf(queue_, unit_, Chosen(c), false));
    return value != nullptr && HasForms(*value) && !DSConvertsRecordsS(table_);
}

bool KeyScan::HoldsOneForm(std::size_t c, DBCLEN length, const DBCVALUE& value) {
    const std::string_view text = TextOf(value);
    return !ks::dbc::HoldsOtherForms(
               text.substr(0, static_cast<std::size_t>(
                                  DBCStrLenS(text.data(), static_cast<DBCLEN>(text.size()))))) &&
           DSKeyHoldsOneFormS(queue_, table_, plan_->ikey, length, Length(c));
}

// A record read in the whole field of a text the key holds in one form
// alone holds the text: its comparison with the value is not made again.
// Not so for the empty text (a field of blanks may read as NULL) or NULL.
bool KeyScan::HoldsWholeField(std::size_t c, std::size_t region_bytes) {
    const PredicateState* state = StateOf(queue_, unit_, Chosen(c), false);
    const DBCVALUE* value = CurrentValue(state);
    if (state == nullptr || !state->forms_one || value == nullptr ||
        region_bytes != static_cast<std::size_t>(Length(c))) {
        return false;
    }
    const std::string_view text = TextOf(*value);
    return DBCStrLenS(text.data(), static_cast<DBCLEN>(text.size())) > 0;
}

bool KeyScan::PutComponentBytes(std::size_t c, std::string_view bytes) {
    DBCVALUE value{};
    value.type = DBC_VALUE_CHAR;
    value.data.string.data = const_cast<KSTCHAR_T*>(bytes.data());
    value.data.string.length = static_cast<DBCLEN>(bytes.size());
    return DSPutDataS(queue_, table_, Chosen(c)->column->sequence, &value, 1) >= 0;
}

// The component's bytes follow the enclosing ones in the key.
bool KeyScan::ComponentBytes(std::size_t c, DBCLEN length, std::string& field) {
    const DBCLEN prefix = length + Length(c);
    std::string key(static_cast<std::size_t>(prefix), '\0');
    if (DSKeyBytesS(queue_, table_, plan_->ikey, prefix, reinterpret_cast<KSBYTE_T*>(key.data())) !=
        prefix) {
        return false;
    }
    field.assign(key, static_cast<std::size_t>(length));
    return true;
}

bool KeyScan::JumpInRegion(std::size_t c, DBCLEN length, std::size_t region_bytes) {
    std::string field;
    std::string bound;
    const DBCVALUE* value = CurrentValue(StateOf(queue_, unit_, Chosen(c), false));
    if (value == nullptr || !ComponentBytes(c, length, field)) {
        return false;
    }
    // The next form above the field, while it is of the region.
    if (!ks::dbc::TextForms(TextOf(*value), field.size()).Next(field, bound) ||
        bound.compare(0, region_bytes, field, 0, region_bytes) != 0) {
        NoData();
        return false;
    }
    if (!PutComponentBytes(c, bound) ||
        !IsRow(Fetch(DS_FETCH_POSITION, length + Length(c), DS_POS_GREATER_OR_EQUAL))) {
        return false;
    }
    if (KeyChanged(length + static_cast<DBCLEN>(region_bytes))) {
        NoData();
        return false;
    }
    return true;
}

bool KeyScan::SettleInRegion(std::size_t c, DBCLEN length, std::size_t region_bytes) {
    const DMACCESSPREDICATE_S* held = HoldsWholeField(c, region_bytes) ? Chosen(c) : nullptr;
    for (;;) {
        if (Classify(c, c, held) == Verdict::kInside) {
            return true;
        }
        if (Code() < 0 || !JumpInRegion(c, length, region_bytes)) {
            return false;
        }
    }
}

// A start that finds nothing leaves the key sought in the buffer, but a
// region's reading may leave the enclosing bytes: they are put back from
// the record the regions began on.
bool KeyScan::EnterRegion(std::size_t c, DBCLEN length, int region) {
    PredicateState* state = StateOf(queue_, unit_, Chosen(c), false);
    const DBCVALUE* value = CurrentValue(state);
    if (value == nullptr) {
        return false;
    }
    const auto width = static_cast<std::size_t>(Length(c));
    // Held in one form alone, the text is read as its whole field alone
    // (WholeField); else region by region of its forms.
    const std::vector<std::string> regions =
        state->forms_one ? std::vector<std::string>{}
                         : ks::dbc::TextForms(TextOf(*value), width).Regions();
    const std::size_t count = state->forms_one ? 1 : regions.size();
    std::vector<KSBYTE_T> enclosing;
    if (length > 0) {
        const KSBYTE_T* record = nullptr;
        const DBCLEN size = DSRecordBufferS(queue_, table_, &record);
        if (size < 0) {
            return false;
        }
        enclosing.assign(record, record + size);
    }
    for (auto at = static_cast<std::size_t>(region); at <= count; ++at) {
        // The region's first bytes, the rest of the field NULs: a field of
        // up to kShortField bytes is made on the stack.
        std::array<KSTCHAR_T, kShortField> short_field{};
        std::string long_field;
        KSTCHAR_T* field = short_field.data();
        if (width > short_field.size()) {
            long_field.assign(width, '\0');
            field = long_field.data();
        }
        std::size_t region_bytes = width;
        if (state->forms_one) {
            if (!WholeField(*value, width, field)) {
                break;
            }
        } else {
            region_bytes = std::min(regions[at - 1].size(), width);
            std::copy_n(regions[at - 1].begin(), region_bytes, field);
        }
        state->forms_region = static_cast<int>(at);
        state->forms_prefix = static_cast<int>(length) + static_cast<int>(region_bytes);
        if (at > static_cast<std::size_t>(region) && !enclosing.empty() &&
            DSSetCurrentRecordS(queue_, table_, enclosing.data(),
                                static_cast<DBCLEN>(enclosing.size())) < 0) {
            return false;
        }
        if (!PutComponentBytes(c, std::string_view(field, width))) {
            return false;
        }
        if (IsRow(Fetch(DS_FETCH_POSITION, state->forms_prefix, DS_POS_EQUAL))) {
            at_end_ = false;
            if (SettleInRegion(c, length, region_bytes)) {
                return true;
            }
        }
        if (Code() != DBC_NO_DATA) {
            return false;
        }
        DBCResetMsgCodeS(queue_, DBC_NO_DATA);
    }
    NoData();
    return false;
}

bool KeyScan::SettleBySteps(std::size_t c, DBCLEN length) {
    for (;;) {
        if (Classify(c, c) == Verdict::kInside) {
            return true;
        }
        if (Code() < 0 || !IsRow(Fetch(DS_FETCH_NEXT, 0, DS_POS_FIRST))) {
            return false;
        }
        if (length > 0 && KeyChanged(length)) {
            NoData();
            return false;
        }
    }
}

// A record that has left the enclosing bytes ends the forms there; one
// that has left its region goes on with the next region.
bool KeyScan::SettleForms(std::size_t c, DBCLEN length) {
    if (!have_row_ && Code() < 0) {
        return false;
    }
    if (have_row_ && length > 0 && KeyChanged(length)) {
        NoData();
        return false;
    }
    if (!ByRegions(c)) {
        if (!have_row_) {
            NoData();
            return false;
        }
        return SettleBySteps(c, length);
    }
    const PredicateState* state = StateOf(queue_, unit_, Chosen(c), false);
    if (have_row_ && !KeyChanged(state->forms_prefix) &&
        (SettleInRegion(c, length, static_cast<std::size_t>(state->forms_prefix - length)) ||
         Code() != DBC_NO_DATA)) {
        return Code() >= 0;
    }
    DBCResetMsgCodeS(queue_, DBC_NO_DATA);
    return EnterRegion(c, length, state->forms_region + 1);
}

DBCRETURN KeyScan::FirstFormsPosition(std::size_t c, DBCLEN length) {
    const DBCVALUE* value = GetPredicateKeyValue(Chosen(c));
    if (value == nullptr || Code() < 0) {
        return Code();
    }
    if (ByRegions(c)) {
        StateOf(queue_, unit_, Chosen(c), false)->forms_one = HoldsOneForm(c, length, *value);
        if (!EnterRegion(c, length, 1)) {
            return Code();
        }
    } else if ((length == 0 && !IsRow(Fetch(DS_FETCH_POSITION, 0, DS_POS_FIRST))) ||
               !SettleBySteps(c, length)) {
        return Code();
    }
    return EnterGroups(c, c, length + Length(c), false);
}

DBCRETURN KeyScan::NextFormsPosition(std::size_t c, DBCLEN length) {
    const DBCLEN prefix = length + Length(c);
    // A unique key fully given holds each form once: the reading goes on at
    // the next form above the record's, or in the next region.
    if (length == 0 && SingleRecord(c) && ByRegions(c)) {
        const PredicateState* state = StateOf(queue_, unit_, Chosen(c), false);
        // Held in one form alone, it was the record read.
        if (state->forms_one) {
            return NoData();
        }
        const auto region_bytes = static_cast<std::size_t>(state->forms_prefix);
        const int next_region = state->forms_region + 1;
        if (!(JumpInRegion(c, 0, region_bytes) && SettleInRegion(c, 0, region_bytes)) &&
            Code() == DBC_NO_DATA) {
            DBCResetMsgCodeS(queue_, DBC_NO_DATA);
            EnterRegion(c, 0, next_region);
        }
        return Code();
    }
    if (length == 0) {
        const DBCRETURN code = Fetch(DS_FETCH_NEXT, 0, DS_POS_FIRST);
        if (code < 0) {
            return code;
        }
        DBCResetMsgCodeS(queue_, DBC_NO_DATA);
        // A record of another form enters the components after it anew.
        if (!have_row_ || (c + 1 < candidates_.size() && KeyChanged(prefix))) {
            if (!SettleForms(c, length)) {
                return Code();
            }
            return EnterGroups(c, c, prefix, false);
        }
    }
    if (!SettleForms(c, length)) {
        return Code();
    }
    const DBCRETURN code = NextPosition(c + 1, prefix);
    if (code != DBC_NO_DATA) {
        return code;
    }
    return EnterGroups(c, c, prefix, true);
}

// The greatest field of a text not above the bound is the bound's bytes up
// to the first below the blank, padded with blanks: a shorter text sorts
// first, and its padding lies above such a byte.
bool KeyScan::BeforeTextBound(std::size_t c, DMACCESSPREDICATE_S* p) {
    const int relation = GetRelation(p);
    if (!p->textforms || (relation != DM_REL_LT && relation != DM_REL_LE)) {
        return false;
    }
    const DBCVALUE* bound = GetPredicateKeyValue(p);
    if (bound == nullptr || bound->type != DBC_VALUE_CHAR) {
        return false;
    }
    DBCLEN length = 0;
    for (std::size_t i = 0; i < c; ++i) {
        length += Length(i);
    }
    std::string field;
    if (!ComponentBytes(c, length, field)) {
        return false;
    }
    std::string greatest(TextOf(*bound));
    greatest.resize(static_cast<std::size_t>(
        DBCStrLenS(greatest.data(), static_cast<DBCLEN>(greatest.size()))));
    const auto below = std::find_if(greatest.begin(), greatest.end(),
                                    [](char b) { return static_cast<unsigned char>(b) < ' '; });
    // Below a text with no such byte, its own padded field is not taken.
    const bool cut = below != greatest.end();
    greatest.erase(below, greatest.end());
    greatest.resize(field.size(), ' ');
    const int order = std::memcmp(field.data(), greatest.data(), field.size());
    return order < 0 || (order == 0 && (cut || relation == DM_REL_LE));
}

bool KeyScan::PassTextOutside(std::size_t c, std::size_t last, DBCLEN length) {
    const DMACCESSPREDICATE_S* chosen = Chosen(c);
    const bool text = chosen != nullptr && chosen->textforms && chosen->relation != DM_REL_EQ;
    Verdict verdict = Classify(c, last);
    while (text && verdict == Verdict::kBelow) {
        if (!IsRow(Fetch(DS_FETCH_NEXT, 0, DS_POS_FIRST))) {
            return false;
        }
        if (length > 0 && KeyChanged(length)) {
            return false;
        }
        verdict = Classify(c, last);
    }
    return verdict == Verdict::kInside;
}

}  // namespace ks::sql::execution
