// The property grid's contents and rows.
#include "lib/gui/propertygrid/gridmodel.h"

#include <algorithm>

#include "lib/dbc/strings/dbcstring.h"

namespace ks::gui {

namespace {

// Inserts `record` before the first whose position is at least its own.
template <typename Record>
void InsertByPosition(std::vector<std::unique_ptr<Record>>& records, std::unique_ptr<Record> record) {
    // A new record goes ahead of one with the same position, and the others are not renumbered:
    // adding 1 to 0, 1, 2 gives 0, new 1, old 1, 2.
    auto at = std::find_if(records.begin(), records.end(),
                           [&](const std::unique_ptr<Record>& r) { return r->position >= record->position; });
    records.insert(at, std::move(record));
}

int PositionWithin(int asked, std::size_t count) {
    // Caps the position at the end: 10 asked with 3 present becomes 3. A negative one passes
    // unchanged and so sorts to the front.
    return std::min(asked, static_cast<int>(count));
}

const char* TextOf(const std::optional<std::string>& text) { return text ? text->c_str() : ""; }

// Name order of the sorted rows (the system's collation).
bool NameBefore(const Property& left, const Property& right) {
    return DBCStrCmpS(TextOf(left.name), DBC_NTS, TextOf(right.name), DBC_NTS) < 0;
}

bool SameText(const std::optional<std::string>& kept, const char* asked) {
    // The asked text is trimmed as the kept one was, so "abc  " matches "abc"; null or blanks
    // match only an absent text.
    const std::optional<std::string> other = KeptText(asked);
    return kept.has_value() == other.has_value() && (!kept || *kept == *other);
}

}  // namespace

std::optional<std::string> KeptText(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string_view kept(text);
    // Only blanks at the end go: "a b  " becomes "a b", and a text of nothing but blanks becomes
    // absent.
    while (!kept.empty() && kept.back() == ' ') {
        kept.remove_suffix(1);
    }
    return kept.empty() ? std::nullopt : std::optional<std::string>(kept);
}

Category* GridModel::CategoryById(int id) const {
    for (const auto& category : categories_) {
        if (category->id == id) {
            return category.get();
        }
    }
    return nullptr;
}

int GridModel::AddCategory(const PropertyFields& fields) {
    // Without the category bit the id is 0, the same default as in AddProperty, so such properties
    // need a category 0 to exist first. An id already in use is refused.
    const int id = (fields.mask & kFieldCategory) != 0 ? fields.category : 0;
    if (CategoryById(id) != nullptr) {
        return -1;
    }
    auto category = std::make_unique<Category>();
    category->id = id;
    category->position = PositionWithin(fields.position, categories_.size());
    category->name = (fields.mask & kFieldName) != 0 ? KeptText(fields.name) : std::nullopt;
    category->data = (fields.mask & kFieldData) != 0 ? fields.data : 0;
    InsertByPosition(categories_, std::move(category));
    // The rows are plain pointers to the categories and properties, so they are built anew after
    // each insertion.
    Rebuild();
    return 0;
}

int GridModel::AddProperty(const PropertyFields& fields) {
    Category* category = CategoryById((fields.mask & kFieldCategory) != 0 ? fields.category : 0);
    if (category == nullptr) {
        return -1;
    }
    auto property = std::make_unique<Property>();
    // The position counts within the property's own category, not over the grid's rows.
    property->position = PositionWithin(fields.position, category->properties.size());
    Set(*property, fields);
    InsertByPosition(category->properties, std::move(property));
    Rebuild();
    return 0;
}

void GridModel::SetSorted(bool sorted) {
    sorted_ = sorted;
    Rebuild();
}

void GridModel::Rebuild() {
    rows_.clear();
    for (const auto& category : categories_) {
        // Unsorted, a category gives a row of its own, followed by its properties if expanded: A
        // with x and y, and a collapsed B with z, give A, x, y, B. Sorted, there are no category
        // rows and `expanded` is ignored, giving x, y, z.
        if (!sorted_) {
            rows_.push_back({category.get(), nullptr});
        }
        if (!sorted_ && !category->expanded) {
            continue;
        }
        for (const auto& property : category->properties) {
            // In sorted mode each row has a property, which is why the comparison below may follow
            // row.property unchecked.
            if (sorted_) {
                // Before the first row whose name is greater: equal names keep their order.
                auto at = std::find_if(rows_.begin(), rows_.end(),
                                       [&](const GridRow& row) { return NameBefore(*property, *row.property); });
                rows_.insert(at, {nullptr, property.get()});
            } else {
                rows_.push_back({nullptr, property.get()});
            }
        }
    }
}

const GridRow* GridModel::Row(int row) const {
    // Rows count from 1: row 1 is rows_[0], while 0 and RowCount() + 1 give null.
    return row >= 1 && row <= RowCount() ? &rows_[static_cast<std::size_t>(row - 1)] : nullptr;
}

Property* GridModel::PropertyAt(int row) const {
    const GridRow* r = Row(row);
    // Null for a category row as well as for a row out of range, so callers need a single test.
    return r == nullptr ? nullptr : r->property;
}

Category* GridModel::CategoryAt(int row) const {
    const GridRow* r = Row(row);
    return r == nullptr ? nullptr : r->category;
}

int GridModel::Find(int start, const PropertyFields& fields) const {
    // Category and position are no search criteria; with none of these three bits set there is no
    // match, where an empty test would accept any property.
    const unsigned mask = fields.mask & (kFieldName | kFieldValue | kFieldData);
    if (mask == 0) {
        return -1;
    }
    // Begins after `start`, with a negative start taken as 0; category rows are passed over, and
    // all the chosen fields must match.
    for (int row = std::max(start, 0) + 1; row <= RowCount(); ++row) {
        const Property* p = PropertyAt(row);
        if (p != nullptr && ((mask & kFieldName) == 0 || SameText(p->name, fields.name)) &&
            ((mask & kFieldValue) == 0 || SameText(p->value, fields.value)) &&
            ((mask & kFieldData) == 0 || p->data == fields.data)) {
            return row;
        }
    }
    return -1;
}

void GridModel::Set(Property& property, const PropertyFields& fields) {
    // Fields outside the mask keep their values, while a chosen text that is null or blank clears
    // the kept one. Position is not changed here.
    if ((fields.mask & kFieldName) != 0) {
        property.name = KeptText(fields.name);
    }
    if ((fields.mask & kFieldValue) != 0) {
        property.value = KeptText(fields.value);
    }
    if ((fields.mask & kFieldData) != 0) {
        property.data = fields.data;
    }
}

}  // namespace ks::gui
