// Statements compiled against a small catalog whose tables lie on new
// temporary files, run in a run unit of their own: the rows of a query, or
// the rows a DELETE, UPDATE or INSERT touched, or the messages.
#pragma once

#include <gmock/gmock.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/recordsread.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/files/fh.h"
#include "lib/sql/compiler/parameter.h"
#include "lib/sql/execution/dmlrows.h"
#include "lib/sql/execution/fetch/rowfetcher.h"
#include "lib/sql/execution/grouping/heldrows.h"
#include "lib/sql/execution/grouping/unionrow.h"
#include "lib/sql/execution/queryexecute.h"
#include "lib/sql/machine/references.h"
#include "tests/queryplan/queryplan_fixture.h"
#include "tests/support/statement_tables.h"

namespace ks::test {

using Row = std::vector<std::string>;  // "-" for null

class SqlOnTempFiles : public ::testing::Test {
  protected:
    // A table of integer and text columns on a new file of `file_type_`,
    // with rows; the file has the keys of the definition.
    void Table(const std::string& create, const std::vector<Row>& rows) {
        source_.Table(create);
        ASSERT_EQ(source_.refused(), 0) << create;
        const std::string name = create.substr(13, create.find(' ', 13) - 13);
        PDSTABLE_S def = source_.Definition(name);
        ASSERT_NE(def, nullptr);
        static std::atomic<int> counter{0};
        const std::string file = file_type_ == kTempFiles
                                     ? "fetch" + std::to_string(counter++) + ".t"
                                     : directory_.File(name + ".dat");
        def->filetype = file_type_;
        def->filename = DBCStrAllocS(queue_, def->heap, file.c_str(), DBC_NTS);
        DSFILEINFO_S info{RecordLength(def), RecordLength(def), 'F', 2, 0};
        KSTCHAR_T attributes[512];
        ASSERT_EQ(DSGetFileAttributesS(queue_, file_type_, &info, attributes, sizeof attributes),
                  0);
        if (def->keys > 0) {
            KSTCHAR_T keys[512];
            ASSERT_EQ(DSGetKeyAttributesS(queue_, def, keys, sizeof keys), 0);
            const std::string all = std::string(attributes) + ";" + keys;
            ASSERT_LT(all.size(), sizeof attributes);
            all.copy(attributes, all.size());
            attributes[all.size()] = '\0';
        }
        def->attributes = DBCStrAllocS(queue_, def->heap, attributes, DBC_NTS);
        ASSERT_GE(FHCreateFileS(queue_, file_type_, file.c_str(), "", attributes), 0) << Messages();
        DBCHANDLE handle = DSOpenTableS(queue_, def, "Mode=Insert", DBC_NTS);
        ASSERT_NE(handle, nullptr) << Messages();
        for (const Row& row : rows) {
            DSSetRowS(queue_, handle, 1, 0);
            for (int i = 0; i < static_cast<int>(row.size()); ++i) {
                DBCVALUE value{};
                if (row[i] == "-") {
                    value.type = DBC_VALUE_NULL;
                } else if (DSColumnAt(def, i + 1)->sqltype == 4) {
                    value.type = DBC_VALUE_INTEGER;
                    value.data.i = std::stoi(row[i]);
                } else {
                    value.type = DBC_VALUE_CHAR;
                    value.data.string.length = static_cast<DBCLEN>(row[i].size());
                    value.data.string.data = const_cast<char*>(row[i].c_str());
                }
                ASSERT_EQ(DSPutDataS(queue_, handle, i + 1, &value, 1), 0) << Messages();
            }
            ASSERT_EQ(DSInsertS(queue_, handle), 0) << Messages();
        }
        DSCloseTableS(queue_, handle);
    }

    static DBCLEN RecordLength(PDSTABLE_S def) {
        DBCLEN length = 0;
        for (int i = 1; i <= def->columns; ++i) {
            PDSCOLUMN_S c = DSColumnAt(def, i);
            length = std::max(length, c->offset + c->length);
        }
        return length;
    }

    std::string Messages() {
        std::string text;
        for (const QueueRecord& r : DrainQueue(queue_)) {
            text += r.state + " " + r.text + "\n";
        }
        return text;
    }

    static std::string Text(const DBCVALUE& v) {
        switch (v.type) {
            case DBC_VALUE_NULL:
                return "-";
            case DBC_VALUE_INTEGER:
                return std::to_string(v.data.i);
            case DBC_VALUE_DOUBLE: {
                // Whole numbers as integers, others with every digit a double holds.
                if (v.data.f == static_cast<double>(static_cast<long long>(v.data.f))) {
                    return std::to_string(static_cast<long long>(v.data.f));
                }
                char text[32];
                std::snprintf(text, sizeof text, "%.15g", v.data.f);
                return text;
            }
            case DBC_VALUE_CHAR: {
                std::string s = v.data.string.length == DBC_NTS
                                    ? std::string(v.data.string.data)
                                    : std::string(v.data.string.data, v.data.string.length);
                return s.substr(0, s.find_last_not_of(' ') + 1);
            }
            default:
                return "?" + std::to_string(v.type);
        }
    }

    // Every row of the query, or for DELETE, UPDATE and INSERT the rows
    // touched as {"count"}; the messages of an error after "error:". The
    // dynamic parameters take `parameters` in their order.
    std::vector<Row> Rows(const std::string& text, std::vector<DBCVALUE> parameters = {}) {
        Compiled compiled(source_, text);
        EXPECT_THAT(compiled.messages(), ::testing::IsEmpty()) << text;
        SQL_ACCESS_PLAN_S* plan = compiled.plan();
        if (plan == nullptr) {
            return {};
        }
        SQLSTATEMENT_S* statement = compiled.statement();
        EXPECT_EQ(statement->params, static_cast<int>(parameters.size())) << text;
        for (int n = 1; n <= statement->params && n <= static_cast<int>(parameters.size()); ++n) {
            static_cast<SQLPARAM*>(ks_tbget(statement->paramtable, n))->value = &parameters[n - 1];
        }
        PRUNUNIT unit = DBCCreateRunUnitS(queue_, static_cast<PEXECOBJECT>(statement->hexecobj));
        // What the code of subqueries hands on; no table is listed.
        KSLIST handles = nullptr;
        DBCRunUnitResolveReferenceS(queue_, unit, sql::machine::kTableHandleListReference,
                                    &handles);
        // What scalar functions read as the execution's time.
        DBCTIMESTAMP now{};
        DBCRunUnitResolveReferenceS(queue_, unit, sql::machine::kExecutionTimeReference, &now);
        std::vector<Row> rows;
        if (ks::test::OpenStatementTables(queue_, statement, unit) >= 0) {
            switch (plan->type) {
                case SQL_PLAN_DELETE:
                    rows.push_back({std::to_string(
                        sql::execution::DeleteRows(queue_, unit, plan->data.delete_, true))});
                    break;
                case SQL_PLAN_UPDATE:
                    rows.push_back({std::to_string(
                        sql::execution::UpdateRows(queue_, unit, plan->data.update, true))});
                    break;
                case SQL_PLAN_INSERT:
                    rows.push_back({std::to_string(
                        sql::execution::InsertRows(queue_, unit, plan->data.insert))});
                    break;
                case SQL_PLAN_UNION:
                    rows = UnionRows(unit, plan->data.union_);
                    break;
                default:
                    rows = QueryRows(unit, plan->data.select.query);
                    break;
            }
        }
        if (DBCGetMsgCodeS(queue_) < 0) {
            rows.push_back({"error:", Messages()});
        }
        DBCResetMsgCodeS(queue_, DBC_NO_DATA);
        DBCResetMsgCodeS(queue_, DBC_ERROR);
        CountTableReads(statement, unit);
        ks::test::CloseStatementTables(queue_, statement, unit);
        DBCDestroyRunUnitS(queue_, unit);
        return rows;
    }

    // Records read by the last statement through the tables of each name
    // (every copy a subquery compiled again opens counts too).
    std::map<std::string, std::uint64_t> table_reads_;

    void CountTableReads(SQLSTATEMENT_S* statement, PRUNUNIT unit) {
        table_reads_.clear();
        for (SQL_BASE_TABLE_S* entry : Items<SQL_BASE_TABLE_S>(statement->tablelist)) {
            const auto* cell =
                static_cast<const DBCEXECINTPTR*>(DBCGetDataAddressS(queue_, unit, entry->handle));
            if (cell != nullptr && cell->p != nullptr && entry->display_name != nullptr) {
                table_reads_[entry->display_name] += datasrc::RecordsRead(cell->p);
            }
        }
    }

    std::vector<Row> QueryRows(PRUNUNIT unit, DMQUERYPLAN_S* query) {
        std::vector<Row> rows;
        if (DMExecuteQueryS(queue_, unit, query, nullptr) < 0) {
            return rows;
        }
        for (DBCRETURN code = DMFetchS(queue_, unit, DM_FETCH_FIRST, query); code == 0;
             code = DMFetchS(queue_, unit, DM_FETCH_NEXT, query)) {
            Row row;
            for (int i = 1; i <= query->columns; ++i) {
                const DBCVALUE* v = DMGetResultValueS(queue_, unit, &query->columnarray[i]->base);
                row.push_back(v != nullptr ? Text(*v) : "error");
            }
            rows.push_back(row);
            if (rows.size() > 100) {
                break;
            }
        }
        return rows;
    }

    // The members' rows written into the union's table, left to right,
    // then the rows of the union: those kept in memory (with a limit set),
    // then the table's.
    std::vector<Row> UnionRows(PRUNUNIT unit, const DMUNIONPLAN_S& plan) {
        if (DMExecuteQueryS(queue_, unit, plan.query, nullptr) < 0) {
            return {};
        }
        const int columns = plan.query->columns;
        std::vector<SQLRESCOLDESC_S*> descriptions(static_cast<std::size_t>(columns) + 1);
        for (int i = 1; i <= columns; ++i) {
            descriptions[i] = &plan.query->columnarray[i]->base.desc;
        }
        std::vector<DBCVALUE> values(descriptions.size());
        SQLRESULTTABLE_S table{columns, descriptions.data(), values.data()};
        std::optional<sql::execution::HeldRowKeeper> keeper;
        union_rows_held_ = 0;
        if (union_held_limit_ && sql::execution::MayKeepRows(*plan.query)) {
            keeper.emplace(unit, plan.query, table, *union_held_limit_);
        }
        const int members = plan.querylist != nullptr ? ks_lscount(plan.querylist) : 0;
        ImageSet seen(union_image_limit_);
        const int last_distinct = sql::execution::LastDistinctUnionMember(plan.querylist);
        for (int n = 1; n <= members; ++n) {
            auto* member =
                static_cast<DMUNIONQUERY_S*>(ks_lssetpos(plan.querylist, KS_LS_NUMBER, &n));
            if (DMExecuteQueryS(queue_, unit, member->query, nullptr) < 0) {
                return {};
            }
            const int all = n <= last_distinct ? 0 : 1;
            for (DBCRETURN code = DMFetchS(queue_, unit, DM_FETCH_FIRST, member->query); code == 0;
                 code = DMFetchS(queue_, unit, DM_FETCH_NEXT, member->query)) {
                if (sql::execution::InsertUnionRow(queue_, unit, member->query, plan.query, all,
                                                   seen, keeper ? &*keeper : nullptr) < 0) {
                    return {};
                }
            }
            DBCResetMsgCodeS(queue_, DBC_NO_DATA);
        }
        std::vector<Row> rows;
        if (keeper) {
            SQLRESULT_S result{};
            result.table = &table;
            result.held = keeper->Release();
            union_rows_held_ = result.held.count;
            for (; sql::execution::NextHeldRow(result); ++result.position) {
                Row row;
                for (int i = 1; i <= columns; ++i) {
                    row.push_back(Text(values[i]));
                }
                rows.push_back(row);
            }
            sql::execution::DropHeldRows(result);
        }
        for (Row& row : QueryRows(unit, plan.query)) {
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // The bytes of row images a union keeps in memory (past them its
    // table's key tells duplicates).
    std::size_t union_image_limit_ = ImageSet::kDefaultLimit;
    // The bytes of row values a union keeps in memory before its table
    // takes its rows; unset: the table takes every row.
    std::optional<std::size_t> union_held_limit_;
    // The rows the last union kept in memory.
    long union_rows_held_ = 0;
    static constexpr int kTempFiles = 11;
    // The file type of the tables made (files of other types lie in a
    // directory of the test's own).
    int file_type_ = kTempFiles;
    os::ScopedTempDirectory directory_;
    ScopedQueue queue_;
    TableSource source_;
};

}  // namespace ks::test
