// The property grid's contents: categories in position order, each with its
// properties in position order, and the rows shown: each category followed
// by its properties while expanded, or (sorted) every property of every
// category in one list ordered by name. Row numbers start at 1.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::gui {

// The fields a request carries (the mask says which are meant).
struct PropertyFields {
    unsigned mask = 0;  // kFieldCategory | kFieldName | kFieldValue | kFieldData
    int position = 0;
    int category = 0;
    const char* name = nullptr;
    const char* value = nullptr;
    std::intptr_t data = 0;
};
constexpr unsigned kFieldCategory = 0x1;
constexpr unsigned kFieldName = 0x2;
constexpr unsigned kFieldValue = 0x4;
constexpr unsigned kFieldData = 0x8;

struct Property {
    int position = 0;
    std::optional<std::string> name, value;  // no text: none
    std::intptr_t data = 0;
};

struct Category {
    int id = 0;
    int position = 0;
    std::optional<std::string> name;
    std::intptr_t data = 0;
    std::vector<std::unique_ptr<Property>> properties;
    bool expanded = true;
};

// A row shows a category or a property.
struct GridRow {
    Category* category = nullptr;
    Property* property = nullptr;
};

// A text as the grid keeps it: trailing blanks removed, an empty text none.
std::optional<std::string> KeptText(const char* text);

class GridModel {
public:
    // 0, or -1 for a category id that exists.
    int AddCategory(const PropertyFields& fields);
    // 0, or -1 for an unknown category.
    int AddProperty(const PropertyFields& fields);
    int CategoryCount() const { return static_cast<int>(categories_.size()); }
    int RowCount() const { return static_cast<int>(rows_.size()); }

    void SetSorted(bool sorted);
    bool sorted() const { return sorted_; }
    // The rows anew from the categories (after a category opens or closes).
    void Rebuild();

    // Row `row` (1-based), or null when there is none.
    const GridRow* Row(int row) const;
    // The property shown in row `row`; null for none and for category rows.
    Property* PropertyAt(int row) const;
    Category* CategoryAt(int row) const;
    // The first property row after `start` whose masked fields (name, value,
    // data) all match; -1 when none or for an empty mask.
    int Find(int start, const PropertyFields& fields) const;
    // Sets the masked name, value and data of a property.
    static void Set(Property& property, const PropertyFields& fields);

private:
    Category* CategoryById(int id) const;
    std::vector<std::unique_ptr<Category>> categories_;
    std::vector<GridRow> rows_;
    bool sorted_ = false;
};

}  // namespace ks::gui
