// DELETE, UPDATE and INSERT over the rows of their queries.
#include "lib/sql/execution/dmlrows.h"

#include <vector>

#include "lib/base/containers/list.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/sql/planner/statementplan.h"
#include "lib/sql/execution/fetch/rowfetcher.h"
#include "lib/sql/execution/fetch/columnbinding.h"
#include "lib/sql/execution/notnull.h"
#include "lib/sql/execution/queryexecute.h"
#include "lib/sql/execution/resultfile.h"

namespace ks::sql::execution {
namespace {

DBCHANDLE HandleIn(DBCHANDLE queue, PRUNUNIT unit, DBCLEN offset) {
    auto* cell = static_cast<DBCEXECINTPTR*>(DBCGetDataAddressS(queue, unit, offset));
    return cell != nullptr ? cell->p : nullptr;
}

bool Succeeded(DBCRETURN code) {
    return code == DBC_SUCCESS || code == DBC_SUCCESS_WITH_INFO;
}

// A table operation repeated while the table answers "still executing".
template <typename Operation>
DBCRETURN Repeat(DBCHANDLE queue, Operation operation) {
    DBCRETURN code = operation();
    while (code == DBC_STILL_EXECUTING) {
        DBCResetMsgCodeS(queue, DBC_STILL_EXECUTING);
        code = operation();
    }
    return code;
}

DBCRETURN Fetch(DBCHANDLE queue, PRUNUNIT unit, int type, DMQUERYPLAN_S* query) {
    return Repeat(queue, [&] { return DMFetchS(queue, unit, type, query); });
}

// Calls `row` for every row of the query while it answers true; 100 is
// cleared at the end.
template <typename Row>
void ForEachRow(DBCHANDLE queue, PRUNUNIT unit, DMQUERYPLAN_S* query, Row row) {
    if (DMExecuteQueryS(queue, unit, query, nullptr) < 0) {
        return;
    }
    for (DBCRETURN code = Fetch(queue, unit, DM_FETCH_FIRST, query); Succeeded(code);
         code = Fetch(queue, unit, DM_FETCH_NEXT, query)) {
        if (!row()) {
            break;
        }
    }
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
}

// Changes every row of the query with `change` until one fails; the rows
// changed. With `autocommit` the table's locks are released at the end.
template <typename Change>
long ChangeRows(DBCHANDLE queue, PRUNUNIT unit, DMQUERYPLAN_S* query, DBCHANDLE table,
                bool autocommit, Change change) {
    long rows = 0;
    ForEachRow(queue, unit, query, [&] {
        const bool changed = change();
        rows += changed ? 1 : 0;
        return changed;
    });
    if (autocommit) {
        DSCommitS(queue, table);
    }
    return rows;
}

std::vector<const DMINSERTVALUE_S*> Values(KSLIST list) {
    std::vector<const DMINSERTVALUE_S*> values;
    const int count = list != nullptr ? ks_lscount(list) : 0;
    for (int i = 1; i <= count; ++i) {
        values.push_back(static_cast<const DMINSERTVALUE_S*>(ks_lssetpos(list, KS_LS_NUMBER, &i)));
    }
    return values;
}

// The value of every entry into `image` (from entry 1); false when one
// cannot be computed.
bool EvaluateValues(DBCHANDLE queue, PRUNUNIT unit,
                    const std::vector<const DMINSERTVALUE_S*>& values, DBCVALUE* image) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        const DBCVALUE* value = EvaluateValue(queue, unit, values[i]->expression);
        if (value == nullptr) {
            return false;
        }
        image[i + 1] = *value;
    }
    return true;
}

// Puts the value of every entry into its column of the current record,
// once every value is known and none is refused.
bool PutValues(DBCHANDLE queue, PRUNUNIT unit, DBCHANDLE table, const DSTABLE_S* definition,
               const std::vector<const DMINSERTVALUE_S*>& values) {
    std::vector<DBCVALUE> image(values.size() + 1);
    if (!EvaluateValues(queue, unit, values, image.data()) ||
        !TakesEveryNull(queue, definition, values, image.data())) {
        return false;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!PutColumnValue(queue, table, definition, values[i]->icolumn, image[i + 1])) {
            return false;
        }
    }
    return true;
}

// Writes one new record of the values in `image` (from entry 1) and
// dispatches the insert event.
bool InsertImage(DBCHANDLE queue, DBCHANDLE table, const DMINSERTPLAN_S& plan, EVENTENV* events,
                 const std::vector<const DMINSERTVALUE_S*>& values, const DBCVALUE* image) {
    const DSTABLE_S* definition = plan.basetable->table;
    if (!CoversNotNullColumns(queue, definition, values) ||
        !TakesEveryNull(queue, definition, values, image)) {
        return false;
    }
    DSSetRowS(queue, table, 4, 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!PutColumnValue(queue, table, definition, values[i]->icolumn, image[i + 1],
                            values[i]->omitted != 0)) {
            return false;
        }
    }
    if (Repeat(queue, [&] { return DSInsertS(queue, table); }) < 0) {
        return false;
    }
    SQLDispatchEventS(queue, events, plan.basetable->table, table, SQL_EVENT_INSERT);
    return true;
}

// Whether the current record's every column equals `image`; false also
// when a column cannot be read (the error stays in `queue`).
bool CurrentRecordIs(DBCHANDLE queue, DBCHANDLE table, const std::vector<DBCVALUE>& image,
                     bool& failed) {
    for (std::size_t c = 1; c < image.size(); ++c) {
        DBCVALUE value{};
        if (DSGetDataS(queue, table, static_cast<int>(c), &value) < 0) {
            failed = true;
            return false;
        }
        if (DBCCompareS(queue, &value, &image[c]) != 0) {
            return false;
        }
    }
    return true;
}

// Positions the table on a record whose every column equals `image`; false
// when there is none. With `placed` (the table stands on the record found
// before) the search goes on from there first, so rows kept in file order
// are found in one pass over the file; from the first record where that
// reaches the end, as a record rewritten under a new key may have moved.
bool FindRecord(DBCHANDLE queue, DBCHANDLE table, const std::vector<DBCVALUE>& image,
                bool& placed) {
    for (const int start : {DS_FETCH_NEXT, DS_FETCH_POSITION}) {
        if (start == DS_FETCH_NEXT && !placed) {
            continue;
        }
        bool failed = false;
        for (DBCRETURN code = DSFetchS(queue, table, start, 0, 0, 0, nullptr); Succeeded(code);
             code = DSFetchS(queue, table, DS_FETCH_NEXT, 0, 0, 0, nullptr)) {
            if (CurrentRecordIs(queue, table, image, failed)) {
                placed = true;
                return true;
            }
            if (failed) {
                placed = false;
                return false;
            }
        }
        DBCResetMsgCodeS(queue, DBC_NO_DATA);
    }
    placed = false;
    return false;
}

// Rows changed only once all of them are read: every row of the query is
// kept (its every column, then the `extra` values `keep` adds for it), and
// only then is each found again by its values and given to `change`, until
// one fails; the rows changed. For an UPDATE of a key column, whose
// rewritten record may move where the reading has not been yet, and for a
// statement whose correlated subquery reads the table it changes, which
// would otherwise see the rows changed before. Rows equal in every column
// are interchangeable.
template <typename Keep, typename Change>
long ChangeKeptRows(DBCHANDLE queue, PRUNUNIT unit, DMQUERYPLAN_S* query,
                    const DSTABLE_S* definition, DBCHANDLE table, bool autocommit, int extra,
                    Keep keep, Change change) {
    RESULT_FILE* file = CreateResultFile(queue);
    if (file == nullptr) {
        return 0;
    }
    const long stride = extra > 0 ? 2 : 1;
    std::vector<DBCVALUE> image(static_cast<std::size_t>(definition->columns) + 1);
    std::vector<DBCVALUE> added(static_cast<std::size_t>(extra) + 1);
    long kept = 0;
    ForEachRow(queue, unit, query, [&] {
        for (int c = 1; c <= definition->columns; ++c) {
            if (DSGetDataS(queue, table, c, &image[c]) < 0) {
                return false;
            }
        }
        if (!keep(added) ||
            !PutRowImage(queue, file, stride * kept + 1, image.data(), definition->columns) ||
            (extra > 0 && !PutRowImage(queue, file, stride * kept + 2, added.data(), extra))) {
            return false;
        }
        ++kept;
        return true;
    });
    long rows = 0;
    bool placed = false;
    for (long row = 0; row < kept && DBCGetMsgCodeS(queue) >= 0; ++row) {
        GetRowImage(file, stride * row + 1, image.data(), definition->columns);
        if (extra > 0) {
            GetRowImage(file, stride * row + 2, added.data(), extra);
        }
        if (!FindRecord(queue, table, image, placed)) {
            DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                            "A row to change is no longer in the table ",
                            definition->name != nullptr ? definition->name : "");
            break;
        }
        if (!change(added)) {
            break;
        }
        ++rows;
    }
    if (autocommit) {
        DSCommitS(queue, table);
    }
    DropResultFile(file);
    return rows;
}

// The UPDATE of every row of the query, all read before the first is
// changed: each row's new values are computed as it is read.
long UpdateKeptRows(DBCHANDLE queue, PRUNUNIT unit, const DMUPDATEPLAN_S& plan, DBCHANDLE table,
                    bool autocommit, EVENTENV* events) {
    const PDSTABLE_S definition = plan.basetable->table;
    const std::vector<const DMINSERTVALUE_S*> values = Values(plan.setlist);
    const int set = static_cast<int>(values.size());
    auto keep = [&](std::vector<DBCVALUE>& changes) {
        return EvaluateValues(queue, unit, values, changes.data());
    };
    auto change = [&](const std::vector<DBCVALUE>& changes) {
        SQLDispatchEventS(queue, events, definition, table, SQL_EVENT_BEFORE_UPDATE);
        bool put = DBCGetMsgCodeS(queue) >= 0 &&
                   TakesEveryNull(queue, definition, values, changes.data());
        for (int i = 0; i < set && put; ++i) {
            put = PutColumnValue(queue, table, definition, values[i]->icolumn, changes[i + 1]);
        }
        if (!put || Repeat(queue, [&] { return DSUpdateS(queue, table); }) < 0) {
            return false;
        }
        SQLDispatchEventS(queue, events, definition, table, SQL_EVENT_AFTER_UPDATE);
        return true;
    };
    return ChangeKeptRows(queue, unit, plan.query, definition, table, autocommit, set, keep,
                          change);
}

}  // namespace

bool DeleteCurrentRow(DBCHANDLE queue, DBCHANDLE table) {
    return Repeat(queue, [&] { return DSDeleteS(queue, table); }) >= 0;
}

bool UpdateCurrentRow(DBCHANDLE queue, PRUNUNIT unit, DBCHANDLE table, const DSTABLE_S* definition,
                      const DMUPDATEPLAN_S& plan) {
    return PutValues(queue, unit, table, definition, Values(plan.setlist)) &&
           Repeat(queue, [&] { return DSUpdateS(queue, table); }) >= 0;
}

long DeleteRows(DBCHANDLE queue, PRUNUNIT unit, const DMDELETEPLAN_S& plan, bool autocommit,
                EVENTENV* events) {
    DMQUERYPLAN_S* query = plan.query;
    const auto* base =
        query != nullptr && query->tablelist != nullptr
            ? static_cast<DMBASETABLE_S*>(ks_lssetpos(query->tablelist, KS_LS_FIRST, nullptr))
            : nullptr;
    DBCHANDLE table = base != nullptr ? HandleIn(queue, unit, base->handle) : nullptr;
    if (table == nullptr) {
        return 0;
    }
    auto remove = [&] {
        SQLDispatchEventS(queue, events, base->table, table, SQL_EVENT_DELETE);
        return DBCGetMsgCodeS(queue) >= 0 && DeleteCurrentRow(queue, table);
    };
    if (plan.materialize != 0) {
        return ChangeKeptRows(
            queue, unit, query, base->table, table, autocommit, 0,
            [](std::vector<DBCVALUE>&) { return true; },
            [&](const std::vector<DBCVALUE>&) { return remove(); });
    }
    return ChangeRows(queue, unit, query, table, autocommit, remove);
}

long UpdateRows(DBCHANDLE queue, PRUNUNIT unit, const DMUPDATEPLAN_S& plan, bool autocommit,
                EVENTENV* events) {
    DBCHANDLE table =
        plan.basetable != nullptr ? HandleIn(queue, unit, plan.basetable->handle) : nullptr;
    if (table == nullptr) {
        return 0;
    }
    if (plan.materialize != 0) {
        return UpdateKeptRows(queue, unit, plan, table, autocommit, events);
    }
    const std::vector<const DMINSERTVALUE_S*> values = Values(plan.setlist);
    PDSTABLE_S definition = plan.basetable->table;
    return ChangeRows(queue, unit, plan.query, table, autocommit, [&] {
        SQLDispatchEventS(queue, events, definition, table, SQL_EVENT_BEFORE_UPDATE);
        if (DBCGetMsgCodeS(queue) < 0 || !PutValues(queue, unit, table, definition, values) ||
            Repeat(queue, [&] { return DSUpdateS(queue, table); }) < 0) {
            return false;
        }
        SQLDispatchEventS(queue, events, definition, table, SQL_EVENT_AFTER_UPDATE);
        return true;
    });
}

long InsertRows(DBCHANDLE queue, PRUNUNIT unit, const DMINSERTPLAN_S& plan, EVENTENV* events) {
    DBCHANDLE table =
        plan.basetable != nullptr ? HandleIn(queue, unit, plan.basetable->handle) : nullptr;
    if (table == nullptr) {
        return 0;
    }
    const std::vector<const DMINSERTVALUE_S*> values = Values(plan.sequencelist);
    const int columns = static_cast<int>(values.size());
    // Every row's values, kept apart from the tables until they are written.
    RESULT_FILE* file = CreateResultFile(queue);
    if (file == nullptr) {
        return 0;
    }
    std::vector<DBCVALUE> image(values.size() + 1);
    auto evaluate = [&] { return EvaluateValues(queue, unit, values, image.data()); };
    long rows = 0;
    long kept = 0;
    if (plan.query == nullptr) {
        if (evaluate() && InsertImage(queue, table, plan, events, values, image.data())) {
            ++rows;
        }
    } else if (plan.materialize) {
        ForEachRow(queue, unit, plan.query, [&] {
            return evaluate() && PutRowImage(queue, file, ++kept, image.data(), columns);
        });
        for (long row = 1; row <= kept && DBCGetMsgCodeS(queue) >= 0; ++row) {
            if (!GetRowImage(file, row, image.data(), columns) ||
                !InsertImage(queue, table, plan, events, values, image.data())) {
                break;
            }
            ++rows;
        }
    } else {
        ForEachRow(queue, unit, plan.query, [&] {
            if (!evaluate() || !InsertImage(queue, table, plan, events, values, image.data())) {
                return false;
            }
            ++rows;
            return true;
        });
    }
    DropResultFile(file);
    return rows;
}

}  // namespace ks::sql::execution
