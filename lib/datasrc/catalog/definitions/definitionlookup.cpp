// Finding the rows of a definition and of its constraints.
#include "lib/datasrc/catalog/definitions/definitionrows.h"

namespace ks::catalog {

bool FindTableRow(Definition& d, SystemRows& rows, int catalog, int schema, int name,
                  std::initializer_list<int> names, std::initializer_list<std::int32_t> values) {
    rows.ClearRow();
    rows.Put(catalog, "");
    rows.Put(schema, d.schema);
    rows.Put(name, d.name);
    auto value = values.begin();
    for (int column : names) {
        rows.Put(column, *value++);
    }
    return Found(rows.Fetch());
}

bool FindConstraintRow(SystemRows& rows, int catalog, int schema, int name, const ConstraintRow& c,
                       int position_column, std::int32_t position) {
    rows.ClearRow();
    rows.Put(catalog, "");
    rows.Put(schema, c.schema);
    rows.Put(name, c.name);
    if (position_column >= 0) {
        rows.Put(position_column, position);
    }
    return Found(rows.Fetch());
}

}  // namespace ks::catalog
