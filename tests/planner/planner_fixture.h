// Queries compiled against the planner's catalog, and readable dumps
// of what the planner made of them: table trees, temporary tables and
// search lists.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/sql/planner/explain.h"
#include "lib/sql/planner/planner.h"
#include "tests/queryplan/queryplan_fixture.h"

namespace ks::test {

// The catalog of the planner's tests: keyed and unkeyed tables, and one
// column of each numeric type.
inline void AddPlannerTables(TableSource& source) {
    source.Table("CREATE TABLE A (ID INTEGER PRIMARY KEY, NAME CHAR(10), AONLY INTEGER)")
        .Table("CREATE TABLE B (ID INTEGER PRIMARY KEY, NAME CHAR(10), BONLY INTEGER)")
        .Table("CREATE TABLE C (ID INTEGER, CONLY INTEGER)")
        .Table(
            "CREATE TABLE N (ID INTEGER PRIMARY KEY, D DECIMAL(12,2), F DOUBLE, R REAL, "
            "S SMALLINT)")
        .Table("CREATE TABLE T (CODE CHAR(8) PRIMARY KEY, V INTEGER, W VARCHAR(6))")
        .IndexSort("A", "ID")
        .IndexSort("B", "ID");
}

class PlannerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AddPlannerTables(source_);
        ASSERT_EQ(source_.refused(), 0);
    }
    TableSource source_;
};

inline std::string TableName(const DMBASETABLE_S& table) {
    return table.name != nullptr ? table.name : "temp";
}

// "A key=1 filter" for a base table, "[A, B]" for a join list,
// "outer1(B) filter" for an outer-joined table.
inline std::string DumpTree(const DMTABLE_S* table) {
    if (table == nullptr) {
        return "none";
    }
    std::string text;
    switch (table->type) {
        case DM_TABLE_BASE:
            text = TableName(table->table.base);
            break;
        case DM_TABLE_OUTER:
            text = "outer" + std::to_string(table->table.outer.type) + "(" +
                   TableName(*table->table.outer.base) + ")";
            break;
        default: {
            text = "[";
            bool first = true;
            for (DMTABLE_S* entry : Items<DMTABLE_S>(table->table.joined.tablelist)) {
                text += (first ? "" : ", ") + DumpTree(entry);
                first = false;
            }
            text += "]";
        }
    }
    if (table->accesskey != 0) {
        text += " key=" + std::to_string(table->accesskey);
    }
    if (table->filter >= 0) {
        text += " filter";
    }
    return text;
}

// "ID=" for one value, "ID IN[3]" for a list, "ID IN(rows)" for a subquery's
// rows, "ID?" for a relation computed at run time, "ID=<-B" with a dependency.
inline std::string DumpPredicate(const DMACCESSPREDICATE_S* p) {
    std::string text = p->column != nullptr && p->column->name != nullptr ? p->column->name : "";
    if (p->type == DM_PREDICATE_GAP) {
        return "gap" + std::to_string(p->column->length);
    }
    if (p->type == DM_PREDICATE_LIST) {
        text += " IN[" + std::to_string(ks_lscount(p->data.list)) + "]";
    } else if (p->type == DM_PREDICATE_SUBQUERY) {
        text += " IN(rows)";
    } else {
        text += ks::sql::planner::RelationSymbol(p->relation);
    }
    for (DMBASETABLE_S* d : Items<DMBASETABLE_S>(p->dependencies)) {
        text += "<-" + TableName(*d);
    }
    return text;
}

// Alternatives in parentheses joined by " OR ", predicates by " AND ".
inline std::string DumpSearchList(KSLIST list) {
    std::string text;
    for (auto* alternative : Items<std::remove_pointer_t<KSLIST>>(list)) {
        text += text.empty() ? "(" : " OR (";
        bool first = true;
        for (DMACCESSPREDICATE_S* p : Items<DMACCESSPREDICATE_S>(alternative)) {
            text += (first ? "" : " AND ") + DumpPredicate(p);
            first = false;
        }
        text += ")";
    }
    return text.empty() ? "none" : text;
}

}  // namespace ks::test
