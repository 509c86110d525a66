// Finding the rows of a definition and of its constraints.
#include "lib/datasrc/catalog/definitions/definitionrows.h"

#include "lib/datasrc/catalog/rows/sysnames.h"

namespace ks::catalog {

// Positions a system table on one row by filling the key columns of the row buffer and fetching.
// Table rows are found by schema and name plus optional numbers, constraint rows by their own
// schema and name plus an optional position. IndexRows opens SYSINDEXES once with the key its
// lookups need, and can then be asked repeatedly.
bool FindTableRow(Definition& d, SystemRows& rows, int catalog, int schema, int name,
                  std::initializer_list<int> names, std::initializer_list<std::int32_t> values) {
    // Clears what an earlier lookup or fetch left in the row, so that the values put below are the
    // ones searched with.
    rows.ClearRow();
    rows.Put(catalog, "");
    rows.Put(schema, d.schema);
    rows.Put(name, d.name);
    // Values pair with `names` by place, so a caller must give at least as many values as names.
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

IndexRows::IndexRows(Definition& d, std::string_view access)
    : d_(d), rows_(d.queue, d.catalog, "SYSINDEXES", access, indexes::kNames) {
    namespace x = indexes;
    // UseKey comes first and a failure skips Open, so ready() is true only when both succeeded.
    ready_ = rows_.UseKey(
                 x::TABLE_CATALOG, x::TABLE_SCHEMA,
                 {x::TABLE_NAME, x::INDEX_OF_REFERENCE, x::SEQ_IN_INDEX, x::SEQ_IN_COMPONENT}) &&
             rows_.Open();
}

bool IndexRows::Find(std::int32_t reference, std::int32_t seq, std::int32_t seq_in_component) {
    namespace x = indexes;
    return FindTableRow(d_, rows_, x::TABLE_CATALOG, x::TABLE_SCHEMA, x::TABLE_NAME,
                        {x::INDEX_OF_REFERENCE, x::SEQ_IN_INDEX, x::SEQ_IN_COMPONENT},
                        {reference, seq, seq_in_component});
}

}  // namespace ks::catalog
