// The source and target catalogs read into the work tables: the objects
// under filters, an object's layout with its keys, the target's types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/client/searchpattern.h"
#include "generator/cobol/mapping/columnlayout.h"
#include "generator/cobol/worktables/catalogreaders.h"
#include "generator/cobol/worktables/worktables.h"
#include "tests/cobolgen/source_fixture.h"
#include "tests/cobolgen/work_fixture.h"

namespace {

using namespace ks::cobolgen;
using ks::test::cobolgen::QueueText;
using ks::test::cobolgen::SourceTest;

std::vector<std::string> Available(DBCHANDLE queue, PDBSCONNECTION_S work) {
    std::vector<std::string> names;
    ListAvailableObjects(queue, work, [&](const ObjectRow& row) {
        names.push_back(row.object_name + " " + row.object_type);
        return 1;
    });
    return names;
}

TEST_P(SourceTest, AvailableObjectsUnderFilters) {
    ASSERT_EQ(LoadAvailableObjects(queue_, source_, "", "", "qg%", ""), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Available(queue_, work_),
              (std::vector<std::string>{"qg_cust TABLE", "qg_names VIEW", "qg_orders TABLE"}));
    ASSERT_EQ(LoadAvailableObjects(queue_, source_, "", "", "qg%", "VIEW"), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Available(queue_, work_), (std::vector<std::string>{"qg_names VIEW"}));
    ASSERT_EQ(LoadAvailableObjects(queue_, source_, "", "", "qg_nothing", ""), DBC_SUCCESS);
    EXPECT_TRUE(Available(queue_, work_).empty());
}

TEST_P(SourceTest, ObjectLayoutWithKeys) {
    ASSERT_EQ(LoadAvailableObjects(queue_, source_, "", "", "qg_orders", "TABLE"), DBC_SUCCESS)
        << QueueText(queue_);
    ObjectRow object;
    ListAvailableObjects(queue_, work_, [&](const ObjectRow& row) {
        object = row;
        return 0;
    });
    ASSERT_EQ(object.object_name, "qg_orders");
    PDBSCONNECTION_S layout = LoadObjectLayout(queue_, source_, object, 100, 50, true);
    ASSERT_NE(layout, nullptr) << QueueText(queue_);
    EXPECT_EQ(QueueText(queue_), "");
    std::vector<std::string> columns;
    ListColumns(queue_, layout, [&](const ColumnLayout& c) {
        columns.push_back(c.data_name + " " + std::to_string(c.offset) + " " +
                          std::to_string(c.length) + " " + std::to_string(c.cobol_type));
        return 1;
    });
    EXPECT_EQ(columns, (std::vector<std::string>{"CUST-NO 0 4 9", "ORDER-NO 4 4 9", "ITEM 8 10 1",
                                                 "QTY 18 2 9"}));
    EXPECT_EQ(RecordLength(queue_, layout), 20);

    // Every index is a key: its columns in order, unique or not.
    std::vector<std::string> keys;
    ListKeys(queue_, layout, [&](const KeyRow& key) {
        std::string text = std::to_string(key.unique) + ":";
        ListComponents(queue_, layout, key.sequence, [&](const ComponentRow& c) {
            text += " " + c.column_name;
            return 1;
        });
        keys.push_back(text);
        return 1;
    });
    // Unique keys first, in whatever order the driver lists the indexes
    // (SQLite's lists the non-unique one first): the first is the file's
    // RECORD KEY.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), [](const std::string& a,
                                                           const std::string& b) {
        return a.front() > b.front();
    })) << keys.front();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"0: qty", "1: cust_no order_no", "1: item order_no"}));
    EXPECT_EQ(ks::test::cobolgen::ListedKeys(queue_, layout), 3);
    EXPECT_EQ(QueueText(queue_), "");
    CloseWorkConnection(layout);

    // Without keys the keys of before are left, the columns rebuilt.
    ObjectRow view{object.schema_name, "qg_names", "VIEW", object.catalog_name};
    layout = LoadObjectLayout(queue_, source_, view, 100, 50, false);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(RecordLength(queue_, layout), 24);
    EXPECT_EQ(ks::test::cobolgen::ListedKeys(queue_, layout), 3);
    CloseWorkConnection(layout);
    EXPECT_EQ(QueueText(queue_), "");
}

// A text declared longer than 255 characters: a driver that reports it as
// LONGVARCHAR (SQLite's and PostgreSQL's) gives it the LONGVARCHAR field
// length of the run, one that reports VARCHAR its declared length.
TEST_P(SourceTest, LongDeclaredTextsTakeTheirReportedType) {
    for (const char* sql : {"DROP TABLE IF EXISTS qn_text",
                            "CREATE TABLE qn_text (k INTEGER NOT NULL PRIMARY KEY, "
                            "short_text VARCHAR(20), long_text VARCHAR(300))"}) {
        ASSERT_TRUE(session_->Run(sql).ok()) << sql;
    }
    const std::string source = GetParam();
    const ObjectRow table{source == "postgresql" ? "public" : "", "qn_text", "TABLE", ""};
    PDBSCONNECTION_S layout = LoadObjectLayout(queue_, source_, table, 100, 50, false);
    ASSERT_NE(layout, nullptr) << QueueText(queue_);
    std::vector<std::string> lengths;
    ListColumns(queue_, layout, [&](const ColumnLayout& c) {
        lengths.push_back(c.data_name + " " + std::to_string(c.length));
        return 1;
    });
    CloseWorkConnection(layout);
    const std::string long_text = source == "mariadb" ? "LONG-TEXT 300" : "LONG-TEXT 100";
    EXPECT_EQ(lengths, (std::vector<std::string>{"K 4", "SHORT-TEXT 20", long_text}));
    EXPECT_EQ(QueueText(queue_), "");
    EXPECT_TRUE(session_->Run("DROP TABLE qn_text").ok());
}

TEST_P(SourceTest, ColumnsOfOneTableOnlyWhereItsNameHoldsPatternCharacters) {
    // Two tables whose names differ only where the `_` stands: each reads
    // its own columns, not the other's.
    for (const char* sql : {"DROP TABLE IF EXISTS qn_a_b", "DROP TABLE IF EXISTS qn_axb",
                            "CREATE TABLE qn_a_b (only_ab INTEGER NOT NULL)",
                            "CREATE TABLE qn_axb (only_axb1 INTEGER, only_axb2 INTEGER)"}) {
        ASSERT_TRUE(session_->Run(sql).ok()) << sql;
    }
    struct Case {
        const char* table;
        std::vector<std::string> columns;
    };
    const Case cases[] = {
        {"qn_a_b", {"only_ab"}},
        {"qn_axb", {"only_axb1", "only_axb2"}},
        {"qn_a%", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> columns;
        EXPECT_EQ(ReadSourceColumns(queue_, source_, "", "", c.table,
                                    [&](const SourceColumn& column) {
                                        columns.push_back(column.column_name);
                                        return 1;
                                    }),
                  DBC_SUCCESS)
            << QueueText(queue_);
        EXPECT_EQ(columns, c.columns) << c.table;
    }
    for (const char* sql : {"DROP TABLE qn_a_b", "DROP TABLE qn_axb"}) {
        EXPECT_TRUE(session_->Run(sql).ok()) << sql;
    }
}

TEST(SearchPattern, NamesMatchOnlyThemselves) {
    struct Case {
        const char* name;
        const char* escape;
        const char* pattern;
    };
    const Case cases[] = {
        {"A_B", "\\", "A\\_B"},     {"A%B", "\\", "A\\%B"},   {"A\\B", "\\", "A\\\\B"},
        {"_%", "!", "!_!%"},         {"PLAIN", "\\", "PLAIN"}, {"A_B", "", "A_B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ks::client::PatternOfName(c.name, c.escape), c.pattern) << c.name;
    }
}

TEST_P(SourceTest, TargetTypesKeepAutoIncrementVariantsOnlyWhereAlone) {
    // A target may list one type name for two SQL types (PostgreSQL's
    // date, numeric, int2, float8, bytea ...): each pair is a row of its
    // own, and the fill succeeds with nothing in the queue.
    const DBCRETURN loaded = LoadTargetTypes(queue_, source_);
    EXPECT_EQ(loaded, DBC_SUCCESS);
    EXPECT_EQ(QueueText(queue_), "");
    // MariaDB lists its numbers only as ones that may auto-increment: they
    // stay.
    TypeRow integer;
    EXPECT_EQ(ReadType(queue_, work_, 4, integer), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(integer.odbc_type, 4);
    for (std::int32_t type : {1, 4, 5, 12}) {
        TypeRow row;
        ASSERT_EQ(ReadType(queue_, work_, type, row), DBC_SUCCESS) << type << QueueText(queue_);
        EXPECT_EQ(row.odbc_type, type);
        EXPECT_FALSE(row.type_name.empty());
        EXPECT_EQ(row.type_name.find("serial"), std::string::npos);
        EXPECT_EQ(row.type_name.find("identity"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceTest, ::testing::ValuesIn(ks::test::cobolgen::kSources),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
