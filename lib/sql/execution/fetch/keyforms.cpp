// An equal text on a key ordered by its bytes: the comparison finds texts
// equal whose bytes differ (NULs before the padding, bytes that weigh
// nothing, ligatures), which the key holds apart with other fields between
// them. The component is read as a range of its forms: from the least, each
// record whose field is none (or that another test of the component fails)
// left for the next form above its field, so that only the forms the key
// holds and the fields that end them are read. Where the file's bytes are
// not the buffer's (a code table), or the value is no text, the records of
// the enclosing bytes are read one after the other.
#include <optional>
#include <string>
#include <string_view>

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/strings/textforms.h"
#include "lib/sql/execution/fetch/keyscan.h"
#include "lib/sql/execution/fetch/lentqueue.h"
#include "lib/sql/execution/fetch/predicatestate.h"

namespace ks::sql::execution {

namespace {

// A NULL compares equal to a NULL field, which a field of padding alone
// reads as: the forms of the empty text.
bool HasForms(const DBCVALUE& value) {
    return value.type == DBC_VALUE_CHAR || value.type == DBC_VALUE_NULL;
}

std::string_view TextOf(const DBCVALUE& value) {
    if (value.type != DBC_VALUE_CHAR) {
        return {};
    }
    const DBCLEN length = value.data.string.length == DBC_NTS
                              ? static_cast<DBCLEN>(std::char_traits<char>::length(
                                    value.data.string.data))
                              : value.data.string.length;
    return value.data.string.data != nullptr
               ? std::string_view(value.data.string.data, static_cast<std::size_t>(length))
               : std::string_view();
}

}  // namespace

bool KeyScan::ReadsForms(std::size_t c) const {
    const DMACCESSPREDICATE_S* p = Chosen(c);
    return p != nullptr && p->textforms && p->relation == DM_REL_EQ && p->column != nullptr;
}

bool KeyScan::StartOnBound(std::size_t c, DBCLEN length, const std::string& bound) {
    const DMACCESSPREDICATE_S* p = Chosen(c);
    DBCVALUE value{};
    value.type = DBC_VALUE_CHAR;
    value.data.string.data = const_cast<KSTCHAR_T*>(bound.data());
    value.data.string.length = static_cast<DBCLEN>(bound.size());
    if (DSPutDataS(queue_, table_, p->column->sequence, &value, 1) < 0 ||
        !IsRow(Fetch(DS_FETCH_POSITION, length + Length(c), DS_POS_GREATER_OR_EQUAL))) {
        return false;
    }
    if (length > 0 && KeyChanged(length)) {
        NoData();
        return false;
    }
    return true;
}

bool KeyScan::SettleForms(std::size_t c, DBCLEN length) {
    DMACCESSPREDICATE_S* p = Chosen(c);
    const DBCVALUE* value = CurrentValue(StateOf(queue_, unit_, p, false));
    if (value == nullptr || !VerifyEnclosing(c)) {
        if (Code() >= 0) {
            NoData();
        }
        return false;
    }
    const bool by_forms = HasForms(*value) && !DSConvertsRecordsS(table_);
    const auto width = static_cast<std::size_t>(Length(c));
    std::optional<ks::dbc::TextForms> forms;
    std::string key;
    std::string bound;
    for (;;) {
        if (Classify(c, c) == Verdict::kInside) {
            return true;
        }
        if (Code() < 0) {
            return false;
        }
        // The component's bytes follow the enclosing ones in the key.
        key.resize(static_cast<std::size_t>(length) + width);
        if (by_forms && DSKeyBytesS(queue_, table_, plan_->ikey, static_cast<DBCLEN>(key.size()),
                                    reinterpret_cast<KSBYTE_T*>(key.data())) ==
                            static_cast<DBCLEN>(key.size())) {
            if (!forms) {
                forms.emplace(TextOf(*value), width);
            }
            const std::string_view field(key.data() + length, width);
            if (!forms->Next(field, bound)) {
                NoData();
                return false;
            }
            if (!StartOnBound(c, length, bound)) {
                return false;
            }
            continue;
        }
        if (!IsRow(Fetch(DS_FETCH_NEXT, 0, DS_POS_FIRST))) {
            return false;
        }
        if (length > 0 && KeyChanged(length)) {
            NoData();
            return false;
        }
    }
}

// A text no field of the width holds has no form.
DBCRETURN KeyScan::FirstFormsPosition(std::size_t c, DBCLEN length) {
    DMACCESSPREDICATE_S* p = Chosen(c);
    const DBCVALUE* value = GetPredicateKeyValue(p);
    if (value == nullptr || Code() < 0) {
        return Code();
    }
    if (HasForms(*value) && !DSConvertsRecordsS(table_)) {
        std::string bound;
        if (!ks::dbc::TextForms(TextOf(*value), static_cast<std::size_t>(Length(c)))
                 .Lowest(bound)) {
            return NoData();
        }
        if (!StartOnBound(c, length, bound)) {
            return Code();
        }
    } else if (length == 0 && !IsRow(Fetch(DS_FETCH_POSITION, 0, DS_POS_FIRST))) {
        return Code();
    }
    if (!SettleForms(c, length)) {
        return Code();
    }
    return EnterGroups(c, c, length + Length(c), false);
}

DBCRETURN KeyScan::NextFormsPosition(std::size_t c, DBCLEN length) {
    const DBCLEN prefix = length + Length(c);
    if (length == 0) {
        if (!IsRow(Fetch(DS_FETCH_NEXT, 0, DS_POS_FIRST))) {
            return Code();
        }
        // A record of another form enters the components after it anew.
        if (c + 1 < candidates_.size() && KeyChanged(prefix)) {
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

}  // namespace ks::sql::execution
