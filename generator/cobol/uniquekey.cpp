// The columns of a source table's key, which name one row.
#include "generator/cobol/uniquekey.h"

#include "generator/cobol/worktables/catalogreaders.h"

namespace ks::cobolgen {

// Collects the column names of the first unique index the catalog reader lists, in the order of
// its rows, and gives an empty list when there is none.
std::vector<std::string> UniqueKeyColumns(DBCHANDLE queue, PDBSCONNECTION_S source,
                                          const ObjectRow& object) {
    std::vector<std::string> columns;
    std::string index_name;
    bool done = false;
    ReadSourceIndexes(queue, source, object.catalog_name, object.schema_name, object.object_name,
                      [&](const SourceIndex& index) {
                          // Type 0 is the ODBC row of table statistics, which describes no index.
                          if (index.type == 0 || index.column_name.empty() ||
                              index.non_unique != 0) {
                              return 1;
                          }
                          // Rows PK.A, PK.B, UX.C give A and B: the change of name sets `done`,
                          // and later rows add nothing.
                          if (!columns.empty() && index.index_name != index_name) {
                              done = true;
                          }
                          if (!done) {
                              index_name = index.index_name;
                              columns.push_back(index.column_name);
                          }
                          return 1;
                      });
    return columns;
}

}  // namespace ks::cobolgen
