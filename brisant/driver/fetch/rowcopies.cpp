// Copies of the current rowset's rows, with the bytes of their character and binary values.
#include "brisant/driver/fetch/rowcopies.h"

#include <cstring>

namespace ks::driver {

namespace {

// The length of a character value's bytes (DBC_NTS: up to the first NUL).
std::size_t TextLength(const DBCVALUE& value) {
    const DBCLEN length = value.data.string.length;
    if (length >= 0) {
        return static_cast<std::size_t>(length);
    }
    return value.data.string.data == nullptr ? 0 : std::strlen(value.data.string.data);
}

}  // namespace

// Builds the whole copy before storing it, replacing any earlier copy at that index. Each copy has
// its own allocation, so growing `rows_` does not move a view that Row has handed out.
void RowsetCopies::Keep(std::size_t index, const BNRESULTROW_S& row) {
    auto copy = std::make_unique<Copy>();
    // Slot 0 stays unused because columns count from 1: three values take four slots, and no
    // values take one.
    const std::size_t slots = row.values > 0 ? static_cast<std::size_t>(row.values) + 1 : 1;
    // Sized once, before addresses of its elements go into `pointers`; a later resize could leave
    // those dangling.
    copy->values.resize(slots);
    copy->pointers.assign(slots, nullptr);
    copy->bytes.resize(slots);
    for (std::size_t column = 1; column < slots; ++column) {
        const DBCVALUE* value = row.valuearray != nullptr ? row.valuearray[column] : nullptr;
        if (value == nullptr) {
            continue;
        }
        DBCVALUE& kept = copy->values[column];
        // A shallow copy: a character or binary value still points at the client's bytes until the
        // branches below redirect it.
        kept = *value;
        std::vector<KSBYTE_T>& bytes = copy->bytes[column];
        if (value->type == DBC_VALUE_CHAR && value->data.string.data != nullptr) {
            const auto* text = reinterpret_cast<const KSBYTE_T*>(value->data.string.data);
            bytes.assign(text, text + TextLength(*value));
            // The added NUL is left out of the length: "abc" takes 4 bytes, with length 3 and
            // maxlength 4.
            bytes.push_back(0);
            kept.data.string.data = reinterpret_cast<KSCHAR_T*>(bytes.data());
            kept.data.string.length = static_cast<DBCLEN>(bytes.size() - 1);
        } else if (value->type == DBC_VALUE_BINARY && value->data.binary.data != nullptr &&
                   value->data.binary.length > 0) {
            bytes.assign(value->data.binary.data,
                         value->data.binary.data + value->data.binary.length);
            kept.data.binary.data = bytes.data();
        }
        kept.buffer = bytes.empty() ? nullptr : bytes.data();
        kept.maxlength = static_cast<DBCLEN>(bytes.size());
        copy->pointers[column] = &kept;
    }
    copy->view.values = row.values;
    copy->view.valuearray = copy->pointers.data();
    // Skipped rows leave null entries, which Row reports as not kept: keeping index 2 first makes
    // three entries, two of them null.
    if (rows_.size() <= index) {
        rows_.resize(index + 1);
    }
    rows_[index] = std::move(copy);
}

// The pointer lasts until Clear or until Keep replaces that index, so a current row taken from
// here must be dropped by then.
const BNRESULTROW_S* RowsetCopies::Row(std::size_t index) const noexcept {
    return index < rows_.size() && rows_[index] != nullptr ? &rows_[index]->view : nullptr;
}

}  // namespace ks::driver
