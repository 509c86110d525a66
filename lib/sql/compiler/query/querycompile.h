// What the pieces of the query compiler share: the compilation at hand (queue,
// catalog, statement), records and cells in the statement's heap and exec
// object, the messages, and the steps one piece hands to another.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/compiler/messages.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/machine/machine.h"

namespace ks::sql::compiler {

// Message texts.
inline constexpr const char* kTableNotFound = "Table not found  ";
inline constexpr const char* kColumnNotFound = "Column not found  ";
inline constexpr const char* kTableTwice =
    "The selected table is specified more than once in the FROM clause; use correlation "
    "names  ";
inline constexpr const char* kDuplicateCorrelation = "Duplicate correlation name  ";
inline constexpr const char* kAmbiguousColumn =
    "The selected column is defined in more than one table and therfore must be qualified  ";
inline constexpr const char* kAggregatedGroupColumn = "An aggregated column is not groupable  ";
inline constexpr const char* kNotGrouped = "The column must be specified in the GROUP BY clause  ";
inline constexpr const char* kOrderColumnMissing = "Column in ORDER BY clause does not exist  ";
inline constexpr const char* kUnionOrderColumn =
    "A column to be sorted in a UNION clause is no result column  ";
inline constexpr const char* kUnionColumnCount =
    "Different number of result columns in a UNION clause";
inline constexpr const char* kNotUpdatable = "Cursor is not updatable";
inline constexpr const char* kInsertMismatch =
    "Insert value list does not match the column list or an insert column is defined more "
    "than once";
inline constexpr const char* kNoPrivilege = "No privilege for table  ";

inline constexpr const char* kModeSelect = "Select";
inline constexpr const char* kModeInsert = "Insert";
inline constexpr const char* kModeUpdate = "Update";
inline constexpr const char* kModeDelete = "Delete";
inline constexpr const char* kSequential = "Sequential";

// Result columns per area of a plan's column table: an area is cleared
// when first used, and most plans have a few columns; more add areas.
inline constexpr int kColumnTableSize = 32;

// One compilation: the caller's queue, catalog and statement.
struct Compile {
    DBCHANDLE queue;
    DBCHANDLE catalog;
    SQLSTATEMENT_S* statement;

    bool failed() const { return DBCGetMsgCodeS(queue) < 0; }
    PEXECOBJECT code() const { return static_cast<PEXECOBJECT>(statement->hexecobj); }

    // A zeroed record in the statement's heap; null with "HY001".
    void* Allocate(std::size_t size) const;
    template <typename T>
    T* New() const {
        return static_cast<T*>(Allocate(sizeof(T)));
    }
    KSTCHAR_T* Copy(std::string_view text) const;
    KSLIST List() const;
    KSTABLE Table(int count) const;
    // A new pointer-sized cell of the data area; its offset.
    DBCLEN Cell() const;
    void Append(KSLIST list, void* element) const;

    // "42000" (or `state`) with native -1, the text and the suffix.
    void Error(const char* text, std::string_view suffix = {}, const char* state = "42000") const;
};

// Walks a list from its first element by its links, leaving its current
// position alone: walks of one list may nest.
template <typename T, typename Each>
void ForEach(KSLIST list, Each each) {
    for (auto* node = list != nullptr ? list->first : nullptr; node != nullptr; node = node->next) {
        each(static_cast<T*>(node->element));
    }
}

// Whether a name or text is given (not null, not empty).
inline bool Given(const char* text) {
    return text != nullptr && *text != '\0';
}

// The first element of a list, or null; its current position stays.
template <typename T>
T* FirstOf(KSLIST list) {
    return list != nullptr && list->first != nullptr ? static_cast<T*>(list->first->element)
                                                     : nullptr;
}

// Whether the list holds the table.
bool Holds(KSLIST list, const DMBASETABLE_S* wanted);

// A new access plan of the type; null with "HY001".
SQL_ACCESS_PLAN_S* NewPlan(const Compile& c, int type);

// Runs a plan's compilation inside the guard of an exported entry.
template <typename Tree>
SQL_ACCESS_PLAN_S* GuardedPlan(DBCHANDLE queue, DBCHANDLE catalog, SQLSTATEMENT_S* statement,
                               Tree* tree, SQL_ACCESS_PLAN_S* (*create)(const Compile&, Tree*)) {
    return ks::GuardEntry(
        static_cast<SQL_ACCESS_PLAN_S*>(nullptr),
        [&] {
            return create(Compile{queue, catalog, statement}, tree);
        },
        ks::dbc::ReportTo(queue));
}

// Names compare without regard to case.
bool SameName(const char* left, const char* right);

// A name as the messages show it: the qualifiers that are given, each
// followed by a dot once anything precedes, then the last part, in double
// quotes: "C..T", "S.T", "T".
std::string QuotedName(const char* catalog, const char* schema, const char* name);
// The same for a column: catalog, schema and table qualify it.
std::string QuotedColumnName(const DMCOLUMNNAME_S* name);

// ---- tables ----

// The value of the catalog variable `name`: the statement's "Variables",
// then its named "Environment"; empty when neither has it.
std::string CatalogVariable(const SQLSTATEMENT_S* statement, const char* name);

struct LoadedTable {
    PDSTABLE_S table = nullptr;
    bool refused = false;  // a message was given: the catalog is unknown
    std::string connstr;   // the catalog after substitution
    std::string attributes;
};
// The definition of `name`, loaded as the plan's tables are: the catalog
// qualifier replaced by its variable. No table and no message when the
// table does not exist.
LoadedTable LoadTableDefinition(const Compile& c, const DMQUALIFIEDTABLENAME_S* name);
// The definition of `table` for the compiler to change: a copy of its own in
// place of one shared with the catalog, for the plan and the statement's
// table alike; null when the copy cannot be made.
PDSTABLE_S OwnDefinition(const Compile& c, DMBASETABLE_S* table);
// Loads `name` for a statement that changes it outside any query (INSERT,
// positioned DELETE and UPDATE): "Table not found  " when missing.
DMBASETABLE_S* LoadTargetTable(const Compile& c, const DMQUALIFIEDTABLENAME_S* name,
                               const char* mode);
// Appends the table's entry to the statement's table list.
void AppendStatementTable(const Compile& c, const DMBASETABLE_S* table);
// Whether an entry of the statement's table list after `target`'s own (one
// of the tables its statement reads, not those of the statements of the
// text before it) reads `target` (its name in its catalog, or its file): a
// statement that changes `target` would then meet its own changes while it
// reads.
bool ReadsTargetElsewhere(const Compile& c, const DMBASETABLE_S* target);

// ---- queries ----

void TableReferenceList(const Compile& c, DMQUERYPLAN_S* plan, DMQUERY_S* query);
// The FROM entry of a plan made for one table (DELETE and UPDATE).
DMQUERY_S* OneTableQuery(const Compile& c, DMQUALIFIEDTABLENAME_S* name, DMBOOLEXPR_S* where);

// ---- columns ----

// Code of a column reference; the result column, when given, receives its
// description
// (the query hook of expression compilation).
DBCLEN ResolveColumnName(const Compile& c, DMQUERYPLAN_S* plan, const DMCOLUMNNAME_S* name,
                         DESCRIPTOR* descriptor, RESULTCOLUMN* column);
// Appends the reference of `column` of `table` to the plan and emits the
// PushData of its value cell; `made` (may be null) receives the reference.
DBCLEN CreateColumnReference(const Compile& c, DMQUERYPLAN_S* plan, const DMBASETABLE_S* table,
                             PDSCOLUMN_S column, SQLCOLUMNREF_S** made);
// The number of the first result column of that table and name; 0 when none.
int GetResultColumn(const DMQUERYPLAN_S* plan, const char* table, const char* name);
// Appends a result column for `column` of `table`.
RESULTCOLUMN* PutColumnToResult(const Compile& c, DMQUERYPLAN_S* plan, DMBASETABLE_S* table,
                                PDSCOLUMN_S column);
// Appends a result (or, when hidden, a hidden) column: offset and row size.
RESULTCOLUMN* AddResultColumn(const Compile& c, DMQUERYPLAN_S* plan, bool hidden);
// Gives the column its place in the result row.
void PlaceInRow(DMQUERYPLAN_S* plan, RESULTCOLUMN* column);
void SelectList(const Compile& c, DMQUERYPLAN_S* plan, DMQUERY_S* query);
KSLIST GroupByClause(const Compile& c, DMQUERYPLAN_S* plan, DMQUERY_S* query);
KSLIST OrderByClause(const Compile& c, DMQUERYPLAN_S* plan,
                     ks::sql::NodeList<DMSORTSPEC_S*>* orderlist);
void VerifyQueryPlanConformance(const Compile& c, DMQUERYPLAN_S* plan);
// The key of the query's only table that delivers its rows in the ORDER BY
// order; 0 when none does.
int IndexSort(const DMQUERYPLAN_S* plan, const DMQUERY_S* query);
// Whether a key's bytes of the column sort as its values do, so that the key
// reads a range or an order of them: a column marked so in its definition;
// text byte for byte under the binary collation; bytes; digits without a
// sign (unsigned display, packed and big-endian binary numbers).
bool KeySortsAsValues(const DSCOLUMN_S& column);
// Whether the column is the first component of the key on its own, a signed
// big-endian binary integer that the file orders by its bytes: there the
// values from 0 up come first, in their order, and the negative values after
// them, in theirs. A range of them is read in two parts split at zero, and
// the key's order is theirs read negative part first.
bool KeySortsNegativesLast(const DSTABLE_S& table, const DSKEY_S& key, const DSCOLUMN_S& column);

// ---- expressions ----

// A search condition followed by Stop; -1 for none.
DBCLEN CompileCondition(const Compile& c, DMQUERYPLAN_S* plan, DMBOOLEXPR_S* condition);
// A value expression followed by Stop.
DBCLEN CompileValue(const Compile& c, DMQUERYPLAN_S* plan, DMEXPRESSION_S* expression,
                    DESCRIPTOR* descriptor);
// A value for `column` (in the scope of `plan`, which may be null) followed
// by Stop: NULL (or none) gives the null value, a dynamic parameter takes
// the column's type, others are checked against it.
DBCLEN CompileColumnValue(const Compile& c, DMQUERYPLAN_S* plan, DMEXPRESSION_S* expression,
                          const DSCOLUMN_S* column);
// Types the parameter `expression` from the column, or checks `value` against it.
void CheckColumnType(const Compile& c, const DESCRIPTOR& value, const DMEXPRESSION_S* expression,
                     const DSCOLUMN_S* column);
// Whether the tree holds a set function.
bool HasSetFunction(const DMBOOLEXPR_S* condition);

}  // namespace ks::sql::compiler
