// Temporary tables of DISTINCT, ORDER BY and UNION: their attribute strings,
// columns and the table trees that read them.
#include <cstring>

#include "lib/files/tempindex/tempindex.h"
#include "lib/sql/compiler/setfunction.h"
#include "tests/planner/planner_fixture.h"

namespace ks::test {
namespace {

using TempTables = PlannerTest;

// The temporary table the plan reads, or null.
const DMBASETABLE_S* TempTable(const DMQUERYPLAN_S* query) {
    // A base table counts as temporary only when its name is null. A plan that reads A itself, or
    // a join tree, gives null, so callers must test the result before they use it.
    if (query == nullptr || query->table == nullptr || query->table->type != DM_TABLE_BASE ||
        query->table->table.base.name != nullptr) {
        return nullptr;
    }
    return &query->table->table.base;
}

// Both strings are compared in full, so the order of keys and components counts. In `tree`,
// `key=N` is the N-th key by which the rows are read. With DISTINCT and ORDER BY the row key comes
// first and the order key second, hence `temp key=2`. DISTINCT alone has a key in its file but
// reads by none.
struct TempCase {
    const char* sql;
    const char* attributes;  // empty: no temporary table
    const char* tree;
};

// Each column takes one indicator byte and then its value. In the first case NAME fills 1 + 10
// bytes and AONLY 1 + 4, which makes MaxRecLen=16. The row key takes AONLY as five plain bytes
// from offset 11, while the order key splits it into the indicator at 11 and the integer at 12,
// both descending. In the numeric case three doubles of 1 + 8 and a SMALLINT of 1 + 2 add up to
// 30.
TEST_F(TempTables, AttributeStringsAndTrees) {
    const TempCase cases[] = {
        // The row key compares texts as texts, the other bytes as they are.
        {"SELECT DISTINCT NAME, AONLY FROM A ORDER BY AONLY DESC",
         "MaxRecLen=16;Type=Memory;Keys={{Unique=No;Components={{Offset=0;Length=1;Order=Asc;"
         "DataType=Binary},{Offset=1;Length=10;Order=Asc;DataType=Char},{Offset=11;Length=5;"
         "Order=Asc;DataType=Binary}}},{Unique=No;Components={{Offset=11;Length=1;Order=Desc;"
         "DataType=Binary},"
         "{Offset=12;Length=4;Order=Desc;DataType=Integer}}}}",
         "temp key=2"},
        {"SELECT NAME FROM A ORDER BY NAME",
         "MaxRecLen=11;Type=Memory;Keys={{Unique=No;Components={{Offset=0;Length=1;Order=Asc;"
         "DataType=Binary},{Offset=1;Length=10;Order=Asc;DataType=Char}}}}",
         "temp key=1"},
        {"SELECT DISTINCT NAME FROM A",
         "MaxRecLen=11;Type=Memory;Keys={{Unique=No;Components={{Offset=0;Length=1;Order=Asc;"
         "DataType=Binary},{Offset=1;Length=10;Order=Asc;DataType=Char}}}}",
         "temp"},
        // Every non-integer number is a double ordered by value; SMALLINT an integer.
        {"SELECT D, F, R, S FROM N ORDER BY D, F DESC, R, S",
         "MaxRecLen=30;Type=Memory;Keys={{Unique=No;Components={"
         "{Offset=0;Length=1;Order=Asc;DataType=Binary},{Offset=1;Length=8;Order=Asc;DataType="
         "Double},"
         "{Offset=9;Length=1;Order=Desc;DataType=Binary},{Offset=10;Length=8;Order=Desc;DataType="
         "Double},"
         "{Offset=18;Length=1;Order=Asc;DataType=Binary},{Offset=19;Length=8;Order=Asc;DataType="
         "Double},"
         "{Offset=27;Length=1;Order=Asc;DataType=Binary},{Offset=28;Length=2;Order=Asc;DataType="
         "Integer}}}}",
         "temp key=1"},
        // A key that delivers the order needs no table, with or without WHERE.
        {"SELECT ID FROM A ORDER BY ID", "", "A key=1"},
        {"SELECT ID FROM A WHERE AONLY = 1 ORDER BY ID", "", "A key=1 filter"},
        {"SELECT ID FROM A ORDER BY ID DESC",
         "MaxRecLen=5;Type=Memory;Keys={{Unique=No;Components={{Offset=0;Length=1;Order=Desc;"
         "DataType=Binary},{Offset=1;Length=4;Order=Desc;DataType=Integer}}}}",
         "temp key=1"},
        {"SELECT * FROM A, B WHERE A.ID = B.ID", "", "[A, B] filter"},
        {"SELECT * FROM A LEFT OUTER JOIN B ON A.ID = B.ID", "", "[A, outer1(B) filter]"},
    };
    for (const TempCase& c : cases) {
        SCOPED_TRACE(c.sql);
        Compiled compiled(source_, c.sql);
        // The message is only evaluated when the assertion fails, so `front()` is not called on an
        // empty list. A failure here leaves the whole test, and the cases after it do not run.
        ASSERT_TRUE(compiled.messages().empty()) << compiled.messages().front();
        const DMQUERYPLAN_S* query = compiled.query();
        ASSERT_NE(query, nullptr);
        EXPECT_EQ(DumpTree(query->table), c.tree);
        const DMBASETABLE_S* temp = TempTable(query);
        // A missing temporary table is compared as an empty string, so a case with empty
        // attributes also fails when the planner makes a table that is not needed.
        EXPECT_EQ(temp != nullptr ? std::string(temp->attributes) : "", c.attributes);
        if (temp != nullptr) {
            // A null list counts as 0, so a statement that did not register its table fails the
            // comparison and null does not reach `ks_lscount`.
            EXPECT_EQ(compiled.statement()->temptablelist != nullptr
                          ? ks_lscount(compiled.statement()->temptablelist)
                          : 0,
                      1);
            // The plan that reads the temporary table has a dependent plan, which needs a table
            // tree of its own. This is an ASSERT because the next line dereferences the pointer.
            ASSERT_NE(query->dependent, nullptr);
            EXPECT_NE(query->dependent->table, nullptr);
            // The attribute string is reachable from the tree node and from the table description,
            // and the two must agree.
            EXPECT_EQ(std::string(temp->table->attributes), c.attributes);
            EXPECT_EQ(temp->table->filetype, 11);
        }
    }
}

// Once duplicates of NAME are dropped, one result row may stand for several values of AONLY, so
// there is no single value to sort it by. The second statement selects the column as well, which
// makes the same ORDER BY valid.
TEST_F(TempTables, DistinctRefusesUnselectedOrderColumn) {
    Compiled compiled(source_, "SELECT DISTINCT NAME FROM A ORDER BY AONLY");
    ASSERT_EQ(compiled.messages().size(), 1u);
    EXPECT_EQ(compiled.messages().front(),
              Refusal("Column in ORDER BY clause must be a result column under SELECT DISTINCT  "));
    Compiled selected(source_, "SELECT DISTINCT NAME, AONLY FROM A ORDER BY AONLY");
    EXPECT_TRUE(selected.messages().empty());
}

// The six digits are the column's position in the select list, not a count of clashes: the
// expression gets 000003 although it is the only column without a label. The first NAME keeps its
// plain label.
TEST_F(TempTables, SameLabelsGetNumberedNames) {
    Compiled compiled(source_, "SELECT NAME, NAME, AONLY + 1 FROM A ORDER BY 1");
    ASSERT_TRUE(compiled.messages().empty());
    const DMBASETABLE_S* temp = TempTable(compiled.query());
    ASSERT_NE(temp, nullptr);
    // The accessors below count columns, keys and components from 1, so the counts are asserted
    // before anything is fetched by number.
    ASSERT_EQ(temp->table->columns, 3);
    EXPECT_STREQ(DSColumnAt(temp->table, 1)->name, "NAME");
    EXPECT_STREQ(DSColumnAt(temp->table, 2)->name, "NAME_000002");
    EXPECT_STREQ(DSColumnAt(temp->table, 3)->name, "ResultColumn___000003");
    // Every column has an indicator, the computed one included, and its sequence equals its
    // position.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(DSColumnAt(temp->table, i)->indicator, 1);
        EXPECT_EQ(DSColumnAt(temp->table, i)->sequence, i);
    }
    // The order key exists as a key record too: indicator byte, then value.
    ASSERT_EQ(temp->table->keys, 1);
    const DSKEY_S* key = DSKeyAt(temp->table, 1);
    // ORDER BY 1 means NAME, which becomes two components. The second has length 10, the CHAR(10)
    // without its indicator byte.
    ASSERT_EQ(key->components, 2);
    EXPECT_EQ(DSComponentAt(key, 1)->offset, 0);
    EXPECT_EQ(DSComponentAt(key, 2)->length, 10);
}

// Both key numbers count from 1 in the order of the attribute string; 0 means that the plan has no
// such key.
struct UnionCase {
    const char* sql;
    const char* attributes;
    int distinctkey;
    int orderkey;
};

// UNION must find equal rows, so its first key spans the whole record of 1 + 4 bytes as binary,
// and the ORDER BY key follows as the second. UNION ALL keeps duplicates and has no ORDER BY here,
// so its table has no key and both numbers are 0.
TEST_F(TempTables, UnionTable) {
    const UnionCase cases[] = {
        {"SELECT ID FROM A UNION SELECT ID FROM B ORDER BY 1",
         "MaxRecLen=5;Type=Memory;Keys={{Offset=0;Length=5;Unique=No;Order=Asc;DataType=Binary},"
         "{Unique=No;Components={{Offset=0;Length=1;Order=Asc;DataType=Binary},"
         "{Offset=1;Length=4;Order=Asc;DataType=Integer}}}}",
         1, 2},
        {"SELECT ID FROM A UNION ALL SELECT ID FROM B", "MaxRecLen=5;Type=Memory", 0, 0},
    };
    for (const UnionCase& c : cases) {
        SCOPED_TRACE(c.sql);
        Compiled compiled(source_, c.sql);
        ASSERT_TRUE(compiled.messages().empty()) << compiled.messages().front();
        // The query that reads the table is taken from the `union_` member of the plan's data, so
        // each case in this list has to be a UNION statement.
        const DMQUERYPLAN_S* reading = compiled.plan()->data.union_.query;
        const DMBASETABLE_S* temp = TempTable(reading);
        ASSERT_NE(temp, nullptr);
        EXPECT_STREQ(temp->attributes, c.attributes);
        EXPECT_EQ(reading->distinctkey, c.distinctkey);
        EXPECT_EQ(reading->orderkey, c.orderkey);
    }
}

// The file the attribute string creates orders doubles by value: negatives
// before positives, and DECIMAL values beyond 8 digits keep their place.
TEST_F(TempTables, NumericOrderKeySortsByValue) {
    Compiled compiled(source_, "SELECT D FROM N ORDER BY D");
    ASSERT_TRUE(compiled.messages().empty());
    const DMBASETABLE_S* temp = TempTable(compiled.query());
    ASSERT_NE(temp, nullptr);
    ScopedQueue queue;
    // The prefix keeps the name of this file apart from the name the planner chose for its own
    // table.
    const std::string name = "planner-order-" + std::string(temp->table->filename);
    // The file is created from the planner's string exactly as it stands, so this also shows that
    // the file layer accepts what the planner writes.
    ASSERT_GE(TEMPCreateFileS(queue, name.c_str(), temp->attributes), 0);
    DBCHANDLE file = TEMPOpenFileS(queue, name.c_str(), "Update", temp->attributes);
    ASSERT_NE(file, nullptr);
    // The values are written out of order, so reading them back as they were inserted would fail
    // the test.
    const double values[] = {3.0, -2.5, 123456789012.34, -100.0, 0.0, 1e-3, -123456789012.34};
    for (double value : values) {
        // The record follows the planner's layout of one indicator byte and eight bytes of double.
        // The indicators are all zero, so the first key component always ties and the double alone
        // decides the order. The value starts at an odd offset, which is why it is copied with
        // `memcpy`.
        unsigned char record[9] = {};
        std::memcpy(record + 1, &value, sizeof value);
        ASSERT_GE(TEMPWriteS(queue, file, 0, sizeof record, record), 0);
    }
    std::vector<double> read;
    unsigned char record[9];
    std::uint32_t length = 0;
    // Any non-zero return ends the loop, an error as well as the end of the file. The comparison
    // with all seven values below shows a read that stopped too soon.
    for (DBCRETURN rc = TEMPReadFirstS(queue, file, 1, 0, &length, record); rc == 0;
         rc = TEMPReadNextS(queue, file, 0, &length, record)) {
        double value = 0;
        std::memcpy(&value, record + 1, sizeof value);
        read.push_back(value);
    }
    // Comparing doubles for equality is right here, because their bytes are only copied and never
    // computed with.
    EXPECT_EQ(read, (std::vector<double>{-123456789012.34, -100.0, -2.5, 0.0, 1e-3, 3.0,
                                         123456789012.34}));
    TEMPCloseFileS(queue, file);
    TEMPDeleteFileS(queue, name.c_str());
}

}  // namespace
}  // namespace ks::test

namespace ks::test {
namespace {

// For the AVG case `columns` is 4: NAME, the AVG result, the sum and the counter. The last two are
// hidden.
struct GroupCase {
    const char* sql;
    const char* attributes;  // of the group table
    int columns;             // of the plan, hidden ones included
    int dependent;           // columns of the dependent plan's row
    int groupkey;
};

// The record lengths show the column types. For AVG, NAME takes 11 bytes, the result 5, the sum 9
// as a double and the counter 5, together 30. COUNT(*) has two integer columns of 5 bytes,
// together 10.
TEST_F(TempTables, GroupTable) {
    const GroupCase cases[] = {
        // COUNT keeps no counter; without GROUP BY the table has no key.
        {"SELECT COUNT(*) FROM A", "MaxRecLen=10;Type=Memory", 2, 2, 0},
        // g, the AVG result, its sum (a double, so that integers added up
        // cannot wrap) and its integer counter; unique on g.
        {"SELECT NAME, AVG(AONLY) FROM A GROUP BY NAME",
         "MaxRecLen=30;Type=Memory;Keys={{Unique=Yes;Components={{Offset=0;Length=1;Order=Asc;"
         "DataType=Binary},{Offset=1;Length=10;Order=Asc;DataType=Char}}}}",
         4, 3, 1},
        // A set function of HAVING alone joins the table afterwards.
        {"SELECT NAME FROM A GROUP BY NAME HAVING MAX(AONLY) > 1",
         "MaxRecLen=21;Type=Memory;Keys={{Unique=Yes;Components={{Offset=0;Length=1;Order=Asc;"
         "DataType=Binary},{Offset=1;Length=10;Order=Asc;DataType=Char}}}}",
         3, 2, 1},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.sql);
        Compiled compiled(source_, c.sql);
        ASSERT_TRUE(compiled.messages().empty()) << compiled.messages().front();
        const DMQUERYPLAN_S* query = compiled.query();
        const DMBASETABLE_S* temp = TempTable(query);
        ASSERT_NE(temp, nullptr);
        EXPECT_STREQ(temp->attributes, c.attributes);
        EXPECT_EQ(temp->table->columns, c.columns);
        // The visible and the hidden columns of the plan together must account for every column of
        // the table.
        EXPECT_EQ(query->columns + query->extracolumns, c.columns);
        EXPECT_EQ(query->groupkey, c.groupkey);
        ASSERT_NE(query->dependent, nullptr);
        EXPECT_EQ(query->dependent->columns, c.dependent);
        EXPECT_GE(query->dependent->where, query->dependent->tablelist != nullptr ? -1 : 0);
        // Each set function must point at this same table, and its column must be numbered after
        // the plan's result columns, so that it lies among the hidden ones.
        for (RESULTFUNCTION* f : Items<RESULTFUNCTION>(query->setfunctionlist)) {
            EXPECT_EQ(f->base.handle, temp->handle);
            EXPECT_GT(f->base.column, query->columns);
        }
    }
}

// COUNT(DISTINCT x) with GROUP BY g: its own table, unique over (x, g).
TEST_F(TempTables, DistinctSetFunctionTable) {
    Compiled compiled(source_, "SELECT NAME, COUNT(DISTINCT AONLY) FROM A GROUP BY NAME");
    ASSERT_TRUE(compiled.messages().empty()) << compiled.messages().front();
    auto functions = Items<RESULTFUNCTION>(compiled.query()->setfunctionlist);
    ASSERT_EQ(functions.size(), 1u);
    const RESULTFUNCTION* f = functions.front();
    EXPECT_GE(f->base.distincthandle, 0);
    // The group table and the table of distinct values must be two tables, so their handles may
    // not coincide.
    EXPECT_NE(f->base.distincthandle, f->base.handle);
    const SQL_BASE_TABLE_S* table = nullptr;
    // The function is matched to its table by handle, so the entry is searched for in the
    // statement's table list.
    for (SQL_BASE_TABLE_S* entry : Items<SQL_BASE_TABLE_S>(compiled.statement()->tablelist)) {
        if (entry->handle == f->base.distincthandle) {
            table = entry;
        }
    }
    // The binary component of length 6 is AONLY's indicator and four bytes plus the indicator of
    // NAME. The text of NAME then starts at offset 6, and 6 + 10 gives the record length of 16.
    ASSERT_NE(table, nullptr);
    // The value and its indicator as bytes, the group's text as text.
    EXPECT_STREQ(table->attributes,
                 "MaxRecLen=16;Type=Memory;Keys={{Unique=No;Components={{Offset=0;Length=6;"
                 "Order=Asc;DataType=Binary},{Offset=6;Length=10;Order=Asc;DataType=Char}}}}");
    EXPECT_NE(f->base.distincttable, nullptr);
    // One is the group table, the other the table of the DISTINCT function.
    EXPECT_EQ(ks_lscount(compiled.statement()->temptablelist), 2);
}

}  // namespace
}  // namespace ks::test
