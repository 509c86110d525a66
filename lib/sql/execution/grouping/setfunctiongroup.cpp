// Group rows: made on a group's first row, folded into for every row.
#include "lib/sql/execution/grouping/setfunctiongroup.h"

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/compiler/setfunction.h"
#include "lib/sql/execution/fetch/rowfetcher.h"
#include "lib/sql/execution/grouping/accumulator.h"
#include "lib/sql/execution/grouping/distinctorder.h"
#include "lib/sql/execution/grouping/rowdata.h"

namespace ks::sql::execution {
namespace {

bool Missing(const DBCVALUE& value) {
    return value.type == DBC_VALUE_NULL || value.type == DBC_VALUE_NO_DATA;
}

// Puts the group columns of the current source row into `table` from
// column `first` on, in the order of the GROUP BY.
DBCRETURN PutGroupColumns(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                          const DMQUERYPLAN_S* target, DBCHANDLE table, bool same_numbers,
                          int first) {
    int next = first;
    ForEachOf<int>(target->group, [&](int* number) {
        DBCVALUE scratch{};
        const DBCVALUE* value = DBCGetMsgCodeS(queue) >= 0
                                    ? ColumnValue(queue, unit, source, *number, scratch)
                                    : nullptr;
        if (value != nullptr) {
            DSPutDataS(queue, table, same_numbers ? *number : next++, value, 1);
        }
    });
    return DBCGetMsgCodeS(queue);
}

// Puts the group key of the current source row into the cleared record
// buffer of `table`.
DBCRETURN PutGroupKey(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                      const DMQUERYPLAN_S* target, DBCHANDLE table) {
    if (target->groupkey <= 0) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "A grouped query has no group key");
        return DBCGetMsgCodeS(queue);
    }
    if (DSSetRowS(queue, table, 4, 0) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    return PutGroupColumns(queue, unit, source, target, table, true, 0);
}

// Positions `table` on the group row of the current source row; 100 when
// there is none.
DBCRETURN FindGroup(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                    const DMQUERYPLAN_S* target, DBCHANDLE table) {
    if (PutGroupKey(queue, unit, source, target, table) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    return DSFetchS(queue, table, DS_FETCH_POSITION, target->groupkey, 0, DS_POS_EQUAL, nullptr);
}

// Whether `value` is new for its group in the DISTINCT table of `function`;
// a new one is recorded there, and its row in `met`.
bool FirstInGroup(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                  const DMQUERYPLAN_S* target, const SQLRESULTFUNCTION_S& function,
                  const DBCVALUE& value, ImageSet& met) {
    DBCHANDLE seen = HandleInCell(queue, unit, function.distincthandle);
    if (seen == nullptr) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                        "The DISTINCT table of a set function is not open");
        return false;
    }
    if (DSSetRowS(queue, seen, 4, 0) < 0 || DSPutDataS(queue, seen, 1, &value, 1) < 0 ||
        PutGroupColumns(queue, unit, source, target, seen, false, 2) < 0) {
        return false;
    }
    // The table's one key spans its whole record.
    std::string scratch;
    const std::string_view image = KeyImage(queue, function.distincttable, seen, 1, scratch);
    const DBCRETURN written = WriteNewRow(queue, seen, 1, image, &met);
    return written != DBC_NO_DATA && written >= 0;
}

// COUNT(*): each row adds one, whatever it holds.
bool CountsRows(const SQLRESULTFUNCTION_S& function) {
    return function.type == DM_SETFN_COUNT && function.distinct == 0;
}

DBCRETURN Fold(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
               const DMQUERYPLAN_S* target, DBCHANDLE table, const SQLRESULTFUNCTION_S& function,
               NativeGroups& groups, DistinctValues& distinct) {
    const bool counts_rows = CountsRows(function);
    DBCVALUE scratch{};
    const DBCVALUE* value = &scratch;
    if (!counts_rows) {
        value = EvaluateValue(queue, unit, function.expression);
        if (value == nullptr) {
            return DBCGetMsgCodeS(queue);
        }
        if (Missing(*value)) {
            return DBCGetMsgCodeS(queue);
        }
        value = StoredForm(value, scratch);
        if (function.distinct != 0 &&
            !FirstInGroup(queue, unit, source, target, function, *value, distinct.Of(function))) {
            return DBCGetMsgCodeS(queue);
        }
    }
    return groups.Holds(function) ? groups.Fold(queue, function, *value)
                                  : FoldValue(queue, table, function, *value);
}

// Columns that are neither grouped nor set functions show the value of the
// group's last row.
bool IsLastRowColumn(const RESULTCOLUMN* own) {
    return own != nullptr && own->base.source == DM_SOURCE_EXPRESSION && own->base.expression >= 0;
}

DBCRETURN PutLastRowColumns(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                            const DMQUERYPLAN_S* target, const PassTable& table) {
    return PutSourceColumns(queue, unit, source, target, table, IsLastRowColumn);
}

}  // namespace

DBCRETURN InsertRow(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                    const DMQUERYPLAN_S* target, const PassTable& table, NativeGroups& groups) {
    if (PutRowData(queue, unit, source, target, table) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    ForEachOf<RESULTFUNCTION>(target->setfunctionlist, [&](RESULTFUNCTION* function) {
        if (DBCGetMsgCodeS(queue) >= 0) {
            PutStartValues(queue, table.handle, function->base);
        }
    });
    if (DBCGetMsgCodeS(queue) < 0 || (groups.Any() && groups.Start(queue, table.handle) < 0)) {
        return DBCGetMsgCodeS(queue);
    }
    return DSInsertS(queue, table.handle);
}

bool CountsRowsOnly(const DMQUERYPLAN_S* source, const DMQUERYPLAN_S* target,
                    const PassTable& table) {
    if (target->group != nullptr || target->setfunctionlist == nullptr ||
        ks_lscount(target->setfunctionlist) == 0) {
        return false;
    }
    bool only = true;
    ForEachOf<RESULTFUNCTION>(target->setfunctionlist, [&](RESULTFUNCTION* function) {
        only = only && CountsRows(function->base);
    });
    return only && !AnySourceColumn(source, target, table, IsLastRowColumn);
}

DBCRETURN AddCountedRows(DBCHANDLE queue, const DMQUERYPLAN_S* target, const PassTable& table,
                         std::int64_t rows) {
    if (rows == 0) {
        return DBCGetMsgCodeS(queue);
    }
    ForEachOf<RESULTFUNCTION>(target->setfunctionlist, [&](RESULTFUNCTION* function) {
        if (DBCGetMsgCodeS(queue) >= 0) {
            AddRowsToCount(queue, table.handle, function->base, rows);
        }
    });
    if (DBCGetMsgCodeS(queue) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    return DSUpdateS(queue, table.handle);
}

void KeyGroups(const DMQUERYPLAN_S* source, const DMQUERYPLAN_S* target, const PassTable& table,
               NativeGroups& groups) {
    groups.ShowLastRows(AnySourceColumn(source, target, table, IsLastRowColumn));
    if (target->group != nullptr && groups.All() && !groups.ShowsLastRows()) {
        groups.KeyBy(table.definition, target->groupkey);
    }
}

DBCRETURN SetFunctionGroupBy(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                             const DMQUERYPLAN_S* target, const PassTable& table,
                             NativeGroups& groups, DistinctValues& distinct) {
    // A row of a group seen before needs no search of the group table.
    const bool known = groups.Keyed() &&
                       PutGroupKey(queue, unit, source, target, table.handle) >= 0 &&
                       groups.EnterKnown(queue, table.handle);
    if (DBCGetMsgCodeS(queue) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    if (target->group != nullptr && !known) {
        DBCRETURN found = FindGroup(queue, unit, source, target, table.handle);
        if (found == DBC_NO_DATA) {
            DBCResetMsgCodeS(queue, DBC_NO_DATA);
            if (InsertRow(queue, unit, source, target, table, groups) < 0) {
                return DBCGetMsgCodeS(queue);
            }
            found = FindGroup(queue, unit, source, target, table.handle);
            if (found == DBC_NO_DATA) {
                DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "A group row written is not found");
            }
        }
        if (DBCGetMsgCodeS(queue) < 0) {
            return DBCGetMsgCodeS(queue);
        }
    }
    // Without GROUP BY the one group row, made before the pass, is the
    // group its accumulators were started for.
    if (groups.Any() && !known && target->group != nullptr &&
        groups.Enter(queue, table.handle) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    ForEachOf<RESULTFUNCTION>(target->setfunctionlist, [&](RESULTFUNCTION* function) {
        if (DBCGetMsgCodeS(queue) >= 0) {
            Fold(queue, unit, source, target, table.handle, function->base, groups, distinct);
        }
    });
    // With every accumulator in memory the group row changes only for the
    // columns that show the last row's value.
    const bool rewrite = !groups.All() || groups.ShowsLastRows();
    if (DBCGetMsgCodeS(queue) < 0 || !rewrite ||
        PutLastRowColumns(queue, unit, source, target, table) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    return DSUpdateS(queue, table.handle);
}

}  // namespace ks::sql::execution
