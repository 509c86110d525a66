// A table definition as rows of the system tables: the writers, readers and
// deleters of each system table's share, and what they have in common.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/containers/list.h"
#include "lib/datasrc/catalog/rows/catalogdata.h"
#include "lib/datasrc/catalog/rows/systablerows.h"

namespace ks::catalog {

// The definition being written, read or deleted.
struct Definition {
    DBCHANDLE queue;
    CATALOGDATA& catalog;
    PDSTABLE_S table;  // null while deleting
    std::string schema;
    std::string name;
    Journal* journal = nullptr;  // rows written, while writing
};

// Bits of the FLAGS byte of SYSTABLES.
constexpr KSBYTE_T kFlagOemToAnsi = 0x01;
constexpr KSBYTE_T kFlagEbcdic = 0x04;
constexpr KSBYTE_T kFlagReadOnly = 0x08;
constexpr KSBYTE_T kFlagAsciiSign7 = 0x10;
constexpr KSBYTE_T kFlagSignEbcdic = 0x40;

// Bits of the FLAGS byte of SYSCOLUMNS.
// Declared nullable, but the field holds no NULL: NULL is written as its
// empty value (NULLABLE is 0).
constexpr KSBYTE_T kColumnEmptyForNull = 0x04;
constexpr KSBYTE_T kColumnIndicator = 0x08;
constexpr KSBYTE_T kColumnIndexSort = 0x20;
constexpr KSBYTE_T kColumnOwnNullable = 0x40;
constexpr KSBYTE_T kColumnNoTranslation = 0x80;

// The table flags the options set; `flags` is changed key by key.
KSBYTE_T GetFlags(DBCHANDLE queue, const KSTCHAR_T* options, DBCLEN length, KSBYTE_T flags);
// The table options of stored flags and table type.
std::string PutFlags(KSBYTE_T flags, std::string_view table_type);

void WriteTableDefinitions(Definition& d, KSBYTE_T flags);
void WriteColumnDefinitions(Definition& d);
void WriteIndexDefinitions(Definition& d);
void WriteTableConstraintDefinitions(Definition& d);
void WriteReferentialConstraintDefinitions(Definition& d);
void WriteCheckConstraintDefinitions(Definition& d);
void WriteKeyColumnUsageDefinitions(Definition& d);

// Each gives false when its rows could not be read (an error, or a column
// or key its table lacks); `found` of the first tells whether the table is
// there at all.
bool ReadTableDefinitions(Definition& d, bool& found, std::string& options);
bool ReadColumnDefinitions(Definition& d);
void AddVirtualColumnDefinitions(Definition& d);
bool ReadIndexDefinitions(Definition& d);
bool ReadTableConstraintDefinitions(Definition& d);

// A SYSTABLECONSTRAINTS row.
struct ConstraintRow {
    std::string schema;
    std::string name;
    std::string type;
};
// The constraint rows of the definition's table; false when they cannot be
// read.
bool ConstraintsOfTable(Definition& d, std::vector<ConstraintRow>& found);

// Each deletes its rows of the definition; false when the SYSTABLES row
// was not there.
bool DeleteTableDefinitions(Definition& d);
void DeleteColumnDefinitions(Definition& d);
void DeleteIndexDefinitions(Definition& d);
void DeleteTableConstraintDefinitions(Definition& d);

// Looks a definition's row up: the table's catalog, schema and name, then
// the numbers `values` of the columns `names`. True when found.
bool FindTableRow(Definition& d, SystemRows& rows, int catalog, int schema, int name,
                  std::initializer_list<int> names = {},
                  std::initializer_list<std::int32_t> values = {});
// Looks up the row of a constraint by its schema and name and, where
// `position_column` is given, its ordinal position.
bool FindConstraintRow(SystemRows& rows, int catalog, int schema, int name, const ConstraintRow& c,
                       int position_column = -1, std::int32_t position = 0);

// The SYSINDEXES rows of a definition, found by key (INDEX_OF_REFERENCE),
// component (SEQ_IN_INDEX) and column (SEQ_IN_COMPONENT).
class IndexRows {
  public:
    IndexRows(Definition& d, std::string_view access);
    // Whether the table is there with the key the lookup needs.
    bool ready() const { return ready_; }
    bool Find(std::int32_t reference, std::int32_t seq, std::int32_t seq_in_component);
    SystemRows& rows() { return rows_; }

  private:
    Definition& d_;
    SystemRows rows_;
    bool ready_;
};

// The elements of a list in order.
template <typename Element, typename Visit>
void ForEachElement(KSLIST list, Visit visit) {
    if (list == nullptr) {
        return;
    }
    for (void* e = ks_lssetpos(list, KS_LS_FIRST, nullptr); e != nullptr;
         e = ks_lssetpos(list, KS_LS_NEXT, nullptr)) {
        visit(static_cast<Element*>(e));
    }
}

inline std::string_view TextOf(const KSTCHAR_T* text) {
    return text != nullptr ? std::string_view(text) : std::string_view();
}

}  // namespace ks::catalog
